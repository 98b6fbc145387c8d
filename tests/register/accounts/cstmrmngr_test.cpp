// The customer manager on a copy of the sample store (C1001 Jane Smith, limit 500.00; C1002 Tom Baker of
// "Baker's Hardware", price code A): a new customer, the code box's checks, the price and tax codes as
// stored and written, the lines' tax codes, the credit limit and entry limits, the rights of the history,
// a write while another station holds the store, and the customer's notes.
#include "register/accounts/cstmrmngr.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/waits.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/accounts/custrecord.h"
#include "register/accounts/layaway.h"
#include "register/accounts/notes.h"
#include "register/core/enums.h"
#include "tests/register/accounts/products_fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"
#include "tests/register/accounts/customer_rows.h"

// Another station in the middle of its recording: holds the store's write lock until told to let go.
POS_TEST_CHILD(customer_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// Another station holding the customer table deny-read until told to let go.
POS_TEST_CHILD(customer_table_holder) {
    // The layer is registered before the first workspace is made. The workspace, database and
    // recordset are locals, so the table stays denied to other readers until the function returns.
    // "held" is said only after the open has succeeded, and the parent must read it before it
    // tries the table itself.
    store::RegisterWithLayer();
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(args.at(0));
    db::Recordset rs = d.OpenRecordset("customer", db::dbOpenTable, db::dbDenyRead);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    return 0;
}

namespace {

const char* const kTitle = "Selvo\u00ae Cash Register";

// Gives the text as UTF-8, so a failed comparison prints readable strings and the sign in kTitle
// compares byte for byte.
std::string S(const QString& s) { return s.toStdString(); }

// The fixture the customer tests share. The register's state `st` is both input and result: a test
// puts settings, a customer or sale lines in it, runs the window through manage(), and then
// compares `st` and the stored row. Both need checking, since Cancel, for example, writes the
// record but clears the customer in `st`.
struct CustomerStore : customer_rows::Reading<ProductStore> {
    void SetUp() override {
        open();
        st.Station.MoneyFormat = "$########0.00";
        st.Station.ScreenHeight = 768;
        st.Settings.Cells[SysDefCell::UseCreditLimit] = 1;
        // These four values fill the boxes of a code that is not in the store. The tests of new
        // customers expect exactly them: $250.00, Springfield, IL and 62701.
        st.MiscText.NewCustomerCredit = *Money::parse("250");
        st.MiscText.CommonCity = "Springfield";
        st.MiscText.CommonState = "IL";
        st.MiscText.CommonZip = "62701";
    }
    // An empty record takes the place of the handles in the state, so those held by the old one do
    // not stay with the fixture into its destruction.
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    // Opens the manager on `code` and runs `act` on it.
    void manage(const std::string& code, std::function<void(cstmrMngr&)> act) {
        // The code must be in the state before the window opens, because the window loads its
        // customer from there. The expectation is queued first for the same reason of order: the
        // window is modal, so `act` runs inside ShowCstmrMngr and this function returns only after
        // the window has gone. What a test checks after manage() is therefore the state the
        // closing left.
        st.CurrentCustomer.CustomerCode = code;
        modals.Expect("cstmrMngr", [act](QDialog& d) { act(static_cast<cstmrMngr&>(d)); });
        ShowCstmrMngr(st);
    }
    // Two lines of products 1001 and 1002 (tax code 1).
    void ringTwoLines() {
        // The lines count from 1, so index 0 stays unused. The customers' tax codes in the tests
        // differ from the products' code 1, which lets a test tell a line that took the customer's
        // code from one that was put back.
        st.TransHeader.LineCount = 2;
        st.SaleLine.ProductCode[1] = "1001";
        st.SaleLine.ProductCode[2] = "1002";
        for (int i : {1, 2}) {
            st.SaleLine.TypeCode[static_cast<size_t>(i)] = LineType::Product;
            st.SaleLine.TaxCode[static_cast<size_t>(i)] = 1;
        }
    }
};

TEST_F(CustomerStore, AnUnknownCodeOpensAsANewCustomerThatOkAddsAndIdentifies) {
    manage("C2001", [](cstmrMngr& w) {
        EXPECT_EQ(S(w.Text1->text()), "C2001");
        // The space at the end belongs to the list entry, so the comparison needs it.
        EXPECT_EQ(S(w.Combo1->currentText()), "S-Standard Price ");
        EXPECT_EQ(S(w.Text18->text()), "$250.00");
        EXPECT_EQ(S(w.Text5->text()), "Springfield");
        EXPECT_EQ(S(w.Text6->text()), "IL");
        EXPECT_EQ(S(w.Text7->text()), "62701");
        EXPECT_EQ(S(w.Label9[0]->text()), "No History");
        EXPECT_EQ(S(w.Combo2->currentText()), "Not Applicable");
        EXPECT_FALSE(w.Combo2->isEnabled());
        EXPECT_EQ(w.FieldState, 1);
        // The last name is typed after the focus has left the code box. C2001 passes the box's
        // check unasked, since it is the code the window opened with.
        w.Text2->setFocus();
        ui::TypeText(w.Text2, "Jones");
        ui::Click(w.command1);
    });
    // Flags in the state use -1 for true and 0 for false, so a comparison with 1 would fail for an
    // identified customer.
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C2001");
    EXPECT_EQ(st.CurrentCustomer.LastName, "Jones");
    EXPECT_EQ(st.CurrentCustomer.CreditLimit, *Money::parse("250"));
    EXPECT_EQ(st.CurrentCustomer.PriceCode, "S");
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
    EXPECT_EQ(field("C2001", "Last Name").toText(), "Jones");
    EXPECT_EQ(field("C2001", "City").toText(), "Springfield");
    // "Not Applicable" stands at position 9 of the tax list, and that position is what is stored
    // for a customer without a tax code.
    EXPECT_EQ(field("C2001", "Tax Code").toLong(), 9);
}

TEST_F(CustomerStore, CancelAddsTheNewCustomerAndReleasesIt) {
    // A customer from an earlier identification is put in the state first. Without it the empty
    // fields checked at the end would prove nothing, as they would have been empty from the start.
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.LastName = "Earlier";
    st.CurrentCustomer.FirstName = "One";
    manage("C2002", [](cstmrMngr& w) {
        ui::TypeText(w.Text1, "");
        // Escape in the code box is Cancel. The new record stays in the store under C2002, but the
        // sale is left with no customer, neither the new one nor the earlier one.
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    EXPECT_TRUE(stored("C2002"));
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
    EXPECT_EQ(st.CurrentCustomer.LastName, "");
    EXPECT_EQ(st.CurrentCustomer.FirstName, "");
}

TEST_F(CustomerStore, AStoredCustomerFillsTheBoxesAndTheHistory) {
    setField("C1001", "Life Sales", *Money::parse("1234.5"));
    setField("C1001", "Last Transaction", "000042");
    // The look-up ignores letter case: c1001 finds C1001, and the box then shows the stored
    // spelling instead of the one asked for.
    manage("c1001", [](cstmrMngr& w) {
        EXPECT_EQ(S(w.Text1->text()), "C1001");  // as stored
        EXPECT_EQ(S(w.Text2->text()), "Smith");
        EXPECT_EQ(S(w.Text25->text()), "Jane");
        EXPECT_EQ(S(w.Text18->text()), "$500.00");
        EXPECT_EQ(S(w.Label9[1]->text()), "Last Transaction:  000042");
        // The format's # places print nothing when they have no digit, so 1234.5 comes out as
        // $1234.50 without padding or a thousands comma.
        EXPECT_EQ(S(w.Label9[4]->text()), "Life Sales:  $1234.50");
        EXPECT_TRUE(w.SSFrame1->isHidden());
        ui::SendKey(w.Text1, ui::vbKeyF10);
        EXPECT_FALSE(w.SSFrame1->isHidden());
        ui::SendKey(w.Text1, ui::vbKeyF10);
        EXPECT_TRUE(w.SSFrame1->isHidden());
        // A click on the shown panel hides it again, the focus in the code box.
        w.Text3->setFocus();
        ui::SendKey(w.Text3, ui::vbKeyF10);
        ui::test::MousePress(w.SSFrame1);
        EXPECT_TRUE(w.SSFrame1->isHidden());
        EXPECT_EQ(w.FieldState, 1);
        ui::Click(w.command1);
    });
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1001");
    EXPECT_EQ(st.CurrentCustomer.Balance, *Money::parse("125"));
}

// ---- the code box ----

TEST_F(CustomerStore, AnotherCustomersCodeIsRefusedAndTheOldCodeComesBack) {
    prompts.ExpectBox("That customer number already exists!").title(kTitle).icon(ui::Icon::Information);
    manage("C1001", [](cstmrMngr& w) {
        // setText alone checks nothing. The check runs when the focus leaves the code box, which
        // the next line causes, and it puts both the old text and the focus back (FieldState 1).
        w.Text1->setText("C1002");
        w.Text2->setFocus();
        EXPECT_EQ(S(w.Text1->text()), "C1001");
        EXPECT_EQ(w.FieldState, 1);
        ui::Click(w.command1);
    });
    EXPECT_TRUE(stored("C1001"));
    // The refused code belongs to another record, which must still be that customer's and not
    // overwritten with Smith.
    EXPECT_EQ(field("C1002", "Last Name").toText(), "Baker");
}

TEST_F(CustomerStore, AChangeOfLetterCaseAloneIsStoredWithoutAQuestion) {
    manage("C1001", [](cstmrMngr& w) {
        // The new text matches the customer's own record when case is ignored. The check for a
        // taken code must not count that as another customer, or a mere change of spelling could
        // never be stored.
        w.Text1->setText("c1001");
        w.Text2->setFocus();
        ui::Click(w.command1);
    });
    EXPECT_EQ(field("C1001", "Customer Code").toText(), "c1001");
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "c1001");
}

TEST_F(CustomerStore, YesToTheNewCodeRekeysTheRecordBeforeOk) {
    prompts.ExpectBox(std::string("You have changed the customer 's code number.  ") +
                      "Is this what you wanted to do?  Select 'Yes' to keep the new " +
                      "number or 'No' to replace the old number.")
        .buttons(ui::vbYesNo)
        .icon(ui::Icon::Question)
        .answer(ui::vbYes);
    // The checks inside the window come before the click on OK: the answer Yes has already moved
    // the record and put the new code in the state. OK then has to find the record under C3000,
    // not under the code the window was opened with.
    manage("C1001", [this](cstmrMngr& w) {
        w.Text1->setText("C3000");
        w.Text2->setFocus();
        EXPECT_FALSE(stored("C1001"));
        EXPECT_EQ(field("C3000", "Last Name").toText(), "Smith");
        EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C3000");
        ui::Click(w.command1);
    });
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_FALSE(stored("C1001"));
    EXPECT_TRUE(stored("C3000"));
}

// Every row that carries a customer's code, outside the customer table: database, table, field.
struct CodeRow {
    const char* file;
    const char* table;
    const char* field;
    const char* key;  // the table's key field, when it has one
};
// Tests use positions in this list: 0 is the account (receive) and 3 is the history, so a new
// entry belongs at the end. Gift stands here twice because one certificate can carry a customer's
// code in two fields, and each field is checked separately.
const CodeRow kCodeRows[] = {
    {"customer.mdb", "receive", "Customer Code", nullptr},
    {"customer.mdb", "layaway", "Customer Code", nullptr},
    {"customer.mdb", "Rent", "Customer Code", "Product Code"},
    {"history.mdb", "History", "Customer Code", nullptr},
    {"serialno.mdb", "serialno", "Customer Code", nullptr},
    {"taxexmpt.mdb", "taxexempt", "Customer Code", nullptr},
    {"OPENTRAN.mdb", "OpenTran", "Customer Code", "Transaction Number"},
    {"gift.mdb", "Gift", "Sold Customer Code", "Certificate SN"},
    {"gift.mdb", "Gift", "Redeem Customer Code", "Certificate SN"},
    {"TACTION.mdb", "Transaction Log", "Customer Code", nullptr},
};

struct Rekeying : CustomerStore {
    // Runs on through all calls, so two rows put in the same keyed table never share a key. In the
    // first test below Rent gets K1 for C1001 and K2 for C1002, and OpenTran goes on with K3.
    int serial = 0;
    // Puts one row with the code, and a key where the table has one, in the table `r` names. Table
    // and field names cannot be bound as parameters, so they are joined into the statement, in
    // brackets because some contain spaces; the code itself is bound.
    void carry(const CodeRow& r, const std::string& code) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + r.file);
        if (r.key)
            d.Execute(std::string("INSERT INTO [") + r.table + "] ([" + r.field + "], [" + r.key + "]) VALUES (?, ?)",
                      {code, "K" + std::to_string(++serial)});
        else
            d.Execute(std::string("INSERT INTO [") + r.table + "] ([" + r.field + "]) VALUES (?)", {code});
        d.Close();
    }
    int64_t carrying(const CodeRow& r, const std::string& code) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + r.file);
        db::Recordset rs = d.OpenRecordset(
            std::string("SELECT COUNT(*) AS n FROM [") + r.table + "] WHERE [" + r.field + "] = ?", {code});
        // A COUNT query gives one row even when nothing matches, so the value can be read without
        // a test for an empty result. It is copied out before the database is closed.
        const int64_t n = rs("n").toInt64();
        d.Close();
        return n;
    }
    // Every write to `table` refused by the store, or accepted again.
    void refuseWrites(const std::string& table, bool refuse) {
        // Works on the SQLite file directly, past the register's own database layer. The trigger
        // fires on UPDATE, for each row about to change, so a table without a row of the old code
        // would refuse nothing: carry() has to run first. ABORT undoes the one statement and
        // leaves a surrounding transaction open, so the updates made before it go back only if the
        // register rolls back. The trigger has one fixed name, so one table can be refused at a
        // time.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        const std::string sql = refuse ? "CREATE TRIGGER refuse_update BEFORE UPDATE ON [" + table +
                                             "] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"
                                       : "DROP TRIGGER refuse_update;";
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    }
    // Queues the answer and returns; the box itself appears later, when the changed code is left.
    void answerYes() {
        prompts.ExpectBox(std::string("You have changed the customer 's code number.  ") +
                          "Is this what you wanted to do?  Select 'Yes' to keep the new " +
                          "number or 'No' to replace the old number.")
            .answer(ui::vbYes);
    }
};

