// The object model over one process: opening, seeks and moves, edits, types, SQL, transactions.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <thread>

#include "platform/db/query_bounds.h"
#include "platform/db/rowcount.h"
#include "platform/db/write_seam.h"
#include "tests/platform/db/fixture.h"

namespace {

using dbtest::AddProduct;
using dbtest::ErrorOf;
using dbtest::StoreTest;

class Products : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        d = ws.OpenDatabase(data + "products.mdb");
        rs = d.OpenRecordset("product1", db::dbOpenTable);
        // Codes in a mixed case, a repeating SKU and a NULL SKU.
        AddProduct(rs, "B200", "S2", Money::fromCents(250), 2);
        AddProduct(rs, "a100", "S1", Money::fromCents(199), 1);
        AddProduct(rs, "C300", "S2", Money::fromCents(1000), 1);
        AddProduct(rs, "d400", "S2", Money::parse("0.0125").value(), 2);
        rs.AddNew();
        rs.Fields("Product Code").setValue("E500");
        rs.Update();
    }
    db::Database d;
    db::Recordset rs;
};

TEST_F(StoreTest, OpenDatabaseNeverCreatesAndNamesWhatIsWrong) {
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "nofolder/products.mdb"); }), 3044);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(data + "missing.mdb"); }), 3024);
    EXPECT_FALSE(std::filesystem::exists(data + "missing.mdb"));
    testsupport::TempDir plain;
    testsupport::WriteBytes(plain.path() / "products.mdb", "not a database\r\n");
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(plain.str() + "/products.mdb"); }), 3049);
    // A shared name in a folder with a store opens the logical database, whatever the case.
    db::Database p = ws.OpenDatabase(data + "PRODUCTS.MDB");
    EXPECT_TRUE(p.isShared());
    EXPECT_FALSE(std::filesystem::exists(data + "products.mdb"));
    try {
        ws.OpenDatabase(data + "missing.mdb");
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.description(), "Couldn't find file '" + data + "missing.mdb'.");
    }
}

// Open descriptors of this process.
size_t OpenFds() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(StoreTest, ADamagedFileIsNamedAndEveryFailedOpenLetsGoOfIt) {
    const std::string damaged = std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f');
    testsupport::TempDir plain, store;
    testsupport::WriteBytes(plain.path() / "broken.mdb", damaged);
    testsupport::WriteBytes(store.path() / "store.db", damaged);
    struct Case { std::string open, file; } cases[] = {
        {plain.str() + "/broken.mdb", plain.str() + "/broken.mdb"},
        {store.str() + "/products.mdb", store.str() + "/store.db"},
    };
    for (const Case& c : cases) {
        (void)ErrorOf([&] { ws.OpenDatabase(c.open); });  // the first may load what stays loaded
        const size_t before = OpenFds();
        for (int i = 0; i < 20; ++i) {
            try {
                ws.OpenDatabase(c.open);
                ADD_FAILURE() << c.open << " opened";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), 3049) << c.open;
                EXPECT_EQ(e.description(), "Can't open database '" + c.file +
                                               "'. It may not be a database that your application recognizes, or "
                                               "the file may be corrupt.");
            }
        }
        EXPECT_EQ(OpenFds(), before) << c.open;
    }
}

// A name that holds no plain file (a FIFO, a link to a device) is refused naming the file and what may
// stand at it, never as a want of the system's file handles.
TEST_F(StoreTest, ANameHoldingNoPlainFileIsNamedWithWhatMayStandThere) {
    testsupport::TempDir plain;
    const std::string fifo = plain.str() + "/receipt.mdb", device = plain.str() + "/pkeys.mdb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", device);
    for (const std::string& name : {fifo, device}) {
        try {
            ws.OpenDatabase(name);
            ADD_FAILURE() << name << " opened";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3042);
            EXPECT_EQ(e.description(), "Couldn't open '" + name +
                                           "'. The name does not hold a plain file that this station may read and "
                                           "write: a FIFO or a device may stand at it, or its permissions may keep "
                                           "this station out.");
        }
    }
}

TEST_F(StoreTest, DamageMetByAStatementNamesTheFileNotTheStatement) {
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    {
        db::Database s = ws.OpenDatabase(scratch);
        for (int i = 0; i < 400; ++i)
            s.Execute("INSERT INTO [Work] ([Key], [Text]) VALUES (" + std::to_string(i) + ", '" +
                      std::string(40, 'x') + "')");
        s.Close();
    }
    // The last pages of rows are overwritten: the file opens, its rows cannot be read.
    std::string bytes = testsupport::ReadBytes(scratch);
    ASSERT_GT(bytes.size(), 6 * 4096u);
    for (size_t i = bytes.size() - 3 * 4096; i < bytes.size(); ++i) bytes[i] = '\x7f';
    testsupport::WriteBytes(scratch, bytes);
    db::Database s = ws.OpenDatabase(scratch);
    try {
        db::Recordset r = s.OpenRecordset("SELECT [Key], [Text] FROM [Work] WHERE [Key] > 5", db::dbOpenSnapshot);
        while (!r.Eof()) r.MoveNext();
        ADD_FAILURE() << "the rows were read";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3049);
        EXPECT_EQ(e.description(), "Can't open database '" + scratch +
                                       "'. It may not be a database that your application recognizes, or the file "
                                       "may be corrupt.");
    }
}

TEST_F(Products, SeekOnATextIndexIgnoresCaseAndFindsTheFirstOfRepeatingKeys) {
    rs.setIndex("Product Code");
    rs.Seek("=", {"A100"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "a100");
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::fromCents(199));
    rs.Seek("=", {"zzz"});
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "a100");  // the record stays

    rs.setIndex("SKU");
    rs.Seek("=", {"s2"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "B200");  // first added of the three
    rs.MoveNext();
    EXPECT_EQ(rs("Product Code").toText(), "C300");

    struct Case {
        const char* op;
        const char* key;
        const char* found;  // nullptr: no match
    } cases[] = {{">=", "S15", "B200"}, {">", "S1", "B200"}, {">=", "s1", "a100"}, {"<", "S2", "a100"},
                 {"<=", "S2", "d400"},  {"<", "S1", "E500"}, {">", "S2", nullptr}};
    for (const Case& c : cases) {
        rs.Seek(c.op, {c.key});
        EXPECT_EQ(rs.NoMatch(), c.found == nullptr) << c.op << c.key;
        if (c.found) {
            EXPECT_EQ(rs("Product Code").toText(), c.found) << c.op << c.key;
        }
    }

    rs.setIndex("Shelf Code");
    rs.Seek("=", {2, "D400"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "d400");
    rs.Seek(">=", {2});
    EXPECT_EQ(rs("Product Code").toText(), "B200");
    EXPECT_EQ(ErrorOf([&] { rs.setIndex("No Such"); }), 3800);
}

TEST_F(Products, MovesFollowTheIndexAndBookmarksSurvive) {
    rs.setIndex("SKU");
    std::vector<std::string> order;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) order.push_back(rs("Product Code").toText());
    // NULL first, then S1, then the S2 rows in the order they came.
    EXPECT_EQ(order, (std::vector<std::string>{"E500", "a100", "B200", "C300", "d400"}));
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3021);
    rs.MovePrevious();
    EXPECT_EQ(rs("Product Code").toText(), "d400");
    std::vector<std::string> back;
    for (; !rs.Bof(); rs.MovePrevious()) back.push_back(rs("Product Code").toText());
    EXPECT_EQ(back, (std::vector<std::string>{"d400", "C300", "B200", "a100", "E500"}));

    rs.Seek("=", {"S2"});
    std::string mark = rs.Bookmark();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs("Product Code").toText(), "d400");
    rs.setBookmark(mark);
    EXPECT_EQ(rs("Product Code").toText(), "B200");
    rs.Move(2);
    EXPECT_EQ(rs("Product Code").toText(), "d400");
    EXPECT_EQ(rs.RecordCount(), 5);
    rs.setAbsolutePosition(1);
    EXPECT_EQ(rs("Product Code").toText(), "a100");
    EXPECT_EQ(ErrorOf([&] { rs.setBookmark("not one"); }), 3159);

    db::Recordset c = rs.Clone();
    c.MoveLast();
    EXPECT_EQ(c("Product Code").toText(), "d400");
    EXPECT_EQ(rs("Product Code").toText(), "a100");
}

// An index a store made before it was part of the table's layout: made once with its definition, sought
// on as the table's own, and refused where it cannot be made.
TEST_F(Products, AnIndexAddedToAMadeTableIsMadeOnceAndSoughtOn) {
    rs.Close();
    d.Execute("UPDATE [product1] SET [Description One] = 'Item ' & [Product Code]");
    const db::IndexDef description{"Description", {{"Description One", false}}, false, false};
    EXPECT_TRUE(d.AddIndex("PRODUCT1", description));
    EXPECT_FALSE(d.AddIndex("product1", db::IndexDef{"DESCRIPTION", {{"SKU", false}}, false, false}));
    const db::TableDef t = d.TableDef("product1");
    ASSERT_EQ(t.indexes.size(), 4u);
    EXPECT_EQ(t.indexes[3].name, "Description");
    ASSERT_EQ(t.indexes[3].fields.size(), 1u);
    EXPECT_EQ(t.indexes[3].fields[0].name, "Description One");
    rs = d.OpenRecordset("product1", db::dbOpenTable);
    rs.setIndex("Description");
    rs.Seek(">=", {"item c"});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "C300");
    rs.MovePrevious();
    EXPECT_EQ(rs("Product Code").toText(), "B200");
    rs.Close();
    // Another station's open afterwards reads it too.
    db::Workspace other;
    db::Database o = other.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(o.TableDef("product1").indexes.size(), 4u);
    o.Close();

    EXPECT_EQ(ErrorOf([&] { d.AddIndex("no such table", description); }), 3078);
    ws.BeginTrans();
    EXPECT_EQ(ErrorOf([&] { d.AddIndex("product1", db::IndexDef{"Price", {{"Standard Price", false}}, false, false}); }),
              3003);
    ws.Rollback();
    EXPECT_EQ(d.TableDef("product1").indexes.size(), 4u);
}

