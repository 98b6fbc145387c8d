// The tender window on the sample store, opened by the total key as a cashier opens it: captions for a sale
// and a return, amounts typed and taken when the focus moves, the keypad, balance and quick cash, the
// summary panel's layouts, rights, preset cash, the food-stamp checks, gift certificates and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <algorithm>
#include <functional>

#include "common/enums.h"
#include "platform/runtime/format.h"
#include "platform/ui/keys.h"
#include "register/core/enums.h"
#include "register/core/numbering.h"
#include "register/tender/tender.h"
#include "register/tender/tendersums.h"
#include "tests/register/tender/tender_till.h"

namespace {

using till::M;

// Runs the tender window on a till with lines rung up and checks what the cashier sees and what is
// left in st. A test usually sets the totals, hands its steps to tender(), which runs them while
// the window is up, and then looks at the state after it has closed. Some tests construct the
// window themselves, to override a click or a chooser, and others call ShowSummary, SumTenders,
// ChangeFor or TakeGiftCertificate with no window at all. Settings cells and header flags stay set
// between two showings in one test, so a test that shows the window again changes them in between.
struct TenderTill : till::TenderingTill {
    // One mug rung up; the sale then totals `total` with no tax.
    void sale(const char* total) {
        // The totals are replaced after the mug is rung up, so the amount due is `total` whatever
        // the mug costs.
        enter("1001");
        st.TransTotals = TransTotalsRecord{};
        st.TransTotals.SaleTotal = M(total);
    }
    void cells(std::initializer_list<std::pair<int, int>> values) {
        // A cell holds one byte, so a value given here has to lie between 0 and 255.
        for (auto [n, v] : values) st.Settings.Cells[static_cast<size_t>(n)] = static_cast<uint8_t>(v);
    }
    static std::string text(const QWidget* w) {
        // Whatever is not a label is taken for an edit box without a check, so pass nothing but
        // these two kinds.
        if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().toStdString();
        return static_cast<const QLineEdit*>(w)->text().toStdString();
    }
    // The summary rows as "caption amount", separator lines as "--".
    static std::vector<std::string> panel(const Tender& t) {
        struct Item {
            int top;
            std::string text;
        };
        std::vector<Item> items;
        // DesArray holds the captions and AmtArray the amounts at the same index, so the two must
        // stay in step.
        for (size_t k = 0; k < t.DesArray.size(); ++k)
            if (t.DesArray[k]->isVisible())
                items.push_back({t.DesArray[k]->y(), text(t.DesArray[k]) + " " + text(t.AmtArray[k])});
        for (QFrame* l : t.Line1)
            if (l->isVisible()) items.push_back({l->y(), "--"});
        // Rows and lines come from separate arrays, so their height on the panel gives the reading
        // order. The sort is stable, so items at the same height keep the order in which they were
        // collected.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.top < b.top; });
        std::vector<std::string> out;
        for (const Item& i : items) out.push_back(i.text);
        return out;
    }
};

TEST_F(TenderTill, TheCaptionNamesTheNumberAndTodayAndAReturnChangesTheWindow) {
    enter("1001");
    st.TransHeader.Recalled = 1;  // a recalled transaction keeps its number
    st.Numbering.NumberText = "000123";
    tender([&](Tender& t) {
        EXPECT_EQ(t.windowTitle().toStdString(), "Tendering Transaction Number:  000123     (13 Dec 2026)");
        EXPECT_EQ(t.SSFrame1->caption(), "Amount Tendered:");
        EXPECT_EQ(t.SSFrame3->caption(), "Transaction Totals:");
        EXPECT_TRUE(t.Command3[0]->isVisible());
        EXPECT_TRUE(t.vaBtn[9]->isEnabled());
    });
    // The same transaction is shown again as a return. The window has to change its captions, hide
    // the quick-cash buttons and switch off certificates, which a return does not take.
    st.TransHeader.SalesReturn = -1;
    tender([&](Tender& t) {
        EXPECT_EQ(t.windowTitle().toStdString(), "Return Transaction Number:  000123     (13 Dec 2026)");
        EXPECT_EQ(QApplication::focusWidget(), t.Text1[0]);  // each showing starts in the emptied cash box
        EXPECT_EQ(text(t.Text1[0]), "");
        // The cash box is empty because it has the focus; the box beside it keeps its formatted
        // zero.
        EXPECT_EQ(text(t.Text1[1]), "$0.00");
        EXPECT_EQ(t.SSFrame1->caption(), "Amount Returning:");
        EXPECT_EQ(t.SSFrame3->caption(), "Return Totals:");
        EXPECT_EQ(text(t.Label3), "Returning:");
        for (ui::ColorButton* b : t.Command3) EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(t.vaBtn[9]->isEnabled());
        EXPECT_FALSE(t.Label10->isVisible());
    });
}

TEST_F(TenderTill, ItsLoadLoadsTheReceiptLogosAndEachShowingSetsTheReceiptCopies) {
    // The tape logo is there, the laser logo is not: its cell goes off in memory.
    std::filesystem::create_directories(app + "/images");
    // Any laser logo already in the folder is removed, so that its absence is certain when the
    // window loads.
    std::filesystem::remove(app + "/images/logo.bmp");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QString::fromStdString(app + "/images/poslogo.bmp"), "BMP"));
    // The three copy counts differ so that ReceiptCopies tells which one was taken: receipt type 1
    // takes the tractor's 3, type 2 the laser's 4 and type 0 the tape's 2.
    cells({{SysDefCell::TapeLogo, 1}, {SysDefCell::LaserLogo, 1}, {SysDefCell::DefaultReceiptType, 1},
           {SysDefCell::TapeCopies, 2}, {SysDefCell::TractorCopies, 3}, {SysDefCell::LaserCopies, 4}});
    sale("5.00");
    tender([&](Tender&) { EXPECT_EQ(st.ReceiptCopies, 3); });
    // A width of 40 shows that Picture2 is the image written above, and its cell stays on while
    // the missing laser logo turns its own off.
    EXPECT_EQ(st.ReceiptLogos.Picture2.width(), 40);
    EXPECT_TRUE(st.ReceiptLogos.Picture1.isNull());
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeLogo), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::LaserLogo), 0);
    cells({{SysDefCell::DefaultReceiptType, 2}});
    tender([&](Tender&) { EXPECT_EQ(st.ReceiptCopies, 4); });
    cells({{SysDefCell::DefaultReceiptType, 0}});
    tender([&](Tender&) { EXPECT_EQ(st.ReceiptCopies, 2); });
}

