// The accounting export against files written by hand from the layout: the cash account taking the other
// tenders, a block of one row, the user tenders' accounts, the empty cases, and the rows marked.
#include "office/close/qbexport.h"

#include <sqlite3.h>

#include <filesystem>

#include "common/enums.h"
#include "platform/runtime/dates.h"
#include "tests/office/close/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"

namespace {

const std::string kHead = "!TRNS,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT\r\n!SPL,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT\r\n";
const std::string kEnd = "ENDTRNS,,,,,\r\n";

class QBExportTest : public CloseTest {
protected:
    std::string path() const { return (tmp.path() / "qb031526.iif").string(); }
    void SetUp() override {
        CloseTest::SetUp();
        st.FormArgs.QBFilePath = path();
        st.QBVendorNames = {"CITY", "STATE VENDOR", "COUNTY"};
        st.MiscText.UserTender1 = "Store Card:";
        st.MiscText.UserTender2 = ":";
        st.MiscText.UserTender3 = "User defined:";
    }
    // A day row of 15 March 2026 with the given amounts.
    void addDay(std::initializer_list<std::pair<const char*, int>> amounts, const char* exported = "") const {
        exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Exported]) VALUES (?, ?)",
             {db::Variant(rt::DateSerial(2026, 3, 15)), db::Variant(std::string(exported))});
        for (auto [field, cents] : amounts)
            exec("QBImport.mdb", "UPDATE [QBImport] SET " + db::SqlName(field) + " = ? WHERE [Exported] = ?",
                 {db::Variant(Money::fromCents(cents)), db::Variant(std::string(exported))});
    }
    std::string written() const { return testsupport::ReadBytes(path()); }
    int64_t unmarked() const {
        return scalar("QBImport.mdb", "SELECT Count(*) FROM [QBImport] WHERE [Exported] IS NULL OR [Exported] <> 'E'")
            .toInt64();
    }
    void expectCreated() {
        prompts.ExpectBox(path() + " has been created.").title("Quickbooks Import File").icon(ui::Icon::Information);
    }
};

TEST_F(QBExportTest, CellFortyNineDecidesWhetherTheTendersGoToCash) {
    struct Case {
        uint8_t cell;
        std::string rows;
    } cases[] = {
        // Every tender from Checks to the third user tender goes to Cash.
        {0, "TRNS,GENERAL,03-15-2026,Sales,POS,-189 \r\nSPL,GENERAL,03-15-2026,Cash,POS, 189 \r\n"},
        {1, "TRNS,GENERAL,03-15-2026,Sales,POS,-189 \r\nSPL,GENERAL,03-15-2026,Cash,POS, 100 \r\n"
            "SPL,GENERAL,03-15-2026,Checks,POS, 20 \r\nSPL,GENERAL,03-15-2026,Visa,POS, 30 \r\n"
            "SPL,GENERAL,03-15-2026,Mastercard,POS, 4 \r\nSPL,GENERAL,03-15-2026,AMEX,POS, 5 \r\n"
            "SPL,GENERAL,03-15-2026,Novus,POS, 6 \r\nSPL,GENERAL,03-15-2026,Store Card,POS, 7 \r\n"
            "SPL,GENERAL,03-15-2026,,POS, 8 \r\nSPL,GENERAL,03-15-2026,User defined,POS, 9 \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.cell});
        exec("QBImport.mdb", "DELETE FROM [QBImport]");
        addDay({{"Sales", -18900}, {"Cash", 10000}, {"Checks", 2000}, {"Visa", 3000}, {"MasterCard", 400},
                {"Amex", 500}, {"Novus", 600}, {"User Defined1", 700}, {"User Defined2", 800},
                {"User Defined3", 900}});
        st.Settings.Cells[SysDefCell::SeparateQbTenders] = c.cell;
        expectCreated();
        office::QBCreate(st);
        prompts.verify();
        EXPECT_EQ(written(), kHead + c.rows + kEnd);
        EXPECT_EQ(unmarked(), 0);
    }
}

TEST_F(QBExportTest, OneAmountGivesABlockOfOneTransactionRow) {
    addDay({{"Sales Tax2", -125}});
    expectCreated();
    office::QBCreate(st);
    EXPECT_EQ(written(), kHead + "TRNS,GENERAL,03-15-2026,Sales Tax Payable,STATE VENDOR,-1.25 \r\n" + kEnd);
}

TEST_F(QBExportTest, UserTendersAreBookedToTheirNamesWithoutTheFinalColon) {
    st.Settings.Cells[SysDefCell::SeparateQbTenders] = 1;
    addDay({{"User Defined1", 1234}, {"User Defined2", 50}, {"User Defined3", -1}, {"Gift Certificates", 7}});
    expectCreated();
    office::QBCreate(st);
    EXPECT_EQ(written(), kHead +
                             "TRNS,GENERAL,03-15-2026,Store Card,POS, 12.34 \r\n"
                             "SPL,GENERAL,03-15-2026,,POS, .5 \r\n"
                             "SPL,GENERAL,03-15-2026,User defined,POS,-.01 \r\n"
                             "SPL,GENERAL,03-15-2026,Gift Certificates Payable,POS, .07 \r\n" +
                             kEnd);
}

TEST_F(QBExportTest, TwoDaysGiveTwoBlocksAndExportedOrEmptyRowsNone) {
    addDay({{"Cash", 100}});
    addDay({{"Cash", 999}}, "e");
    addDay({});  // only zero amounts
    addDay({{"Food Stamps", 200}}, "x");
    expectCreated();
    office::QBCreate(st);
    EXPECT_EQ(written(), kHead + "TRNS,GENERAL,03-15-2026,Cash,POS, 1 \r\n" + kEnd + kHead +
                             "TRNS,GENERAL,03-15-2026,Food Stamps,POS, 2 \r\n" + kEnd);
    EXPECT_EQ(unmarked(), 0);

    // Everything exported now: an empty file and its box.
    prompts.ExpectBox("No Records Written, Quickbooks Import File is Empty").title("Quickbooks Import File")
        .icon(ui::Icon::Critical);
    office::QBCreate(st);
    EXPECT_EQ(written(), "");
}

// An empty table leaves the chosen file empty, also where an earlier export stood under its name (the
// accounting program would import that one a second time).
TEST_F(QBExportTest, AnEmptyTableSaysSoAndLeavesAnEmptyFile) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        if (earlier) testsupport::WriteBytes(path(), kHead + "TRNS,GENERAL,03-14-2026,Cash,POS, 5 \r\n" + kEnd);
        prompts.ExpectBox("QBImport Database is Empty").title(office::kMessageTitle).icon(ui::Icon::Information);
        office::QBCreate(st);
        EXPECT_TRUE(std::filesystem::exists(path()));
        EXPECT_EQ(written(), "");
        EXPECT_FALSE(st.OfficeDb.Database.isOpen());
    }
}

