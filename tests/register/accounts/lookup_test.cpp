// The look-up list over customers, gift certificates and open transactions on a copy of the sample
// store: its rows and order, the boxes following the selection, and what OK, Cancel and Delete
// Transaction hand back or change.
#include "register/accounts/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/accounts/cstmrmngr.h"
#include "register/tender/translog.h"
#include "tests/register/accounts/products_fixture.h"

namespace {

using Fields = ProductStore::Fields;

// Fixture for the tests below. It adds its own rows to the store that ProductStore opens, whose
// customers already include C1001 Smith and C1002 Baker, as the expected lists show. A test queues
// its message boxes in prompts and its dialogs in modals, and only then calls ShowLookUp, which
// runs the whole exchange before it returns.
class LookUpStore : public ProductStore {
protected:
    void SetUp() override {
        open();
        st.MiscText.OpenText1Caption = "Birthday:";
        add("customer.mdb", "customer",
            {{"Customer Code", "C2001"}, {"Last Name", "Smithers"}, {"First Name", "Wayland"}, {"Company", "Plant"}});
        add("customer.mdb", "customer",
            {{"Customer Code", "C2002"}, {"Last Name", "O'Brien"}, {"First Name", "Pat"}});
        add("customer.mdb", "customer", {{"Customer Code", "Q\"7"}, {"Last Name", "Quote"}, {"First Name", "Ann"}});
        // No Last Name is stored here, so the field stays null. The row is found by code with "c2"
        // but has to be absent from a last-name list, even when the search text is empty.
        add("customer.mdb", "customer", {{"Customer Code", "C2003"}, {"First Name", "Nameless"}});
        add("gift.mdb", "Gift", {{"Certificate SN", "G100"}, {"Redeemed", 0}, {"Face Value", *Money::parse("25")},
                                 {"Sold Last Name", "Smith"}});
        // Redeemed holds -1 for true and 0 for false. This certificate must stay out of the mode
        // -7 list, yet it still counts as a row of the table.
        add("gift.mdb", "Gift", {{"Certificate SN", "G050"}, {"Redeemed", -1}, {"Face Value", *Money::parse("10")}});
        add("gift.mdb", "Gift", {{"Certificate SN", "G200"}, {"Redeemed", 0}, {"Face Value", *Money::parse("12.5")}});
        add("OPENTRAN.mdb", "OpenTran", {{"Transaction Number", "000123"}, {"Last Name", "Smith"}});
        add("OPENTRAN.mdb", "OpenTran", {{"Transaction Number", "000124"}, {"Last Name", "Baker"}});
    }

    // Appends one row through its own connection and closes it again, so nothing stays open on the
    // file when a dialog later reads it. Fields not named in the map are left unset, which is how
    // the rows with missing names come about.
    void add(const std::string& file, const std::string& table, const Fields& fields) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + file);
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        rs.Close();
        d.Close();
    }

    // Counts by walking a snapshot to its end. The values are bound to the question marks in the
    // order given, so the SQL needs exactly as many marks as there are values.
    int64_t count(const std::string& file, const std::string& sql, const std::vector<db::Variant>& values) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + file);
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        int64_t n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        return n;
    }

    // Reads the list the way a scrolling control would, handing the last row received back as the
    // starting point of the next page. A page shorter than pageRows ends the loop, so two rows at
    // a page size of 1 take three calls, the last one empty. pageRows must be at least 1, since
    // with 0 an empty page would count as full and the loop would not end.
    std::vector<std::string> shown(int16_t mode, const std::string& search, int pageRows = 40) {
        LookupRows rows(st, mode, search);
        std::vector<std::string> out;
        const ui::BoundRow* after = nullptr;
        std::vector<ui::BoundRow> page, all;
        do {
            page = rows.Page(after, pageRows);
            for (auto& r : page) all.push_back(r);
            // The pointer is taken afresh after each page because push_back may move the vector's
            // storage and leave the old one dangling.
            after = all.empty() ? nullptr : &all.back();
        } while (static_cast<int>(page.size()) == pageRows);
        // The display text and the key are joined so that one comparison checks both: a name
        // search gives Smith/C1001, while a code search shows the key itself and gives
        // C2001/C2001.
        for (auto& r : all) out.push_back(r.Shown + "/" + r.Key);
        return out;
    }

    // Shows the list on a mode and search text; `act` drives it.
    void show(int16_t mode, const std::string& search, std::function<void(LookUp&)> act) {
        st.DialogExchange.LookupMode = mode;
        // LookupResult works in both directions: it carries the search text in and the chosen key
        // out. A test that expects it empty afterwards therefore proves that it was cleared, not
        // merely left alone.
        st.DialogExchange.LookupResult = search;
        // act is captured by value because the handler runs later, inside ShowLookUp, when the
        // parameters of this function are gone.
        modals.Expect("LookUp", [act](QDialog& d) { act(static_cast<LookUp&>(d)); });
    }
    static std::string box(LookUp& l, int i) { return l.Text1[static_cast<size_t>(i)]->text().toStdString(); }
};

