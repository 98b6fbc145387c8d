/*
 * Takes the food stamps tendered for the sale on the sales screen and shows what is returned,
 * given as coin or applied to the rest. The arithmetic is done by the foodstamps functions, which
 * keep their figures in st.FoodStampTotals; the window feeds them the typed amount and shows the
 * results. Both Calculate and OK run showtotals and then applystamps, in that order, because
 * applying stamps can cut the qualified total that the next calculation starts from. OK ends with
 * AcceptStamps, while cancelling or an aborted calculation ends with CancelStamps.
 */
#include "register/payments/foodstamp.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/payments/foodstampfigures.h"
#include "register/payments/foodstampwindows.h"
#include "register/sales/adjustpad.h"

namespace {

constexpr const char* kTenderedMask = "########0.00";
constexpr const char* kChangeMask = "#######0.00";
// Digits 0 to 9, keys 10 and 11, and two caret keys. With a single box to type in, the pad leaves
// out the keys that move between boxes.
constexpr int kKeys = 14;

QLabel* ValueLabel(QWidget* parent, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* Caption(QWidget* parent, const char* text, bool bold = false) {
    auto* l = new QLabel(text, parent);
    if (bold) touch::SetFont(l, 0, true);
    return l;
}

}  // namespace

// The last step calculates the totals, which can abort before the window has ever been shown;
// ShowFoodstamp has to check for that before running it.
Foodstamp::Foodstamp(RegisterState& st, SalesScreen& screen, QWidget* parent)
    : ui::Dialog(parent), st_(st), screen_(screen) {
    setObjectName("Foodstamp");
    setWindowTitle("Food Stamps ");

    Label10 = ValueLabel(this);
    Label11 = ValueLabel(this);
    Label12 = ValueLabel(this);
    Label13 = ValueLabel(this);
    touch::SetFont(Label13, 0, true);
    Text1 = new QLineEdit(this);
    Text1->setAlignment(Qt::AlignRight);
    Text1->setMinimumWidth(ui::tw(1800));
    // These three figures exist only once applystamps has run. F2 in the amount box does the same
    // as Calculate.
    const QString notYet = "Press F2";
    Label14 = ValueLabel(this, notYet);
    Label15 = ValueLabel(this, notYet);
    Label16 = ValueLabel(this, notYet);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);

    auto* figures = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel* caption, QWidget* value) {
        figures->addWidget(caption, row, 0);
        figures->addWidget(value, row, 1);
        ++row;
    };
    addRow(Caption(this, "NonQualified Items:"), Label10);
    addRow(Caption(this, "NonQualified Sales Tax:"), Label11);
    figures->addWidget(rule, row++, 1);
    addRow(Caption(this, "Total NonQualified:"), Label12);
    addRow(Caption(this, "Total Food Stamp Qualified Items:", true), Label13);
    addRow(Caption(this, "Food Stamps Tendered:", true), Text1);
    addRow(Caption(this, "Food Stamps To Return:"), Label14);
    addRow(Caption(this, "Change/Coin To Return:"), Label15);
    addRow(Caption(this, "Change To Apply:"), Label16);

    SSFrame1 = new QGroupBox("Currency Required:", this);
    Label6 = new QLabel(
        "If the total food stamp qualified items are paid by food stamp, then the remaining payment for "
        "nonqualified items will be:",
        SSFrame1);
    Label6->setWordWrap(true);
    Label17 = ValueLabel(SSFrame1);
    touch::SetFont(Label17, 0, true);
    auto* frame = new QVBoxLayout(SSFrame1);
    frame->addWidget(Label6);
    frame->addWidget(Label17);
    figures->addWidget(SSFrame1, row++, 0, 1, 2);

    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    command3 = touch::CommandButton(this, "Calcula&te");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    buttons->addWidget(command3);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    QObject::connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });

    auto* body = new QHBoxLayout;
    body->addLayout(figures, 1);
    // Only the touch build gets pads_, the number keys and Erase, so code shared by both builds
    // must test pads_ before using it.
    if (st.Build == RegisterBuild::Touch) {
        pads_ = new touch::TouchPads(this);
        for (int i = 0; i < kKeys; ++i) {
            // Keys 12 and 13 move the caret: they wear the number pad's left and right arrows.
            const QString caption = touch::NumberPadCaption(i < 12 ? i : i + 2, false);
            Tnumber1[static_cast<size_t>(i)] = pads_->plainKey(caption, [this, i] { Tnumber1_Click(i); });
            Tnumber1[static_cast<size_t>(i)]->setMinimumSize(ui::tw(900), ui::tw(660));
        }
        auto* pad = new QGridLayout;
        // The numbers are indexes into Tnumber1, laid out row by row, and -1 leaves a cell empty.
        // The last row is thus caret left, a gap, caret right.
        const int places[5][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, 10, 11}, {12, -1, 13}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (places[r][c] >= 0) pad->addWidget(Tnumber1[static_cast<size_t>(places[r][c])], r, c);
        body->addLayout(pad);
        vaBtn1 = pads_->erase(touch::CommandButton(this, "&Erase"), [this] { vaBtn1_Click(); });
        buttons->addWidget(vaBtn1);
    }
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    touch::TabChain({Text1, command1, command2, command3, vaBtn1});

    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };
    ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };

    // Opening.
    adjustSize();
    if (st.Build != RegisterBuild::Touch) keyboardForm();
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
    for (QWidget* w : {static_cast<QWidget*>(Label10), static_cast<QWidget*>(Label11),
                       static_cast<QWidget*>(Label12), static_cast<QWidget*>(Label13),
                       static_cast<QWidget*>(Label14), static_cast<QWidget*>(Label15),
                       static_cast<QWidget*>(Label16), static_cast<QWidget*>(Label17),
                       static_cast<QWidget*>(Text1)})
        touch::PaintText(w, st.StationSettings.TextColour);
    touch::ColourKeys(Tnumber1, kKeys, 10, st.TouchSettings.LetterKeyColour, st.TouchSettings.FunctionKeyColour);
    // Has to be false before the first showtotals, which proposes a stamp amount only on that run.
    Started = false;
    showtotals();
}

