// The register's flows as procedures on a sales screen that expects exactly what it is told, without the
// window: the start-up's steps and its exits, a line entered by its code, a quantity or price typed
// before Enter, a code that is no product, and delete row with its question.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/devices/devicemap.h"
#include "register/receipts/pole.h"
#include "register/sales/entertext.h"
#include "register/sales/salesflows.h"
#include "register/sales/startup.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/sales/fixture.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::Throw;

Money FlowsM(const char* text) { return *Money::parse(text); }

struct Flows : SalesStore {
    StationDevices devices{dev::DeviceMap::ForProgramFolder(app)};
    TouchFileHealth touch;
    FakeScreen screen;

    StartUpOutcome startUp(SalesScreen& on) { return RegisterStartUp(st, on, app, devices, touch); }

    // The register started on a screen that takes every call: the state the flows run on.
    void started() {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ScreenHeight()).WillByDefault(Return(768));
        ON_CALL(any, SignOn()).WillByDefault(Return(true));
        ASSERT_TRUE(startUp(any).Up);
        // The grid's standard rows, as the window's layout gives them.
        st.Station.GridRows = 10;
    }
    int lines() const { return st.TransHeader.LineCount; }
    const std::string& code(int line) const { return st.SaleLine.ProductCode[static_cast<size_t>(line)]; }
    Money qty(int line) const { return st.SaleLine.Quantity[static_cast<size_t>(line)]; }
    Money price(int line) const { return st.SaleLine.Price[static_cast<size_t>(line)]; }
    // A line's closing step: its amount on the pole, the entry box emptied and given the focus.
    void expectClosingStep(std::optional<Money> poleAmount) {
        if (poleAmount) EXPECT_CALL(screen, ShowOnPole(PoleKind::CurrentLine, *poleAmount));
        EXPECT_CALL(screen, ClearEntryBox());
        EXPECT_CALL(screen, FocusEntryBox());
    }
};

// ---- start-up -------------------------------------------------------------------------------------------

// Where a start-up is made to stop, and what the cashier reads then.
enum class Stop { Never, SmallScreen, KeypadFails, SignOnRefused };
struct StartUpCase {
    const char* name;
    Stop stop;
    int screenHeight;
    const char* box;  // "" none
    bool up;
    int failedStep;
};

struct StartUpOnAScreen : Flows, ::testing::WithParamInterface<StartUpCase> {};

