// The main window's menu tree and toolbar as data, each entry's rights check, the entries whose window
// comes later, and Compact and Repair on the store's databases and on standalone files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "office/main/menus.h"
#include "platform/db/dao.h"
#include "platform/db/dbfiles.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_holder.h"
#include "tests/support/store_template.h"

// A process of its own that holds the database named in its first argument exclusively. File locks
// have to be tested between processes, and the parent goes on only after reading "held". It writes
// "done" to let the holder go.
POS_TEST_CHILD(hold_database) { return testsupport::HoldDatabaseExclusively(args.at(0)); }

// A register recording sales for a second and a half: short transactions on the products and sales.
POS_TEST_CHILD(record_sales) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database products = ws.OpenDatabase(args.at(0) + "products.mdb");
    db::Database sales = ws.OpenDatabase(args.at(0) + "Sales.mdb");
    // The time limit ends the child by itself, so the parent only waits for its exit code.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int n = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Both updates belong to the one workspace, so a single transaction spans the products and
        // the sales, as a sale would.
        ws.BeginTrans();
        products.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] - 1", db::dbFailOnError);
        // The condition is never true: the statement goes to the sales database as a write but
        // takes no row away.
        sales.Execute("DELETE FROM [sales] WHERE 0 = 1", db::dbFailOnError);
        ws.CommitTrans();
        // Said once, after the first commit, so that the parent starts its compaction when a
        // transaction has really gone through and not while the databases are still being opened.
        if (++n == 1) testsupport::ChildSay("recording");
        // The short pause leaves a gap between transactions in which the compaction can get its
        // turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    products.Close();
    sales.Close();
    return 0;
}

namespace {

// A screen that shows nothing: it answers the database chooser with a preset choice and notes
// which windows were asked for. RunEntry can so be tested without the main window.
class Chooser : public office::OfficeScreen {
public:
    std::optional<std::string> choice;
    std::vector<std::string> listed;
    void ShowSplash(bool) override {}
    void ShowClearingData(bool) override {}
    void SetCaption(const std::string&) override {}
    void ShowMain() override {}
    bool LogIn() override { return false; }
    void LetEventsRun() override {}
    // Keeps the names it was offered for later checks. A choice without a value stands for Cancel.
    std::optional<std::string> ChooseDatabase(const std::string&, const std::string&,
                                              const std::vector<std::string>& names) override {
        listed = names;
        return choice;
    }
    int qwikProds = 0;
    void ShowQwikProd() override { ++qwikProds; }
    // The setup windows these tests open; any other window counts as not built.
    std::vector<std::string> opened;
    bool OpenWindow(const std::string& window) override {
        if (window != "TaxForm" && window != "pccharge" && window != "rcptinpt" && window != "multiops") return false;
        opened.push_back(window);
        return true;
    }
};

// Finds an entry by its menu path and caption, access keys included. It throws when there is none,
// so a renamed entry fails by name. The reference points into the menu tree itself.
const office::MenuEntry& Entry(const std::string& path, const std::string& caption) {
    for (const auto& e : office::MenuTree())
        if (e.path == path && e.caption == caption) return e;
    throw std::runtime_error("no menu entry " + path + "/" + caption);
}

// Each test sets the rights or the store it needs, announces the boxes it expects, and runs one
// entry through RunEntry. It then looks at the result, at st and at what the screen noted. Tests
// that only check rights need no store; those that compact or repair call WithStore first.
class OfficeMenus : public OfficeTest {
protected:
    Chooser screen;
    void SetUp() override {
        OfficeTest::SetUp();
        st.Station.MessageTitle = "Selvo\u00ae Point-of-Sale Office";
    }
    // Protection on, every function at `level`, the user at `user`.
    void Levels(uint8_t level, int16_t user) {
        // Slot 0 is set after the fill because it is not a function's level but the switch that
        // turns the protection on.
        st.Settings.AuthLevels.fill(level);
        st.Settings.AuthLevels[0] = 1;
        st.OfficeUser.Level = user;
    }
    void WithStore() {
        // The fixture's own folder is cleared first, so that nothing but the sample store is in
        // it.
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::SampleData, app);
    }
};

