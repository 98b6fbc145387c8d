// Every right of the back office by every door: the main window's menu entries and toolbar buttons (the
// access keys and shortcuts run the same entries), and the log-in of Lock System. For each employee
// level the walk signs a person on through the log-in and goes through every door of every guarded
// function: an allowed function opens its window or starts its work; a refused one shows the same box at
// every door, "Required Authorization Level = n" under "Access Denied", and opens nothing, writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "office/core/state.h"
#include "office/main/menus.h"
#include "office/main/startup.h"
#include "platform/db/dao.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/prompts.h"
#include "store/passwords.h"
#include "tests/support/rights_walk.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// A door: a menu entry (its parent's path and its caption) or a toolbar button (its position from 1).
struct Door {
    const char* path;
    const char* caption;
    int button = 0;  // the toolbar's button, 0 for a menu entry
    // What the door opens for a person who may use it: the window, the table, the dialog or the first box
    // of its work, as the walk writes them down (Walk::go); a "*" at the end takes any text after it (the
    // sizes of the files a clearing names).
    const char* opens = "";
};

// A guarded function: its number (the level cell of the password window), the label it has there, the
// level the walk sets for it, and its doors.
struct Right {
    int function;
    const char* label;
    int level;
    std::vector<Door> doors;
};

constexpr const char* kTables = "&File/&Open Database Table";
constexpr const char* kMonths = "&Utilities/Close &Month";
constexpr const char* kCloseMonth =
    "box \"All month totals will be returned to zero.   Are you sure you want to close the month?\"";

