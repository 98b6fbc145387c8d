// The keyboard register's windows whose keyboard form is still to come: each place that would open one (a
// command key, a step of the sales screen, a menu item, a button of a window used as it is) shows the
// not-built box with the register's title instead, opens no window and leaves the sale as it was.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>

#include "register/sales/recall.h"
#include "tests/register/sales/till.h"

namespace {

// The keyboard register signed on to the sample store, one line rung up.
struct KeyboardTill : till::Till {
    KeyboardTill() { SetRegisterBuild(st, RegisterBuild::Keyboard); }
};

using Step = std::function<void(KeyboardTill&)>;

struct Place {
    const char* name;
    const char* what;  // the window as the box names it
    Step act;          // what the cashier does
    Step before = {};  // the boxes and windows that come before the box
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class NotBuiltPlace : public KeyboardTill, public ::testing::WithParamInterface<Place> {};

TEST_P(NotBuiltPlace, ShowsTheBoxOpensNoWindowAndKeepsTheSale) {
    const Place& p = GetParam();
    enter("1001");
    ASSERT_EQ(st.TransHeader.LineCount, 1);
    const Money quantity = st.SaleLine.Quantity[1];
    const std::string numbering = read("Ndata.tvy");
    const std::string number = st.Numbering.NumberText;

    if (p.before) p.before(*this);
    prompts.ExpectBox(std::string(p.what) + " is not built into this version of the register yet.")
        .title("Selvo\u00ae POS Cash Register");
    p.act(*this);
    prompts.verify();
    modals.verify();

    EXPECT_EQ(st.TransHeader.LineCount, 1);
    EXPECT_EQ(st.SaleLine.ProductCode[1], "1001");
    EXPECT_EQ(st.SaleLine.Quantity[1], quantity);
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(st.TransHeader.SalesReturn, 0);
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0.0f);
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    EXPECT_EQ(st.Numbering.NumberText, number);
    EXPECT_EQ(read("Ndata.tvy"), numbering);  // no transaction number taken
    EXPECT_TRUE(st.DbHandles.ProductsDb.isOpen());
    EXPECT_EQ(cr->Grid1->textMatrix(1, 1), "1001");
}

INSTANTIATE_TEST_SUITE_P(
    Places, NotBuiltPlace,
    ::testing::Values(
        Place{"ActionsCashPaidOut", "The keyboard paid out window",
              [](KeyboardTill& t) { t.cr->mnuoptionarray_Click(0); }}),
    [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

// The touch register opens the windows of these places as before; the places that no other test opens a
// window from are tried here.
struct TouchTill : till::Till {};

TEST_F(TouchTill, TheMenusStillOpenTheirWindows) {
    const std::pair<const char*, std::function<void()>> places[] = {
        {"backit", [&] { cr->menufilearray_Click(7); }},
        {"About", [&] { cr->mhelparray_Click(3); }},
        {"PaidOut", [&] { cr->mnuoptionarray_Click(0); }},
    };
    for (const auto& [window, open] : places) {
        SCOPED_TRACE(window);
        modals.Expect(window, [](QDialog& d) { d.reject(); });
        open();
        modals.verify();
        prompts.verify();
    }
    EXPECT_TRUE(st.DbHandles.ProductsDb.isOpen());
}

}  // namespace
