// The close of the registers on a temporary store: its choices in sysdef.tvy, the transaction over
// drawers, export row, sales rows, products and employees, and its boxes in order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "common/filenames.h"
#include "common/sysdef.h"
#include "platform/db/sqlite_file.h"
#include "platform/files/handle.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/print/raw.h"
#include "platform/print/receiptdriver.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/payments/regclose.h"
#include "register/tender/sales.h"
#include "platform/runtime/waits.h"
#include "tests/support/file_holder.h"
#include "tests/support/print_server.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"
#include "tests/register/payments/station.h"
#include "tests/register/tender/holding_station.h"

POS_TEST_CHILD(close_exclusive_holder) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0), true);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    d.Close();
    return 0;
}

// Another station records a 7.25 cash sale of one P1 on E7's commission of 0.50: its day, month and year
// rows, its drawer row, the product's and the employee's figures.
POS_TEST_CHILD(close_other_sale) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database sales = ws.OpenDatabase(args.at(0) + "/Sales.mdb");
    db::Database drawers = ws.OpenDatabase(args.at(0) + "/Drawers.mdb");
    db::Database products = ws.OpenDatabase(args.at(0) + "/" + std::string(suite::fn::Products));
    db::Database employees = ws.OpenDatabase(args.at(0) + "/" + std::string(suite::fn::Employee));
    ws.BeginTrans();
    sales.Execute("UPDATE [sales] SET [Current] = [Current] + 7.25 WHERE [Record] IN (1, 13, 25, 54, 79, 104)");
    drawers.Execute("UPDATE [Drawers] SET [Cash] = [Cash] + 7.25 WHERE [Computer Name] = 'TILL2'");
    products.Execute("UPDATE [product1] SET [Day Sales] = [Day Sales] + 7.25, [Day Qty] = [Day Qty] + 1, "
                     "[Month Sales] = [Month Sales] + 7.25 WHERE [Product Code] = 'P1'");
    employees.Execute("UPDATE [employee] SET [Day Com Products] = [Day Com Products] + 0.5, "
                      "[Month Com Products] = [Month Com Products] + 0.5 WHERE [Employee ID] = 'E7'");
    ws.CommitTrans();
    for (db::Database* d : {&sales, &drawers, &products, &employees}) d->Close();
    testsupport::ChildSay("sold");
    return 0;
}

// Another station closes the registers: the day rows zeroed, the month's and year's left, every drawer
// row back to its starting cash.
POS_TEST_CHILD(close_other_close) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database sales = ws.OpenDatabase(args.at(0) + "/Sales.mdb");
    db::Database drawers = ws.OpenDatabase(args.at(0) + "/Drawers.mdb");
    ws.BeginTrans();
    sales.Execute("UPDATE [sales] SET [Current] = 0 WHERE [Record] BETWEEN 1 AND 12 OR [Record] BETWEEN 40 AND 64 "
                  "OR [Record] = 115");
    drawers.Execute("UPDATE [Drawers] SET [Cash] = 100, [Check] = 0, [Visa] = 0");
    ws.CommitTrans();
    sales.Close();
    drawers.Close();
    testsupport::ChildSay("closed");
    return 0;
}

POS_TEST_CHILD(close_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// Another station with one table of a database open deny-read (args: the database, the table).
POS_TEST_CHILD(close_table_holder) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    db::Recordset rs = d.OpenRecordset(args.at(1), db::dbOpenTable, db::dbDenyRead);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    rs.Close();
    d.Close();
    return 0;
}

POS_TEST_CHILD(close_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

POS_TEST_CHILD(close_report_holder) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace fs = std::filesystem;
using payments_test::M;

namespace {

const char* const kFirstBox = "Closing the register will clear (return to zero) the daily sales totals.  ";
const char* const kClosed = "Register Closed - Daily Sales Totals Cleared.";
const char* const kReclose = "MUST RECLOSE REGISTERS--Registers Were NOT Closed.";

// The clock at `at` while it lives.
struct ClockAt {
    explicit ClockAt(rt::Date at) { rt::SetClock(at); }
    ~ClockAt() { rt::ResetClock(); }
};

struct RegClose : payments_test::Station {
    RegClose() {
        // Every day, month and year row holds its own number; row 0 the archive.
        {
            db::Database d = open("Sales.mdb");
            d.Execute("UPDATE [sales] SET [Current] = [Record] + 0.5");
            d.Close();
        }
        drawerRow("TILL1", "250.00", "40.00", "5.00");
        drawerRow("TILL2", "180.00");
        {
            db::Database d = open(suite::fn::Products);
            db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
            rs.AddNew();
            rs.Fields("Product Code").setValue(db::Variant(std::string("P1")));
            rs.Fields("Day Sales").setValue(db::Variant(M("12.00")));
            rs.Fields("Day Qty").setValue(db::Variant(M("3")));
            rs.Update();
            d.Close();
        }
        {
            db::Database d = open(suite::fn::Employee);
            db::Recordset rs = d.OpenRecordset("employee", db::dbOpenTable);
            rs.AddNew();
            rs.Fields("Employee ID").setValue(db::Variant(std::string("E7")));
            for (const char* k : {"Products", "Services", "Rents"}) {
                rs.Fields(std::string("Day Com ") + k).setValue(db::Variant(M("1.25")));
                rs.Fields(std::string("Month Com ") + k).setValue(db::Variant(M("9.50")));
            }
            rs.Update();
            d.Close();
        }
        FromDisk(st);
        std::string nd = testsupport::ReadBytes(ndata());
        nd[NdataCell::RegisterOpen - 1] = 1;
        nd.replace(NdataCell::Date - 1, 10, "12-12-2026");
        testsupport::WriteBytes(ndata(), nd);
        choices.options = {0, 0, 1};
    }
    fs::path ndata() const { return fs::path(data) / std::string(suite::fn::Numbers); }
    // A close whose commit the server saved but whose answer never came back (3720): told as not known.
    void leaveACloseInDoubt() {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // the save is not known (3720)
        prompts.ExpectBox().title("Close Registers");
        EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::NotKnown);
        prompts.verify();
    }
    // Another station's sale since: the day's figure is 7.
    void recordSevenOnTheDay() {
        db::Database d = open("Sales.mdb");
        d.Execute("UPDATE [sales] SET [Current] = 7 WHERE [Record] = 1");
        d.Close();
    }
    // The next day's close after the one in doubt (12-16-2026): the earlier one is told as saved, and this one
    // asks and clears the day.
    void closeTheNextDay() {
        prompts.ExpectBox("The server saved the close of the registers after transaction 000000 on 12-16-2026 when "
                          "the connection to it broke.")
            .title("Close Registers")
            .buttons(ui::vbOKOnly);
        prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
        prompts.ExpectBox(kClosed).title("Close Register");
        EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
        prompts.verify();
        EXPECT_EQ(row(1), Money());
        EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 0);
    }
    fs::path sysdef() const { return fs::path(data) / std::string(suite::fn::SysDef); }
    Money row(int record) {
        db::Database d = open("Sales.mdb");
        db::Recordset rs = d.OpenRecordset("sales", db::dbOpenTable);
        rs.setIndex("Record");
        rs.Seek("=", {db::Variant(static_cast<int16_t>(record))});
        Money m = rs.NoMatch() ? M("-1") : rs("Current").moneyOr(M("-2"));
        d.Close();
        return m;
    }
    Money field(std::string_view file, const std::string& sql) {
        db::Database d = open(file);
        db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
        Money m = rs.Eof() ? M("-1") : rs.Fields(0).Value().moneyOr(M("-2"));
        d.Close();
        return m;
    }
    int exportRows() {
        db::Database d = open("QBImport.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [QBImport]", db::dbOpenSnapshot);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext()) ++n;
        d.Close();
        return n;
    }
    std::string dmsr() {
        const fs::path f = fs::path(data) / "DMSR.TXT";
        return fs::exists(f) ? testsupport::ReadBytes(f) : std::string();
    }
    // The whole store as the close may change it.
    std::string storeState() {
        std::string s;
        for (int r = 0; r <= SalesRow::Last; ++r) s += rt::Format(row(r), "0.00") + ",";
        for (const char* till : {"TILL1", "TILL2"})
            for (const Money& m : drawer(till)) s += rt::Format(m, "0.00") + ",";
        s += rt::Format(field(suite::fn::Products, "SELECT [Day Sales] FROM [product1]"), "0.00");
        s += rt::Format(field(suite::fn::Employee, "SELECT [Day Com Rents] FROM [employee]"), "0.00");
        s += std::to_string(exportRows());
        return s;
    }
    CloseChoices choices;
};

