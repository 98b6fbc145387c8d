// The keyboard register's manual tax and transaction discount windows, reached as a cashier reaches them:
// F4 opens the transaction options, whose buttons open `Taxmanl` and `Tdiscount`. Entering a box selects
// its text; each box is checked as the focus leaves it, so Enter and a click on OK check the box being
// typed before OK stores; a message box closing over a window leaves what was typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "platform/ui/touchpads.h"
#include "register/sales/taxover.h"
#include "register/sales/transdisc.h"
#include "register/sales/transo.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

std::string TaxdiscountStr(const QString& s) { return s.toStdString(); }

// The keyboard register signed on to the sample store, a Coffee Mug (8.99) rung up.
struct SelvoOptions : till::Till {
    void SetUp() override {
        SetRegisterBuild(st, RegisterBuild::Keyboard);
        till::Till::SetUp();
        enter("1001");
        ASSERT_EQ(lines(), 1);
        st.TaxTable.On1 = st.TaxTable.On2 = st.TaxTable.On3 = 1;
    }
    // F4, then the transaction options' button; `then` works the window it opens.
    template <class W>
    void open(const char* window, ui::ColorButton* TransO::* button, std::function<void(W&)> then) {
        modals.Expect("TransO", [button](QDialog& d) { ui::Click(static_cast<TransO&>(d).*button); });
        modals.Expect(window, [then](QDialog& d) { then(static_cast<W&>(d)); });
        ui::SendKey(cr->Text1, ui::vbKeyF4);
        modals.verify();
        prompts.verify();
    }
    void manualTax(std::function<void(Taxmanl&)> then) { open<Taxmanl>("Taxmanl", &TransO::vaBtn6, then); }
    void discount(std::function<void(Tdiscount&)> then) { open<Tdiscount>("Tdiscount", &TransO::vaBtn5, then); }

    // The keyboard layout: no touch pad or Erase, the boxes right-aligned, OK and Cancel beside them.
    template <class W>
    static void expectKeyboardForm(W& w, const std::vector<QLineEdit*>& boxes) {
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.command3, nullptr);
        std::vector<std::string> captions;
        for (QPushButton* b : w.template findChildren<QPushButton*>()) captions.push_back(TaxdiscountStr(b->text()));
        EXPECT_EQ(captions, (std::vector<std::string>{"&OK", "&Cancel"}));
        for (QLineEdit* box : boxes) {
            EXPECT_TRUE(box->alignment() & Qt::AlignRight);
            EXPECT_GT(w.command1->x(), box->geometry().right());
        }
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static std::string selected(QLineEdit* box) { return TaxdiscountStr(box->selectedText()); }
};

// ---- the manual tax window -----------------------------------------------------------------------------------

TEST_F(SelvoOptions, AManualTaxOffKeepsItsAmountAndEachBoxIsCheckedWhenLeft) {
    st.TaxTable.On2 = 0;
    st.TransHeader.ManualTax2 = M("0.75");  // carried through while its box is off
    st.TransHeader.NontaxableSet = TaxSet::All;
    manualTax([this](Taxmanl& w) {
        expectKeyboardForm(w, {w.Text1, w.Text2, w.Text3});
        EXPECT_EQ(TaxdiscountStr(w.windowTitle()), "Manual Tax OverRide");
        EXPECT_FALSE(w.Label2->isEnabled());
        EXPECT_FALSE(w.Text2->isEnabled());
        EXPECT_EQ(TaxdiscountStr(w.Text2->text()), "0.75");
        ASSERT_EQ(focus(), w.Text1);
        EXPECT_EQ(selected(w.Text1), "0.00");
        ui::SendKeys("$1,234.5{DOWN}");
        EXPECT_EQ(TaxdiscountStr(w.Text1->text()), "1234.50");
        EXPECT_EQ(w.Work[0], M("1234.50"));
        ASSERT_EQ(focus(), w.Text3);  // past the box that is off
        EXPECT_EQ(selected(w.Text3), "0.00");
        EXPECT_EQ(st.TransHeader.ManualTax1, Money());  // nothing handed back before OK
        // Entered again: the whole text is selected, and typing replaces it.
        ui::SendKeys("{UP}");
        ASSERT_EQ(focus(), w.Text1);
        EXPECT_EQ(selected(w.Text1), "1234.50");
        ui::SendKeys("2.005~");  // Enter leaves the box for OK: the amount is checked first
    });
    EXPECT_EQ(st.TransHeader.ManualTax1, M("2.01"));
    EXPECT_EQ(st.TransHeader.ManualTax2, M("0.75"));
    EXPECT_EQ(st.TransHeader.ManualTax3, Money());
    // Tax 1 and the carried tax 2 leave the set; tax 3 stays nontaxable.
    EXPECT_EQ(st.TransHeader.NontaxableSet, TaxSet::Tax3);
}

