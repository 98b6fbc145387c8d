/*
 * Changes how the whole transaction is taxed, through rule functions on the transaction header and
 * three windows that call them. Each window loads its controls from the header in Form_Activate,
 * keeps the edits in its check boxes or in Work, and writes the header on OK, so Cancel leaves the
 * header as it was. The rules keep a tax from standing in two conflicting places: a tax chosen for
 * one set loses its manual amount and clears the other set if it is in there, and a non-zero
 * manual amount takes its tax out of both sets.
 */
#include "register/sales/taxover.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/totals.h"
#include "register/sales/adjustpad.h"

namespace {

constexpr const char* kTaxMask = "########0.00";

int MainTop(QWidget* parent) { return parent ? ui::Top(*parent->window()) : 0; }

}  // namespace

// ---- the rules ----

std::array<bool, 3> TaxSetMembers(int set) {
    return {TaxSet::Includes(set, 1), TaxSet::Includes(set, 2), TaxSet::Includes(set, 3)};
}

// The flags become a bit index into the table, so the result does not depend on how the TaxSet
// constants are numbered. Taxes 1 and 3 give 1 + 4 = 5, and entry 5 is Tax1And3.
int16_t TaxSetOf(bool tax1, bool tax2, bool tax3) {
    const int bits = (tax1 ? 1 : 0) | (tax2 ? 2 : 0) | (tax3 ? 4 : 0);
    // Indexed by the bits of taxes 1, 2 and 3.
    static constexpr int16_t kSets[8] = {TaxSet::None,     TaxSet::Tax1,     TaxSet::Tax2,     TaxSet::Tax1And2,
                                         TaxSet::Tax3,     TaxSet::Tax1And3, TaxSet::Tax2And3, TaxSet::All};
    return kSets[bits];
}

int16_t RemoveTaxFromSet(int set, int tax) {
    std::array<bool, 3> m = TaxSetMembers(set);
    if (tax >= 1 && tax <= 3) m[static_cast<size_t>(tax - 1)] = false;
    return TaxSetOf(m[0], m[1], m[2]);
}

bool SetsShareTax(int a, int b) {
    for (int k = 1; k <= 3; ++k)
        if (TaxSet::Includes(a, k) && TaxSet::Includes(b, k)) return true;
    return false;
}

bool TaxInUse(const TaxTableRecord& table, int tax) {
    switch (tax) {
        case 1: return table.Rate1 != 0 && table.On1 != 0;
        case 2: return table.Rate2 != 0 && table.On2 != 0;
        case 3: return table.Rate3 != 0 && table.On3 != 0;
        default: return false;
    }
}

namespace {

Money& ManualTax(TransHeaderRecord& h, int tax) {
    return tax == 1 ? h.ManualTax1 : (tax == 2 ? h.ManualTax2 : h.ManualTax3);
}

// The set just chosen takes over: the other set goes as a whole when they share a tax, and the chosen
// taxes lose their manual amounts.
void ApplyChosenSet(TransHeaderRecord& h, int16_t chosen, int16_t& chosenSet, int16_t& otherSet) {
    chosenSet = chosen;
    // Choosing no tax just empties the chosen set: the other set and the manual amounts stay as
    // they are.
    if (chosen == TaxSet::None) return;
    // With taxes 1 and 2 chosen as exempt over nontaxable taxes 2 and 3, the shared tax 2 sets the
    // nontaxable set to None, so tax 3 leaves it as well. ManualTax1 and ManualTax2 then become
    // zero, and ManualTax3 stays.
    if (SetsShareTax(chosen, otherSet)) otherSet = TaxSet::None;
    for (int k = 1; k <= 3; ++k)
        if (TaxSet::Includes(chosen, k)) ManualTax(h, k) = Money();
}

}  // namespace

void ApplyExemptSet(TransHeaderRecord& h, int16_t exempt) { ApplyChosenSet(h, exempt, h.ExemptSet, h.NontaxableSet); }

void ApplyNontaxableSet(TransHeaderRecord& h, int16_t nontaxable) {
    ApplyChosenSet(h, nontaxable, h.NontaxableSet, h.ExemptSet);
}

void ApplyManualTaxes(TransHeaderRecord& h, Money tax1, Money tax2, Money tax3) {
    h.ManualTax1 = tax1;
    h.ManualTax2 = tax2;
    h.ManualTax3 = tax3;
    // A zero amount means no override and leaves the sets alone. With amounts 0, 1.50 and 0 and
    // taxes 1 and 2 exempt, just tax 2 leaves, and the exempt set becomes Tax1.
    for (int k = 1; k <= 3; ++k) {
        if (ManualTax(h, k).isZero()) continue;
        h.NontaxableSet = RemoveTaxFromSet(h.NontaxableSet, k);
        h.ExemptSet = RemoveTaxFromSet(h.ExemptSet, k);
    }
}

