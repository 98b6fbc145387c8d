// The keyboard register's line adjustment window, opened with F7 on a rung-up line and typed into as a
// cashier types: the number boxes select their text on entry and are checked when the focus leaves them,
// whether Enter or a click on OK takes it; a box over the window leaves what was typed; F6 asks the layaway
// right, F9 marks food-stamp items, each only where its box is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "platform/ui/touchpads.h"
#include "register/sales/productscrn.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

const char* const kProductscrnTitle = "Selvo\u00ae POS Cash Register";
const char* const kDiscountExceeds = "Discount can not exceed sale price.  Increase price or decrease discount!";

std::string ProductscrnStr(const QString& s) { return s.toStdString(); }

// The keyboard register signed on to the sample store (1001 is the "Coffee Mug" at 8.99).
struct SelvoAdjust : till::Till {
    SelvoAdjust() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    // F7 on the current line, with `drive` acting on the window.
    void adjust(std::function<void(productscrn&)> drive) {
        modals.Expect("productscrn", [drive](QDialog& d) { drive(static_cast<productscrn&>(d)); });
        ui::SendKey(cr->Text1, ui::vbKeyF7);
        modals.verify();
    }
    // Enters a box as the keyboard does (the focus moved to it).
    static void enterBox(QWidget* box) {
        box->setFocus();
        ui::DoEvents();
    }
    size_t current() const { return static_cast<size_t>(st.TransHeader.CurrentLine); }
    // Protection on, the cashier at level 1, and these functions above it.
    void refuse(std::initializer_list<int> functions) {
        st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
        st.Cashier.Level = 1;
        for (int f : functions) st.Settings.AuthLevels[static_cast<size_t>(f)] = 5;
    }
};

// ---- the checks run when a box is left, for Enter and for a click on OK alike ---------------------------

TEST_F(SelvoAdjust, ABoxBeingTypedIsCheckedAlikeByEnterAndByAClickOnOK) {
    struct Case {
        const char* name;
        int box;  // 1 quantity, 2 price, 5 percent, 6 dollar
        const char* typed;
        const char* quantity;
        const char* price;  // the line's, net of its dollar discount
        const char* dollar;
        int16_t level;  // -1: the level the line was rung up at
        const char* message;  // the box the check shows, or nullptr
    };
    const std::vector<Case> cases = {
        {"a quantity", 1, "3", "3", "8.99", "0", -1, nullptr},
        {"a price", 2, "7.5", "1", "7.50", "0", PriceLevel::OverRide, nullptr},
        {"a percent", 5, "10", "1", "8.09", "0.90", -1, nullptr},
        {"a dollar discount", 6, "1.5", "1", "7.49", "1.50", -1, nullptr},
        {"a dollar discount above the price", 6, "12", "1", "8.99", "0", -1, kDiscountExceeds},
    };
    for (const Case& c : cases) {
        for (const bool click : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (click ? ", a click on OK" : ", Enter"));
            enter("1001");
            const size_t l = current();
            const int16_t rungUp = st.SaleLine.PriceLevel[l];
            if (c.message) prompts.ExpectBox(c.message).title("Discount Exceeds Price").icon(ui::Icon::Critical);
            adjust([&](productscrn& w) {
                QLineEdit* box = static_cast<QLineEdit*>(w.boxControl(c.box));
                enterBox(box);
                EXPECT_EQ(box->selectedText(), box->text()) << "entering a number box selects its text";
                ui::TypeText(box, c.typed);
                if (click)
                    ui::Click(w.command1);  // the button takes the focus, as under the mouse
                else
                    ui::SendKeys("~");
                EXPECT_FALSE(w.isVisible());
            });
            prompts.verify();
            EXPECT_EQ(st.SaleLine.Quantity[l], M(c.quantity));
            EXPECT_EQ(st.SaleLine.Price[l], M(c.price));
            EXPECT_EQ(st.SaleLine.DollarDiscount[l], M(c.dollar));
            EXPECT_EQ(st.SaleLine.PriceLevel[l], c.level < 0 ? rungUp : c.level);
            // The sales screen shows the changed line.
            EXPECT_EQ(cell(static_cast<int>(l), 1), "1001");
        }
    }
}

