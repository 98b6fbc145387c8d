// The transaction discount and the rental due defaults: their checks by tables, each window driven once
// under the offscreen platform, and the rental defaults kept in the station file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "register/core/settingsfiles.h"
#include "register/sales/rentdue.h"
#include "register/sales/transdisc.h"
#include "tests/register/core/fixture.h"

namespace {

// Calls the entry checks for percentages, dollar amounts, rental days and rental times directly
// from tables, then drives the discount and rental windows with scripted keys. Each window test
// queues a handler with modals.Expect before it calls the Show function, because the handler runs
// while that call has the dialog open. What the dialog stored is read from the RegisterState after
// the call returns. The fixtures own that state together with the prompt and modal scripts, so
// both openings in a test work on the same discount or settings. Money literals pass through one
// helper that dereferences the parse result, so they must be text that parses.
Money TransdiscM(const char* text) { return *Money::parse(text); }

TEST(DiscountChecks, Percentages) {
    struct Case {
        const char* text;
        float percent;
        const char* shown;
    };
    // An out-of-range percentage becomes 0 and is not clamped: 150 gives 0, not 100. Trailing
    // letters are dropped after a leading number, so "12.5abc" gives 12.5. The length limit counts
    // characters, not value: "5.000000" and "5.0000000" are the same number, yet the second gives
    // 0.
    for (const Case& c : std::vector<Case>{{"5", 5.0f, "5.0000"},
                                           {"7.5", 7.5f, "7.5000"},
                                           {"100", 100.0f, "100.0000"},
                                           {"150", 0.0f, "0.0000"},
                                           {"-3", 0.0f, "0.0000"},
                                           {"12.5abc", 12.5f, "12.5000"},
                                           {"abc", 0.0f, "0.0000"},
                                           {"5.000000", 5.0f, "5.0000"},    // eight characters
                                           {"5.0000000", 0.0f, "0.0000"},  // nine
                                           {"", 0.0f, "0.0000"}}) {
        SCOPED_TRACE(c.text);
        const DiscountPercentEntry e = CheckDiscountPercent(c.text);
        // Exact float comparison holds here because the expected values, such as 7.5 and 12.5,
        // have exact binary forms. A new row such as 0.1 needs its literal written as a float.
        EXPECT_EQ(e.percent, c.percent);
        EXPECT_EQ(e.text, c.shown);
    }
}

TEST(DiscountChecks, DollarAmounts) {
    struct Case {
        const char* text;
        const char* goods;
        const char* amount;
        const char* shown;
        bool exceedsGoods;
    };
    // The limit is inclusive: 19.99 on goods of 19.99 stands, while 20.00 gives amount 0 and sets
    // exceedsGoods. A negative entry also gives 0 but leaves the flag clear, so the flag tells a
    // refused amount from an ordinary zero. Half a cent rounds up, 2.345 to 2.35.
    for (const Case& c : std::vector<Case>{{"10", "5000", "10.00", "10.00", false},
                                           {"$1,234.50", "5000", "1234.50", "1234.50", false},
                                           {"-5", "5000", "0", "0.00", false},
                                           {"2.345", "5000", "2.35", "2.35", false},
                                           {"", "5000", "0", "0.00", false},
                                           {"19.99", "19.99", "19.99", "19.99", false},
                                           {"25", "19.99", "0", "0.00", true},
                                           {"20.00", "19.99", "0", "0.00", true},
                                           {"0.01", "0", "0", "0.00", true},
                                           {"0", "0", "0", "0.00", false}}) {
        SCOPED_TRACE(std::string(c.text) + " on goods of " + c.goods);
        const DiscountDollarEntry e = CheckDiscountDollar(c.text, TransdiscM(c.goods));
        EXPECT_EQ(e.amount, TransdiscM(c.amount));
        EXPECT_EQ(e.text, c.shown);
        EXPECT_EQ(e.exceedsGoods, c.exceedsGoods);
    }
    ui::test::PromptScript prompts;
    // Ten million is below the goods of 99999999, so the zero comes from the size of the entry
    // itself, which raises this box, and not from the goods limit.
    prompts.ExpectBox().title("Illegal Numeric Expression").icon(ui::Icon::Critical);
    EXPECT_EQ(CheckDiscountDollar("10000000", TransdiscM("99999999")).amount, Money());
}

TEST(RentalChecks, DaysAndTimes) {
    struct DaysCase {
        const char* text;
        int16_t days;
        const char* shown;
    };
    // Halves round up, so 2.5 gives 3, where rounding to even would give 2. The highest count
    // accepted is 1000; 1001 falls to 0 and is not cut back to 1000.
    for (const DaysCase& c : std::vector<DaysCase>{{"2.7", 3, "3"},
                                                   {"2.5", 3, "3"},
                                                   {"2.4", 2, "2"},
                                                   {"1000", 1000, "1000"},
                                                   {"1001", 0, "0"},
                                                   {"-1", 0, "0"},
                                                   {"1,000", 1000, "1000"},
                                                   {"abc", 0, "0"}}) {
        SCOPED_TRACE(c.text);
        const RentalDaysEntry e = CheckRentalDays(c.text);
        EXPECT_EQ(e.days, c.days);
        EXPECT_EQ(e.text, c.shown);
    }
    struct TimeCase {
        const char* text;
        int hour, minute;
        const char* shown;
    };
    // Text that is no time, and empty text, both give midnight, which is shown as "12:00 AM". A
    // caller therefore can't tell a bad entry from a real midnight by the result.
    for (const TimeCase& c : std::vector<TimeCase>{{"3:30 pm", 15, 30, "3:30 PM"},
                                                   {"09:05 AM", 9, 5, "9:05 AM"},
                                                   {"17:45", 17, 45, "5:45 PM"},
                                                   {"3 pm", 15, 0, "3:00 PM"},
                                                   {"soon", 0, 0, "12:00 AM"},
                                                   {"", 0, 0, "12:00 AM"}}) {
        SCOPED_TRACE(c.text);
        const RentalTimeEntry e = CheckRentalTime(c.text);
        // The time is compared on the 24-hour clock and the text on the 12-hour clock, so "17:45"
        // must give hour 17 and "5:45 PM" together.
        EXPECT_EQ(rt::Hour(e.time), c.hour);
        EXPECT_EQ(rt::Minute(e.time), c.minute);
        EXPECT_EQ(e.text, c.shown);
    }
}

// Starts with one product line of 19.99, which is the ceiling for dollar discounts in the tests
// below. A test that needs other lines adds them before it opens the window.
struct DiscountWindow : ::testing::Test {
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    DiscountWindow() { Line("19.99", LineType::Product); }  // goods the discounts can come off
    // Raises LineCount first and uses the new count as the index, so the count and the last filled
    // line stay equal. With a quantity of 1, the price is also the line's value in goods.
    void Line(const char* price, int16_t type) {
        const auto i = static_cast<size_t>(++st.TransHeader.LineCount);
        st.SaleLine.ProductCode[i] = "P" + std::to_string(i);
        st.SaleLine.Price[i] = TransdiscM(price);
        st.SaleLine.Quantity[i] = Money::fromWhole(1);
        st.SaleLine.TypeCode[i] = type;
    }
};

TEST_F(DiscountWindow, APercentReplacesADollarAmountAndBack) {
    st.TransHeader.TransDollarDiscount = TransdiscM("10.00");
    modals.Expect("Tdiscount", [](QDialog& d) {
        auto& w = static_cast<Tdiscount&>(d);
        EXPECT_EQ(w.Text2->text(), "10.00");
        EXPECT_EQ(w.Text1->text(), "");  // "0.0000" is emptied for typing
        // Down leaves the percent box, and that runs the check: "5" is rewritten as "5.0000" and
        // the working dollar amount is zeroed before Enter is pressed.
        ui::SendKeys("5{DOWN}");
        EXPECT_EQ(w.Text1->text(), "5.0000");
        EXPECT_EQ(w.Text2->text(), "");  // cleared to 0.00, then emptied as it takes the focus
        EXPECT_EQ(w.WorkDollar, Money());
        ui::SendKeys("~");
    });
    EXPECT_TRUE(ShowTdiscount(st));
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 5.0f);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, Money());
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);

    st.DialogExchange.Confirmed = 0;
    modals.Expect("Tdiscount", [](QDialog& d) {
        auto& w = static_cast<Tdiscount&>(d);
        EXPECT_EQ(w.Text1->text(), "5.0000");
        ui::SendKeys("{DOWN}");
        // The on-screen keys type 1, 0, 0, and key 11 takes the last digit off, leaving 10.
        // Without that last key the entry would be 100, above the 19.99 of goods, and would be
        // refused.
        w.Tnumber1_Click(1);
        w.Tnumber1_Click(0);
        w.Tnumber1_Click(0);
        w.Tnumber1_Click(11);  // "<<"
        ui::SendKeys("~");
    });
    EXPECT_TRUE(ShowTdiscount(st));
    // The replacement works in this direction too: storing 10.00 dollars clears the 5 percent, so
    // one sale does not carry both discounts.
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0.0f);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, TransdiscM("10.00"));
}

