// Made stores, through the database layer: the empty store of a new installation, the sample store, a
// station's folder, and the rule that a folder holding a store is never touched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "store/catalogue.h"
#include "store/maker.h"
#include "store/passwords.h"
#include "store/samplepictures.h"
#include "store/sample.h"
#include "tests/store/longest.h"
#include "tests/store/olderstore.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using db::Variant;

// Opens stores again through the database layer to check what the maker laid, and checks its
// refusals, its recovery after a kill, its command-line program, the password hashes and the
// sample pictures. The fixture copies one empty and one sample store for its whole suite, so its
// tests share files and a test that adds rows has to take them out again. Tests that make, damage
// or refuse a folder work in a temporary folder of their own. Where structure is compared, the
// catalogue is the expected side.
std::string In(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

// One made empty store and one made sample store, shared by the tests that only read them: copies of
// what the maker made once for this test program.
class Stores : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the copying is not repeated for each test.
    // Each copy must come to lie in a posdata folder under its root, because Empty() and Sample()
    // add that name.
    static void SetUpTestSuite() {
        emptyRoot_ = new testsupport::TempDir();
        sampleRoot_ = new testsupport::TempDir();
        testsupport::CopyStore(testsupport::StoreKind::Empty, emptyRoot_->path());
        testsupport::CopyStore(testsupport::StoreKind::SampleAsMade, sampleRoot_->path());
    }
    // Runs after the last test. The tests keep their workspaces and databases as locals, so none
    // of them is still open when the folders go.
    static void TearDownTestSuite() {
        delete emptyRoot_;
        delete sampleRoot_;
    }
    // The data folder, not the root above it: folders such as images and archives lie beside
    // posdata and are reached through the parent path.
    static std::string Empty() { return emptyRoot_->str() + "/posdata"; }
    static std::string Sample() { return sampleRoot_->str() + "/posdata"; }

    // Pointers, so that the folders are made and removed by the suite's set-up and tear-down and
    // not while the program's static objects are built or destroyed.
    static testsupport::TempDir* emptyRoot_;
    static testsupport::TempDir* sampleRoot_;
};
testsupport::TempDir* Stores::emptyRoot_ = nullptr;
testsupport::TempDir* Stores::sampleRoot_ = nullptr;

// Fields are compared by position, so their order counts. Indexes are looked up by name, so theirs
// does not, but the fields inside an index are again compared by position. A failed ASSERT returns
// from this helper only; the test that called it goes on with its next table.
void ExpectSameTable(const db::TableDef& made, const db::TableDef& want) {
    SCOPED_TRACE(want.name);
    EXPECT_EQ(made.name, want.name);
    ASSERT_EQ(made.fields.size(), want.fields.size());
    for (size_t i = 0; i < want.fields.size(); ++i) {
        const auto& m = made.fields[i];
        const auto& w = want.fields[i];
        EXPECT_EQ(m.name, w.name) << "field " << i;
        EXPECT_EQ(m.type, w.type) << w.name;
        // A size is compared for text fields alone, so a difference in the size of another type
        // passes unnoticed here.
        if (w.type == db::FieldType::Text) {
            EXPECT_EQ(m.size, w.size) << w.name;
        }
        EXPECT_EQ(m.required, w.required) << w.name;
    }
    // With equal counts and every wanted name found below, a made table cannot hide an extra
    // index.
    ASSERT_EQ(made.indexes.size(), want.indexes.size());
    for (const auto& w : want.indexes) {
        const db::IndexDef* m = store::FindIndex(made, w.name);
        // Fatal because m is dereferenced in the lines that follow.
        ASSERT_NE(m, nullptr) << w.name;
        EXPECT_EQ(m->unique, w.unique) << w.name;
        EXPECT_EQ(m->primary, w.primary) << w.name;
        ASSERT_EQ(m->fields.size(), w.fields.size()) << w.name;
        for (size_t i = 0; i < w.fields.size(); ++i) EXPECT_EQ(m->fields[i].name, w.fields[i].name) << w.name;
    }
}

TEST_F(Stores, HoldExactlyTheCataloguedTablesFieldsAndIndexes) {
    for (const std::string& folder : {Empty(), Sample()}) {
        db::Workspace ws;
        for (const auto& def : store::Catalogue()) {
            db::Database d = ws.OpenDatabase(In(folder, def.fileName));
            EXPECT_EQ(d.isShared(), def.shared) << def.fileName;
            std::vector<db::TableDef> tables = d.TableDefs();
            // The loop below asks only for the catalogued names, so this count is what catches a
            // table too many.
            ASSERT_EQ(tables.size(), def.tables.size()) << def.fileName;
            for (const auto& want : def.tables) ExpectSameTable(d.TableDef(want.name), want);
            d.Close();
        }
    }
}