// ---- the price box ----------------------------------------------------------------------------------------

TEST_F(SelvoAdjust, ThePriceBoxSelectsItsTextAndAZeroPricePassedThroughKeepsTheLevel) {
    enter("1001");
    const size_t l = current();
    // A line sold at nothing on its own level (the touch window empties ".00" on entry and so overrides it).
    st.SaleLine.Price[l] = Money();
    st.SaleLine.PriceLevel[l] = PriceLevel::Standard;
    adjust([](productscrn& w) {
        EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        EXPECT_EQ(ProductscrnStr(w.Text2->text()), ".00");
        EXPECT_EQ(ProductscrnStr(w.Text2->selectedText()), ".00");
        EXPECT_EQ(w.ActiveBox, 0);  // the keyboard window keeps no box being edited
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.Price[l], Money());
    EXPECT_EQ(st.SaleLine.PriceLevel[l], PriceLevel::Standard);
    EXPECT_EQ(st.DialogExchange.Confirmed, 0) << "the entry box took the change and redrew the line";

    // Typed over its selection, the price replaces the old one and overrides the level.
    adjust([](productscrn& w) {
        ui::TypeText(w.Text2, "4");
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        EXPECT_EQ(ProductscrnStr(w.Text2->text()), "4.00");
        EXPECT_EQ(w.WorkPriceLevel, PriceLevel::OverRide);
        EXPECT_EQ(ProductscrnStr(w.Label10->text()), "Price selected using OverRide option.");
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.Price[l], M("4.00"));
    EXPECT_EQ(st.SaleLine.PriceLevel[l], PriceLevel::OverRide);
}

// ---- a box over the window ----------------------------------------------------------------------------------

TEST_F(SelvoAdjust, DiscountExceedsPriceOverTheWindowKeepsTheOtherEdits) {
    enter("1001");
    const size_t l = current();
    adjust([this](productscrn& w) {
        const int activations = w.activations();
        enterBox(w.Text3);
        w.Text3->selectAll();
        ui::TypeText(w.Text3, "Blue mug");
        enterBox(w.Text1);
        ui::TypeText(w.Text1, "2");
        enterBox(w.Text6);
        ui::TypeText(w.Text6, "20");
        prompts.ExpectBox(kDiscountExceeds).title("Discount Exceeds Price").icon(ui::Icon::Critical);
        ui::SendKeys("{UP}");  // leaving the dollar box
        prompts.verify();
        EXPECT_EQ(w.activations(), activations) << "the box is no window of the register's: no reload";
        EXPECT_EQ(ProductscrnStr(w.Text6->text()), ".00");
        EXPECT_EQ(ProductscrnStr(w.Text3->text()), "Blue mug");
        EXPECT_EQ(ProductscrnStr(w.Text1->text()), "2.00 ");
        EXPECT_EQ(w.WorkQuantity, M("2"));
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.DescriptionOne[l], "Blue mug");
    EXPECT_EQ(st.SaleLine.Quantity[l], M("2"));
    EXPECT_EQ(st.SaleLine.DollarDiscount[l], Money());
    EXPECT_EQ(st.SaleLine.Price[l], M("8.99"));
}

// ---- captions and the marks by the kind of line ---------------------------------------------------------

TEST_F(SelvoAdjust, AProductLineIsCaptionedWithTheRegistersTitleAndHasNoTouchKeys) {
    st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    enter("1001");
    const size_t l = current();
    adjust([](productscrn& w) {
        EXPECT_EQ(ProductscrnStr(w.windowTitle()), kProductscrnTitle);
        EXPECT_EQ(ProductscrnStr(w.LabelPrice->text()), "Price:");
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.command3, nullptr);
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        EXPECT_TRUE(w.SSCheck1->isVisible());
        EXPECT_TRUE(w.SSCheck2->isVisible());
        EXPECT_TRUE(w.Text5->isVisible());
        for (QLineEdit* box : {w.Text1, w.Text2, w.Text5, w.Text6})
            EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << ProductscrnStr(box->text());
        // F9 ticks the food-stamp box and leaves the focus where it is.
        enterBox(w.Text3);
        ui::SendKeys("{F9}");
        EXPECT_EQ(w.SSCheck2->value(), 1);
        EXPECT_EQ(QApplication::focusWidget(), w.Text3);
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.LineFlags[l] & LineFlag::FoodStamp, LineFlag::FoodStamp);
}

TEST_F(SelvoAdjust, F9OnAPaymentLineChangesNothing) {
    st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    keypad("25");
    enter("8001");
    ASSERT_EQ(lines(), 1);
    const size_t l = current();
    ASSERT_EQ(st.SaleLine.TypeCode[l], LineType::Payment);
    const SaleLineRecord before = st.SaleLine;
    adjust([](productscrn& w) {
        EXPECT_EQ(ProductscrnStr(w.windowTitle()), "Payment");
        EXPECT_EQ(ProductscrnStr(w.LabelPrice->text()), "Payment:");
        EXPECT_FALSE(w.SSCheck2->isVisible());
        EXPECT_FALSE(w.SSCheck1->isVisible());
        ui::SendKeys("{F9}{F6}");
        EXPECT_EQ(w.SSCheck2->value(), 0);
        EXPECT_EQ(w.SSCheck1->value(), 0);
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.LineFlags[l], before.LineFlags[l]);
    EXPECT_EQ(st.SaleLine.Price[l], before.Price[l]);
    EXPECT_EQ(st.SaleLine.Quantity[l], before.Quantity[l]);
}

// ---- F6 and the layaway right -------------------------------------------------------------------------------

TEST_F(SelvoAdjust, F6TogglesTheLayawayMarkOnlyWithItsRight) {
    enter("1001");
    const size_t l = current();
    adjust([](productscrn& w) {
        enterBox(w.Text1);
        ui::SendKeys("{F6}");
        EXPECT_EQ(w.SSCheck1->value(), 1);
        EXPECT_EQ(QApplication::focusWidget(), w.Text1) << "F6 leaves the focus where it is";
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.LineFlags[l] & LineFlag::Layaway, LineFlag::Layaway);

    refuse({AuthFunction::AcceptLayaways});
    adjust([this](productscrn& w) {
        EXPECT_EQ(w.SSCheck1->value(), 1);
        EXPECT_FALSE(w.SSCheck1->isEnabled());
        prompts.ExpectBox("Required Authorization Level = 5").title("Access Denied");
        ui::SendKeys("{F6}");
        prompts.verify();
        EXPECT_EQ(w.SSCheck1->value(), 1);
        ui::SendKeys("~");
    });
    EXPECT_EQ(st.SaleLine.LineFlags[l] & LineFlag::Layaway, LineFlag::Layaway);
}

// ---- a 640 by 480 screen -------------------------------------------------------------------------------------

struct SelvoAdjustSmallScreen : till::OnScreenOf<SelvoAdjust> {};

TEST_F(SelvoAdjustSmallScreen, TheWindowFitsAndIsCentred) {
    st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    serialNumber("SN1");
    enter("6001");  // a line with a serial number: every box shown
    adjust([](productscrn& w) {
        EXPECT_TRUE(w.Text8->isVisible());
        till::ExpectFitsAndCentred(w, 640, 480);
        // The tax legend shown beside the list does not grow the window off the screen.
        enterBox(w.Combo1);
        EXPECT_TRUE(w.SSPanel1->isVisible());
        ui::DoEvents();
        till::ExpectFitsAndCentred(w, 640, 480);
        ui::SendKeys("{ESC}");
    });
}

}  // namespace