TEST_F(DiscountWindow, OutOfRangePercentagesBecomeZeroAndCancelKeepsTheDiscount) {
    st.TransHeader.TransPercentDiscount = 8.0f;
    modals.Expect("Tdiscount", [](QDialog& d) {
        auto& w = static_cast<Tdiscount&>(d);
        w.command3_Click();  // Erase the active box
        // Esc discards the entry, so the stored 8 percent survives and Confirmed stays 0.
        ui::SendKeys("150{ESC}");
    });
    EXPECT_FALSE(ShowTdiscount(st));
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 8.0f);
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);

    modals.Expect("Tdiscount", [](QDialog& d) {
        auto& w = static_cast<Tdiscount&>(d);
        // The box opens on the stored 8 percent, so it is erased first to make the entry exactly
        // 150. Enter accepts it as 0, which removes the old discount instead of keeping it.
        w.command3_Click();
        ui::SendKeys("150~");
    });
    EXPECT_TRUE(ShowTdiscount(st));
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0.0f);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, Money());
}

TEST_F(DiscountWindow, ADollarAmountAboveTheGoodsIsRefusedAndAPaymentOnAccountIsNotGoods) {
    // With the payment counted, the sale would come to 69.99 and a discount of 25 would pass. The
    // refusal at 19.99 proves that the payment line is left out.
    Line("50.00", LineType::Payment);
    prompts.ExpectBox("Discount can not exceed the merchandise in this sale (19.99).  Payments on account are not "
                      "discounted.")
        .title("Discount Exceeds Sale")
        .icon(ui::Icon::Critical);
    modals.Expect("Tdiscount", [](QDialog& d) {
        auto& w = static_cast<Tdiscount&>(d);
        ui::SendKeys("{DOWN}25~");
        // Refused: the window stays open, with the dollar box emptied for another amount.
        EXPECT_EQ(w.WorkDollar, Money());
        EXPECT_EQ(w.Text2->text(), "");
        // One handler makes both attempts, because the refusal does not end the modal call. The
        // second amount equals the goods and is accepted.
        ui::SendKeys("19.99~");
    });
    EXPECT_TRUE(ShowTdiscount(st));
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, TransdiscM("19.99"));
    EXPECT_EQ(st.DialogExchange.Confirmed, -1);
}

