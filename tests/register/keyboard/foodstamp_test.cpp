// The keyboard register's food-stamp windows, opened as its tender window opens them: F10 in a sale of
// food-stamp items opens `Foodstamp`, in a return of them `FSReturn`. Neither has a pad, an Erase button or
// an F5 key: amounts are typed. A settled return is recorded at once by the tender window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/payments/foodstampwindows.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/tender/tender_till.h"

namespace {

using till::M;

std::string FoodstampStr(const QString& s) { return s.toStdString(); }

// The keyboard register signed on to the sample store, which takes food stamps.
struct SelvoFoodStamps : till::TenderingTill {
    void SetUp() override {
        SetRegisterBuild(st, RegisterBuild::Keyboard);
        till::TenderingTill::SetUp();
        st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
    }
    // F10 in the tender window; `inside` works the food-stamp window it opens, `then` runs in the tender
    // window once it closed (before the tender window is cancelled).
    template <class W>
    void foodStampKey(const char* window, std::function<void(W&)> inside, std::function<void()> then) {
        tender([&](Tender&) {
            modals.Expect(window, [inside](QDialog& d) { inside(static_cast<W&>(d)); });
            ui::SendKeys("{F10}");
            if (then) then();
        }, true);
        modals.verify();
        prompts.verify();
    }
    void foodstamp(std::function<void(Foodstamp&)> inside, std::function<void()> then = {}) {
        foodStampKey<Foodstamp>("Foodstamp", inside, then);
    }
    void fsReturn(std::function<void(FSReturn&)> inside) { foodStampKey<FSReturn>("FSReturn", inside, {}); }
    // A return of a loaf of bread (a food-stamp item) that comes to `total`.
    void breadReturned(const char* total) {
        enter("2003");
        st.TransHeader.SalesReturn = -1;
        st.TransTotals.SaleTotal = M(total);
    }
    // The tender window is to record the settled return: the recorded window, with the window's results
    // (expected while the food-stamp return window is up).
    void recorded(const char* stampsOut, const char* cash) {
        modals.Expect("Trecorded", [this, stampsOut, cash](QDialog& d) {
            EXPECT_EQ(st.TransHeader.FoodStampMode, 3);
            EXPECT_EQ(st.FoodStampTotals.Received, M(stampsOut));
            EXPECT_EQ(st.FoodStampTotals.Returned, Money());
            EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], M(cash));
            d.accept();
        });
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static std::string line(const FSReturn& w) { return FoodstampStr(w.Label2->text()); }
    // The colours of a box being typed in, or of one left.
    std::string painted(bool focused) const {
        QLineEdit probe;
        touch::PaintBox(&probe, st.StationSettings.FocusColour, st.StationSettings.TextColour, focused);
        return FoodstampStr(probe.styleSheet());
    }
};

const std::string kUnbalanced = "The balance returning to customer must equal the food stamp qualified total.";

// ---- Foodstamp ---------------------------------------------------------------------------------------------

TEST_F(SelvoFoodStamps, TheProposedStampsAreSelectedSoTypingReplacesThemAndF2WorksOutTheChange) {
    enter("2003");  // bread, 2.79, a food-stamp item
    enter("1001");  // a coffee mug, 8.99 with its tax
    foodstamp([this](Foodstamp& w) {
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.vaBtn1, nullptr);
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        ASSERT_EQ(focus(), w.Text1);
        EXPECT_EQ(FoodstampStr(w.Text1->selectedText()), "3.00");  // 2.79 up to whole dollars
        for (QLabel* result : {w.Label14, w.Label15, w.Label16}) EXPECT_EQ(FoodstampStr(result->text()), "Press F2");
        ui::SendKeys("{F5}");  // no Erase here
        EXPECT_EQ(FoodstampStr(w.Text1->text()), "3.00");
        ui::SendKeys("5{F2}");
        EXPECT_EQ(FoodstampStr(w.Text1->text()), "5.00");
        EXPECT_EQ(FoodstampStr(w.Label14->text()), "2.00");  // whole-dollar stamps back
        EXPECT_EQ(FoodstampStr(w.Label15->text()), "0.00");  // no coins back: the 0.21 is applied to the mug
        EXPECT_EQ(FoodstampStr(w.Label16->text()), "0.21");
        ui::SendKeys("{TAB}+{TAB}");  // entered again: selected again
        EXPECT_EQ(FoodstampStr(w.Text1->selectedText()), "5.00");
        ui::SendKeys("~");
    }, [this] {
        EXPECT_EQ(st.TransHeader.FoodStampMode, 2);  // the mug is still to be paid
        EXPECT_EQ(st.FoodStampTotals.Received, M("5.00"));
        EXPECT_EQ(st.FoodStampTotals.Returned, M("2.00"));
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::FoodStamps], M("0.21"));
    });
}

// ---- FSReturn ----------------------------------------------------------------------------------------------