// A new code takes the customer's account, layaways, rentals, history and the records of its sales along,
// so the account keeps its balance; another customer's rows stay where they are.
TEST_F(Rekeying, ANewCodeTakesEveryRowThatCarriesTheOldOne) {
    for (const CodeRow& r : kCodeRows) {
        carry(r, "C1001");
        carry(r, "C1002");
    }
    // The sample store has account rows of its own, so their number is taken after the extra rows
    // are in and before the move. The other tables are expected to hold exactly one row for each
    // customer.
    const int64_t accountRows = carrying(kCodeRows[0], "C1001");
    const int64_t otherAccountRows = carrying(kCodeRows[0], "C1002");
    answerYes();
    manage("C1001", [](cstmrMngr& w) {
        w.Text1->setText("C3000");
        w.Text2->setFocus();
        ui::Click(w.command1);
    });
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C3000");
    // The row added to the account carries a code and no amount, so the balance stays at 125.00 if
    // every old row came along. An account row left under C1001 would change it.
    EXPECT_EQ(st.CurrentCustomer.Balance, *Money::parse("125"));  // 150.00 charged, 25.00 paid
    for (const CodeRow& r : kCodeRows) {
        SCOPED_TRACE(std::string(r.table) + "." + r.field);
        EXPECT_EQ(carrying(r, "C1001"), 0);
        EXPECT_EQ(carrying(r, "C3000"), r.table == std::string("receive") ? accountRows : 1);
        EXPECT_EQ(carrying(r, "C1002"), r.table == std::string("receive") ? otherAccountRows : 1);
    }
    // Cancel writes a changed code as it stands: the rows follow it too.
    manage("C3000", [](cstmrMngr& w) {
        // The focus never leaves the code box here, so no question is asked and no answer is
        // queued. The rows have to follow on this way of saving as well.
        w.Text1->setText("C3001");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    for (const CodeRow& r : kCodeRows) EXPECT_EQ(carrying(r, "C3000"), 0) << r.table;
    EXPECT_EQ(carrying(kCodeRows[0], "C3001"), accountRows);
}

// One table that refuses the move: nothing moved, the record keeps its code, the box after the rollback.
// A change of code whose save was not known, which the server saved: its doubt, kept under the old code,
// would never come up again once no customer has that code. The next look-up of the new code asks the
// server and tells it; nothing is asked again after that.
TEST_F(Rekeying, AChangeOfCodeInDoubtIsToldAtTheNextLookUpOfTheNewCode) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    for (const CodeRow& r : kCodeRows) carry(r, "C1001");
    {
        // Lives to the end of the block, which covers the save whose outcome stays unknown. The
        // look-up further down comes after the block because it has to reach the server and ask.
        testsupport::CommitUnasked cut;
        answerYes();
        // The boxes are answered in the order they are queued: first Yes to the new code, then OK
        // to the message that the outcome is not known.
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        manage("C1001", [](cstmrMngr& w) {
            w.Text1->setText("C3000");
            w.Text2->setFocus();
        });
        prompts.verify();
    }
    EXPECT_TRUE(stored("C3000"));  // the server had it
    EXPECT_FALSE(stored("C1001"));
    prompts.ExpectBox("The server saved the change of customer code C1001 to C3000 when the connection to it broke.")
        .title(kTitle)
        .buttons(ui::vbOKOnly);
    manage("C3000", [](cstmrMngr& w) { ui::SendKey(w.Text1, ui::vbKeyEscape); });
    prompts.verify();
    // The count is taken once the message has been told. The next opening of the same customer
    // must leave it as it is, which shows that the doubt was settled and not just answered.
    const size_t told = prompts.shown().size();
    manage("C3000", [](cstmrMngr& w) { ui::SendKey(w.Text1, ui::vbKeyEscape); });
    EXPECT_EQ(prompts.shown().size(), told);
    EXPECT_TRUE(stored("C3000"));
}

TEST_F(Rekeying, AMoveThatFailsMovesNothing) {
    for (const CodeRow& r : kCodeRows) carry(r, "C1001");
    // The rows go in first and the refusal after them, so each table has a row to move when the
    // move starts. It is lifted again before the rows are counted.
    refuseWrites("Transaction Log", true);
    answerYes();
    prompts.ExpectBox().title(kTitle).icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    manage("C1001", [](cstmrMngr& w) {
        w.Text1->setText("C3000");
        w.Text2->setFocus();
    });
    refuseWrites("Transaction Log", false);
    // The question about the code was the first box and the error the last. The wording after
    // "ERROR: " comes from the database, so only the fixed part is compared.
    EXPECT_NE(prompts.shown().back().text.find("In Sub updatecust.  ERROR: "), std::string::npos)
        << prompts.shown().back().text;
    EXPECT_FALSE(prompts.shown().back().whileBusy);
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_TRUE(stored("C1001"));
    EXPECT_FALSE(stored("C3000"));
    for (const CodeRow& r : kCodeRows) EXPECT_EQ(carrying(r, "C3000"), 0) << r.table;
    // Position 3 is the history. Its table accepted writes all along, so a row still under C1001
    // shows that the whole move was undone and not just the refused table.
    EXPECT_EQ(carrying(kCodeRows[3], "C1001"), 1);
}

TEST_F(CustomerStore, NoToTheNewCodePutsTheOldOneBack) {
    // The answer No restores the text of the box and writes nothing, so the OK that follows saves
    // the record under C1001 as if the code had never been touched.
    prompts.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbNo);
    manage("C1001", [this](cstmrMngr& w) {
        w.Text1->setText("C3000");
        w.Text2->setFocus();
        EXPECT_EQ(S(w.Text1->text()), "C1001");
        EXPECT_FALSE(stored("C3000"));
        ui::Click(w.command1);
    });
    EXPECT_TRUE(stored("C1001"));
    EXPECT_FALSE(stored("C3000"));
}