TEST_F(OfficeMenus, EachEntryAsksItsOwnRight) {
    // guard is the number of the right an entry asks for, and -1 means that it asks for none.
    // Entries are found by path and caption, so their order in the menu is not checked here.
    const struct {
        const char* path;
        const char* caption;
        int16_t guard;
    } cases[] = {
        {"&File", "&Compact Database...", 69},          {"&File", "&Repair Database...", 69},
        {"&File", "&Print Setup...", -1},               {"&File", "&Lock System", -1},
        {"&File", "E&xit", -1},
        {"&File/&Open Database Table", "&Product 1", 51}, {"&File/&Open Database Table", "Product &2", 51},
        {"&File/&Open Database Table", "P&urchase Orders", 52}, {"&File/&Open Database Table", "&Customer", 53},
        {"&File/&Open Database Table", "Emplo&yee", 54},   {"&File/&Open Database Table", "&Vendor", 55},
        {"&File/&Open Database Table", "Laya&way", 56},    {"&File/&Open Database Table", "&A/R Transactions", 57},
        {"&File/&Open Database Table", "&Rental", 58},     {"&File/&Open Database Table", "Customer &History", 59},
        {"&File/&Open Database Table", "&Kits", 60},       {"&File/&Open Database Table", "&Sales Totals", 61},
        {"&File/&Open Database Table", "O&pen Transactions", 62}, {"&File/&Open Database Table", "&Tax Exempt", 63},
        {"&File/&Open Database Table", "Serial &Numbers", 64}, {"&File/&Open Database Table", "&Gift Certificates", 65},
        {"&File/&Open Database Table", "Pai&d Out", 66},   {"&File/&Open Database Table", "Company In&fo", 67},
        {"&File/&Open Database Table", "C&onsignor ", 68}, {"&File/&Open Database Table", "Transaction &Log", 87},
        {"&File/&Open Database Table", "Draw&ers", 90},    {"&File/&Open Database Table", "Arch&ived Data", 88},
        {"&File/&Open Database Table", "&QuickBooks Import Data", 89},
        {"&File/&Open Database Table", "Touch Programmable Ke&ys", -1},
        {"&Utilities/Close &Month", "Archive as &January", 79}, {"&Utilities", "Close &Year", 80},
        {"&Utilities", "Zero &Life Sales Totals", 81},     {"&Utilities", "Clear &Transaction Log", 86},
        {"&Utilities", "&Zero Consignment Totals", 83},    {"&Utilities", "M&atch Product Dasebase Records", 84},
        {"&Utilities", "&Import Product Records", -1},     {"&Utilities", "Create &QuickBooks Import File", 89},
        {"&Reports/&Sales Reports", "&Tax Report", 75},    {"&Reports", "Print &Master Sales Report", 75},
        {"&Reports", "Sales/&Cost/Profit Report", 76},     {"&Reports", "&Inventory Value Report", 76},
        {"", "&A/R", 77},                                  {"", "&Password", 73},
        {"&Setup", "&System Setup", 72},                   {"&Setup", "Sales &Tax Setup", 70},
        {"&Setup", "&Receipt/Invoice Setup", 71},          {"&Setup", "&Equipment Setup", 74},
        {"&Setup", "&Charge Card Setup", -1},              {"&Setup", "Second &Monitor Setup", -1},
        {"&Setup/&Align Addresses", "&A/R Addresses", -1}, {"&Help", "&About Selvo 2000 Point-of-Sale", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Entry(c.path, c.caption).guard, c.guard) << c.caption;
    // The table entries set their position.
    EXPECT_EQ(Entry("&File/&Open Database Table", "Draw&ers").arg, 20);
    // One pair for each place on the toolbar, in order: caption and right. An empty caption is a
    // separator, and its right is not compared. The numbers are written as text so that they fit
    // the same array, and are turned back with stoi.
    const char* toolbar[][2] = {{"", ""}, {"Open Database Table", "-1"}, {"Open Product1 DB Table", "51"},
                                {"Print Setup...", "-1"}, {"", ""}, {"Lock System", "-1"}, {"Password Setup", "73"},
                                {"", ""}, {"Sales Reports", "75"}, {"Accounts Receivable", "77"},
                                {"Mailing Labels", "78"}, {"", ""}, {"Equipment Setup", "74"},
                                {"Receipt Setup", "71"}, {"", ""}, {"Help", "-1"}};
    // ASSERT and not EXPECT: the loop below reads 16 entries and would run past the end of a
    // shorter list.
    ASSERT_EQ(office::Toolbar().size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(office::Toolbar()[i].caption, toolbar[i][0]) << i + 1;
        if (*toolbar[i][0]) {
            EXPECT_EQ(office::Toolbar()[i].guard, std::stoi(toolbar[i][1])) << i + 1;
        }
    }
}

TEST_F(OfficeMenus, TheCloseMonthItemsEachHaveAnAccessKeyOfTheirOwn) {
    std::vector<std::string> captions;
    for (const auto& e : office::MenuTree())
        if (e.path == "&Utilities/Close &Month") captions.push_back(e.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "Archive as &January", "Archive as &February", "Archive as &March", "Archive as &April",
                            "Archive as Ma&y", "Archive as Jun&e", "Archive as J&uly", "Archive as Au&gust",
                            "Archive as &September", "Archive as &October", "Archive as &November",
                            "Archive as &December", "", "&Close Month Without Archiving"}));
    // Maps each access key, the letter after the "&", to its caption. January has J, so June takes
    // E and July takes U; April has A, so August takes G.
    std::map<char, std::string> keys;
    for (const std::string& c : captions) {
        const size_t amp = c.find('&');
        if (amp == std::string::npos) continue;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(c.at(amp + 1))));
        // emplace leaves an existing key alone and returns false, so the message can still name
        // the caption that had the key first.
        EXPECT_TRUE(keys.emplace(key, c).second) << c << " shares its key with " << keys[key];
    }
}