TEST_F(TenderTill, TheKeyboardBuildHasNoKeypadAndNoErase) {
    sale("50.00");
    // The build is set before the window is opened, because it decides whether the keypad and the
    // erase button are created. In this build their pointers are null, so code that uses them has
    // to allow for that.
    st.Build = RegisterBuild::Keyboard;
    tender([&](Tender& t) {
        for (ui::ColorButton* key : t.Tnumber1) EXPECT_EQ(key, nullptr);
        EXPECT_EQ(t.vaBtn[5], nullptr);
        ui::SendKeys("20{F5}{DOWN}");  // F5 erases nothing here
        // Moving down takes the 20 that was typed, which leaves 50.00 - 20.00 = 30.00 due.
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("20.00"));
        EXPECT_EQ(text(t.Label11), "$30.00");
    }, true);
}

TEST_F(TenderTill, ATypedAmountIsTakenWhenAnotherBoxGetsTheFocus) {
    sale("50.00");
    struct Case {
        const char* typed;
        Money amount;
        bool tooLarge;
    };
    // Thousands separators and a dollar sign are accepted. Text that is no number and a negative
    // amount become zero without a message, while 12,000,000 also becomes zero but is reported
    // first.
    const Case cases[] = {{"1,234.5", M("1234.50"), false}, {"$20", M("20.00"), false}, {"abc", Money(), false},
                          {"-5", Money(), false},           {"12,000,000", Money(), true}};
    tender([&](Tender& t) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            t.Text1[1]->setFocus();
            // The box still shows the amount from the case before, so it is cleared before typing.
            t.Text1[1]->clear();
            ui::TypeText(t.Text1[1], c.typed);
            // The text is read when the focus leaves the box, so the message has to be announced
            // before the focus moves.
            if (c.tooLarge)
                prompts
                    .ExpectBox(" 12000000\nThis number is too large or too small.\nPlease check the number and enter "
                               "again.")
                    .title("Illegal Numeric Expression");
            t.Text1[2]->setFocus();
            EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], c.amount);
            // The typed text is replaced by the amount in the station's money format, so "1,234.5"
            // comes back with two decimals. Rejected text comes back as a formatted zero.
            EXPECT_EQ(text(t.Text1[1]), rt::Format(c.amount, st.Station.MoneyFormat));
            EXPECT_EQ(st.TenderState.Tendered, c.amount);
        }
        // A zero box is emptied for typing; other texts stay.
        for (const char* kept : {"0.0", "$0.50"}) {
            // The check is on the text and not on its value: "0.0" is zero as well, but it is not
            // one of the two forms that are cleared.
            t.Text1[1]->setText(kept);
            t.Text1[1]->setFocus();
            EXPECT_EQ(text(t.Text1[1]), kept);
            // The focus is moved away so that the next setFocus is a real change of focus and runs
            // the check again.
            t.Text1[2]->setFocus();
        }
        for (const char* emptied : {"0.00", "$0.00"}) {
            t.Text1[3]->setText(emptied);
            t.Text1[3]->setFocus();
            EXPECT_EQ(text(t.Text1[3]), "");
            t.Text1[2]->setFocus();
        }
        // The keypad types into the current box where the caret stands.
        t.Text1[4]->setFocus();
        // setText leaves the caret at the end, so the key adds its 3 after "12".
        t.Text1[4]->setText("12");
        t.Tnumber1_Click(3);
        EXPECT_EQ(text(t.Text1[4]), "123");
    });
}