TEST_F(CustomerStore, AnEmptiedCodeIsRequiredAndTheOldCodeComesBack) {
    prompts.ExpectBox("A customer code is required!").title(kTitle).icon(ui::Icon::Information);
    manage("C1001", [](cstmrMngr& w) {
        // Spaces alone count as no code. The check trims nothing into the record: it refuses the
        // text, shows C1001 again and lets OK go on from there.
        w.Text1->setText("   ");
        w.Combo1->setFocus();
        EXPECT_EQ(S(w.Text1->text()), "C1001");
        EXPECT_TRUE(w.SSPanel1->isHidden());  // the focus went back to the code box
        ui::Click(w.command1);
    });
    EXPECT_TRUE(stored("C1001"));
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
}

// A stored customer another station deleted while the window showed it: OK does not lay the record again
// from the window's boxes, and says so.
TEST_F(CustomerStore, ACustomerDeletedAtAnotherStationIsNotLaidAgain) {
    prompts.ExpectBox("Customer C1002 was deleted at another station.  The changes were not saved.")
        .title(kTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    // The record is deleted after the window has loaded it. At OK its row is missing, just as it
    // would be for a code that was never stored, but here the window began with a stored customer.
    // Adding it again would bring back what the other station removed.
    manage("C1002", [this](cstmrMngr& w) {
        w.Text2->setText("Moved");
        db::Database c = db::DBEngine::Workspaces(0).OpenDatabase(data + "/customer.mdb");
        c.Execute("DELETE FROM [customer] WHERE [Customer Code] = ?", {std::string("C1002")});
        ui::Click(w.command1);
    });
    EXPECT_FALSE(stored("C1002"));
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
}

TEST_F(CustomerStore, CancelWritesTheChangedCodeAsItStandsWithoutAQuestion) {
    manage("C1001", [](cstmrMngr& w) {
        // Escape comes while the code box still has the focus, so the question asked on leaving it
        // never comes up. The record is rekeyed at once, and the state is cleared because Cancel
        // identifies nobody.
        w.Text1->setText("C3001");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    EXPECT_FALSE(stored("C1001"));
    EXPECT_EQ(field("C3001", "Last Name").toText(), "Smith");
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
}

TEST_F(CustomerStore, AnEmptiedCodeIsNeverWrittenByCancel) {
    prompts.ExpectBox("A customer code is required!  The customer's record was not written.")
        .title(kTitle)
        .icon(ui::Icon::Information);
    manage("C1001", [](cstmrMngr& w) {
        // Cancel otherwise writes the code box as it stands, which would here store a customer
        // with an empty code. The rule against that comes first: the record keeps its old code, a
        // box says so, and the window closes all the same.
        w.Text1->clear();
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    EXPECT_TRUE(stored("C1001"));
    EXPECT_FALSE(stored(""));
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
}

// ---- price and tax codes ----

TEST(CustomerCodes, PriceCodesReadAndWriteAsTheirListPositions) {
    // The position in the list is the middle step both ways: S is 0, A is 1, B is 2 and E is 5. A
    // small "b" reads as 2 and is written as "B". "F" and an empty code have no place of their
    // own, so they fall to 0 and are written as "S".
    const struct {
        const char* stored;
        int position;
        const char* written;
    } cases[] = {{"b", 2, "B"}, {"s", 0, "S"}, {"S", 0, "S"}, {"F", 0, "S"}, {"", 0, "S"}, {"A", 1, "A"}, {"e", 5, "E"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(PricePositionOf(c.stored), c.position);
        EXPECT_EQ(PriceCodeOf(PricePositionOf(c.stored)), c.written);
    }
}

TEST_F(CustomerStore, StoredPriceCodesShowAndWriteBack) {
    const struct {
        const char* stored;
        const char* shown;
        const char* written;
    } cases[] = {{"b", "B-Customer Price", "B"}, {"s", "S-Standard Price ", "S"}, {"S", "S-Standard Price ", "S"},
                 {"F", "S-Standard Price ", "S"}, {"", "S-Standard Price ", "S"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // OK is pressed without touching the list, yet the stored code comes out in its normal
        // form. A "b" becomes "B" and an "F" becomes "S", in the record and in the state alike.
        setField("C1002", "Price Code", c.stored);
        manage("C1002", [&](cstmrMngr& w) {
            EXPECT_EQ(S(w.Combo1->currentText()), c.shown);
            ui::Click(w.command1);
        });
        EXPECT_EQ(field("C1002", "Price Code").toText(), c.written);
        EXPECT_EQ(st.CurrentCustomer.PriceCode, c.written);
    }
}

TEST_F(CustomerStore, ATaxCodeOutOfRangeClearsAutoTax) {
    setField("C1001", "Auto Tax Code", db::Variant(true));
    // The list ends at position 9, so 12 selects no tax. Auto tax cannot stay on without a code to
    // apply; it shows as off and is stored as off at OK, even though the cashier changed nothing.
    setField("C1001", "Tax Code", db::Variant(int16_t{12}));
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_EQ(w.SSCheck1->value(), 0);
        EXPECT_EQ(S(w.Combo2->currentText()), "Not Applicable");
        ui::Click(w.command1);
    });
    EXPECT_EQ(field("C1001", "Auto Tax Code").toLong(), 0);
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, 0);
}

TEST_F(CustomerStore, NotApplicableWritesNoAutoTaxAndTaxCodeNine) {
    setField("C1001", "Auto Tax Code", db::Variant(true));
    setField("C1001", "Tax Code", db::Variant(int16_t{2}));
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_EQ(w.SSCheck1->value(), 1);
        EXPECT_EQ(S(w.Combo2->currentText()), "2-Tax 2");
        // Position 9 is "Not Applicable". The check box is left ticked, so the cleared flag in the
        // record comes from the choice in the list.
        w.Combo2->setCurrentIndex(9);
        ui::Click(w.command1);
    });
    EXPECT_EQ(field("C1001", "Auto Tax Code").toLong(), 0);
    EXPECT_EQ(field("C1001", "Tax Code").toLong(), 9);
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, 0);
    EXPECT_EQ(st.CurrentCustomer.TaxCode, 9);
}

TEST_F(CustomerStore, TheCustomersTaxCodeGoesOnTheLinesAndComesOffAgain) {
    ringTwoLines();
    setField("C1001", "Auto Tax Code", db::Variant(true));
    setField("C1001", "Tax Code", db::Variant(int16_t{2}));
    // Nothing is changed in the window. Identifying a customer with auto tax is enough to put tax
    // code 2 over the products' 1 on both lines.
    manage("C1001", [](cstmrMngr& w) { ui::Click(w.command1); });
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, -1);
    EXPECT_EQ(st.SaleLine.TaxCode[1], 2);
    EXPECT_EQ(st.SaleLine.TaxCode[2], 2);

    // Auto tax cleared for the customer whose code is on the lines: the products' codes come back.
    manage("C1001", [](cstmrMngr& w) {
        // The state still holds this customer with auto tax on from the first opening, and that is
        // what makes the lines his to undo. The click turns the flag off, and OK gives each line
        // its product's own code 1 again.
        ui::Click(w.SSCheck1);
        EXPECT_FALSE(w.Combo2->isEnabled());
        ui::Click(w.command1);
    });
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, 0);
    EXPECT_EQ(st.SaleLine.TaxCode[1], 1);
    EXPECT_EQ(st.SaleLine.TaxCode[2], 1);
}