// Runs on the empty copy and on the store the build laid. In DAO's argument order the false and
// true passed to OpenDatabase mean not exclusive and read-only, which suits a store that is read
// where it lies.
void ExpectTheTablesTheProgramsOpen(const std::string& folder) {
    store::RegisterWithLayer();
    // Pools the names from all the shared databases, so the check below says that a table exists
    // somewhere in the store, not in which database.
    std::set<std::string> tables;
    db::Workspace ws;
    for (const auto& def : store::SharedDatabases()) {
        db::Database d = ws.OpenDatabase(In(folder, def.fileName), false, true);
        for (const auto& t : d.TableDefs()) tables.insert(t.name);
    }
    for (const char* t : {"product1", "product2", "Kits", "customer", "receive", "layaway", "Rent", "employee",
                          "Gift", "History", "serialno", "taxexempt", "OpenTran", "Drawers", "QBImport", "sales",
                          "Transaction Log", "Receipt", "PaidOut", "PO", "vendor", "info", "consign", "POSQuery"}) {
        EXPECT_TRUE(tables.count(t)) << t;
    }
    db::Database products = ws.OpenDatabase(In(folder, suite::fn::Products), false, true);
    db::Recordset p1 = products.OpenRecordset("product1");
    for (const char* f : {"Product Code", "SKU", "Description One", "Kitted/Carry Along", "Standard Price",
                          "Inventory Qty", "Bulk Brkdwn Qty", "Promotional O/R"}) {
        // Asking for the field by name proves that it is there; comparing Name() also pins the
        // spelling that the layer reports.
        EXPECT_EQ(p1.Fields(f).Name(), f);
    }
    db::Database sales = ws.OpenDatabase(In(folder, suite::fn::Sales), false, true);
    // Counts in the query itself, so a single row comes back and its field n holds the number of
    // sales rows.
    EXPECT_EQ(sales.OpenRecordset("SELECT count(*) AS n FROM [sales]", db::dbOpenSnapshot)("n").toLong(),
              store::kSalesRows);
}

TEST_F(Stores, HoldTheTablesTheProgramsOpen) { ExpectTheTablesTheProgramsOpen(Empty()); }

// The build lays the sample store beside the programs; it holds the same tables, read where it lies.
TEST(BuiltStore, SampleStoreBesideTheProgramsHoldsTheTablesTheProgramsOpen) {
    // Stops here with the folder's path in the message when the build laid no store, before
    // anything tries to open it.
    ASSERT_TRUE(fs::exists(In(BUILT_DATA_DIR, "store.db"))) << BUILT_DATA_DIR;
    ExpectTheTablesTheProgramsOpen(BUILT_DATA_DIR);
}

TEST_F(Stores, SalesTotalsHaveRowsZeroTo117AtZero) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(Empty(), suite::fn::Sales));
    db::Recordset rs = d.OpenRecordset("sales", db::dbOpenTable);
    // The index gives the walk its order. Without it the rows could come in another order and the
    // comparison with the running number would mean nothing.
    rs.setIndex("Record");
    int expected = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++expected) {
        EXPECT_EQ(rs("Record").toLong(), expected);
        EXPECT_EQ(rs("Current").toMoney(), Money());
        // The fallback is 1 and not 0, so a Null in December comes out as 1 and fails; only a
        // stored zero passes.
        EXPECT_EQ(rs("December").moneyOr(Money::fromWhole(1)), Money());
    }
    // The counter starts at 0 and goes up once a row, so after a last record of 117 it stands at
    // 118. An empty table fails here, although the loop body never ran.
    EXPECT_EQ(expected, store::kSalesRows);
}

TEST_F(Stores, ProductKeysHoldRowsOneTo603) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(Empty(), suite::fn::PKeys));
    EXPECT_FALSE(d.isShared());
    db::Recordset rs = d.OpenRecordset("Programmable Key Matrix", db::dbOpenTable);
    rs.setIndex("Number");
    EXPECT_EQ(rs.RecordCount(), store::kProductKeyRows);
    // Takes both ends and the borders between: 24 and 25 are the last page key and the first
    // product key, 27 and 28 the end of page 0 and the start of page 1, 76 begins page 3, and 580
    // begins page 24.
    for (int n : {1, 24, 25, 27, 28, 76, 580, 603}) {
        rs.Seek("=", {Variant(n)});
        ASSERT_FALSE(rs.NoMatch()) << n;
        // The empty fallback lets Null and an empty text both count as an unused key.
        EXPECT_EQ(rs("Key Label").textOr(""), "");
        EXPECT_EQ(rs("icon").textOr(""), "");
        EXPECT_EQ(rs("Product Code").textOr(""), "");
    }
    // One past the last row. With the row count above, this shows that the numbering does not run
    // on.
    rs.Seek("=", {Variant(604)});
    EXPECT_TRUE(rs.NoMatch());
}

// Numbers 1 to 24 are the page keys of page 0 and 25 to 27 its three product keys; from 28 on each
// page has 24 keys. So 99 is 71 past 28, and 71 / 24 is 2 with 23 left over, which gives page 3,
// key 24.
TEST(KeyPositions, NameThePageAndTheKey) {
    EXPECT_EQ(store::detail::KeyPosition(1), "Page 0, key for page 1");
    EXPECT_EQ(store::detail::KeyPosition(24), "Page 0, key for page 24");
    EXPECT_EQ(store::detail::KeyPosition(27), "Page 0, product key 3");
    EXPECT_EQ(store::detail::KeyPosition(28), "Page 1, key 1");
    EXPECT_EQ(store::detail::KeyPosition(76), "Page 3, key 1");
    EXPECT_EQ(store::detail::KeyPosition(99), "Page 3, key 24");
    EXPECT_EQ(store::detail::KeyPosition(603), "Page 24, key 24");
}

