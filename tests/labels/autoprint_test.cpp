// Automatic label printing without its window: the count rule and the 3000 limit, full sheets printed at
// once and the partial sheet handed over, the label texts, the purchase order chosen, the messages that
// end a run, Cancel, a failing table and a failing printer, on a store in a temporary data folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "labels/autoprint.h"
#include "platform/db/dao.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "tests/labels/fixture.h"

namespace {

// prntform as the run sees it. Strict: the counters, the events and the Cancel flag are never touched
// while a sheet's document is open.
class StrictPrintScreen : public labels::AutoPrintScreen {
public:
    // The printer is held by reference and must outlive the screen; AutoPrint declares it ahead of
    // the screen, so it exists when it is handed in here.
    explicit StrictPrintScreen(const prn::Printer& printer) : printer_(printer) {}

    void ShowDataSource(const std::string& text) override { source = text; }
    void ShowTotal(const std::string& text) override {
        notPrinting("ShowTotal");
        total = text;
    }
    // The hook runs after the new count is stored, so it can test that count and break something
    // between two labels while the run is still inside this call.
    void ShowPlaced(const std::string& text) override {
        notPrinting("ShowPlaced");
        placed = text;
        if (onPlaced) onPlaced();
    }
    labels::Barcod& BarCode() override { return control; }
    // The click is polled here and nowhere else, so a cancel condition takes effect when the run
    // lets events through, not at the moment the counter reaches its value. The flag then stays
    // set until a test clears it.
    void LetEventsRun() override {
        notPrinting("LetEventsRun");
        ++events;
        // A click on Cancel waiting in the queue is taken now.
        if (clickCancel && clickCancel()) cancelled = true;
    }
    // Looking takes no click by itself; it reports what the events left behind. The number of
    // looks is what the pacing test compares with its rows and labels.
    bool CancelRequested() const override {
        notPrinting("CancelRequested");
        ++looks;
        return cancelled;
    }

    // The run writes a count with a blank in front, so ten labels read " 10". The starting "0" has
    // no blank, which lets a test tell a line that was left alone from one that was written.
    std::string source, total = "0", placed = "0";
    labels::Barcod control;
    int events = 0;
    mutable int looks = 0;
    bool cancelled = false;
    std::function<bool()> clickCancel;
    std::function<void()> onPlaced;

private:
    // EXPECT lets the run go on after a violation, so a stray call is reported by its name and the
    // rest of the test still runs.
    void notPrinting(const char* what) const {
        EXPECT_FALSE(printer_.DocumentOpen()) << what << " while a sheet prints";
    }
    const prn::Printer& printer_;
};

class AutoPrint : public LabelTest {
protected:
    // Shared by the backend, which writes the jobs, and the tests, which read them afterwards.
    // Recording, printer and screen are built in this order, and the later two need the one
    // before, so moving them would pass on something not yet constructed.
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::Printer printer{std::make_unique<prn::RecordingBackend>(recording)};
    StrictPrintScreen screen{printer};
    int clock = 0;
    // SetUp reads this, so a derived fixture has to set it in its constructor. A change in a test
    // body comes after the copy of the store and has no effect.
    testsupport::StoreKind storeKind = testsupport::StoreKind::Empty;

    void SetUp() override {
        testsupport::CopyStore(storeKind, app);
        // Media 1 is the sheet of 30 labels and media 4 the one of 80. Tests that need another
        // sheet, price format or content set it in their own body, after these values.
        st.PrintMedia = 1;
        st.PriceFormat = "########0.00";
        st.LabelSettings.ContentMode = 0;
        // Every paced step is due: the events run after every row and label.
        rt::SetSteadyClock([this] { return 0.1 * ++clock; });
    }
    // The clock installed by SetUp reads a member of this fixture, so it has to go before the
    // fixture is destroyed; a later read would reach an object that no longer exists.
    void TearDown() override { rt::ResetSteadyClock(); }

