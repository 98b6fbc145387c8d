// Two real processes on one data folder: deny-read and exclusive opens, copies and restores refused
// while held, waiting for the store, and crash safety under SIGKILL.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "platform/db/dbfiles.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;
using testsupport::Child;
using testsupport::ChildHear;
using testsupport::ChildSay;

// Opens args[0] as args[1] ("shared", "exclusive", or "denyread" with the table in args[2]) and holds it
// until told to let go. Says "ok" or "err <number>".
POS_TEST_CHILD(hold) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    try {
        db::Database d = ws.OpenDatabase(args[0], args[1] == "exclusive");
        db::Recordset rs;
        if (args[1] == "denyread") rs = d.OpenRecordset(args[2], db::dbOpenTable, db::dbDenyRead);
        ChildSay("ok");
        ChildHear();
    } catch (const rt::RuntimeError& e) {
        ChildSay("err " + std::to_string(e.number()));
    }
    return 0;
}

int64_t Count(db::Database& d, const std::string& table) {
    return d.OpenRecordset("SELECT count(*) AS n FROM [" + table + "]", db::dbOpenSnapshot)("n").toLong();
}

TEST_F(StoreTest, DenyReadOfOneTableKeepsOtherStationsFromReadingIt) {
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset idle = s.OpenRecordset("sales");  // an idle recordset blocks nobody
    Child holder("hold", {data + "Sales.mdb", "denyread", "sales"});
    ASSERT_EQ(holder.readLine(), "ok");
    EXPECT_EQ(ErrorOf([&] { s.OpenRecordset("sales"); }), 3262);
    EXPECT_EQ(ErrorOf([&] { Count(s, "sales"); }), 3262);
    EXPECT_EQ(ErrorOf([&] { s.Execute("UPDATE [sales] SET [Current] = 0"); }), 3262);
    EXPECT_EQ(ErrorOf([&] { idle.MoveFirst(); }), 3262);
    EXPECT_EQ(ErrorOf([&] { s.ForEachRow("SELECT [Record] FROM [sales]", {}, [](const db::QueryRow&) {}); }), 3262);
    EXPECT_EQ(ErrorOf([&] { s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead); }), 3262);
    EXPECT_EQ(Count(p, "product1"), 0);  // other tables stay readable

    Child second("hold", {data + "Sales.mdb", "denyread", "sales"});
    EXPECT_EQ(second.readLine(), "err 3262");
    holder.writeLine("go");
    holder.wait();
    EXPECT_EQ(Count(s, "sales"), 0);
    db::Recordset mine = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead);
    EXPECT_EQ(mine.RecordCount(), 0);  // the holder reads its own table
    Child third("hold", {data + "Sales.mdb", "denyread", "sales"});
    EXPECT_EQ(third.readLine(), "err 3262");
    mine.Close();
    { db::Recordset dropped = s.OpenRecordset("sales", db::dbOpenTable, db::dbDenyRead); }  // let go unclosed
    Child fourth("hold", {data + "Sales.mdb", "denyread", "sales"});
    EXPECT_EQ(fourth.readLine(), "ok");
    fourth.writeLine("go");
}

// Statements that already ran, and a recordset part-way through its rows, found the table free then: a
// hold taken since refuses their next run and their next row, each time it is taken again.
TEST_F(StoreTest, DenyReadTakenAfterAStatementRanRefusesItsNextRunAndRow) {
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    for (int r = 1; r <= 3; ++r) s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (?, 0)", {r});
    const auto update = [&] { s.Execute("UPDATE [sales] SET [Current] = [Current] + 1 WHERE [Record] = ?", {2}); };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Count(s, "sales"), 3);
        update();
        db::Recordset rs = s.OpenRecordset("sales");
        rs.setIndex("Record");
        rs.MoveFirst();
        rs.MoveNext();
        Child holder("hold", {data + "Sales.mdb", "denyread", "sales"});
        ASSERT_EQ(holder.readLine(), "ok");
        EXPECT_EQ(ErrorOf([&] { Count(s, "sales"); }), 3262);
        EXPECT_EQ(ErrorOf(update), 3262);
        EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3262);
        EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), 3262);
        holder.writeLine("go");
        holder.wait();
        rs.MoveNext();
        EXPECT_EQ(rs("Record").toLong(), 3);
    }
    EXPECT_EQ(s.OpenRecordset("SELECT [Current] FROM [sales] WHERE [Record] = 2", db::dbOpenSnapshot)("Current").toMoney(),
              Money::fromWhole(2));
}

