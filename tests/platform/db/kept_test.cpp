// What the layer keeps between one database's Close and the next open (the connection, its definitions
// and statements) and what it must never keep: a lock, a replaced file, definitions the file no longer
// has. And the store's own corrections of written values, which run only where a value needs one.
#include <sqlite3.h>

#include "platform/db/dbfiles.h"
#include "platform/db/sqlite_file.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::ErrorOf;
using dbtest::StoreTest;

// A connection of its own to a file, as another station's program would have.
struct Raw {
    sqlite3* h = nullptr;
    explicit Raw(const std::string& file) {
        sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
        db::PrepareConnection(h);
    }
    ~Raw() { sqlite3_close(h); }
    int exec(const std::string& sql) { return sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row as text, with its SQLite type: "real 1.2346".
    std::string typed(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<none>";
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            static const char* types[] = {"?", "integer", "real", "text", "blob", "null"};
            const unsigned char* text = sqlite3_column_text(st, 0);
            out = std::string(types[sqlite3_column_type(st, 0)]) + " " + (text ? reinterpret_cast<const char*>(text) : "");
        }
        sqlite3_finalize(st);
        return out;
    }
};

std::string FirstText(db::Database& d, const std::string& sql) {
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    return rs.Eof() ? "<none>" : rs.Fields(0).Value().toText();
}

TEST_F(StoreTest, AClosedDatabaseHoldsNoLockWhateverItRan) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    dbtest::AddProduct(rs, "A1", "S1", Money::fromWhole(2));
    rs.setIndex("Product Code");
    rs.Seek("=", {"A1"});
    db::Recordset dyn = p.OpenRecordset("SELECT * FROM [product1] WHERE [Standard Price] > ?", {1});
    dyn.MoveLast();
    p.Execute("UPDATE [product1] SET [SKU] = ? WHERE [Product Code] = ?", {"S2", "A1"});
    EXPECT_EQ(ErrorOf([&] { p.Execute("UPDATE [product1] SET [Shelf] = 900"); }), 3421);
    db::Database c = ws.OpenDatabase(data + "customer.mdb");
    (void)c.OpenRecordset("SELECT count(*) FROM [customer]", db::dbOpenSnapshot);
    p.Close();
    c.Close();
    // Another station takes the store exclusively at once: nothing of the closed databases still reads.
    Raw other(data + "store.db");
    sqlite3_busy_timeout(other.h, 0);
    EXPECT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    EXPECT_EQ(other.exec("UPDATE product1 SET \"SKU\" = 'S3'"), SQLITE_OK);
    EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);
    // And the next open reads what that station wrote.
    db::Database again = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(FirstText(again, "SELECT [SKU] FROM [product1]"), "S3");
}

TEST_F(StoreTest, AFilePutInTheNamesPlaceIsReadAsThatFile) {
    // A standalone file compacted in place, the compacted copy taking its name and the file as it was
    // kept beside it (written to since); and a store put back whole in place of the one the workspace read.
    const std::string scratch = data + "scratch.mdb", kept = data + "temp.bak";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    db::Database s = ws.OpenDatabase(scratch);
    s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'before')");
    EXPECT_EQ(FirstText(s, "SELECT [Text] FROM [Work]"), "before");
    s.Close();
    db::CompactFileInPlace(scratch, "temp.mdb", "temp.bak", data);
    {
        db::Database n = ws.OpenDatabase(kept);
        n.Execute("UPDATE [Work] SET [Text] = 'kept'");
    }
    s = ws.OpenDatabase(scratch);
    EXPECT_EQ(FirstText(s, "SELECT [Text] FROM [Work]"), "before");
    s.Close();

    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    dbtest::AddProduct(rs, "FIRST", "S1", Money::fromWhole(1));
    p.Close();
    testsupport::TempDir other;
    db::CreateStore(other.str());
    {
        db::Database q = ws.OpenDatabase(other.str() + "/products.mdb");
        db::Recordset r = q.OpenRecordset("product1");
        dbtest::AddProduct(r, "SECOND", "S2", Money::fromWhole(2));
    }
    std::filesystem::rename(other / "store.db", data + "store.db");
    p = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(FirstText(p, "SELECT [Product Code] FROM [product1]"), "SECOND");
}