    // Without the last argument the label count is an empty Variant, which is enough for runs from
    // purchase orders, where the product gives just the description and the price.
    void product(const char* code, const char* description, Money price, db::Variant labels = db::Variant()) {
        addRow("products.mdb", "product1",
               {{"Product Code", code}, {"Description One", description}, {"Standard Price", price},
                {"Bar Code Labels", labels}});
    }
    // The quantities are Variants so that a test can store Null, negative or fractional amounts as
    // well as whole ones.
    void order(const char* number, const char* code, db::Variant ordered, db::Variant received = db::Variant()) {
        addRow("PO.mdb", "PO",
               {{"PO Number", number}, {"Product Code", code}, {"Quantity Ordered", ordered},
                {"Quantity Received", received}});
    }
    // A run from the purchase orders (source 1 or 2), "" for all of them, or from the products (3).
    void run(int source, const std::string& number = "") {
        // Sets the request directly, past the input box that AutomaticPrintChosen opens. Expected
        // message boxes have to be queued before this call, since the run shows them while it
        // works.
        st.AutoPrintRequest.Source = static_cast<int16_t>(source);
        st.AutoPrintRequest.PONumber = number;
        st.LabelDb.PONumber = number;
        labels::RunAutoPrint(st, screen, printer);
    }
    // Reads from the front without asking how many slots are in use, so n comes from the expected
    // list and LastIndex needs its own check. With n = 0 the result is empty and the comparison
    // says nothing about the slots.
    std::vector<std::string> slotCodes(int n) const {
        std::vector<std::string> codes;
        for (int i = 0; i < n; ++i) codes.push_back(st.PreparedLabels.Slots.at(static_cast<size_t>(i)).Code);
        return codes;
    }
    // The number must bring its own leading blank: partial(" 5") begins "The last 5 labels", while
    // "5" would give "The last5 labels".
    static std::string partial(const std::string& number) {
        return "The last" + number +
               " labels were placed on the current label page.  They may be printed, additional labels may be "
               "added to complete the page, or they may be saved.";
    }
    // The index counts delivered jobs, so an aborted job in front is skipped. Items of other kinds
    // on the page, such as text, are passed over.
    int barCodesOnSheet(size_t delivered) const {
        int n = 0;
        for (const prn::RecordedItem& item : recording->Delivered().at(delivered)->pages.at(0).items)
            n += std::holds_alternative<prn::RecordedBarCode>(item) ? 1 : 0;
        return n;
    }
    // The two flags cover the run's own recordsets; the exclusive open would also notice a
    // database handle left behind. It is closed at once so that the next run can open the file
    // again.
    void expectTablesClosed() const {
        EXPECT_FALSE(st.LabelDb.ProductTable.isOpen());
        EXPECT_FALSE(st.LabelDb.PORecordset.isOpen());
        // Nothing holds the products: an exclusive open (the data integrator's) goes through.
        db::DBEngine::Workspaces(0).OpenDatabase(posdata + "/products.mdb", true).Close();
    }
    // A run that ends early leaves LastIndex at 0, whereas one whose last sheet came out full
    // leaves -1, and the flag is false in both. HandedOver is therefore what tells whether slot 0
    // holds a label to use.
    void expectNothingHandedOver() const {
        EXPECT_EQ(st.PreparedLabels.LastIndex, 0);
        EXPECT_FALSE(st.PreparedLabels.HandedOver);
        EXPECT_FALSE(printer.DocumentOpen());
    }
};

TEST_F(AutoPrint, ARowCountsAsItsQuantityRoundedToEvenAndARunPast3000StopsBeforeAnythingPrints) {
    struct Case {
        std::vector<db::Variant> quantities;
        bool limit;
        const char* total;  // Label3 at the end
        int sheets;
        int left;  // labels handed over
    };
    // Media 1 holds 30 labels, so 3000 make 100 sheets with nothing left. The limit is on the sum:
    // 2999 + 2 = 3001 stops the run although neither row exceeds it alone, while exactly 3000
    // passes.
    const Case cases[] = {
        {{Money::fromWhole(3000)}, false, " 3000", 100, 0},
        {{Money::fromWhole(1500), Money::fromWhole(1500)}, false, " 3000", 100, 0},
        {{Money::fromWhole(2999), Money::fromWhole(2)}, true, " 3001", 0, 0},
        {{Money::fromWhole(3001)}, true, " 3001", 0, 0},
        // 6000 and -3 give none and do not trip the limit; 2.5 gives 2, 3.5 gives 4; Null none.
        {{Money::fromWhole(6000), Money::fromWhole(-3), Money::fromRaw(25000), Money::fromRaw(35000), db::Variant()},
         false, " 6", 0, 6},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        // Rows of earlier cases stay in the table; an order number of its own keeps them out of
        // this case's count.
        const std::string number = "P" + std::to_string(n++);
        // Money::fromRaw counts ten-thousandths, so 25000 is 2.5. No product A1 exists in this
        // store; counting and printing go ahead without it.
        for (const db::Variant& q : c.quantities) order(number.c_str(), "A1", q);
        recording->jobs.clear();
        screen.total = "0";
        if (c.limit)
            prompts.ExpectBox("Labels exceed 3000 limit, reduce the number to print and retry.")
                .title("Bar Code Labels")
                .icon(ui::Icon::Critical)
                .buttons(ui::vbOKOnly);
        // In the last case 0 + 0 + 2 + 4 + 0 makes 6 labels, fewer than a sheet, so the message
        // names 6 and no job starts.
        if (c.left > 0) prompts.ExpectBox(partial(" " + std::to_string(c.left)));
        run(1, number);
        prompts.verify();
        EXPECT_EQ(screen.total, c.total);
        EXPECT_EQ(recording->Delivered().size(), static_cast<size_t>(c.sheets));
        // Delivered holds the jobs that ended, while jobs also keeps aborted ones. Equal sizes
        // mean that no sheet was started and given up.
        EXPECT_EQ(recording->jobs.size(), static_cast<size_t>(c.sheets));
        EXPECT_EQ(st.PreparedLabels.HandedOver, c.left > 0);
        // LastIndex counts from zero: six labels end at slot 5.
        if (c.left > 0) { EXPECT_EQ(st.PreparedLabels.LastIndex, c.left - 1); }
        expectTablesClosed();
    }
}

TEST_F(AutoPrint, FullSheetsPrintAtOnceAndTheLastPartialSheetIsHandedOverWhole) {
    struct Case {
        int16_t media;
        int first, second;  // labels of two rows: A1, then B2
        int sheets;
        const char* message;  // the number in the partial-page message; nullptr for none
        int lastIndex;
        std::vector<std::string> codes;
    };
    // With 82 and 3 on the 80-up sheet, 80 A1 print, then two A1 and three B2 take slots 0 to 4:
    // the message says 5 and LastIndex is 4. With 40 and 20 on the 30-up sheet both sheets come
    // out full, the second shared by the two rows, and LastIndex is -1. A quantity of 0 takes no
    // slot.
    const Case cases[] = {
        {1, 40, 20, 2, nullptr, -1, {}},
        {1, 30, 1, 1, " 1", 0, {"B2"}},
        {4, 82, 3, 1, " 5", 4, {"A1", "A1", "B2", "B2", "B2"}},
        {4, 0, 1, 0, " 1", 0, {"B2"}},
    };
    product("A1", "First", Money::fromRaw(125000));
    product("B2", "Second", Money::fromWhole(2));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        const std::string number = "S" + std::to_string(n++);
        order(number.c_str(), "A1", Money::fromWhole(c.first));
        order(number.c_str(), "B2", Money::fromWhole(c.second));
        recording->jobs.clear();
        st.PrintMedia = c.media;
        if (c.message) prompts.ExpectBox(partial(c.message)).title("Partial Label Page").icon(ui::Icon::Information);
        run(1, number);
        prompts.verify();
        EXPECT_EQ(screen.placed, " " + std::to_string(c.first + c.second));
        // A mismatch has to stop the test here, because the loop below indexes the delivered jobs.
        ASSERT_EQ(recording->Delivered().size(), static_cast<size_t>(c.sheets));
        for (int s = 0; s < c.sheets; ++s) {
            // A sheet is a document of its own, so two sheets are two jobs of one page and not one
            // job of two pages.
            EXPECT_EQ(recording->Delivered()[static_cast<size_t>(s)]->pages.size(), 1u);
            EXPECT_EQ(barCodesOnSheet(static_cast<size_t>(s)), c.media == 4 ? 80 : 30);
        }
        EXPECT_EQ(st.PreparedLabels.LastIndex, c.lastIndex);
        EXPECT_EQ(st.PreparedLabels.HandedOver, c.message != nullptr);
        EXPECT_EQ(slotCodes(static_cast<int>(c.codes.size())), c.codes);
    }
    // The emptying after a sheet leaves the prices: slot 10 of the 80-up sheet held A1 until it printed.
    EXPECT_EQ(st.PreparedLabels.Slots[10].Code, "");
    EXPECT_EQ(st.PreparedLabels.Slots[10].TopLine, "");
    // Raw 125000 is 12.5 and the format makes it "12.50". Since a price outlives the emptying, a
    // price in a slot does not mean that the slot is in use.
    EXPECT_EQ(st.PreparedLabels.Slots[10].Price, "12.50");
}