TEST_F(LookUpStore, EachModeListsItsRowsInOrderWithTheSearchTextBound) {
    struct Case {
        int16_t mode;
        std::string search;
        std::vector<std::string> rows;
    };
    // Mode -2 searches last names, -1 customer codes and 1 companies; -7 lists gift certificates
    // and -8 open transactions. Searches ignore case, and the apostrophe and double quote cases
    // would break a query that pasted the text into its SQL.
    const Case cases[] = {
        {-2, "smi", {"Smith/C1001", "Smithers/C2001"}},
        {-2, "SMITHE", {"Smithers/C2001"}},
        {-2, "O'Brien", {"O'Brien/C2002"}},
        {-2, "", {"Baker/C1002", "O'Brien/C2002", "Quote/Q\"7", "Smith/C1001", "Smithers/C2001"}},  // no null name
        {-2, "x", {}},
        {-1, "c2", {"C2001/C2001", "C2002/C2002", "C2003/C2003"}},
        {-1, "Q\"", {"Q\"7/Q\"7"}},
        {1, "baker's", {"Baker's Hardware/C1002"}},
        {-7, "", {"G100/G100", "G200/G200"}},  // the redeemed G050 never
        {-8, "", {"000123/000123", "000124/000124"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.search);
        EXPECT_EQ(shown(c.mode, c.search), c.rows);
        // With one row to a page, every row in turn becomes the point to continue from, so a row
        // skipped or repeated at a page boundary shows up here.
        EXPECT_EQ(shown(c.mode, c.search, 1), c.rows);  // page by page, the same rows
    }
}

TEST_F(LookUpStore, PrefixBoundsCoverEveryCaseAndNothingElse) {
    // The pair is a range from the first string up to, but not including, the second. The upper
    // bound is the lowercased prefix with its last byte raised by one, so i becomes j and
    // "smithers" falls inside.
    EXPECT_EQ(PrefixBounds("SMi"), std::make_pair(std::string("smi"), std::string("smj")));
    EXPECT_EQ(PrefixBounds("z"), std::make_pair(std::string("z"), std::string("{")));
    // A last byte of 0xFF cannot be raised, so it is dropped and the byte before it is raised
    // instead: a becomes b.
    EXPECT_EQ(PrefixBounds("a\xFF"), std::make_pair(std::string("a\xFF"), std::string("b")));
}

TEST_F(LookUpStore, ANameSearchShowsTheBoxesOfTheSelectionAndOkOpensTheManagerOnIt) {
    show(-2, "smi", [](LookUp& l) {
        EXPECT_EQ(l.windowTitle().toStdString(), "Customer LookUp");
        // The first row is already selected when the list opens, so the boxes are filled before
        // any key is pressed.
        EXPECT_EQ(box(l, 0), "C1001");
        EXPECT_EQ(box(l, 1), "Smith");
        EXPECT_EQ(l.Label1[4]->text().toStdString(), "Birthday:");
        EXPECT_TRUE(l.command3->isHidden());
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(box(l, 0), "C2001");
        EXPECT_EQ(box(l, 2), "Wayland");
        EXPECT_EQ(box(l, 3), "Plant");
        // The tilde stands for Enter in SendKeys notation, and here it accepts the selected row.
        ui::SendKeys("~");
    });
    // The list has closed when the customer manager is reached.
    modals.Expect("cstmrMngr", [](QDialog& d) {
        auto& m = static_cast<cstmrMngr&>(d);
        EXPECT_EQ(m.Text1->text().toStdString(), "C2001");
        ui::Click(m.command1);  // OK - Identify Customer
    });
    ShowLookUp(st);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "C2001");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
}