// A row key asked for as a column of its own reads as the key, and finds its row again.
TEST_F(Products, ARowKeyAskedForAsAColumnReadsAsTheKey) {
    db::Recordset key =
        d.OpenRecordset("SELECT TOP 1 rowid FROM [product1] WHERE [Product Code] = ? ORDER BY rowid", {"c300"},
                        db::dbOpenSnapshot);
    ASSERT_FALSE(key.Eof());
    const int64_t k = key.Fields(0).Value().toInt64();
    EXPECT_EQ(k, 3);
    db::Recordset row = d.OpenRecordset("SELECT [Product Code] FROM [product1] WHERE rowid > ? ORDER BY rowid",
                                        {db::Variant(static_cast<long long>(k))}, db::dbOpenSnapshot);
    ASSERT_FALSE(row.Eof());
    EXPECT_EQ(row("Product Code").toText(), "d400");
}

TEST_F(Products, EditBufferUpdateCancelAndDelete) {
    rs.setIndex("Product Code");
    rs.Seek("=", {"C300"});
    rs.Edit();
    rs.Fields("Description One").setValue("Widget");
    EXPECT_EQ(rs.EditMode(), db::dbEditInProgress);
    rs.CancelUpdate();
    EXPECT_TRUE(rs("Description One").IsNull());
    rs.Edit();
    rs.Fields("Description One").setValue("Widget");
    rs.Update();
    EXPECT_EQ(rs("Description One").toText(), "Widget");
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Description One").setValue("x"); }), 3020);

    rs.AddNew();
    rs.Fields("Product Code").setValue("c300");  // a duplicate in another case
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3022);
    rs.CancelUpdate();
    rs.AddNew();
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3314);  // Product Code is required
    rs.CancelUpdate();

    rs.Seek("=", {"C300"});
    rs.Delete();
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Product Code").Value(); }), 3167);
    rs.MoveNext();
    EXPECT_EQ(rs("Product Code").toText(), "d400");
    EXPECT_EQ(rs.RecordCount(), 4);
}

// SeekAndSet writes the one row that Seek "=" with the same keys lands on, and no other: the first of
// repeating keys, a Null key's row, the first row of a partial key; a key no row has writes nothing. The
// values stand as the field keeps them, and the current record is read again as it stands.
TEST_F(Products, SeekAndSetWritesTheRecordSeekFindsAndNoOther) {
    // Every row's written fields, by code.
    const auto rows = [&] {
        std::map<std::string, std::vector<db::Variant>> out;
        db::Recordset all = d.OpenRecordset(
            "SELECT [Product Code], [Standard Price], [Description One], [Weight] FROM [product1]", db::dbOpenSnapshot);
        for (; !all.Eof(); all.MoveNext())
            out[all("Product Code").toText()] = {all("Standard Price"), all("Description One"), all("Weight")};
        return out;
    };
    const std::vector<std::string> fieldsRead = {"Standard Price", "Description One", "Weight"};
    struct Case {
        const char* index;
        std::vector<db::Variant> keys;
        const char* field;
        db::Variant value;
        const char* written;  // nullptr: no row
    } cases[] = {
        {"Product Code", {"A100"}, "Standard Price", Money::parse("9.25").value(), "a100"},  // a unique key, any case
        {"SKU", {"s2"}, "Standard Price", Money::parse("3.755").value(), "B200"},  // the first of three
        {"SKU", {db::Variant()}, "Description One", "No SKU", "E500"},
        {"Shelf Code", {2}, "Weight", 0.1, "B200"},  // the first of the leading field's rows in index order
        {"Shelf Code", {2, "D400"}, "Standard Price", Money::parse("-0.0001").value(), "d400"},
        {"Product Code", {"zzz"}, "Standard Price", Money::fromCents(1), nullptr},
        {"Product Code", {std::string(40, 'A')}, "Standard Price", Money::fromCents(1), nullptr},  // longer than the field
        {"SKU", {"S3"}, "Description One", "Nowhere", nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.index) + " " + c.field + " " + (c.written ? c.written : "none");
        rs.setIndex(c.index);
        rs.Seek("=", c.keys);
        ASSERT_EQ(rs.NoMatch(), c.written == nullptr) << name;
        if (c.written) {
            ASSERT_EQ(rs("Product Code").toText(), c.written) << name;
        }
        auto expected = rows();
        if (c.written) {
            const size_t at = size_t(std::find(fieldsRead.begin(), fieldsRead.end(), c.field) - fieldsRead.begin());
            expected[c.written][at] = c.value;
        }
        EXPECT_EQ(rs.SeekAndSet(c.keys, {{c.field, c.value}}), c.written != nullptr) << name;
        const auto now = rows();
        for (const auto& [code, values] : expected) {
            EXPECT_EQ(now.at(code), values) << name << ": " << code;
        }
        if (c.written) {
            EXPECT_EQ(rs(c.field), c.value) << name << ": the current record as it stands";
        }
    }
    // As the field keeps them: four decimals exact.
    rs.setIndex("Product Code");
    rs.Seek("=", {"a100"});
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::fromCents(925));
    rs.Seek("=", {"B200"});
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::parse("3.755").value());

    // Every value is checked before anything is written.
    EXPECT_EQ(ErrorOf([&] { rs.SeekAndSet({"C300"}, {{"Standard Price", 7}, {"Description One", std::string(31, 'x')}}); }),
              3163);
    EXPECT_EQ(ErrorOf([&] { rs.SeekAndSet({"C300"}, {{"No Such", 7}}); }), 3265);
    EXPECT_EQ(ErrorOf([&] { rs.SeekAndSet({"C300"}, {{"Standard Price", "seven"}}); }), 3421);
    rs.Seek("=", {"C300"});
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::fromCents(1000));
    rs.setIndex("");
    EXPECT_EQ(ErrorOf([&] { rs.SeekAndSet({"C300"}, {{"Standard Price", 7}}); }), 3019);

    // A table without a key of its own names its current row by the values held for it: written here,
    // the row holds them again, and its Edit still finds it.
    const std::string scratch = data + "scratch.mdb";
    db::CreateDatabaseFile(scratch, dbtest::Scratch());
    db::Database s = ws.OpenDatabase(scratch);
    db::Recordset w = s.OpenRecordset("Work", db::dbOpenTable);
    for (const auto& [key, text] : {std::pair{1, "a"}, {2, "b"}, {2, "c"}}) {
        w.AddNew();
        w.Fields("Key").setValue(key);
        w.Fields("Text").setValue(text);
        w.Update();
    }
    w.setIndex("Key");
    w.Seek("=", {2});
    ASSERT_EQ(w("Text").toText(), "b");
    EXPECT_TRUE(w.SeekAndSet({2}, {{"Text", "z"}}));
    EXPECT_EQ(w("Text").toText(), "z");
    w.Edit();
    w.Fields("Text").setValue("y");
    w.Update();
    EXPECT_FALSE(w.SeekAndSet({3}, {{"Text", "x"}}));
    std::vector<std::string> texts;
    for (db::Recordset all = s.OpenRecordset("SELECT [Text] FROM [Work] ORDER BY [Text]", db::dbOpenSnapshot); !all.Eof();
         all.MoveNext())
        texts.push_back(all("Text").toText());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "c", "y"}));
}

