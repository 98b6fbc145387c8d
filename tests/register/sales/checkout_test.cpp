// The sales screen end to end on the sample store: codes handed back by the product list are rung up
// through the entry box itself, and the total key's customer check works from the totals the lines give.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "register/accounts/lookupp.h"
#include "register/core/totals.h"
#include "register/sales/prodsel.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;
using till::Till;

struct Checkout : Till {
    void key(int code, int shift = 0) { ui::SendKey(cr->Text1, code, shift); }
};

TEST_F(Checkout, TagsInBoxesZeroAndTwoAreRungUpThroughTheEntryBoxInTheirOrder) {
    std::array<std::string, 5> handed;
    modals.Expect("ProdSel", [](QDialog&) { ui::SendKey(nullptr, ui::vbKeyReturn); });
    modals.Expect("lookupP", [&](QDialog& d) {
        auto& w = static_cast<lookupP&>(d);
        ASSERT_EQ(w.Text1[0]->text().toStdString(), "1001");
        ui::SendKey(nullptr, ui::vbKeyF2);  // 1001 into box 0
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyF2);  // 1002 into box 1
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyF2);  // 1003 into box 2
        ui::Click(w.Command1[1]);           // box 1 emptied again
        EXPECT_EQ(w.Text5[1]->text().toStdString(), "");
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyDown);
        ui::SendKey(nullptr, ui::vbKeyReturn);  // 1005 picked
    });
    // The entry box's Enter sees each code as it is entered: the slots are read before it runs.
    cr->onEnter = [&] {
        if (handed[0].empty()) handed = st.DialogExchange.ProdSelCodes;
        cr->CR::EnterLine();
    };
    ui::TypeText(cr->Text1, "1001");
    key(ui::vbKeyF9);

    EXPECT_EQ(handed, (std::array<std::string, 5>{"1001", "", "1003", "", "1005"}));
    ASSERT_EQ(lines(), 3);
    const char* codes[] = {"1001", "1003", "1005"};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(code(i), codes[i - 1]);
        EXPECT_EQ(cell(i, 1), codes[i - 1]) << "each line is drawn";
    }
    EXPECT_EQ(price(2), M("4.99"));
    EXPECT_EQ(st.TransHeader.CurrentLine, 3);
    EXPECT_EQ(cr->Text1->text().toStdString(), "");
}

// Only tax 3 is charged; cells 11 and 38 at 0 and no customer. A line exempt from taxes adds its amount
// to tax 3's exemption; below a whole unit (half to even) it needs no customer, from 0.60 on it does.
TEST_F(Checkout, ATaxThreeExemptionAsksForACustomerOnlyFromMoreThanHalfAUnit) {
    st.TaxTable.Rate1 = st.TaxTable.Rate2 = 0;
    st.TaxTable.On1 = st.TaxTable.On2 = 0;
    st.TaxTable.Rate3 = 5;
    st.TaxTable.On3 = 1;
    st.Settings.Cells[SysDefCell::IdentifyCustomer] = 0;
    st.Settings.Cells[SysDefCell::NoIdWhenExempt] = 0;
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    ASSERT_EQ(st.CurrentCustomer.Identified, 0);
    int tenders = 0;
    cr->onTender = [&] { ++tenders; };

    enter("1001");
    ASSERT_EQ(lines(), 1);
    st.SaleLine.TaxCode[1] = TaxCode::Exempt;
    enter("$.40");
    ASSERT_EQ(price(1), M("0.40"));
    EXPECT_EQ(st.TransTotals.Exempt3, M("0.40"));
    EXPECT_TRUE(st.TransTotals.Exempt1.isZero());
    EXPECT_TRUE(st.TransTotals.Exempt2.isZero());
    key(ui::vbKeyF8);
    EXPECT_EQ(tenders, 1) << "no customer asked";
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "");

    enter("$.60");
    EXPECT_EQ(st.TransTotals.Exempt3, M("0.60"));
    prompts.ExpectBox("This transaction requires that the customer be identified.  \r(Tax Exempt)");
    key(ui::vbKeyF8);
    EXPECT_EQ(tenders, 1) << "the tender window waits for the customer";
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "(Tax Exempt)");
}

}  // namespace