void Foodstamp::Form_Activate() { Text1->setFocus(); }

// Shows the figures as they stand in FoodStampTotals without recalculating, so it must follow the
// call that changed them: QualifiedTotals in showtotals, ApplyStamps in applystamps.
void Foodstamp::showQualified() {
    const auto& f = st_.FoodStampTotals;
    const std::string& mask = st_.Station.MoneyFormat;
    Label10->setText(QString::fromStdString(rt::Format(f.NonQualified, mask)));
    Label11->setText(QString::fromStdString(rt::Format(f.NonQualifiedTax, mask)));
    Label12->setText(QString::fromStdString(rt::Format(foodstamps::NonQualifiedDue(st_), mask)));
    Label13->setText(QString::fromStdString(rt::Format(f.Qualified, mask)));
}

// Recalculates the qualified and nonqualified totals from the sale. On false the stamps are
// already cancelled and the window, if visible, closed, so callers simply stop.
bool Foodstamp::showtotals() {
    if (!foodstamps::QualifiedTotals(st_, screen_)) {
        aborted();
        return false;
    }
    showQualified();
    // Later runs must not reach the lines below, or the proposed amount would overwrite what the
    // cashier typed.
    if (Started) return true;
    Started = true;
    adjustpad::SetText(Text1, rt::Format(foodstamps::DefaultStamps(st_), kTenderedMask));
    // The other tenders' share is told once, for the stamps proposed.
    Label17->setText(QString::fromStdString(rt::Format(foodstamps::CurrencyRequired(st_), st_.Station.MoneyFormat)));
    return true;
}

// Expects fresh totals from showtotals. The typed amount is checked, applied to the sale's
// figures, and the box is then rewritten with the amount recorded as received, which is what the
// cashier should go by from then on.
bool Foodstamp::applystamps() {
    const Money typed = adjustpad::CheckedAmount(adjustpad::Text(Text1), kTenderedMask);
    const foodstamps::StampChange c = foodstamps::ApplyStamps(st_, screen_, typed);
    if (c.aborted) {
        aborted();
        return false;
    }
    adjustpad::SetText(Text1, rt::Format(st_.FoodStampTotals.Received, kTenderedMask));
    Label14->setText(QString::fromStdString(rt::Format(c.returned, kChangeMask)));
    Label15->setText(QString::fromStdString(rt::Format(c.coins, kChangeMask)));
    Label16->setText(QString::fromStdString(rt::Format(c.applied, kChangeMask)));
    showQualified();  // cut to the stamps when fewer were tendered than the qualified total
    // Only a positive amount is passed on to AcceptStamps. With 3.50 to apply, 3.50 is kept; with
    // -1.25, Label16 shows -1.25 but zero is kept.
    ChangeApplied = c.applied > Money() ? c.applied : Money();
    return true;
}

// While the constructor runs there is no visible dialog to close, so the flag alone tells
// ShowFoodstamp not to open it. Once visible, the window closes through QDialog::reject, since
// this class's own reject would cancel the stamps a second time.
void Foodstamp::aborted() {
    aborted_ = true;
    foodstamps::CancelStamps(st_);
    if (isVisible()) QDialog::reject();
}

// Recalculates even when Calculate was just used. Say 20.00 qualifies and 15.00 in stamps was
// calculated, which cut the qualified total to 15.00: if the cashier then types 20.00, it must be
// measured against the full 20.00 again. AcceptStamps comes last because applystamps sets
// ChangeApplied.
void Foodstamp::command1_Click() {
    if (!showtotals() || !applystamps()) return;
    foodstamps::AcceptStamps(st_, ChangeApplied);
    accept();
}

void Foodstamp::command2_Click() { reject(); }

// Overridden so that the figures are cancelled on each way of leaving that goes through reject(),
// not just on the Cancel button.
void Foodstamp::reject() {
    foodstamps::CancelStamps(st_);
    QDialog::reject();
}

// The result of applystamps needs no check: a failure has already cancelled the stamps and closed
// the window.
void Foodstamp::command3_Click() {
    if (showtotals()) applystamps();
}

void Foodstamp::vaBtn1_Click() { adjustpad::EraseBox(Text1); }

void Foodstamp::Tnumber1_Click(int index) {
    // The number pad's actions, with this pad's 12 and 13 as its caret keys.
    adjustpad::PadInto(Text1, index < 12 ? index : index + 2, false);
}

void Foodstamp::Text1_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyCode == ui::vbKeyF2) {
        KeyCode = 0;
        // pads_ is null in the keyboard build, where the erase key is left to pass on. A key used
        // here is set to 0 so that it is not handled again.
        command3_Click();
    } else if (pads_ && pads_->EraseKey(KeyCode)) {
        KeyCode = 0;
    }
}

void Foodstamp::Text1_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

void ShowFoodstamp(RegisterState& st, SalesScreen& screen, QWidget* parent) {
    Foodstamp window(st, screen, parent);
    // The stamps were cancelled during construction, so there is nothing left to ask the cashier.
    if (window.abortedOnOpening()) return;
    ui::RunModal(window);
}