TEST_F(OfficeMenus, ARefusedEntryShowsTheRequiredLevelAndDoesNothingElse) {
    Levels(5, 3);
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied").icon(ui::Icon::Critical);
    office::RunEntry(st, screen, Entry("&File/&Open Database Table", "&Customer"));
    // The number is set only for a table that opens, so 0 shows that the refusal came before
    // anything was prepared.
    EXPECT_EQ(st.FormArgs.TableNumber, 0);
}

TEST_F(OfficeMenus, EntriesWithoutARightOpenForAnEmployeeWhoMayOpenNothing) {
    // The hardest case: each function asks for 99 and the user has 0, so only an entry that asks
    // for no right can get through.
    Levels(99, 0);
    EXPECT_EQ(office::RunEntry(st, screen, Entry("&File/&Open Database Table", "Touch Programmable Ke&ys")),
              office::EntryResult::ShowTable);
    EXPECT_EQ(st.FormArgs.TableNumber, 23);
    prompts.ExpectBox("A New improved product import feature has been included in the Selvo Data Integrator.   Go to "
                      "Window's START | Programs | Selvo POS | Selvo Data Integrator, and select IMPORT.")
        .title("Selvo\u00ae Point-of-Sale Office")
        .icon(ui::Icon::Information);
    office::RunEntry(st, screen, Entry("&Utilities", "&Import Product Records"));
    prompts.verify();
    office::RunEntry(st, screen, Entry("&Setup", "&Charge Card Setup"));
    EXPECT_EQ(screen.opened, std::vector<std::string>{"pccharge"});
}

TEST_F(OfficeMenus, TheTaxSetupOpensOnlyForItsRight) {
    Levels(5, 3);
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied").icon(ui::Icon::Critical);
    office::RunEntry(st, screen, Entry("&Setup", "Sales &Tax Setup"));
    EXPECT_TRUE(screen.opened.empty());
    // The user's level equals the one required: equal is enough, it need not be higher.
    Levels(5, 5);
    office::RunEntry(st, screen, Entry("&Setup", "Sales &Tax Setup"));
    EXPECT_EQ(screen.opened, std::vector<std::string>{"TaxForm"});
}

