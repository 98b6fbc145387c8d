// Entries on a register while the store's server is away: a product code typed into the entry box and a
// menu item meet the lost link (3043), whose box offers Retry and Cancel. Retry runs the entry again: with
// the server still away the box comes again, and Cancel leaves nothing of the entry; with the server back
// the entry goes through, once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/db/server_testing.h"
#include "platform/ui/testing.h"
#include "register/sales/entertext.h"
#include "register/sales/menuitems.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/server_store.h"

namespace {

class ServerAway : public SampleSaleTest {
public:
    ::testing::NiceMock<MockSalesScreen> screen;

    void SetUp() override {
        if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
        SampleSaleTest::SetUp();
    }
    void TearDown() override {
        Back();
        SampleSaleTest::TearDown();
    }

    static void Away() {
        db::testing::ReachServerThrough("127.0.0.1", "9");  // nothing listens there
        db::testing::FailServerLinks();
    }
    static void Back() { db::testing::ReachServerThrough("", ""); }

    // Every box shown is the lost link's (with the server's reason), in the entry's words, with Retry and
    // Cancel.
    void expectLinkBoxes(size_t count) {
        ASSERT_EQ(prompts.shown().size(), count);
        for (const ui::ShownPrompt& p : prompts.shown()) {
            EXPECT_EQ(p.text.substr(0, 34), "Error 3043: Disk or network error.") << p.text;
            EXPECT_EQ(p.text.substr(p.text.size() - 30), "\r\rThe entry was not completed.") << p.text;
            EXPECT_EQ(p.buttons, ui::vbRetryCancel);
        }
    }
};

struct Entry {
    const char* name;
    std::function<void(RegisterState&, SalesScreen&)> enter;
    // What the entry leaves on the transaction: its line count, and a check of what it did.
    int linesAfter;
    std::function<void(const RegisterState&)> done;
};

const Entry kEntries[] = {
    {"AProductCode", [](RegisterState& st, SalesScreen& s) { EnterText(st, s, "1003"); }, 12,
     [](const RegisterState& st) {
         EXPECT_EQ(st.SaleLine.ProductCode[12], "1003");
         EXPECT_EQ(st.SaleLine.Price[12], *Money::parse("4.99"));
     }},
    {"TheUpdatePricesMenuItem",
     [](RegisterState& st, SalesScreen& s) {
         RunMenuItem(st, s, [&] { UpdatePrices(st, s, PriceReset::Reset); });
     },
     11, [](const RegisterState& st) { EXPECT_EQ(st.SaleLine.Price[1], *Money::parse("8.99")); }},
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

struct EntryWhileAway : ServerAway, ::testing::WithParamInterface<Entry> {};

TEST_P(EntryWhileAway, RetryWithTheServerStillAwayAsksAgainAndCancelLeavesNothing) {
    const Entry& e = GetParam();
    const int lines = st.TransHeader.LineCount;
    Away();
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry);
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbCancel);
    e.enter(st, screen);
    prompts.verify();
    expectLinkBoxes(2);
    EXPECT_EQ(st.TransHeader.LineCount, lines);
}

TEST_P(EntryWhileAway, RetryOnceTheServerIsBackEntersItOnce) {
    const Entry& e = GetParam();
    if (e.linesAfter == 11) st.SaleLine.Price[1] = *Money::parse("1.00");  // for Reset to put back
    Away();
    prompts.ExpectBox().buttons(ui::vbRetryCancel).answer(ui::vbRetry).meanwhile(Back);
    e.enter(st, screen);
    prompts.verify();
    expectLinkBoxes(1);
    EXPECT_EQ(st.TransHeader.LineCount, e.linesAfter);
    e.done(st);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryWhileAway, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