TEST_F(Products, TypesNullsAndSizesOnEveryWrite) {
    rs.setIndex("Product Code");
    rs.Seek("=", {"a100"});
    rs.Edit();
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Description One").setValue(std::string(31, 'x')); }), 3163);
    rs.Fields("Description One").setValue(std::string(30, 'x'));
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Tax Code").setValue("abc"); }), 3421);
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Shelf").setValue(300); }), 3421);
    rs.Fields("SKU").setValue("");
    rs.Fields("Notes").setValue(db::Variant());
    rs.Fields("Food Stamp").setValue(true);
    rs.Fields("Last Sold").setValue("12-13-2026");
    rs.Fields("Standard Price").setValue(Money::parse("12.3456").value());
    rs.Update();

    EXPECT_EQ(rs("SKU").kind(), db::VarKind::Text);
    EXPECT_EQ(rs("SKU").toText(), "");
    EXPECT_TRUE(rs("Notes").IsNull());
    EXPECT_EQ(rs("Food Stamp").kind(), db::VarKind::Boolean);
    EXPECT_EQ(rs("Food Stamp").toInt(), -1);
    EXPECT_EQ(rs("Last Sold").kind(), db::VarKind::Date);
    EXPECT_EQ(rs("Last Sold").toDate(), rt::MakeDate(2026, 12, 13));
    EXPECT_EQ(rs("Standard Price").kind(), db::VarKind::Currency);
    EXPECT_EQ(rs("Standard Price").toMoney(), Money::parse("12.3456").value());

    // SQL writes meet the same checks, and dates and Yes/No values written as text and numbers are kept
    // as dates and -1/0.
    d.Execute("UPDATE [product1] SET [Last Sold] = '1/2/2027', [Food Stamp] = 1 WHERE [Product Code] = 'C300'");
    rs.Seek("=", {"C300"});
    EXPECT_EQ(rs("Last Sold").toDate(), rt::MakeDate(2027, 1, 2));
    EXPECT_EQ(rs("Food Stamp").toInt(), -1);
    EXPECT_EQ(ErrorOf([&] { d.Execute("UPDATE [product1] SET [Description One] = '" + std::string(31, 'y') + "'"); }), 3163);
    EXPECT_EQ(ErrorOf([&] { d.Execute("UPDATE [product1] SET [Tax Code] = 40000", db::dbFailOnError); }), 3421);
    EXPECT_EQ(ErrorOf([&] { d.Execute("UPDATE [product1] SET [Last Sold] = 'someday'"); }), 3421);
    EXPECT_EQ(ErrorOf([&] {
                  d.Execute("UPDATE [product1] SET [Description One] = '" + std::string(31, 'y') + "'", db::dbTypedByUser);
              }),
              3421);
    // All or nothing: no row took the long text.
    db::Recordset q = d.OpenRecordset("SELECT count(*) AS n FROM [product1] WHERE Len([Description One]) > 30",
                                      db::dbOpenSnapshot);
    EXPECT_EQ(q("n").toLong(), 0);

    db::Recordset n = d.OpenRecordset("SELECT count(*) AS n FROM [product1] WHERE [SKU] IS NULL", db::dbOpenSnapshot);
    EXPECT_EQ(n("n").toLong(), 1);  // E500 only: a100's "" is not NULL
    db::Recordset e = d.OpenRecordset("SELECT count(*) AS n FROM [product1] WHERE [SKU] = ''", db::dbOpenSnapshot);
    EXPECT_EQ(e("n").toLong(), 1);

    db::TableDef def = d.TableDef("PRODUCT1");
    EXPECT_EQ(def.fields[2].name, "Description One");
    EXPECT_EQ(rs.Fields("Description One").Size(), 30);
    EXPECT_EQ(rs.Fields(3).Type(), db::FieldType::Currency);
    EXPECT_EQ(rs.Fields("standard price").Name(), "Standard Price");
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Nope"); }), 3265);
    EXPECT_EQ(ErrorOf([&] { d.TableDef("Nope"); }), 3265);
}

TEST_F(Products, DynasetsOverOneTableUpdateAndSnapshotsDoNot) {
    db::Recordset dy =
        d.OpenRecordset("SELECT [Product Code], [Standard Price] FROM [product1] WHERE [SKU] = 's2' ORDER BY [Product Code] DESC");
    EXPECT_TRUE(dy.Updatable());
    EXPECT_EQ(dy.RecordCount(), 3);
    EXPECT_EQ(dy("Product Code").toText(), "d400");
    dy.MoveNext();
    dy.Edit();
    dy.Fields("Standard Price").setValue(Money::fromWhole(11));
    dy.Update();
    dy.AddNew();
    dy.Fields("Product Code").setValue("F600");
    dy.Update();
    EXPECT_EQ(dy.RecordCount(), 4);
    dy.setBookmark(dy.LastModified());
    EXPECT_EQ(dy("Product Code").toText(), "F600");
    // A column under the key's name, which the sort then names, leaves it the table's rows.
    db::Recordset renamed = d.OpenRecordset(
        "SELECT [SKU] AS [Product Code], [Standard Price] FROM [product1] WHERE [SKU] = 's2' ORDER BY [Product Code]");
    EXPECT_TRUE(renamed.Updatable());
    EXPECT_EQ(renamed.RecordCount(), 3);

    dy.FindFirst("[Product Code] = 'b200'");
    ASSERT_FALSE(dy.NoMatch());
    EXPECT_EQ(dy("Product Code").toText(), "B200");
    dy.FindPrevious("[Standard Price] > 5");
    ASSERT_FALSE(dy.NoMatch());
    EXPECT_EQ(dy("Product Code").toText(), "C300");
    EXPECT_EQ(dy("Standard Price").toMoney(), Money::fromWhole(11));
    dy.Delete();
    dy.MoveNext();
    EXPECT_EQ(dy("Product Code").toText(), "B200");

    db::Recordset snap = d.OpenRecordset(
        "SELECT p.[Product Code], q.[Qty A] FROM [product1] AS p LEFT JOIN [product2] AS q ON p.[Product Code] = q.[Product Code] ORDER BY p.[Product Code]");
    EXPECT_FALSE(snap.Updatable());
    EXPECT_EQ(ErrorOf([&] { snap.Edit(); }), 3027);
    snap.FindFirst("[Product Code] = 'E500'");
    ASSERT_FALSE(snap.NoMatch());
    EXPECT_EQ(snap.AbsolutePosition(), 3);
    snap.FindNext("[Product Code] = 'E500'");
    EXPECT_TRUE(snap.NoMatch());

    rs.setIndex("Product Code");
    rs.FindFirst("[Standard Price] > 2");
    EXPECT_EQ(rs("Product Code").toText(), "B200");
    rs.FindNext("[Standard Price] > 2");  // C300 is gone
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs("Product Code").toText(), "B200");
    rs.FindLast("[Standard Price] < 2");
    EXPECT_EQ(rs("Product Code").toText(), "d400");
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("[No Such Field] = 1"); }), 3070);

    db::Recordset empty = d.OpenRecordset("SELECT * FROM [product2]", db::dbOpenDynaset);
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_EQ(ErrorOf([&] { empty.MoveFirst(); }), 3021);
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset("SELECT * FROM [product1]", db::dbOpenTable); }), 3219);
}

// A record whose key the dynaset itself changed is still its record: moved away from and back onto, gone
// to by its bookmark or by LastModified, and written again.
TEST_F(Products, ARecordWhoseKeyTheDynasetChangedStaysItsRecord) {
    db::Recordset dy = d.OpenRecordset("SELECT [Product Code], [SKU] FROM [product1] ORDER BY [Product Code]");
    dy.FindFirst("[Product Code] = 'C300'");
    ASSERT_FALSE(dy.NoMatch());
    dy.Edit();
    dy.Fields("Product Code").setValue("C301");
    dy.Update();
    const std::string mark = dy.Bookmark();
    dy.MoveNext();
    dy.MovePrevious();
    EXPECT_EQ(dy("Product Code").toText(), "C301");
    dy.MoveFirst();
    dy.setBookmark(mark);
    EXPECT_EQ(dy("Product Code").toText(), "C301");
    dy.MoveLast();
    dy.setBookmark(dy.LastModified());
    dy.Edit();
    dy.Fields("SKU").setValue("S9");
    dy.Update();
    db::Recordset c = d.OpenRecordset("SELECT [SKU] FROM [product1] WHERE [Product Code] = 'C301'");
    EXPECT_EQ(c("SKU").toText(), "S9");
}

// A query of one table gives its rows in the order the whole statement walks them (the table's own
// order, an index that holds every column it names, or the index of its sort with rows of one value in
// the order of the index's further fields and then as they were added), whichever way its keys are read.
TEST_F(Products, AQueryOfOneTableKeepsTheOrderOfItsWholeStatement) {
    struct Case {
        const char* sql;
        const char* codes;
        bool fileOnly;  // an index walked for its columns: a server walks the table
    };
    const Case cases[] = {
        {"SELECT [Product Code], [SKU], [Standard Price] FROM [product1]", "B200 a100 C300 d400 E500", false},
        {"SELECT * FROM [product1] WHERE [Standard Price] > 1", "B200 a100 C300", false},
        {"SELECT [Product Code], [SKU] FROM [product1] WHERE [SKU] = 'S2'", "B200 C300 d400", false},
        {"SELECT TOP 3 [Product Code], [Description One] FROM [product1]", "B200 a100 C300", false},
        // The code alone is held by both the code's index and the shelf's: the file walks the shelf's.
        {"SELECT [Product Code] FROM [product1]", "E500 a100 C300 B200 d400", true},
        {"SELECT [Product Code], [Standard Price] FROM [product1] ORDER BY [SKU]", "E500 a100 B200 C300 d400", true},
        {"SELECT [Product Code], [Notes] FROM [product1] WHERE [Tax Code] IS NULL OR [Weight] IS NULL ORDER BY [SKU] DESC",
         "d400 C300 B200 a100 E500", true},
        {"SELECT [Product Code], [Standard Price] FROM [product1] ORDER BY [Shelf]", "E500 a100 C300 B200 d400", true},
        {"SELECT [Product Code], [Standard Price] FROM [product1] ORDER BY [Shelf] DESC, [Product Code] DESC",
         "d400 B200 C300 a100 E500", true},
    };
    for (const Case& c : cases) {
        if (c.fileOnly && testsupport::OnServerStore()) continue;
        for (int type : {db::dbOpenDynaset, db::dbOpenSnapshot}) {
            db::Recordset q = d.OpenRecordset(c.sql, type);
            std::string codes;
            for (; !q.Eof(); q.MoveNext()) codes += (codes.empty() ? "" : " ") + q("Product Code").toText();
            EXPECT_EQ(codes, c.codes) << c.sql;
            q.MoveLast();
            EXPECT_EQ(q.AbsolutePosition() + 1, q.RecordCount()) << c.sql;
        }
    }
}