TEST_F(SelvoOptions, AManualTaxIsCheckedAlikeByEnterAndByAClickOnOK) {
    struct Case {
        const char* typed;
        bool noNegative;  // settings cell 4
        const char* stored;
        int16_t exemptAfter;  // from all three
    };
    for (const Case& c : std::vector<Case>{{"3.456", false, "3.46", TaxSet::Tax1And2},
                                           {"-2", false, "-2.00", TaxSet::Tax1And2},
                                           {"-2", true, "0.00", TaxSet::All},
                                           {"abc", false, "0.00", TaxSet::All}}) {
        for (const bool click : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (click ? " clicked" : " entered"));
            st.Settings.Cells[SysDefCell::NoNegativeQty] = c.noNegative ? 1 : 0;
            st.TransHeader.ManualTax3 = Money();
            st.TransHeader.ExemptSet = TaxSet::All;
            st.TransHeader.NontaxableSet = TaxSet::None;
            manualTax([&](Taxmanl& w) {
                w.Text3->setFocus();
                ui::SendKeys(c.typed);
                if (click)
                    ui::Click(w.command1);
                else
                    ui::SendKeys("~");
            });
            EXPECT_EQ(st.TransHeader.ManualTax3, M(c.stored));
            EXPECT_EQ(st.TransHeader.ExemptSet, c.exemptAfter);
        }
    }
}

TEST_F(SelvoOptions, AMessageOverTheManualTaxWindowKeepsWhatWasTypedAndCancelStoresNothing) {
    st.TransHeader.ManualTax1 = M("0.40");
    manualTax([this](Taxmanl& w) {
        const int activations = w.activations();
        ui::SendKeys("1.25{DOWN}");
        prompts.ExpectBox(" 20000000\nThis number is too large or too small.\nPlease check the number and enter again.")
            .title("Illegal Numeric Expression");
        ui::SendKeys("20,000,000{DOWN}");
        prompts.verify();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.activations(), activations);  // not reloaded from the transaction
        EXPECT_EQ(TaxdiscountStr(w.Text1->text()), "1.25");
        EXPECT_EQ(TaxdiscountStr(w.Text2->text()), "0.00");
        EXPECT_EQ(focus(), w.Text3);
        ui::SendKeys("{ESC}");
    });
    EXPECT_EQ(st.TransHeader.ManualTax1, M("0.40"));
    EXPECT_EQ(st.TransHeader.ManualTax2, Money());
}

// ---- the transaction discount window -------------------------------------------------------------------------