TEST_F(AutoPrint, TheLabelTextsFollowTheContentModeAndTheSheetAndAMissingProductGetsItsCodeOnly) {
    struct Case {
        int16_t media;
        int16_t mode;
        bool dollar;
        const char* code;  // as the purchase order holds it
        const char* label;
        const char* topLine;
        const char* price;
    };
    // On the 30-up sheet the top line carries the whole text: price, five blanks and description
    // in mode 0, description in 1, price in 2, nothing in 3. On the 80-up sheet the price stands
    // apart, so mode 0 fills both, 1 leaves the price empty and 2 the top line. Blanks around the
    // description are cut. The first missing product follows a case that left "12.50" in slot 0,
    // so its empty price cannot come from leaving the slot alone.
    const Case cases[] = {
        {1, 0, true, "W1", "W1", "$12.50     WIDGET", "$12.50"},
        {1, 1, false, "W1", "W1", "WIDGET", "12.50"},
        {1, 2, false, "W1", "W1", "12.50", "12.50"},
        {1, 3, false, "W1", "W1", "", ""},
        {4, 0, false, "W1", "W1", "WIDGET", "12.50"},
        {4, 1, false, "W1", "W1", "WIDGET", ""},
        {4, 2, true, "W1", "W1", "", "$12.50"},
        {4, 0, false, "w1", "W1", "WIDGET", "12.50"},  // the code in capitals, and found so
        {4, 0, false, "NOPE", "NOPE", "", ""},
        {1, 0, true, "nope-1", "NOPE-1", "", ""},
    };
    product("W1", "  WIDGET ", Money::fromRaw(125000));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        const std::string number = "T" + std::to_string(n++);
        // One label is less than a sheet, so the finished texts stay in slot 0 to be read; a full
        // sheet would have been printed and emptied.
        order(number.c_str(), c.code, Money::fromWhole(1));
        st.PrintMedia = c.media;
        st.LabelSettings.ContentMode = c.mode;
        st.PriceFormat = c.dollar ? "$########0.00" : "########0.00";
        prompts.ExpectBox(partial(" 1"));
        run(1, number);
        prompts.verify();
        const labels::PageLabel& slot = st.PreparedLabels.Slots[0];
        EXPECT_EQ(slot.Code, c.label);
        EXPECT_EQ(slot.ReadableText, "*" + std::string(c.label) + "*");
        EXPECT_EQ(slot.TopLine, c.topLine);
        EXPECT_EQ(slot.Price, c.price);
    }
}