TEST_F(Products, ForEachRowHandsOverEachRowOnceTypedAsItsFieldAndStopsWhereItsCallerThrows) {
    std::vector<std::string> codes;
    Money sum;
    d.ForEachRow("SELECT [Product Code], [Standard Price] AS Price, [Shelf] + 1 FROM [product1] WHERE [SKU] = ? "
                 "ORDER BY [Standard Price]",
                 {db::Variant(std::string("S2"))}, [&](const db::QueryRow& r) {
                     ASSERT_EQ(r.FieldCount(), 3);
                     codes.push_back(r("product code").toText());
                     EXPECT_EQ(r[1].kind(), db::VarKind::Currency);
                     sum += r("Price").toMoney();
                     EXPECT_EQ(ErrorOf([&] { r("Standard Price"); }), 3265);
                 });
    EXPECT_EQ(codes, (std::vector<std::string>{"d400", "B200", "C300"}));
    EXPECT_EQ(sum, Money::parse("12.5125").value());  // to the ten-thousandth, as stored

    int seen = 0;
    EXPECT_EQ(ErrorOf([&] {
                  d.ForEachRow("SELECT [Product Code] FROM [product1]", {}, [&](const db::QueryRow&) {
                      if (++seen == 2) throw rt::RuntimeError(3021, "stop");
                  });
              }),
              3021);
    EXPECT_EQ(seen, 2);
    // The read let go of the table: a write and a second read go through.
    d.Execute("DELETE FROM [product1] WHERE [Product Code] = 'E500'");
    seen = 0;
    d.ForEachRow("SELECT [Product Code] FROM [product1]", {}, [&](const db::QueryRow&) { ++seen; });
    EXPECT_EQ(seen, 4);
    d.ForEachRow("SELECT * FROM [product2]", {}, [&](const db::QueryRow&) { ++seen; });
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(ErrorOf([&] { d.ForEachRow("DELETE FROM [product1]", {}, [](const db::QueryRow&) {}); }), 3027);
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(ErrorOf([&] { d.ForEachRow("SELECT * FROM [product1] WHERE [SKU] = ?", {}, [](const db::QueryRow&) {}); }),
              3061);
}

// The run's statement is the connection's, kept for the next run: whatever the caller's code does
// meanwhile (the same query again, more statements than the connection keeps) never resets it or lets it
// go under the loop.
TEST_F(Products, ForEachRowRunsOnWhileItsCallerRunsTheSameQueryAndManyOthers) {
    const std::string query = "SELECT [Product Code] FROM [product1] ORDER BY [Product Code]";
    const std::vector<std::string> all{"a100", "B200", "C300", "d400", "E500"};
    std::vector<std::string> outer, inner;
    for (int run = 0; run < 2; ++run) {
        outer.clear();
        inner.clear();
        d.ForEachRow(query, {}, [&](const db::QueryRow& r) {
            outer.push_back(r[0].toText());
            if (outer.size() != 2) return;
            d.ForEachRow(query, {}, [&](const db::QueryRow& again) { inner.push_back(again[0].toText()); });
            // Texts told apart by their column's name, each a statement of its own.
            for (int shelf = 0; shelf < 300; ++shelf)
                d.ForEachRow("SELECT [Product Code] AS [Column" + std::to_string(shelf) +
                                 "] FROM [product1] WHERE [Shelf] = ?",
                             {db::Variant(shelf)}, [](const db::QueryRow&) {});
            db::Recordset seek = d.OpenRecordset("product1", db::dbOpenTable);
            seek.setIndex("Product Code");
            for (int shelf = 0; shelf < 300; ++shelf)
                (void)d.OpenRecordset(
                    "SELECT [SKU] AS [Column" + std::to_string(shelf) + "] FROM [product1] WHERE [Shelf] = ?",
                    {db::Variant(shelf)}, db::dbOpenSnapshot);
        });
        EXPECT_EQ(outer, all) << run;
        EXPECT_EQ(inner, all) << run;
    }
}

// A read's rows are those of its run as it began, whatever its caller writes between them, inside a
// transaction or not; the writes stand after it.
TEST_F(Products, AReadHandsOverTheRowsOfItsStartWhileItsCallerWritesBetweenThem) {
    const std::string query = "SELECT [Product Code] FROM [product1] ORDER BY [Description One], [Product Code]";
    auto codes = [&] {
        std::vector<std::string> all;
        d.ForEachRow(query, {}, [&](const db::QueryRow& r) { all.push_back(r[0].toText()); });
        return all;
    };
    const struct {
        bool inTransaction;
        const char* insert;
        const char* remove;
        std::vector<std::string> read, after;
    } cases[] = {
        {false, "A050", "E500", {"a100", "B200", "C300", "d400", "E500"}, {"A050", "a100", "B200", "C300", "d400"}},
        {true, "A060", "A050", {"A050", "a100", "B200", "C300", "d400"}, {"A060", "a100", "B200", "C300", "d400"}},
    };
    for (const auto& c : cases) {
        if (c.inTransaction) ws.BeginTrans();
        std::vector<std::string> read;
        d.ForEachRow(query, {}, [&](const db::QueryRow& r) {
            read.push_back(r[0].toText());
            if (read.size() != 2) return;
            d.Execute("INSERT INTO [product1] ([Product Code]) VALUES (?)", {db::Variant(std::string(c.insert))});
            d.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant(std::string(c.remove))});
        });
        if (c.inTransaction) ws.CommitTrans();
        EXPECT_EQ(read, c.read) << c.insert;
        EXPECT_EQ(codes(), c.after) << c.insert;
    }
}

// A row that fails ends the read with its error, after the rows before it that the engine handed over
// (SQLite reaches it row by row; the server may compute every row before it sends one), and the database
// serves the next statement.
TEST_F(Products, ARowThatFailsEndsTheReadWithItsErrorAndTheDatabaseGoesOn) {
    std::vector<std::string> read;
    EXPECT_EQ(ErrorOf([&] {
                  d.ForEachRow("SELECT [Product Code], [Standard Price], 10 / ([Shelf] - 1) FROM [product1]", {},
                               [&](const db::QueryRow& r) { read.push_back(r[0].toText() + " " + r[2].toText()); });
              }),
              11);
    EXPECT_LE(read.size(), 1u);
    if (!read.empty()) EXPECT_EQ(read[0], "B200 10");
    int rows = 0;
    d.ForEachRow("SELECT [Product Code] FROM [product1]", {}, [&](const db::QueryRow&) { ++rows; });
    EXPECT_EQ(rows, 5);
    d.Execute("DELETE FROM [product1] WHERE [Shelf] = 1");
    EXPECT_EQ(rs.RecordCount(), 3);
}

TEST_F(StoreTest, SqlIsConfinedToItsLogicalDatabase) {
    db::Database c = ws.OpenDatabase(data + "customer.mdb");
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    EXPECT_EQ(ErrorOf([&] { c.Execute("DELETE FROM [product1]"); }), 3078);
    EXPECT_EQ(ErrorOf([&] { c.OpenRecordset("SELECT * FROM [product1]"); }), 3078);
    EXPECT_EQ(ErrorOf([&] { c.OpenRecordset("product1"); }), 3078);
    EXPECT_EQ(ErrorOf([&] {
                  c.OpenRecordset("SELECT count(*) FROM customer WHERE EXISTS (SELECT 1 FROM product2)");
              }),
              3078);
    EXPECT_EQ(ErrorOf([&] { c.OpenRecordset("SELECT * FROM [sqlite_master]"); }), 3078);
    EXPECT_EQ(ErrorOf([&] { c.Execute("UPDATE [customer] SET [Balance] = 1; DELETE FROM [customer]"); }), 3142);
    for (const char* typed : {"PRAGMA writable_schema = 1", "ATTACH DATABASE 'x.db' AS x", "DETACH DATABASE main"})
        EXPECT_NE(ErrorOf([&] { c.Execute(typed, db::dbTypedByUser); }), 0) << typed;
    // A record source typed by a user runs no write of its own; a view of one table's rows edits them by
    // key, any other view reads only.
    c.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES ('C1', 'Smith')");
    db::Recordset q = c.OpenRecordset("SELECT * FROM [customer]", db::dbOpenDynaset, db::dbTypedByUser);
    EXPECT_TRUE(q.Updatable());
    EXPECT_EQ(q("Balance").toMoney(), Money());  // the field's default
    for (const char* view : {"SELECT DISTINCT [Last Name] FROM [customer]",
                             "SELECT COUNT(*) AS n FROM [customer]", "SELECT [Balance] + 1 AS b FROM [customer]"})
        EXPECT_FALSE(c.OpenRecordset(view, db::dbOpenDynaset, db::dbTypedByUser).Updatable()) << view;
    EXPECT_NE(ErrorOf([&] { c.OpenRecordset("DELETE FROM [customer]", db::dbOpenDynaset, db::dbTypedByUser); }), 0);
    EXPECT_EQ(c.RecordsAffected(), 1);
    p.Execute("INSERT INTO [product1] ([Product Code]) VALUES ('X')");
}