// A file opened inside a transaction has a connection of its own, kept after its close as the
// workspace's is: a file put in its name's place since is read as that file.
TEST_F(StoreTest, AFileWithAConnectionOfItsOwnIsReadAsTheFileInItsNamesPlace) {
    const std::string scratch = data + "scratch.mdb", kept = data + "temp.bak";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    const auto readInTransaction = [&] {
        ws.BeginTrans();
        db::Database s = ws.OpenDatabase(scratch);
        const std::string text = FirstText(s, "SELECT [Text] FROM [Work]");
        s.Execute("UPDATE [Work] SET [Text] = 'seen'");
        s.Close();
        ws.CommitTrans();
        return text;
    };
    {
        db::Database s = ws.OpenDatabase(scratch);
        s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'before')");
    }
    EXPECT_EQ(readInTransaction(), "before");
    EXPECT_EQ(readInTransaction(), "seen");
    // Compacted in place: the file it had open is kept as temp.bak (and written to there).
    db::CompactFileInPlace(scratch, "temp.mdb", "temp.bak", data);
    {
        db::Database n = ws.OpenDatabase(kept);
        n.Execute("UPDATE [Work] SET [Text] = 'kept'");
    }
    EXPECT_EQ(readInTransaction(), "seen");
}

// A store moved to a server puts the server file beside the store file before it sets the store file
// aside: with both there the folder is refused, to a workspace that kept its connection to the store
// (open or idle) as to a new one; a store file put in its place is the store again.
TEST_F(StoreTest, AServerFileBesideAKeptStoreRefusesTheFolderAtTheNextOpen) {
    db::Database c = ws.OpenDatabase(data + "customer.mdb");
    {
        db::Database p = ws.OpenDatabase(data + "products.mdb");
    }
    testsupport::WriteBytes(data + "storeserver.ini", "host=localhost\n");
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "products.mdb"); }), 3049);
    c.Close();
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "products.mdb"); }), 3049);
    std::filesystem::remove(data + "storeserver.ini");
    {
        db::Database p = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = p.OpenRecordset("product1");
        dbtest::AddProduct(rs, "KEPT", "S1", Money::fromWhole(1));
    }
    testsupport::TempDir other;
    db::CreateStore(other.str());
    std::filesystem::rename(other / "store.db", data + "store.db");
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(FirstText(p, "SELECT count(*) FROM [product1]"), "0");
}

// A recordset finds the statements it ran again; once the connection let them go (more statements than
// it keeps ran since) it makes them anew.
TEST_F(StoreTest, ARecordsetSeeksAndEditsOnAfterTheConnectionLetItsStatementsGo) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    dbtest::AddProduct(rs, "A1", "S1", Money::fromWhole(1));
    dbtest::AddProduct(rs, "A2", "S2", Money::fromWhole(2));
    rs.setIndex("Product Code");
    for (int round = 0; round < 2; ++round) {
        rs.Seek("=", {"A2"});
        ASSERT_FALSE(rs.NoMatch());
        rs.Edit();
        rs.Fields("SKU").setValue("T" + std::to_string(round));
        rs.Update();
        EXPECT_EQ(rs("SKU").toText(), "T" + std::to_string(round));
        for (int i = 0; i < 300; ++i)
            (void)p.OpenRecordset("SELECT [SKU] AS [Column" + std::to_string(i) + "] FROM [product1]", db::dbOpenSnapshot);
        rs.Seek("=", {"A1"});
        EXPECT_EQ(rs("SKU").toText(), "S1");
        rs.MoveNext();
        EXPECT_EQ(rs("SKU").toText(), "T" + std::to_string(round));
    }
}

TEST_F(StoreTest, TablesMadeOrDroppedByAnotherStationAreSeenAtTheNextOpen) {
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    db::Database s = ws.OpenDatabase(scratch);
    s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (1, 'one')");
    ASSERT_EQ(s.TableDefs().size(), 1u);
    s.Close();
    {
        Raw station(scratch);
        ASSERT_EQ(station.exec("CREATE TABLE \"Extra\" (\"Code\" VARCHAR(10), \"Amount\" CURRENCY)"), SQLITE_OK);
        ASSERT_EQ(station.exec("INSERT INTO \"Extra\" VALUES ('X', 2.5)"), SQLITE_OK);
        ASSERT_EQ(station.exec("DROP TABLE \"Work\""), SQLITE_OK);
    }
    s = ws.OpenDatabase(scratch);
    std::vector<db::TableDef> defs = s.TableDefs();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].name, "Extra");
    EXPECT_EQ(s.TableDef("Extra").fields.size(), 2u);
    EXPECT_EQ(FirstText(s, "SELECT [Code] FROM [Extra]"), "X");
    EXPECT_EQ(ErrorOf([&] { s.OpenRecordset("SELECT [Text] FROM [Work]", db::dbOpenSnapshot); }), 3078);
    EXPECT_EQ(ErrorOf([&] { s.OpenRecordset("Work"); }), 3078);
}

