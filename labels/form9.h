// Form9, the print-media window: the 30-up sheet, the 80-up sheet or a full page. "Cancel/Exit" and the
// close box end the program when no media was chosen since start-up (labels::CancelPrintMedia).
#pragma once

#include <QLabel>
#include <QPushButton>

#include "labels/startup.h"
#include "labels/state.h"
#include "platform/ui/form.h"

class Form9 : public ui::Window {
public:
    Form9(LabelState& st, labels::LabelScreen& screen);

    void Form_Load();
    void Command1_Click();  // 30 Labels Per Page
    void Command2_Click();  // 80 Labels Per Page
    void Command3_Click();  // Full Page Any Coordinates
    void Command4_Click();  // Cancel/Exit
    // An unload the program asks for: the window closes.
    void Unload();

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LabelState& st_;
    labels::LabelScreen& screen_;
    bool unloading_ = false;
};