TEST_F(CustomerStore, ACustomerThatNeverHadAutoTaxLeavesTheLinesAlone) {
    ringTwoLines();
    // The 5 differs both from the product's code 1 and from what the customer could bring. If OK
    // put the products' codes back for everyone without auto tax, this line would turn to 1 and
    // the cashier's change would be lost.
    st.SaleLine.TaxCode[2] = 5;  // changed by hand
    manage("C1002", [](cstmrMngr& w) { ui::Click(w.command1); });
    EXPECT_EQ(st.SaleLine.TaxCode[1], 1);
    EXPECT_EQ(st.SaleLine.TaxCode[2], 5);
}

// ---- the boxes ----

TEST_F(CustomerStore, ACreditLimitIsCleanedWhenTheNextFieldIsEntered) {
    manage("C1001", [this](cstmrMngr& w) {
        w.Text18->setFocus();
        w.Text18->setText("$1,250.00");
        // Leaving the box reads the amount, puts it in the state at once and shows it again in the
        // money format, without the comma: "$1,250.00" becomes "$1250.00". Closing through
        // Command2_Click still stores it.
        w.Text1->setFocus();
        EXPECT_EQ(S(w.Text18->text()), "$1250.00");
        EXPECT_EQ(st.CurrentCustomer.CreditLimit, *Money::parse("1250"));
        w.Command2_Click();
    });
    EXPECT_EQ(field("C1001", "Credit Limit").toMoney(), *Money::parse("1250"));
}