TEST_F(TenderTill, DueChangeAndBalance) {
    sale("50.00");
    tender([&](Tender& t) {
        // 20 in cash and 40 by check make 60.00 against 50.00 due, which gives 10.00 change.
        ui::SendKeys("20{DOWN}40{DOWN}");
        EXPECT_EQ(text(t.Label10), "Change:");
        EXPECT_EQ(text(t.Label11), "$10.00");
        EXPECT_EQ(text(t.Label4), "$60.00");
        t.Text1[1]->setFocus();
        // Six backspaces erase the six characters of "$40.00". The emptied box counts as zero, so
        // 50.00 - 20.00 = 30.00 is due again.
        ui::SendKeys("{BS}{BS}{BS}{BS}{BS}{BS}{DOWN}");
        EXPECT_EQ(text(t.Label10), "Due:");
        EXPECT_EQ(text(t.Label11), "$30.00");
        t.Text1[1]->setFocus();
        ui::SendKeys("{F2}");  // the balance into the check box
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], M("30.00"));
        EXPECT_EQ(text(t.Text1[1]), "$30.00");
        EXPECT_EQ(text(t.Label11), "$0.00");
        // A balance of exactly zero is captioned as due; the caption turns to change only above
        // the amount due.
        EXPECT_EQ(text(t.Label10), "Due:");

        t.Text1[0]->setFocus();
        t.Text1[0]->clear();
        // Cash of 60.00 already covers the 50.00, so there is no balance for F2 to put in the
        // check box, which keeps its 30.00.
        ui::SendKeys("60{DOWN}");
        const int beeps = prompts.beeps();
        ui::SendKeys("{F2}");  // cash alone passes the amount due: only a beep
        EXPECT_EQ(prompts.beeps(), beeps + 1);
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], M("30.00"));
    });
}

TEST_F(TenderTill, TheRoundedQuickCashButton) {
    struct Case {
        const char* total;
        const char* caption;  // "" no button
    };
    // The total is rounded up to a whole dollar: 12.01 gives $13, while 12.00 stays $12. The
    // button is hidden for a zero total and where the rounding passes $99, so 99.00 still has one
    // and 99.01, which would be $100, has none.
    for (const Case& c : {Case{"0.00", ""}, Case{"99.01", ""}, Case{"12.00", "$12"}, Case{"12.01", "$13"},
                          Case{"99.00", "$99"}}) {
        SCOPED_TRACE(c.total);
        st.TransHeader.Recalled = 1;
        sale(c.total);
        tender([&](Tender& t) {
            EXPECT_EQ(t.Command3[2]->isVisible(), *c.caption != 0);
            if (*c.caption) {
                EXPECT_EQ(t.Command3[2]->caption(), c.caption);
            }
        });
        // The line is dropped so that the next case rings up its mug in an empty sale.
        st.TransHeader.LineCount = 0;
    }
}

TEST_F(TenderTill, QuickCashWaitsForEnterWithCellNineSet) {
    sale("12.01");
    cells({{SysDefCell::EnterAfterExactCash, 1}});
    tender([&](Tender& t) {
        // The first click puts the rounded-up 13.00 in the cash box. The next button replaces that
        // amount and does not add to it, so 20.00 - 12.01 = 7.99 is the change.
        ui::Click(t.Command3[2]);
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("13.00"));
        ui::Click(t.Command3[1]);
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("20.00"));
        EXPECT_EQ(text(t.Label11), "$7.99");
    });
    // Without the cell the amount goes to OK at once: 10.00 is short of 12.01.
    cells({{SysDefCell::EnterAfterExactCash, 0}});
    tender([&](Tender& t) {
        // The click alone brings the box about a short payment, which proves that the amount went
        // on to OK without Enter.
        prompts.ExpectBox("Amount Tendered is Less than Purchase Price!");
        ui::Click(t.Command3[0]);
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("10.00"));
    });
}