// The walk's levels: each function needs the level beside it; the people signed on are of levels 0, 3,
// 6 and 9. Access to the back office itself is open to all but level 0.
const std::vector<Right>& Rights() {
    static const std::vector<Right> rights = {
        {50, "Access Selvo Office:", 1, {{"&File", "&Lock System", 0, ""}, {"", "Lock System", 6, ""}}},
        {51, "Access Product DBs:", 2,
         {{kTables, "&Product 1", 0, "table 0"}, {kTables, "Product &2", 0, "table 1"},
          {"", "Open Product1 DB Table", 3, "table 0"}, {"&Utilities", "&Quick Product Add/Edit", 0, "QwikProd"}}},
        {52, "Access Purchase Orders DB:", 3, {{kTables, "P&urchase Orders", 0, "table 2"}}},
        {53, "Access Customer DB:", 4, {{kTables, "&Customer", 0, "table 3"}}},
        {54, "Access Employee DB:", 9, {{kTables, "Emplo&yee", 0, "table 4"}}},
        {55, "Access Vendor DB:", 5, {{kTables, "&Vendor", 0, "table 5"}}},
        {56, "Access Layaway DB:", 6, {{kTables, "Laya&way", 0, "table 6"}}},
        {57, "Access A/R Transactions DB:", 7, {{kTables, "&A/R Transactions", 0, "table 7"}}},
        {58, "Access Rental DB:", 8, {{kTables, "&Rental", 0, "table 8"}}},
        {59, "Access Customer History DB:", 1, {{kTables, "Customer &History", 0, "table 9"}}},
        {60, "Access Kits DB:", 2, {{kTables, "&Kits", 0, "table 10"}}},
        {61, "Access Sales Totals DB:", 3,
         {{kTables, "&Sales Totals", 0,
           "box \"The Sales Database defaults to Read Only.  Select 'Allow Editing' from the 'Records' menu to edit "
           "values.\"; table 11"}}},
        {62, "Access Open Transactions DB:", 4, {{kTables, "O&pen Transactions", 0, "table 12"}}},
        {63, "Access Tax Exempt DB:", 5, {{kTables, "&Tax Exempt", 0, "table 13"}}},
        {64, "Access Serial Numbers DB:", 6, {{kTables, "Serial &Numbers", 0, "table 14"}}},
        {65, "Access Gift Certificates DB:", 7, {{kTables, "&Gift Certificates", 0, "table 15"}}},
        {66, "Access Paid Out DB:", 8, {{kTables, "Pai&d Out", 0, "table 16"}}},
        {67, "Access Company Info DB:", 9, {{kTables, "Company In&fo", 0, "table 17"}}},
        {68, "Access Consignor DB:", 1, {{kTables, "C&onsignor ", 0, "table 18"}}},
        {69, "Compact or Repair DBs:", 7,
         {{"&File", "&Compact Database...", 0, "choose \"Compact Database\""},
          {"&File", "&Repair Database...", 0, "choose \"Repair Database\""}}},
        {70, "Modify Sales Taxes:", 8, {{"&Setup", "Sales &Tax Setup", 0, "TaxForm"}}},
        {71, "Modify Receipt Defaults:", 5,
         {{"&Setup", "&Receipt/Invoice Setup", 0, "rcptinpt"}, {"", "Receipt Setup", 14, "rcptinpt"}}},
        {72, "Modify System Preferences:", 6, {{"&Setup", "&System Setup", 0, "sysprefs"}}},
        {73, "Modify Password Levels:", 9, {{"", "&Password", 0, "passlist"}, {"", "Password Setup", 7, "passlist"}}},
        {74, "Modify Equipment Options:", 4,
         {{"&Setup", "&Equipment Setup", 0, "Equipment"}, {"", "Equipment Setup", 13, "Equipment"}}},
        {75, "Access Sales Reports:", 3,
         {{"&Reports/&Sales Reports", "&Sales Report", 0, "ReportForm 0"},
          {"&Reports/&Sales Reports", "&Tax Report", 0, "ReportForm 1"},
          {"&Reports/&Sales Reports", "Tender &Accounts", 0, "ReportForm 2"},
          {"&Reports/&Sales Reports", "&Miscellaneous Sales Info", 0, "ReportForm 3"},
          {"&Reports/&Sales Reports", "&General Journal Entry", 0, "ReportForm 4"},
          {"&Reports", "Print &Master Sales Report", 0, "ReportForm 5"},
          {"", "Sales Reports", 9, "ReportForm 0"}}},
        {76, "Access Mngt & Custom Reports:", 5,
         {{"&Reports", "Sales/&Cost/Profit Report", 0, "mgntrpts 0"},
          {"&Reports", "&Inventory Value Report", 0, "mgntrpts 1"}}},
        {77, "Access Accounts Receivable:", 6, {{"", "&A/R", 0, "ARForm"}, {"", "Accounts Receivable", 10, "ARForm"}}},
        {78, "Access Customer Labels:", 2,
         {{"&Utilities", "C&ustomer Address Labels", 0, "mail"}, {"", "Mailing Labels", 11, "mail"}}},
        {79, "Close Month:", 8,
         {{kMonths, "Archive as &January", 0, kCloseMonth}, {kMonths, "Archive as &February", 0, kCloseMonth},
          {kMonths, "Archive as &March", 0, kCloseMonth}, {kMonths, "Archive as &April", 0, kCloseMonth},
          {kMonths, "Archive as Ma&y", 0, kCloseMonth}, {kMonths, "Archive as Jun&e", 0, kCloseMonth},
          {kMonths, "Archive as J&uly", 0, kCloseMonth}, {kMonths, "Archive as Au&gust", 0, kCloseMonth},
          {kMonths, "Archive as &September", 0, kCloseMonth}, {kMonths, "Archive as &October", 0, kCloseMonth},
          {kMonths, "Archive as &November", 0, kCloseMonth}, {kMonths, "Archive as &December", 0, kCloseMonth},
          {kMonths, "&Close Month Without Archiving", 0, kCloseMonth}}},
        {80, "Close Year:", 9, {{"&Utilities", "Close &Year", 0,
           "box \"All annual totals will be returned to zero.  Are you sure you want to close the year?\""}}},
        {81, "Zero Life Sales:", 7, {{"&Utilities", "Zero &Life Sales Totals", 0,
           "box \"All life sales totals will be returned to zero.   Are you sure?\""}}},
        {82, "Access/Zero Commissions:", 4,
         {{"&Utilities", "&Pay Period Commission Report", 0, "PageShowCommissions"},
          {"&Utilities", "&Zero Pay Period Commission Totals", 0,
           "box \"Employee Pay Period commission totals will be returned to zero.   Are you sure?\""}}},
        {83, "Access/Zero Consignments:", 5,
         {{"&Utilities", "&Consignment Report", 0, "ask \"Select Consignor\n\nEnter the Consignor Code.\""},
          {"&Utilities", "&Zero Consignment Totals", 0,
           "ask \"Select Consignor\n\nEnter the Consignor Code to clear (zero).  Enter 'ALL' to clear all "
           "consignments.\""}}},
        {84, "Match Products Databases:", 6, {{"&Utilities", "M&atch Product Dasebase Records", 0,
           "box \"A matching record will be created in the Product2 database table for each existing record in the "
           "Product1 database table.\""}}},
        {86, "Clear Past Receipts:", 7,
         {{"&Utilities", "Clear Past &Receipts", 0, "ask \"CLEAR PAST RECEIPTS\n\r\rRECEIPT.MDB = *"},
          {"&Utilities", "Clear &Transaction Log", 0, "ask \"CLEAR TRANSACTION LOG\n\r\rRECEIPT.MDB = *"}}},
        {87, "Access Transaction Log DB:", 8, {{kTables, "Transaction &Log", 0, "table 19"}}},
        {88, "Access Archived DBs:", 3, {{kTables, "Arch&ived Data", 0, "table 21"}}},
        {89, "Access QuickBooks Files:", 9,
         {{kTables, "&QuickBooks Import Data", 0, "table 22"}, {"&Utilities", "Create &QuickBooks Import File", 0,
           "save dialog \"\" \"QuickBooks Import Files (*.IIF)|*.iif\""}}},
        {90, "Access Drawer Totals DB:", 2, {{kTables, "Draw&ers", 0, "table 20"}}},
    };
    return rights;
}

