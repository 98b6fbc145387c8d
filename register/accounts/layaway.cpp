/*
 * Runs a modal window over one set of account rows in a grid, with editing, deleting and rental
 * turn-in behind the view's edit right. ShowLayaway builds the window, lets Form_Load choose the
 * view from DialogExchange.DialogResult, and runs it only when that succeeded. The recordset rs_,
 * its row source rows_ and the grid are tied together in openView alone; the first load, the Sort
 * menu and readAgain all go through it. In the account view the balance is summed from the grid's
 * own rows, so it is worked out again after a cell update and after a delete.
 */
#include "register/accounts/layaway.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "common/transaction.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/accounts/rentals.h"
#include "register/core/customer.h"
#include "register/core/rights.h"

// Makes and wires the controls only. form_ still holds its defaults here, so nothing that depends
// on the view is decided before Form_Load.
layaway::layaway(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("layaway");
    setWindowTitle(QString::fromStdString(RegisterTitle(st)));
    KeyPreview = true;
    ui::Resize(*this, 9300, 6225);

    auto* top = new QVBoxLayout(this);
    MenuBar = new QMenuBar(this);
    menusort = MenuBar->addMenu("&Sort");
    for (size_t i = 0; i < sorter.size(); ++i) {
        sorter[i] = menusort->addAction(kRentSortCaptions[i]);
        sorter[i]->setCheckable(true);
        QObject::connect(sorter[i], &QAction::triggered, this, [this, i] { sorter_Click(static_cast<int>(i)); });
    }
    // Hidden until Form_Load finds the rented list, the one view with a choice of order.
    MenuBar->setVisible(false);
    top->setMenuBar(MenuBar);

    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    touch::SetFont(Label1, 13, true);
    top->addWidget(Label1);
    DBGrid1 = new ui::BoundGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->errorTitle = RegisterTitle(st);
    top->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    auto* balance = new QVBoxLayout;
    Label2 = new QLabel("Account Balance:", this);
    Label3 = new QLabel(this);
    touch::SetFont(Label3, 12, false);
    Label4 = new QLabel(this);
    touch::SetFont(Label4, 0, true, true);
    balance->addWidget(Label2);
    balance->addWidget(Label3);
    balance->addWidget(Label4);
    bottom->addLayout(balance, 1);
    auto* buttons = new QVBoxLayout;
    command1[0] = touch::CommandButton(this, "Delete Current Row");
    command1[1] = touch::CommandButton(this, "Delete All Layaways");
    command2 = touch::CommandButton(this, "Close");
    for (QPushButton* b : {command1[0], command1[1], command2}) {
        b->setMinimumWidth(ui::tw(2400));
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons);
    top->addLayout(bottom);
    QObject::connect(command1[0], &QPushButton::clicked, this, [this] { command1_Click(0); });
    QObject::connect(command1[1], &QPushButton::clicked, this, [this] { command1_Click(1); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // A number typed in any form the grid shows one is stored as that number; a text that is none is
    // refused with a box and the cell keeps its value.
    DBGrid1->BeforeColUpdate = [this](const std::string& field, std::string& text, bool& cancel) {
        // Field names are compared without regard to case. A field that is not in form_.numeric
        // falls out of the loop and its text goes on as typed. In the account view a blank Payment
        // becomes "0", while "abc" sets cancel and is named in the box.
        for (const std::string& n : form_.numeric) {
            if (QString::fromStdString(n).compare(QString::fromStdString(field), Qt::CaseInsensitive) != 0) continue;
            if (const std::optional<std::string> number = NumericCellText(text)) {
                text = *number;
                return;
            }
            cancel = true;
            ui::MsgBox(NumericCellRefusedText(field, text), ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_));
            return;
        }
    };
    // Whichever column was written, the whole balance is summed again.
    DBGrid1->AfterColUpdate = [this](const std::string&) {
        if (form_.view == LayawayView::Account) showbalance();
    };
}

// Replaces whatever the grid shows. The grid lets go of rows_ before it is destroyed, and rows_
// goes before the recordset it was made from is closed; another order would leave one of them
// working on something already gone. When opening throws, the grid is left without a source and
// form_ already holds the new view.
void layaway::openView(const LayawayViewForm& form) {
    DBGrid1->setSource(nullptr);
    rows_.reset();
    if (rs_.isOpen()) rs_.Close();
    // readAgain passes form_ itself, so this can be a self-assignment, which leaves the strings
    // and vectors as they are. From here on only form_ is read.
    form_ = form;
    rs_ = OpenLayawayView(st_, form_);
    rows_ = std::make_unique<RecordsetRows>(rs_);
    DBGrid1->setSource(rows_.get());
    for (const std::string& f : form_.removed) DBGrid1->removeColumn(f);
    for (const auto& [field, mask] : form_.formats) DBGrid1->setColumnFormat(field, mask);
    Label1->setText(QString::fromStdString(form_.title));
    setEditing();
}

// CheckAuthorization answers 0 for allowed. This answer only switches typing in the grid; the
// delete and turn-in buttons ask for the right again when pressed.
void layaway::setEditing() {
    const bool allowed = CheckAuthorization(st_, form_.editRight, 1) == 0;
    DBGrid1->setAllowUpdate(allowed);
    DBGrid1->setAllowAddNew(allowed);
}

bool layaway::Form_Load() {
    suite::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    touch::PaintText(Label1, st_.StationSettings.TextColour);
    Label2->hide();
    Label3->hide();
    Label4->hide();
    // Read from the shared exchange once. Later decisions use form_.view, so a change of
    // DialogResult while the window is open does not alter its view.
    const int16_t view = st_.DialogExchange.DialogResult;
    const bool rental = view == LayawayView::CustomerRented || view == LayawayView::RentedList;
    command1[1]->setVisible(view == LayawayView::Layaways);
    command1[0]->setText(rental ? "Record Item Turn-In" : "Delete Current Row");
    try {
        if (view == LayawayView::RentedList) {
            MenuBar->setVisible(true);
            sorter_Click(1);
            // sorter_Click shows its own error and does not throw, so a recordset that is not open
            // is the sign that the first load failed.
            if (!rs_.isOpen()) return false;
        } else {
            openView(LayawayFormOf(st_, view));
        }
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbCritical, RegisterTitle(st_));
        return false;
    }
    if (form_.view == LayawayView::Account) {
        touch::PaintText(Label2, st_.StationSettings.TextColour);
        touch::PaintText(Label3, st_.StationSettings.TextColour);
        Label2->show();
        Label3->show();
        // showbalance fills this label under the same setting, so the two tests must stay alike.
        Label4->setVisible(st_.Settings.Cells[SysDefCell::UseCreditLimit] != 0);
        showbalance();
    }
    return true;
}