TEST_F(TenderTill, TheSummaryOfASaleWithADiscountAndTwoTaxes) {
    enter("1001");
    st.TaxTable.On1 = st.TaxTable.On2 = 1;
    st.TaxTable.On3 = 0;
    st.TaxTable.Name1 = "State";
    st.TaxTable.Name2 = "City";
    auto& tt = st.TransTotals;
    tt = TransTotalsRecord{};
    // SaleTotal is already less the discount, so the first subtotal is 45.00 + 5.00 = 50.00 and
    // the second 45.00. With taxes of 2.25 and 0.45 the total due is 47.70. Tax 3 is off and gets
    // no row.
    tt.SaleTotal = M("45.00");
    tt.DiscountAmount = M("5.00");
    tt.Tax1 = M("2.25");
    tt.Tax2 = M("0.45");
    tt.TaxTotal = M("2.70");
    st.Station.CustomerDisplayOn = 1;
    tender([&](Tender& t) {
        EXPECT_EQ(panel(t), (std::vector<std::string>{"--", "Subtotal: $50.00", "Discount: -5.00", "--",
                                                      "Subtotal: $45.00", "State: 2.25", "City: 0.45", "--",
                                                      "Total Due: $47.70"}));
        // SummaryShown is the index of the last row, not a count: six rows with an amount run from
        // 0 to 5, and separator lines are left out.
        EXPECT_EQ(st.TenderState.SummaryShown, 5);
        EXPECT_EQ(st.TenderState.SummaryText[5], "Total Due:");
        EXPECT_EQ(st.TenderState.SummaryAmount[5], "$47.70");
    });
    EXPECT_EQ(st.TenderState.SummaryShown, 0);  // Cancel gives the customer display its lines back

    // Without a discount the second subtotal and its line go, since both subtotals would be the
    // same. NoDollarSigns takes the sign off the amounts, and with the customer display off no
    // lines are handed to it.
    tt.DiscountAmount = Money();
    st.Station.CustomerDisplayOn = 0;
    cells({{SysDefCell::NoDollarSigns, 1}});
    tender([&](Tender& t) {
        EXPECT_EQ(panel(t), (std::vector<std::string>{"--", "Subtotal: 45.00", "State: 2.25", "City: 0.45", "--",
                                                      "Total Due: 47.70"}));
        EXPECT_EQ(st.TenderState.SummaryShown, 0);
    });
}

TEST_F(TenderTill, TheFoodStampLayouts) {
    enter("1001");
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "Tax";
    st.TaxTable.On2 = st.TaxTable.On3 = 0;
    auto& fs = st.FoodStampTotals;
    // In the mixed sale the tax row is the whole tax less the part on stamp items, 1.08 - 0.73 =
    // 0.35, so the total is 5.00 + 0.35 + 10.37 = 15.72. The coins are 11.00 - 10.37 = 0.63. In
    // mode 1 stamps pay for everything, so there is no tax row and the coins appear as change.
    fs.Qualified = M("10.37");
    fs.NonQualified = M("5.00");
    fs.Received = M("11.00");
    fs.Returned = M("0.63");
    fs.Tax1 = M("0.73");
    fs.TaxTotal = M("0.73");
    fs.CoinChange = M("0.63");
    st.TransTotals = TransTotalsRecord{};
    st.TransTotals.SaleTotal = M("15.37");
    st.TransTotals.Tax1 = M("1.08");
    st.TransTotals.TaxTotal = M("1.08");
    st.Station.CustomerDisplayOn = 1;
    st.MonitorSettings.NoFoodStampTotals = 1;  // food-stamp rows stay off the customer display
    struct Case {
        int16_t mode;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {2,
         {"NonQualified Items: $5.00", "Tax: 0.35", "Food Stamp Items: 10.37", "--", "Total: 15.72",
          "Fd Stmp Received: 11.00", "Fd Stmp Returned: 0.63"}},
        {1, {"Fd Stmp Items: 10.37", "Fd Stmp Received: 11.00", "Fd Stmp Returned: 0.63", "--", "Change: $0.63"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        st.TransHeader.Recalled = 1;
        tender([&](Tender& t) {
            // As F10 and the food-stamp window leave it, then the activation at the window's closing.
            t.clearsummary();
            st.TenderState.Amount[TenderSlot::FoodStamps] = M("0.63");
            st.TransHeader.FoodStampMode = c.mode;
            t.Form_Activate();
            EXPECT_EQ(panel(t), c.rows);
            EXPECT_EQ(st.TenderState.SummaryShown, 0);
        });
    }
    st.TransHeader.SalesReturn = -1;
    // In a food-stamp return the captions are crossed: the 13.00 held in Received shows as
    // returned, and the zero in Returned shows as received. Cash of -1.00 is shown as 1.00
    // received, and 13.00 - 1.00 leaves a balance of 12.00.
    fs.Received = M("13.00");
    fs.Returned = Money();
    fs.Qualified = M("12.00");
    tender([&](Tender& t) {
        t.clearsummary();
        st.TenderState.Amount[TenderSlot::Cash] = M("-1.00");
        st.TransHeader.FoodStampMode = 3;
        t.Form_Activate();
        EXPECT_EQ(panel(t), (std::vector<std::string>{"Fd Stmp Returned: 13.00", "Fd Stmp Received: 0.00",
                                                      "Cash Received: 1.00", "--", "Balance Returned: 12.00"}));
        // A food-stamp return shows no tendered or due whatever is typed.
        int slot = 0;
        // Adding up the tenders blanks both the tendered caption and the amount due, but the cash
        // of -1.00 must survive it.
        t.sumtenders(slot);
        EXPECT_EQ(text(t.Label3), "");
        EXPECT_EQ(text(t.Label11), "");
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("-1.00"));
    });
}

TEST_F(TenderTill, ABuiltPanelGainsTheTenderedAndChangeRowsButAReturnsDoesNot) {
    // No window is shown in this test, so the money format and the totals are set by hand.
    st.Station.MoneyFormat = "$#,##0.00";
    st.TransTotals.SaleTotal = M("47.70");
    st.TenderState.Tendered = M("50.00");
    st.TaxTable.On1 = st.TaxTable.On2 = st.TaxTable.On3 = 0;
    TenderMembers m;
    // Set to 1 so that the check after the build can see ShowSummary clear it.
    m.DialogOpen = 1;
    ASSERT_EQ(ShowSummary(st, m).size(), 4u);  // line, "Subtotal:", line, "Total Due:"
    EXPECT_EQ(m.DialogOpen, 0);
    // The panel is already built in m, so a second call returns just the rows to add below it:
    // 50.00 tendered and 50.00 - 47.70 = 2.30 change.
    const std::vector<SummaryItem> more = ShowSummary(st, m);
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[0].caption + " " + more[0].amount, "Tendered: 50.00");
    EXPECT_TRUE(more[1].line);
    EXPECT_EQ(more[2].caption + " " + more[2].amount, "Change: $2.30");
    EXPECT_EQ(ChangeFor(st), M("2.30"));
    // The sum is 2110. The first item stands at 460, and six come before the change row: line,
    // subtotal, line, total due, tendered, line.
    EXPECT_EQ(more[2].top, 460 + 300 + 250 + 300 + 250 + 250 + 300);  // rows 250 apart, a line takes 300

    // Without clearing, the next call would find the panel built and would not build the return's
    // layout.
    ClearSummary(st, m);
    st.TransHeader.SalesReturn = -1;
    EXPECT_EQ(ShowSummary(st, m).back().caption, "Return Total:");
    EXPECT_TRUE(ShowSummary(st, m).empty());
}