// A credit limit is read back in every form a window shows one; any other text is refused with a box and
// the box shows the limit again (never 0); a box left as it showed a limit of four places keeps it whole.
TEST_F(CustomerStore, ACreditLimitIsReadInEveryFormItIsShownAndAnythingElseIsRefused) {
    // A raw amount counts ten-thousandths, so 12345678 is 1234.5678. The box can show only two
    // places, which is why reading its text back blindly would shave the limit down to 1234.57
    // each time the customer is opened.
    setField("C1001", "Credit Limit", Money::fromRaw(12345678));  // 1234.5678, shown $1234.57
    const struct {
        const char* typed;
        const char* limit;  // nullptr: refused, the 1234.5678 stays
    } cases[] = {
        {"$1234.57", "1234.5678"}, {"1,500.25", "1500.25"}, {"$2,000", "2000"}, {"( 2.50)", "-2.5"},
        {"abc", nullptr},          {"12abc", nullptr},      {"1 234", nullptr}, {"12%", nullptr},
        {"True", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        manage("C1001", [&](cstmrMngr& w) {
            EXPECT_EQ(S(w.Text18->text()), "$1234.57");
            w.Text18->setFocus();
            w.Text18->setText(QString::fromUtf8(c.typed));
            if (!c.limit) {
                prompts.ExpectBox("\"" + std::string(c.typed) + "\" is not an amount, so the credit limit stays $1234.57.")
                    .title(kTitle)
                    .icon(ui::Icon::Exclamation);
            }
            w.Text1->setFocus();
            // Checked before OK, so the refusal has to come when the box is left and not later,
            // when the record is saved.
            prompts.verify();
            if (!c.limit) {
                EXPECT_EQ(S(w.Text18->text()), "$1234.57");
            }
            ui::Click(w.command1);
        });
        const Money want = c.limit ? *Money::parse(c.limit) : Money::fromRaw(12345678);
        EXPECT_EQ(field("C1001", "Credit Limit").toMoney(), want);
        EXPECT_EQ(st.CurrentCustomer.CreditLimit, want);
        // The accepted cases change the stored limit, so it is set back; each round expects to
        // open on $1234.57.
        setField("C1001", "Credit Limit", Money::fromRaw(12345678));
    }
    // Opened and closed without a touch: the limit stays whole.
    manage("C1001", [](cstmrMngr& w) { w.Command2_Click(); });
    EXPECT_EQ(field("C1001", "Credit Limit").toMoney(), Money::fromRaw(12345678));
}

TEST_F(CustomerStore, TheKeypadTypesACreditLimitKeyByKey) {
    manage("C1001", [this](cstmrMngr& w) {
        w.Text18->setFocus();
        w.Letters1_Click(28);  // Erase
        // The keys give "12", then "1250" after the two clicks. Had the clicks counted as leaving
        // the box, it would have been shown again as $12.00 and the next digits would have gone
        // behind that. Two clicks also leave auto tax as it was.
        for (int k : {1, 2}) w.Tnumber1_Click(k);
        // The check box takes the focus on a click and gives it back: the box is not left by that.
        ui::Click(w.SSCheck1);
        ui::Click(w.SSCheck1);
        EXPECT_EQ(w.FieldState, 18);
        for (int k : {5, 0}) w.Tnumber1_Click(k);
        EXPECT_EQ(S(w.Text18->text()), "1250");
        w.Tnumber1_Click(12);  // the previous field, the price-code list
        EXPECT_EQ(w.FieldState, 14);
        EXPECT_EQ(S(w.Text18->text()), "$1250.00");
        EXPECT_EQ(st.CurrentCustomer.CreditLimit, *Money::parse("1250"));
        ui::Click(w.command1);
    });
    EXPECT_EQ(field("C1001", "Credit Limit").toMoney(), *Money::parse("1250"));
}

TEST_F(CustomerStore, LeavingABoxCutsItsTextToTheEntryLimit) {
    manage("C1001", [](cstmrMngr& w) {
        w.Text2->setFocus();
        // setText gets 30 letters in without typing, and the cut to 25 happens when the Down key
        // leaves the box. The 25 in FieldState is the number of the next box, Text25; it only
        // happens to equal the length.
        w.Text2->setText(QString(30, 'W'));
        ui::SendKey(w.Text2, ui::vbKeyDown);
        EXPECT_EQ(w.FieldState, 25);
        EXPECT_EQ(w.Text2->text().size(), 25);
        ui::Click(w.command1);
    });
    EXPECT_EQ(st.CurrentCustomer.LastName, std::string(25, 'W'));
}

TEST_F(CustomerStore, TheCaseKeySwitchesTheLettersToSmallAndBack) {
    st.DialogExchange.LetterCase = 0;
    manage("C1001", [this](cstmrMngr& w) {
        w.Text4->setFocus();
        // Key 28 empties the box first. Keys 0, 1 and 2 are the letters A, B and C, 26 is the
        // space and 29 switches the case: "A", then small "b" and a space, then capital "C" again,
        // which makes "Ab C". The setting is kept in the state and not in the window, so the two
        // switches leave it at 0 as it began.
        w.Letters1_Click(28);
        w.Letters1_Click(0);
        w.Letters1_Click(29);
        EXPECT_EQ(S(w.Letters1[29]->text()), "Caps Off");
        w.Letters1_Click(1);
        w.Letters1_Click(26);
        w.Letters1_Click(29);
        EXPECT_EQ(S(w.Letters1[29]->text()), "Caps On");
        w.Letters1_Click(2);
        EXPECT_EQ(S(w.Text4->text()), "Ab C");
        // Erase with a list in focus does nothing.
        w.Combo1->setFocus();
        w.Letters1_Click(28);
        EXPECT_EQ(S(w.Combo1->currentText()), "S-Standard Price ");
        w.Command2_Click();
    });
    EXPECT_EQ(st.DialogExchange.LetterCase, 0);
}

TEST_F(CustomerStore, AMessageBeginningWithPercentIsAnAlert) {
    setField("C1001", "Message", "%Cash only");
    // The leading percent sign is a mark and not part of the message, so the box shows the text
    // without it. The test also counts one beep.
    prompts.ExpectBox("Cash only").title("Alert Message").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    manage("C1001", [](cstmrMngr& w) { ui::Click(w.command1); });
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(CustomerStore, APercentSignAloneOrInsideTheMessageIsNoAlert) {
    // Each message misses one condition: "%" has no text after the mark, " Call % first" begins
    // with a space, and the last is blank. None may show a box or beep.
    for (const char* message : {"%", " Call % first", "  "}) {
        SCOPED_TRACE(message);
        setField("C1001", "Message", message);
        manage("C1001", [](cstmrMngr& w) { ui::Click(w.command1); });
    }
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(prompts.beeps(), 0);
}

TEST_F(CustomerStore, WithoutCreditLimitsTheBoxIsHiddenAndTheBalanceLeftAlone) {
    st.Settings.Cells[SysDefCell::UseCreditLimit] = 0;
    st.Settings.Cells[SysDefCell::NoLifeSales] = 1;
    // The account of C1001 comes to 125.00, so a 7 that survives shows that the balance is not
    // worked out when credit limits are off.
    st.CurrentCustomer.Balance = *Money::parse("7");
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_TRUE(w.Text18->isHidden());
        EXPECT_TRUE(w.Label12->isHidden());
        EXPECT_FALSE(w.Label9[4]->isEnabled());
        ui::Click(w.command1);
    });
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
    EXPECT_EQ(st.CurrentCustomer.Balance, *Money::parse("7"));
    // The hidden box must not be saved as an empty or zero limit; the record keeps its 500.00.
    EXPECT_EQ(field("C1001", "Credit Limit").toMoney(), *Money::parse("500"));
}