TEST_F(SelvoOptions, APercentLeftClearsTheDollarsAndADollarAmountThePercent) {
    st.TransHeader.TransDollarDiscount = M("3.00");
    discount([this](Tdiscount& w) {
        expectKeyboardForm(w, {w.Text1, w.Text2});
        EXPECT_EQ(w.Label4, nullptr);  // no example line
        EXPECT_EQ(TaxdiscountStr(w.windowTitle()), "Transaction Discount");
        ASSERT_EQ(focus(), w.Text1);
        EXPECT_EQ(selected(w.Text1), "0.0000");
        EXPECT_EQ(TaxdiscountStr(w.Text2->text()), "3.00");
        ui::SendKeys("12.5{DOWN}");
        EXPECT_EQ(TaxdiscountStr(w.Text1->text()), "12.5000");
        EXPECT_EQ(TaxdiscountStr(w.Text2->text()), "0.00");
        EXPECT_EQ(w.WorkDollar, Money());
        ASSERT_EQ(focus(), w.Text2);
        EXPECT_EQ(selected(w.Text2), "0.00");
        ui::SendKeys("{UP}100~");  // Enter checks the percent before OK stores it
    });
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 100.0f);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, Money());

    discount([](Tdiscount& w) {
        EXPECT_EQ(TaxdiscountStr(w.Text1->text()), "100.0000");
        ui::SendKeys("{DOWN}$2~");
    });
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0.0f);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, M("2.00"));
}

TEST_F(SelvoOptions, APercentOutOfRangeIsZeroAndLeavesTheDollars) {
    for (const char* typed : {"100.5", "-5", "none", "5.0000000"}) {
        SCOPED_TRACE(typed);
        st.TransHeader.TransPercentDiscount = 0;
        st.TransHeader.TransDollarDiscount = M("1.50");
        discount([typed](Tdiscount& w) {
            ui::SendKeys(std::string(typed) + "{DOWN}");
            EXPECT_EQ(TaxdiscountStr(w.Text1->text()), "0.0000");
            EXPECT_EQ(TaxdiscountStr(w.Text2->text()), "1.50");
            ui::Click(w.command1);
        });
        EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0.0f);
        EXPECT_EQ(st.TransHeader.TransDollarDiscount, M("1.50"));
    }
}

// More than the goods: the box says so, and OK on the way out goes back to the dollar box instead of closing.
TEST_F(SelvoOptions, ADollarAmountAboveTheGoodsIsRefusedAndTheBoxKeepsThePercentTyped) {
    discount([this](Tdiscount& w) {
        const int activations = w.activations();
        ui::SendKeys("7.5{DOWN}");
        prompts.ExpectBox("Discount can not exceed the merchandise in this sale (8.99).  Payments on account are not "
                          "discounted.")
            .title("Discount Exceeds Sale");
        ui::SendKeys("$2,000~");
        prompts.verify();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.activations(), activations);
        EXPECT_EQ(TaxdiscountStr(w.Text1->text()), "7.5000");
        EXPECT_EQ(TaxdiscountStr(w.Text2->text()), "0.00");
        EXPECT_EQ(focus(), w.Text2);
        EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0.0f);  // nothing stored yet
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 7.5f);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, Money());
}

// ---- the totals that follow -----------------------------------------------------------------------------------

TEST_F(SelvoOptions, TheSaleTakesTheDiscountAndTheManualTax) {
    discount([](Tdiscount&) { ui::SendKeys("10~"); });
    manualTax([](Taxmanl& w) {
        for (QLineEdit* box : {w.Text1, w.Text2, w.Text3})
            if (box->isEnabled()) {
                box->setFocus();
                ui::SendKeys(box == w.Text1 ? "0.50" : "0");
            }
        ui::SendKeys("~");
    });
    // The entry box has the focus again: the totals are computed and shown.
    EXPECT_EQ(st.DialogExchange.Confirmed, 0);
    EXPECT_EQ(st.TransTotals.DiscountAmount, M("0.90"));
    EXPECT_EQ(st.TransTotals.Tax1, M("0.50"));
}

// ---- a 640 by 480 screen -------------------------------------------------------------------------------------

struct SelvoOptionsSmallScreen : till::OnScreenOf<SelvoOptions> {};

TEST_F(SelvoOptionsSmallScreen, BothWindowsFitAndAreCentred) {
    manualTax([](Taxmanl& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        ui::SendKeys("{ESC}");
    });
    discount([](Tdiscount& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        ui::SendKeys("{ESC}");
    });
}

}  // namespace
