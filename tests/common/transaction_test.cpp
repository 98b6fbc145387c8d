// The transaction runner on a real database file: a failure at each place of a run (before the begin,
// at the begin, in a step, at the commit), the boxes after the rollback in their order, Retry from the
// begin, Cancel with nothing written and nothing held; another station holding the store is a child
// process.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/transaction.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"
#include "tests/support/other_station.h"
#include "tests/support/support.h"

namespace {

constexpr const char* kTransactionTitle = "Selvo\u00ae Cash Register";
// Another station: holds the store's write lock (a transaction of its own) or a long read (the commit
// cannot finish), until the test writes a line.
POS_TEST_CHILD(runner_writer) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(args.at(0));
    ws.BeginTrans();
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    ws.Rollback();
    d.Close();
    return 0;
}

POS_TEST_CHILD(runner_reader) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(args.at(0).c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 2;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return 0;
}

enum class Place { Prepare, Begin, StepNote, StepLock, StepError, Commit };

class Runner : public ::testing::Test, public OtherStation {
protected:
    void SetUp() override {
        path = folders.dataFile("runs.mdb");
        db::TableDef rows;
        rows.name = "rows";
        rows.fields.resize(2);
        rows.fields[0].name = "Key";
        rows.fields[0].type = db::FieldType::Long;
        rows.fields[1].name = "Amount";
        rows.fields[1].type = db::FieldType::Currency;
        rows.indexes.push_back({"PrimaryKey", {{"Key"}}, true, true});
        db::CreateDatabaseFile(path, {"runs.mdb", false, db::Place::Anywhere, {rows}});
        form.title = kTransactionTitle;
        form.beginTag = "  (begin)";
        form.stepTag = "  (step)";
        form.commitTag = "  (commit)";
        form.other = suite::OtherErrorBox::Text;
        form.otherFlags = suite::box::kFailure;
    }
    void TearDown() override {
        suite::CloseQuietly(table, d);
        if (other) LetGo();
        db::ResetWaitBounds();
    }

    void Hold(const char* child) { OtherStation::Hold(child, folders.data, "runs.mdb"); }

    // What another station reads: the keys in the file.
    std::vector<int> Keys() {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::vector<int> keys;
        sqlite3_exec(
            h, "SELECT [Key] FROM [rows] ORDER BY [Key]",
            [](void* out, int, char** values, char**) {
                static_cast<std::vector<int>*>(out)->push_back(std::stoi(values[0]));
                return 0;
            },
            &keys, nullptr);
        sqlite3_close(h);
        return keys;
    }

    // A run that writes rows 1 and 2, then fails once at `place` (when given) in the way `fail` says.
    suite::TransactionOutcome Run(std::optional<Place> place, std::function<void()> fail = {}) {
        return suite::RunTransaction(
            form, notes,
            [&] {
                ++prepared;
                if (!d.isOpen()) d = db::DBEngine::Workspaces(0).OpenDatabase(path);
                if (place == Place::Begin && fail) std::exchange(fail, nullptr)();
                return place != Place::Prepare;
            },
            [&] {
                ++posted;
                EXPECT_TRUE(db::InAnyTransaction());
                table = d.OpenRecordset("rows", db::dbOpenTable);
                for (int key : {1, 2}) {
                    table.AddNew();
                    table.Fields("Key").setValue(db::Variant(int32_t{key}));
                    table.Fields("Amount").setValue(db::Variant(Money::fromCents(125 * key)));
                    table.Update();
                }
                table.AddNew();  // a row begun and not saved, for the release to drop
                if (place == Place::StepNote) {
                    notes.Keep({"The first step failed.", suite::box::kNotice, kTransactionTitle, true, false});
                    notes.Keep({"Locked by another.  (putWO)", suite::box::kLock, kTransactionTitle, false, true});
                    return false;
                }
                if ((place == Place::StepLock || place == Place::StepError || place == Place::Commit) && fail) {
                    std::exchange(fail, nullptr)();
                }
                table.CancelUpdate();
                return true;
            },
            [&] {
                ++released;
                EXPECT_FALSE(db::InAnyTransaction());  // let go after the rollback
                suite::CloseQuietly(table);
            });
    }

    SuiteFolders folders;
    RetryOnceLetGo prompts;
    std::string path;
    db::Database d;
    db::Recordset table;
    suite::TransactionForm form;
    suite::PostingNotes notes;
    int prepared = 0, posted = 0, released = 0;
};

