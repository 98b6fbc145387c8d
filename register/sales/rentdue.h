// The "Set Rental Due Date/Time" window `Rental`: the station's rental due defaults in StationSettings —
// the due time of day (RentalDue), the days from the sale to the due date (RentalTime, 0 to 1000) and
// whether the due time is simply the time of recording (RentalKeep -1). They reach Sdata.tvy when the
// register writes its station settings at shutdown; nothing is recomputed. Opened from the Actions menu's
// "Rental &Due Date" item, without a rights check. The keyboard build's form has no pad and no Erase
// button; it checks each box as the focus leaves it, and its OK checks nothing again:
//
//   greykeys(1);
//   ShowRental(st, this);
//   greykeys(0);
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/dates.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/sales/adjustpad.h"

// ---- the checks, without the window ----

// Typed days: cleaned and shown as "#####0" first (2.7 becomes 3), range-checked (NumberCheck's box
// outside the limits), below 0 or above 1000 they are 0. Shown as "###0".
struct RentalDaysEntry {
    int16_t days = 0;
    std::string text;
};
RentalDaysEntry CheckRentalDays(std::string text);

// A typed time: a text that reads as a date or a time of day gives that value, any other text midnight.
// Shown as "h:mm AMPM".
struct RentalTimeEntry {
    rt::Date time;
    std::string text;
};
RentalTimeEntry CheckRentalTime(const std::string& text);

// ---- the window ----

class Rental : public adjustpad::PadWindow {
public:
    explicit Rental(RegisterState& st, QWidget* parent = nullptr);

    // Working values and the active box (1 the time, 2 the days, 0 none yet).
    rt::Date WorkTime;
    int16_t WorkDays = 0;
    int16_t ActiveBox = 0;

    QLabel* Image1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit* Text1 = nullptr;  // "Time Due:"
    QLineEdit* Text2 = nullptr;  // "Days Before Due:"
    ui::Check3D* SSCheck1 = nullptr;  // "Time Due Equals Current Time (F3)"

    void Form_Activate() override;
    // F3 switches SSCheck1; the other keys as in every pad window.
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void command1_Click() override;
    void command3_Click() override;
    void Tnumber1_Click(int index) override;
    void checkdays();
    void checktime();

private:
    // The touch build's: the box entered becomes the one being edited, the one left is checked.
    void boxGotFocus(int n);
    // The keyboard build's (rentdue_keyboard.cpp): entering a box selects its text, leaving it checks it.
    void keyboardHandlers();
    QLineEdit* activeBox() const { return ActiveBox == 1 ? Text1 : Text2; }
    RegisterState& st_;
};

// Opens the window modally; true when closed with OK.
bool ShowRental(RegisterState& st, QWidget* parent = nullptr);
