// The "Transaction Options" window `TransO`: switches the whole transaction between sale and sales return
// and on or off layaway, and leads to the tax exempt, nontaxable, manual tax and transaction discount
// windows (taxover.h, transdisc.h).
//
//   // F4 on the sales screen:
//   greykeys(1);
//   ShowTransO(st, this);
//   greykeys(0);
//   // the entry box, on its next focus with DialogExchange.Confirmed -1: ComputeTotals and the boxes.
//
// Closing the window in any way (OK, Cancel, Enter, Esc, the close box) stores its two switches in
// TransHeader.SalesReturn (1 or 0) and TransHeader.Layaway (-1 or 0) and sets Confirmed to -1. Choosing one
// of the four buttons closes it without storing the switches and opens that window in its place; the
// next opening reads the switches from the transaction again.
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class QPushButton;

// ---- the rules, without the window ----

// Whether any line of the transaction is a gift certificate (such a transaction cannot switch to or from
// a sales return).
bool HasGiftCertificate(const RegisterState& st);
// The switches as the window stores them when it goes.
void StoreTransactionOptions(RegisterState& st, int salesReturnBox, int layawayBox);
// The exempt and nontaxable windows are offered only with some tax rate; the manual tax window only with
// some tax switched on.
bool AnyTaxRate(const TaxTableRecord& table);
bool AnyTaxOn(const TaxTableRecord& table);

// The text of the refusal to switch a transaction with a gift certificate.
extern const char* const kGiftCertificateReturnText;

// ---- the window ----

class TransO : public ui::Dialog {
public:
    // The window chosen in the options window's place.
    enum class Next { None, Nontaxable, Exempt, ManualTax, Discount };

    explicit TransO(RegisterState& st, QWidget* parent = nullptr);

    ui::Frame3D* Frame1 = nullptr;
    ui::Check3D* Check1 = nullptr;  // "Sales Return Transaction (F3)"
    ui::Check3D* Check2 = nullptr;  // "Layaway Transaction (F6)"
    ui::ColorButton* vaBtn1 = nullptr;  // switches the layaway
    ui::ColorButton* vaBtn2 = nullptr;  // "Tax Exempt Transaction"
    ui::ColorButton* vaBtn3 = nullptr;  // switches the sales return
    ui::ColorButton* vaBtn4 = nullptr;  // "Nontaxable Transaction"
    ui::ColorButton* vaBtn5 = nullptr;  // "Transaction Discount"
    ui::ColorButton* vaBtn6 = nullptr;  // "Manual Tax OverRide"
    QPushButton* command1 = nullptr;    // "&OK"
    QPushButton* command2 = nullptr;    // "&Cancel"

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();
    void command2_Click();
    void vaBtn1_Click();
    void vaBtn2_Click();
    void vaBtn3_Click();
    void vaBtn4_Click();
    void vaBtn5_Click();
    void vaBtn6_Click();

    Next next() const { return next_; }

    // Closing in any way stores the switches (Form_Unload), except when another window takes its place.
    void done(int r) override;

private:
    void switchSalesReturn();
    void switchLayaway();
    void choose(Next next, int16_t function);
    void chooseByKey(Next next, int16_t function, QPushButton* button);

    RegisterState& st_;
    Next next_ = Next::None;
};

// Opens the options window, then the window chosen there (if any).
void ShowTransO(RegisterState& st, QWidget* parent = nullptr);