TEST_F(Stores, ScratchDatabaseHoldsWorking) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(Empty(), suite::fn::InvData));
    db::Recordset rs = d.OpenRecordset("working", db::dbOpenTable);
    rs.setIndex("Item Number");
    // Holds only while no other test leaves rows in this shared copy.
    EXPECT_EQ(rs.RecordCount(), 0);
    // The same code twice is two rows.
    for (int i = 0; i < 2; ++i) {
        rs.AddNew();
        rs.Fields("Item Number").setValue(Variant("1001"));
        rs.Fields("External Qty").setValue(Variant(Money::fromWhole(3)));
        rs.Update();
    }
    // Two rows under one code show that the index on Item Number is not unique.
    EXPECT_EQ(rs.RecordCount(), 2);
    // Empties the table again for the other tests of the suite. In DAO the option makes a failing
    // delete raise an error where it would otherwise pass quietly.
    d.Execute("DELETE from [working]", db::dbFailOnError);
}

TEST_F(Stores, LayMarkersAndFoldersButNoSettingsFiles) {
    fs::path data = Empty();
    // The folders checked below are siblings of the data folder, so they are looked for one level
    // up.
    fs::path root = data.parent_path();
    // This marker must have content, while net.id only has to exist.
    EXPECT_GT(fs::file_size(data / "server.ini"), 0u);
    EXPECT_TRUE(fs::exists(data / "net.id"));
    for (const char* f : {"archives", "posbakup", "Backup", "reports", "images"}) {
        EXPECT_TRUE(fs::is_directory(root / f)) << f;
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.insert(e.path().filename().string());
    // The store, the two standalone databases, the two markers and the lock files the layer keeps
    // beside its databases; no work folder is left behind, and no settings file is written.
    for (const std::string& n : names) {
        EXPECT_EQ(n.find(".work-"), std::string::npos) << n;
        EXPECT_EQ(n.find(".tvy"), std::string::npos) << n;
    }
    // Asks only that these names are present, so lock files beside them do not fail the test.
    for (const char* n : {"store.db", "pkeys.mdb", "invdata.mdb", "server.ini", "net.id"}) {
        EXPECT_TRUE(names.count(n)) << n;
    }
}

TEST(Maker, NeverTouchesAFolderThatHoldsAStore) {
    testsupport::TempDir root;
    std::string data = root / "posdata";
    store::make_data_folder(data);
    {
        // The inner block ends the workspace and closes the database, so the maker below meets a
        // store that nobody has open.
        db::Workspace ws;
        db::Database d = ws.OpenDatabase(In(data, suite::fn::Products));
        db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
        rs.AddNew();
        rs.Fields("Product Code").setValue(Variant("KEEP"));
        rs.Update();
        d.Close();
    }
    // Serves two checks: the store must be recognised without this marker, and a maker that
    // wrongly lays its files again would give itself away by bringing it back.
    fs::remove(fs::path(data) / "server.ini");
    EXPECT_TRUE(store::holds_store(data));
    EXPECT_THROW(store::make_data_folder(data, store::Contents::Sample), store::StoreExists);
    // The same folder named in other letters is the same folder.
    EXPECT_THROW(store::make_data_folder(root / "POSDATA"), store::StoreExists);
    EXPECT_FALSE(fs::exists(fs::path(data) / "server.ini")) << "nothing is laid into a folder with a store";
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(data, suite::fn::Products));
    db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
    // The refused call asked for the sample contents, which bring at least twenty products, so a
    // single row shows that none of them arrived.
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs("Product Code").toText(), "KEEP");
}

TEST(Maker, AFolderNamingAServerStoreIsAStoreToo) {
    testsupport::TempDir root;
    fs::path data = root.path() / "posdata";
    fs::create_directories(data);
    const std::string server = "host=db.example\r\nport=5432\r\ndbname=selvo_store\r\nuser=selvo\r\n";
    testsupport::WriteBytes(data / "StoreServer.ini", server);
    // There is no store.db in this folder; the settings file alone makes it count as a store.
    EXPECT_TRUE(store::holds_store(data.string()));
    EXPECT_THROW(store::make_data_folder(data.string(), store::Contents::Sample), store::StoreExists);
    // Nothing laid: no store file beside the server's, no markers, no standalone databases.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    // Compares the whole listing, so any added name fails, whatever it is called.
    EXPECT_EQ(names, std::vector<std::string>{"StoreServer.ini"});
    // Compared as bytes, so even a change of the line ends would show.
    EXPECT_EQ(testsupport::ReadBytes(data / "StoreServer.ini"), server);
}