// Gives the state its own register folders and known defaults: due at 18:00, 2 days, keep switched
// off. The folders are a member declared before the state, so they outlive it.
struct RentalWindow : ::testing::Test {
    RegisterFolders f;
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    RentalWindow() {
        f.prepare(st);
        st.StationSettings.RentalDue = rt::TimeSerial(18, 0, 0);
        st.StationSettings.RentalTime = 2;
        st.StationSettings.RentalKeep = 0;
    }
};

TEST_F(RentalWindow, TheDefaultsAreSetAndKeptInTheStationFile) {
    modals.Expect("Rental", [](QDialog& d) {
        auto& w = static_cast<Rental&>(d);
        EXPECT_EQ(w.Text1->text(), "06:00 PM");
        EXPECT_EQ(w.Text2->text(), "2");
        EXPECT_EQ(w.SSCheck1->value(), 0);
        w.command3_Click();  // Erase: the time box is active
        EXPECT_EQ(w.Text1->text(), "");
        // The window opens with a padded hour, "06:00 PM", but the check on leaving the box writes
        // "3:30 PM" without padding.
        ui::SendKeys("3:30 pm{DOWN}");
        EXPECT_EQ(w.Text1->text(), "3:30 PM");
        EXPECT_EQ(w.Text2->text(), "2");  // not 0: not emptied
        // Erase works on the active box. Down has moved the focus to the days, so this second
        // click empties Text2 and not the time.
        w.command3_Click();
        // 2.7 days round to 3, F3 switches the keep box on, and Enter stores all three values. The
        // keep setting is stored as -1 when on.
        ui::SendKeys("2.7{F3}~");
    });
    EXPECT_TRUE(ShowRental(st));
    EXPECT_EQ(rt::Hour(st.StationSettings.RentalDue), 15);
    EXPECT_EQ(rt::Minute(st.StationSettings.RentalDue), 30);
    EXPECT_EQ(st.StationSettings.RentalTime, 3);
    EXPECT_EQ(st.StationSettings.RentalKeep, -1);
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);  // nothing to recompute

    // At shutdown they reach Sdata.tvy and come back with the next start.
    WriteStationFile(StationFilePath(st, "Sdata.tvy"), st.StationSettings);
    RegisterState next;
    // The second state is prepared on the same folders, so it reads the station file that the
    // first one wrote.
    f.prepare(next);
    // The printer lookup passed in returns an empty record, so reading the file back doesn't
    // depend on an installed printer.
    InStationFile(next, [] { return prn::PrinterInfo{}; });
    EXPECT_EQ(rt::Hour(next.StationSettings.RentalDue), 15);
    EXPECT_EQ(rt::Minute(next.StationSettings.RentalDue), 30);
    EXPECT_EQ(next.StationSettings.RentalTime, 3);
    EXPECT_EQ(next.StationSettings.RentalKeep, -1);
}