TEST_F(StoreTest, TransactionsCoverEveryDatabaseOfTheWorkspace) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Database h = ws.OpenDatabase(data + "history.mdb");
    db::CreateDatabaseFile(data + "scratch.mdb", dbtest::Scratch());
    db::Database s = ws.OpenDatabase(data + "scratch.mdb");
    auto count = [&](db::Database& db, const std::string& table) {
        return db.OpenRecordset("SELECT count(*) AS n FROM [" + table + "]", db::dbOpenSnapshot)("n").toLong();
    };
    EXPECT_FALSE(db::InAnyTransaction());
    ws.BeginTrans();
    EXPECT_TRUE(db::InAnyTransaction());
    EXPECT_EQ(ErrorOf([&] { ws.BeginTrans(); }), 3003);
    p.Execute("INSERT INTO [product1] ([Product Code]) VALUES ('T1')");
    db::Recordset hr = h.OpenRecordset("History");
    hr.AddNew();
    hr.Fields("Transaction Number").setValue("000001");
    hr.Update();
    s.Execute("INSERT INTO [Work] ([Key]) VALUES (1)");
    ws.Rollback();
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_EQ(count(p, "product1"), 0);
    EXPECT_EQ(count(h, "History"), 0);
    EXPECT_EQ(count(s, "Work"), 0);
    ws.BeginTrans();
    p.Execute("INSERT INTO [product1] ([Product Code]) VALUES ('T1')");
    s.Execute("INSERT INTO [Work] ([Key]) VALUES (1)");
    ws.CommitTrans();
    EXPECT_EQ(count(p, "product1"), 1);
    EXPECT_EQ(count(s, "Work"), 1);
    EXPECT_EQ(ErrorOf([&] { ws.CommitTrans(); }), 3034);
    s.Close();
    EXPECT_EQ(ErrorOf([&] { s.Execute("DELETE FROM [Work]"); }), 3420);
}

// The write seam tells each write's place and whether it runs inside a transaction of its connection:
// a database's writes before a transaction, inside it, and after its commit.
std::vector<std::pair<unsigned, bool>>* g_seen = nullptr;
void SeeWrite(db::seam::Write, const db::seam::Site& site) {
    if (g_seen) g_seen->emplace_back(site.line, site.inTransaction);
}

TEST_F(StoreTest, TheWriteSeamTellsWhetherEachWriteRunsInsideATransaction) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset rs = p.OpenRecordset("product1", db::dbOpenTable);
    std::vector<std::pair<unsigned, bool>> seen;
    g_seen = &seen;
    db::seam::SetWriteWatcher(&SeeWrite);
    struct Off {
        ~Off() {
            db::seam::SetWriteWatcher(nullptr);
            g_seen = nullptr;
        }
    } off;
    const unsigned at = __LINE__;
    p.Execute("INSERT INTO [product1] ([Product Code]) VALUES ('T1')");  // at + 1
    ws.BeginTrans();
    rs.AddNew();                                                           // at + 3
    rs.Fields("Product Code").setValue("T2");
    rs.Update();                                                           // at + 5
    p.Execute("UPDATE [product1] SET [SKU] = 'X'");                      // at + 6
    ws.CommitTrans();
    p.Execute("DELETE FROM [product1] WHERE [Product Code] = 'T1'");     // at + 8
    const std::vector<std::pair<unsigned, bool>> expected = {
        {at + 1, false}, {at + 3, true}, {at + 5, true}, {at + 6, true}, {at + 8, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(StoreTest, ReadOnlyOpensAndEarlyBeginTrans) {
    {
        db::Database r = ws.OpenDatabase(data + "customer.mdb", false, true);
        EXPECT_EQ(ErrorOf([&] { r.Execute("DELETE FROM [customer]"); }), 3027);
        db::Recordset rs = r.OpenRecordset("customer");
        EXPECT_FALSE(rs.Updatable());
        EXPECT_EQ(ErrorOf([&] { rs.AddNew(); }), 3027);
    }
    // BeginTrans before any database is open has nothing to lock: it fails when asked, and leaves no
    // transaction behind for a later write to slip out of.
    EXPECT_EQ(ErrorOf([&] { ws.BeginTrans(); }), 3219);
    EXPECT_FALSE(ws.InTransaction());
    EXPECT_FALSE(db::InAnyTransaction());
    db::Database c = ws.OpenDatabase(data + "customer.mdb");
    EXPECT_EQ(ErrorOf([&] { ws.Rollback(); }), 3034);
    ws.BeginTrans();
    c.Execute("INSERT INTO [customer] ([Customer Code]) VALUES ('Z1')");
    ws.Rollback();
    EXPECT_EQ(c.OpenRecordset("customer").RecordCount(), 0);
    db::DBEngine::Idle(db::dbRefreshCache);
    EXPECT_EQ(ErrorOf([] { db::DBEngine::Workspaces(1); }), 3265);
}

// Another station: records one row of products in a transaction of its own, with a short bound, and says
// "recorded" or the error it met.
POS_TEST_CHILD(engine_other_station) {
    db::RegisterSharedDatabases(dbtest::Catalogue());
    db::SetWaitBounds(std::chrono::milliseconds(200), std::chrono::milliseconds(200));
    db::Workspace ws;
    try {
        db::Database p = ws.OpenDatabase(args[0] + "products.mdb");
        ws.BeginTrans();
        p.Execute("INSERT INTO [product2] ([Product Code]) VALUES (?)", {"OTHER"});
        ws.CommitTrans();
        testsupport::ChildSay("recorded");
    } catch (const rt::RuntimeError& e) {
        testsupport::ChildSay("err " + std::to_string(e.number()));
    }
    return 0;
}

TEST_F(StoreTest, ManyRecordsetsStayOpenWithoutHoldingTheStore) {
    db::Database p = ws.OpenDatabase(data + "products.mdb");
    db::Recordset t = p.OpenRecordset("product1");
    for (int i = 0; i < 50; ++i) AddProduct(t, "P" + std::to_string(i), "S", Money::fromWhole(i));
    std::vector<db::Recordset> open;
    for (int i = 0; i < 2000; ++i) open.push_back(p.OpenRecordset(i % 2 ? "product1" : "SELECT * FROM product1"));
    // Another station records while they are open, without waiting for them.
    db::SetWaitBounds(std::chrono::milliseconds(200), std::chrono::milliseconds(200));
    testsupport::Child other("engine_other_station", {data});
    EXPECT_EQ(other.readLine(), "recorded");
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(open.back().RecordCount(), 50);
    EXPECT_EQ(p.OpenRecordset("product2").RecordCount(), 1);
}

// Another program may leave text in its code page, or bytes, in a text field: it reads as Windows-1252
// text, UTF-8 in memory like every other text.
TEST_F(StoreTest, TextThatIsNotUtf8ReadsAsWindows1252) {
    const std::string path = data + "scratch.mdb";
    db::CreateDatabaseFile(path, dbtest::Scratch());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA ignore_check_constraints = ON;"
                           "INSERT INTO [Work] VALUES (1, 'Caf' || char(233));"  // stored as UTF-8 by SQLite
                           "INSERT INTO [Work] VALUES (2, CAST(X'436166E9' AS TEXT));"
                           "INSERT INTO [Work] VALUES (3, X'80205072696365');"
                           "INSERT INTO [Work] VALUES (4, X'');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    db::Database d = ws.OpenDatabase(path);
    db::Recordset rs = d.OpenRecordset("SELECT [Text] FROM [Work] ORDER BY [Key]", db::dbOpenSnapshot);
    std::vector<std::string> texts;
    for (; !rs.Eof(); rs.MoveNext()) texts.push_back(rs("Text").toText());
    EXPECT_EQ(texts, (std::vector<std::string>{"Caf\u00e9", "Caf\u00e9", "\u20ac Price", ""}));
    d.Close();
}

// A row without a key of its own is written only where it still holds what was read, compared with the
// values as the file holds them: a date in another form than the layer writes, a text in another code page
// and bytes in a text field read as other values, and the row is still written and deleted.
TEST_F(StoreTest, ARowWithoutAKeyHoldingValuesInAnotherFormIsWrittenAndDeleted) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data + "store.db").c_str(), &other), SQLITE_OK);
    // The file's triggers name the layer's function (not called for these values).
    sqlite3_create_function(
        other, "pos_store_date", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_value(c, v[0]); }, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(other,
                           "INSERT INTO [Transaction Log] VALUES ('one', '2026-12-13T00:00:00');"
                           "INSERT INTO [Transaction Log] VALUES (CAST(X'436166E9' AS TEXT), '2026-12-13 10:30:00.5');"
                           "INSERT INTO [Transaction Log] VALUES (X'80205072696365', '2026-12-14');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    db::Database d = ws.OpenDatabase(data + "taction.mdb");
    db::Recordset t = d.OpenRecordset("Transaction Log", db::dbOpenTable);
    t.Edit();
    t.Fields("Transaction Number").setValue(std::string("first"));
    t.Update();
    for (t.MoveNext(); !t.Eof(); t.MoveNext()) {
        t.Edit();
        t.Fields("Transaction Date").setValue(rt::MakeDate(2026, 12, 15));
        t.Update();
    }
    db::Recordset q = d.OpenRecordset("SELECT * FROM [Transaction Log]", db::dbOpenDynaset);
    std::vector<std::string> rows;
    for (; !q.Eof(); q.MoveNext()) rows.push_back(q("Transaction Number").toText() + " " + rt::ToIso(q("Transaction Date").toDate()));
    EXPECT_EQ(rows, (std::vector<std::string>{"first 2026-12-13", "Caf\u00e9 2026-12-15", "\u20ac Price 2026-12-15"}));
    for (q.MoveFirst(); !q.Eof(); q.MoveNext()) q.Delete();
    EXPECT_EQ(d.OpenRecordset("SELECT COUNT(*) FROM [Transaction Log]").Fields(0).Value().toLong(), 0);
    d.Close();
}