TEST_F(OfficeMenus, TheReceiptAndSecondMonitorSetupsOpenTheirWindows) {
    Levels(5, 5);
    office::RunEntry(st, screen, Entry("&Setup", "&Receipt/Invoice Setup"));
    office::RunEntry(st, screen, office::Toolbar()[13], true);
    // The entry above was taken by its position. The caption makes sure that place 13, counted
    // from 0, is still the receipt button.
    EXPECT_EQ(office::Toolbar()[13].caption, "Receipt Setup");
    Levels(99, 0);
    office::RunEntry(st, screen, Entry("&Setup", "Second &Monitor Setup"));  // no right asked
    EXPECT_EQ(screen.opened, (std::vector<std::string>{"rcptinpt", "rcptinpt", "multiops"}));
    prompts.ExpectBox("Required Authorization Level = 99").title("Access Denied");
    office::RunEntry(st, screen, Entry("&Setup", "&Receipt/Invoice Setup"));
    // Still the three windows from before: the refused entry opened none.
    EXPECT_EQ(screen.opened.size(), 3u);
}

TEST_F(OfficeMenus, SalesTotalsFirstSaysTheDatabaseIsReadOnly) {
    prompts.ExpectBox("The Sales Database defaults to Read Only.  Select 'Allow Editing' from the 'Records' menu to "
                      "edit values.")
        .title("Selvo\u00ae Point-of-Sale Office")
        .icon(ui::Icon::Information);
    EXPECT_EQ(office::RunEntry(st, screen, Entry("&File/&Open Database Table", "&Sales Totals")),
              office::EntryResult::ShowTable);
    EXPECT_EQ(st.FormArgs.TableNumber, 11);
    EXPECT_EQ(office::RunEntry(st, screen, Entry("&File/&Open Database Table", "&Kits")),
              office::EntryResult::ShowTable);
    EXPECT_EQ(st.FormArgs.TableNumber, 10);
    // One box for two tables: Sales Totals announces that it is read only, Kits opens without a
    // word.
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(OfficeMenus, QuickProductOpensItsWindowOnlyWithTheProductsRight) {
    const office::MenuEntry& quick = Entry("&Utilities", "&Quick Product Add/Edit");
    EXPECT_EQ(quick.guard, 51);
    Levels(5, 3);
    prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
    office::RunEntry(st, screen, quick);
    EXPECT_EQ(screen.qwikProds, 0);
    Levels(5, 5);
    office::RunEntry(st, screen, quick);
    EXPECT_EQ(screen.qwikProds, 1);
}

TEST_F(OfficeMenus, TheARFlagIsClearedAfterARefusal) {
    Levels(5, 3);
    // The second click is the point: a flag left set by the first refusal would show here, where
    // the box must come again just as before.
    for (int click = 0; click < 2; ++click) {
        prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
        office::RunEntry(st, screen, Entry("", "&A/R"));
        prompts.verify();
        EXPECT_EQ(st.ARMenuBusy, 0);
    }
}

TEST_F(OfficeMenus, CompactingTheProductsWhileARegisterRecordsShowsOnlyDatabaseCompacted) {
    WithStore();
    screen.choice = data + "/products.mdb";
    testsupport::Child reg("record_sales", {data + "/"});
    // Waits until the child has committed once; before that, the compaction could be over before
    // any sale was recorded.
    ASSERT_EQ(reg.readLine(), "recording");
    prompts.ExpectBox("Database Compacted.").title("Selvo\u00ae Point-of-Sale Office").icon(ui::Icon::Information);
    office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
    // The child asks for errors to be raised on each statement, so exit code 0 says that no sale
    // failed because of the compaction.
    EXPECT_EQ(reg.wait(), 0);
    // These files belong to the way a standalone file is compacted. products.mdb is one of the
    // store's own databases and must not go that way.
    EXPECT_FALSE(exists("temp.mdb"));
    EXPECT_FALSE(exists("temp.bak"));
    // The file that holds the whole store is not offered among the databases to choose from.
    for (const auto& n : screen.listed) EXPECT_NE(n, "store.db");
    EXPECT_NE(std::find(screen.listed.begin(), screen.listed.end(), "products.mdb"), screen.listed.end());
}

// The store's own file chosen through "Other File..." (by any spelling) is no standalone file to compact
// through temp files: it is refused with the box, and the file the stations have open stays the store.
TEST_F(OfficeMenus, TheStoresOwnFileIsNeverCompactedAsAPlainFile) {
    WithStore();
    struct stat before {};
    ASSERT_EQ(::stat(file("store.db").c_str(), &before), 0);
    // The same file by its name, by its name in capitals, and the lock file beside it: each has to
    // be recognised as the store's.
    for (const std::string& chosen : {file("store.db"), file("STORE.DB"), file("store.db-lock")}) {
        SCOPED_TRACE(chosen);
        screen.choice = chosen;
        prompts.ExpectBox().title("Selvo\u00ae Point-of-Sale Office").icon(ui::Icon::Information);
        office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
        ASSERT_FALSE(prompts.shown().empty());
        // rfind with position 0 looks at the start only, so this asks whether the text begins with
        // "File Error:  ".
        EXPECT_EQ(prompts.shown().back().text.rfind("File Error:  ", 0), 0u) << prompts.shown().back().text;
        struct stat after {};
        ASSERT_EQ(::stat(file("store.db").c_str(), &after), 0);
        // Compacting a standalone file puts a new file under the old name, and that has another
        // inode. The same inode shows that the stations still have the file that bears the name.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(exists("temp.bak"));
        EXPECT_FALSE(exists("temp.mdb"));
    }
}

// A database kept as temp.bak by an earlier compaction (its name taken meanwhile), chosen to be compacted:
// refused with a box, and kept.
TEST_F(OfficeMenus, ADatabaseKeptByAnEarlierCompactionIsNotCompactedUnderItsName) {
    WithStore();
    for (const char* name : {"temp.bak", "temp.mdb"}) {
        SCOPED_TRACE(name);
        const std::string chosen = file(name);
        // Laid as the compaction keeps it: the name is the program's own.
        db::CopyFile(file("products.mdb"), chosen, {.storeFile = true});
        const std::string before = read(name);
        screen.choice = chosen;
        prompts.ExpectBox("File Error:  '" + chosen +
                          "' has the name a compaction uses beside the database: it is never compacted under it. "
                          "Rename it first. 75")
            .title("Selvo\u00ae Point-of-Sale Office")
            .icon(ui::Icon::Information);
        office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
        // The compaction clears its two working names before it uses them, so a database chosen
        // under one of them could be lost. The unchanged bytes show that it was refused in time.
        EXPECT_EQ(read(name), before);
        // Takes the file away so that the second name is tried without the first one lying beside
        // it.
        db::DeleteFile(chosen);
    }
}

TEST_F(OfficeMenus, AStandaloneFileIsCompactedThroughTempFilesAndRefusedWhileOpenElsewhere) {
    WithStore();
    const std::string old = file("old.mdb");
    db::CopyFile(file("products.mdb"), old);
    screen.choice = old;
    {
        // The bytes before the attempt, to compare with afterwards: a refusal must leave the file
        // exactly as it was.
        const std::string before = read("old.mdb");
        testsupport::Child holder("hold_database", {old});
        // The attempt may start only when the other process really has the file.
        ASSERT_EQ(holder.readLine(), "held");
        prompts.ExpectBox().title("Selvo\u00ae Point-of-Sale Office").icon(ui::Icon::Information);
        office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown()[0].text.rfind("File Error:  ", 0), 0u);
        // 3045 is the database error for a file that is in use elsewhere. The box must carry it,
        // so that the user learns the reason.
        EXPECT_NE(prompts.shown()[0].text.find("3045"), std::string::npos);
        EXPECT_EQ(read("old.mdb"), before);
        EXPECT_FALSE(exists("temp.bak"));
        holder.writeLine("done");
        // Waiting for the exit, and not only sending "done", makes sure that the lock is gone
        // before the second attempt.
        EXPECT_EQ(holder.wait(), 0);
    }
    prompts.ExpectBox("Database Compacted.");
    office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
    EXPECT_TRUE(exists("temp.bak"));  // the state before, kept until the next compaction
    EXPECT_FALSE(exists("temp.mdb"));
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(old);
    // The compacted file must open as a database and still have its products; that it exists would
    // not be enough.
    db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1]", db::dbOpenSnapshot);
    EXPECT_GT(rs("n").toInt64(), 0);
    rs.Close();
    d.Close();
}

