// Sign-on: the sign-on window `password` (start-up sign-on, register locked, identify cashier, switch
// cashier, manager override) and the commission-ID window `ID`; the employee look-ups they use are
// procedures (employees.h).
//
// Passwords are kept in the employee table as salted hashes of the trimmed, upper-cased text; the
// window compares what is typed against the hash and keeps no clear text after the check.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "register/core/employees.h"
#include "register/core/state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace touch {
class TouchPads;
}

// How the sign-on window ended.
enum class SignOnOutcome {
    SignedOn,    // an employee signed on (or a manager's override was granted)
    Cancelled,   // Cancel in modes 1 to 3: the cashier of before is back
    EndProgram,  // Exit in modes 0 and 4: the caller closes the sales screen and ends the program
};

class password : public ui::Dialog {
public:
    // The mode (SignOnMode) is read from st.DialogExchange.DialogResult, where the opener put it.
    password(RegisterState& st, QWidget* parent = nullptr);
    ~password() override;

    SignOnOutcome outcome() const { return outcome_; }
    int16_t mode() const { return mode_; }

    // Controls.
    QLabel* Label1 = nullptr;   // "Identification Required"
    QLabel* Label2 = nullptr;   // "Enter User ID:"
    QLabel* Label3 = nullptr;   // "Enter Password:"
    QLineEdit* Text1 = nullptr; // employee ID
    QLineEdit* Text2 = nullptr; // password
    QPushButton* Command1 = nullptr;  // "&OK"
    QPushButton* Command2 = nullptr;  // "E&xit" or "&Cancel"
    // The touch build's Erase button and keys (none in the keyboard build).
    QPushButton* Command3 = nullptr;  // "&Erase"
    std::array<QPushButton*, 10> Digit{};
    QPushButton* KeyPoint = nullptr;
    QPushButton* KeyMinus = nullptr;
    QPushButton* KeyPrevious = nullptr;
    QPushButton* KeyNext = nullptr;
    QPushButton* KeyLeft = nullptr;
    QPushButton* KeyRight = nullptr;
    std::array<QPushButton*, 26> Letter{};
    QPushButton* KeyBack = nullptr;   // "<<"

    // The window's shared state for one opening.
    std::string SavedEmployeeId;
    int16_t SavedLevel = 0;
    std::string SavedReceiptName;
    int16_t FirstEnterPending = 1;
    int16_t ActiveBox = 1;

    void Command1_Click();  // OK
    void Command2_Click();  // Cancel / Exit
    void Command3_Click();  // Erase
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    // Every way out but OK (the close box, the window system's close) is Cancel / Exit: told in the
    // audit log, the cashier of before back, the program ended where Exit ends it.
    void reject() override;

private:
    QLineEdit* activeBox() const;
    void typeKey(const std::string& text);
    void restoreSaved();
    void colourBox(QLineEdit* box, bool focused);
    // The keyboard build's Text1_GotFocus and Text2_GotFocus (signon_keyboard.cpp).
    void keyboardFocusHandlers();

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;  // the touch build's keys, Erase button and F5
    int16_t mode_;
    SignOnOutcome outcome_ = SignOnOutcome::Cancelled;
    bool leaving_ = false;  // Cancel / Exit under way
};

// Opens the sign-on window modally in a mode and tells how it ended.
SignOnOutcome ShowSignOn(RegisterState& st, int16_t mode, QWidget* parent = nullptr);

class ID : public ui::Dialog {
public:
    ID(RegisterState& st, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;         // "Enter Employee ID:"
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;  // "&OK"
    QPushButton* Command2 = nullptr;  // "&Cancel"
    // The touch build's Erase button and keys (none in the keyboard build).
    QPushButton* Command3 = nullptr;  // "&Erase"
    std::array<QPushButton*, 10> Digit{};
    QPushButton* KeyPoint = nullptr;
    QPushButton* KeyMinus = nullptr;
    QPushButton* KeySpace = nullptr;
    QPushButton* KeyBack = nullptr;
    QPushButton* KeyLeft = nullptr;
    QPushButton* KeyRight = nullptr;
    std::array<QPushButton*, 26> Letter{};

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;

private:
    void typeKey(const std::string& text);
    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;  // the touch build's keys, Erase button and F5
};