TEST_F(LookUpStore, ACodeHoldingAQuoteIsFollowedAndChosen) {
    show(-1, "Q", [](LookUp& l) {
        // Filling the boxes means finding the selected customer by its key again, so the quote
        // inside the code has to survive that second query as well as the listing.
        EXPECT_EQ(box(l, 0), "Q\"7");
        EXPECT_EQ(box(l, 1), "Quote");
        ui::Click(l.command1);
    });
    modals.Expect("cstmrMngr", [](QDialog& d) {
        auto& m = static_cast<cstmrMngr&>(d);
        EXPECT_EQ(m.Text1->text().toStdString(), "Q\"7");
        ui::Click(m.command1);  // OK - Identify Customer
    });
    ShowLookUp(st);
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "Q\"7");
    EXPECT_EQ(st.CurrentCustomer.Identified, -1);
}

TEST_F(LookUpStore, CancelHandsBackNothingAndKeepsTheSearchCharacters) {
    st.CurrentCustomer.CustomerCode = "smi";
    // No customer manager is queued after the list, because a cancelled look-up must end without
    // opening it.
    show(-2, "smi", [](LookUp&) { ui::SendKeys("{ESC}"); });
    ShowLookUp(st);
    EXPECT_EQ(st.DialogExchange.LookupResult, "");
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "smi");
}

TEST_F(LookUpStore, AQueryWithoutRowsIsACancelledLookUp) {
    prompts.ExpectBox("No matching data found!").title("Empty Record Set").icon(ui::Icon::Exclamation);
    st.CurrentCustomer.CustomerCode = "zz";
    st.DialogExchange.LookupMode = -2;
    st.DialogExchange.LookupResult = "zz";
    modals.Expect("LookUp", [](QDialog&) {});
    ShowLookUp(st);  // the manager is not reached
    EXPECT_EQ(st.DialogExchange.LookupResult, "");
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "zz");
}

TEST_F(LookUpStore, AGiftCertificateHandsBackItsNumberAndFaceValue) {
    st.Station.MoneyFormat = "$########0.00";
    show(-7, "", [](LookUp& l) {
        EXPECT_EQ(l.windowTitle().toStdString(), "Gift Certificate LookUp");
        EXPECT_EQ(box(l, 0), "$25.00");
        EXPECT_EQ(box(l, 1), "Smith");
        EXPECT_EQ(l.Label1[1]->text().toStdString(), "Sold To (Last Name):");
        EXPECT_TRUE(l.Text1[4]->isHidden());
        // F5 is the key for Delete Transaction. No confirmation is queued here, and the row count
        // at the end shows that no certificate was removed.
        ui::SendKeys("{F5}");  // nothing outside the open transactions
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(box(l, 0), "$12.50");
        ui::SendKeys("~");
    });
    ShowLookUp(st);
    EXPECT_EQ(st.DialogExchange.LookupResult, "G200");
    // The amount comes back as a money value, not as the formatted "$12.50" shown in the box.
    EXPECT_EQ(st.DialogExchange.LookupAmount, *Money::parse("12.5"));
    // Three rows are the two listed certificates plus the redeemed one.
    EXPECT_EQ(count("gift.mdb", "SELECT * FROM Gift", {}), 3);
}

TEST_F(LookUpStore, DeleteTransactionDeletesLogsOnceAndTheListStays) {
    // A recognisable number is set beforehand, so the check after the delete can tell that logging
    // transaction 000123 did not leave its own number behind.
    st.Numbering.NumberText = "000777";
    // The two confirmations are used up in order, one for each F5: the first is answered No and
    // the second Yes.
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123")
        .title("Selvo\u00ae Cash Register")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::None)
        .answer(ui::vbNo);
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123").answer(ui::vbYes);
    show(-8, "", [this](LookUp& l) {
        EXPECT_EQ(l.windowTitle().toStdString(), "Open Transactions");
        EXPECT_FALSE(l.command3->isHidden());
        ui::SendKeys("{F5}");  // No: nothing
        EXPECT_EQ(l.DBList1->loadedRows(), 2);
        ui::SendKeys("{F5}");
        EXPECT_TRUE(l.isVisible());
        EXPECT_EQ(l.DBList1->loadedRows(), 1);
        // The selection moves on to the remaining row, so the list does not keep pointing at the
        // deleted key.
        EXPECT_EQ(l.DBList1->BoundText(), "000124");
        EXPECT_EQ(st.Numbering.NumberText, "000777");
        ui::SendKeys("{ESC}");
    });
    ShowLookUp(st);
    EXPECT_EQ(count("OPENTRAN.mdb", "SELECT * FROM OpenTran WHERE [Transaction Number] = ?", {"000123"}), 0);
    EXPECT_EQ(count("TACTION.mdb", "SELECT * FROM [Transaction Log] WHERE [Transaction Number] = ?",
                    {"000123 (Open/Close)"}),
              1);
}