TEST_F(RentalWindow, BadEntriesBecomeMidnightAndNoDaysAndCancelKeepsAll) {
    // The box belongs to the oversized day count, 99999999. The unreadable time "later" turns into
    // midnight.
    prompts.ExpectBox().title("Illegal Numeric Expression");
    modals.Expect("Rental", [](QDialog& d) {
        auto& w = static_cast<Rental&>(d);
        w.command3_Click();
        ui::SendKeys("later{DOWN}");
        EXPECT_EQ(w.Text1->text(), "12:00 AM");
        w.command3_Click();
        ui::SendKeys("99999999~");
    });
    EXPECT_TRUE(ShowRental(st));
    // A default-constructed date equals the midnight that a bad entry produces.
    EXPECT_EQ(st.StationSettings.RentalDue, rt::Date{});
    EXPECT_EQ(st.StationSettings.RentalTime, 0);

    modals.Expect("Rental", [](QDialog& d) {
        auto& w = static_cast<Rental&>(d);
        EXPECT_EQ(w.Text2->text(), "0");
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(w.Text2->text(), "");  // 0 days: emptied for typing
        // The keep flag is the telling value after this cancel. The days would be 0 either way,
        // since 1001 is over the limit, but an accepted F3 would have stored -1.
        ui::SendKeys("1001{F3}{ESC}");
    });
    EXPECT_FALSE(ShowRental(st));
    EXPECT_EQ(st.StationSettings.RentalTime, 0);
    EXPECT_EQ(st.StationSettings.RentalKeep, 0);
}

}  // namespace