const int kPeople[] = {0, 3, 6, 9};

// The employees of the walk: "L" and their level, password "pw".
void AddPeople(const std::string& data) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/employee.mdb");
    for (int level : kPeople)
        d.Execute("INSERT INTO [employee] ([Employee ID], [Password], [Level], [Receipt Name]) VALUES (?, ?, ?, ?)",
                  {db::Variant("L" + std::to_string(level)),
                   db::Variant(store::HashPassword("pw", store::HashCost::Least)), db::Variant(int64_t{level}),
                   db::Variant("Level " + std::to_string(level))},
                  db::dbFailOnError);
    d.Close();
}

// The main window as the entries see it: what they open is written down, nothing is shown. Lock System's
// log-in signs the same person on again.
struct Screen : office::OfficeScreen {
    OfficeState* st = nullptr;
    std::string person;
    std::vector<std::string> events;
    void ShowSplash(bool) override {}
    void ShowClearingData(bool shown) override {
        if (shown) events.push_back("clearing shown");
    }
    void SetCaption(const std::string&) override {}
    void ShowMain() override {}
    bool LogIn() override {
        std::string typed = "pw";
        return office::CheckLogIn(*st, person, typed) == office::LogInResult::LoggedIn;
    }
    void LetEventsRun() override {}
    std::optional<std::string> ChooseDatabase(const std::string& title, const std::string&,
                                              const std::vector<std::string>&) override {
        events.push_back("choose \"" + title + "\"");
        return std::nullopt;
    }
    void ShowQwikProd() override { events.push_back("QwikProd"); }
    bool OpenWindow(const std::string& window) override {
        events.push_back(window);
        return true;
    }
};

