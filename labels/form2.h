// Form2, "Printer Adjustments": the printer offsets in twips (-1440 to 2880) that every print of the label
// program adds to its positions. Shown not modal from the editors' "Printer &Offset Adjustments" and the
// full page's "Printer &Options". OK takes the boxes into the settings in memory (kdata.tvy is written by
// the next Exit of a work window); Cancel and the close box leave the offsets as they were. The boxes and
// scroll bars are the shared offset pair (platform/ui/offsetbox.h) that the back office's address offsets
// use too.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "labels/state.h"
#include "platform/ui/form.h"
#include "platform/ui/offsetbox.h"

class Form2 : public ui::Window {
public:
    explicit Form2(LabelState& st);

    void Form_Load();
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel
    void Command3_Click();  // Zero Twips

    ui::OffsetPair offsets;
    QLineEdit* Text1 = nullptr;     // the horizontal offset
    QScrollBar* HScroll1 = nullptr;
    QLineEdit* Text2 = nullptr;     // the vertical offset
    QScrollBar* VScroll1 = nullptr;
    QFrame* Panel3D1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;  // the explanation
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

private:
    LabelState& st_;
};

namespace labels {
// The explanation of Form2, its six pieces joined as written.
std::string PrinterAdjustmentsText();
}  // namespace labels
