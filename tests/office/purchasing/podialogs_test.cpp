// The purchasing dialogs POname, merch and poorder as a user meets them, and the ordering menu reached
// from the products grid window.
#include <gtest/gtest.h>

#include <QApplication>

#include "office/dbwindow/dbmain.h"
#include "office/core/settings.h"
#include "office/main/rooms.h"
#include "office/purchasing/podialogs.h"
#include "platform/ui/captions.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "tests/office/purchasing/po_fixture.h"

namespace {

// Runs the three purchasing dialogs and the ordering menu against a copied store. Each test puts
// its inputs in st.FormArgs or the counter file and queues a callback in modals under a dialog's
// name. It then opens the dialog, so that the callback plays the user while the modal call is
// still running. What the dialog hands back is read from st.FormArgs afterwards. The last test
// goes through DBMain instead, where one menu item works out the order quantities and the next
// turns them into purchase order rows.
class PODialogs : public PurchasingTest {
protected:
    ui::test::ModalScript modals;
};

// The cast is unchecked, so it may be used only in callbacks queued under the name "POname".
POname& AsPOname(QDialog& d) { return static_cast<POname&>(d); }

// The proposed number is the clock's date as YYMMDD plus the counter's successor in three digits:
// 11 December 2026 with counter 4 gives 261211 and 005. The fixture's fixed clock is what makes
// this text predictable.
TEST_F(PODialogs, POnameProposesTheNumberAndWaitsInTheVendorBox) {
    writeCounter(4);
    modals.Expect("POname", [](QDialog& d) {
        POname& w = AsPOname(d);
        EXPECT_EQ(w.windowTitle().toStdString(), "Creating Purchase Order");
        EXPECT_EQ(w.Label1[0]->text().toStdString(), "PO Number:");
        EXPECT_EQ(w.Label1[1]->text().toStdString(), "Vendor Code:");
        EXPECT_EQ(w.text1[0]->text().toStdString(), "261211005");
        EXPECT_EQ(w.text1[1]->text().toStdString(), "");
        EXPECT_EQ(QApplication::focusWidget(), w.text1[1]);
        // The blanks around the code are there to be trimmed: the dialog hands back "acme", with
        // the case left as typed.
        ui::TypeText(w.text1[1], "  acme ");
        ui::SendKeys("~");  // Enter in the vendor box is OK
    });
    EXPECT_EQ(ShowPOname(st, nullptr), "261211005");
    EXPECT_EQ(st.FormArgs.PONumber, "261211005");
    EXPECT_EQ(st.FormArgs.VendorCode, "acme");
    // Accepting the dialog only proposes a number. The file still holds 4, since the counter moves
    // on when the order is created, as the grid test below shows.
    EXPECT_EQ(counterOnDisk(), "4");
}

// One dialog stays open through two refusals and closes on the third OK, so a single callback
// covers the whole exchange. Each expected box is queued just before the click that raises it.
TEST_F(PODialogs, POnameRefusesAnEmptyNumberOrVendorAndStaysOpen) {
    writeCounter(0);
    modals.Expect("POname", [this](QDialog& d) {
        POname& w = AsPOname(d);
        w.text1[0]->setFocus();
        w.text1[0]->setText("   ");
        ui::SendKeys("~");  // Enter in the number box goes to the vendor box
        EXPECT_EQ(QApplication::focusWidget(), w.text1[1]);
        ui::TypeText(w.text1[1], "FRESH");
        prompts.ExpectBox("Invalid PO Number!  ").title(office::kMessageTitle).buttons(ui::vbOKOnly).icon(ui::Icon::Critical);
        ui::Click(w.Command1[0]);
        EXPECT_TRUE(w.isVisible());
        // A number need not have the date form: "X1" is accepted as it stands. With the number now
        // valid, the next OK gets as far as the vendor check.
        w.text1[0]->setText("X1");
        w.text1[1]->clear();
        prompts.ExpectBox("Invalid Vendor Code!  ").icon(ui::Icon::Critical);
        ui::Click(w.Command1[0]);
        EXPECT_TRUE(w.isVisible());
        w.text1[1]->setText("FRESH");
        ui::Click(w.Command1[0]);
    });
    ShowPOname(st, nullptr);
    EXPECT_EQ(st.FormArgs.PONumber, "X1");
    EXPECT_EQ(st.FormArgs.VendorCode, "FRESH");
}

// A cancelled dialog must not use up a number, so the second round has to propose 042 again from
// the counter 41. The return value is still the proposed number after Cancel. A caller therefore
// recognises a cancel by the empty values in FormArgs, not by the returned text.
TEST_F(PODialogs, CancellingPOnameTwiceProposesTheSameNumberAndLeavesBothValuesEmpty) {
    writeCounter(41);
    for (int i = 0; i < 2; ++i) {
        modals.Expect("POname", [](QDialog& d) {
            POname& w = AsPOname(d);
            EXPECT_EQ(w.text1[0]->text().toStdString(), "261211042");
            ui::TypeText(w.text1[1], "ACME");
            ui::Click(w.Command1[1]);
        });
        EXPECT_EQ(ShowPOname(st, nullptr), "261211042");
        EXPECT_EQ(st.FormArgs.PONumber, "");
        EXPECT_EQ(st.FormArgs.VendorCode, "");
    }
    EXPECT_EQ(counterOnDisk(), "41");
}

TEST_F(PODialogs, MerchChoicesAndTheShortCostOptionWithoutAverageCost) {
    struct Case {
        uint8_t cell15;
        const char* costCaption;
    };
    for (const Case c : {Case{0, "Replace Current Cost with PO Cost and Update Average Cost"},
                         Case{1, "Replace Current Cost with PO Cost"}}) {
        st.Settings.Cells[15] = c.cell15;
        st.FormArgs.PONumber = "261211005";
        // The value 7 is neither of the modes the dialog gives, so the zeros checked below can
        // only come from Form_Load.
        st.FormArgs.DueInMode = st.FormArgs.CostMode = 7;
        merch w(st);
        w.Form_Load();
        EXPECT_EQ(w.windowTitle().toStdString(), "Receive Merchandise -- Update Inventory");
        EXPECT_EQ(w.Option1[1]->text().toStdString(), c.costCaption);
        EXPECT_EQ(ui::CutCaptions(w), std::vector<std::string>{});
        poorder p(st);
        p.Form_Load();
        EXPECT_EQ(ui::CutCaptions(p), std::vector<std::string>{});
        EXPECT_EQ(w.Text1->text().toStdString(), "261211005");
        EXPECT_TRUE(w.Option1[0]->isChecked());
        EXPECT_TRUE(w.Option2[0]->isChecked());
        EXPECT_EQ(st.FormArgs.DueInMode, 0);
        EXPECT_EQ(st.FormArgs.CostMode, 0);
    }
}

// The due-in mode runs against the option's index: Option2[0] gives DueInMode 1 and Option2[1]
// gives 0. The cost mode equals its index. OK also trims the number, " A8 " to "A8", and sets
// ModeWord to 1.
TEST_F(PODialogs, MerchOKGivesTheChoicesAndCancelKeepsTheCallersModeWord) {
    struct Case {
        int dueIn, cost;
        int16_t dueInMode, costMode;
    };
    for (const Case c : {Case{0, 0, 1, 0}, Case{1, 1, 0, 1}, Case{0, 1, 1, 1}}) {
        st.FormArgs.PONumber = "A7";
        st.FormArgs.ModeWord = 0;
        modals.Expect("merch", [c](QDialog& d) {
            merch& w = static_cast<merch&>(d);
            ui::Click(w.Option2[static_cast<size_t>(c.dueIn)]);
            ui::Click(w.Option1[static_cast<size_t>(c.cost)]);
            w.Text1->setText(" A8 ");
            ui::Click(w.Command1[0]);
        });
        merch w(st);
        w.Form_Load();
        ui::RunModal(w);
        EXPECT_EQ(st.FormArgs.DueInMode, c.dueInMode);
        EXPECT_EQ(st.FormArgs.CostMode, c.costMode);
        EXPECT_EQ(st.FormArgs.PONumber, "A8");
        EXPECT_EQ(st.FormArgs.ModeWord, 1);
    }
    // Cancel leaves ModeWord as the caller set it, so a caller has to clear it before showing the
    // dialog to tell OK from Cancel. The number is still the "A8" left by the last round of the
    // loop.
    st.FormArgs.ModeWord = 0;
    modals.Expect("merch", [](QDialog& d) { ui::Click(static_cast<merch&>(d).Command1[1]); });
    merch w(st);
    w.Form_Load();
    ui::RunModal(w);
    EXPECT_EQ(st.FormArgs.ModeWord, 0);
    EXPECT_EQ(st.FormArgs.PONumber, "A8");
}

// Pick2 carries the template's index and Pick1 the state of the hide-cost box, both as text.
// ModeWord carries the due-in choice, renumbered: option 0 gives 2, option 1 gives 1 and option 2
// gives 3. A blank number yields 0 even with option 1 chosen, while Pick2 is still filled in, so
// ModeWord is the value that tells whether to go on.
TEST_F(PODialogs, PoorderGivesTemplateCostAndDueInAndAnEmptyNumberLeavesModeWordZero) {
    struct Case {
        const char* number;
        int templ, dueIn;
        bool hideCost;
        const char *pick2, *pick1;
        int16_t mode;
    };
    const Case cases[] = {
        {"261211005", 0, 0, false, "0", "0", 2}, {"261211005", 1, 1, true, "1", "1", 1},
        {"261211005", 2, 2, false, "2", "0", 3}, {"  ", 1, 1, false, "1", "0", 0},
    };
    for (const Case& c : cases) {
        st.FormArgs.PONumber = "261211005";
        // The 9 is a leftover from an earlier use. Form_Load has to clear it, which is checked
        // before the dialog runs.
        st.FormArgs.ModeWord = 9;
        modals.Expect("poorder", [&c](QDialog& d) {
            poorder& w = static_cast<poorder&>(d);
            EXPECT_TRUE(w.SSOption3[0]->isChecked());
            EXPECT_TRUE(w.SSOption2[0]->isChecked());
            EXPECT_FALSE(w.Check1->isChecked());
            ui::Click(w.SSOption3[static_cast<size_t>(c.templ)]);
            ui::Click(w.SSOption2[static_cast<size_t>(c.dueIn)]);
            if (c.hideCost) ui::Click(w.Check1);
            w.Text1->setText(c.number);
            ui::Click(w.Command1[0]);
        });
        poorder w(st);
        w.Form_Load();
        EXPECT_EQ(st.FormArgs.ModeWord, 0);
        ui::RunModal(w);
        EXPECT_EQ(st.FormArgs.Pick2, c.pick2) << c.number;
        EXPECT_EQ(st.FormArgs.Pick1, c.pick1) << c.number;
        EXPECT_EQ(st.FormArgs.ModeWord, c.mode) << c.number;
    }
    st.FormArgs.ModeWord = 9;
    modals.Expect("poorder", [](QDialog& d) {
        poorder& w = static_cast<poorder&>(d);
        ui::Click(w.Command1[1]);
    });
    poorder w(st);
    w.Form_Load();
    // Set after Form_Load has already cleared it, so the final 0 shows that Cancel itself writes
    // the zero.
    st.FormArgs.ModeWord = 2;
    ui::RunModal(w);
    EXPECT_EQ(st.FormArgs.ModeWord, 0);
}

// ---- from the grid window ----

class OrderingFromTheGrid : public PODialogs {
protected:
    // The root path and the grid preferences are set here, before any test constructs its DBMain
    // on this state.
    void SetUp() override {
        PODialogs::SetUp();
        st.Station.RootPath = app;
        office::GridDefaults(st.GridPrefs);
    }
};

// The two menu items depend on each other: the first stores the order quantities in the products,
// and the second makes order rows from the products that have one. Three of the vendor's four
// products need reordering, so the grid goes from four rows to three.
TEST_F(OrderingFromTheGrid, AVendorsQuantitiesThenItsPurchaseOrder) {
    writeCounter(4);
    st.FormArgs.TableNumber = 0;
    OfficeRooms rooms(st);
    DBMain w(st, rooms);
    w.Form_Load();
    ASSERT_EQ(w.loadfailed, 0);
    w.Form_Activate();
    ASSERT_TRUE(w.mnupo->menuAction()->isVisible());
    // The vendor is typed in lower case although the store has FRESH. The products are found all
    // the same, and the where part keeps the case as typed.
    prompts.ExpectInput("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.")
        .answer("fresh");
    prompts.ExpectBox("Vendor code:  fresh\rLine Items Requiring Reorder:  3");
    w.po[0]->trigger();
    EXPECT_EQ(w.Data1.Rows().Count(), 4);  // FRESH's four groceries
    EXPECT_EQ(w.GridQuery().WherePart, " where [Vendor Code] = 'fresh' ");

    modals.Expect("POname", [](QDialog& d) {
        ui::TypeText(AsPOname(d).text1[1], "FRESH");
        ui::SendKeys("~");
    });
    w.po[1]->trigger();
    EXPECT_EQ(w.Data1.Rows().Count(), 3);
    EXPECT_EQ(poRows({"PO Number", "Product Code", "Quantity Ordered"}),
              (std::vector<std::map<std::string, std::string>>{
                  {{"PO Number", "261211005"}, {"Product Code", "2001"}, {"Quantity Ordered", "48"}},
                  {{"PO Number", "261211005"}, {"Product Code", "2002"}, {"Quantity Ordered", "16"}},
                  {{"PO Number", "261211005"}, {"Product Code", "2003"}, {"Quantity Ordered", "18"}}}));
    // Creating the order used number 005, so the counter has gone from 4 to 5.
    EXPECT_EQ(counterOnDisk(), "5");
    EXPECT_EQ(w.stopcalc(), 1);
    w.Form_Unload();
}

}  // namespace