// The change comes from the tenders alone, whatever the panel shows: a sale's excess over its amount due
// (in a mixed food-stamp sale, the part not paid in stamps), the coins of an all food-stamp sale, and
// none in a return or a food-stamp return.
TEST_F(TenderTill, TheChangeIsWorkedOutFromTheTenders) {
    struct Case {
        const char* what;
        int16_t salesReturn, stampMode;
        const char* tendered;
        const char* change;
    };
    // The sale owes 48.00 + 2.00 = 50.00, so 60.00 gives 10.00 change. In the mixed sale cash has
    // to cover 20.00 and the tax not waived for stamps, 2.00 - 1.00, so 30.00 - 21.00 = 9.00. With
    // stamps alone the change is the 0.37 in coins, although nothing was tendered.
    const Case cases[] = {
        {"sale", 0, 0, "60.00", "10.00"},          {"sale paid exactly", 0, 0, "50.00", "0.00"},
        {"return", -1, 0, "50.00", "0.00"},        {"all food stamps", 0, 1, "0.00", "0.37"},
        {"mixed food stamps", 0, 2, "30.00", "9.00"}, {"food-stamp return", -1, 3, "5.00", "0.00"},
    };
    st.TransTotals.SaleTotal = M("48.00");
    st.TransTotals.TaxTotal = M("2.00");
    st.FoodStampTotals.NonQualified = M("20.00");
    st.FoodStampTotals.TaxTotal = M("1.00");
    st.FoodStampTotals.CoinChange = M("0.37");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st.TransHeader.SalesReturn = c.salesReturn;
        st.TransHeader.FoodStampMode = c.stampMode;
        st.TenderState.Tendered = M(c.tendered);
        EXPECT_EQ(ChangeFor(st), M(c.change));
    }
}

TEST_F(TenderTill, TheGiftAndFoodStampLine) {
    auto& a = st.TenderState.Amount;
    struct Case {
        Money gift, stamps;
        const char *caption, *amount;
    };
    // Gift certificates and food stamps share one line of the window. Its caption says which of
    // them it holds, its amount is their sum, 25 + 3 = 28.00, and with neither both texts are
    // empty.
    for (const Case& c : {Case{M("25"), Money(), "Gift Certificate:", "$25.00"},
                          Case{M("25"), M("3"), "Gift/Food Stamp:", "$28.00"},
                          Case{Money(), M("3"), "Fd Stmp Applied:", "$3.00"}, Case{Money(), Money(), "", ""}}) {
        a[TenderSlot::GiftCertificate] = c.gift;
        a[TenderSlot::FoodStamps] = c.stamps;
        const TenderSums s = SumTenders(st, -1, Money());
        EXPECT_EQ(s.giftCaption, c.caption);
        EXPECT_EQ(s.gift, c.amount);
    }
}