// Inside the transaction that holds the store's write lock a record read there is edited as read and
// only the field written is read back; a change here since, or a write of the file's own beyond the
// record (a trigger), has the record read again whole.
TEST_F(StoreTest, AnEditInsideTheTransactionEndsWithTheRecordAsStored) {
    {
        db::Database p = ws.OpenDatabase(data + "products.mdb");
        db::Recordset rs = p.OpenRecordset("product1");
        dbtest::AddProduct(rs, "A", "S1", Money::fromWhole(1));
        dbtest::AddProduct(rs, "B", "S2", Money::fromWhole(2));
    }
    Raw raw(data + "store.db");
    ASSERT_EQ(raw.exec("CREATE TRIGGER \"marks\" AFTER UPDATE OF \"SKU\" ON product1 BEGIN UPDATE product1 SET "
                       "\"Description One\" = 'marked ' || NEW.\"SKU\" WHERE rowid = NEW.rowid; END"),
              SQLITE_OK);
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1");
    rs.setIndex("Product Code");
    ws.BeginTrans();
    for (const char* code : {"A", "B"}) {
        rs.Seek("=", {code});
        rs.Edit();
        rs.Fields("Standard Price").setValue(rs("Standard Price").toMoney() + Money::fromCents(5));
        rs.Update();
        rs.Edit();  // as it stands: what the update stored
        rs.Fields("Standard Price").setValue(rs("Standard Price").toMoney() * 2);
        rs.Update();
    }
    EXPECT_EQ(rs("Standard Price").toMoney(), *Money::parse("4.10"));
    // Changed by a statement of this transaction after it was read: the Edit reads it again.
    rs.Seek("=", {"A"});
    p.Execute("UPDATE [product1] SET [Description One] = 'by SQL' WHERE [Product Code] = 'A'");
    rs.Edit();
    EXPECT_EQ(rs("Description One").toText(), "by SQL");
    rs.Fields("Shelf").setValue(7);
    rs.Update();
    EXPECT_EQ(rs("Description One").toText(), "by SQL");
    // The trigger wrote another field of the record: it is read back too.
    rs.Edit();
    rs.Fields("SKU").setValue("S9");
    rs.Update();
    EXPECT_EQ(rs("Description One").toText(), "marked S9");
    EXPECT_EQ(rs("Shelf").toLong(), 7);
    ws.CommitTrans();
    EXPECT_EQ(raw.typed("SELECT \"Standard Price\" || ' ' || \"Shelf\" || ' ' || \"Description One\" FROM product1 "
                        "WHERE \"Product Code\" = 'A'"),
              "text 2.1 7 marked S9");
}

TEST_F(StoreTest, TheStoreCorrectsAWrittenValueOnlyWhereItNeedsIt) {
    // Written by SQL with the value as given: the file itself rounds and converts.
    struct Case {
        const char* field;
        db::Variant written;
        const char* stored;
    } cases[] = {
        {"Standard Price", 1.23456, "real 1.2346"},
        {"Standard Price", 1.25, "real 1.25"},
        {"Standard Price", 7, "integer 7"},
        {"Tax Code", 2.6, "integer 3"},
        {"Tax Code", 2, "integer 2"},
        {"Food Stamp", 5, "integer -1"},
        {"Food Stamp", 0, "integer 0"},
        {"Last Sold", "12-13-2026", "text 2026-12-13"},
        {"Last Sold", "2026-12-14 10:30:00", "text 2026-12-14 10:30:00"},
        {"Last Sold", db::Variant(), "null "},
    };
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    Raw raw(data + "store.db");
    int n = 0;
    for (const Case& c : cases) {
        const std::string code = "C" + std::to_string(n++);
        const std::string column = std::string("[") + c.field + "]";
        const std::string read = "SELECT \"" + std::string(c.field) + "\" FROM product1 WHERE \"Product Code\" = '" + code + "'";
        p.Execute("INSERT INTO [product1] ([Product Code], " + column + ") VALUES (?, ?)", {code, c.written});
        EXPECT_EQ(raw.typed(read), c.stored) << "insert " << c.field << " " << c.written;
        p.Execute("UPDATE [product1] SET " + column + " = NULL WHERE [Product Code] = ?", {code});
        p.Execute("UPDATE [product1] SET " + column + " = ? WHERE [Product Code] = ?", {c.written, code});
        EXPECT_EQ(raw.typed(read), c.stored) << "update " << c.field << " " << c.written;
        // A write of other fields leaves the stored value as it is.
        p.Execute("UPDATE [product1] SET [Description One] = 'changed', [Weight] = 1.5 WHERE [Product Code] = ?", {code});
        EXPECT_EQ(raw.typed(read), c.stored) << "other fields " << c.field << " " << c.written;
    }
    // Several fields at once, each put right.
    p.Execute("UPDATE [product1] SET [Standard Price] = ?, [Tax Code] = ?, [Food Stamp] = ? WHERE [Product Code] = 'C1'",
              {2.00006, 4.4, 1});
    EXPECT_EQ(raw.typed("SELECT \"Standard Price\" || ' ' || \"Tax Code\" || ' ' || \"Food Stamp\" FROM product1 "
                        "WHERE \"Product Code\" = 'C1'"),
              "text 2.0001 4 -1");
}

}  // namespace