// The window's steps in their order up to where the case stops; the steps that read files run on the
// sample store.
TEST_P(StartUpOnAScreen, RunInOrderAndStopWhereTheyFail) {
    const StartUpCase c = GetParam();
    TotalTexts zeros;
    {
        InSequence inOrder;
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::HourglassPointer));  // 2
        EXPECT_CALL(screen, RestoreWindow());                                 // 16
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::HourglassPointer));  // 18
        EXPECT_CALL(screen, ColourWindow());                                  // 21
        EXPECT_CALL(screen, ScreenHeight()).WillOnce(Return(c.screenHeight));  // 22
        if (c.stop == Stop::SmallScreen) {
            EXPECT_CALL(screen, SetMousePointer(SalesScreen::DefaultPointer));
            EXPECT_CALL(screen, Unload());
        } else {
            EXPECT_CALL(screen, LayOutWindow());  // 24
            if (c.stop == Stop::KeypadFails) {
                EXPECT_CALL(screen, LoadQuantityKeypad()).WillOnce(Throw(std::runtime_error("no keypad")));
                EXPECT_CALL(screen, SetMousePointer(SalesScreen::DefaultPointer));
                EXPECT_CALL(screen, Unload());
            } else {
                EXPECT_CALL(screen, LoadQuantityKeypad());  // 26
                EXPECT_CALL(screen, ShowWindow());          // 27
                EXPECT_CALL(screen, LoadCustomerSelection());  // 28
                EXPECT_CALL(screen, ShowTotals(_)).WillOnce(SaveArg<0>(&zeros));  // 30, 31
                EXPECT_CALL(screen, SetRowMoneyFormat("#########.00  "));         // 32
                EXPECT_CALL(screen, updateproductbox());                          // 33
                EXPECT_CALL(screen, updatetransbox());
                EXPECT_CALL(screen, ShowOnPole(8, _));  // 39: cleared, then the idle text
                EXPECT_CALL(screen, ShowOnPole(7, _));
                EXPECT_CALL(screen, CloseSplash());  // after the ports (40)
                EXPECT_CALL(screen, greykeys(1));    // 42
                EXPECT_CALL(screen, SignOn()).WillOnce(Return(c.stop != Stop::SignOnRefused));
                EXPECT_CALL(screen, greykeys(0));
                EXPECT_CALL(screen, updatetransbox());
                if (c.stop == Stop::SignOnRefused) EXPECT_CALL(screen, Unload());
            }
        }
    }
    if (*c.box) prompts.ExpectBox(c.box).title("Selvo\u00ae Cash Register");

    const StartUpOutcome outcome = startUp(screen);
    EXPECT_EQ(outcome.Up, c.up);
    EXPECT_EQ(outcome.FailedStep, c.failedStep);
    if (c.stop == Stop::Never || c.stop == Stop::SignOnRefused) {
        EXPECT_EQ(zeros.SubTotal, "$0.00");
        EXPECT_EQ(zeros.Tax, "$0.00");
        EXPECT_EQ(zeros.Total, "$0.00");
        EXPECT_EQ(zeros.QuantityTotal, "(Quantity Total: 0.00 )");
    }
    EXPECT_EQ(st.Station.AppPath, app);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpOnAScreen,
    ::testing::Values(
        StartUpCase{"Up", Stop::Never, 768, "", true, 0},
        StartUpCase{"SmallScreen", Stop::SmallScreen, 480, "Touch screen resolution must be at least 800 by 600.",
                    false, 0},
        StartUpCase{"KeypadFails", Stop::KeypadFails, 768,
                    "The register could not start: step 26 (quantity keypad) failed.\nno keypad", false, 26},
        StartUpCase{"SignOnRefused", Stop::SignOnRefused, 768, "", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Before the window's steps: a station whose program folder has no data folder is told so and the screen
// unloads; nothing of the window's own steps runs.
TEST_F(Flows, AStartUpWithoutItsDataFolderUnloadsBeforeTheWindowSteps) {
    std::filesystem::remove_all(data);
    {
        InSequence inOrder;
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::HourglassPointer));
        EXPECT_CALL(screen, SetMousePointer(SalesScreen::DefaultPointer));
        EXPECT_CALL(screen, Unload());
    }
    prompts.ExpectBox();  // the data folder's own message
    const StartUpOutcome outcome = startUp(screen);
    EXPECT_FALSE(outcome.Up);
    EXPECT_EQ(outcome.FailedStep, 0);
}

// Work left in doubt when the register last ran is asked about at its start-up, not only when the same work
// is entered again: here the work's store moved since, so the box names it, and the cashier keeps its doubt
// for now. Each kind of the register's work: a paid out, a recording (a sale, a payment on account), a
// rental turn-in.
TEST_F(Flows, TheStartUpAsksAboutWorkLeftInDoubt) {
    const std::string gone = data + "/moved/storeserver.ini";
    const struct {
        const char* key;
        const char* what;
        const char* told;
    } cases[] = {
        {"drawer totals", "paid out 5%0ACoffee", "the paid out of 5.00 (Coffee)"},
        {"recording 004012", "004012", "transaction 004012"},
        {"rental turn-in R1", "turn-in R1", "the turn-in of R1"},
    };
    std::string kept;
    for (const auto& c : cases) {
        kept += std::string(c.key) + "\t" + gone + "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\t" + c.what +
                "\t" + c.told + "\t\t\r\n";
        prompts.ExpectBox("Whether the server saved " + std::string(c.told) +
                          " when the connection to it broke is not known, and the store has moved since (the store's "
                          "server file " +
                          gone +
                          " is no longer there): no server can say any more. Look in the store whether it was made, "
                          "then end its doubt: while it is kept, that work is not made.\r\rEnd the doubt now? Yes ends "
                          "it; No keeps it, and it is asked about again.")
            .title("Selvo\u00ae Cash Register")
            .buttons(ui::vbYesNo)
            .answer(ui::vbNo);
    }
    write("doubts.tvy", kept);
    started();
    prompts.verify();
    EXPECT_EQ(read("doubts.tvy"), kept);
}