TEST(Maker, KeepsWhatIsThereAndClearsAnAbandonedRun) {
    testsupport::TempDir root;
    // A station folder laid first on the machine that later holds the data keeps its product keys.
    ASSERT_TRUE(store::make_station_folder(root.str()));
    // The station maker writes the folder's name in capitals, while the data maker below is given
    // small letters. Both have to end up in this one folder.
    fs::path data = root.path() / "POSDATA";
    fs::path keys = data / "pkeys.mdb";
    ASSERT_TRUE(fs::exists(keys));
    // Stands for the file not having been written again; laying the product keys afresh would move
    // this time.
    auto keysTime = fs::last_write_time(keys);
    // The work folder of a maker whose process is gone.
    pid_t gone = ::fork();
    // Leaves through _exit, so the child neither flushes output buffers copied from the test
    // program nor runs its exit handlers.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The name ends in the process number of the maker that owned the folder. The child has been
    // waited for, so the number belongs to no running process and the folder counts as abandoned.
    std::string abandoned = "store.db.work-" + std::to_string(gone);
    fs::create_directories(data / abandoned);
    testsupport::WriteBytes(data / abandoned / "store.db", "half a store");
    // Text the maker would not write itself, so the check after the run can tell a kept marker
    // from a new one.
    testsupport::WriteBytes(data / "server.ini", "kept\r\n");
    store::make_data_folder(root / "posdata");
    EXPECT_TRUE(store::holds_store(data.string()));
    EXPECT_EQ(fs::last_write_time(keys), keysTime);
    EXPECT_EQ(testsupport::ReadBytes(data / "server.ini"), "kept\r\n");
    EXPECT_FALSE(fs::exists(data / abandoned));
    EXPECT_FALSE(fs::exists(root.path() / "posdata")) << "one folder, whatever its letters";
}

// The body of the process that gets killed. It says start just before the maker begins, so the
// parent's delay is measured from there and not from the launch of the process. The parent does
// not read the line done.
POS_TEST_CHILD(make_store) {
    testsupport::ChildSay("start");
    store::make_data_folder(args.at(0), store::Contents::Sample);
    testsupport::ChildSay("done");
    return 0;
}

// A maker killed at any moment leaves either no store or a whole one, and a new run lays it.
TEST(Maker, AKilledRunLeavesNoHalfStore) {
    // Milliseconds between the start line and the kill. How far the maker gets in that time
    // depends on the machine, so the test accepts both outcomes below and checks each in its own
    // way.
    for (int delayMs : {0, 20, 60, 150}) {
        testsupport::TempDir root;
        std::string data = root / "posdata";
        {
            testsupport::Child child("make_store", {data});
            ASSERT_EQ(child.readLine(), "start");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // Signal 9 cannot be caught, so the child has no chance to tidy up and leaves the
            // folder just as it was at that moment.
            child.kill(9);
            // Collects the dead child. Until then its process number would still be taken, and the
            // next run could hold the work folder for one in use.
            child.wait();
        }
        if (store::holds_store(data)) {
            db::Workspace ws;
            db::Database d = ws.OpenDatabase(In(data, suite::fn::Sales));
            // If the folder counts as a store, it must be whole: all sales rows, and below them
            // the two employees of the sample.
            EXPECT_EQ(d.OpenRecordset("sales").RecordCount(), store::kSalesRows) << delayMs;
            db::Database e = ws.OpenDatabase(In(data, suite::fn::Employee));
            EXPECT_EQ(e.OpenRecordset("employee").RecordCount(), 2) << delayMs;
        } else {
            // Whatever the killed run left must not stop this one: neither StoreExists nor a
            // leftover work folder may get in its way.
            store::make_data_folder(data, store::Contents::Sample);
            EXPECT_TRUE(store::holds_store(data)) << delayMs;
        }
    }
}

TEST(Maker, StationFolderHoldsOnlyTheProductKeys) {
    testsupport::TempDir program;
    EXPECT_TRUE(store::make_station_folder(program.str()));
    // The call is given the program's folder and makes the data folder inside it, unlike
    // make_data_folder, which is given the data folder itself.
    fs::path station = program.path() / "POSDATA";
    EXPECT_FALSE(fs::exists(station / "store.db"));
    EXPECT_FALSE(fs::exists(station / "server.ini"));
    EXPECT_FALSE(fs::exists(program.path() / "archives"));
    for (const char* f : {"Backup", "reports", "images"}) EXPECT_TRUE(fs::is_directory(program.path() / f)) << f;
    {
        db::Workspace ws;
        db::Database d = ws.OpenDatabase((station / "pkeys.mdb").string());
        EXPECT_EQ(d.OpenRecordset("Programmable Key Matrix").RecordCount(), store::kProductKeyRows);
    }
    // A second call answers false and does not throw, unlike make_data_folder on a folder with a
    // store.
    EXPECT_FALSE(store::make_station_folder(program.str()));
}

