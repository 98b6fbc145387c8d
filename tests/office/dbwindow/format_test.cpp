// The grid window's Format menu (money format, hiding, the report title, rounding) and the column sum,
// on a copy of the sample store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "office/dbwindow/columnsum.h"
#include "office/dbwindow/rounder.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(rounder_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }

// A register selling one of every product in turn, each sale its own transaction taking 1 from the
// product's Inventory Qty, every args[1] microseconds, from the product args[2] on, until the file args[3]
// exists. Then it says how many sales it recorded and how many failed. args: the PRODUCTS.MDB path.
POS_TEST_CHILD(rounder_seller) {
    store::RegisterWithLayer();
    const int interval = std::stoi(args.at(1));
    const size_t from = static_cast<size_t>(std::stoi(args.at(2)));
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(args.at(0));
    std::vector<std::string> codes;
    {
        db::Recordset rs = d.OpenRecordset("SELECT [Product Code] FROM [product1]", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) codes.push_back(rs.Fields(0).Value().toText());
        rs.Close();
    }
    int recorded = 0, failed = 0;
    testsupport::ChildSay("started");
    for (size_t i = from; !std::filesystem::exists(args.at(3)); ++i) {
        try {
            ws.BeginTrans();
            d.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = ?",
                      {db::Variant(codes[i % codes.size()])}, db::dbFailOnError);
            ws.CommitTrans();
            ++recorded;
        } catch (const rt::RuntimeError&) {
            if (ws.InTransaction()) ws.Rollback();
            ++failed;
        }
        ::usleep(static_cast<useconds_t>(interval));
    }
    d.Close();
    testsupport::ChildSay(std::to_string(recorded) + " " + std::to_string(failed));
    return 0;
}

namespace {

const char* const kRoundPrompt =
    "ROUND NUMBERS\n\nEnter the number of decimal places (0, 1, or 2) to round to (currency columns = 2).";

// A prompt script that runs one action just before the next message box shows (another station letting go).
class PromptsWithAction : public ui::test::PromptScript {
public:
    std::function<void()> beforeNextBox;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (beforeNextBox) {
            auto action = std::move(beforeNextBox);
            beforeNextBox = nullptr;
            action();
        }
        return ui::test::PromptScript::doMsgBox(box);
    }
};

// The grid window with the events between the rounding's batches counted; the user presses Esc after
// `stopAfter` of them.
class StoppingGrid : public DBMain {
public:
    using DBMain::DBMain;
    int stopAfter = -1;
    int batches = 0;
    void LetEventsRun() override {
        ++batches;
        if (batches == stopAfter) {
            int esc = 27;
            Form_KeyPress(esc);
        }
    }
};

class FormatTest : public GridTest {
protected:
    // Sets a field of every product from a list of values (cycled), in the table's order.
    std::vector<std::string> Codes() {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("product1");
        std::vector<std::string> codes;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) codes.push_back(rs("Product Code").toText());
        rs.Close();
        d.Close();
        return codes;
    }
    void SetField(const std::string& field, const std::string& code, const db::Variant& v) {
        db::Database d = Db("PRODUCTS.MDB");
        d.Execute("UPDATE [Product1] SET " + db::SqlName(field) + " = ? WHERE [Product Code] = ?", {v, code});
        d.Close();
    }
    db::Variant Field(const std::string& field, const std::string& code) {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs =
            d.OpenRecordset("SELECT " + db::SqlName(field) + " AS v FROM [Product1] WHERE [Product Code] = ?", {code});
        const db::Variant v = rs("v");
        rs.Close();
        d.Close();
        return v;
    }
    std::unique_ptr<StoppingGrid> OpenStopping() {
        st.FormArgs.TableNumber = 0;
        auto w = std::make_unique<StoppingGrid>(st, rooms);
        w->Form_Load();
        w->Form_Activate();
        return w;
    }
    rt::ScopedWaitHook quiet{[](int64_t) {}};
};

// ---- the rule ----