bool DayRow(int r) { return (r >= 1 && r <= 12) || (r >= 40 && r <= 64) || r == 115; }

TEST_F(RegClose, ACommittedCloseClearsTheDayAndKeepsTheMonthAndYear) {
    for (int cell48 : {1, 0, 2}) {
        SCOPED_TRACE(cell48);
        st.Settings.Cells[SysDefCell::RecordQuickBooks] = static_cast<uint8_t>(cell48);
        const int exportsBefore = exportRows();
        prompts.ExpectBox(kFirstBox).title("Closing Register").answer(ui::vbOK);
        prompts.ExpectBox(kClosed).title("Close Register").icon(ui::Icon::Information);
        EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
        prompts.verify();
        for (int r = 0; r <= SalesRow::Last; ++r) {
            EXPECT_EQ(row(r), DayRow(r) ? Money() : Money::fromWhole(r) + M("0.5")) << r;
        }
        for (const char* till : {"TILL1", "TILL2"}) {
            const std::array<Money, 13> a = drawer(till);
            EXPECT_EQ(a[0], M("100.00")) << till;
            for (size_t i = 1; i < a.size(); ++i) EXPECT_EQ(a[i], Money()) << till << i;
        }
        EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Sales] FROM [product1]"), Money());
        EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Qty] FROM [product1]"), Money());
        EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Products] FROM [employee]"), Money());
        EXPECT_EQ(field(suite::fn::Employee, "SELECT [Month Com Rents] FROM [employee]"), M("9.50"));
        EXPECT_EQ(exportRows(), exportsBefore + (cell48 == 1 ? 1 : 0));
        const std::string nd = testsupport::ReadBytes(ndata());
        EXPECT_EQ(nd[NdataCell::RegisterOpen - 1], 0);
        EXPECT_EQ(nd.substr(NdataCell::Date - 1, 10), "12-13-2026");
        EXPECT_EQ(nd[NdataCell::Sequence - 1], 0);
        // Put a day back for the next round.
        db::Database d = open("Sales.mdb");
        d.Execute("UPDATE [sales] SET [Current] = [Record] + 0.5");
        d.Close();
    }
    EXPECT_EQ(exportRows(), 1);
}

// The close writes only the products and employees that hold a day figure: an empty (Null) figure becomes 0,
// and a row with nothing to clear is not written at all (at a store of many products, writing every row back
// as it was took the close seconds).
TEST_F(RegClose, OnlyTheRowsHoldingADayFigureAreWritten) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a trigger of the store file";
    {
        db::Database d = open(suite::fn::Products);
        for (const char* code : {"P2", "P3", "P4"})
            d.Execute("INSERT INTO [product1] ([Product Code], [Description One], [Day Sales], [Day Qty], "
                      "[Month Sales]) VALUES (?, 'Lamp', 0, 0, 8.5)",
                      {db::Variant(std::string(code))});
        d.Close();
        db::Database e = open(suite::fn::Employee);
        e.Execute("INSERT INTO [employee] ([Employee ID], [Day Com Products]) VALUES ('E8', 0)");
        e.Close();
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
    db::PrepareConnection(h);  // the store's own functions, which its checks call
    for (const char* sql : {"CREATE TABLE written (what TEXT)",
                            "CREATE TRIGGER product_written AFTER UPDATE ON product1 "
                            "BEGIN INSERT INTO written VALUES (NEW.\"Product Code\"); END",
                            "CREATE TRIGGER employee_written AFTER UPDATE ON employee "
                            "BEGIN INSERT INTO written VALUES (NEW.\"Employee ID\"); END",
                            "UPDATE product1 SET \"Day Qty\" = NULL WHERE \"Product Code\" = 'P3'",
                            "UPDATE product1 SET \"Day Sales\" = NULL WHERE \"Product Code\" = 'P4'",
                            "DELETE FROM written"})
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    prompts.verify();
    std::string written, figures;
    sqlite3_exec(
        h, "SELECT what FROM written ORDER BY what",
        [](void* out, int, char** v, char**) {
            *static_cast<std::string*>(out) += std::string(v[0]) + " ";
            return 0;
        },
        &written, nullptr);
    sqlite3_exec(
        h,
        "SELECT \"Product Code\" || ' ' || quote(\"Day Sales\") || ' ' || quote(\"Day Qty\") || ' ' || "
        "\"Month Sales\" FROM product1 ORDER BY \"Product Code\"",
        [](void* out, int, char** v, char**) {
            *static_cast<std::string*>(out) += std::string(v[0]) + "; ";
            return 0;
        },
        &figures, nullptr);
    sqlite3_close(h);
    EXPECT_EQ(written, "E7 P1 P3 P4 ");
    EXPECT_EQ(figures, "P1 0 0 0; P2 0 0 8.5; P3 0 0 8.5; P4 0 0 8.5; ");
}