// A data folder, or a station's folder, that users other than the store's can write (every user, or a folder
// above it every user can write) is refused before anything is laid in it, with the programs' own words:
// no work folder, no store file, nothing left of this run. The program says so and ends with 3.
TEST(Maker, AFolderOthersCanWriteIsRefusedBeforeAnythingIsLaid) {
    testsupport::TempDir root;
    const fs::path shared = root.path() / "shared";
    fs::create_directories(shared / "posdata");
    // Sets the mode outright, because the one given at creation is cut down by the process's umask
    // and might not be open to everyone.
    fs::permissions(shared / "posdata", fs::perms::all, fs::perm_options::replace);
    const std::string data = (shared / "posdata").string();
    // Builds the complete expected message, and the first two checks compare it whole. A change to
    // the programs' wording has to be made here too.
    const auto refusal = [](const std::string& folder, const std::string& why) {
        return "The data folder " + folder + " is not used: " + why +
               ". It holds the store, its journal and its locks, so no user but the store's may write it: give it "
               "to the store's user and group with mode 2770 (chmod 2770 " + folder +
               "), with no access list entry for another user, inside folders other users cannot write.";
    };
    // Turns a refusal into its number, a blank and its description. It gives an empty text when
    // nothing is thrown, so a missing refusal fails the comparison.
    const auto said = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return std::string();
    };
    EXPECT_EQ(said([&] { store::make_data_folder(data, store::Contents::Sample); }),
              "75 " + refusal(data, "every user of this machine can write it (mode 0777)"));
    EXPECT_TRUE(fs::is_empty(shared / "posdata"));
    // Made here inside a folder every user can write: refused, and the folder made goes again.
    fs::remove(shared / "posdata");
    // The fault now lies one level up: the data folder is gone and its parent is open to everyone.
    // Whoever can write the parent can replace what is inside it, so the reason in the message
    // changes.
    fs::permissions(shared, fs::perms::all, fs::perm_options::replace);
    EXPECT_EQ(said([&] { store::make_data_folder(data); }),
              "75 " + refusal(data, "other users can replace it: they can write the folder " + shared.string() +
                                        " above it (mode 0777)"));
    EXPECT_FALSE(fs::exists(shared / "posdata"));
    // Nineteen characters are exactly the error number and the words up to the folder's path,
    // which this check leaves out.
    EXPECT_EQ(said([&] { store::make_station_folder(shared.string()); }).substr(0, 19), "75 The data folder ");
    EXPECT_FALSE(fs::exists(shared / "POSDATA"));
    // The path stands in single quotes for the shell, and both output streams are dropped to keep
    // the test's own output readable.
    const std::string cmd = std::string(MAKESTORE_PROGRAM) + " '" + data + "' >/dev/null 2>&1";
    // The result of system is a wait status, not the exit code, so it is taken apart below; a
    // program ended by a signal fails the check as well.
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_FALSE(fs::exists(shared / "posdata" / "store.db"));
}

// Every table keyed on another field gets a fresh key, so each value is written into a row of its own.
void FillKey(db::Recordset& rs, const std::string& table, const std::string& field, int n) {
    // Used without a null check, so the table must be in the catalogue; the caller asserts that
    // first.
    const db::TableDef* t = store::FindTableAnywhere(table);
    for (const auto& i : t->indexes) {
        // Fills just the first field of the primary index. If that is the field under test it is
        // left alone, because the caller's own value then becomes the key.
        if (!i.primary || i.fields[0].name == field) continue;
        const db::FieldDef* key = store::FindField(*t, i.fields[0].name);
        if (key->type == db::FieldType::Text) {
            // A short text that differs with each n: 7 gives K7.
            rs.Fields(key->name).setValue(Variant("K" + std::to_string(n)));
        } else {
            // The added 1000 keeps clear of low numbers already in use, such as 1 to 603 in the
            // product key matrix; 7 gives 1007.
            rs.Fields(key->name).setValue(Variant(1000 + n));
        }
    }
}

TEST(Maker, AStoreMadeBeforeTheNewerIndexesGetsThemOnceAndKeepsItsOwn) {
    testsupport::TempDir root;
    const std::string data = root / "posdata";
    // Made by hand and not by the maker, so that the older store is the only one laid here.
    fs::create_directory(data);
    testsupport::LayOlderStore(data);
    testsupport::ExpectOlderStoreBroughtUpToDate(data);
}

TEST(Maker, LongestValuesWriteIntoTheirFields) {
    testsupport::TempDir root;
    std::string data = root / "posdata";
    store::make_data_folder(data);
    db::Workspace ws;
    // Runs on through the whole list and goes up twice for each entry, once for the row that is
    // kept and once for the one that is refused. Entries for the same table therefore do not
    // collide on their keys.
    int n = 0;
    for (const auto& v : storetest::Longest()) {
        SCOPED_TRACE(std::string(v.table) + "." + v.field);
        // Filled in by the lookup below with the database that holds the table, which gives the
        // file name to open.
        const db::DatabaseDef* def = nullptr;
        ASSERT_NE(store::FindTableAnywhere(v.table, &def), nullptr);
        db::Database d = ws.OpenDatabase(In(data, def->fileName));
        db::Recordset rs = d.OpenRecordset(v.table, db::dbOpenTable);
        rs.AddNew();
        FillKey(rs, v.table, v.field, ++n);
        rs.Fields(v.field).setValue(Variant(v.value));
        rs.Update();
        // In DAO, Update does not leave the recordset on the row just added; moving to the
        // LastModified bookmark does, so the next line reads the new row and not another one.
        rs.setBookmark(rs.LastModified());
        EXPECT_EQ(rs(v.field).toText(), v.value);
        // One character more than the field holds is refused with its own error.
        const db::FieldDef* f = store::FindField(*store::FindTableAnywhere(v.table), v.field);
        rs.AddNew();
        FillKey(rs, v.table, v.field, ++n);
        try {
            // For a field of 25 this is 26 characters. The error may come from setting the value
            // or from Update, so both stand inside the try.
            rs.Fields(v.field).setValue(Variant(std::string(f->size + 1, 'X')));
            rs.Update();
            ADD_FAILURE() << "a text longer than the field was taken";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3163);
            // Drops the row that was begun, so the database is closed without a pending edit.
            rs.CancelUpdate();
        }
        d.Close();
    }
}