// Every file of the data folder with its bytes, to see that a refusal wrote nothing.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = testsupport::ReadBytes(e.path().string());
    return out;
}

class Walk : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    fs::path app = tmp.path() / "app";
    std::string data = (app / "posdata").string();
    OfficeState st;
    Screen screen;
    // Every box is written down and answered as a person who goes no further answers it.
    ui::ScriptedPrompts prompts{[](const std::string&) {}};
    ui::ScopedPromptService promptScope{prompts};
    rightswalk::Checks checks;

    void SetUp() override {
        testsupport::CopyStore(testsupport::StoreKind::SampleData, app, "rightswalk", AddPeople);
        // The levels as the password window saves them: protection on, each function's level.
        std::string sysdef(30000, '\0');
        sysdef[29998] = static_cast<char>(0xBC);
        sysdef[29999] = static_cast<char>(0x04);
        sysdef[29499] = 1;
        for (const Right& r : Rights()) sysdef[static_cast<size_t>(29499 + r.function)] = static_cast<char>(r.level);
        testsupport::WriteBytes(data + "/sysdef.tvy", sysdef);
        screen.st = &st;
    }
    // The back office started by the person of `level`: the settings read, the log-in, the check of entering.
    bool start(int level) {
        started = {};
        st = OfficeState{};
        st.Station.AppPath = app.string();
        st.StationSettings.RetryCount = 3;
        screen.person = "L" + std::to_string(level);
        screen.events.clear();
        const size_t shownBefore = prompts.shown().size();
        started = office::StartUp(st, screen, locks.str());
        refusalsAtStart.clear();
        for (size_t i = shownBefore; i < prompts.shown().size(); ++i)
            if (prompts.shown()[i].title == "Access Denied") refusalsAtStart.push_back(prompts.shown()[i].text);
        return started.outcome == office::StartOutcome::Running;
    }
    testsupport::TempDir locks;
    office::StartResult started;
    std::vector<std::string> refusalsAtStart;
    void TearDown() override {
        rightswalk::Leave(std::string("office.walk.") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                          checks.met);
    }

    static const office::MenuEntry& entryOf(const Door& d) {
        if (d.button > 0) return office::Toolbar().at(static_cast<size_t>(d.button - 1));
        for (const auto& e : office::MenuTree())
            if (e.path == d.path && e.caption == d.caption) return e;
        throw std::runtime_error(std::string("no menu entry ") + d.path + "/" + d.caption);
    }

    // What one door did: the boxes shown and what opened, in order, "; " between them.
    struct Went {
        office::EntryResult result;
        std::string opened;        // windows, tables, dialogs and boxes other than a refusal
        std::vector<std::string> refusals;  // the refusal boxes, text and title
        std::vector<rightswalk::Asked> asked;
    };
    Went go(const Door& d) {
        screen.events.clear();
        const size_t shownBefore = prompts.shown().size();
        st.FormArgs = {};
        st.ARButtonBusy = st.ARMenuBusy = 0;
        Went w;
        w.result = office::RunEntry(st, screen, entryOf(d), d.button > 0);
        std::vector<std::string> parts;
        for (size_t i = shownBefore; i < prompts.shown().size(); ++i) {
            const ui::ShownPrompt& p = prompts.shown()[i];
            if (p.title == "Access Denied") {
                w.refusals.push_back(p.text + " / " + p.title + (p.icon == ui::Icon::Critical ? " / critical" : ""));
                continue;
            }
            const std::string kind = p.kind == ui::PromptKind::MessageBox ? "box"
                                     : p.kind == ui::PromptKind::InputBox ? "ask"
                                                                          : ui::PromptKindName(p.kind);
            parts.push_back(kind + " \"" + p.text + "\"" + (p.filter.empty() ? "" : " \"" + p.filter + "\""));
        }
        for (const std::string& e : screen.events) {
            if (e == "ReportForm") parts.push_back("ReportForm " + std::to_string(st.FormArgs.ModeWord2));
            else if (e == "mgntrpts") parts.push_back("mgntrpts " + std::to_string(st.FormArgs.ModeWord));
            else parts.push_back(e);
        }
        if (w.result == office::EntryResult::ShowTable) parts.push_back("table " + std::to_string(st.FormArgs.TableNumber));
        if (w.result == office::EntryResult::EndProgram) parts.push_back("program ends");
        std::string joined;
        for (const std::string& p : parts) joined += (joined.empty() ? "" : "; ") + p;
        w.opened = joined;
        w.asked = checks.take();
        return w;
    }
};