// A misc32.tvy found not to read whole is read again at the close: while it stays cut short nothing is
// closed (the drawer's starting cash the close puts in every drawer is not known); once repaired the close
// puts its starting cash in every drawer.
TEST_F(RegClose, ACloseWhileTheStartingCashDoesNotReadWholeIsRefusedUntilRepaired) {
    const std::string misc = data + "/misc32.tvy";
    testsupport::WriteBytes(misc, " 150 \r\n 500.25 \r\nSpringfield\r\n");
    st.SettingsHealth.MiscUnread = true;
    const std::string before = storeState();
    prompts.ExpectBox(misc + " is damaged: it ends before its 12 items (at item 4).  It has been left as it is.\n\n"
                             "What it holds (the drawer's starting cash, the credit limit of new customers, the "
                             "store's city, state and zip, the pole display's lines, the open text captions and the "
                             "names of the user defined tenders) is not in effect until it is repaired.");
    prompts.ExpectBox("Registers Were NOT Closed: " + misc +
                      " does not read whole, and the drawer's starting cash it holds, which the close puts in every "
                      "drawer, is not known.  Repair it, then close the registers again.")
        .title("Close Registers")
        .icon(ui::Icon::Exclamation);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::NotClosed);
    prompts.verify();
    EXPECT_EQ(storeState(), before);
    EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);

    testsupport::WriteBytes(misc, " 150 \r\n 500.25 \r\nSpringfield\r\nIL\r\n62701\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(kClosed).title("Close Register");
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    prompts.verify();
    for (const char* till : {"TILL1", "TILL2"}) EXPECT_EQ(drawer(till)[0], M("150.00")) << till;
}

// A close whose save is not known is told so (never "NOT Closed", which asks for another close); the next
// close asks the server first, and as the server had saved it, finishes it without clearing the day twice.
TEST_F(RegClose, ACloseWhoseSaveIsNotKnownIsAskedAboutBeforeTheNextAndNeverClosesTwice) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    ClockAt day(rt::MakeDate(2026, 12, 16, 18, 0, 0));
    testsupport::CommitUnasked cut;
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox();  // the save is not known (3720)
    prompts.ExpectBox("Whether the registers were closed is not known. Close Registers again once the server can be "
                      "reached: it first asks the server about this close, and never closes twice.")
        .title("Close Registers");
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::NotKnown);
    prompts.verify();
    cut.reach();
    ASSERT_EQ(prompts.shown().size(), 3u);
    const std::string said = "The connection to the server broke as the changes were saved, and whether the server "
                             "saved them is not known";
    EXPECT_EQ(prompts.shown()[1].text.substr(0, said.size()), said);
    EXPECT_EQ(prompts.shown()[1].buttons, ui::vbOKOnly);
    EXPECT_EQ(row(1), Money());  // the server had it
    EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);

    // A figure of the day recorded since: a close run again would clear it.
    recordSevenOnTheDay();
    // Told as what it is: no question about clearing, no "Cleared" for a day it does not clear.
    prompts.ExpectBox("The server saved the close of the registers after transaction 000000 on 12-16-2026 when the "
                      "connection to it broke. The registers are not closed again.")
        .title("Close Registers")
        .buttons(ui::vbOKOnly);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    prompts.verify();
    EXPECT_EQ(row(1), M("7"));
    EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 0);
}

// The doubt names the day it closes (the last transaction number taken): after a sale since, the close
// is the next day's, new work. The earlier one is told as saved, and this one asks and clears the day.
TEST_F(RegClose, TheNextDaysCloseIsNotTakenForTheCloseInDoubt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    ClockAt day(rt::MakeDate(2026, 12, 16, 18, 0, 0));
    leaveACloseInDoubt();
    EXPECT_EQ(row(1), Money());  // the server had it
    // The next day: a sale took transaction 000001 and recorded 7 on the day.
    std::string nd = testsupport::ReadBytes(ndata());
    nd[NdataCell::Sequence - 1] = 1;
    testsupport::WriteBytes(ndata(), nd);
    recordSevenOnTheDay();
    closeTheNextDay();
}

// The next day's close is new work even when this station sold nothing since (the station that closes
// rings no sales; another station's sale recorded 7 on the day): the earlier close is told as saved, and
// this one asks and clears the day.
TEST_F(RegClose, TheNextDaysCloseWithNoSaleHereIsNotTakenForTheCloseInDoubt) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    std::optional<ClockAt> day(std::in_place, rt::MakeDate(2026, 12, 16, 18, 0, 0));
    leaveACloseInDoubt();
    EXPECT_EQ(row(1), Money());  // the server had it
    day.emplace(rt::MakeDate(2026, 12, 17, 18, 0, 0));
    recordSevenOnTheDay();
    closeTheNextDay();
}

// A close left in doubt is asked about at the register's next start-up: saved, and no sale since, the day
// is marked closed as the close would have marked it, and the cashier told.
TEST_F(RegClose, ACloseInDoubtIsFinishedAtTheNextStartUp) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    ClockAt day(rt::MakeDate(2026, 12, 16, 18, 0, 0));
    leaveACloseInDoubt();
    EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);
    RegisterState started;
    started.Station = st.Station;
    started.StationSettings = st.StationSettings;
    FromDisk(started);
    prompts.ExpectBox("The server saved the close of the registers after transaction 000000 on 12-16-2026 when the "
                      "connection to it broke. The registers are closed.")
        .title(RegisterTitle(started))
        .buttons(ui::vbOKOnly);
    suite::SettleKept(started, RegisterTitle(started), {CloseInDoubt(started)});
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 0);
}

TEST_F(RegClose, TheFirstBoxAnsweredCancelChangesNothing) {
    const std::string settings = testsupport::ReadBytes(sysdef());
    const std::string before = storeState();
    prompts.ExpectBox(kFirstBox).answer(ui::vbCancel);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::NotAsked);
    EXPECT_EQ(testsupport::ReadBytes(sysdef()), settings);
    EXPECT_EQ(dmsr(), "");
    EXPECT_EQ(storeState(), before);
}