TEST(RoundingRule, HalvesGoUpTowardsPositiveInfinity) {
    struct Case {
        const char* value;
        int places;
        const char* rounded;
    };
    const Case cases[] = {
        {"1.2345", 2, "1.23"}, {"1.235", 2, "1.24"}, {"-1.235", 2, "-1.23"}, {"2.345", 2, "2.35"},
        {"-2.345", 2, "-2.34"}, {"-2.346", 2, "-2.35"}, {"2.5", 0, "3"},     {"-2.5", 0, "-2"},
        {"0.05", 1, "0.1"},    {"-0.05", 1, "0"},      {"1.24", 2, "1.24"},  {"99999.9999", 0, "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(c.places));
        EXPECT_EQ(office::RoundCurrency(*Money::parse(c.value), c.places).toString(), c.rounded);
        EXPECT_EQ(office::RoundDouble(std::stod(c.value), c.places), std::stod(c.rounded));
    }
    EXPECT_EQ(office::RoundSingle(2.5f, 0), 3.0f);
    EXPECT_EQ(office::RoundSingle(-2.5f, 0), -2.0f);
    EXPECT_EQ(office::RoundSingle(0.75f, 1), 0.8f);
}

TEST(RoundingRule, OnlyTheAnswersZeroOneAndTwoRound) {
    EXPECT_EQ(office::RoundingPlaces("0"), 0);
    EXPECT_EQ(office::RoundingPlaces("2"), 2);
    for (const char* answer : {"3", " 2", "2 ", "", "02", "-1", "1.0"}) EXPECT_FALSE(office::RoundingPlaces(answer)) << answer;
}

// ---- the format menu ----

TEST_F(FormatTest, MoneyFormatOnlyBeepsOnTextDateAndYesNoColumns) {
    auto w = Open(0);
    for (const char* field : {"Description One", "Date of Last Sale", "Promotional O/R"}) {
        SCOPED_TRACE(field);
        Column(*w, field);
        const int beeps = prompts.beeps();
        w->formatarray_Click(0);
        EXPECT_EQ(prompts.beeps(), beeps + 1);
        EXPECT_NE(w->TDBGrid1->columnFormat(w->TDBGrid1->columnOf(field)), "Currency");
    }
    for (const char* field : {"Standard Price", "Tax Code", "List Discount", "Order In Qty Of"}) {
        SCOPED_TRACE(field);
        Column(*w, field);
        w->formatarray_Click(0);
        EXPECT_EQ(w->TDBGrid1->columnFormat(w->TDBGrid1->columnOf(field)), "Currency");
    }
    EXPECT_EQ(prompts.beeps(), 3);
}

TEST_F(FormatTest, HidingStopsAtTheLastVisibleColumnAndHideAllOnRightMarksTheLayout) {
    auto w = Open(0);
    const int n = w->TDBGrid1->colCount();
    // "Hide All On Right" on the rightmost column hides nothing but marks the layout.
    Column(*w, w->TDBGrid1->columnField(n - 1));
    w->formatarray_Click(3);
    EXPECT_EQ(w->layoutchanged, 1);
    for (int c = 0; c < n; ++c) EXPECT_FALSE(w->TDBGrid1->isColumnHidden(c)) << c;
    // On the second column: everything right of it goes; then hiding the current one moves right... to
    // nothing, and the last visible column is refused.
    w->layoutchanged = 0;
    Column(*w, w->TDBGrid1->columnField(1));
    w->formatarray_Click(3);
    EXPECT_EQ(w->layoutchanged, 1);
    EXPECT_FALSE(w->TDBGrid1->isColumnHidden(1));
    EXPECT_TRUE(w->TDBGrid1->isColumnHidden(2));
    EXPECT_TRUE(w->TDBGrid1->isColumnHidden(n - 1));
    w->formatarray_Click(2);  // hides column 1, the cursor goes to the last visible one
    EXPECT_TRUE(w->TDBGrid1->isColumnHidden(1));
    EXPECT_EQ(w->TDBGrid1->currentColumn(), 0);
    prompts.ExpectBox("Cannot remove all rows!").title(office::kMessageTitle).icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    w->formatarray_Click(2);
    EXPECT_FALSE(w->TDBGrid1->isColumnHidden(0));
    // The select follows the visible column.
    w->buildselect();
    EXPECT_EQ(w->GridQuery().SelectPart, "SELECT [Product Code] FROM [Product1] ");
}

TEST_F(FormatTest, TheReportTitleTakesNoneInAnyCaseAndKeepsItOnAnEmptyAnswer) {
    auto w = Open(0);
    const std::string prompt =
        "NEW REPORT TITLE\n\nThe Current Report Title is highlighted below.  Change it to the title of your choice or "
        "enter NONE for no report title, then select OK.\n\nSelect Cancel to keep the report title shown.";
    prompts.ExpectInput(prompt).title("Report Title").answer("Spring Prices");
    w->formatarray_Click(5);
    EXPECT_EQ(caption(*w), "Spring Prices");
    prompts.ExpectInput(prompt).cancel();
    w->formatarray_Click(5);
    EXPECT_EQ(caption(*w), "Spring Prices");
    prompts.ExpectInput(prompt).answer("none");
    w->formatarray_Click(5);
    EXPECT_EQ(caption(*w), "");
    EXPECT_EQ(prompts.shown()[0].defaultText, "Product1 Database Table");
}

TEST_F(FormatTest, AFailureReadingTheCurrentColumnIsSaidAndTheWindowGoesOn) {
    auto w = Open(0);
    w->TDBGrid1->setCurrentIndex(QModelIndex());
    prompts.ExpectBox(" No current record.").icon(ui::Icon::Information);
    w->formatarray_Click(0);
    EXPECT_TRUE(w->isEnabled());
}

// ---- rounding the column ----

TEST_F(FormatTest, RoundingACurrencyColumnRoundsEveryRowAndLeavesNullsEmpty) {
    const std::vector<std::string> codes = Codes();
    ASSERT_GE(codes.size(), 4u);
    SetField("Standard Price", codes[0], *Money::parse("1.2345"));
    SetField("Standard Price", codes[1], *Money::parse("1.235"));
    SetField("Standard Price", codes[2], *Money::parse("-1.235"));
    SetField("Standard Price", codes[3], db::Variant());
    SetField("List Discount", codes[0], 2.345);
    auto w = Open(0);
    Column(*w, "Standard Price");
    prompts.ExpectInput(kRoundPrompt).title("Rounding Column").answer("2");
    w->formatarray_Click(7);
    EXPECT_EQ(Field("Standard Price", codes[0]).toMoney().toString(), "1.23");
    EXPECT_EQ(Field("Standard Price", codes[1]).toMoney().toString(), "1.24");
    EXPECT_EQ(Field("Standard Price", codes[2]).toMoney().toString(), "-1.23");
    EXPECT_TRUE(Field("Standard Price", codes[3]).IsNull());
    EXPECT_EQ(w->stopcalc(), 1);
    EXPECT_EQ(w->TDBGrid1->cellText(1, w->TDBGrid1->columnOf("Standard Price")), "1.24");  // the query re-run
    // A Double column rounds by the same rule.
    Column(*w, "List Discount");
    prompts.ExpectInput(kRoundPrompt).answer("1");
    w->formatarray_Click(7);
    EXPECT_EQ(Field("List Discount", codes[0]).toDouble(), 2.3);
    // Answers that are not exactly 0, 1 or 2 round nothing.
    Column(*w, "Standard Price");
    for (const char* answer : {"3", " 2"}) {
        prompts.ExpectInput(kRoundPrompt).answer(answer);
        w->formatarray_Click(7);
    }
    prompts.ExpectInput(kRoundPrompt).answer("0");
    w->sortarray_Click(1);  // a sorted query: its rows are written through the table
    Column(*w, "Standard Price");
    w->formatarray_Click(7);
    EXPECT_EQ(Field("Standard Price", codes[0]).toMoney().toString(), "1");
    EXPECT_EQ(Field("Standard Price", codes[2]).toMoney().toString(), "-1");
    EXPECT_TRUE(Field("Standard Price", codes[3]).IsNull());
}

// A rounding whose batch's save was not known: the next rounding asks the server about that batch before it
// writes anything (RunBatches does, for every run that gives it its doubt), tells it with what to do, and
// rounds nothing now, whatever was typed since.
TEST_F(FormatTest, RoundingInDoubtIsAskedAboutBeforeTheNextRoundingWritesAnything) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    const std::vector<std::string> codes = Codes();
    for (const std::string& c : codes) SetField("Standard Price", c, *Money::parse("1.235"));
    auto w = Open(0);
    Column(*w, "Standard Price");
    {
        // Every row in the one batch whose save is not known, however slowly a loaded machine runs.
        int calls = 0;
        rt::SetSteadyClock([&] { return 0.0001 * ++calls; });
        testsupport::CommitUnasked cut;
        prompts.ExpectInput(kRoundPrompt).answer("2");
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720)
        w->formatarray_Click(7);
        prompts.verify();
        rt::ResetSteadyClock();
    }
    EXPECT_EQ(Field("Standard Price", codes[0]).toMoney().toString(), "1.24");  // the server had it
    SetField("Standard Price", codes[0], *Money::parse("1.235"));                // a price typed since
    prompts.ExpectInput(kRoundPrompt).answer("2");
    prompts.ExpectBox();
    w->formatarray_Click(7);
    prompts.verify();
    const std::string& told = prompts.shown().back().text;
    const std::string saved = "The server saved the batch of the rounding of Standard Price with the records ";
    const std::string advice = " Nothing was run now: look at the column, then round it again if it is still to be done.";
    EXPECT_EQ(told.substr(0, saved.size()), saved) << told;
    ASSERT_GE(told.size(), advice.size());
    EXPECT_EQ(told.substr(told.size() - advice.size()), advice) << told;
    EXPECT_EQ(Field("Standard Price", codes[0]).toMoney().toString(), "1.235");
}