// ---- a text entered ---------------------------------------------------------------------------------------

TEST_F(Flows, ACodeRingsUpALineDrawnTotalledAndShownOnThePole) {
    started();
    {
        InSequence inOrder;
        EXPECT_CALL(screen, ProductInformationFirst()).WillOnce(Return(false));
        EXPECT_CALL(screen, EnsureGridRow(1));
        EXPECT_CALL(screen, showit());
        EXPECT_CALL(screen, ShowTotals(_));
        EXPECT_CALL(screen, updateproductbox());
        expectClosingStep(FlowsM("8.99"));
    }
    EnterText(st, screen, "1001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "1001");
    EXPECT_EQ(qty(1), FlowsM("1"));
    EXPECT_EQ(price(1), FlowsM("8.99"));
    EXPECT_EQ(st.SaleLine.DescriptionOne[1], "Coffee Mug");
    EXPECT_EQ(st.TransTotals.SaleTotal, FlowsM("8.99"));
}

// A quantity ("=") or a price ("$") typed before Enter changes the current line; what the register
// refuses leaves it as it was.
struct PrefixCase {
    const char* typed;
    const char* quantity;
    const char* price;
    bool redrawn;  // a price typed is the line's price of its own
};
struct Prefixes : Flows, ::testing::WithParamInterface<PrefixCase> {};

TEST_P(Prefixes, ChangeTheCurrentLine) {
    const PrefixCase c = GetParam();
    started();
    {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ProductInformationFirst()).WillByDefault(Return(false));
        EnterText(st, any, "1001");
        ASSERT_EQ(lines(), 1);
    }
    {
        InSequence inOrder;
        if (c.redrawn) {
            EXPECT_CALL(screen, showit());
            EXPECT_CALL(screen, ShowTotals(_));
            EXPECT_CALL(screen, updateproductbox());
        }
        expectClosingStep(FlowsM(c.quantity) * FlowsM(c.price));
    }
    EnterText(st, screen, c.typed);
    EXPECT_EQ(qty(1), FlowsM(c.quantity));
    EXPECT_EQ(price(1), FlowsM(c.price));
    if (c.typed[0] == '$' && c.redrawn) {
        EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::OverRide);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Prefixes,
                         ::testing::Values(PrefixCase{"=3", "3", "8.99", true}, PrefixCase{"$2.50", "1", "2.50", true},
                                           PrefixCase{"$0", "1", "8.99", false},
                                           PrefixCase{"=123456789012345", "1", "8.99", false}));

// "=" alone opens the quantity keypad over the greyed keys.
TEST_F(Flows, AnEqualsSignAloneAsksTheKeypadForTheQuantity) {
    started();
    {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ProductInformationFirst()).WillByDefault(Return(false));
        EnterText(st, any, "1001");
    }
    st.DialogExchange.KeypadPriceMode = 1;
    {
        InSequence inOrder;
        EXPECT_CALL(screen, greykeys(1));
        EXPECT_CALL(screen, AskQuantity()).WillOnce([&] {
            EXPECT_EQ(st.DialogExchange.KeypadPriceMode, 0);
            st.SaleLine.Quantity[1] = FlowsM("4");
        });
        EXPECT_CALL(screen, greykeys(0));
        expectClosingStep(FlowsM("4") * FlowsM("8.99"));
    }
    EnterText(st, screen, "=");
    EXPECT_EQ(qty(1), FlowsM("4"));
}

// A code that is no product is offered to be made on the fly; No leaves no line.
TEST_F(Flows, AnUnknownCodeIsOfferedAndNoLeavesNoLine) {
    started();
    {
        InSequence inOrder;
        EXPECT_CALL(screen, ProductInformationFirst()).WillOnce(Return(false));
        expectClosingStep(std::nullopt);
    }
    // The box repeats the code as it was typed.
    prompts.ExpectBox("nosuch does not exist.\nWould you like to create it?")
        .buttons(ui::vbYesNo)
        .title("Selvo\u00ae Cash Register")
        .answer(ui::vbNo);
    EnterText(st, screen, "nosuch");
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(code(1), "");
}