TEST_F(RegClose, TheChoicesAreSavedAndADamagedSettingsFileStaysByteForByte) {
    choices.options = {2, 1, 1};
    choices.report80Enabled = false;  // chosen but not allowed: saved, nothing printed
    choices.drawersEnabled = false;
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    EXPECT_TRUE(recording->jobs.empty());
    CloseOptionsRecord read{9, 9, 9};
    CloseSysDefs(st, read, 0);
    EXPECT_EQ(read.ReportChoice, 2);
    EXPECT_EQ(read.PrintDrawers, 1);
    EXPECT_EQ(read.ClearProducts, 1);

    std::string damaged = testsupport::ReadBytes(sysdef());
    damaged[suite::SysDefFile::MarkerPosition - 1] = 0;
    damaged[0] = 7;
    testsupport::WriteBytes(sysdef(), damaged);
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    EXPECT_NE(prompts.shown()[3].text.find("its marker is missing"), std::string::npos) << prompts.shown()[3].text;
    EXPECT_EQ(testsupport::ReadBytes(sysdef()), damaged);
    // The options at 0: the products' day totals are kept this time.
    EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Sales] FROM [product1]"), Money());
}

TEST_F(RegClose, APrinterFailureAnsweredNoChangesNoDatabaseAndOKAgainAppendsASecondReport) {
    choices.options = {2, 0, 0};
    recording->FailAt(5);
    const std::string before = storeState();
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox("A printer error occurred which may have prevented your sales reports from being printed.  "
                      "Do you want to close the registers anyway?\n\nPrinter error (operation 5)")
        .buttons(ui::vbYesNo)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::PrinterDeclined);
    EXPECT_EQ(storeState(), before);
    const std::string once = dmsr();
    EXPECT_FALSE(once.empty());
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    EXPECT_EQ(dmsr(), once + once);
}

// DMSR.TXT on a disk that fills up part way through the report: the file is cut back to the reports it held,
// and the question names the file and says the report was not saved; No keeps every total of the day, and
// the next close appends its report after the earlier ones, not after a cut line.
TEST_F(RegClose, AReportCutShortByAFullDiskLeavesDmsrAsItWasAndIsAskedAbout) {
    const std::string earlier = " \r\n \r\n \r\n \r\n \r\nEARLIER CLOSE\r\n";
    testsupport::WriteBytes(fs::path(data) / "DMSR.TXT", earlier);
    const std::string before = storeState();
    files::SetWriteRoom(700);
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox("The master sales report of this close was not saved in " + data +
                      "/DMSR.TXT:\n\nNo space left on device\n\nThe file keeps the reports of the earlier closes as they were.  "
                      "Do you want to close the registers anyway?")
        .buttons(ui::vbYesNo)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::PrinterDeclined);
    files::SetWriteRoom(-1);
    prompts.verify();
    EXPECT_EQ(dmsr(), earlier);
    EXPECT_EQ(storeState(), before);

    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    const std::string after = dmsr();
    ASSERT_GT(after.size(), earlier.size() + 700);
    EXPECT_EQ(after.substr(0, earlier.size() + 15), earlier + " \r\n \r\n \r\n \r\n \r\n");
}

// The close report into a PDF file on a disk that fills up: the question says why, No leaves every total
// of the day as it was and no report file, and Yes (the user's own word) closes.
TEST_F(RegClose, AReportOnAFullDiskIsAskedAboutAndNoKeepsTheDaysTotals) {
    choices.options = {2, 0, 0};
    const std::string folder = (fs::path(data).parent_path() / "reports").string();
    fs::create_directories(folder);
    const std::string pdf = folder + "/close.pdf";
    devices.Printer = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    devices.Printer->SetCurrent(prn::PdfFilePrinter(pdf, false));
    const std::string before = storeState();
    const std::string question = "A printer error occurred which may have prevented your sales reports from being "
                                 "printed.  Do you want to close the registers anyway?\n\nPrinter error: the job was "
                                 "not printed into the file " + pdf + " (no space left on device)";
    prn::QtBackend::SetRoomForTests(0);
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(question).buttons(ui::vbYesNo).answer(ui::vbNo);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::PrinterDeclined);
    prompts.verify();
    EXPECT_EQ(storeState(), before);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);

    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(question).answer(ui::vbYes);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    prn::QtBackend::SetRoomForTests(-1);
    prompts.verify();
    EXPECT_EQ(row(1), Money());
    EXPECT_TRUE(fs::is_empty(folder));
}

