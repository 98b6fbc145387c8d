/*
 * Lets a cashier view, correct, zero and print the drawer totals of this station, with the edits
 * held apart from the stored row until OK. The constructor loads the row into
 * TenderState.DrawerTotals and copies it to Amounts; the boxes are only text until they are
 * checked into Amounts. OK, Print and Zero All therefore settle the box being typed before they
 * act on Amounts. OK hands a copy of the edits to DrawerChange, which puts the changed slots onto
 * a fresh read, while printing takes TenderState.DrawerTotals and is refused when Amounts differs.
 * Touch and keyboard builds share this logic but differ in when a box is checked.
 */
#include "register/payments/drawerwin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/audit.h"
#include "register/core/enums.h"
#include "register/core/opendb.h"
#include "register/core/rights.h"
#include "register/core/settingsfiles.h"
#include "register/receipts/printer.h"
#include "register/sales/adjustpad.h"

namespace {

// Text1_GotFocus compares a box with the literal "0.00", which is how this mask writes zero;
// change the two together.
constexpr const char* kBoxMask = "########0.00";

}  // namespace

Drawer::Drawer(RegisterState& st, StationDevices& devices, QWidget* parent)
    : ui::Dialog(parent), st_(st), devices_(devices) {
    setObjectName("Drawer");
    KeyPreview = true;
    setWindowTitle("Drawer Totals");

    SSFrame1 = new QGroupBox("Drawer Totals:", this);
    Label2 = new QLabel("Cash Paid Out:", SSFrame1);
    Label5 = new QLabel(SSFrame1);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A box's index is also its slot in Amounts.amounts, so this order must stay that of
    // TenderSlot. Slot 12, the cash paid out, has no box and is shown in Label5.
    const std::array<std::string, 12> captions = {
        "Cash:",     "Check:", "VISA:", "MasterCard:", "AMEX:", "Discover/Novus:", "In-House Credit:",
        st.MiscText.UserTender1, st.MiscText.UserTender2, st.MiscText.UserTender3, "Gift Certificates:",
        "Food Stamps:"};
    for (int i = 0; i < 12; ++i) {
        const auto k = static_cast<size_t>(i);
        Label1[k] = new QLabel(QString::fromStdString(captions[k]), SSFrame1);
        Text1[k] = new QLineEdit(SSFrame1);
        Text1[k]->setAlignment(Qt::AlignRight);
    }

    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    command3 = touch::CommandButton(this, "&Print");
    command4 = touch::CommandButton(this, keyboard() ? "C&lear" : "&Zero All");
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });
    QObject::connect(command4, &QPushButton::clicked, this, [this] { command4_Click(); });

    if (keyboard())
        keyboardForm();
    else
        touchForm();
    touch::TabChain({Text1[0], Text1[1], Text1[2], Text1[3], Text1[4], Text1[5], Text1[6], Text1[7], Text1[8],
                     Text1[9], Text1[10], Text1[11], command1, command2, command3, command4, command5});

    // Opening: this station's row afresh.
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
    // No notes are passed, so a failed load shows its box at once. Amounts.Load then takes the
    // paid outs off the cash: a row with cash 250.00 and 30.00 paid out shows 220.00 in the cash
    // box and 30.00 in Label5.
    if (OpenDb(st, DbNumber::Drawers)) DrawerSave(st, DrawerMode::Load);
    Amounts.Load(st.TenderState.DrawerTotals);
    command3->setEnabled(true);
    showAmounts();
    // A nonzero answer means the right is missing. The window still opens, so that the totals can
    // be read and printed, but the boxes are read-only.
    locked_ = CheckAuthorization(st, AuthFunction::ChangeDrawerTotals, 1) != 0;
    for (QLineEdit* box : Text1) {
        touch::PaintBox(box, st.StationSettings.FocusColour, st.StationSettings.TextColour, false);
        box->setReadOnly(locked_);
    }
    touch::PaintText(Label5, st.StationSettings.TextColour);
    touch::ColourKeys(Tnumber1, 16, 10, st.TouchSettings.LetterKeyColour, st.TouchSettings.FunctionKeyColour);
}

bool Drawer::keyboard() const { return st_.Build == RegisterBuild::Keyboard; }

