// What the office's setup windows share: a text box's text as the procedures hold it, Enter in a check
// box toggles it, and a window that writes its controls back when it closes does so once, however it
// closes (a button, Esc or the title bar).
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <string>

#include "platform/ui/form.h"

namespace office {

inline std::string Text(const QLineEdit* b) { return b->text().toStdString(); }
inline void SetText(QLineEdit* b, const std::string& s) { b->setText(QString::fromStdString(s)); }

// Enter toggles the box (and the key goes no further), as a click would.
inline void EnterToggles(QCheckBox* box) {
    ui::On(box).KeyPress = [box](int& KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        box->toggle();
    };
}

// A modal window whose Form_Unload runs once when it closes, in any way.
class UnloadingDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;

protected:
    virtual void Form_Unload() = 0;
    void done(int result) override {
        if (!unloaded_) {
            unloaded_ = true;
            Form_Unload();
        }
        ui::Dialog::done(result);
    }

private:
    bool unloaded_ = false;
};

}  // namespace office