TEST(Variant, KindsAndConversions) {
    EXPECT_TRUE(db::Variant().IsNull());
    EXPECT_FALSE(db::Variant("") .IsNull());
    EXPECT_NE(db::Variant(), db::Variant(""));
    EXPECT_EQ(db::Variant(" 42 ").toLong(), 42);
    EXPECT_EQ(db::Variant(2.5).toLong(), 2);  // half to even
    EXPECT_EQ(db::Variant(3.5).toInt(), 4);
    EXPECT_EQ(ErrorOf([] { db::Variant("abc").toLong(); }), 13);
    EXPECT_EQ(ErrorOf([] { db::Variant(70000).toInt(); }), 6);
    EXPECT_EQ(ErrorOf([] { db::Variant().toText(); }), 94);
    EXPECT_EQ(db::Variant(true).toText(), "True");
    EXPECT_EQ(db::Variant(Money::parse("1.50").value()).toText(), "1.5");
    EXPECT_EQ(db::Variant(rt::MakeDate(2026, 3, 7)).toText(), "3/7/2026");
    EXPECT_EQ(db::Variant("3/7/2026").toDate(), rt::MakeDate(2026, 3, 7));
    EXPECT_EQ(db::Variant(0.1).toMoney(), Money::parse("0.1").value());
    EXPECT_EQ(db::Variant(Money::fromWhole(2)), db::Variant(2));
    EXPECT_EQ(db::Variant().textOr(""), "");
}

}  // namespace

namespace {

// A statement's failure never names the engine's own tables, functions or row keys; a path, a user or a
// machine is named as it is, whatever it holds.
TEST(EngineNames, AMessageNamesNoneOfTheEnginesOwnRecords) {
    const struct {
        int number;
        const char* arg;
        const char* text;
    } cases[] = {
        {3078, "sqlite_master",
         "The query reaches the database's own records, which no query may use (a SELECT ... INTO would make a "
         "table)."},
        {3078, "~pos_tables",
         "The query reaches the database's own records, which no query may use (a SELECT ... INTO would make a "
         "table)."},
        {3078, "Nowhere",
         "The database engine cannot find the input table or query 'Nowhere'. Make sure it exists and that its "
         "name is spelled correctly."},
        {3000, "function pos_fn.pos_like(integer, text) does not exist",
         "Reserved error (function the database's own records(integer, text) does not exist); there is no message "
         "for this error."},
        {3075, "SELECT \"~rowid\" FROM x",
         "Syntax error (missing operator) in query expression 'SELECT \"the database's own records\" FROM x'."},
        {3024, "/srv/pos_data/~pos_x.mdb", "Couldn't find file '/srv/pos_data/~pos_x.mdb'."},
    };
    for (const auto& c : cases) EXPECT_EQ(db::ErrorText(c.number, c.arg), c.text) << c.arg;
}

// The codes of the rows from the first to the last and from the last back to the first.
std::vector<std::string> CodesForward(db::Recordset& rs) {
    std::vector<std::string> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs("Product Code").toText());
    return out;
}
std::vector<std::string> CodesBack(db::Recordset& rs) {
    std::vector<std::string> out;
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious()) out.push_back(rs("Product Code").toText());
    std::reverse(out.begin(), out.end());
    return out;
}

void SetText(db::Recordset& table, const std::string& code, const char* field, const db::Variant& value) {
    table.setIndex("Product Code");
    table.Seek("=", {code});
    ASSERT_FALSE(table.NoMatch()) << code;
    table.Edit();
    table.Fields(field).setValue(value);
    table.Update();
}


// A table-type recordset in the order of one field, with an index (SKU) and without (Description One):
// Nulls first going up, rows of one value in the table's order (turned round going down); moves either
// way, positions set and read, bookmarks; no Seek without an index.
TEST_F(Products, AFieldsOrderWithOrWithoutAnIndexReadsEveryRowInItsPlace) {
    SetText(rs, "B200", "Description One", "pear");
    SetText(rs, "a100", "Description One", "Apple");
    SetText(rs, "C300", "Description One", "apple");
    SetText(rs, "d400", "Description One", "Banana");
    struct Case {
        const char* field;
        bool descending;
        std::vector<std::string> codes;
    } cases[] = {
        {"SKU", false, {"E500", "a100", "B200", "C300", "d400"}},
        {"SKU", true, {"d400", "C300", "B200", "a100", "E500"}},
        {"Description One", false, {"E500", "a100", "C300", "d400", "B200"}},
        {"Description One", true, {"B200", "d400", "C300", "a100", "E500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.descending ? " descending" : ""));
        db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
        t.setOrder(c.field, c.descending);
        EXPECT_EQ(t("Product Code").toText(), c.codes.front());
        EXPECT_EQ(t.Index(), "");
        EXPECT_EQ(CodesForward(t), c.codes);
        EXPECT_EQ(CodesBack(t), c.codes);
        EXPECT_EQ(t.RecordCount(), 5);
        for (int64_t p : {3, 0, 4, 1, 2, 3, 4, 0}) {
            t.setAbsolutePosition(p);
            EXPECT_EQ(t("Product Code").toText(), c.codes[static_cast<size_t>(p)]) << p;
            EXPECT_EQ(t.AbsolutePosition(), p);
        }
        EXPECT_EQ(ErrorOf([&] { t.setAbsolutePosition(5); }), 3001);
        t.setAbsolutePosition(2);
        const std::string mark = t.Bookmark();
        t.MoveFirst();
        t.setBookmark(mark);
        EXPECT_EQ(t("Product Code").toText(), c.codes[2]);
        EXPECT_EQ(t.AbsolutePosition(), 2);
        t.MoveNext();
        EXPECT_EQ(t("Product Code").toText(), c.codes[3]);
        EXPECT_EQ(ErrorOf([&] { t.Seek("=", {"S2"}); }), 3019);
        // An index put in its place walks that index.
        t.setIndex("Product Code");
        EXPECT_EQ(CodesForward(t), (std::vector<std::string>{"a100", "B200", "C300", "d400", "E500"}));
    }
    EXPECT_EQ(ErrorOf([&] { rs.setOrder("No Such Field", false); }), 3265);
}

// Walking rows in the order of a field and writing that field moves each row to another place: every
// row is still come to once, none passed over and none twice, going up or down, with or without an index.
TEST_F(Products, AWalkThatEditsTheOrderedFieldComesToEveryRowOnce) {
    for (const char* field : {"SKU", "Description One"})
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::string(field) + (descending ? " descending" : ""));
            db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
            t.setOrder(field, descending);
            std::vector<std::string> seen;
            int n = 0;
            for (t.MoveFirst(); !t.Eof() && seen.size() < 20; t.MoveNext()) {
                seen.push_back(t("Product Code").toText());
                t.Edit();
                // Alternately to the far end of the walk and back before its start.
                ++n;
                t.Fields(field).setValue(std::string(n % 2 ? "Z" : "A") + std::to_string(n));
                t.Update();
            }
            std::vector<std::string> sorted = seen;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<std::string>{"B200", "C300", "E500", "a100", "d400"}));
            // A new walk from the first row sees the rows where they stand now.
            EXPECT_EQ(CodesForward(t).size(), 5u);
        }
}

// Rows read by position in the table's own order: a table whose row ids run without a gap is read at its
// row ids, one with gaps (a row deleted) by counting; both land on the row at the position.
TEST_F(Products, PositionsInTheTablesOwnOrderHoldWithAndWithoutGaps) {
    db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
    const std::vector<std::string> all{"B200", "a100", "C300", "d400", "E500"};
    EXPECT_EQ(t.RecordCount(), 5);
    for (int64_t p : {3, 1, 4, 0, 2}) {
        t.setAbsolutePosition(p);
        EXPECT_EQ(t("Product Code").toText(), all[static_cast<size_t>(p)]) << p;
        EXPECT_EQ(t.AbsolutePosition(), p);
    }
    SetText(rs, "a100", "SKU", "S1");
    rs.Seek("=", {"a100"});
    rs.Delete();
    const std::vector<std::string> rest{"B200", "C300", "d400", "E500"};
    EXPECT_EQ(t.RecordCount(), 4);
    for (int64_t p : {3, 1, 0, 2}) {
        t.setAbsolutePosition(p);
        EXPECT_EQ(t("Product Code").toText(), rest[static_cast<size_t>(p)]) << p;
        EXPECT_EQ(t.AbsolutePosition(), p);
    }
    EXPECT_EQ(ErrorOf([&] { t.setAbsolutePosition(4); }), 3001);
}