// A standalone file compacted in a folder every user can write (no sticky bit), where another user makes
// his moves between the program's steps: a link to a file of his at the work file's name, a link to a
// name of his choosing, his own database put where the compacted copy was to be. He receives nothing,
// nothing is made where he chose, and the file keeps its own rows, as a plain file of the suite's mode
// (under a umask that takes the group's access away too), the state before kept as "temp.bak".
TEST_F(OfficeMenus, CompactingInAFolderOthersCanWriteHandsNothingToAnotherUser) {
    namespace fs = std::filesystem;
    WithStore();
    // The data folder as the program gives it, where the compacted copy is made.
    st.Station.DataPath = app + "\\posdata\\";
    const fs::path shared = tmp.path() / "shared", his = tmp.path() / "his";
    fs::create_directories(his);
    const std::string hisDatabase = (his / "his.mdb").string();
    db::CopyFile(file("customer.mdb"), hisDatabase);
    // Kept outside the shared folder, where none of the moves touches it: each case starts from
    // this copy and compares temp.bak with it.
    const std::string original = (tmp.path() / "original.mdb").string();
    db::CopyFile(file("products.mdb"), original);
    const std::string chosen = (shared / "old.mdb").string();
    // Counts the products in a database. The other user's file is a copy of the customer database,
    // so a mix-up shows as a failed query or a wrong count.
    const auto products = [](const std::string& path) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(path);
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1]", db::dbOpenSnapshot);
        const int64_t n = rs("n").toInt64();
        rs.Close();
        d.Close();
        return n;
    };
    const int64_t rows = products(original);
    ASSERT_GT(rows, 0);
    // Takes the hook away however the test ends, also when an ASSERT returns early. The hook
    // refers to local variables and must not outlive them.
    struct Unhook {
        ~Unhook() { db::SetCompactStepHook({}); }
    } unhook;
    // Under this umask a new file gets 0600 at most. The 0660 checked below can come about only if
    // the compaction sets the mode itself.
    const mode_t umaskBefore = ::umask(077);
    struct Restore {
        mode_t mask;
        ~Restore() { ::umask(mask); }
    } restore{umaskBefore};

    const fs::path work = shared / "temp.mdb";
    // Each case names a step of the compaction, the move the other user makes when that step is
    // reached, and what must hold for his own files afterwards. The first two come before the copy
    // is written, the last two after it.
    const struct Case {
        const char* what;
        db::CompactStep when;
        std::function<void()> move;
        std::function<void()> check;
    } cases[] = {
        {"a link to his empty file (0666) at temp.mdb once it was cleared", db::CompactStep::Compact,
         [&] {
             testsupport::WriteBytes(his / "empty.mdb", "");
             // The mode is set in a separate call because the umask would have cut it at creation.
             fs::permissions(his / "empty.mdb", fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::group_write |
                                                    fs::perms::others_read | fs::perms::others_write,
                             fs::perm_options::replace);
             fs::create_symlink(his / "empty.mdb", work);
         },
         [&] { EXPECT_EQ(testsupport::ReadBytes(his / "empty.mdb"), ""); }},
        {"a link to a name of his choosing at temp.mdb", db::CompactStep::Compact,
         [&] { fs::create_symlink(his / "made.mdb", work); },
         [&] { EXPECT_FALSE(fs::exists(his / "made.mdb")); }},
        {"temp.mdb moved aside once the copy was made, and a link to his database in its place",
         db::CompactStep::ClearKept,
         [&] {
             // symlink_status looks at the name itself, while exists on the path would follow a
             // link. The copy need not be at this name yet, since it is made in the data folder;
             // then there is nothing to move aside.
             if (fs::exists(fs::symlink_status(work))) fs::rename(work, his / "aside.mdb");
             fs::create_symlink(hisDatabase, work);
         },
         [] {}},
        {"temp.mdb moved aside once the copy was made, and his database planted in its place",
         db::CompactStep::ClearKept,
         [&] {
             if (fs::exists(fs::symlink_status(work))) fs::rename(work, his / "aside.mdb");
             fs::copy_file(hisDatabase, work);
         },
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty folder, so no link or temp.bak from the case before can
        // change the result.
        fs::remove_all(shared);
        fs::create_directories(shared);
        // Replaces the mode outright: the umask would have left the new folder closed to others.
        fs::permissions(shared, fs::perms::all, fs::perm_options::replace);
        fs::copy_file(original, chosen);
        // The hook is called at each step and acts at the case's own step only. It refers to c, so
        // it is set anew in each round.
        db::SetCompactStepHook([&](db::CompactStep step) {
            if (step == c.when) c.move();
        });
        screen.choice = chosen;
        prompts.ExpectBox("Database Compacted.");
        office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
        prompts.verify();
        c.check();
        struct stat sb {};
        // lstat does not follow links. With stat, a link put at the chosen name would pass for the
        // plain file it points to.
        ASSERT_EQ(::lstat(chosen.c_str(), &sb), 0);
        EXPECT_TRUE(S_ISREG(sb.st_mode)) << "the file's name holds no plain file";
        // The mask 07777 takes in the special bits as well, so the mode must be exactly read and
        // write for owner and group.
        EXPECT_EQ(sb.st_mode & 07777, 0660u);
        EXPECT_EQ(products(chosen), rows);
        EXPECT_TRUE(testsupport::ReadBytes(shared / "temp.bak") == testsupport::ReadBytes(original))
            << "temp.bak is not the file as it was";
        // The data folder is where the copy is made, so no leftover whose name begins with
        // "~copy-" may stay there.
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().rfind("~copy-", 0), std::string::npos) << e.path();
    }
}