TEST_F(FormatTest, RoundingRefusesWithoutEditingAndOnColumnsThatAreNotMoney) {
    auto w = Open(0);
    Column(*w, "Standard Price");
    w->recordsarray[13]->setChecked(false);
    prompts.ExpectBox(" The 'Allow Editing' menu selection must first be checked.");
    w->formatarray_Click(7);
    w->recordsarray[13]->setChecked(true);
    for (const char* field : {"Tax Code", "Description One", "Promotional O/R"}) {
        Column(*w, field);
        prompts.ExpectBox("Current Column cannot be rounded!").icon(ui::Icon::Exclamation);
        w->formatarray_Click(7);
    }
}

TEST_F(FormatTest, EscStopsTheRoundingAfterItsBatchAndTheQueryIsRerun) {
    const std::vector<std::string> codes = Codes();
    ASSERT_GE(codes.size(), 8u);
    for (const std::string& c : codes) SetField("Standard Price", c, *Money::parse("1.235"));
    // The steady clock moves 30 ms at every look: a batch is a couple of rows.
    double now = 0;
    rt::SetSteadyClock([&] { return now += 0.030; });
    auto w = OpenStopping();
    w->stopAfter = 2;
    Column(*w, "Standard Price");
    w->Rounder("2");
    rt::ResetSteadyClock();
    EXPECT_EQ(w->batches, 2);
    EXPECT_EQ(w->stopcalc(), 1);
    size_t rounded = 0;
    while (rounded < codes.size() && Field("Standard Price", codes[rounded]).toMoney().toString() == "1.24") ++rounded;
    EXPECT_GT(rounded, 1u);
    EXPECT_LT(rounded, codes.size());
    for (size_t i = rounded; i < codes.size(); ++i)
        EXPECT_EQ(Field("Standard Price", codes[i]).toMoney().toString(), "1.235") << codes[i];
    const int col = w->TDBGrid1->columnOf("Standard Price");
    EXPECT_EQ(w->TDBGrid1->cellText(0, col), "1.24");
    EXPECT_EQ(w->TDBGrid1->cellText(static_cast<int>(rounded), col), "1.235");
}