// This station's own holds move the lock file's count too; they never hide a hold taken by another
// station between two runs of a statement, whichever comes first.
TEST_F(StoreTest, HoldsOfThisStationsOwnNeverHideOneTakenElsewhere) {
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(Count(s, "sales"), 0);
    db::Recordset mine = p.OpenRecordset("product1", db::dbOpenTable, db::dbDenyRead);
    EXPECT_EQ(Count(s, "sales"), 0);
    {
        Child holder("hold", {data + "Sales.mdb", "denyread", "sales"});
        ASSERT_EQ(holder.readLine(), "ok");
        db::Recordset second = p.OpenRecordset("product2", db::dbOpenTable, db::dbDenyRead);
        EXPECT_EQ(ErrorOf([&] { Count(s, "sales"); }), 3262);
        EXPECT_EQ(Count(p, "product1"), 0);  // its own holds stay readable here
        holder.writeLine("go");
        holder.wait();
    }
    EXPECT_EQ(Count(s, "sales"), 0);
}

// Opens a database here: another station's exclusive open of it is refused until it is closed again.
void OpenRefusesAnotherStationsExclusiveOpen(db::Workspace& ws, const std::string& file) {
    db::Database d = ws.OpenDatabase(file);
    Child ex("hold", {file, "exclusive"});
    EXPECT_EQ(ex.readLine(), "err 3045");
    d.Close();
}

// A lock file put in place of the one a closed database locked through (a folder tidied by hand) is the
// one the next open locks: another station's exclusive open is refused while it holds.
TEST_F(StoreTest, TheNextOpenLocksTheLockFileNowAtItsName) {
    for (const std::string name : {"products.mdb", "customer.mdb"}) {
        db::Database p = ws.OpenDatabase(data + name);
    }
    std::filesystem::remove(data + "store.db-lock");
    OpenRefusesAnotherStationsExclusiveOpen(ws, data + "products.mdb");
    Child again("hold", {data + "products.mdb", "exclusive"});
    EXPECT_EQ(again.readLine(), "ok");
    again.writeLine("go");
}

TEST_F(StoreTest, ExclusiveAndSharedOpensExcludeEachOther) {
    db::CopyFile(data + "products.mdb", data + "earlier.MDB");
    {
        Child ex("hold", {data + "products.mdb", "exclusive"});
        ASSERT_EQ(ex.readLine(), "ok");
        EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "products.mdb"); }), 3045);
        // Neither a copy out nor a restore gets past another station's exclusive hold.
        EXPECT_EQ(ErrorOf([&] { db::CopyFile(data + "products.mdb", data + "copy.MDB"); }), 70);
        EXPECT_EQ(ErrorOf([&] { ws.CopyDatabase(data + "products.mdb", data + "direct.MDB"); }), 70);
        EXPECT_EQ(ErrorOf([&] { db::RestoreDatabase(data + "earlier.MDB", data + "products.mdb"); }), 70);
        EXPECT_FALSE(std::filesystem::exists(data + "copy.MDB"));
        EXPECT_FALSE(std::filesystem::exists(data + "direct.MDB"));
        db::Database other = ws.OpenDatabase(data + "customer.mdb");  // the rest of the store is free
        EXPECT_EQ(Count(other, "customer"), 0);
        ex.writeLine("go");
        ex.wait();
    }
    db::CopyFile(data + "products.mdb", data + "copy.MDB");
    OpenRefusesAnotherStationsExclusiveOpen(ws, data + "products.mdb");
    {
        Child sh("hold", {data + "products.mdb", "shared"});
        ASSERT_EQ(sh.readLine(), "ok");
        EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "products.mdb", true); }), 3045);
        // A copy out is fine while others work; a copy in is not.
        db::CopyFile(data + "products.mdb", data + "copy.MDB");
        EXPECT_EQ(ErrorOf([&] { db::RestoreDatabase(data + "copy.MDB", data + "products.mdb"); }), 70);
        sh.writeLine("go");
        sh.wait();
    }
    db::RestoreDatabase(data + "copy.MDB", data + "products.mdb");
}