TEST_F(Walk, EveryRightByEveryDoor) {
    for (int level : kPeople) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Entering the back office needs level 1: the person of level 0 is refused at the start.
        if (level == 0) {
            EXPECT_FALSE(start(level));
            EXPECT_EQ(refusalsAtStart, std::vector<std::string>{"Required Authorization Level = 1"});
            EXPECT_EQ(st.OfficeUser.Level, 0);
            office::ShutDown(st);
            continue;
        }
        ASSERT_TRUE(start(level));
        EXPECT_TRUE(refusalsAtStart.empty());
        ASSERT_EQ(st.OfficeUser.Level, level);
        checks.take();
        // The refusals first, each door on a store that none of them changes.
        const auto before = Files(data);
        for (const Right& r : Rights()) {
            if (level >= r.level) continue;
            const std::string box = "Required Authorization Level = " + std::to_string(r.level) +
                                    " / Access Denied / critical";
            for (const Door& d : r.doors) {
                SCOPED_TRACE(std::string(r.label) + " by " + d.path + "/" + d.caption);
                const Went w = go(d);
                EXPECT_EQ(w.refusals, std::vector<std::string>{box});
                // Lock System's refusal ends the program; every other door just stops.
                EXPECT_EQ(w.opened, r.function == 50 ? "program ends" : "");
                ASSERT_FALSE(w.asked.empty());
                EXPECT_EQ(w.asked.back().function, r.function);
                EXPECT_TRUE(w.asked.back().refused);
            }
        }
        EXPECT_TRUE(Files(data) == before) << "a refused door wrote in the data folder";
        for (const Right& r : Rights()) {
            if (level < r.level) continue;
            for (const Door& d : r.doors) {
                SCOPED_TRACE(std::string(r.label) + " by " + d.path + "/" + d.caption);
                const Went w = go(d);
                EXPECT_TRUE(w.refusals.empty());
                const std::string opens = d.opens;
                if (!opens.empty() && opens.back() == '*')
                    EXPECT_EQ(w.opened.substr(0, opens.size() - 1), opens.substr(0, opens.size() - 1));
                else
                    EXPECT_EQ(w.opened, opens);
                ASSERT_FALSE(w.asked.empty());
                EXPECT_EQ(w.asked.front().function, r.function);
                EXPECT_FALSE(w.asked.front().refused);
            }
        }
        office::ShutDown(st);
    }
}

// Lock System hands the station to the next person: one who may not enter the back office ends it, with
// the same box as at the start.
TEST_F(Walk, LockSystemLetsInOnlyWhoMayEnter) {
    ASSERT_TRUE(start(9));
    for (int button : {0, 6}) {
        screen.person = "L0";
        const Door lock{"&File", "&Lock System", button, ""};
        const Went w = go(lock);
        EXPECT_EQ(w.refusals, std::vector<std::string>{"Required Authorization Level = 1 / Access Denied / critical"});
        EXPECT_EQ(w.opened, "program ends");
        EXPECT_EQ(st.OfficeUser.Level, 0);
        screen.person = "L3";
        EXPECT_TRUE(go(lock).refusals.empty());
        EXPECT_EQ(st.OfficeUser.Level, 3);
    }
    office::ShutDown(st);
}

}  // namespace