// The box keeps 16 characters: a longer text is cut in the box first.
TEST_F(Flows, AnEntryLongerThanTheBoxIsCutFirst) {
    started();
    {
        InSequence inOrder;
        EXPECT_CALL(screen, SetEntryText("ABCDEFGHIJKLMNOP"));
        EXPECT_CALL(screen, ProductInformationFirst()).WillOnce(Return(false));
        expectClosingStep(std::nullopt);
    }
    prompts.ExpectBox("ABCDEFGHIJKLMNOP does not exist.\nWould you like to create it?").answer(ui::vbNo);
    EnterText(st, screen, "ABCDEFGHIJKLMNOPQRS");
}

// The screen's parts are not optional: a flow that asks for something the test did not expect fails it.
TEST_F(Flows, AScreenCallTheFlowWasNotToldToExpectFailsTheTest) {
    started();
    // Told everything but the line's drawing.
    EXPECT_CALL(screen, ProductInformationFirst()).WillOnce(Return(false));
    EXPECT_CALL(screen, EnsureGridRow(1));
    EXPECT_CALL(screen, ShowTotals(_)).Times(::testing::AnyNumber());
    EXPECT_CALL(screen, updateproductbox()).Times(::testing::AnyNumber());
    EXPECT_CALL(screen, ShowOnPole(_, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(screen, ClearEntryBox()).Times(::testing::AnyNumber());
    EXPECT_CALL(screen, FocusEntryBox()).Times(::testing::AnyNumber());
    EXPECT_NONFATAL_FAILURE(EnterText(st, screen, "1001"), "Function call: showit()");
}

// The focus back in the entry box refreshes the screen only after a window that confirmed a change, and
// only once.
TEST_F(Flows, TheEntryBoxRefreshesOnceAfterAConfirmedChange) {
    started();
    {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ProductInformationFirst()).WillByDefault(Return(false));
        EnterText(st, any, "1001");
    }
    st.SaleLine.Quantity[1] = FlowsM("2");
    st.DialogExchange.Confirmed = -1;
    TotalTexts shown;
    {
        InSequence inOrder;
        EXPECT_CALL(screen, ShowLine());
        EXPECT_CALL(screen, ShowTotals(_)).WillOnce(SaveArg<0>(&shown));
        EXPECT_CALL(screen, updateproductbox());
        EXPECT_CALL(screen, updatetransbox());
    }
    EntryBoxRefresh(st, screen);
    EXPECT_EQ(shown.SubTotal, "$17.98");
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
    EntryBoxRefresh(st, screen);  // nothing more: the strict screen fails on any call
}

// ---- delete row -------------------------------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    int answer;
    int linesAfter;
    const char* firstCode;
};
struct DeleteRowAsked : Flows, ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteRowAsked, YesTakesTheLineBackAndNoLeavesEverything) {
    const DeleteCase c = GetParam();
    started();
    {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ProductInformationFirst()).WillByDefault(Return(false));
        EnterText(st, any, "1001");
        EnterText(st, any, "012345678905");
        ASSERT_EQ(lines(), 2);
    }
    st.TransHeader.CurrentLine = 1;
    if (c.answer == ui::vbYes) {
        InSequence inOrder;
        EXPECT_CALL(screen, RemoveGridRow(1));
        EXPECT_CALL(screen, RedrawLinesFrom(1)).WillOnce([&](int) {
            EXPECT_EQ(lines(), 1);  // the arrays have moved up before the rows are drawn
            EXPECT_EQ(code(1), "1002");
        });
        EXPECT_CALL(screen, ShowOnPole(PoleKind::Clear, Money()));
        EXPECT_CALL(screen, ShowTotals(_));
        EXPECT_CALL(screen, updatetransbox()).Times(::testing::AnyNumber());
        EXPECT_CALL(screen, RestoreRowHeights(1));
        EXPECT_CALL(screen, updateproductbox());
    }
    prompts.ExpectBox("Delete highlighted Item?")
        .buttons(ui::vbYesNo)
        .icon(ui::Icon::Question)
        .title("Selvo\u00ae Cash Register")
        .answer(c.answer);
    DeleteRow(st, screen);
    EXPECT_EQ(lines(), c.linesAfter);
    EXPECT_EQ(code(1), c.firstCode);
    EXPECT_EQ(code(2), c.linesAfter == 2 ? "1002" : "");
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteRowAsked,
                         ::testing::Values(DeleteCase{"Yes", ui::vbYes, 1, "1002"}, DeleteCase{"No", ui::vbNo, 2, "1001"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The only line: the lines start afresh with the grid's one row taken away, and the deletion is audited.
TEST_F(Flows, DeletingTheOnlyLineStartsTheLinesAfresh) {
    started();
    {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ProductInformationFirst()).WillByDefault(Return(false));
        EnterText(st, any, "1001");
    }
    AllowDrawing(screen);
    EXPECT_CALL(screen, RemoveOnlyGridRow());
    EXPECT_CALL(screen, RestoreRowHeights(0));
    prompts.ExpectBox("Delete highlighted Item?").answer(ui::vbYes);
    DeleteRow(st, screen);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(code(1), "");
}

// A line taken back without the question leaves the question's setting as it was.
TEST_F(Flows, RemoveLineAsksNothingAndKeepsTheSetting) {
    started();
    {
        NiceMock<MockSalesScreen> any;
        ON_CALL(any, ProductInformationFirst()).WillByDefault(Return(false));
        EnterText(st, any, "1001");
        EnterText(st, any, "012345678905");
    }
    const uint8_t setting = st.Settings.Cells[SysDefCell::NoDeletePrompt];
    AllowDrawing(screen);
    EXPECT_CALL(screen, RemoveGridRow(2));
    EXPECT_CALL(screen, RedrawLinesFrom(2));
    EXPECT_CALL(screen, RestoreRowHeights(1));
    RemoveLine(st, screen, 2);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "1001");
    EXPECT_EQ(st.Settings.Cells[SysDefCell::NoDeletePrompt], setting);
    EXPECT_TRUE(prompts.shown().empty());
}