void Drawer::touchForm() {
    auto* rows = new QGridLayout(SSFrame1);
    rows->addWidget(Label2, 0, 0);
    rows->addWidget(Label5, 0, 1);
    for (int i = 0; i < 12; ++i) {
        const auto k = static_cast<size_t>(i);
        Text1[k]->setMinimumWidth(ui::tw(1800));
        rows->addWidget(Label1[k], i + 1, 0);
        rows->addWidget(Text1[k], i + 1, 1);
        // This build hooks no handler for leaving a box: what was typed is taken when another box
        // gets the focus, or by settleBox before a button acts.
        ui::On(Text1[k]).GotFocus = [this, i] { Text1_GotFocus(i); };
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {command1, command2, command3, command4}) buttons->addWidget(b);

    auto* body = new QHBoxLayout;
    body->addWidget(SSFrame1, 1);
    auto* pads = new touch::TouchPads(this);
    auto* pad = new QVBoxLayout;
    pad->addLayout(pads->numberPad(Tnumber1, false, [this](int i) { Tnumber1_Click(i); }));
    pad->addStretch(1);
    body->addLayout(pad);
    for (QPushButton* key : Tnumber1)
        if (key) key->setMinimumSize(ui::tw(800), ui::tw(660));
    // F4 erases in this window (F5 is Zero All): the button alone is the pads' Erase.
    command5 = touch::CommandButton(this, "&Erase");
    QObject::connect(command5, &QPushButton::clicked, this, [this] { command5_Click(); });
    buttons->addWidget(command5);

    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    adjustSize();
}

// Redraws from Amounts and so overwrites any text not yet committed. The touch build's boxes use
// the plain mask, the same one commit writes; the paid out is never typed and has the station's
// format in both builds.
void Drawer::showAmounts() {
    const std::string mask = keyboard() ? st_.Station.MoneyFormat : kBoxMask;
    for (size_t i = 0; i < Text1.size(); ++i) adjustpad::SetText(Text1[i], rt::Format(Amounts.amounts[i], mask));
    Label5->setText(QString::fromStdString(rt::Format(Amounts.amounts[TenderSlot::CashPaidOut], st_.Station.MoneyFormat)));
}

void Drawer::Form_Activate() { Text1[static_cast<size_t>(CurrentBox)]->setFocus(); }