TEST(Passwords, MatchWhateverTheCaseAndBlanks) {
    // Blanks around the password and mixed case go in on purpose; the checks below show that
    // neither matters when signing on.
    std::string stored = store::HashPassword("  Secret7 ");
    // Looks for the password in capitals as well as typed, since either form in the stored text
    // would give it away.
    EXPECT_EQ(stored.find("SECRET7"), std::string::npos);
    EXPECT_EQ(stored.find("Secret7"), std::string::npos);
    // Agrees with the longest Password text in longest.h, which is 127 characters.
    EXPECT_LT(stored.size(), 128u);
    // Equal passwords give different texts, so two hashes cannot be compared with each other; a
    // check has to go through PasswordMatches.
    EXPECT_NE(stored, store::HashPassword("SECRET7")) << "salted";
    EXPECT_TRUE(store::PasswordMatches(stored, "secret7"));
    EXPECT_TRUE(store::PasswordMatches(stored, " SECRET7  "));
    EXPECT_FALSE(store::PasswordMatches(stored, "secret8"));
    EXPECT_FALSE(store::PasswordMatches(stored, ""));
    // No password: an empty box signs on, anything else does not.
    EXPECT_EQ(store::HashPassword("   "), "");
    EXPECT_TRUE(store::PasswordMatches("", "  "));
    EXPECT_FALSE(store::PasswordMatches("", "x"));
    // A field holding something that is not a hash matches nothing, not even its own text.
    EXPECT_FALSE(store::PasswordMatches("SECRET7", "SECRET7"));
}

// The letters of Windows-1252 fold as the runtime's UCase folds them, so an accented password matches
// whatever the case it is typed in; letters without a capital stay as they are.
TEST(Passwords, AccentedLettersMatchWhateverTheirCase) {
    // Each row holds the password that is hashed, the one typed and the expected answer. U+00FF is
    // there because its capital, U+0178, lies outside Latin-1. The rows that must not match show
    // that an accent is not dropped and that U+00DF is not spread into SS.
    struct Case { const char* stored; const char* typed; bool match; } cases[] = {
        {"caf\u00e9", "CAF\u00c9", true},        {"CAF\u00c9", "caf\u00e9", true},
        {"\u0153uvre \u00ff", "\u0152UVRE \u0178", true},  {"\u0161\u017e", "\u0160\u017d", true},
        {"caf\u00e9", "CAFE", false},            {"stra\u00dfe", "STRASSE", false},
        {"stra\u00dfe", "STRA\u00dfE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::PasswordMatches(store::HashPassword(c.stored), c.typed), c.match) << c.stored << " / " << c.typed;
}

// ---- the sample store --------------------------------------------------------------------------------

TEST_F(Stores, SampleProductIsFoundByCodeAndBySku) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(Sample(), "PRODUCTS.MDB"));
    db::Recordset p1 = d.OpenRecordset("product1", db::dbOpenTable);
    p1.setIndex("Product Code");
    p1.Seek("=", {Variant("1001")});
    ASSERT_FALSE(p1.NoMatch());
    EXPECT_EQ(p1("Description One").toText(), "Coffee Mug");
    EXPECT_EQ(p1("Standard Price").toMoney(), *Money::parse("8.99"));
    // The same text is looked for under both indexes. Seek searches only the current index, so a
    // SKU is not found while Product Code is set, and the caller has to switch before trying
    // again.
    p1.Seek("=", {Variant("012345678905")});
    EXPECT_TRUE(p1.NoMatch());
    p1.setIndex("SKU");
    p1.Seek("=", {Variant("012345678905")});
    ASSERT_FALSE(p1.NoMatch());
    EXPECT_EQ(p1("Product Code").toText(), "1002");
}

TEST_F(Stores, SampleReceiptsHoldTheGoldenReceiptsByteForByte) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(Sample(), suite::fn::Receipt));
    db::Recordset rs = d.OpenRecordset("Receipt", db::dbOpenTable);
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.setIndex("Transaction");
    const struct {
        const char* number;
        const char* golden;
    } rows[] = {{store::detail::kSampleTapeReceipt, "tape/sale_format_a.txt"},
                {store::detail::kSampleLaserReceipt, "laser/invoice_customer.txt"}};
    for (const auto& r : rows) {
        rs.Seek("=", {Variant(r.number)});
        ASSERT_FALSE(rs.NoMatch()) << r.number;
        // The fixture is read as raw bytes, so line ends and trailing blanks count. If a golden
        // receipt changes, the sample store has to be made from the new one.
        EXPECT_EQ(rs("Receipt").toText(),
                  testsupport::ReadBytes(std::string(POS_FIXTURES_DIR) + "/" + r.golden)) << r.golden;
        EXPECT_FALSE(rs("Date").IsNull());
    }
}