ManualTaxEntry CheckManualTax(std::string text, bool noNegative) {
    ManualTaxEntry e;
    e.amount = adjustpad::CheckedAmount(std::move(text), kTaxMask);
    if (e.amount.isNegative() && noNegative) e.amount = Money();
    // The text is formatted from the final amount, so the box and the stored value agree: with
    // noNegative, -2.50 gives amount 0 and the text "0.00".
    e.text = rt::Format(e.amount, kTaxMask);
    return e;
}

// ---- TaxX and TaxNon ----

TaxSetWindow::TaxSetWindow(RegisterState& st, bool exempt, QWidget* parent)
    : ui::Dialog(parent), st_(st), exempt_(exempt) {
    setObjectName(exempt ? "TaxX" : "TaxNon");
    KeyPreview = true;
    setWindowTitle(exempt ? "Tax Exempt Transaction" : "Nontaxable Transaction");
    const std::string kind = exempt ? "Tax Exempt" : "Nontaxable";
    Check1 = new ui::Check3D("Tax &1 " + kind + "  (F1)", this);
    Check2 = new ui::Check3D("Tax &2 " + kind + "  (F2)", this);
    Check3 = new ui::Check3D("Tax &3 " + kind + "  (F3)", this);
    Label1 = new QLabel(QString::fromStdString("Check the boxes for taxes that are to be " +
                                               std::string(exempt ? "Exempt." : "Nontaxable.")),
                        this);
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(Check1);
    top->addWidget(Check2);
    top->addWidget(Check3);
    top->addLayout(buttons);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    suite::CenterFullScreen(*this, MainTop(parent));
}

// Loads the boxes from the header, then overrules them for taxes not in use. The exempt window
// unticks and locks such a tax, so OK also drops it from a stored exempt set.
void TaxSetWindow::Form_Activate() {
    const auto& h = st_.TransHeader;
    const std::array<bool, 3> in = TaxSetMembers(exempt_ ? h.ExemptSet : h.NontaxableSet);
    const Money manual[3] = {h.ManualTax1, h.ManualTax2, h.ManualTax3};
    ui::Check3D* boxes[3] = {Check1, Check2, Check3};
    for (int k = 0; k < 3; ++k) {
        boxes[k]->setValue(in[static_cast<size_t>(k)] ? 1 : 0);
        boxes[k]->setEnabled(true);
        if (TaxInUse(st_.TaxTable, k + 1)) continue;
        // The nontaxable window ticks and locks an unused tax unless it has a manual amount. That
        // box keeps its state and stays open, because a forced tick would make OK zero the amount
        // through ApplyNontaxableSet.
        if (exempt_) {
            boxes[k]->setValue(0);
            boxes[k]->setEnabled(false);
        } else if (manual[k].isZero()) {
            // A tax that is not in use is nontaxable.
            boxes[k]->setValue(1);
            boxes[k]->setEnabled(false);
        }
    }
}

int16_t TaxSetWindow::boxesSet() const { return TaxSetOf(Check1->value() != 0, Check2->value() != 0, Check3->value() != 0); }

void TaxSetWindow::flip(ui::Check3D* box) {
    if (box->isEnabled())
        box->setValue(box->value() != 0 ? 0 : 1);
    else
        ui::Beep();
}

// Setting KeyCode to 0 marks the key as used up, the convention of Visual Basic's KeyDown event,
// so that the focused control does not act on it too.
void TaxSetWindow::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    switch (KeyCode) {
        case ui::vbKeyF1:
        case ui::vbKey0 + 1:
        case ui::vbKeyNumpad1: KeyCode = 0; flip(Check1); break;
        case ui::vbKeyF2:
        case ui::vbKey0 + 2:
        case ui::vbKeyNumpad2: KeyCode = 0; flip(Check2); break;
        case ui::vbKeyF3:
        case ui::vbKey0 + 3:
        case ui::vbKeyNumpad3: KeyCode = 0; flip(Check3); break;
        default: break;
    }
}

void TaxSetWindow::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

void TaxSetWindow::command1_Click() {
    if (exempt_)
        ApplyExemptSet(st_.TransHeader, boxesSet());
    else
        ApplyNontaxableSet(st_.TransHeader, boxesSet());
    st_.DialogExchange.Confirmed = -1;
    accept();
}

void TaxSetWindow::command2_Click() { reject(); }

// ---- Taxmanl ----