// Through the test's own print server: the tape report, the drawer reports and the cut after them leave as one
// job on the raw receipt queue; a queue that refuses jobs or was deleted since it was chosen (the tape report's
// and the laser report's) asks the close's question with the queue's reason before anything is cleared, and No
// keeps every total of the day and sends no job to any queue.
TEST_F(RegClose, OnAPrintServerTheTapeReportsAreOneJobAndARefusingOrDeletedQueueIsAskedAbout) {
    testsupport::PrintServer server;
    if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
    st.Settings.Cells[SysDefCell::PrinterDriver] = 2;
    st.Settings.Cells[SysDefCell::CutCommand] = 11;
    st.StationSettings.PrinterDevice = "Receipt";
    auto useQueue = [&](const std::string& queue) {
        ASSERT_TRUE(server.AddRawQueue("Receipt"));
        ASSERT_TRUE(server.AddLaserQueue("Laser"));
        ASSERT_TRUE(server.MakeDefault("Receipt"));
        devices.Printer = std::make_unique<prn::Printer>(
            prn::ReceiptOrOther(std::make_shared<prn::SystemRawSink>(), prn::QueueBackend), prn::InstalledPrinters());
        for (const prn::PrinterInfo& info : devices.Printer->Printers())
            if (info.deviceName == queue) devices.Printer->SetCurrent(info);
        ASSERT_EQ(devices.Printer->DeviceName(), queue);
    };
    const std::string question = "A printer error occurred which may have prevented your sales reports from being "
                                 "printed.  Do you want to close the registers anyway?\n\nPrinter error: ";
    struct Case {
        const char* queue;
        int16_t report;
        bool deleted;
        const char* reason;
    };
    const Case cases[] = {
        {"Receipt", 1, false, "the printer Receipt did not take the job (Destination \"Receipt\" is not accepting jobs.)"},
        {"Receipt", 1, true, "the printer Receipt is not installed"},
        {"Laser", 2, false, "the printer Laser did not take the job (Destination \"Laser\" is not accepting jobs.)"},
        {"Laser", 2, true, "the printer Laser is not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.queue) + (c.deleted ? " deleted" : " refusing"));
        useQueue(c.queue);
        choices.options = {c.report, 1, 0};
        const std::string other = std::string(c.queue) == "Receipt" ? "Laser" : "Receipt";
        const size_t otherJobs = server.Jobs(other).size(), ownJobs = server.Jobs(c.queue).size();
        ASSERT_TRUE(c.deleted ? server.Remove(c.queue) : server.Reject(c.queue));
        const std::string before = storeState();
        prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
        prompts.ExpectBox(question + c.reason).buttons(ui::vbYesNo).answer(ui::vbNo);
        EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::PrinterDeclined);
        prompts.verify();
        EXPECT_EQ(storeState(), before);
        EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);
        EXPECT_EQ(server.Jobs(other).size(), otherJobs);
        if (!c.deleted) {
            EXPECT_EQ(server.Jobs(c.queue).size(), ownJobs);
        }
    }

    // The queue taking jobs: the master sales report, the two drawers' reports and the cut, as one job.
    useQueue("Receipt");
    choices.options = {1, 1, 0};
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    prompts.verify();
    const std::vector<testsupport::PrintServer::Job> jobs = server.Jobs("Receipt");
    ASSERT_EQ(jobs.size(), 1u);
    const std::string paper = server.Document(jobs[0].id);
    const std::string start("\x1b@\x1bt\x10", 5), cut("\x1b=\x01\x1dV\x00", 6);
    EXPECT_EQ(paper.substr(0, 5), start);
    ASSERT_GE(paper.size(), 6u);
    EXPECT_EQ(paper.substr(paper.size() - 6), cut);
    EXPECT_EQ(paper.find(cut), paper.size() - 6);
    for (const char* name : {"Computer Name: TILL1", "Computer Name: TILL2"})
        EXPECT_NE(paper.find(name), std::string::npos) << name;
}

TEST_F(RegClose, AMissingRowIsToldAfterTheCommitAndShiftsNoFigure) {
    {
        db::Database d = open("Sales.mdb");
        d.Execute("DELETE FROM [sales] WHERE [Record] = 50");
        d.Close();
    }
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
    prompts.ExpectBox().title("Error in Database").icon(ui::Icon::Critical);
    prompts.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    EXPECT_EQ(prompts.shown()[1].text, kSalesRowsAlteredText);
    EXPECT_EQ(row(51), Money());
    // The export row read row 51 (tax 1 collected) from its own row, not row 52.
    EXPECT_EQ(field("QBImport.mdb", "SELECT [Sales Tax1] FROM [QBImport]"), M("-51.5"));
    EXPECT_NE(dmsr().find("   Transactions:                               0"), std::string::npos);
}

// A step that fails rolls back everything; its box comes after the rollback, then "MUST RECLOSE".
struct RegCloseHeld : RegClose, OtherStation {};

// A database held exclusively by another station, its box answered Cancel: the export's stops the close's
// transaction, which is rolled back; the employees', whose day commissions the close reads with the sales
// figures, stops the close at that read, before any report. Either way the store stays as it was and no
// report stays in DMSR.TXT.
TEST_F(RegCloseHeld, AFailedStepRollsEverythingBack) {
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    const std::string before = storeState();
    const struct {
        std::string_view held;
        const char* lastBox;
        CloseOutcome outcome;
    } cases[] = {{"QBImport.mdb", kReclose, CloseOutcome::MustReclose},
                 {suite::fn::Employee, "Registers Were NOT Closed.", CloseOutcome::NotClosed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held));
        for (db::Database* d : {&st.DbHandles.ProductsDb, &st.DbHandles.EmployeeDb})
            if (d->isOpen()) d->Close();
        Hold("close_exclusive_holder", data, c.held);
        prompts.ExpectBox(kFirstBox).answer(ui::vbOK);
        prompts.ExpectBox().answer(ui::vbCancel);
        prompts.ExpectBox(c.lastBox).title("Close Registers").icon(ui::Icon::Information);
        EXPECT_EQ(CloseRegisters(st, devices, choices), c.outcome);
        prompts.verify();
        EXPECT_FALSE(prompts.shown().back().whileBusy);
        LetGo();
        EXPECT_EQ(storeState(), before);
        EXPECT_EQ(dmsr(), "");
        EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);
    }
}

// The store held by another station past the quiet retries: the rollback first, then the lock box, whose
// Retry after the other station lets go runs the transaction again and closes once.
TEST_F(RegCloseHeld, ALockPastTheRetriesRollsBackThenRetryClosesOnce) {
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    Hold("close_store_holder", data, suite::fn::Employee);
    RetryOnceLetGo script;
    script.beforeRetry = [this] { LetGo(); };
    script.ExpectBox(kFirstBox).answer(ui::vbOK);
    script.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    script.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    script.verify();
    EXPECT_FALSE(script.shown()[1].whileBusy);
    EXPECT_NE(script.shown()[1].text.find("locked"), std::string::npos) << script.shown()[1].text;
    EXPECT_EQ(exportRows(), 1);
    EXPECT_EQ(row(1), Money());
    EXPECT_EQ(drawer("TILL1")[0], M("100.00"));
}

// The cashier's answers, and another station that takes hold of the store when the printer-error
// question shows: after the copy and the reports, before the transaction.
class HoldAtTheQuestion : public RetryOnceLetGo {
public:
    std::function<void()> atQuestion;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (atQuestion && box.text.rfind("A printer error occurred", 0) == 0) std::exchange(atQuestion, nullptr)();
        return RetryOnceLetGo::doMsgBox(box);
    }
};