TEST_F(TenderTill, WithoutCardRightsTheCardBoxesAreGreyedButFilledAndSkipped) {
    sale("50.00");
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    // With protection on, a level of 50 for cards is more than the cashier here has. Boxes 2 to 5
    // are disabled, and box 6 just after them stays open.
    st.Settings.AuthLevels[AuthFunction::AcceptCards] = 50;
    tender([&](Tender& t) {
        for (int i = 2; i <= 5; ++i) {
            EXPECT_FALSE(t.Text1[static_cast<size_t>(i)]->isEnabled());
            EXPECT_EQ(text(t.Text1[static_cast<size_t>(i)]), "$0.00");
        }
        EXPECT_TRUE(t.Text1[6]->isEnabled());
        t.Text1[1]->setFocus();
        // The arrows step over the disabled boxes in both directions, from 1 to 6 and back.
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(QApplication::focusWidget(), t.Text1[6]);
        ui::SendKeys("{UP}");
        EXPECT_EQ(QApplication::focusWidget(), t.Text1[1]);
    });
}

TEST_F(TenderTill, PresetCashOfF11) {
    sale("50.00");
    // EnterAfterExactCash keeps a preset amount in the cash box, where it can be checked, and does
    // not send it on to OK. With TenderF11 at 0 the key does nothing.
    cells({{SysDefCell::TenderF11, 0}, {SysDefCell::EnterAfterExactCash, 1}});
    tender([&](Tender& t) {
        ui::SendKeys("{F11}");
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], Money());
        EXPECT_EQ(text(t.Text1[0]), "");
        // The cell is changed while the window is open, so it has to be read when F11 is pressed.
        // A setting of 4 gives 20.00.
        st.Settings.Cells[SysDefCell::TenderF11] = 4;
        ui::SendKeys("{F11}");
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("20.00"));
        EXPECT_EQ(text(t.Text1[0]), "$20.00");
        EXPECT_EQ(QApplication::focusWidget(), t.Text1[0]);
    });
}

TEST_F(TenderTill, FoodStampsAreRefusedWithTheirMessages) {
    cells({{SysDefCell::UseFoodStamps, 1}});
    sale("20.00");
    const std::string title = RegisterTitle(st);
    struct Case {
        const char* name;
        std::function<void()> set;
        std::string box, boxTitle;
    };
    const Case cases[] = {
        {"discount", [&] { st.TransTotals.DiscountAmount = M("1.00"); },
         "A Transaction Discount or Manual Tax OverRide is not allowed with a food stamp transaction!", title},
        {"no food-stamp line", [&] { st.TransTotals.DiscountAmount = Money(); },
         "This transaction contains no food stamp qualified items.", title},
        {"negative quantity",
         [&] {
             // The flag is added to those the line already has, so nothing else about the line
             // changes.
             st.SaleLine.LineFlags[1] |= LineFlag::FoodStamp;
             st.SaleLine.Quantity[1] = M("-1");
         },
         "Exchanges (negative quantities) are not allowed on or with Food Stamp Items.  Process any "
         "Returns/Exchanges/tradeins separately as a SALES RETURN TRANSACTION.",
         title},
        {"return with another line",
         [&] {
             st.SaleLine.Quantity[1] = M("1");
             enter("1002");
             st.TransHeader.SalesReturn = -1;
         },
         "Only food stamp qualified items can be returned in a food stamp sales return.  Return any non-qualified "
         "food stamp items in a separate return transaction.",
         "Food Stamp Return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        st.TransHeader.Recalled = 1;
        tender([&](Tender& t) {
            prompts.ExpectBox(c.box).title(c.boxTitle);
            ui::SendKeys("{F10}");
            // A refusal leaves the mode at 0, so the transaction can still be tendered in the
            // ordinary way.
            EXPECT_EQ(st.TransHeader.FoodStampMode, 0);
            EXPECT_FALSE(panel(t).empty());  // the summary stays
        });
    }
}

TEST_F(TenderTill, FoodStampsDoNothingWhenTheStoreTakesNone) {
    cells({{SysDefCell::UseFoodStamps, 0}});
    sale("20.00");
    // The discount would bring the refusal box if F10 got as far as the checks. None is announced,
    // so the key has to stop before them.
    st.TransTotals.DiscountAmount = M("1.00");
    tender([&](Tender& t) {
        // isVisibleTo asks whether the button itself is hidden, whatever the state of the window
        // around it.
        EXPECT_FALSE(t.vaBtn[10]->isVisibleTo(&t));
        ui::SendKeys("{F10}");
    });
}

TEST_F(TenderTill, F10OpensTheFoodStampWindowAndTheCoinsItAppliesShowInThePanel) {
    cells({{SysDefCell::UseFoodStamps, 1}});
    // One item that qualifies and one that does not make this a mixed sale, mode 2.
    enter("2003");  // bread, a food-stamp item
    enter("1001");
    tender([&](Tender& t) {
        // The handler is registered before F10, because the key opens a modal window and does not
        // return until that is closed. "3~" types 3 and presses Enter.
        modals.Expect("Foodstamp", [](QDialog&) { ui::SendKeys("3~"); });
        ui::SendKeys("{F10}");
        EXPECT_EQ(st.TransHeader.FoodStampMode, 2);
        EXPECT_EQ(st.FoodStampTotals.Received, M("3.00"));
        // What the stamps pay beyond the qualified items goes toward the rest of the sale: if
        // those came to 2.40, 0.60 would be applied.
        const Money applied = M("3.00") - st.FoodStampTotals.Qualified;
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], applied);
        EXPECT_EQ(text(t.Label5), "Fd Stmp Applied:");
        const auto rows = panel(t);  // the panel rebuilt for the mixed sale the window left
        EXPECT_NE(std::find(rows.begin(), rows.end(), "Fd Stmp Received: 3.00"), rows.end());
    });
}