TEST_F(Stores, SampleHasEveryKindOfProductASaleMeets) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(Sample(), suite::fn::Products));
    // Counts the products that meet a condition. A DAO snapshot counts only the rows visited so
    // far, so it moves to the last row before asking. With no rows that move would fail, hence the
    // test for Eof first.
    auto count = [&](const std::string& where) {
        db::Recordset q = d.OpenRecordset("SELECT * FROM [product1] WHERE " + where, db::dbOpenSnapshot);
        return q.Eof() ? 0 : (q.MoveLast(), q.RecordCount());
    };
    // The condition True lets every row through, so this counts the whole table; the comparison
    // with product2 further down uses it the same way.
    EXPECT_GE(count("True"), 20);
    EXPECT_GE(count("[Type Code] = 2 AND [Inventory Qty] = 1"), 1) << "a rental that is in";
    EXPECT_GE(count("[Type Code] = 4"), 1) << "a gift certificate";
    EXPECT_GE(count("[Type Code] = 1"), 1) << "a service";
    EXPECT_GE(count("[Type Code] = 3"), 1) << "a payment on account";
    EXPECT_GE(count("[Type Code] = 5"), 1) << "a special charge";
    EXPECT_GE(count("[Serial Number] = True"), 1);
    EXPECT_GE(count("[Food Stamp] = True"), 1);
    EXPECT_GE(count("[Promotional O/R] = True AND [Promotional Price] > 0"), 1);
    EXPECT_EQ(count("[Kitted/Carry Along] = 'C'"), 1);
    EXPECT_EQ(count("[Kitted/Carry Along] = 'K'"), 1);
    // The bulk pack, the kits' components and the product keys name products that exist.
    EXPECT_EQ(count("[Bulk Product Code] <> '' AND [Bulk Product Code] NOT IN (SELECT [Product Code] FROM "
                    "[product1])"),
              0);
    EXPECT_GE(count("[Bulk Product Code] <> '' AND [Bulk Brkdwn Qty] > 1"), 1);
    db::Recordset p2 = d.OpenRecordset("product2", db::dbOpenTable);
    EXPECT_EQ(p2.RecordCount(), count("True")) << "a product2 row for every product";
    p2.setIndex("Product Code");
    p2.Seek("=", {Variant("1003")});
    ASSERT_FALSE(p2.NoMatch());
    EXPECT_GT(p2("Qty A").toMoney(), Money());
    // The second quantity step must be cheaper than the first, otherwise the sample would not show
    // a falling price.
    EXPECT_LT(p2("Qty B Price").toMoney(), p2("Qty A Price").toMoney());
    for (const char* c : {"Customer A Price", "Customer E Price"}) EXPECT_GT(p2(c).toMoney(), Money()) << c;

    db::Database k = ws.OpenDatabase(In(Sample(), suite::fn::Kits));
    db::Recordset kits = k.OpenRecordset("Kits", db::dbOpenTable);
    ASSERT_EQ(kits.RecordCount(), 2);
    db::Recordset p1 = d.OpenRecordset("product1", db::dbOpenTable);
    p1.setIndex("Product Code");
    for (kits.MoveFirst(); !kits.Eof(); kits.MoveNext()) {
        // The sixteen component fields are numbered in their names, from Product 1 to Product 16.
        // Empty ones are passed over, so a kit may use fewer.
        for (int slot = 1; slot <= 16; ++slot) {
            std::string code = kits("Product " + std::to_string(slot)).textOr("");
            if (code.empty()) continue;
            p1.Seek("=", {Variant(code)});
            EXPECT_FALSE(p1.NoMatch()) << code;
        }
    }

    db::Database keys = ws.OpenDatabase(In(Sample(), suite::fn::PKeys));
    db::Recordset rs = keys.OpenRecordset("Programmable Key Matrix", db::dbOpenTable);
    rs.setIndex("Number");
    rs.Seek("=", {Variant(1)});
    EXPECT_EQ(rs("Key Label").toText(), "Office");
    int onKeys = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string code = rs("Product Code").textOr("");
        // Numbers up to 24 are page keys, so they are not looked up as products.
        if (code.empty() || rs("Number").toLong() <= 24) continue;
        ++onKeys;
        p1.Seek("=", {Variant(code)});
        EXPECT_FALSE(p1.NoMatch()) << code;
        EXPECT_FALSE(rs("Key Label").textOr("").empty()) << code;
    }
    // The checks in the loop run only for keys that carry a product, so this count keeps them from
    // passing on an empty matrix.
    EXPECT_GE(onKeys, 20);
}

