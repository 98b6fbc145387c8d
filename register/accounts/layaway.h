// The layaway window `layaway`: one of five views of account data in a bound grid (layawayview.h) —
// the customer's layaways, the serial numbers sold, the customer's account with its balance and
// available credit, the customer's rented items, or every rented item with a Sort menu. With the view's
// edit right the grid takes changes and new rows; the buttons delete the current row (in the rental views
// they record the item's turn-in first) or, in the layaway view, every row of the view.
//
//   st.DialogExchange.DialogResult = LayawayView::Account;   // after the caller's own rights check
//   ShowLayaway(st, this);
#pragma once

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <array>
#include <memory>

#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/form.h"
#include "register/accounts/layawayview.h"
#include "register/core/state.h"

class layaway : public ui::Dialog {
public:
    layaway(RegisterState& st, QWidget* parent = nullptr);

    // Builds the view of DialogExchange.DialogResult. False when it cannot be built: its error has been
    // shown under the program title and the window is not to be shown.
    bool Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void command1_Click(int index);  // 0 Delete Current Row / Record Item Turn-In, 1 Delete All Layaways
    void Command2_Click();           // Close
    void sorter_Click(int index);
    void showbalance();

    int16_t view() const { return form_.view; }

    QLabel* Label1 = nullptr;
    ui::BoundGrid* DBGrid1 = nullptr;
    std::array<QPushButton*, 2> command1{};
    QPushButton* command2 = nullptr;
    QLabel* Label2 = nullptr;  // "Account Balance:"
    QLabel* Label3 = nullptr;  // the balance
    QLabel* Label4 = nullptr;  // "(Available Credit: ...)"
    QMenuBar* MenuBar = nullptr;
    QMenu* menusort = nullptr;
    std::array<QAction*, 5> sorter{};

    Money Balance;

private:
    // Opens the form's rows into the grid, columns taken out and formatted. Errors thrown.
    void openView(const LayawayViewForm& form);
    // The form's rows read again as they stand (after a write that found them changed elsewhere); an
    // error is shown.
    void readAgain();
    void setEditing();

    RegisterState& st_;
    LayawayViewForm form_;
    db::Recordset rs_;
    std::unique_ptr<RecordsetRows> rows_;
};

// The box of a row delete that failed: a row changed or deleted at another station since the view read it
// (3167) is told so; any other error by its own text.
std::string RowDeleteErrorText(const rt::RuntimeError& e);

// Shows the layaway window modally in the view of DialogExchange.DialogResult (a view that cannot be
// built shows its error and no window).
void ShowLayaway(RegisterState& st, QWidget* parent = nullptr);