TEST_F(FormatTest, AnotherStationHoldingTheStoreGivesTheRounderLockBoxAndRetryFinishes) {
    const std::vector<std::string> codes = Codes();
    for (const std::string& c : codes) SetField("Standard Price", c, *Money::parse("1.235"));
    auto w = Open(0);
    Column(*w, "Standard Price");
    testsupport::Child other("rounder_store_writer", {data + "/PRODUCTS.MDB"});
    ASSERT_EQ(other.readLine(), "held");
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    {
        PromptsWithAction script;
        script.beforeNextBox = [&] {
            // Nothing of the store is held by the window while its box waits.
            EXPECT_FALSE(db::HoldsStoreFromOthers());
            other.writeLine("go");
            EXPECT_EQ(other.wait(), 0);
        };
        script.ExpectBox().title(office::kMessageTitle).icon(ui::Icon::Critical).buttons(ui::vbRetryCancel).answer(ui::vbRetry);
        w->Rounder("2");
        ASSERT_EQ(script.shown().size(), 1u);
        const std::string text = script.shown()[0].text;
        EXPECT_EQ(text.substr(text.size() - 11), "  (Rounder)");
    }
    db::ResetWaitBounds();
    for (const std::string& c : codes) EXPECT_EQ(Field("Standard Price", c).toMoney().toString(), "1.24") << c;
}