TEST_F(QBExportTest, ARowAnotherStationAddsMeanwhileIsLeftForTheNextExport) {
    addDay({{"Cash", 100}});
    expectCreated();
    office::QBCreate(st, [&] {
        testsupport::Child close("close_qb_adder", {data + "/QBImport.mdb"});
        EXPECT_EQ(close.readLine(), "added");
        EXPECT_EQ(close.wait(), 0);
    });
    EXPECT_EQ(unmarked(), 1);
    prompts.verify();
    expectCreated();
    office::QBCreate(st);
    EXPECT_EQ(written(), kHead + "TRNS,GENERAL,03-16-2026,Cash,POS, 7 \r\n" + kEnd);
}

// Between the file and the marks another station deletes the last row read (an exported one) and a close
// adds a new day, which takes the deleted row's number in the file: the new day is not marked as exported
// (it goes in the next file), the rows read are, and the user is told of the one not marked.
TEST_F(QBExportTest, ARowDeletedAfterItWasReadIsNotMarkedAndANewRowInItsPlaceIsLeftForTheNextExport) {
    addDay({{"Cash", 100}});
    addDay({{"Cash", 200}}, "E");
    expectCreated();
    prompts.ExpectBox("1 QuickBooks Import Data record read for the file was changed or deleted at another station "
                      "before it was marked as exported; it was not marked.")
        .title("Quickbooks Import File")
        .icon(ui::Icon::Exclamation);
    office::QBCreate(st, [&] {
        exec("QBImport.mdb", "DELETE FROM [QBImport] WHERE [Exported] = 'E'");
        exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Exported], [Cash]) VALUES (?, ?, ?)",
             {db::Variant(rt::DateSerial(2026, 3, 16)), db::Variant(std::string()), db::Variant(Money::fromCents(700))});
    });
    prompts.verify();
    EXPECT_EQ(written(), kHead + "TRNS,GENERAL,03-15-2026,Cash,POS, 1 \r\n" + kEnd);
    EXPECT_EQ(unmarked(), 1);
    expectCreated();
    office::QBCreate(st);
    EXPECT_EQ(written(), kHead + "TRNS,GENERAL,03-16-2026,Cash,POS, 7 \r\n" + kEnd);
}