struct RegCloseInjected : RegCloseHeld {
    // Another station opens `table` of `file` deny-read: the close's first use of it fails with 3262.
    void HoldTable(std::string_view file, const std::string& table) {
        other.emplace("close_table_holder", std::vector<std::string>{data + "/" + std::string(file), table});
        ASSERT_EQ(other->readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    // Every write to `table` refused by the store, or accepted again.
    void RefuseWrites(const std::string& table, bool refuse) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        const std::string sql =
            refuse ? "CREATE TRIGGER refuse_update BEFORE UPDATE ON [" + table +
                         "] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"
                         "CREATE TRIGGER refuse_insert BEFORE INSERT ON [" + table +
                         "] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"
                   : "DROP TRIGGER refuse_update; DROP TRIGGER refuse_insert;";
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    }
    // Another station reads the store in a long read transaction: every write goes in, the commit cannot.
    void HoldReading() {
        other.emplace("close_store_reader", std::vector<std::string>{data + "/store.db"});
        ASSERT_EQ(other->readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
};

// Each step of the transaction failing in turn, the commit last: its write refused (a failed write as a
// full disk gives it), or its table held by another station past the quiet retries. Every step tells its
// failure in its box after the rollback, then "MUST RECLOSE", and the store as it was; a failed commit leaves
// the window open.
TEST_F(RegCloseInjected, AFailureAtEachStepOfTheTransactionRollsEverythingBack) {
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    choices.options = {2, 0, 1};
    const std::string before = storeState();
    // The earlier closes' reports: a close that was not done takes its own back out, so the next adds it once.
    const std::string earlier = "MASTER SALES REPORT of an earlier close\r\n";
    testsupport::WriteBytes(fs::path(data) / "DMSR.TXT", earlier);
    enum class Way { WriteRefused, TableHeld, StoreRead };
    struct Step {
        const char* step;
        Way way;
        std::string_view file;
        const char* table;
        const char* boxHas;  // in the box shown before "MUST RECLOSE"; null: no box of its own
        CloseOutcome outcome;
    };
    const Step steps[] = {
        {"drawers", Way::WriteRefused, "", "Drawers", "\nIn Sub DrawersClear.  ERROR: ", CloseOutcome::MustReclose},
        {"drawers held", Way::TableHeld, "Drawers.mdb", "Drawers", " Occurred in Sub OPENFILE.", CloseOutcome::MustReclose},
        {"export row", Way::WriteRefused, "", "QBImport", "\nIn Sub PutQBImport.  ERROR: ", CloseOutcome::MustReclose},
        {"export row held", Way::TableHeld, "QBImport.mdb", "QBImport", " Occurred in Sub OPENFILE.",
         CloseOutcome::MustReclose},
        {"sales", Way::WriteRefused, "", "sales", "\nIn Sub ZeroSales.  ERROR: ", CloseOutcome::MustReclose},
        {"sales held", Way::TableHeld, "Sales.mdb", "sales", "on machine 'another station'.", CloseOutcome::MustReclose},
        {"products", Way::WriteRefused, "", "product1", "\nIn RegClose-1.  ERROR: ", CloseOutcome::MustReclose},
        {"products held", Way::TableHeld, suite::fn::Products, "product1", "  (regclose.frm-1)", CloseOutcome::MustReclose},
        {"employees", Way::WriteRefused, "", "employee", "\nIn Sub putemployday.  ERROR: ", CloseOutcome::MustReclose},
        {"employees held", Way::TableHeld, suite::fn::Employee, "employee", "  (putemployday)", CloseOutcome::MustReclose},
        {"commit", Way::StoreRead, "", nullptr, "  (CommitTrans)", CloseOutcome::Failed},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.way == Way::WriteRefused) RefuseWrites(s.table, true);
        recording->FailAt(5);  // the report fails: the question comes before the transaction
        HoldAtTheQuestion script;
        script.atQuestion = [&] {
            if (s.way == Way::TableHeld) HoldTable(s.file, s.table);
            if (s.way == Way::StoreRead) HoldReading();
        };
        script.ExpectBox(kFirstBox).answer(ui::vbOK);
        script.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbYes);
        if (s.boxHas && s.way == Way::WriteRefused)
            script.ExpectBox().buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        else if (s.boxHas)
            script.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
        script.ExpectBox(kReclose).title("Close Registers").icon(ui::Icon::Information);
        EXPECT_EQ(CloseRegisters(st, devices, choices), s.outcome);
        script.verify();
        for (const auto& shown : script.shown()) EXPECT_FALSE(shown.whileBusy) << shown.text;
        if (s.boxHas && script.shown().size() > 2) {
            EXPECT_NE(script.shown()[2].text.find(s.boxHas), std::string::npos) << script.shown()[2].text;
        }
        if (other) LetGo();
        db::ResetWaitBounds();
        if (s.way == Way::WriteRefused) RefuseWrites(s.table, false);
        EXPECT_EQ(storeState(), before);
        EXPECT_EQ(dmsr(), earlier);
        EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);
    }
}

// Another station holding the store when the close's transaction begins (after the copy and the reports):
// the lock box with "  (RegClose)" after the rollback. Cancel leaves the store as it was and the registers
// open; Retry once the other station let go closes once.
TEST_F(RegCloseInjected, AStoreHeldAtTheBeginShowsTheCloseLockBoxAndRetryClosesOnce) {
    const std::string locked = "Couldn't update; currently locked by user 'Admin' on machine 'another station'.";
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    choices.options = {2, 0, 1};
    for (int answer : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(answer == ui::vbCancel ? "Cancel" : "Retry");
        const std::string before = storeState();
        recording->FailAt(5);  // the report fails: the question comes before the transaction
        HoldAtTheQuestion script;
        script.atQuestion = [&] { Hold("close_store_holder", data, suite::fn::Employee); };
        script.beforeRetry = [this] { LetGo(); };
        script.ExpectBox(kFirstBox).answer(ui::vbOK);
        script.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbYes);
        script.ExpectBox(locked + "  (RegClose)").buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(answer);
        if (answer == ui::vbCancel) {
            script.ExpectBox(kReclose).title("Close Registers");
            EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Failed);
            LetGo();
            EXPECT_EQ(storeState(), before);
            EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 1);
        } else {
            script.ExpectBox(kClosed);
            EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
            EXPECT_EQ(exportRows(), 1);
            EXPECT_EQ(row(1), Money());
            EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 0);
        }
        script.verify();
        for (const auto& shown : script.shown()) EXPECT_FALSE(shown.whileBusy) << shown.text;
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        db::ResetWaitBounds();
    }
}