// ---- waiting -------------------------------------------------------------------------------------------

void Record(db::Workspace& ws, db::Database& h, db::Database& s, const std::string& number) {
    ws.BeginTrans();
    db::Recordset rs = h.OpenRecordset("History");
    rs.AddNew();
    rs.Fields("Transaction Number").setValue(number);
    rs.Fields("Amount").setValue(Money::fromCents(199));
    rs.Update();
    db::Recordset sales = s.OpenRecordset("sales");
    sales.setIndex("Record");
    sales.Seek("=", {0});
    sales.Edit();
    sales.Fields("Current").setValue(sales("Current").toMoney() + Money::fromWhole(1));
    sales.Update();
    ws.CommitTrans();
}

// Records args[1] sales in a loop starting when told; says how many failed.
POS_TEST_CHILD(recorder) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database h = ws.OpenDatabase(args[0] + "history.mdb");
    db::Database s = ws.OpenDatabase(args[0] + "Sales.mdb");
    ChildSay("ready");
    ChildHear();
    int errors = 0;
    std::string lastError;
    for (int i = 0; i < std::stoi(args[1]); ++i) {
        try {
            Record(ws, h, s, args[2] + std::to_string(i));
        } catch (const rt::RuntimeError& e) {
            ++errors;
            lastError = e.description();
            if (ws.InTransaction()) ws.Rollback();
        }
    }
    ChildSay("errors " + std::to_string(errors) + " " + lastError);
    return 0;
}

// Seeks products until the file args[1] appears; says how many seeks failed and how many ran.
POS_TEST_CHILD(seeker) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database p = ws.OpenDatabase(args[0] + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    rs.setIndex("Product Code");
    ChildSay("ready");
    int errors = 0, seeks = 0;
    while (true) {
        if (seeks % 50 == 0 && std::filesystem::exists(args[1])) break;
        try {
            rs.Seek("=", {"P" + std::to_string(seeks % 100)});
            if (rs.NoMatch()) ++errors;
        } catch (const rt::RuntimeError&) {
            ++errors;
        }
        ++seeks;
    }
    ChildSay(std::to_string(errors) + " " + std::to_string(seeks));
    return 0;
}

class Waiting : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        db::Database s = ws.OpenDatabase(data + "Sales.mdb");
        s.Execute("INSERT INTO [sales] ([Record], [Current]) VALUES (0, 0)");
        db::Database p = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = p.OpenRecordset("product1");
        for (int i = 0; i < 100; ++i) dbtest::AddProduct(rs, "P" + std::to_string(i), "S", Money::fromWhole(i));
    }
};

TEST_F(Waiting, ReadersSeekWhileAnotherStationRecords) {
    std::string stop = data + "stop";
    Child seeker("seeker", {data, stop});
    ASSERT_EQ(seeker.readLine(), "ready");
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    for (int i = 0; i < 1000; ++i) Record(ws, h, s, "W" + std::to_string(i));
    testsupport::WriteBytes(stop, "");
    std::string result = seeker.readLine(60000);
    EXPECT_EQ(result.substr(0, 2), "0 ") << result;
    EXPECT_GT(std::stoi(result.substr(2)), 100);
    EXPECT_EQ(Count(h, "History"), 1000);
}

TEST_F(Waiting, TwoStationsRecordingAtOnceBothRecordEverySale) {
    Child a("recorder", {data, "200", "A"});
    Child b("recorder", {data, "200", "B"});
    ASSERT_EQ(a.readLine(), "ready");
    ASSERT_EQ(b.readLine(), "ready");
    a.writeLine("go");
    b.writeLine("go");
    EXPECT_EQ(a.readLine(120000), "errors 0 ");
    EXPECT_EQ(b.readLine(120000), "errors 0 ");
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    EXPECT_EQ(Count(h, "History"), 400);
    db::Recordset sales = s.OpenRecordset("sales");
    EXPECT_EQ(sales("Current").toMoney(), Money::fromWhole(400));
}

// Begins a transaction, writes, says "holding" and commits when told.
POS_TEST_CHILD(long_writer) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database s = ws.OpenDatabase(args[0] + "Sales.mdb");
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 5");
    ChildSay("holding");
    ChildHear();
    ws.CommitTrans();
    ChildSay("done");
    return 0;
}

