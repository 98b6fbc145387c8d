/*
 * Edits the station's rental defaults, a due time and a number of days, on working copies that
 * reach StationSettings only on OK. Form_Activate loads the copies and fills the boxes; checktime
 * and checkdays turn a box's text back into its working value and show the accepted form. The
 * touch build runs these checks when the other box is entered and once more on OK, following
 * ActiveBox, while the keyboard build attaches its own focus handlers. The two text checks need no
 * window.
 */
#include "register/sales/rentdue.h"

#include <QGridLayout>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/totals.h"
#include "register/sales/adjustpad.h"

// The text is rounded by formatting and then read back, so the limits judge the whole number:
// 1000.4 becomes 1000 and is kept, 1000.6 becomes 1001 and gives 0.
RentalDaysEntry CheckRentalDays(std::string text) {
    suite::CleanMoneyText(text);
    const std::string shown = rt::Format(suite::MoneyOfText(text), "#####0");
    Money value = suite::MoneyOfText(rt::Trim(shown));
    value = NumberCheck(value);
    if (value.isNegative() || value > Money::fromWhole(1000)) value = Money();
    RentalDaysEntry e;
    // The limit of 1000 above also keeps the value within int16_t.
    e.days = static_cast<int16_t>(value.wholePart());
    e.text = rt::Format(e.days, "###0");
    return e;
}

RentalTimeEntry CheckRentalTime(const std::string& text) {
    RentalTimeEntry e;
    if (auto d = rt::ParseDate(rt::Trim(text))) e.time = *d;
    e.text = rt::Format(e.time, "h:mm AMPM");
    return e;
}

Rental::Rental(RegisterState& st, QWidget* parent) : adjustpad::PadWindow(parent), st_(st) {
    setObjectName("Rental");
    KeyPreview = true;
    setWindowTitle("Set Rental Due Date/Time");
    Image1 = new QLabel(this);
    Label1 = new QLabel("Time Due:", this);
    Label2 = new QLabel("Days Before Due:", this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    SSCheck1 = new ui::Check3D("Time Due Equals Current Time (F3)", this);
    auto* form = new QGridLayout;
    form->addWidget(Image1, 0, 0, 3, 1);
    form->addWidget(Label1, 0, 1);
    form->addWidget(Text1, 0, 2);
    form->addWidget(Label2, 1, 1);
    form->addWidget(Text2, 1, 2);
    form->addWidget(SSCheck1, 2, 1, 1, 2);
    makePad(form, st.Build);
    touch::TabChain({Text1, Text2, SSCheck1, command1, command2, command3});
    // Only entering is hooked up in the touch build: pressing a pad key or Erase may take the
    // focus from the box, and that must not count as leaving it.
    if (st.Build == RegisterBuild::Touch) {
        ui::On(Text1).GotFocus = [this] { boxGotFocus(1); };
        ui::On(Text2).GotFocus = [this] { boxGotFocus(2); };
    } else {
        keyboardHandlers();
    }
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
}

void Rental::Form_Activate() {
    const int32_t text = st_.StationSettings.TextColour;
    touch::PaintText(Text1, text);
    touch::PaintText(Text2, text);
    touch::PaintText(SSCheck1, text);
    SSCheck1->setValue(st_.StationSettings.RentalKeep != 0 ? 1 : 0);
    WorkTime = st_.StationSettings.RentalDue;
    WorkDays = st_.StationSettings.RentalTime;
    adjustpad::SetText(Text1, rt::Format(WorkTime, "hh:mm AMPM"));
    adjustpad::SetText(Text2, rt::Format(WorkDays, "###0"));
    touch::ColourKeys(Tnumber1, 16, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    // Comes last because entering the box runs its GotFocus handler, which expects the boxes and
    // working values to be filled.
    Text1->setFocus();
}

void Rental::boxGotFocus(int n) {
    // Coming back to the same box is no change of box: nothing is checked, and a 0 just typed in
    // the days box is not wiped.
    const bool returning = ActiveBox == n;
    // The box being left is checked while ActiveBox still names it.
    if (n == 1 && ActiveBox == 2) checkdays();
    if (n == 2 && ActiveBox == 1) checktime();
    ActiveBox = static_cast<int16_t>(n);
    // A zero is cleared on first entry so that typing 5 gives "5" and not "05". If the box is left
    // empty, checkdays fills it again.
    if (n == 2 && !returning && suite::MoneyOfText(rt::Trim(adjustpad::Text(Text2))).isZero()) Text2->clear();
    touch::PaintBox(activeBox(), st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
}

void Rental::checkdays() {
    const RentalDaysEntry e = CheckRentalDays(adjustpad::Text(Text2));
    WorkDays = e.days;
    adjustpad::SetText(Text2, e.text);
    if (st_.Build == RegisterBuild::Touch)
        touch::PaintBox(Text2, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void Rental::checktime() {
    const RentalTimeEntry e = CheckRentalTime(adjustpad::Text(Text1));
    WorkTime = e.time;
    adjustpad::SetText(Text1, e.text);
    if (st_.Build == RegisterBuild::Touch)
        touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void Rental::command1_Click() {
    // The keyboard form checked the box as the focus left it for OK; the touch form checks the box being
    // edited now.
    if (st_.Build == RegisterBuild::Touch) {
        // One check is enough, since boxGotFocus has already checked the other box when it was
        // left. With ActiveBox still 0 the time is checked.
        if (ActiveBox == 2)
            checkdays();
        else
            checktime();
    }
    // The setting holds -1 for yes while the check box holds 1; Form_Activate converts the other
    // way.
    st_.StationSettings.RentalKeep = SSCheck1->value() != 0 ? -1 : 0;
    st_.StationSettings.RentalDue = WorkTime;
    st_.StationSettings.RentalTime = WorkDays;
    accept();
}

void Rental::command3_Click() { adjustpad::EraseBox(activeBox()); }

void Rental::Tnumber1_Click(int index) { adjustpad::PadInto(activeBox(), index, false); }

void Rental::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyF3) {
        KeyCode = 0;
        SSCheck1->setValue(SSCheck1->value() != 0 ? 0 : 1);
        return;
    }
    adjustpad::PadWindow::Form_KeyDown(KeyCode, Shift);
}

bool ShowRental(RegisterState& st, QWidget* parent) { return touch::ShowModal<Rental>(st, parent); }