// The employee table held by another station past the quiet retries, from before the close (met by the read
// of the day commissions with the sales figures) or from the printer question on (met by the close's
// transaction): the rollback, then putemployday's lock box, whose Retry once the other station let go reads
// or closes again and closes the day once, with one report.
TEST_F(RegCloseInjected, AnEmployeeTableHeldPastTheRetriesRollsBackThenRetryClosesOnce) {
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    for (bool atQuestion : {false, true}) {
        SCOPED_TRACE(atQuestion ? "held at the question" : "held before the close");
        testsupport::WriteBytes(fs::path(data) / "DMSR.TXT", "");
        {
            db::Database d = open("Sales.mdb");
            d.Execute("UPDATE [sales] SET [Current] = [Record] + 0.5");
            d.Close();
            db::Database e = open(suite::fn::Employee);
            e.Execute("UPDATE [employee] SET [Day Com Products] = 1.25");
            e.Close();
        }
        HoldAtTheQuestion script;
        if (atQuestion) {
            choices.options = {2, 0, 1};
            recording->FailAt(5);  // the report fails: the question comes before the transaction
            script.atQuestion = [&] { HoldTable(suite::fn::Employee, "employee"); };
        } else {
            HoldTable(suite::fn::Employee, "employee");
        }
        script.beforeRetry = [this] { LetGo(); };
        script.ExpectBox(kFirstBox).answer(ui::vbOK);
        if (atQuestion) script.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbYes);
        script.ExpectBox(
                  "Couldn't lock table 'employee'; currently in use by user 'Admin' on machine 'another station'."
                  "  (putemployday)")
            .buttons(ui::vbRetryCancel)
            .icon(ui::Icon::Critical)
            .answer(ui::vbRetry);
        script.ExpectBox(kClosed);
        EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
        script.verify();
        for (const auto& shown : script.shown()) EXPECT_FALSE(shown.whileBusy) << shown.text;
        db::ResetWaitBounds();
        EXPECT_EQ(row(1), Money());
        EXPECT_EQ(row(13), M("13.5"));
        EXPECT_EQ(drawer("TILL1")[0], M("100.00"));
        EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Products] FROM [employee]"), Money());
        EXPECT_EQ(field(suite::fn::Employee, "SELECT [Month Com Products] FROM [employee]"), M("9.50"));
        EXPECT_EQ(testsupport::ReadBytes(ndata())[NdataCell::RegisterOpen - 1], 0);
        // Retry ran the read or the transaction again, not the report after or before it.
        const std::string report = dmsr();
        const size_t end = report.find("End of Report");
        EXPECT_NE(end, std::string::npos);
        EXPECT_EQ(report.find("End of Report", end + 1), std::string::npos);
    }
    EXPECT_EQ(exportRows(), 2);
}

// Sales recorded elsewhere after the read: the day rows, the drawer rows, the products' day totals and
// the employees' day commissions keep them. A product the read found with a figure and another station
// since took back to 0 keeps the return; one the read found at 0 keeps its sale; a product added since
// keeps its own.
TEST_F(RegClose, WhatWasRecordedAfterTheReadStaysOnTheDayRowsDrawersProductsAndEmployees) {
    auto product = [&](const char* code, const char* sales, const char* qty) {
        db::Database d = open(suite::fn::Products);
        d.Execute("INSERT INTO [product1] ([Product Code], [Day Sales], [Day Qty]) VALUES (?, ?, ?)",
                  {db::Variant(std::string(code)), db::Variant(M(sales)), db::Variant(M(qty))});
        d.Close();
    };
    product("P2", "4.00", "2");
    product("P3", "0", "0");
    const CloseOptionsRecord options{0, 0, 1};
    CloseSalesArray copy{};
    DrawerRows read;
    CloseDayFigures day;
    ASSERT_TRUE(ReadCloseFigures(st, options, copy, read, day));
    // Another station sells 7.25 cash (one P1 and one P3, E7's commission 0.50), takes P2 back and adds P4.
    {
        db::Database d = open("Sales.mdb");
        d.Execute("UPDATE [sales] SET [Current] = [Current] + 7.25 WHERE [Record] IN (1, 13, 25, 54, 79, 104)");
        d.Close();
        db::Database w = open("Drawers.mdb");
        w.Execute("UPDATE [Drawers] SET [Cash] = [Cash] + 7.25 WHERE [Computer Name] = 'TILL2'");
        w.Close();
        db::Database p = open(suite::fn::Products);
        p.Execute("UPDATE [product1] SET [Day Sales] = [Day Sales] + 4.75, [Day Qty] = [Day Qty] + 1 "
                  "WHERE [Product Code] = 'P1'");
        p.Execute("UPDATE [product1] SET [Day Sales] = 2.50, [Day Qty] = 1 WHERE [Product Code] = 'P3'");
        p.Execute("UPDATE [product1] SET [Day Sales] = 0, [Day Qty] = 0 WHERE [Product Code] = 'P2'");
        p.Close();
        product("P4", "1.10", "1");
        db::Database e = open(suite::fn::Employee);
        e.Execute("UPDATE [employee] SET [Day Com Products] = [Day Com Products] + 0.5 WHERE [Employee ID] = 'E7'");
        e.Close();
    }
    db::Workspace ws = db::DBEngine::Workspaces(0);
    suite::PostingNotes notes;
    ASSERT_TRUE(OpenDb(st, DbNumber::Drawers));
    ws.BeginTrans();
    DrawersClear(st, &notes, read);
    PostClose(st, copy, day, options, notes);
    ASSERT_EQ(st.DialogExchange.PostFailed, 0);
    ws.CommitTrans();
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(row(1), M("7.25"));
    EXPECT_EQ(row(54), M("7.25"));
    EXPECT_EQ(row(2), Money());
    EXPECT_EQ(row(13), M("20.75"));  // the month keeps all
    EXPECT_EQ(drawer("TILL2")[0], M("107.25"));
    EXPECT_EQ(drawer("TILL1")[0], M("100.00"));
    EXPECT_EQ(drawer("TILL1")[12], Money());
    const std::pair<const char*, std::pair<const char*, const char*>> products[] = {
        {"P1", {"4.75", "1"}}, {"P2", {"-4.00", "-2"}}, {"P3", {"2.50", "1"}}, {"P4", {"1.10", "1"}}};
    for (const auto& [code, figures] : products) {
        const std::string where = std::string(" FROM [product1] WHERE [Product Code] = '") + code + "'";
        EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Sales]" + where), M(figures.first)) << code;
        EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Qty]" + where), M(figures.second)) << code;
    }
    EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Products] FROM [employee]"), M("0.50"));
    EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Services] FROM [employee]"), Money());
    EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Rents] FROM [employee]"), Money());
    EXPECT_EQ(field(suite::fn::Employee, "SELECT [Month Com Rents] FROM [employee]"), M("9.50"));
}