TEST_F(Waiting, BeginTransPastTheBoundGivesALockNumber) {
    db::SetWaitBounds(std::chrono::milliseconds(200), std::chrono::milliseconds(600));
    Child w("long_writer", {data});
    ASSERT_EQ(w.readLine(), "holding");
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { ws.BeginTrans(); }), 3260);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(550));
    EXPECT_FALSE(ws.InTransaction());
    // Reads go on while the other station holds its write lock.
    EXPECT_EQ(s.OpenRecordset("sales")("Current").toMoney(), Money());
    w.writeLine("commit");
    EXPECT_EQ(w.readLine(), "done");
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 6");
    ws.CommitTrans();
    EXPECT_EQ(s.OpenRecordset("sales")("Current").toMoney(), Money::fromWhole(6));
}

// A transaction begins when asked or fails when asked. Asked with no database open, while another station
// holds the store, it fails at once: it is not put off to the first open, where its BEGIN would fail past
// the bound and leave the station's writes committing one by one.
TEST_F(Waiting, BeginTransWithNoDatabaseOpenFailsWhenAskedEvenWhileTheStoreIsHeld) {
    db::SetWaitBounds(std::chrono::milliseconds(200), std::chrono::milliseconds(600));
    Child w("long_writer", {data});
    ASSERT_EQ(w.readLine(), "holding");
    EXPECT_EQ(ErrorOf([&] { ws.BeginTrans(); }), 3219);
    EXPECT_FALSE(ws.InTransaction());
    db::Database s = ws.OpenDatabase(data + "Sales.mdb");
    EXPECT_EQ(s.OpenRecordset("sales")("Current").toMoney(), Money());
    w.writeLine("commit");
    EXPECT_EQ(w.readLine(), "done");
    ws.BeginTrans();
    s.Execute("UPDATE [sales] SET [Current] = 6");
    ws.Rollback();
    EXPECT_EQ(s.OpenRecordset("sales")("Current").toMoney(), Money::fromWhole(5));
}

// Writes a product1 row and its product2 row in one transaction, again and again, until killed.
POS_TEST_CHILD(pair_writer) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database p = ws.OpenDatabase(args[0] + "products.mdb");
    ChildSay("running");
    for (int i = 0;; ++i) {
        ws.BeginTrans();
        p.Execute("INSERT INTO [product1] ([Product Code]) VALUES ('Q" + std::to_string(i) + "')");
        p.Execute("INSERT INTO [product2] ([Product Code]) VALUES ('Q" + std::to_string(i) + "')");
        ws.CommitTrans();
        // A station rings sales, it does not commit back to back: without a breath between commits the
        // store's lock passes from one commit to the next and, on a busy two-core machine, a reader can
        // wait past its bound for a gap.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A station in the middle of a recording larger than its page cache: the pages it wrote go into store.db
// before the commit, which keeps every reader out until the transaction ends (here: until told to let go,
// then rolled back).
POS_TEST_CHILD(big_recording) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database p = ws.OpenDatabase(args[0] + "products.mdb");
    ws.BeginTrans();
    db::Recordset rs = p.OpenRecordset("product1");
    const std::string notes(2000, 'n');
    for (int i = 0; i < 3000; ++i) {
        rs.AddNew();
        rs.Fields("Product Code").setValue("B" + std::to_string(i));
        rs.Fields("Notes").setValue(notes);
        rs.Update();
    }
    ChildSay("held");
    ChildHear();
    ws.Rollback();
    return 0;
}

TEST_F(StoreTest, ACopyThatCannotReadTheBusyStoreIsALockNotADamagedDatabase) {
    db::SetWaitBounds(std::chrono::milliseconds(200), std::chrono::milliseconds(600));
    Child holder("big_recording", {data});
    ASSERT_EQ(holder.readLine(), "held");
    // The file facade calls it a file in use, the engine a locked database; never a damaged one.
    EXPECT_EQ(ErrorOf([&] { db::CopyFile(data + "products.mdb", data + "copy.mdb"); }), 70);
    EXPECT_EQ(ErrorOf([&] { ws.CopyDatabase(data + "products.mdb", data + "copy.mdb"); }), 3260);
    EXPECT_FALSE(std::filesystem::exists(data + "copy.mdb"));
    holder.writeLine("go");
    holder.wait();
    db::ResetWaitBounds();
    db::CopyFile(data + "products.mdb", data + "copy.mdb");
    EXPECT_TRUE(std::filesystem::exists(data + "copy.mdb"));
}

