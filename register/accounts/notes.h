// The customer notes `Notes` ("Customer Notes"): the free text of the "Notes" field of the record of
// CurrentCustomer.CustomerCode, read when the window loads and written whole by Close (also Escape) when
// the cashier changed it (a box left as it was writes nothing over another station's notes; notes
// another station changed or deleted since the read are told and kept, the changed ones shown again);
// Date Stamp (also F2) puts the date and time at the cursor. The title-bar close discards the edits.
// Shown by the customer manager's Notes button once the record is stored.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "platform/ui/form.h"
#include "register/core/state.h"

// The stamp of the clock's date and time: the medium date, " / ", then the time as "02:07:09 PM".
std::string NotesDateStamp();

class Notes : public ui::Dialog {
public:
    Notes(RegisterState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();  // Close: writes the notes
    void command2_Click();  // Date Stamp

    QPlainTextEdit* Text1 = nullptr;
    QPushButton* command2 = nullptr;
    QPushButton* command1 = nullptr;

private:
    RegisterState& st_;
    // The stored notes could not be read: Close writes nothing, so the box cannot replace them.
    bool readFailed_ = false;
    // The notes as the box showed them after the read: a box left as it was writes nothing (another
    // station's notes written meanwhile stay).
    QString shown_;
    // The notes as read: Close writes only while the record still holds them (putnotes).
    std::string read_;
};

// Loads the notes of CurrentCustomer.CustomerCode and shows them modally.
void ShowNotes(RegisterState& st, QWidget* parent = nullptr);