TEST_F(LookUpStore, ARowAnotherStationDeletedIsStillLoggedAsGone) {
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123").answer(ui::vbYes);
    show(-8, "", [this](LookUp& l) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/OPENTRAN.mdb");
        // The row is removed through a second connection while the list still shows it. Delete
        // then finds nothing to remove, but still has to drop the row from the list and write the
        // log entry.
        d.Execute("DELETE FROM OpenTran WHERE [Transaction Number] = ?", {"000123"});
        d.Close();
        ui::Click(l.command3);
        EXPECT_EQ(l.DBList1->loadedRows(), 1);
        ui::Click(l.command2);
    });
    ShowLookUp(st);
    EXPECT_EQ(count("TACTION.mdb", "SELECT * FROM [Transaction Log] WHERE [Transaction Number] = ?",
                    {"000123 (Open/Close)"}),
              1);
}

// The row the list showed, stored again with a changed customer at another station before Delete: kept and
// told, nothing logged; the boxes then show it as it stands, and a second Delete deletes it.
TEST_F(LookUpStore, ARowAnotherStationChangedIsKeptAndTold) {
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123").answer(ui::vbYes);
    prompts.ExpectBox("Open transaction 000123 was changed at another station.  It was not deleted.")
        .title("Selvo\u00ae Cash Register")
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Exclamation);
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123").answer(ui::vbYes);
    show(-8, "", [this](LookUp& l) {
        EXPECT_EQ(box(l, 1), "Smith");
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/OPENTRAN.mdb");
        // The list has already read this row as Smith, so the stored row now differs from what the
        // user is looking at when F5 is pressed.
        d.Execute("UPDATE OpenTran SET [Last Name] = ? WHERE [Transaction Number] = ?", {"Jones", "000123"});
        d.Close();
        ui::SendKeys("{F5}");
        EXPECT_EQ(l.DBList1->loadedRows(), 2);
        EXPECT_EQ(box(l, 1), "Jones");
        EXPECT_EQ(count("OPENTRAN.mdb", "SELECT * FROM OpenTran WHERE [Last Name] = ?", {"Jones"}), 1);
        EXPECT_EQ(count("TACTION.mdb", "SELECT * FROM [Transaction Log] WHERE [Transaction Number] = ?",
                        {"000123 (Open/Close)"}),
                  0);
        // The boxes now show Jones, which matches the stored row, so this attempt goes through.
        ui::SendKeys("{F5}");
        EXPECT_EQ(l.DBList1->loadedRows(), 1);
        ui::SendKeys("{ESC}");
    });
    ShowLookUp(st);
    EXPECT_EQ(count("OPENTRAN.mdb", "SELECT * FROM OpenTran WHERE [Transaction Number] = ?", {"000123"}), 0);
    EXPECT_EQ(count("TACTION.mdb", "SELECT * FROM [Transaction Log] WHERE [Transaction Number] = ?",
                    {"000123 (Open/Close)"}),
              1);
}

// A step that fails ends the delete there: no further box, no log row, the number given back. A flag
// left set by an earlier failure does not stop a delete that works.
TEST_F(LookUpStore, DeleteTransactionStopsAtItsFirstFailedStep) {
    st.Numbering.NumberText = "000777";
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123").answer(ui::vbYes);
    // The Retry/Cancel box comes from failing to open the file; Cancel gives up the attempt.
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);  // the open-transaction file
    prompts.ExpectBox("Are you sure you want to close/delete tranaction: 000123").answer(ui::vbYes);
    show(-8, "", [this](LookUp& l) {
        const std::string path = st.Station.DataPath;
        // A folder that does not exist makes the open fail after the user has confirmed. The real
        // path is put back before the second F5 so that only the first attempt is affected.
        st.Station.DataPath = data + "/missing/";
        ui::SendKeys("{F5}");
        st.Station.DataPath = path;
        EXPECT_EQ(st.Numbering.NumberText, "000777");
        EXPECT_EQ(l.DBList1->loadedRows(), 2);
        st.DialogExchange.PostFailed = 1;
        ui::SendKeys("{F5}");
        EXPECT_EQ(l.DBList1->loadedRows(), 1);
        ui::SendKeys("{ESC}");
    });
    ShowLookUp(st);
    // One entry in total: the failed attempt wrote none and the successful one wrote its own.
    EXPECT_EQ(count("TACTION.mdb", "SELECT * FROM [Transaction Log] WHERE [Transaction Number] = ?",
                    {"000123 (Open/Close)"}),
              1);
}

}  // namespace