TEST_F(StoreTest, ACopyTakenWhileAStationRecordsIsNeverTorn) {
    Child writer("pair_writer", {data});
    ASSERT_EQ(writer.readLine(), "running");
    int64_t last = -1;
    for (int i = 0; i < 10; ++i) {
        std::string copy = data + "copy" + std::to_string(i) + ".mdb";
        db::CopyFile(data + "products.mdb", copy);
        db::Database c = ws.OpenDatabase(copy);
        int64_t n1 = Count(c, "product1"), n2 = Count(c, "product2");
        EXPECT_EQ(n1, n2);
        EXPECT_GE(n1, last);
        last = n1;
        c.Close();
    }
    writer.kill(9);
    writer.wait();
    EXPECT_GT(last, 0);
}

// ---- crash safety --------------------------------------------------------------------------------------

// Writes transactions over three logical databases and an attached standalone file until killed.
POS_TEST_CHILD(crash_writer) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::Workspace ws;
    db::Database p = ws.OpenDatabase(args[0] + "products.mdb");
    db::Database c = ws.OpenDatabase(args[0] + "customer.mdb");
    db::Database h = ws.OpenDatabase(args[0] + "history.mdb");
    db::Database w = ws.OpenDatabase(args[0] + "scratch.mdb");
    ChildSay("running");
    for (int i = std::stoi(args[1]);; ++i) {
        std::string code = "K" + std::to_string(i);
        ws.BeginTrans();
        p.Execute("INSERT INTO [product1] ([Product Code], [Notes]) VALUES ('" + code + "', '" + std::string(3000, 'n') + "')");
        c.Execute("INSERT INTO [customer] ([Customer Code]) VALUES ('" + code + "')");
        h.Execute("INSERT INTO [History] ([Transaction Number]) VALUES ('" + code + "')");
        w.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (" + std::to_string(i) + ", '" + code + "')");
        ws.CommitTrans();
    }
}

std::set<std::string> Column(db::Database& d, const std::string& sql) {
    std::set<std::string> out;
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.insert(rs.Fields(0).Value().toText());
    return out;
}

TEST_F(StoreTest, AKilledRecordingLeavesAllOrNothing) {
    db::CreateDatabaseFile(data + "scratch.mdb", dbtest::Scratch());
    std::mt19937 rng(12345);
    int next = 0;
    int interrupted = 0;  // rounds killed with a transaction's journal on disk
    size_t committed = 0;
    for (int round = 0; round < 50; ++round) {
        {
            Child writer("crash_writer", {data, std::to_string(next)});
            ASSERT_EQ(writer.readLine(), "running");
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60000));
            writer.kill(9);
            writer.wait();
        }
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find("-journal") != std::string::npos ||
                e.path().filename().string().find("-mj") != std::string::npos) {
                ++interrupted;
                break;
            }
        db::Workspace check;
        db::Database p = check.OpenDatabase(data + "products.mdb");
        db::Database c = check.OpenDatabase(data + "customer.mdb");
        db::Database h = check.OpenDatabase(data + "history.mdb");
        db::Database w = check.OpenDatabase(data + "scratch.mdb");
        auto products = Column(p, "SELECT [Product Code] FROM [product1]");
        committed = products.size();
        EXPECT_EQ(Column(c, "SELECT [Customer Code] FROM [customer]"), products) << "round " << round;
        EXPECT_EQ(Column(h, "SELECT [Transaction Number] FROM [History]"), products) << "round " << round;
        EXPECT_EQ(Column(w, "SELECT [Text] FROM [Work]"), products) << "round " << round;
        check.RepairDatabase(data + "products.mdb");
        check.RepairDatabase(data + "scratch.mdb");
        next += 100000;
    }
    EXPECT_GT(interrupted, 0);
    EXPECT_GT(committed, 0u);
    RecordProperty("interrupted", interrupted);
    RecordProperty("committed", int(committed));
}

}  // namespace