// F9's chooser stands in for the look-up list of unredeemed certificates.
struct ChosenCertificates : TenderTill {};

TEST_F(ChosenCertificates, ACertificateChosenTwiceIsAddedOnce) {
    TenderMembers m;
    // An empty result means that nothing was chosen: the call returns false and adds nothing.
    st.DialogExchange.LookupResult = "";
    EXPECT_FALSE(TakeGiftCertificate(st, m));
    st.DialogExchange.LookupResult = "GC1";
    st.DialogExchange.LookupAmount = M("25");
    EXPECT_TRUE(TakeGiftCertificate(st, m));
    st.DialogExchange.LookupResult = "GC2";
    st.DialogExchange.LookupAmount = M("10");
    EXPECT_TRUE(TakeGiftCertificate(st, m));
    // GC2 came in between, so a new number has to be compared with all those taken and not just
    // with the last one. The refused one leaves the count at 2 and the amount at 25 + 10 = 35.
    st.DialogExchange.LookupResult = "GC1";
    prompts.ExpectBox("That Gift Certificate has already been selected.").title(RegisterTitle(st));
    EXPECT_FALSE(TakeGiftCertificate(st, m));
    EXPECT_EQ(st.TenderState.GiftCertCount, 2);
    EXPECT_EQ(m.GiftCertNumbers, (std::vector<std::string>{"GC1", "GC2"}));
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::GiftCertificate], M("35"));
}

TEST_F(TenderTill, CancelGivesTheNumberBackAndIsAudited) {
    cells({{SysDefCell::AuditLogOn, 1}});
    sale("20.00");
    // Both files are read before the window opens, so that later changes can be compared with
    // them.
    const std::string ndata = read("Ndata.tvy");
    const std::string audit = read("auditlog.txt");
    tender([&](Tender& t) {
        EXPECT_NE(read("Ndata.tvy"), ndata);  // the total key took the next number
        ui::SendKeys("{ESC}");
        EXPECT_FALSE(t.isVisible());
    });
    EXPECT_EQ(read("Ndata.tvy"), ndata);
    const std::string after = read("auditlog.txt");
    // The log has to have grown, and just the added part is searched, so an older entry with the
    // same words cannot satisfy the check.
    ASSERT_GT(after.size(), audit.size());
    EXPECT_NE(after.substr(audit.size()).find("Canceled Tender Window"), std::string::npos);
    EXPECT_EQ(lines(), 1);  // the sale stays on the screen to be tendered again

    // A recalled transaction keeps its number.
    st.TransHeader.Recalled = 1;
    const std::string kept = read("Ndata.tvy");
    tender([&](Tender&) { ui::SendKeys("{ESC}"); });
    EXPECT_EQ(read("Ndata.tvy"), kept);
}

TEST_F(TenderTill, ANumberThatCannotGoBackStopsTheRegisterAfterTheWindowCloses) {
    sale("20.00");
    // The sales window has to be showing first, or finding it closed at the end would prove
    // nothing.
    cr->show();
    ASSERT_TRUE(cr->isVisible());
    tender([&](Tender& t) {
        // The file is removed once the window is up. The total key has taken its number by then,
        // so it is the giving back on Escape that fails.
        std::filesystem::remove(file("Ndata.tvy"));
        prompts.ExpectBox().icon(ui::Icon::Critical);
        ui::SendKeys("{ESC}");
        EXPECT_FALSE(t.isVisible());
    });
    EXPECT_FALSE(cr->isVisible());  // the sales window closed as a stopped register does
}

// The look-up list of unredeemed certificates stood in for by the next of a list of choices.
class ChoosingTender : public Tender {
public:
    using Tender::Tender;
    std::vector<std::pair<std::string, Money>> choices;

protected:
    // Puts the next choice where the list would leave it. With no choices left the result stays
    // empty, as when the list is closed without choosing.
    void chooseGiftCertificate() override {
        auto& d = st().DialogExchange;
        EXPECT_EQ(d.LookupMode, -7);
        // The result is emptied before each choosing; otherwise a list left without a choice would
        // offer the last certificate again.
        EXPECT_EQ(d.LookupResult, "");
        if (choices.empty()) return;
        d.LookupResult = choices.front().first;
        d.LookupAmount = choices.front().second;
        choices.erase(choices.begin());
    }
};