// A name planted at the file's own name between its removal and the compacted copy's rename: the
// compaction says what failed and where each file is, and nothing of the file is lost.
TEST_F(OfficeMenus, ANamePlantedAtTheFileItselfLeavesTheFileAsTempBakAndSaysSo) {
    namespace fs = std::filesystem;
    WithStore();
    const fs::path shared = tmp.path() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all, fs::perm_options::replace);
    const std::string chosen = (shared / "old.mdb").string();
    db::CopyFile(file("products.mdb"), chosen);
    // Taken before the run, since afterwards the chosen name holds other bytes.
    const std::string before = testsupport::ReadBytes(chosen);
    struct Unhook {
        ~Unhook() { db::SetCompactStepHook({}); }
    } unhook;
    db::SetCompactStepHook([&](db::CompactStep step) {
        // At this step the chosen name is free: the old file is already temp.bak and the compacted
        // copy is not yet renamed. Writing here takes the name in that gap.
        if (step == db::CompactStep::PutInPlace) testsupport::WriteBytes(chosen, "his");
    });
    screen.choice = chosen;
    prompts.ExpectBox("File Error:  " + chosen + " was taken by another file meanwhile: the database was kept as " +
                      (shared / "temp.bak").string() + " and its compacted copy is " + (shared / "temp.mdb").string() +
                      "; put it back by hand. 58")
        .title("Selvo\u00ae Point-of-Sale Office")
        .icon(ui::Icon::Information);
    office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
    prompts.verify();
    // The file that took the name is not overwritten, although it stands where the database
    // belongs.
    EXPECT_EQ(testsupport::ReadBytes(chosen), "his");
    EXPECT_TRUE(testsupport::ReadBytes(shared / "temp.bak") == before) << "temp.bak is not the file as it was";
    // The box names temp.mdb as the compacted copy, so it has to open as a database with products
    // in it.
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((shared / "temp.mdb").string());
    db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [product1]", db::dbOpenSnapshot);
    EXPECT_GT(rs("n").toInt64(), 0);
    rs.Close();
    d.Close();
}

