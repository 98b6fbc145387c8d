// The windows that change how the whole transaction is taxed: "Tax Exempt Transaction" (`TaxX`),
// "Nontaxable Transaction" (`TaxNon`) and "Manual Tax OverRide" (`Taxmanl`). They write only
// TransHeader.ExemptSet, TransHeader.NontaxableSet and TransHeader.ManualTax1 to ManualTax3; ComputeTotals
// applies them. They are opened from the transaction options window (transo.h), which checks the right to
// change taxes first. The keyboard build's manual tax window has no pad and no Erase button; it checks each
// box as the focus leaves it:
//
//   ShowTaxX(st, parent);     // OK: the sets and manual taxes adjusted, DialogExchange.Confirmed -1
//   ShowTaxNon(st, parent);
//   ShowTaxmanl(st, parent);
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/money.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/sales/adjustpad.h"

// ---- the rules, without the windows ----

// The taxes (1 to 3) in a tax set (TaxSet coding; a value outside 0 to 7 holds none), and the set of three
// boxes' states.
std::array<bool, 3> TaxSetMembers(int set);
int16_t TaxSetOf(bool tax1, bool tax2, bool tax3);
// The set without tax `tax` (1 to 3).
int16_t RemoveTaxFromSet(int set, int tax);
// Whether two sets hold a tax in common.
bool SetsShareTax(int a, int b);
// A tax is in use when its rate and its switch are both non-zero.
bool TaxInUse(const TaxTableRecord& table, int tax);

// OK of the exempt window: the exempt set becomes `exempt`; a nontaxable set sharing a tax with it is
// cleared to none as a whole, and the manual taxes of the exempt taxes become 0.
void ApplyExemptSet(TransHeaderRecord& h, int16_t exempt);
// OK of the nontaxable window: the same with the two sets' roles exchanged.
void ApplyNontaxableSet(TransHeaderRecord& h, int16_t nontaxable);
// OK of the manual tax window: the three amounts are stored, and each tax with a non-zero amount leaves
// both sets (tax 1, then 2, then 3).
void ApplyManualTaxes(TransHeaderRecord& h, Money tax1, Money tax2, Money tax3);

// A typed manual tax: cleaned, shown as "########0.00", range-checked (NumberCheck's box outside the
// limits, then 0); a negative amount becomes 0 when negative quantities are refused (settings cell 4).
struct ManualTaxEntry {
    std::string text;
    Money amount;
};
ManualTaxEntry CheckManualTax(std::string text, bool noNegative);

// ---- the windows ----

// TaxX and TaxNon: three check boxes over the tax set, one class with the two variants.
class TaxSetWindow : public ui::Dialog {
public:
    ui::Check3D* Check1 = nullptr;
    ui::Check3D* Check2 = nullptr;
    ui::Check3D* Check3 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel"

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();
    void command2_Click();

    // The set the boxes show.
    int16_t boxesSet() const;

protected:
    TaxSetWindow(RegisterState& st, bool exempt, QWidget* parent);
    void flip(ui::Check3D* box);

    RegisterState& st_;
    bool exempt_;
};

class TaxX : public TaxSetWindow {
public:
    explicit TaxX(RegisterState& st, QWidget* parent = nullptr) : TaxSetWindow(st, true, parent) {}
};

class TaxNon : public TaxSetWindow {
public:
    explicit TaxNon(RegisterState& st, QWidget* parent = nullptr) : TaxSetWindow(st, false, parent) {}
};

class Taxmanl : public adjustpad::PadWindow {
public:
    explicit Taxmanl(RegisterState& st, QWidget* parent = nullptr);

    // Working amounts of tax 1 to 3 and the active box (1 to 3, 0 before any box had the focus).
    std::array<Money, 3> Work{};
    int16_t ActiveBox = 0;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;

    void Form_Activate() override;
    void command1_Click() override;
    void command3_Click() override;
    void Tnumber1_Click(int index) override;
    // Validates box n (1 to 3): checktax1 to checktax3.
    void checktax(int n);

    QLineEdit* box(int n) const;

private:
    // The touch build's: the box entered becomes the one being edited, the one left is checked.
    void boxGotFocus(int n);
    // The keyboard build's (taxover_keyboard.cpp): right-aligned boxes with OK and Cancel beside them;
    // entering a box selects its text, leaving it checks it, and OK checks nothing again.
    void keyboardForm(QGridLayout* form);
    RegisterState& st_;
};

// Open the windows modally; true when closed with OK.
bool ShowTaxX(RegisterState& st, QWidget* parent = nullptr);
bool ShowTaxNon(RegisterState& st, QWidget* parent = nullptr);
bool ShowTaxmanl(RegisterState& st, QWidget* parent = nullptr);
