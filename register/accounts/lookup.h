// The look-up list `LookUp`: one query's rows in a bound list, the selected row's fields in five locked
// boxes beside it. The caller puts the mode into DialogExchange.LookupMode and the search text into
// DialogExchange.LookupResult (lookuprows.h says what each mode lists), then:
//
//   ShowLookUp(st, parent);    // modal; afterwards DialogExchange.LookupResult holds the chosen key, "" for
//                              // Cancel; mode -7 also DialogExchange.LookupAmount (the face value)
//
// In the customer modes OK hands nothing back: it makes the chosen customer CurrentCustomer.CustomerCode
// and, once the list has closed, ShowLookUp opens the customer manager on it. An empty query shows "No
// matching data found!" and ends as a Cancel. In mode -8 Delete Transaction (F5) deletes an open
// transaction and the list stays.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>
#include <string>

#include "platform/ui/boundlist.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/accounts/lookuprows.h"
#include "register/core/state.h"

class LookUp : public ui::Dialog {
public:
    explicit LookUp(RegisterState& st, QWidget* parent = nullptr);
    ~LookUp() override;

    // Controls.
    ui::BoundList* DBList1 = nullptr;
    std::array<QLineEdit*, 5> Text1{};
    std::array<QLabel*, 5> Label1{};
    QPushButton *command1 = nullptr, *command2 = nullptr, *command3 = nullptr;
    ui::ColorButton *Command4 = nullptr, *Command5 = nullptr;  // the touch form's scroll buttons
    QLabel* Text6 = nullptr;

    void Form_Activate() override;
    void command1_Click();  // OK
    void Command2_Click();  // Cancel
    void command3_Click();  // Delete Transaction
    void command4_Click();  // up
    void Command5_Click();  // down
    void DBList1_KeyDown(int& KeyCode, int Shift);
    void DBList1_KeyPress(int& KeyAscii);
    void reject() override;

    // True when OK chose a customer for the customer manager (ShowLookUp opens it).
    bool opensManager() const { return opensManager_; }
    bool unloaded() const { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* e) override;

    // The keyboard form's size, in twips.
    static constexpr int kKeyboardWidth = 6615;
    static constexpr int kKeyboardHeight = 6105;

private:
    // The keyboard form's places of the list, the detail boxes and their labels, the note and the
    // buttons (lookup_keyboard.cpp).
    void keyboardPlaces();
    void setcolors();
    void followSelection();
    void unload();

    RegisterState& st_;
    std::unique_ptr<LookupRows> rows_;
    bool opensManager_ = false;
    bool unloaded_ = false;
};

// Runs a loaded list modally; after a customer OK opens the customer manager on CurrentCustomer.
void RunLookUp(RegisterState& st, LookUp& list);
// Makes the list for one showing and runs it.
void ShowLookUp(RegisterState& st, QWidget* parent = nullptr);