// The same, with temp.mdb taken too: the compacted copy is not kept, the box says so and what to do, and
// the file stands whole as temp.bak.
TEST_F(OfficeMenus, ACompactedCopyThatCannotBeKeptBesideTheFileKeptIsToldGone) {
    namespace fs = std::filesystem;
    WithStore();
    const fs::path folder = tmp.path() / "own";
    fs::create_directories(folder);
    const std::string chosen = (folder / "old.mdb").string();
    db::CopyFile(file("products.mdb"), chosen);
    const std::string before = testsupport::ReadBytes(chosen);
    struct Unhook {
        ~Unhook() { db::SetCompactStepHook({}); }
    } unhook;
    db::SetCompactStepHook([&](db::CompactStep step) {
        // Leaves at the other steps; only here are both names written, in one go, so that the copy
        // can go neither to the chosen name nor to temp.mdb.
        if (step != db::CompactStep::PutInPlace) return;
        testsupport::WriteBytes(chosen, "his");
        testsupport::WriteBytes(folder / "temp.mdb", "his too");
    });
    screen.choice = chosen;
    prompts.ExpectBox("File Error:  " + chosen + " was taken by another file meanwhile: the database was kept as " +
                      (folder / "temp.bak").string() + ", whole and as it was; its compacted copy could not be kept as " +
                      (folder / "temp.mdb").string() +
                      ", which another file holds, and is gone. Put the database back under its name by hand and "
                      "compact it again. 58")
        .title("Selvo\u00ae Point-of-Sale Office")
        .icon(ui::Icon::Information);
    office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(chosen), "his");
    // Neither of the two planted files is touched. The compacted copy is given up instead, which
    // loses nothing because temp.bak holds the database whole.
    EXPECT_EQ(testsupport::ReadBytes(folder / "temp.mdb"), "his too");
    EXPECT_TRUE(testsupport::ReadBytes(folder / "temp.bak") == before) << "temp.bak is not the file as it was";
}