TEST_F(CustomerStore, F10WithoutTheRightToTheHistoryIsDenied) {
    st.Settings.AuthLevels[0] = 1;
    // The history asks for level 5 and the cashier has 1. The refusal is a box here because the
    // cashier asked for the panel with a key; the rights checked while the window loads are
    // applied without one.
    st.Settings.AuthLevels[AuthFunction::ShowCustomerHistory] = 5;
    st.Cashier.Level = 1;
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied").icon(ui::Icon::Critical);
    manage("C1001", [](cstmrMngr& w) {
        ui::SendKey(w.Text1, ui::vbKeyF10);
        EXPECT_TRUE(w.SSFrame1->isHidden());
        ui::Click(w.command1);
    });
}

TEST_F(CustomerStore, RightsAskedAtLoadHideOrDisableTheirControlsQuietly) {
    st.Settings.AuthLevels[0] = 1;
    // Each of these rights locks its own control and leaves the value readable. The tax list is
    // locked together with the check box, since both belong to the right for automatic tax.
    st.Settings.AuthLevels[AuthFunction::ChangeCreditLimits] = 5;
    st.Settings.AuthLevels[AuthFunction::ChangePriceCode] = 5;
    st.Settings.AuthLevels[AuthFunction::SetAutoCustomerTax] = 5;
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_FALSE(w.Text18->isHidden());
        EXPECT_FALSE(w.Text18->isEnabled());
        EXPECT_FALSE(w.Combo1->isEnabled());
        EXPECT_FALSE(w.SSCheck1->isEnabled());
        EXPECT_FALSE(w.Combo2->isEnabled());
        ui::Click(w.command1);
    });
    // Added to the refusals above, which stay in force. The right to see the limit outweighs the
    // right to change it: the box that was only locked is now hidden along with its label.
    st.Settings.AuthLevels[AuthFunction::ShowCreditLimits] = 5;
    manage("C1001", [](cstmrMngr& w) {
        EXPECT_TRUE(w.Text18->isHidden());
        EXPECT_TRUE(w.Label12->isHidden());
        ui::Click(w.command1);
    });
}

// The Rented, Account and Layaway buttons (F4, F6, F9) show the customer's views.
TEST_F(CustomerStore, TheButtonsShowTheCustomersViews) {
    std::vector<std::string> shown;
    auto expect = [&] {
        // Each view becomes one string: the kind of view, its title, the number of rows and the
        // total. The expectation is queued again before each key, since the view opens and closes
        // within that one key press.
        modals.Expect("layaway", [&](QDialog& d) {
            auto& v = static_cast<layaway&>(d);
            shown.push_back(std::to_string(st.DialogExchange.DialogResult) + " " + v.Label1->text().toStdString() +
                            " " + std::to_string(v.DBGrid1->loadedRows()) + " " + v.Label3->text().toStdString());
            v.Command2_Click();
        });
    };
    manage("C1001", [&](cstmrMngr& w) {
        for (int key : {ui::vbKeyF4, ui::vbKeyF6, ui::vbKeyF9}) {
            expect();
            ui::SendKey(w.Text1, key);
        }
        ui::Click(w.command1);
    });
    // The account has two rows, 150.00 charged and 25.00 paid, which make the $125.00. The other
    // two lists have no rows and no total, so their strings end in the space before it.
    EXPECT_EQ(shown, (std::vector<std::string>{"3 Current Customer Rented List - C1001 0 ",
                                               "2 Customer Account Transactions - C1001 2 $125.00",
                                               "0 View Customer Layaways - C1001 0 "}));
}

// ---- another station holding the store ----

// Prompts whose first box runs `before` (the other station lets go) before it is answered.
struct ReleasingPrompts : ui::ScriptedPrompts {
    std::function<void()> before;
    // A failed expectation of these prompts is reported as a test failure. scope_ puts them in the
    // place of the fixture's prompts for as long as the object lives; as the last member it is
    // destroyed first, while the prompts it refers to still exist.
    ReleasingPrompts() : ui::ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; }), scope_(*this) {}
    int doMsgBox(const BoxRequest& box) override {
        // The exchange empties `before` ahead of the call, so the release runs for the first box
        // only. A second one would otherwise write to a child that has already ended.
        if (before) std::exchange(before, nullptr)();
        return ui::ScriptedPrompts::doMsgBox(box);
    }
    ui::ScopedPromptService scope_;
};

TEST_F(CustomerStore, OkWhileAnotherStationWritesRetriesThenOffersRetryAndCancel) {
    // The empty hook takes the place of real waiting, and the bounds of 50 milliseconds make the
    // store give up on the lock soon. Without them the test would sit through the register's
    // ordinary waits.
    rt::ScopedWaitHook quiet([](int64_t) {});
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    const std::string lockBox =
        "Couldn't save; currently locked by user 'Admin' on machine 'another station'.  (updatecust)";
    {
        // Cancel: the customer is not identified and the row stays as it was.
        ReleasingPrompts boxes;
        boxes.ExpectBox(lockBox).title(kTitle).icon(ui::Icon::Critical).buttons(ui::vbRetryCancel).answer(ui::vbCancel);
        testsupport::Child other("customer_store_writer", {data + "/customer.mdb"});
        // The window may open only once the child has said that it holds the lock. Otherwise the
        // save could slip through before the lock is taken and the box would never come.
        ASSERT_EQ(other.readLine(), "held");
        manage("C1001", [](cstmrMngr& w) {
            w.Text2->setText("Changed");
            ui::Click(w.command1);
        });
        EXPECT_EQ(st.CurrentCustomer.Identified, 0);
        EXPECT_EQ(st.DialogExchange.PostFailed, 1);
        // The child is released and has ended before the row is read, so the check sees the store
        // as it stands with nobody holding it: still Smith.
        other.writeLine("go");
        EXPECT_EQ(other.wait(), 0);
        EXPECT_EQ(field("C1001", "Last Name").toText(), "Smith");
    }
    {
        // Retry once the other station has let go: the record is written and the customer identified.
        ReleasingPrompts boxes;
        testsupport::Child other("customer_store_writer", {data + "/customer.mdb"});
        ASSERT_EQ(other.readLine(), "held");
        // The release happens while the box is up, after the first save has failed and before
        // Retry is answered. The second attempt therefore meets a free store, and the text typed
        // in the window is still there to be written.
        boxes.before = [&] {
            other.writeLine("go");
            EXPECT_EQ(other.wait(), 0);
        };
        boxes.ExpectBox(lockBox).buttons(ui::vbRetryCancel).answer(ui::vbRetry);
        manage("C1001", [](cstmrMngr& w) {
            w.Text2->setText("Changed");
            ui::Click(w.command1);
        });
        EXPECT_EQ(st.CurrentCustomer.Identified, -1);
        EXPECT_EQ(field("C1001", "Last Name").toText(), "Changed");
    }
    // The bounds are set for more than this window, so they are put back for whatever uses the
    // store next.
    db::ResetWaitBounds();
}