TEST_F(Runner, CommitsTheStepsOnce) {
    EXPECT_EQ(Run(std::nullopt), suite::TransactionOutcome::Succeeded);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_TRUE(prompts.shown().empty());
}

// A failure at each place, answered Cancel where a box asks: the boxes in their order, each once, with the
// stage's tag; nothing written; nothing held; the steps let go once.
TEST_F(Runner, AFailureAtEachPlaceRollsBackThenShowsItsBoxesAndCancelLeavesNothing) {
    struct Case {
        const char* name;
        Place place;
        std::vector<std::string> boxes;  // the texts, in order
        std::vector<int> flags;          // their buttons and icon
        suite::TransactionOutcome outcome;
        int posted;
    };
    const Case cases[] = {
        {"before the begin", Place::Prepare, {}, {}, suite::TransactionOutcome::StepFailed, 0},
        {"at the begin", Place::Begin, {kStoreLockedText + "  (begin)"}, {suite::box::kLock},
         suite::TransactionOutcome::Untrapped, 0},
        {"a step's kept boxes",
         Place::StepNote,
         {"The first step failed.", "Locked by another.  (putWO)"},
         {suite::box::kNotice, suite::box::kLock},
         suite::TransactionOutcome::StepFailed,
         1},
        {"a lock no step trapped", Place::StepLock, {"Table locked.  (step)"}, {suite::box::kLock},
         suite::TransactionOutcome::Untrapped, 1},
        {"another error no step trapped", Place::StepError, {"Disk full."}, {suite::box::kFailure},
         suite::TransactionOutcome::Untrapped, 1},
        {"at the commit", Place::Commit, {kCommitBlockedText + "  (commit)"}, {suite::box::kLock},
         suite::TransactionOutcome::Untrapped, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepared = posted = released = 0;
        std::function<void()> fail;
        if (c.place == Place::Begin) fail = [&] { Hold("runner_writer"); };
        if (c.place == Place::Commit) fail = [&] { Hold("runner_reader"); };
        if (c.place == Place::StepLock) fail = [] { throw rt::RuntimeError(3260, "Table locked."); };
        if (c.place == Place::StepError) fail = [] { throw rt::RuntimeError(3035, "Disk full."); };
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            auto& box = prompts.ExpectBox(c.boxes[i]).title(kTransactionTitle);
            if (c.flags[i] == suite::box::kLock) box.buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
            else if (c.flags[i] == suite::box::kFailure) box.buttons(ui::vbOKOnly).icon(ui::Icon::Critical);
            else box.buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        }
        const size_t before = prompts.shown().size();
        EXPECT_EQ(Run(c.place, fail), c.outcome);
        prompts.verify();
        EXPECT_EQ(prompts.shown().size() - before, c.boxes.size());
        for (size_t i = before; i < prompts.shown().size(); ++i) EXPECT_FALSE(prompts.shown()[i].whileBusy);
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(released, 1);
        EXPECT_FALSE(db::InAnyTransaction());
        EXPECT_FALSE(db::HoldsStoreFromOthers());
        EXPECT_FALSE(table.isOpen());
        if (other) LetGo();
        db::ResetWaitBounds();
        EXPECT_EQ(Keys(), std::vector<int>{});
        EXPECT_TRUE(notes.empty());
    }
}

// A lock at each place answered Retry once the other station let go: the run again from before the
// begin, committed once.
TEST_F(Runner, RetryRunsItAgainFromBeforeTheBegin) {
    struct Case {
        const char* name;
        Place place;
        std::string box;
        int posted;
    };
    const Case cases[] = {
        {"at the begin", Place::Begin, kStoreLockedText + "  (begin)", 1},
        {"in a step", Place::StepLock, "Table locked.  (step)", 2},
        {"at the commit", Place::Commit, kCommitBlockedText + "  (commit)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepared = posted = released = 0;
        {
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
            sqlite3_exec(h, "DELETE FROM [rows]", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        }
        std::function<void()> fail;
        if (c.place == Place::Begin) fail = [&] { Hold("runner_writer"); };
        if (c.place == Place::Commit) fail = [&] { Hold("runner_reader"); };
        if (c.place == Place::StepLock) fail = [] { throw rt::RuntimeError(3260, "Table locked."); };
        prompts.beforeRetry = [&] {
            if (other) LetGo();
            db::ResetWaitBounds();
        };
        prompts.ExpectBox(c.box).buttons(ui::vbRetryCancel).answer(ui::vbRetry);
        EXPECT_EQ(Run(c.place, fail), suite::TransactionOutcome::Succeeded);
        prompts.verify();
        EXPECT_EQ(prepared, 2);
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(released, 1);
        EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));
        EXPECT_FALSE(db::InAnyTransaction());
        suite::CloseQuietly(table);
    }
}