void layaway::Form_Activate() {
    DBGrid1->setFocus();
    // A row is chosen only when none is current, so a later activation keeps the cashier's place.
    // Without a current row the delete button would ask its question and then do nothing.
    if (DBGrid1->loadedRows() > 0 && DBGrid1->currentRow() < 0) DBGrid1->setCurrentRow(0);
}

void layaway::showbalance() {
    // An empty amount counts as 0, as getbalance counts it. Rows that cannot be read, or whose sum is beyond
    // what an amount holds, give no balance at all: a balance of 0 and the whole limit would tell the
    // cashier the account is clear, and a sum run over any amount at all.
    Money sum;
    BalanceLines lines;
    try {
        // The grid may hold only the first rows so far; the sum needs them all.
        DBGrid1->readAll();
        for (int r = 0; r < DBGrid1->loadedRows(); ++r) {
            const ui::GridValue pay = DBGrid1->value(r, "Payment"), charge = DBGrid1->value(r, "Charge");
            sum = AddAccountRow(sum, charge.kind == ui::GridValue::Kind::Number ? charge.number : Money(),
                                pay.kind == ui::GridValue::Kind::Number ? pay.number : Money());
        }
        lines = AccountBalanceLines(st_, sum);
    } catch (const rt::RuntimeError& e) {
        // Balance must not keep a part sum from the rows read before the error, so it goes back to
        // zero while the labels say why there is no figure.
        sum = Money();
        lines = e.number() == rt::err::kOverflow ? BeyondBalanceLines() : UnreadBalanceLines();
    }
    Balance = sum;
    Label3->setText(QString::fromStdString(lines.balance));
    if (st_.Settings.Cells[SysDefCell::UseCreditLimit] != 0) Label4->setText(QString::fromStdString(lines.available));
}