// Once the rows are counted apart, a position far from the rows read is found by key from the mark of
// the order before it and a few rows on, not by counting every row before it: in the table's own order
// with gaps in its row ids, through an index of texts, and in a field's order either way (repeating
// values, a Null). The row at each position is the one a walk from the first row comes to, and so are its
// neighbours; a far position costs the engine no more work than a near one. After a row is deleted here
// the marks no longer serve, and positions are still exact.
TEST_F(Products, AFarPositionIsReadByKeyFromAMarkOfItsOrderWhateverGapsTheRowIdsHave) {
    struct Every {
        int64_t before = db::testing::SetPositionMarkEvery(16);
        ~Every() { db::testing::SetPositionMarkEvery(before); }
    } every;
    ws.BeginTrans();
    for (int i = 0; i < 1200; ++i)
        AddProduct(rs, "P" + std::to_string(10000 + i), "K" + std::to_string(5000 - i % 700), Money::fromCents(i));
    ws.CommitTrans();
    d.Execute("DELETE FROM [product1] WHERE [Product Code] >= 'P10300' AND [Product Code] < 'P10400'");
    d.Execute("DELETE FROM [product1] WHERE [Product Code] >= 'P10700' AND [Product Code] < 'P10711'");
    struct Case {
        const char* index;
        const char* field;
        bool descending;
    } cases[] = {{"", "", false}, {"Product Code", "", false}, {"", "SKU", false}, {"", "SKU", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + c.field + (c.descending ? " descending" : ""));
        db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
        if (*c.index) t.setIndex(c.index);
        if (*c.field) t.setOrder(c.field, c.descending);
        std::vector<std::string> walk, bookmarks;
        for (t.MoveFirst(); !t.Eof(); t.MoveNext()) {
            walk.push_back(t("Product Code").toText());
            bookmarks.push_back(t.Bookmark());
        }
        ASSERT_GT(walk.size(), 1080u);  // (one row fewer for each case before)
        const int64_t last = static_cast<int64_t>(walk.size()) - 1;
        db::RowCount count(t, [] {});
        ASSERT_EQ(count.result(), last + 1);
        while (!count.marked()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto at = [&](int64_t p) {
            t.MoveFirst();
            return db::testing::EngineSteps(t, [&] { t.setAbsolutePosition(p); });
        };
        const int64_t near = at(230), far = at(last - 13);
        if (near >= 0) {
            EXPECT_LT(far, 2 * near) << "near " << near << ", far " << far;
        }
        for (int64_t p : {last - 13, int64_t(230), last, int64_t(17), int64_t(511), int64_t(600)}) {
            t.MoveFirst();
            t.setAbsolutePosition(p);
            const size_t i = static_cast<size_t>(p);
            EXPECT_EQ(t("Product Code").toText(), walk[i]) << p;
            EXPECT_EQ(t.AbsolutePosition(), p);
            t.MovePrevious();
            EXPECT_EQ(t("Product Code").toText(), walk[i - 1]) << p;
            t.MoveNext();
            t.MoveNext();
            if (p == last) {
                EXPECT_TRUE(t.Eof());
            } else {
                EXPECT_EQ(t("Product Code").toText(), walk[i + 1]) << p;
            }
        }
        // The row whose SKU is Null (first in the field's order, last descending) is told where the walk
        // came to it, and so are rows either side of it.
        const int64_t nullRow = std::find(walk.begin(), walk.end(), "E500") - walk.begin();
        ASSERT_LT(nullRow, last + 1);
        for (const int64_t p : {nullRow, std::max<int64_t>(nullRow - 1, 0), std::min(nullRow + 1, last)}) {
            t.setBookmark(bookmarks[static_cast<size_t>(p)]);
            EXPECT_EQ(t.AbsolutePosition(), p);
            EXPECT_EQ(t("Product Code").toText(), walk[static_cast<size_t>(p)]);
        }
        d.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {walk[500]});
        walk.erase(walk.begin() + 500);
        t.MoveFirst();
        t.setAbsolutePosition(800);
        EXPECT_EQ(t("Product Code").toText(), walk[800]);
        EXPECT_EQ(t.AbsolutePosition(), 800);
    }
}

// This station counts a table of 1,205 rows (and marks its positions apart); another workspace (another
// station) deletes P10300 to P10399. A position set afterwards lands on the row that is there now, and the
// position of the row this station stands on is told as it is now, in the table's own order (row ids
// without a gap before the delete), through an index and in a field's order.
TEST_F(Products, PositionsHoldAfterAnotherStationDeletesRows) {
    struct Every {
        int64_t before = db::testing::SetPositionMarkEvery(16);
        ~Every() { db::testing::SetPositionMarkEvery(before); }
    } every;
    struct Case {
        const char* index;
        const char* field;
    } cases[] = {{"", ""}, {"Product Code", ""}, {"", "SKU"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + c.field);
        // Row ids without a gap.
        d.Execute("DELETE FROM [product1]");
        ws.BeginTrans();
        for (int i = 0; i < 1205; ++i)
            AddProduct(rs, "P" + std::to_string(10000 + i), "K" + std::to_string(21204 - i), Money::fromCents(i));
        ws.CommitTrans();
        db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
        if (*c.index) t.setIndex(c.index);
        if (*c.field) t.setOrder(c.field, false);
        std::vector<std::string> walk;
        for (t.MoveFirst(); !t.Eof(); t.MoveNext()) walk.push_back(t("Product Code").toText());
        ASSERT_EQ(walk.size(), 1205u);
        ASSERT_EQ(t.RecordCount(), 1205);
        db::RowCount count(t, [] {});
        ASSERT_EQ(count.result(), 1205);
        while (!count.marked()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        t.setAbsolutePosition(700);
        ASSERT_EQ(t("Product Code").toText(), walk[700]);
        const std::string standing = walk[700];
        // Another station deletes a hundred rows that come before both positions, in every order here.
        {
            db::Workspace other;
            db::Database od = other.OpenDatabase(data + "products.mdb");
            od.Execute("DELETE FROM [product1] WHERE [Product Code] >= 'P10300' AND [Product Code] < 'P10400'");
            od.Close();
        }
        std::vector<std::string> now;
        for (const std::string& code : walk)
            if (code < "P10300" || code >= "P10400") now.push_back(code);
        const int64_t at = std::find(now.begin(), now.end(), standing) - now.begin();
        EXPECT_EQ(t("Product Code").toText(), standing);
        EXPECT_EQ(t.AbsolutePosition(), at);
        t.setAbsolutePosition(500);
        EXPECT_EQ(t("Product Code").toText(), now[500]);
        EXPECT_EQ(t.AbsolutePosition(), 500);
        t.setAbsolutePosition(1100);
        EXPECT_EQ(t("Product Code").toText(), now[1100]);
        EXPECT_EQ(ErrorOf([&] { t.setAbsolutePosition(1105); }), 3001);
    }
}

// A walk that reads 40 rows a statement (setWalkRows), in the table's own order and through an index,
// while another station writes: after the first batch (P10000 to P10039) it deletes a row already walked
// (P10010) and one not read yet (P10050), and adds one past the last row read (P10100) and one before it
// in the code's order (P10020x); inside the second batch (read at P10040) it deletes P10045, which that
// batch holds as it stood. Every write goes through at once (nothing is held open between or after
// the batches), and the walk gives each row once: no deleted row it had not read, the added rows where
// they fall after the rows read. Set back to a row a step (at P10060), the walk reads the store as it is
// at its next step: P10061, deleted then, is not come to.
TEST_F(Products, AWalkInBatchesSeesAnotherStationsWritesBetweenItsBatches) {
    struct Case {
        const char* index;
        std::vector<std::string> tail;  // the rows after P10099
    } cases[] = {{"", {"P10100", "P10020x"}}, {"Product Code", {"P10100"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        d.Execute("DELETE FROM [product1]");
        ws.BeginTrans();
        for (int i = 0; i < 100; ++i) AddProduct(rs, "P" + std::to_string(10000 + i), "K", Money::fromCents(i));
        ws.CommitTrans();
        db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
        if (*c.index) t.setIndex(c.index);
        t.setWalkRows(40);
        EXPECT_EQ(t.WalkRows(), 40);
        db::Workspace other;
        db::Database od = other.OpenDatabase(data + "products.mdb");
        std::vector<std::string> walked;
        for (t.MoveFirst(); !t.Eof(); t.MoveNext()) {
            walked.push_back(t("Product Code").toText());
            if (walked.back() == "P10039") {
                od.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant("P10010")});
                od.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant("P10050")});
                db::Recordset add = od.OpenRecordset("product1", db::dbOpenTable);
                AddProduct(add, "P10100", "K", Money::fromCents(1));
                AddProduct(add, "P10020x", "K", Money::fromCents(1));
            }
            if (walked.back() == "P10040")
                od.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant("P10045")});
            if (walked.back() == "P10060") {
                // Back to the default: the rows read ahead go, and the next step reads the store as it is.
                t.setWalkRows(1);
                EXPECT_EQ(t.WalkRows(), 1);
                od.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant("P10061")});
            }
        }
        std::vector<std::string> expected;
        for (int i = 0; i < 100; ++i)
            if (i != 50 && i != 61) expected.push_back("P" + std::to_string(10000 + i));
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        // (as one text each: a difference shows where it lies)
        const auto joined = [](const std::vector<std::string>& v) {
            std::string all;
            for (const std::string& code : v) all += code + " ";
            return all;
        };
        EXPECT_EQ(joined(walked), joined(expected));
        od.Close();
    }
}

