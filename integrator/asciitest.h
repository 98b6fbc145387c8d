// asciitest: the ASCII test window. "&Begin Test" tests the file named in Text1, "&Browse" picks a file
// and tests it, "&Cancel" stops a running test and closes the window. The test is asciirun.h's dotest.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "integrator/asciirun.h"
#include "integrator/state.h"
#include "platform/ui/form.h"

class asciitest : public ui::Dialog, public integrator::AsciiTestScreen {
public:
    asciitest(IntegratorState& st, QWidget* parent);

    void dotest();
    void Command1_Click();  // &Begin Test
    void Command2_Click();  // &Cancel
    void Command4_Click();  // &Browse

    void ShowRecordNumber(const std::string& number) override;
    bool LetEventsRunAndCancelled() override;

    int16_t fieldCount() const { return fieldCount_; }

    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command4 = nullptr;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    IntegratorState& st_;
    int16_t fieldCount_ = 0;
    bool cancel_ = false;
    bool testing_ = false;
};