// Another station changes City, Phone and Last Name of C1001 while the manager shows it (in both
// builds): OK and Cancel write only the boxes the cashier changed, onto the record as it stands, so the
// other station's changes stay but where the cashier changed the same box.
TEST_F(CustomerStore, AnotherStationsChangesStayWhereTheCashierLeftTheBoxesAlone) {
    struct Case {
        const char* name;
        std::function<void(cstmrMngr&)> cashier;
        bool ok;  // OK, else Cancel
        // The names and cities expected after closing. The last name and phone are not listed,
        // because in every case they must be the other station's.
        const char* firstName;
        const char* city;
    };
    const Case cases[] = {
        {"the first name", [](cstmrMngr& w) { w.Text25->setText("Janet"); }, true, "Janet", "Chicago"},
        {"nothing", [](cstmrMngr&) {}, true, "Jane", "Chicago"},
        {"the city too", [](cstmrMngr& w) { w.Text5->setText("Peoria"); }, true, "Jane", "Peoria"},
        {"nothing, then Cancel", [](cstmrMngr&) {}, false, "Jane", "Chicago"},
    };
    // The same cases run in both builds, with the build set before the window is made.
    for (RegisterBuild build : {RegisterBuild::Touch, RegisterBuild::Keyboard}) {
        SetRegisterBuild(st, build);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (build == RegisterBuild::Touch ? " (touch)" : " (keyboard)"));
            // The round before left its changes in the record, so the four fields are put back
            // before the window loads them.
            setField("C1001", "Last Name", "Smith");
            setField("C1001", "First Name", "Jane");
            setField("C1001", "City", "Springfield");
            setField("C1001", "Phone", "217-555-0142");
            manage("C1001", [&](cstmrMngr& w) {
                EXPECT_EQ(S(w.Text5->text()), "Springfield");
                // Written straight to the store while the window still shows the old values. A
                // save of all boxes would now put Springfield and Smith back. With the city also
                // changed by the cashier, his Peoria wins over Chicago, while the other fields
                // keep the other station's text.
                setField("C1001", "City", "Chicago");
                setField("C1001", "Phone", "312-555-0100");
                setField("C1001", "Last Name", "Smythe");
                c.cashier(w);
                if (c.ok) ui::Click(w.command1);
                else ui::Click(w.command2);
            });
            EXPECT_EQ(field("C1001", "Last Name").toText(), "Smythe");
            EXPECT_EQ(field("C1001", "First Name").toText(), c.firstName);
            EXPECT_EQ(field("C1001", "City").toText(), c.city);
            EXPECT_EQ(field("C1001", "Phone").toText(), "312-555-0100");
            EXPECT_EQ(field("C1001", "Credit Limit").toMoney(), *Money::parse("500"));
        }
    }
}

// Notes left as they were write nothing over the notes another station wrote while the window was open.
TEST_F(CustomerStore, NotesLeftAsTheyWereKeepAnotherStationsNotes) {
    setField("C1001", "Notes", "prefers mail");
    st.CurrentCustomer.CustomerCode = "C1001";
    modals.Expect("Notes", [this](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        EXPECT_EQ(S(w.Text1->toPlainText()), "prefers mail");
        // The record changes behind the open window, whose text stays as it was read. Close
        // compares the box with what was read and not with the record, so it finds nothing to save
        // and leaves the longer note alone.
        setField("C1001", "Notes", "prefers mail; called back 12/13");
        ui::Click(w.command1);
    });
    ShowNotes(st);
    EXPECT_EQ(field("C1001", "Notes").toText(), "prefers mail; called back 12/13");
}

TEST_F(CustomerStore, ACustomerTableThatCannotBeOpenedClosesTheManagerAndDropsTheCustomer) {
    ringTwoLines();
    // The state is laid out as if C1001 were already identified with automatic tax and code 2 on
    // both lines. This way the test can see what is undone when the table cannot be opened.
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.AutoTaxCode = -1;
    st.CurrentCustomer.TaxCode = 2;
    st.SaleLine.TaxCode[1] = 2;
    st.SaleLine.TaxCode[2] = 2;
    st.CurrentCustomer.CustomerCode = "C1001";
    rt::ScopedWaitHook quiet([](int64_t) {});
    testsupport::Child other("customer_table_holder", {data + "/customer.mdb"});
    ASSERT_EQ(other.readLine(), "held");
    // The box is accepted whatever it says, and its text is looked at afterwards, where only the
    // part with the error number and the name of the routine is compared.
    prompts.ExpectBox()
        .title(kTitle)
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    // Called directly and not through manage(), which would wait for a window. None is expected
    // here, as the failed open ends the call after the box.
    ShowCstmrMngr(st);  // no window stays up
    other.writeLine("go");
    EXPECT_EQ(other.wait(), 0);
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    EXPECT_NE(text.find("\rError: 3262 Occurred in Sub OPENCUSTOMER."), std::string::npos) << text;
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.CurrentCustomer.AutoTaxCode, 0);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C1001");  // rollbackexit keeps the other members
    EXPECT_EQ(st.SaleLine.TaxCode[1], 1);                 // the products' codes are back on the lines
    EXPECT_EQ(st.SaleLine.TaxCode[2], 1);
}

// ---- notes ----

TEST_F(CustomerStore, DateStampReplacesTheSelectedWordWithTheWholeStamp) {
    // The clock is fixed, because the stamp is made once here and once again by F2; a second
    // passing between the two would make them differ. A serial holds the day in its whole part and
    // the time in its fraction, so the two are added.
    rt::SetClock(rt::Date{rt::DateSerial(2026, 12, 13).serial + rt::TimeSerial(14, 7, 9).serial});
    setField("C1001", "Notes", "paid on Friday");
    st.CurrentCustomer.CustomerCode = "C1001";
    // The time is on the twelve-hour clock: 14:07:09 becomes 02:07:09 PM.
    const std::string stamp = rt::Format(rt::Today(), "medium date") + " / 02:07:09 PM";
    EXPECT_EQ(NotesDateStamp(), stamp);
    modals.Expect("Notes", [](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        EXPECT_EQ(S(w.Text1->toPlainText()), "paid on Friday");
        QTextCursor c = w.Text1->textCursor();
        // "paid on " is eight characters long, so positions 8 to 14 select "Friday" and leave the
        // space before it. F2 has to replace the selection instead of adding the stamp beside it.
        c.setPosition(8);
        c.setPosition(14, QTextCursor::KeepAnchor);
        w.Text1->setTextCursor(c);
        ui::SendKey(w.Text1, ui::vbKeyF2);
        ui::SendKey(w.Text1, ui::vbKeyEscape);  // saves
    });
    ShowNotes(st);
    rt::ResetClock();
    EXPECT_EQ(field("C1001", "Notes").toText(), "paid on " + stamp);
    // The stamp also goes to the clipboard, whole and without the text around it.
    EXPECT_EQ(ui::ClipboardText(), stamp);
}