TEST_F(AutoPrint, ThePurchaseOrderIsAskedForTrimmedAndBoundAllMeaningEveryOrderInNumberOrder) {
    product("A1", "First", Money::fromWhole(1));
    order("77", "C3", Money::fromWhole(1), Money::fromWhole(2));
    order("12", "A1", Money::fromWhole(1), Money::fromWhole(1));
    order("77", "D4", Money::fromWhole(1), Money::fromWhole(1));
    order("O'1", "Q1", Money::fromWhole(1), Money::fromWhole(1));
    const std::string prompt =
        "Select Purchase Order\n\nEnter the Purchase Order Number to Select.  Enter 'ALL' for all Purchase Orders.";
    struct Case {
        int source;
        const char* answer;  // nullptr: Cancel of the input box
        bool goesAhead;
        const char* source_line;
        const char* message;  // the run's own box, or the partial sheet's number
        std::vector<std::string> codes;
    };
    // The rows went in as 77, 12, 77, O'1 and come back as 12, 77, O'1, however ALL is written.
    // For order 77 the source decides the count: the received field gives two for C3 and one for
    // D4, three labels. The apostrophe must reach the search as part of the value: O'1 is found,
    // and O'2 is reported missing instead of failing.
    const Case cases[] = {
        {1, "all", true, "PO -- 'Quanity Ordered' field.", " 4", {"A1", "C3", "D4", "Q1"}},
        {1, "AlL", true, "PO -- 'Quanity Ordered' field.", " 4", {"A1", "C3", "D4", "Q1"}},
        {2, " 77 ", true, "PO -77- 'Quanity Received' field.", " 3", {"C3", "C3", "D4"}},
        {1, "78", true, "PO -78- 'Quanity Ordered' field.", "Purchase Order: 78 was not found.", {}},
        {1, "O'1", true, "PO -O'1- 'Quanity Ordered' field.", " 1", {"Q1"}},
        {1, "O'2", true, "PO -O'2- 'Quanity Ordered' field.", "Purchase Order: O'2 was not found.", {}},
        {1, "   ", false, nullptr, nullptr, {}},
        {2, nullptr, false, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? "\"" + std::string(c.answer) + "\"" : "Cancel");
        // None of the cases chooses these values, so after Cancel or a blank answer the checks can
        // tell an untouched field from one that was set.
        st.AutoPrintRequest = {3, "BEFORE"};
        st.LabelDb.PONumber = "BEFORE";
        auto& input = prompts.ExpectInput(prompt).title("Select Purchase Order");
        if (c.answer) {
            input.answer(c.answer);
        } else {
            input.cancel();
        }
        // The three numbers are the dollar sign, the content mode and the source, as the test of
        // the products source shows with 1, 2, 3.
        const bool ahead = labels::AutomaticPrintChosen(st, {0, 1, c.source});
        prompts.verify();
        // The input box opens empty and does not offer the number from the request before.
        EXPECT_EQ(prompts.shown().back().defaultText, "");
        ASSERT_EQ(ahead, c.goesAhead);
        if (!ahead) {
            // Only the request's number was emptied.
            EXPECT_EQ(st.AutoPrintRequest.PONumber, "");
            EXPECT_EQ(st.AutoPrintRequest.Source, 3);
            EXPECT_EQ(st.LabelDb.PONumber, "BEFORE");
            continue;
        }
        EXPECT_EQ(st.AutoPrintRequest.Source, c.source);
        // Cases that do not go ahead have left the loop by now; their message is nullptr, from
        // which no string may be built. A leading blank marks the count of a partial sheet, and
        // other texts are the box that ends the run.
        const std::string msg = c.message;
        if (msg[0] == ' ') {
            prompts.ExpectBox(partial(msg));
        } else {
            prompts.ExpectBox(msg).title("Bar Code Labels").icon(ui::Icon::Critical);
        }
        labels::RunAutoPrint(st, screen, printer);
        prompts.verify();
        EXPECT_EQ(screen.source, c.source_line);
        EXPECT_EQ(slotCodes(static_cast<int>(c.codes.size())), c.codes);
        EXPECT_EQ(st.PreparedLabels.HandedOver, !c.codes.empty());
        expectTablesClosed();
    }
    // A case places four labels at most, well below the 30 of a sheet, so the printer must not
    // have been reached.
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(AutoPrint, TheProductsSourceAsksNoPurchaseOrderAndTakesTheBoxesAsTheyStand) {
    st.AutoPrintRequest.PONumber = "KEPT";
    ASSERT_TRUE(labels::AutomaticPrintChosen(st, {1, 2, 3}));
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(st.AutoPrintRequest.Source, 3);
    EXPECT_EQ(st.AutoPrintRequest.PONumber, "KEPT");
    EXPECT_EQ(st.LabelSettings.ContentMode, 2);
    EXPECT_EQ(st.LabelSettings.DollarSign, 1);
    EXPECT_EQ(st.PriceFormat, "$########0.00");

    // The products in code order, as many labels as each asks for.
    product("B2", "Second", Money::fromWhole(2), 2);
    product("A1", "First", Money::fromWhole(1), 1);
    product("C3", "None", Money::fromWhole(1), 0);
    prompts.ExpectBox(partial(" 3"));
    // Called directly, because run() would overwrite the request that was just chosen.
    labels::RunAutoPrint(st, screen, printer);
    EXPECT_EQ(screen.source, "Product1 database 'Bar Code Labels' field.");
    // B2 was entered first, yet code order puts A1 in slot 0 and B2 in slots 1 and 2. C3 asks for
    // 0 and takes no slot.
    EXPECT_EQ(slotCodes(3), (std::vector<std::string>{"A1", "B2", "B2"}));
    EXPECT_EQ(st.PreparedLabels.Slots[1].TopLine, "$2.00");
    EXPECT_EQ(st.PreparedLabels.Slots[1].Price, "$2.00");
    expectTablesClosed();
}

TEST_F(AutoPrint, ARunWithNothingToPrintSaysWhyAndHandsNothingOver) {
    struct Case {
        int source;
        const char* number;
        const char* message;
        std::function<void()> fill;
    };
    // The cases share one store and depend on their order: the empty-table message needs an empty
    // table, before the third case adds products. An empty number leaves two blanks in the first
    // message. A quantity of 6000 counts as none, so the third case reports zero records and not
    // the limit. The fourth reads the 0 ordered and ignores the 5 received. In the last, the table
    // holds order 1 but not 9.
    const Case cases[] = {
        {2, "", "Purchase Order:  was not found.", [] {}},
        {3, "", "Product1 database table is empty.", [] {}},
        {3, "", "Zero records idenfified in Bar Code Labels field.",
         [this] {
             product("A1", "First", Money::fromWhole(1), 0);
             product("B2", "Second", Money::fromWhole(1), 6000);
         }},
        {1, "1", "Zero records idenfified in PO's quantity field.",
         [this] { order("1", "A1", Money::fromWhole(0), Money::fromWhole(5)); }},
        {2, "9", "Purchase Order: 9 was not found.", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.fill();
        prompts.ExpectBox(c.message).title("Bar Code Labels").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
        run(c.source, c.number);
        prompts.verify();
        expectNothingHandedOver();
        expectTablesClosed();
    }
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(AutoPrint, CancelWhileCountingPrintsNothingAndWhilePlacingAbortsWithNothingHandedOver) {
    order("1", "A1", Money::fromWhole(10));
    order("1", "B2", Money::fromWhole(10));
    order("1", "C3", Money::fromWhole(15));

    // Clicked while the first row is counted.
    screen.clickCancel = [this] { return screen.total == " 10"; };
    // The total reads 10 after the first row, the events take the click, and the run ends before
    // the other rows raise it to 20 and 35.
    run(1, "1");
    EXPECT_EQ(screen.total, " 10");
    EXPECT_EQ(screen.placed, "0");
    EXPECT_TRUE(recording->jobs.empty());
    expectNothingHandedOver();
    expectTablesClosed();

    // Clicked after the first sheet printed: nothing more reaches the printer.
    screen.cancelled = false;
    // Of the 35 labels, 30 are printed and two more are placed when the click is taken. Those two
    // are dropped, not handed over, while the sheet already delivered stays delivered.
    screen.clickCancel = [this] { return screen.placed == " 32"; };
    run(1, "1");
    EXPECT_EQ(screen.placed, " 32");
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->Delivered().size(), 1u);
    expectNothingHandedOver();
    expectTablesClosed();
}

TEST_F(AutoPrint, CancelIsLookedAtAfterEveryRowAndLabelWhileEventsRunAtMostEvery50Ms) {
    order("1", "A1", Money::fromWhole(40));
    order("1", "B2", Money::fromWhole(0));
    order("1", "C3", Money::fromWhole(20));
    // 10 ms pass at every read of the clock.
    rt::SetSteadyClock([this] { return 0.010 * ++clock; });
    run(1, "1");
    // Three rows counted, sixty labels placed.
    EXPECT_EQ(screen.looks, 3 + 60);
    // One run of the events at the start, then one every fifth or sixth paced step at most.
    EXPECT_GE(screen.events, 1 + 5);
    // Fifty milliseconds are five reads of this clock. 62 / 5 is 12 in whole numbers, so 13 is the
    // ceiling; running the events after each of the 63 steps, as the clock from SetUp would allow,
    // goes far beyond it.
    EXPECT_LE(screen.events, 1 + 62 / 5);
    EXPECT_EQ(recording->Delivered().size(), 2u);
}

TEST_F(AutoPrint, ATableFailingWhilePlacingAbortsClosesTheTablesAndSaysSoUnderPrintError) {
    struct Case {
        int source;
        const char* text;
    };
    const Case cases[] = {
        {1, "Object invalid or no longer set. in Multipos. (ERROR:  3420)"},
        {3, "Object invalid or no longer set. in Multiprods. (ERROR:  3420)"},
    };
    // Twenty labels a row stay below a sheet of 30, so the failure between the rows comes before
    // anything prints, and the 20 labels already placed are given up. The message names the
    // procedure that was running: Multipos for orders, Multiprods for products.
    product("A1", "First", Money::fromWhole(1), 20);
    product("B2", "Second", Money::fromWhole(1), 20);
    order("1", "A1", Money::fromWhole(20));
    order("1", "B2", Money::fromWhole(20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        recording->jobs.clear();
        // The product table fails once the first row's labels are placed.
        screen.onPlaced = [this] {
            if (screen.placed == " 20") st.LabelDb.ProductTable.Close();
        };
        prompts.ExpectBox(c.text).title("Print Error").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
        run(c.source, "1");
        prompts.verify();
        // The count stays at 20 because B2 fails before its first label is placed.
        EXPECT_EQ(screen.placed, " 20");
        EXPECT_TRUE(recording->jobs.empty());
        expectNothingHandedOver();
        expectTablesClosed();
    }
}

TEST_F(AutoPrint, APrinterFailingMidSheetWithCancelAbortsThatJobAndTheNextSheetPrintsOnAPageOfItsOwn) {
    order("1", "A1", Money::fromWhole(60));
    // The recording counts printer operations, and the twentieth falls inside the first sheet of
    // 30 bar codes.
    recording->FailAt(20);
    // The text is left open here; its ending, with the procedure and the error number, is compared
    // below.
    prompts.ExpectBox().title("Print Error").buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    run(1, "1");
    prompts.verify();
    const std::string& text = prompts.shown().at(0).text;
    const std::string end = " in Print30labels. (ERROR:  482)";
    // Without this the subtraction below would wrap round for a message shorter than the ending.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    ASSERT_EQ(recording->jobs.size(), 2u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
    EXPECT_EQ(recording->jobs[1].state, prn::RecordedJob::State::Ended);
    EXPECT_EQ(recording->jobs[1].pages.size(), 1u);
    // Index 0 is the first delivered job, which is jobs[1], since the aborted one does not count.
    EXPECT_EQ(barCodesOnSheet(0), 30);
    // Cancel in the error box gives up one sheet and not the run: placing goes on to 60. As 60
    // fills two sheets exactly, nothing is left to hand over.
    EXPECT_EQ(screen.placed, " 60");
    EXPECT_FALSE(st.PreparedLabels.HandedOver);
}

TEST_F(AutoPrint, EmptyingThePreparedLabelsLeavesThePricesAndTheSheetInUse) {
    // The filled slots reach two past the larger sheet, so both borders can be checked: media 1
    // empties 0 to 29 and leaves 30, media 4 empties 0 to 79 and leaves 80.
    for (size_t i = 0; i < 82; ++i) st.PreparedLabels.Slots[i] = {"C", "*C*", "TOP", "1.00"};
    st.PrintMedia = 1;
    labels::clearalllabels(st);
    EXPECT_EQ(st.PreparedLabels.Slots[29].Code, "");
    EXPECT_EQ(st.PreparedLabels.Slots[29].ReadableText, "");
    EXPECT_EQ(st.PreparedLabels.Slots[29].TopLine, "");
    EXPECT_EQ(st.PreparedLabels.Slots[29].Price, "1.00");
    EXPECT_EQ(st.PreparedLabels.Slots[30].Code, "C");
    st.PrintMedia = 4;
    labels::clearalllabels(st);
    EXPECT_EQ(st.PreparedLabels.Slots[79].Code, "");
    EXPECT_EQ(st.PreparedLabels.Slots[80].Code, "C");
}

class AutoPrintOnSample : public AutoPrint {
protected:
    // The constructor runs before SetUp, so the choice is made before the store is copied.
    AutoPrintOnSample() { storeKind = testsupport::StoreKind::SampleData; }
};

TEST_F(AutoPrintOnSample, TheSampleOrderFillsASheetAndHandsOneLabelOverAndTheProductsAskForSeven) {
    st.LabelSettings.ContentMode = 1;
    prompts.ExpectBox(partial(" 1"));
    run(1, "100");
    prompts.verify();
    // 31 labels are one sheet of 30 and one over, which moves to slot 0 of the next page.
    EXPECT_EQ(screen.total, " 31");
    EXPECT_EQ(recording->Delivered().size(), 1u);
    EXPECT_EQ(st.PreparedLabels.Slots[0].Code, "1005");
    EXPECT_EQ(st.PreparedLabels.Slots[0].TopLine, "Batteries AA");

    prompts.ExpectBox(partial(" 7"));
    run(3);
    // The label left by the order is not carried along: the seven begin again at slot 0, where
    // 1001 takes the place of 1005.
    EXPECT_EQ(slotCodes(7), (std::vector<std::string>{"1001", "1001", "1004", "3002", "3002", "3002", "3002"}));
}

}  // namespace