// The marks are one write: a row that refuses its mark (the second row here) leaves every row
// as the file found it, and the box says the file stands with its records not marked. Made again, the
// file holds the same records, and they are marked.
TEST_F(QBExportTest, MarksThatFailPartWayLeaveEveryRowForTheSameFileAgain) {
    addDay({{"Cash", 100}});
    exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Exported], [Cash]) VALUES (?, ?, ?)",
         {db::Variant(rt::DateSerial(2026, 3, 16)), db::Variant(std::string()), db::Variant(Money::fromCents(700))});
    const std::string both = kHead + "TRNS,GENERAL,03-15-2026,Cash,POS, 1 \r\n" + kEnd + kHead +
                             "TRNS,GENERAL,03-16-2026,Cash,POS, 7 \r\n" + kEnd;
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
    prompts.ExpectBox(path() + " has been created, but its records could not be marked as exported: " +
                      "Data type conversion error. 3421\r\rCreating the file again writes the same records again: import only one of the "
                      "two files.")
        .title("Quickbooks Import File")
        .icon(ui::Icon::Exclamation);
    office::QBCreate(st, [&] {
        ASSERT_EQ(sqlite3_exec(h, "CREATE TRIGGER refuse_mark BEFORE UPDATE OF [Exported] ON [QBImport] WHEN "
                                  "NEW.[Cash] = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    });
    prompts.verify();
    EXPECT_EQ(written(), both);
    EXPECT_EQ(unmarked(), 2);
    ASSERT_EQ(sqlite3_exec(h, "DROP TRIGGER refuse_mark", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    expectCreated();
    office::QBCreate(st);
    EXPECT_EQ(written(), both);
    EXPECT_EQ(unmarked(), 0);
}

// Marks whose save the server did not tell about (3720; the server saved them): the file stands and is kept.
// The next creation asks the server first, tells that the earlier file holds those days and creates
// nothing, so that a file under the same name never takes the place of days the next file leaves out.
// Created once more, it writes the later day alone, and nothing is left to ask.
TEST_F(QBExportTest, MarksWhoseSaveIsNotKnownAreAskedAboutBeforeTheFileIsCreatedAgain) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    addDay({{"Cash", 100}});
    const std::string first = kHead + "TRNS,GENERAL,03-15-2026,Cash,POS, 1 \r\n" + kEnd;
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().title("Quickbooks Import File");  // not known (3720)
        prompts.ExpectBox(path() + " has been created; whether its records were marked as exported is not known. "
                          "Keep it: creating the file again asks the server first.")
            .title("Quickbooks Import File")
            .icon(ui::Icon::Exclamation);
        office::QBCreate(st);
        prompts.verify();
    }
    EXPECT_EQ(written(), first);
    EXPECT_EQ(unmarked(), 0);  // the server had the marks
    exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Exported], [Cash]) VALUES (?, ?, ?)",
         {db::Variant(rt::DateSerial(2026, 3, 16)), db::Variant(std::string()), db::Variant(Money::fromCents(700))});

    prompts.ExpectBox("The server saved the marks of the days written to " + path() +
                      " as exported when the connection to it broke. " + path() +
                      " holds those days, and the next file leaves them out: import it before creating the file "
                      "again under its name. Nothing was created now.")
        .title("Quickbooks Import File")
        .icon(ui::Icon::Exclamation);
    office::QBCreate(st);
    prompts.verify();
    EXPECT_EQ(written(), first);
    EXPECT_EQ(unmarked(), 1);
    expectCreated();
    office::QBCreate(st);
    prompts.verify();
    EXPECT_EQ(written(), kHead + "TRNS,GENERAL,03-16-2026,Cash,POS, 7 \r\n" + kEnd);
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

// A link another user planted at the chosen name: refused with the box, nothing written through it, and no
// row marked as exported.
TEST_F(QBExportTest, ALinkAtTheChosenNameIsRefusedAndNoRowIsMarked) {
    addDay({{"Cash", 1000}});
    const std::string his = (tmp.path() / "his.iif").string();
    std::filesystem::create_symlink(his, path());
    prompts.ExpectBox("Error in QBCreate. Error:  " + path() +
                      " is not a plain file (a link or another kind of name holds it); nothing was written there. 58\r\r" +
                      path() + " was not created; a file that stood there keeps what it had.")
        .title(office::kMessageTitle);
    office::QBCreate(st);
    EXPECT_FALSE(std::filesystem::exists(his));
    EXPECT_EQ(unmarked(), 1);
}

}  // namespace