TEST_F(SelvoFoodStamps, StampsToTheCustomerTypedAndEnteredAtOnceSettleTheReturn) {
    breadReturned("12.50");
    prompts.ExpectBox(kUnbalanced).title("Selvo® POS Cash Register").icon(ui::Icon::Critical).buttons(ui::vbOKOnly);
    fsReturn([this](FSReturn& w) {
        recorded("12.50", "0");
        EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
        EXPECT_EQ(w.command3, nullptr);
        EXPECT_EQ(FoodstampStr(w.windowTitle()), "Food Stamp Return");
        EXPECT_EQ(FoodstampStr(w.Label1->text()), "Food Stamp Qualified Total: $12.50");
        ASSERT_EQ(focus(), w.Text1[0]);
        EXPECT_EQ(FoodstampStr(w.Text1[0]->selectedText()), "$0.00");  // kept, to be typed over
        ui::SendKeys("~");  // nothing given: refused, and the window stays with the focus on OK
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(focus(), w.command1);
        ui::SendKeys("{UP}12.50~");  // back to "Food Stamps To Customer:"
    });
    EXPECT_EQ(lines(), 0);  // recorded: the next transaction begins
}

TEST_F(SelvoFoodStamps, TheBalanceLineFollowsEachKeyWhileTheBalanceKeptMovesWhenABoxIsLeft) {
    struct Step {
        const char* keys;
        const char* line;  // after the keys
        const char* kept;  // the balance OK compares
    };
    breadReturned("12.50");
    fsReturn([this](FSReturn& w) {
        EXPECT_EQ(line(w), "Balance Returning To Customer: $0.00");
        ui::SendKeys("{DOWN}{DOWN}");  // "Cash To Customer:"
        for (const Step& s : std::vector<Step>{{"1", "$1.00", "0"},
                                               {"5", "$15.00", "0"},
                                               {".2", "$15.20", "0"},
                                               {"{BS}", "$15.00", "0"},
                                               {"{DOWN}", "$15.00", "15.00"},  // left: kept
                                               {"{UP}{UP}{UP}-", "$15.00", "15.00"},
                                               {"5", "$20.00", "15.00"},        // -5 from the customer
                                               {"{DOWN}", "$15.00", "15.00"}}) {  // left: 0, nothing kept
            SCOPED_TRACE(s.keys);
            ui::SendKeys(s.keys);
            EXPECT_EQ(line(w), std::string("Balance Returning To Customer: ") + s.line);
            EXPECT_EQ(w.Balance, M(s.kept));
        }
        EXPECT_EQ(FoodstampStr(w.Text1[0]->text()), "$0.00");  // the minus amount shows 0 once left
        EXPECT_EQ(w.Amounts[0], Money());
        EXPECT_EQ(FoodstampStr(w.Text1[2]->text()), "$15.00");
        EXPECT_EQ(w.Amounts[2], M("15.00"));
        ui::SendKeys("{ESC}");
    });
    EXPECT_EQ(st.TransHeader.FoodStampMode, 0);  // cancelled: the tender window goes on
    EXPECT_EQ(lines(), 1);
}

TEST_F(SelvoFoodStamps, UpAndDownGoRoundTheBoxesAndButtonsAndEachBoxEnteredIsSelectedAndHighlighted) {
    breadReturned("12.50");
    fsReturn([this](FSReturn& w) {
        const std::vector<QWidget*> order = {w.Text1[0], w.Text1[1], w.Text1[2], w.Text1[3],
                                             w.command1, w.command2, w.Text1[0]};
        for (size_t i = 1; i < order.size(); ++i) {
            ui::SendKeys("{DOWN}");
            ASSERT_EQ(focus(), order[i]) << i;
        }
        for (size_t i = order.size() - 1; i-- > 0;) {
            ui::SendKeys("{UP}");
            ASSERT_EQ(focus(), order[i]) << i;
        }
        // In box 0 again: selected and highlighted, the box left painted back.
        EXPECT_EQ(FoodstampStr(w.Text1[0]->selectedText()), "$0.00");
        EXPECT_EQ(FoodstampStr(w.Text1[0]->styleSheet()), painted(true));
        ui::SendKeys("{UP}");
        EXPECT_EQ(focus(), w.command2);
        EXPECT_EQ(FoodstampStr(w.Text1[0]->styleSheet()), painted(false));
        ui::SendKeys("{DOWN}7{F5}");  // F5 erases nothing
        EXPECT_EQ(FoodstampStr(w.Text1[0]->text()), "7");
        ui::SendKeys("{ESC}");
    });
}

TEST_F(SelvoFoodStamps, AReturnOfNothingWithNothingTypedIsSettledAtOnce) {
    breadReturned("0");
    fsReturn([this](FSReturn&) {
        recorded("0", "0");
        ui::SendKeys("~");
    });
    EXPECT_EQ(lines(), 0);
}

// ---- a 640 x 480 screen ------------------------------------------------------------------------------------

using SelvoFoodStampsSmall = till::OnScreenOf<SelvoFoodStamps>;

TEST_F(SelvoFoodStampsSmall, BothWindowsFitTheScreen) {
    enter("2003");
    foodstamp([](Foodstamp& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        ui::SendKeys("{ESC}");
    });
    st.TransHeader.SalesReturn = -1;
    fsReturn([](FSReturn& w) {
        till::ExpectFitsAndCentred(w, 640, 480);
        ui::SendKeys("{ESC}");
    });
}

}  // namespace