// The forms of an error no step trapped: which boxes offer Retry, and the texts of the other errors.
TEST(UntrappedErrorBox, TheFormSaysHowEachErrorReads) {
    suite::TransactionForm form;
    form.title = kTransactionTitle;
    form.leadIn = "In Sub putWO.  ERROR: ";
    struct Case {
        const char* name;
        suite::OtherErrorBox other;
        bool anyBegin;
        bool begin;
        int number;
        std::optional<std::string> text;
        int flags;
        bool offersRetry;
    };
    const Case cases[] = {
        {"a lock", suite::OtherErrorBox::None, false, false, 3197, "It failed.  (tag)", suite::box::kLock, true},
        {"a table held", suite::OtherErrorBox::None, false, false, 3262, "It failed.  (tag)", suite::box::kLock, true},
        {"no box", suite::OtherErrorBox::None, false, false, 3035, std::nullopt, 0, false},
        {"text", suite::OtherErrorBox::Text, false, false, 3035, "It failed.", suite::box::kFailure, false},
        {"text and tag", suite::OtherErrorBox::TextAndTag, false, false, 3035, "It failed.  (tag)",
         suite::box::kFailure, false},
        {"lead-in", suite::OtherErrorBox::LeadIn, false, false, 3035, "It failed.\nIn Sub putWO.  ERROR:  3035)",
         suite::box::kFailure, false},
        {"any begin error", suite::OtherErrorBox::None, true, true, 3219, "It failed.  (tag)", suite::box::kLock,
         true},
        {"any begin error, not at the begin", suite::OtherErrorBox::Text, true, false, 3219, "It failed.",
         suite::box::kFailure, false},
        // A lost connection offers Retry in the form's own words; one whose save is not known never does.
        {"a lost connection, no box of the form's", suite::OtherErrorBox::None, false, false, 3043,
         "It failed.  (tag)", suite::box::kLock, true},
        {"a lost connection, text", suite::OtherErrorBox::Text, false, false, 3043, "It failed.", suite::box::kLock,
         true},
        {"a lost connection, lead-in", suite::OtherErrorBox::LeadIn, false, false, 3043,
         "It failed.\nIn Sub putWO.  ERROR:  3043)", suite::box::kLock, true},
        {"a save not known", suite::OtherErrorBox::Text, false, false, 3720, "It failed.", suite::box::kFailure,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.other = c.other;
        form.anyBeginErrorOffersRetry = c.anyBegin;
        form.otherFlags = suite::box::kFailure;
        const auto box = suite::UntrappedErrorBox(form, "  (tag)", c.begin, "It failed.", c.number);
        ASSERT_EQ(box.has_value(), c.text.has_value());
        if (!box) continue;
        EXPECT_EQ(box->text, *c.text);
        EXPECT_EQ(box->flags, c.flags);
        EXPECT_EQ(box->title, kTransactionTitle);
        EXPECT_EQ(box->offersRetry, c.offersRetry);
    }
}

// A stop that is no runtime error (the program ending) goes on its way, the store let go first.
TEST_F(Runner, AStopOfTheProgramIsRolledBackAndGoesOn) {
    EXPECT_THROW(suite::RunTransaction(
                     form, notes, [&] { return (d = db::DBEngine::Workspaces(0).OpenDatabase(path)).isOpen(); },
                     [&]() -> bool {
                         d.Execute("INSERT INTO [rows] ([Key], [Amount]) VALUES (?, ?)",
                                   {db::Variant(int32_t{7}), db::Variant(Money::fromWhole(1))});
                         throw std::logic_error("stop");
                     },
                     [&] { ++released; }),
                 std::logic_error);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_EQ(Keys(), std::vector<int>{});
}

// Reads only: the transaction makes the reads one and is rolled back, whatever a step wrote.
TEST_F(Runner, AReadOnlyRunIsRolledBackAtTheEnd) {
    form.readOnly = true;
    EXPECT_EQ(Run(std::nullopt), suite::TransactionOutcome::Succeeded);
    EXPECT_FALSE(db::InAnyTransaction());
    EXPECT_EQ(Keys(), std::vector<int>{});
}

}  // namespace