// The grid counts a table apart (db::RowCount) and asks the position of the row a search found: in the
// table's own order that position is told from the row ids where they have no gap, and else counted from
// the nearer end of the table, reading about as many rows as lie between (not the whole table, which a
// count "before" that also looked for a Null row id read). The count taken apart holds only while the
// store is as it was: after another station deletes rows every position is as they are now.
TEST_F(Products, APositionCountedApartIsToldFromTheRowIdsOrTheNearerEndAndHoldsAfterAnotherStationsWrite) {
    ws.BeginTrans();
    for (int i = 0; i < 1200; ++i)
        AddProduct(rs, "P" + std::to_string(10000 + i), "K" + std::to_string(i), Money::fromCents(i));
    ws.CommitTrans();
    for (const bool gaps : {false, true}) {
        SCOPED_TRACE(gaps ? "with gaps" : "without gaps");
        if (gaps) d.Execute("DELETE FROM [product1] WHERE [Product Code] >= 'P10300' AND [Product Code] < 'P10400'");
        db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
        std::vector<std::string> codes, marks;
        for (t.MoveFirst(); !t.Eof(); t.MoveNext()) {
            codes.push_back(t("Product Code").toText());
            marks.push_back(t.Bookmark());
        }
        const int64_t rows = static_cast<int64_t>(codes.size());
        ASSERT_GT(rows, 1000);
        db::RowCount count(t, [] {});
        ASSERT_EQ(count.result(), rows);
        // The 10th row from the end, the 20th from the start, and the last.
        for (const int64_t p : {rows - 10, int64_t(19), rows - 1}) {
            SCOPED_TRACE(p);
            t.setBookmark(marks[static_cast<size_t>(p)]);
            int64_t told = -1;
            const int64_t steps = db::testing::EngineSteps(t, [&] { told = t.AbsolutePosition(); });
            EXPECT_EQ(told, p);
            EXPECT_EQ(t("Product Code").toText(), codes[static_cast<size_t>(p)]);
            if (steps >= 0) {
                EXPECT_LE(steps, 400);
            }
        }
        // Another station deletes 20 rows before it, and the last row.
        t.setBookmark(marks[static_cast<size_t>(rows - 10)]);
        {
            db::Workspace other;
            db::Database od = other.OpenDatabase(data + "products.mdb");
            od.Execute("DELETE FROM [product1] WHERE [Product Code] >= ? AND [Product Code] <= ?",
                       {codes[600], codes[619]});
            od.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {codes.back()});
            od.Close();
        }
        EXPECT_EQ(t("Product Code").toText(), codes[static_cast<size_t>(rows - 10)]);
        EXPECT_EQ(t.AbsolutePosition(), rows - 10 - 20);
        t.setBookmark(marks[static_cast<size_t>(rows - 2)]);
        EXPECT_EQ(t.AbsolutePosition(), rows - 2 - 20);
        t.setAbsolutePosition(rows - 22);
        EXPECT_EQ(t("Product Code").toText(), codes[static_cast<size_t>(rows - 2)]);
        EXPECT_EQ(ErrorOf([&] { t.setAbsolutePosition(rows - 21); }), 3001);
    }
    // Rows this station deleted in a transaction still open are not in a count taken apart meanwhile:
    // positions are told as this station sees the rows.
    db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
    std::vector<std::string> marks;
    for (t.MoveFirst(); !t.Eof(); t.MoveNext()) marks.push_back(t.Bookmark());
    const int64_t rows = static_cast<int64_t>(marks.size());
    ws.BeginTrans();
    d.Execute("DELETE FROM [product1] WHERE [Product Code] >= 'P10010' AND [Product Code] < 'P10015'");
    {
        db::RowCount count(t, [] {});
        count.result();
        t.setBookmark(marks[static_cast<size_t>(rows - 10)]);
        EXPECT_EQ(t.AbsolutePosition(), rows - 10 - 5);
    }
    ws.Rollback();
}

// A search anywhere in a text field ("*...*", every row tried) is asked its stop check while it reads
// the rows, and a stop ends it with the stop's number.
TEST_F(Products, ASearchAnywhereInATextStopsAtItsStopCheck) {
    using namespace std::chrono_literals;
    struct Every {
        std::chrono::milliseconds before = db::testing::SetStopCheckEvery(0ms);
        ~Every() { db::testing::SetStopCheckEvery(before); }
    } every;
    ws.BeginTrans();
    for (int i = 0; i < 6000; ++i)
        AddProduct(rs, "P" + std::to_string(10000 + i), "K" + std::to_string(i), Money::fromCents(i));
    ws.CommitTrans();
    db::Recordset t = d.OpenRecordset("product1", db::dbOpenTable);
    int asked = 0;
    {
        db::QueryStopCheck stop([&] {
            ++asked;
            return false;
        });
        t.FindFirst("[SKU] LIKE ?", {"*k5999*"}, db::dbTypedByUser);
    }
    ASSERT_FALSE(t.NoMatch());
    EXPECT_EQ(t("Product Code").toText(), "P15999");
    EXPECT_GE(asked, 2);
    asked = 0;
    {
        db::QueryStopCheck stop([&] { return ++asked >= 2; });
        EXPECT_EQ(ErrorOf([&] { t.FindFirst("[SKU] LIKE ?", {"*k5999*"}, db::dbTypedByUser); }),
                  db::err::kQueryStopped);
    }
    EXPECT_EQ(asked, 2);
}

// A search for a plain start of a text ("[SKU] LIKE ?" with "ab*") finds what the same search finds
// row by row, in every case of the letters, never a character beyond ASCII taken for one within it, and
// not only texts: a binary value the field holds is matched as its text.
TEST_F(Products, ASearchForTheStartOfATextFindsTheSameRowsAsARowByRowSearch) {
    const std::vector<std::pair<std::string, std::string>> skus{
        {"P01", "abz"}, {"P02", "AB"},  {"P03", "a_b"},  {"P04", "ab\xC3\xA9"},
        {"P05", "az"},  {"P06", "\xC3\x81" "b"}, {"P07", "Ab_x"}, {"P08", "ab["},
    };
    for (const auto& [code, sku] : skus) AddProduct(rs, code, sku, Money::fromCents(100));
    const auto found = [&](db::Recordset& r, const std::string& pattern) {
        std::vector<std::string> codes;
        r.FindFirst("[SKU] LIKE ?", {pattern}, db::dbTypedByUser);
        while (!r.NoMatch() && codes.size() < 20) {
            codes.push_back(r("Product Code").toText());
            r.FindNext("[SKU] LIKE ?", {pattern}, db::dbTypedByUser);
        }
        return codes;
    };
    struct Case {
        std::string pattern;
        std::vector<std::string> codes;
    } cases[] = {
        {"ab*", {"P01", "P02", "P04", "P07", "P08"}},
        {"AB*", {"P01", "P02", "P04", "P07", "P08"}},
        {"A_*", {"P03"}},
        {"a*", {"P01", "P02", "P03", "P04", "P05", "P07", "P08"}},
        {"S*", {"B200", "a100", "C300", "d400"}},
        {"\xC3\xA1*", {"P06"}},
        {"ab\xC3\x89*", {"P04"}},
        {"z*", {}},
        {"*b*", {"P01", "P02", "P03", "P04", "P06", "P07", "P08"}},
    };
    db::Recordset table = d.OpenRecordset("product1", db::dbOpenTable);
    db::Recordset rows = d.OpenRecordset("SELECT * FROM [product1]", db::dbOpenDynaset);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(found(table, c.pattern), c.codes);
        EXPECT_EQ(found(rows, c.pattern), c.codes);
    }
    // A binary value in the text field (where the engine keeps one as it was given).
    bool binary = false;
    try {
        d.Execute("UPDATE [product1] SET [SKU] = ? WHERE [Product Code] = 'P05'", {db::Variant(db::Bytes{"abq"})});
        binary = true;
    } catch (const rt::RuntimeError&) {
    }
    if (binary) {
        // Found where its text starts so (as SQLite keeps it), by both ways alike.
        db::Recordset kept = d.OpenRecordset("SELECT [SKU] FROM [product1] WHERE [Product Code] = 'P05'",
                                             db::dbOpenSnapshot);
        std::vector<std::string> codes{"P01", "P02", "P04", "P07", "P08"};
        if (kept("SKU").toText() == "abq") codes.insert(codes.begin() + 3, "P05");
        db::Recordset again = d.OpenRecordset("product1", db::dbOpenTable);
        db::Recordset againRows = d.OpenRecordset("SELECT * FROM [product1]", db::dbOpenDynaset);
        EXPECT_EQ(found(again, "ab*"), codes);
        EXPECT_EQ(found(againRows, "ab*"), codes);
    }
}

}  // namespace