TEST_F(CustomerStore, TheTitleBarCloseDiscardsTheNotes) {
    st.CurrentCustomer.CustomerCode = "C1002";
    modals.Expect("Notes", [](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        EXPECT_EQ(S(w.Text1->toPlainText()), "");
        // The text is changed before the close, so there is something to lose. Escape and the
        // button save, but the title bar does not: the field keeps its Null.
        w.Text1->setPlainText("not kept");
        w.close();
    });
    ShowNotes(st);
    EXPECT_TRUE(field("C1002", "Notes").IsNull());
}

// A box the cashier emptied writes an empty text; a box left as it was writes nothing (the Null stays).
TEST_F(CustomerStore, CloseWithAnEmptiedBoxWritesAnEmptyTextAndAnUntouchedOneNothing) {
    // C1002 has no notes, and the window shows Null as an empty box. Null and an emptied text
    // therefore look the same on the screen, and only a comparison with what was read tells them
    // apart.
    st.CurrentCustomer.CustomerCode = "C1002";
    modals.Expect("Notes", [](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        EXPECT_EQ(S(w.Text1->toPlainText()), "");
        ui::Click(w.command1);
    });
    ShowNotes(st);
    EXPECT_TRUE(field("C1002", "Notes").IsNull());
    setField("C1002", "Notes", "called twice");
    modals.Expect("Notes", [](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        EXPECT_EQ(S(w.Text1->toPlainText()), "called twice");
        w.Text1->setPlainText("");
        ui::Click(w.command1);
    });
    ShowNotes(st);
    // Null is tested before the text is compared, so that a field set back to Null cannot pass for
    // the empty text.
    const db::Variant notes = field("C1002", "Notes");
    EXPECT_FALSE(notes.IsNull());
    EXPECT_EQ(notes.toText(), "");
}

// Notes another station changed or deleted while the window showed them: Close writes nothing over them and
// says so; changed notes are shown again as they stand, the window open for the cashier's changes.
TEST_F(CustomerStore, NotesChangedOrDeletedAtAnotherStationAreToldAndKept) {
    setField("C1001", "Notes", "prefers mail");
    st.CurrentCustomer.CustomerCode = "C1001";
    prompts.ExpectBox("The notes of customer C1001 were changed at another station.  Your changes were not saved; "
                      "the notes are shown as they stand now.")
        .title(kTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    modals.Expect("Notes", [this](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        w.Text1->setPlainText("prefers mail; no calls");
        // The other station writes after the window has read "prefers mail" and the cashier has
        // changed it. Close finds that the record no longer matches what was read, refuses, and
        // loads the box again.
        setField("C1001", "Notes", "prefers mail; called back 12/13");
        w.command1_Click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(S(w.Text1->toPlainText()), "prefers mail; called back 12/13");
        // Typed again over the notes as they stand now, Close writes them.
        w.Text1->setPlainText("prefers mail; called back 12/13; no calls");
        w.command1_Click();
    });
    ShowNotes(st);
    EXPECT_EQ(field("C1001", "Notes").toText(), "prefers mail; called back 12/13; no calls");
    EXPECT_EQ(prompts.shown().size(), 1u);

    st.CurrentCustomer.CustomerCode = "C1002";
    prompts.ExpectBox("Customer C1002 was deleted at another station.  The notes were not saved.")
        .title(kTitle)
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    modals.Expect("Notes", [this](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        w.Text1->setPlainText("moved away");
        db::Database c = db::DBEngine::Workspaces(0).OpenDatabase(data + "/customer.mdb");
        c.Execute("DELETE FROM [customer] WHERE [Customer Code] = ?", {std::string("C1002")});
        w.command1_Click();
        // With the record gone there is nothing left to show or save to, so the window closes
        // here, whereas it stayed open for changed notes.
        EXPECT_FALSE(w.isVisible());
    });
    ShowNotes(st);
    EXPECT_FALSE(stored("C1002"));
    // The deletion was noticed and told, so it does not count as a failed write in the state.
    EXPECT_EQ(st.DialogExchange.PostFailed, 0);
}

TEST_F(CustomerStore, NotesThatCouldNotBeReadAreNeverOverwritten) {
    setField("C1001", "Notes", "keep me");
    st.CurrentCustomer.CustomerCode = "C1001";
    rt::ScopedWaitHook quiet([](int64_t) {});
    testsupport::Child other("customer_table_holder", {data + "/customer.mdb"});
    ASSERT_EQ(other.readLine(), "held");
    // Cancel gives up on reading the notes, but the window still opens, with an empty box.
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    modals.Expect("Notes", [&](QDialog& d) {
        auto& w = static_cast<Notes&>(d);
        // The table is released while the window is open, so nothing but the window's own rule
        // stops the write on Escape. If the table were still held, the notes would survive simply
        // because it was locked.
        other.writeLine("go");
        EXPECT_EQ(other.wait(), 0);
        EXPECT_EQ(S(w.Text1->toPlainText()), "");
        ui::SendKey(w.Text1, ui::vbKeyEscape);
    });
    ShowNotes(st);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("  (getandputnotes)"), std::string::npos) << prompts.shown()[0].text;
    // The failed read is recorded in the state, even though the later closing of the window met no
    // obstacle.
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_EQ(field("C1001", "Notes").toText(), "keep me");
}

TEST_F(CustomerStore, TheNotesButtonStoresTheRecordBeforeTheNotesOpen) {
    // A new customer's notes belong to a record stored under the code in the box.
    st.CurrentCustomer.CustomerCode = "C2003";
    // The two windows are queued in the order they open: F3 opens the notes inside the manager's
    // own run. manage() would open the manager before the second one could be queued, so the steps
    // are written out here.
    modals.Expect("cstmrMngr", [this](QDialog& d) {
        auto& w = static_cast<cstmrMngr&>(d);
        w.Text2->setFocus();
        ui::SendKey(w.Text2, ui::vbKeyF3);
        EXPECT_TRUE(stored("C2003"));
        EXPECT_EQ(w.FieldState, 1);  // back in the code box
        ui::Click(w.command1);
    });
    modals.Expect("Notes", [this](QDialog& d) {
        // Checked while the notes window is open: the notes are a field of the customer's row, so
        // the row has to exist before they can be written to it.
        EXPECT_TRUE(stored("C2003"));
        auto& w = static_cast<Notes&>(d);
        w.Text1->setPlainText("first visit");
        w.command1_Click();
    });
    ShowCstmrMngr(st);
    // The OK in the manager comes after the notes were saved, and its own write must leave them in
    // the record.
    EXPECT_EQ(field("C2003", "Notes").toText(), "first visit");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
}

}  // namespace
