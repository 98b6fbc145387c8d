// The customer selection `CustSel` ("Select or Add Customer"): the cashier types or scans a customer code,
// which opens the customer manager on it, or chooses a search (by code, last name or company), types its
// first characters and continues in the look-up list, whose OK opens the customer manager on the chosen
// customer. Nothing is handed back: the customer manager identifies the customer (CurrentCustomer).
//
// The keyboard build's form has no keys: it grows over its search part when a search is chosen
// (custsel_keyboard.cpp).
//
// The sales screen loads it once at start-up and shows it modally; it is hidden, never unloaded, when it
// closes:
//   LoadCustSel(st, cr);        // start-up
//   ShowCustSel(st, cr);        // F3 without a customer, the total key's Yes
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class LookUp;
namespace touch {
class TouchPads;
}

class CustSel : public ui::Dialog {
public:
    CustSel(RegisterState& st, QWidget* parent = nullptr);
    ~CustSel() override;

    // Controls.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr;
    QPushButton *command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *command4 = nullptr,
                *command5 = nullptr, *command6 = nullptr;
    std::array<ui::ColorButton*, 28> Letters1{};
    std::array<ui::ColorButton*, 14> Tnumber1{};

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();  // OK
    void Command2_Click();  // Cancel
    void command3_Click();  // by customer code
    void command4_Click();  // by last name
    void Command5_Click();  // by company
    void Command6_Click();  // Erase
    void Letters1_Click(int index);
    void Tnumber1_Click(int index);
    void reject() override;

    // 1: the code box is active (code entry), 2: the search box.
    int activeBox() const { return active_; }
    // What the window's close asked for next: 0 nothing, 1 the customer manager, 2 the look-up list.
    int next() const { return next_; }
    // The look-up list, loaded at activation for OK to show (nullptr once it has run).
    LookUp* list() const { return list_.get(); }

    // The keyboard form's width and its two heights (twips): short for a code, tall with the search part.
    static constexpr int kKeyboardWidth = 5985;
    static constexpr int kShortHeight = 3140;
    static constexpr int kTallHeight = 4768;
    static constexpr int32_t kRed = 0x0000FF;
    static constexpr int32_t kDarkGrey = 64 + 256 * 64 + 65536 * 64;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend void ShowCustSel(RegisterState& st, QWidget* owner);
    void startSearch(int16_t mode, const char* caption);
    // The keyboard build's form (custsel_keyboard.cpp): the controls' places, the activation and the
    // search modes, which grow the window over the search part instead of enabling it.
    void keyboardPlaces();
    void keyboardActivate();
    void startKeyboardSearch(int16_t mode, const char* caption);
    QLineEdit* activeEdit() const { return active_ == 1 ? Text1 : Text2; }
    void hideWindow(int next);

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    std::unique_ptr<LookUp> list_;
    int active_ = 1;
    int next_ = 0;
};

// The selection window of `owner` (made and kept as its child on first use).
CustSel* LoadCustSel(RegisterState& st, QWidget* owner);
// Shows it modally; after it has hidden itself opens what its OK chose (the customer manager or the
// look-up list).
void ShowCustSel(RegisterState& st, QWidget* owner);