TEST_F(TenderTill, GiftCertificatesAddUpAndExactCashTakesThemOff) {
    sale("50.00");
    cells({{SysDefCell::EnterAfterExactCash, 1}});
    // The window is constructed here and not opened through tender(), so that it is the class with
    // the prepared choices.
    ChoosingTender t(st, *cr, cr->devices(), cr.get());
    t.choices = {{"GC1", M("25")}, {"GC1", M("25")}, {"GC2", M("10")}};
    ASSERT_TRUE(ui::ShowActive(t));
    t.Text1[0]->setFocus();
    ui::SendKeys("{F9}");
    EXPECT_EQ(text(t.Label5), "Gift Certificate:");
    EXPECT_EQ(text(t.Label6), "$25.00");
    prompts.ExpectBox("That Gift Certificate has already been selected.");
    // The first F9 brings GC1 again and is refused, and the second adds GC2: 25 + 10 = 35.00,
    // which leaves 15.00 due.
    ui::SendKeys("{F9}{F9}");
    EXPECT_EQ(st.TenderState.GiftCertCount, 2);
    EXPECT_EQ(text(t.Label6), "$35.00");
    EXPECT_EQ(text(t.Label11), "$15.00");
    ui::SendKeys("{F9}");  // nothing chosen
    EXPECT_EQ(st.TenderState.GiftCertCount, 2);

    ui::SendKeys("{F3}");  // exact cash with cell 9 set waits in the cash box
    // Exact cash drops the certificates with their count, so the cash is the whole 50.00 and not
    // the 15.00 that was still due.
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::GiftCertificate], Money());
    EXPECT_EQ(st.TenderState.GiftCertCount, 0);
    EXPECT_EQ(text(t.Label5), "");
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M("50.00"));
    EXPECT_EQ(text(t.Label11), "$0.00");

    st.TransHeader.SalesReturn = -1;  // a return takes no certificate: a beep only
    const int beeps = prompts.beeps();
    ui::SendKeys("{F9}");
    EXPECT_EQ(prompts.beeps(), beeps + 1);
    t.hide();
}

// F9 on the real list of unredeemed certificates: the chosen one is counted into slot 10 once.
TEST_F(TenderTill, F9ChoosesFromTheListOfUnredeemedCertificates) {
    {
        db::Database gift = db::DBEngine::Workspaces(0).OpenDatabase(data + "/gift.mdb");
        // Redeemed holds 0 for no and -1 for yes. GC5 is open and GC4 is used up, so the amount of
        // 20 below shows that the list offered GC5. The database is closed before the window looks
        // it up.
        gift.Execute("INSERT INTO Gift ([Certificate SN], Redeemed, [Face Value]) VALUES (?, 0, ?)", {"GC5", M("20")});
        gift.Execute("INSERT INTO Gift ([Certificate SN], Redeemed, [Face Value]) VALUES (?, -1, ?)", {"GC4", M("9")});
        gift.Close();
    }
    sale("50.00");
    Tender t(st, *cr, cr->devices(), cr.get());
    ASSERT_TRUE(ui::ShowActive(t));
    t.Text1[0]->setFocus();
    // F9 opens the list as a modal window, so its handler has to be waiting first. Enter takes the
    // row that is selected when the list opens.
    modals.Expect("LookUp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Gift Certificate LookUp");
        ui::SendKeys("~");
    });
    ui::SendKeys("{F9}");
    EXPECT_EQ(st.TenderState.GiftCertCount, 1);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::GiftCertificate], M("20"));
    EXPECT_EQ(text(t.Label6), "$20.00");
    // The certificate is still unredeemed in the database, so the list offers it again; it is the
    // window that refuses it as already taken.
    modals.Expect("LookUp", [](QDialog&) { ui::SendKeys("~"); });
    prompts.ExpectBox("That Gift Certificate has already been selected.");
    ui::SendKeys("{F9}");
    EXPECT_EQ(st.TenderState.GiftCertCount, 1);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::GiftCertificate], M("20"));
    t.hide();
}

// OK and Cancel that let pending events run, as the real ones do, with a second key delivered meanwhile.
class SlowButtons : public Tender {
public:
    using Tender::Tender;
    int oks = 0, cancels = 0;
    // The click sends another Enter and runs the pending events before it returns. If the window
    // took that key, this method would be entered again and oks would pass 1.
    void command1_Click() override {
        ++oks;
        ui::SendKey(Text1[0], ui::vbKeyReturn);
        ui::DoEvents();
    }
    void Command2_Click() override {
        ++cancels;
        ui::SendKey(Text1[0], ui::vbKeyEscape);
        ui::DoEvents();
    }
};

TEST_F(TenderTill, ASecondEnterOrEscapeMeanwhileDoesNothing) {
    sale("20.00");
    SlowButtons t(st, *cr, cr->devices(), cr.get());
    t.show();
    t.Text1[0]->setFocus();
    ui::SendKey(t.Text1[0], ui::vbKeyReturn);
    // Escape comes after OK has returned and must still be taken once, so the block on further
    // keys has to end together with the click that set it.
    ui::SendKey(t.Text1[0], ui::vbKeyEscape);
    EXPECT_EQ(t.oks, 1);
    EXPECT_EQ(t.cancels, 1);
    t.hide();
}

}  // namespace