// Takes the box's text into its slot and writes the checked amount back, so that box and Amounts
// agree: 12.5 is shown as 12.50. It also removes the highlight that Text1_GotFocus gave.
void Drawer::commit(int index) {
    const auto k = static_cast<size_t>(index);
    Money amount = adjustpad::CheckedAmount(adjustpad::Text(Text1[k]), kBoxMask);
    Amounts.amounts[k] = amount;
    adjustpad::SetText(Text1[k], rt::Format(amount, kBoxMask));
    touch::PaintBox(Text1[k], st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void Drawer::settleBox() {
    if (keyboard())
        keyboardSettle();
    else
        commitCurrent();
}

// The amount is taken before the focus moves. DoEvents lets the focus handler run before the
// caller goes on, so CurrentBox is 0 by the time the button's own work starts.
void Drawer::commitCurrent() {
    commit(CurrentBox);
    Text1[0]->setFocus();
    ui::DoEvents();
}

// The box being left is committed while CurrentBox still names it. Coming back to the same box
// commits nothing, which lets the pad and Erase return the focus without reading a half-typed
// amount. A zero is cleared so that typing starts in an empty box; a locked box keeps it, as
// nothing could be typed in its place.
void Drawer::Text1_GotFocus(int index) {
    if (CurrentBox != index) commit(CurrentBox);
    CurrentBox = static_cast<int16_t>(index);
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    if (!locked_ && box->text() == "0.00") box->clear();
}

void Drawer::command1_Click() {
    settleBox();
    if (Amounts.AnyChanged()) {
        const bool adjusted = Amounts.Adjusted();
        ui::Hourglass hourglass;
        // DrawerChange runs the lambda again on each Retry, so it works from this copy rather than
        // from the window's live amounts.
        const DrawerEdits edits = Amounts;
        // Identifies the change should the commit be left in doubt: the same text later means the
        // same change. It therefore lists all thirteen slots as loaded>edited; a check total of 40
        // corrected to 55 gives the pair 40>55.
        std::string what = "drawer totals";
        for (size_t i = 0; i < edits.amounts.size(); ++i)
            what += " " + edits.loaded[i].toString() + ">" + edits.amounts[i].toString();
        // Only the changed slots replace those of the fresh row, so what other slots gained while
        // the window was open is kept. A cash of 200.00 typed here is stored as 230.00 when the
        // fresh row has 30.00 paid out. The audit entry needs both a saved change and a difference
        // in slots 0 to 11.
        if (DrawerChange(st_, suite::Work{what, "the change of the drawer totals"},
                         [&edits](std::array<Money, 13>& fresh) { edits.ApplyTo(fresh); }) &&
            adjusted)
            AuditLog(st_, AuditEvent::DrawerTotalsChanged);
    }
    accept();
}

// Serves as Undo too: corrections and Zero All live in Amounts alone, so leaving without OK drops
// them.
void Drawer::command2_Click() { reject(); }

void Drawer::command3_Click() {
    settleBox();
    PrintTotals();
}

// PrintDrawer prints TenderState.DrawerTotals, not Amounts, so differing edits would be missing
// from the paper. F2 comes here directly, without settling the box being typed.
void Drawer::PrintTotals() {
    if (Amounts.Adjusted()) {
        ui::MsgBox("Drawer totals have been adjusted. You must select OK to save these new totals before printing.",
                   ui::vbOKOnly + ui::vbInformation, "Printing Adjusted Drawer Totals");
        return;
    }
    // PrintDrawer reports a failure only by setting DialogResult to 1, so a value left by an
    // earlier dialog has to be cleared first or it would read as a failed print.
    st_.DialogExchange.DialogResult = 0;
    st_.DialogExchange.PrintError.clear();
    PrintDrawer(st_, devices_, st_.Station.ComputerName, 1);
    if (st_.DialogExchange.DialogResult != 0)
        ui::MsgBox(WithPrintFailure(st_, "The drawer totals were not printed."), ui::vbOKOnly + ui::vbExclamation,
                   RegisterTitle(st_));
}

void Drawer::command4_Click() {
    settleBox();
    ZeroAll();
}

// The right is asked for here again because locked_ only stops typing in the boxes; the button and
// F5 still work in a locked window.
void Drawer::ZeroAll() {
    if (CheckAuthorization(st_, AuthFunction::ChangeDrawerTotals, 0) != 0) return;
    // Zero All leaves the drawer's starting cash of misc32.tvy in the cash box: not while it is not known.
    if (!StartingCashKnown(st_)) {
        ui::MsgBox("The drawer totals were not zeroed: " + suite::DataFilePath(st_, suite::fn::Misc) +
                       " does not read whole, and the drawer's starting cash it holds, which Zero All leaves in the "
                       "cash box, is not known.  Repair it, then zero the drawer again.",
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
        return;
    }
    Amounts.ZeroAll(st_.MiscText.DrawerCash);
    showAmounts();
    // The zeroed amounts are not saved yet, and a report would still show the old ones.
    command3->setEnabled(false);
    command2->setText("&Undo");
}

// The click moved the focus to the button, so it goes back to the box first. Only the text is
// cleared; the slot in Amounts keeps its value until the box is committed.
void Drawer::command5_Click() {
    QLineEdit* box = Text1[static_cast<size_t>(CurrentBox)];
    box->setFocus();
    if (!locked_) box->clear();
}

void Drawer::Tnumber1_Click(int index) {
    // A locked box takes no typing; the keys that move still move.
    if (locked_ && index < 12) {
        Text1[static_cast<size_t>(CurrentBox)]->setFocus();
        return;
    }
    adjustpad::PadInto(Text1[static_cast<size_t>(CurrentBox)], index, false);
}

// Setting KeyCode to 0 marks the key as used. F4 in the keyboard build leaves it as it is, so the
// key passes on unhandled.
void Drawer::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (touch::ArrowKeys(KeyCode)) return;
    // F2 prints what is saved; F5 zeroes (the keyboard build without leaving the box being typed); F4
    // erases the box in the touch build only.
    switch (KeyCode) {
        case ui::vbKeyF2: KeyCode = 0; PrintTotals(); break;
        case ui::vbKeyF4:
            if (keyboard()) break;
            KeyCode = 0;
            command5_Click();
            break;
        case ui::vbKeyF5:
            KeyCode = 0;
            if (keyboard()) ZeroAll(); else command4_Click();
            break;
        default: break;
    }
}

void Drawer::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

// The row is loaded while the window is constructed, before it is shown. The window lives on the
// stack, so its unsaved edits end with this call.
void ShowDrawer(RegisterState& st, StationDevices& devices, QWidget* parent) {
    Drawer window(st, devices, parent);
    ui::RunModal(window);
}