// A sale another process records after the copy (while the printer-error question waits) is, after the
// close, all that the day rows, its drawer row, its product's day totals and its employee's day commission
// hold beyond the reset: with the drawer report printed and the products' clearing chosen, and with both
// off (the products' day totals then keep the day closed and the sale).
class SaleDuringTheQuestion : public ui::test::PromptScript {
public:
    std::string data;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (box.text.rfind("A printer error occurred", 0) == 0) {
            testsupport::Child other("close_other_sale", {data});
            EXPECT_EQ(other.readLine(), "sold");
            EXPECT_EQ(other.wait(), 0);
        }
        return ui::test::PromptScript::doMsgBox(box);
    }
};

TEST_F(RegClose, ASaleByAnotherStationAfterTheCopyIsAllThatRemains) {
    for (int16_t drawers : {1, 0}) {
        SCOPED_TRACE(drawers);
        {
            db::Database d = open("Sales.mdb");
            d.Execute("UPDATE [sales] SET [Current] = [Record] + 0.5");
            d.Close();
            db::Database p = open(suite::fn::Products);
            p.Execute("UPDATE [product1] SET [Day Sales] = 12, [Day Qty] = 3");
            p.Close();
            db::Database e = open(suite::fn::Employee);
            e.Execute("UPDATE [employee] SET [Day Com Products] = 1.25");
            e.Close();
        }
        choices.options = {2, drawers, drawers};
        recording->jobs.clear();
        recording->FailAt(5);  // the master sales report fails; the drawer reports print
        SaleDuringTheQuestion script;
        script.data = data;
        script.ExpectBox(kFirstBox).answer(ui::vbOK);
        script.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbYes);
        script.ExpectBox(kClosed);
        EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
        script.verify();
        if (drawers) {
            EXPECT_FALSE(recording->Delivered().empty());  // the drawer reports
        }
        for (int r : {1, 54}) EXPECT_EQ(row(r), M("7.25")) << r;
        for (int r : {2, 40, 64, 115}) EXPECT_EQ(row(r), Money()) << r;
        EXPECT_EQ(row(13), M("20.75"));
        EXPECT_EQ(drawer("TILL2")[0], M("107.25"));
        EXPECT_EQ(drawer("TILL1")[0], M("100.00"));
        EXPECT_EQ(drawer("TILL1")[1], Money());
        EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Sales] FROM [product1]"), M(drawers ? "7.25" : "19.25"));
        EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Qty] FROM [product1]"), M(drawers ? "1" : "4"));
        EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Products] FROM [employee]"), M("0.50"));
        EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Services] FROM [employee]"), Money());
    }
}

// Another station closes the registers after this one copied the figures (while the printer-error
// question waits): the close finds it inside its transaction, says so and clears nothing again (the day
// rows, the drawers, the products' day figures and the export stay as the other close left them).
class CloseDuringTheQuestion : public ui::test::PromptScript {
public:
    std::string data;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (box.text.rfind("A printer error occurred", 0) == 0) {
            testsupport::Child other("close_other_close", {data});
            EXPECT_EQ(other.readLine(), "closed");
            EXPECT_EQ(other.wait(), 0);
        }
        return ui::test::PromptScript::doMsgBox(box);
    }
};

TEST_F(RegClose, ACloseAtAnotherStationAfterTheCopyIsToldAndNotMadeAgain) {
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    const int exportsBefore = exportRows();
    choices.options = {2, 0, 1};
    recording->FailAt(5);
    CloseDuringTheQuestion script;
    script.data = data;
    script.ExpectBox(kFirstBox).answer(ui::vbOK);
    script.ExpectBox().buttons(ui::vbYesNo).answer(ui::vbYes);
    script.ExpectBox("The registers were closed at another station after this station read the day's sales figures.  "
                     "They were not closed again here.")
        .title("Close Registers")
        .icon(ui::Icon::Information);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::ClosedElsewhere);
    script.verify();
    for (int r = 0; r <= SalesRow::Last; ++r) {
        EXPECT_EQ(row(r), DayRow(r) ? Money() : Money::fromWhole(r) + M("0.5")) << r;
    }
    for (const char* till : {"TILL1", "TILL2"}) EXPECT_EQ(drawer(till)[0], M("100.00")) << till;
    EXPECT_EQ(drawer("TILL1")[1], Money());
    EXPECT_EQ(field(suite::fn::Products, "SELECT [Day Sales] FROM [product1]"), M("12.00"));
    EXPECT_EQ(field(suite::fn::Employee, "SELECT [Day Com Products] FROM [employee]"), M("1.25"));
    EXPECT_EQ(exportRows(), exportsBefore);
}

// A sale another station records while the report's Retry box is up (DMSR.TXT held elsewhere), between
// the copy of the sales figures and the drawer reports: the drawer reports show the rows as they were
// read with the copy, and the sale stays on both the day rows and its drawer row after the close.
class SaleDuringTheReportRetry : public ui::test::PromptScript {
public:
    std::string data;
    std::function<void()> letGo;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (box.text.find("  (Sub: MasterSR-DMSR.TXT)") != std::string::npos) {
            testsupport::Child other("close_other_sale", {data});
            EXPECT_EQ(other.readLine(), "sold");
            EXPECT_EQ(other.wait(), 0);
            std::exchange(letGo, nullptr)();
        }
        return ui::test::PromptScript::doMsgBox(box);
    }
};

TEST_F(RegClose, ASaleDuringTheReportsRetryIsInNeitherTheDrawerReportNorTheReset) {
    rt::ScopedWaitHook quiet([](int64_t) {});
    testsupport::WriteBytes(fs::path(data) / "DMSR.TXT", "");
    testsupport::Child holder("close_report_holder", {data + "/DMSR.TXT"});
    ASSERT_EQ(holder.readLine(), "held");
    choices.options = {0, 1, 0};
    SaleDuringTheReportRetry script;
    script.data = data;
    script.letGo = [&] {
        holder.writeLine("go");
        EXPECT_EQ(holder.readLine(), "released");
        EXPECT_EQ(holder.wait(), 0);
    };
    script.ExpectBox(kFirstBox).answer(ui::vbOK);
    script.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    script.ExpectBox(kClosed);
    EXPECT_EQ(CloseRegisters(st, devices, choices), CloseOutcome::Closed);
    script.verify();
    const std::string reports = printed();
    EXPECT_NE(reports.find("Computer Name: TILL2"), std::string::npos) << reports;
    EXPECT_NE(reports.find("180.00"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("187.25"), std::string::npos) << reports;
    EXPECT_EQ(row(1), M("7.25"));
    EXPECT_EQ(drawer("TILL2")[0], M("107.25"));
    EXPECT_EQ(drawer("TILL1")[0], M("100.00"));
}

}  // namespace