TEST_F(Stores, SampleCustomersAndEmployees) {
    db::Workspace ws;
    db::Database c = ws.OpenDatabase(In(Sample(), suite::fn::Customer));
    db::Recordset customer = c.OpenRecordset("customer", db::dbOpenTable);
    EXPECT_EQ(customer.RecordCount(), 2);
    customer.setIndex("Customer Code");
    // Asked for in small letters although the code is C1001, so this also checks that Seek on a
    // text index takes no notice of case.
    customer.Seek("=", {Variant("c1001")});
    ASSERT_FALSE(customer.NoMatch());
    EXPECT_EQ(customer("Credit Limit").toMoney(), Money::fromWhole(500));
    // The balance is not read from the customer's row but worked out as the sum of charges less
    // the sum of payments, which must come to 125.
    db::Recordset balance = c.OpenRecordset(
        "SELECT Sum([Charge]) - Sum([Payment]) AS Balance FROM [Receive] WHERE [Customer Code] = 'C1001'",
        db::dbOpenSnapshot);
    EXPECT_EQ(balance("Balance").toMoney(), Money::fromWhole(125));

    db::Database e = ws.OpenDatabase(In(Sample(), suite::fn::Employee));
    db::Recordset emp = e.OpenRecordset("employee", db::dbOpenTable);
    emp.setIndex("Employee ID");
    struct Who {
        const char* id;
        const char* password;
        int level;
    };
    // The numbers and passwords come from the maker's own constants, so they cannot drift from
    // what it stores; only the levels 99 and 1 are written here.
    for (const Who& w : {Who{store::detail::kManagerId, store::detail::kManagerPassword, 99},
                         Who{store::detail::kCashierId, store::detail::kCashierPassword, 1}}) {
        emp.Seek("=", {Variant(w.id)});
        ASSERT_FALSE(emp.NoMatch()) << w.id;
        EXPECT_EQ(emp("Level").toInt(), w.level);
        std::string stored = emp("Password").toText();
        EXPECT_NE(stored, w.password) << "never the clear text";
        EXPECT_TRUE(store::PasswordMatches(stored, w.password));
        EXPECT_FALSE(store::PasswordMatches(stored, "0000"));
    }
}

TEST(MakeStoreProgram, RefusesAFolderWithAStoreUnlessAskedToKeepIt) {
    testsupport::TempDir root;
    std::string data = root / "posdata";
    std::string program = MAKESTORE_PROGRAM;
    // Runs the program through the shell and gives its exit code, or -1 if it did not end by
    // itself. The calls below expect 0 for success, 1 for a store already there and 2 for wrong
    // arguments.
    auto run = [&](const std::string& args) {
        int status = std::system((program + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("'" + data + "'"), 0);
    EXPECT_TRUE(store::holds_store(data));
    EXPECT_EQ(run("--sample '" + data + "'"), 1);
    // With this option a store already there counts as success, so the call can be repeated; the
    // check at the end shows that nothing was laid.
    EXPECT_EQ(run("--sample --if-missing '" + data + "'"), 0);
    // Also succeeds when the folder already holds the data and its product keys.
    EXPECT_EQ(run("--station '" + root.str() + "'"), 0);
    EXPECT_EQ(run("--bogus '" + data + "'"), 2);
    EXPECT_EQ(run(""), 2);
    // The empty store stays empty: the sample was not laid over it.
    store::RegisterWithLayer();
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(In(data, suite::fn::Products));
    EXPECT_EQ(d.OpenRecordset("product1").RecordCount(), 0);
}

}  // namespace

namespace {

TEST(MakeStoreProgram, SampleStoreComesWithItsSettingsFiles) {
    testsupport::TempDir root;
    std::string data = root / "posdata";
    std::string cmd = std::string(MAKESTORE_PROGRAM) + " --sample '" + data + "' >/dev/null 2>&1";
    // Fatal, since without a finished run every file check below would fail for the same reason.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The register reads these at start-up; the empty store has none of them.
    for (const char* name : {"sysdef.tvy", "tax.tvy", "misc32.tvy", "captions.tvy", "Localdef.tvy"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / name)) << name;
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(data) / "sysdef.tvy"), 30000u);
    // The customer display's pictures and the receipt logos, in the program folder's images.
    for (const char* name :
         {"open.bmp", "closed.bmp", "Slide1.bmp", "Slide2.bmp", "Slide3.bmp", "poslogo.bmp", "logo.bmp"}) {
        // The pictures go into images beside the data folder, so the path starts at the root and
        // not at posdata.
        const std::string bytes = testsupport::ReadBytes(root.path() / "images" / name);
        EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
        // A bitmap's two headers take 14 + 40 = 54 bytes, so anything longer holds more than the
        // headers.
        EXPECT_GT(bytes.size(), 54u) << name;
    }
}

TEST(SamplePictures, AreBitmapsOfTheirSizeAndAPictureThereIsKept) {
    // 3 x 2 pixels: rows of 9 bytes padded to 12, bottom row first, blue green red.
    const std::string bmp = store::SamplePicture(3, 2, "", 1, 0, 0x102030);
    // The headers' 54 bytes and two rows of 12, which makes 78.
    ASSERT_EQ(bmp.size(), 54u + 24u);
    // Colour 0x102030 is red 10, green 20 and blue 30 in hex, so each pixel is stored as 30 20 10.
    // The length 12 is given because the padding is zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(bmp.substr(54, 12), std::string("\x30\x20\x10\x30\x20\x10\x30\x20\x10\0\0\0", 12));
    testsupport::TempDir root;
    std::filesystem::create_directories(root.path() / "images");
    // Not a bitmap at all, so even a picture of the same look written over it would show.
    testsupport::WriteBytes(root.path() / "images" / "open.bmp", "mine");
    store::WriteSamplePictures(root.str());
    EXPECT_EQ(testsupport::ReadBytes(root.path() / "images" / "open.bmp"), "mine");
    // One picture being kept must not stop the missing ones from being written.
    EXPECT_TRUE(std::filesystem::exists(root.path() / "images" / "closed.bmp"));
}

}  // namespace