Taxmanl::Taxmanl(RegisterState& st, QWidget* parent) : adjustpad::PadWindow(parent), st_(st) {
    setObjectName("Taxmanl");
    KeyPreview = true;
    setWindowTitle("Manual Tax OverRide");
    Label1 = new QLabel("Manual Tax One:", this);
    Label2 = new QLabel("Manual Tax Two:", this);
    Label3 = new QLabel("Manual Tax Three:", this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    auto* form = new QGridLayout;
    form->addWidget(Label1, 0, 0);
    form->addWidget(Text1, 0, 1);
    form->addWidget(Label2, 1, 0);
    form->addWidget(Text2, 1, 1);
    form->addWidget(Label3, 2, 0);
    form->addWidget(Text3, 2, 1);
    if (st.Build == RegisterBuild::Touch) {
        makePad(form, st.Build);
        // A box is checked when another box gains the focus, not when it loses it, so a move of
        // the focus to a pad key does not check a half-typed amount.
        for (int n = 1; n <= 3; ++n) ui::On(box(n)).GotFocus = [this, n] { boxGotFocus(n); };
    } else {
        keyboardForm(form);
    }
    touch::TabChain({Text1, Text2, Text3, command1, command2, command3});
    suite::CenterFullScreen(*this, MainTop(parent));
}

QLineEdit* Taxmanl::box(int n) const { return n == 1 ? Text1 : (n == 2 ? Text2 : Text3); }

void Taxmanl::Form_Activate() {
    for (int n = 1; n <= 3; ++n) touch::PaintText(box(n), st_.StationSettings.TextColour);
    const auto& t = st_.TaxTable;
    const int16_t on[3] = {t.On1, t.On2, t.On3};
    QLabel* labels[3] = {Label1, Label2, Label3};
    // The switch alone decides here, not the rate as well as in TaxInUse, so a tax switched on
    // with rate 0 can still take a manual amount. A switched-off tax keeps its stored amount in
    // Work, and OK writes it back.
    for (int n = 1; n <= 3; ++n) {
        labels[n - 1]->setEnabled(on[n - 1] != 0);
        box(n)->setEnabled(on[n - 1] != 0);
    }
    const auto& h = st_.TransHeader;
    Work = {h.ManualTax1, h.ManualTax2, h.ManualTax3};
    for (int n = 1; n <= 3; ++n) adjustpad::SetText(box(n), rt::Format(Work[static_cast<size_t>(n - 1)], kTaxMask));
    touch::ColourKeys(Tnumber1, 14, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    // The focus is set after the texts: in the touch build it runs boxGotFocus, which clears a
    // "0.00" that a later SetText would put back.
    for (int n = 1; n <= 3; ++n) {
        if (box(n)->isEnabled()) {
            box(n)->setFocus();
            break;
        }
    }
}

void Taxmanl::boxGotFocus(int n) {
    // Moving from box 1 to box 2 checks box 1 first, while ActiveBox still names it. Coming back
    // to the same box checks nothing, so typing can go on.
    if (ActiveBox != 0 && ActiveBox != n) checktax(ActiveBox);
    ActiveBox = static_cast<int16_t>(n);
    touch::PaintBox(box(n), st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    if (box(n)->text() == "0.00") box(n)->clear();
}

void Taxmanl::checktax(int n) {
    if (n < 1 || n > 3) return;
    const ManualTaxEntry e =
        CheckManualTax(adjustpad::Text(box(n)), st_.Settings.cell(SysDefCell::NoNegativeQty) != 0);
    // Work, not the text in the box, is what OK stores, so a typed amount reaches the header
    // through this line.
    Work[static_cast<size_t>(n - 1)] = e.amount;
    adjustpad::SetText(box(n), e.text);
    if (st_.Build == RegisterBuild::Touch)
        touch::PaintBox(box(n), st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void Taxmanl::command1_Click() {
    // The keyboard form checked the box as the focus left it for OK; the touch form checks the box being
    // edited now.
    if (st_.Build == RegisterBuild::Touch && ActiveBox >= 1 && ActiveBox <= 3) checktax(ActiveBox);
    ApplyManualTaxes(st_.TransHeader, Work[0], Work[1], Work[2]);
    st_.DialogExchange.Confirmed = -1;
    accept();
}

void Taxmanl::command3_Click() {
    // ActiveBox 0 falls through to box 3. After Form_Activate it is still 0 when no box could take
    // the focus, so box 3 is disabled too and the next check ends the call.
    QLineEdit* b = box(ActiveBox == 1 ? 1 : (ActiveBox == 2 ? 2 : 3));
    if (!b->isEnabled()) return;
    adjustpad::EraseBox(b);
}

void Taxmanl::Tnumber1_Click(int index) {
    QLineEdit* b = box(ActiveBox == 1 ? 1 : (ActiveBox == 2 ? 2 : 3));
    if (!b->isEnabled()) return;
    adjustpad::PadInto(b, index, false);
}

bool ShowTaxX(RegisterState& st, QWidget* parent) { return touch::ShowModal<TaxX>(st, parent); }

bool ShowTaxNon(RegisterState& st, QWidget* parent) { return touch::ShowModal<TaxNon>(st, parent); }

bool ShowTaxmanl(RegisterState& st, QWidget* parent) { return touch::ShowModal<Taxmanl>(st, parent); }