TEST_F(OfficeMenus, RepairOfADamagedFileSaysFileErrorNeverRepairCompleted) {
    WithStore();
    // The length 16 is given because the signature ends in a zero byte, at which a plain
    // conversion from text would stop. The file so begins like an SQLite database, but the 5,000
    // bytes after that are no usable content.
    write("broken.mdb", std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f'));
    screen.choice = file("broken.mdb");
    prompts.ExpectBox().icon(ui::Icon::Information);
    office::RunEntry(st, screen, Entry("&File", "&Repair Database..."));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text.rfind("File Error:  ", 0), 0u);
    // 3049 is the database error for a file that can't be opened or is damaged.
    EXPECT_NE(prompts.shown()[0].text.find("3049"), std::string::npos);
    // The same entry on a sound database, to show that the completed box does come when the repair
    // succeeds.
    screen.choice = file("customer.mdb");
    prompts.ExpectBox("Repair Completed. You should Compact Database following attempted repairs.");
    office::RunEntry(st, screen, Entry("&File", "&Repair Database..."));
}

TEST_F(OfficeMenus, CancellingTheChooserDoesNothing) {
    // A choice without a value is what the chooser returns on Cancel. Both entries must then stop
    // without a box, neither an error nor a report of completion.
    screen.choice.reset();
    office::RunEntry(st, screen, Entry("&File", "&Compact Database..."));
    office::RunEntry(st, screen, Entry("&File", "&Repair Database..."));
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