// A table without a key of its own (the purchase orders): while the lock box waits, another station
// changes the row the batch starts from; Retry finds the row again where it stands and rounds it.
TEST_F(FormatTest, ARowWithoutAKeyChangedElsewhereWhileTheLockBoxWaitsIsRoundedAsItStands) {
    {
        db::Database d = Db("PO.MDB");
        d.Execute("DELETE FROM [PO]");
        for (const char* n : {"P1", "P2", "P3"})
            d.Execute("INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], [Cost Per Item]) "
                      "VALUES (?, ?, 1, 1.235)",
                      {std::string(n), std::string(n)});
        d.Close();
    }
    auto w = Open(2);
    Column(*w, "Cost Per Item");
    testsupport::Child other("rounder_store_writer", {data + "/PRODUCTS.MDB"});
    ASSERT_EQ(other.readLine(), "held");
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    {
        PromptsWithAction script;
        script.beforeNextBox = [&] {
            other.writeLine("go");
            EXPECT_EQ(other.wait(), 0);
            db::Workspace station;
            db::Database d = station.OpenDatabase(data + "/PO.MDB");
            d.Execute("UPDATE [PO] SET [Quantity Ordered] = 7 WHERE [PO Number] = 'P1'");
            d.Close();
        };
        script.ExpectBox().title(office::kMessageTitle).icon(ui::Icon::Critical).buttons(ui::vbRetryCancel).answer(ui::vbRetry);
        w->Rounder("2");
        ASSERT_EQ(script.shown().size(), 1u);
    }
    db::ResetWaitBounds();
    db::Database d = Db("PO.MDB");
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [PO] ORDER BY [PO Number]", db::dbOpenSnapshot);
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(rs("PO Number").toText() + " " + rs("Quantity Ordered").toMoney().toString() + " " +
                       rs("Cost Per Item").toMoney().toString());
    EXPECT_EQ(rows, (std::vector<std::string>{"P1 7 1.24", "P2 1 1.24", "P3 1 1.24"}));
    d.Close();
}