// The buttons and the keys F5 and F6 all arrive here, so the right is checked in one place before
// anything is asked or deleted. Each way out puts the focus back on the grid.
void layaway::command1_Click(int index) {
    if (CheckAuthorization(st_, form_.editRight, 0) != 0) {
        DBGrid1->setFocus();
        return;
    }
    const std::string title = RegisterTitle(st_);
    if (index == 0) {
        // Taken before the question is shown, so the answer applies to the row that was current
        // when the cashier pressed the button. It is below 0 when there is no current row, and a
        // Yes then changes nothing.
        const int r = DBGrid1->currentRow();
        const char* question = form_.rental() ? "Turn-In of this item will DELETE the current row.  Continue Anyway?"
                                              : "Are you sure you want to DELETE the current row?";
        if (ui::MsgBox(question, ui::vbQuestion + ui::vbYesNoCancel, title) == ui::vbYes && r >= 0) {
            if (form_.rental()) {
                // The rental as the row shows it: turned in (its stock and its row) in one transaction, or
                // told when another station turned it in meanwhile. The rows are read again either way but
                // a failure, which keeps the row: turning it in again is harmless.
                const ui::GridValue v = DBGrid1->value(r, "Product Code");
                // A code stored as something other than text is formatted without a mask first,
                // then trimmed like a text one.
                const std::string code = rt::Trim(v.kind == ui::GridValue::Kind::Text ? v.text : ui::FormatGridValue(v, ""));
                std::vector<std::pair<std::string, ui::GridValue>> shown;
                // The names come from the row source and not from the grid's columns, of which the
                // customer's rented view has taken three out.
                for (const std::string& field : rows_->FieldNames()) shown.emplace_back(field, DBGrid1->value(r, field));
                if (TurnInShownRental(st_, code, shown) != ViewTurnIn::Failed) readAgain();
            } else {
                try {
                    DBGrid1->deleteCurrentRow();
                } catch (const rt::RuntimeError& e) {
                    // Changed or deleted at another station since it was read: told, and the rows read again.
                    ui::MsgBox(RowDeleteErrorText(e), ui::vbCritical, title);
                    readAgain();
                }
                // Runs after a refused delete too, since the rows just read again may add up to
                // another balance.
                if (form_.view == LayawayView::Account) showbalance();
            }
        }
    } else if (index == 1) {
        if (ui::MsgBox("Are you sure you want to DELETE all layaways for this customer?",
                       ui::vbQuestion + ui::vbYesNoCancel, title) == ui::vbYes) {
            // All of them or none: a row changed or deleted at another station since the view read it
            // leaves every row, told, and the rows are read again.
            suite::PostingNotes notes;
            const suite::TransactionOutcome outcome = suite::RunTransaction(
                suite::TransactionForm::Tagged(title, "  (Delete All Layaways)", suite::OtherErrorBox::Text, ui::vbCritical),
                notes, [] { return true; },
                [&] {
                    try {
                        DBGrid1->readAll();
                        // Row 0 is deleted over and over because the rows behind it move up: with
                        // three rows the count goes 3, 2, 1, 0. Counting an index upwards would
                        // skip every second row.
                        while (DBGrid1->loadedRows() > 0) {
                            DBGrid1->setCurrentRow(0);
                            DBGrid1->deleteCurrentRow();
                        }
                    } catch (const rt::RuntimeError& e) {
                        // Only 3167 is turned into a kept message and a false result, which gives
                        // up the transaction. Any other error goes on to RunTransaction, which
                        // shows it in the box described by the Tagged form above.
                        if (e.number() != 3167) throw;
                        notes.Keep({RowDeleteErrorText(e), ui::vbCritical, title, false, false});
                        return false;
                    }
                    return true;
                },
                [] {});
            // By now the grid may have dropped rows that the undone transaction left in the table,
            // so it is loaded afresh.
            if (outcome != suite::TransactionOutcome::Succeeded) readAgain();
        }
    }
    DBGrid1->setFocus();
}

// The 3167 text promises that nothing was deleted and that the rows are current. A caller
// therefore has to undo any earlier deletes of the same step and call readAgain.
std::string RowDeleteErrorText(const rt::RuntimeError& e) {
    if (e.number() != 3167) return e.description();
    return "This row was changed or deleted at another station.  Nothing was deleted; the rows are shown as they "
           "stand now.";
}

// openView takes the source off the grid before it opens anything, so after an error here the
// window stays open with no rows.
void layaway::readAgain() {
    try {
        openView(form_);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbCritical, RegisterTitle(st_));
    }
}

// Nothing is carried by the dialog result: ShowLayaway ignores it, and edits and deletes were
// written as they were made.
void layaway::Command2_Click() { done(QDialog::Rejected); }

// A checkable action flips its own tick when clicked, so picking the ticked item again would clear
// it. Setting all five here keeps exactly one ticked. The index picks both the caption and the
// query of the same place.
void layaway::sorter_Click(int index) {
    for (size_t i = 0; i < sorter.size(); ++i) sorter[i]->setChecked(static_cast<int>(i) == index);
    try {
        openView(LayawayFormOf(st_, LayawayView::RentedList, index));
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbCritical, RegisterTitle(st_));
    }
}

// KeyPreview lets the window see these keys before the focused control, and a KeyCode of 0 keeps
// them from going further. F6 is swallowed in every view but acts only in the layaway view, the
// one that shows its button.
void layaway::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF5) {
        KeyCode = 0;
        command1_Click(0);
    } else if (KeyCode == ui::vbKeyF6) {
        KeyCode = 0;
        if (form_.view == LayawayView::Layaways) command1_Click(1);
    } else if (KeyCode == ui::vbKeyEscape) {
        KeyCode = 0;
        Command2_Click();
    }
}

// The window lives on the stack, so the recordset and rows are released when the modal loop ends
// or when Form_Load refuses.
void ShowLayaway(RegisterState& st, QWidget* parent) {
    layaway w(st, parent);
    if (!w.Form_Load()) return;
    ui::RunModal(w);
}