// ---- moving through the lines ---------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    bool up;
    int shift;
    int from;
    int to;
    const char* order;  // the lines' codes after the move
};
struct LineMoves : ::testing::TestWithParam<MoveCase> {
    RegisterState st;
    FakeScreen screen;
};

// Up and Down move the highlight; with Shift the line goes along. The first and last lines stop it.
TEST_P(LineMoves, MoveTheHighlightAndWithShiftTheLine) {
    const MoveCase c = GetParam();
    for (int i = 1; i <= 3; ++i) st.SaleLine.ProductCode[static_cast<size_t>(i)] = std::string(1, char('A' + i - 1));
    st.TransHeader.LineCount = 3;
    st.TransHeader.CurrentLine = static_cast<int16_t>(c.from);
    const bool moves = c.shift != 0 && c.from != c.to;
    {
        InSequence inOrder;
        if (moves) EXPECT_CALL(screen, DrawRow(c.from));
        if (c.up) {
            EXPECT_CALL(screen, ScrollUpTo(c.to));
        } else {
            EXPECT_CALL(screen, ScrollDownTo(c.to));
        }
        EXPECT_CALL(screen, showit());
        EXPECT_CALL(screen, updateproductbox());
    }
    if (c.up) {
        LineUp(st, screen, c.shift);
    } else {
        LineDown(st, screen, c.shift);
    }
    EXPECT_EQ(st.TransHeader.CurrentLine, c.to);
    EXPECT_EQ(st.SaleLine.ProductCode[1] + st.SaleLine.ProductCode[2] + st.SaleLine.ProductCode[3], c.order);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineMoves,
                         ::testing::Values(MoveCase{"Down", false, 0, 1, 2, "ABC"},
                                           MoveCase{"ShiftDown", false, 1, 1, 2, "BAC"},
                                           MoveCase{"ShiftUp", true, 1, 3, 2, "ACB"},
                                           MoveCase{"ShiftUpOnTheFirst", true, 1, 1, 1, "ABC"},
                                           MoveCase{"ShiftDownOnTheLast", false, 1, 3, 3, "ABC"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