TEST_F(FormatTest, RoundingInventoryWhileTwoRegistersSellLosesNoSale) {
    // Every round: a quarter added to every product's quantity, then the column rounded to whole units
    // while two registers sell, in batches of two rows (the steady clock moves 30 ms at every look). A
    // sale between two batches must be in the rounded value: the sum ends at the start less what was sold.
    const auto sum = [&] {
        db::Database d = Db("PRODUCTS.MDB");
        db::Recordset rs = d.OpenRecordset("SELECT Sum([Inventory Qty]) AS v FROM [product1]", db::dbOpenSnapshot);
        const Money v = rs("v").toMoney();
        rs.Close();
        d.Close();
        return v;
    };
    {
        db::Database d = Db("PRODUCTS.MDB");
        d.Execute("UPDATE [product1] SET [Inventory Qty] = 1000", db::dbFailOnError);
        d.Close();
    }
    const Money start = sum();
    const std::string stop = data + "/stop-selling";
    testsupport::Child first("rounder_seller", {data + "/PRODUCTS.MDB", "700", "0", stop});
    testsupport::Child second("rounder_seller", {data + "/PRODUCTS.MDB", "900", "3", stop});
    ASSERT_EQ(first.readLine(), "started");
    ASSERT_EQ(second.readLine(), "started");
    rt::ScopedWaitHook sleeping{nullptr};  // the real pause between two batches: the registers' turn
    auto w = Open(0);
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        {
            db::Database d = Db("PRODUCTS.MDB");
            d.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] + 0.25", db::dbFailOnError);
            d.Close();
        }
        double now = 0;
        rt::SetSteadyClock([&] { return now += 0.030; });
        Column(*w, "Inventory Qty");
        w->Rounder("0");
        rt::ResetSteadyClock();
    }
    { std::ofstream(stop) << "stop"; }
    int sold = 0;
    for (testsupport::Child* c : {&first, &second}) {
        std::istringstream said(c->readLine());
        int recorded = -1, failed = -1;
        said >> recorded >> failed;
        EXPECT_GT(recorded, 0);
        EXPECT_EQ(failed, 0);
        sold += recorded;
        EXPECT_EQ(c->wait(), 0);
    }
    prompts.verify();
    EXPECT_EQ(sum(), start - Money::fromWhole(sold)) << kRounds << " rounds, " << sold << " sales";
}

// ---- the column sum ----

TEST_F(FormatTest, TheSumSkipsNullsAndCountsEachYesAsMinusOne) {
    const std::vector<std::string> codes = Codes();
    {
        db::Database d = Db("PRODUCTS.MDB");
        d.Execute("UPDATE [Product1] SET [Standard Price] = NULL, [Food Stamp] = 0, [Order In Qty Of] = NULL");
        d.Close();
    }
    SetField("Standard Price", codes[0], *Money::parse("1.25"));
    SetField("Standard Price", codes[2], *Money::parse("2.5"));
    SetField("Food Stamp", codes[1], true);
    SetField("Food Stamp", codes[3], true);
    auto w = Open(0);
    struct Case {
        const char* field;
        const char* total;
    };
    for (const Case& c : {Case{"Standard Price", "Total: 3.75"}, Case{"Food Stamp", "Total: -2"},
                          Case{"Order In Qty Of", "Total: "}}) {
        SCOPED_TRACE(c.field);
        Column(*w, c.field, 2);
        prompts.ExpectBox(c.total).title("Addition Results").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
        w->recordsarray_Click(3);
        EXPECT_EQ(w->TDBGrid1->currentRow(), 2);  // the sum does not move the grid
    }
    // A sorted query adds the same rows.
    Column(*w, "Standard Price");
    w->sortarray_Click(1);
    Column(*w, "Standard Price", 1);
    prompts.ExpectBox("Total: 3.75").title("Addition Results");
    w->recordsarray_Click(3);
    Column(*w, "Description One");
    prompts.ExpectBox("Current column is not numeric.").icon(ui::Icon::Exclamation);
    w->recordsarray_Click(3);
    EXPECT_EQ(prompts.beeps(), 1);
}

TEST_F(FormatTest, SummingAnEmptyQueryReportsNoCurrentRecord) {
    auto w = Open(0);
    w->GridQuery().WherePart = "WHERE [Product Code] = 'NOSUCH' ";
    w->requery();
    Column(*w, "Standard Price");
    w->TDBGrid1->setCurrentIndex(w->TDBGrid1->model()->index(0, w->TDBGrid1->columnOf("Standard Price")));
    prompts.ExpectBox("No current record.\nIn Sub RecordsArray.  ERROR:  3021)").icon(ui::Icon::Information);
    w->recordsarray_Click(3);
}

}  // namespace
