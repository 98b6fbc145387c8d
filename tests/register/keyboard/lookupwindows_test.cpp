// The keyboard register's look-up windows as the cashier meets them in `Selvo`: the certificate list of a
// return, the product chooser and its list, the customer list, the past-number window of the recall
// menu, and all of them on a screen of 640 by 480 pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "register/accounts/lookup.h"
#include "register/accounts/lookupp.h"
#include "register/accounts/onthefly.h"
#include "register/sales/prodsel.h"
#include "register/sales/recall.h"
#include "register/sales/tpast.h"
#include "tests/register/sales/till.h"
#include "tests/register/sales/screen_fit.h"

namespace {

using till::M;

// Sets the keyboard build in the constructor, before GoogleTest calls SetUp, and supplies the
// helpers with which the tests fill the store, press keys and read the windows back.
struct KeyboardLookUps : till::Till {
    KeyboardLookUps() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    // The key goes to whichever widget has the focus at that moment, so a test using it also
    // depends on the window having put the focus in the right place. Being static, it can be
    // called from handlers that capture nothing.
    static void key(int code) { ui::SendKey(QApplication::focusWidget(), code); }
    static std::string text(const QLineEdit* box) { return box->text().toStdString(); }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
    void certificates() {
        // GC5 is redeemed (-1 is true) and must stay out of the list. GC9 alone has a last name,
        // by which a test can tell that its row is the current one.
        addRow(suite::fn::Gift, "Gift", {{"Certificate SN", "GC7"}, {"Redeemed", 0}, {"Face Value", M("40")}});
        addRow(suite::fn::Gift, "Gift", {{"Certificate SN", "GC5"}, {"Redeemed", -1}, {"Face Value", M("10")}});
        addRow(suite::fn::Gift, "Gift",
               {{"Certificate SN", "GC9"}, {"Redeemed", 0}, {"Face Value", M("15")}, {"Sold Last Name", "Ames"}});
    }
    // The recall menu (F6 on an empty sale) answered with one of its choices; the window that the choice
    // opens is expected after this.
    void recallChoice(int button) {
        // The choice is made by calling the click handler, without a key. The next window opens as
        // a result, so its expectation has to be registered before f6 is called as well.
        modals.Expect("Recall", [button](QDialog& d) { static_cast<Recall&>(d).vaBtn1_Click(button); });
    }
    void f6() { ui::SendKey(cr->Text1, ui::vbKeyF6); }
    static std::vector<std::string> keys(const LookUp& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.DBList1->loadedRows(); ++i) out.push_back(l.DBList1->row(i).Key);
        return out;
    }
};

TEST_F(KeyboardLookUps, ACertificateInAReturnIsChosenFromTheUnredeemedOnes) {
    certificates();
    // The return is what turns the entry of 5001 into a choice from a list; in a sale the same
    // code asks for a serial number to be typed.
    st.TransHeader.SalesReturn = -1;
    modals.Expect("LookUp", [this](QDialog& d) {
        auto& l = static_cast<LookUp&>(d);
        EXPECT_EQ(st.DialogExchange.LookupMode, -7);
        EXPECT_EQ(l.windowTitle().toStdString(), "Gift Certificate LookUp");
        EXPECT_NEAR(l.width(), ui::tw(6615), 1);
        EXPECT_NEAR(l.height(), ui::tw(6105), 1);
        EXPECT_EQ(l.Command4, nullptr) << "no scroll buttons";
        EXPECT_EQ(l.Command5, nullptr);
        EXPECT_EQ(keys(l), (std::vector<std::string>{"GC7", "GC9"}));
        EXPECT_EQ(text(l.Label1[0]), "Face Value:");
        EXPECT_EQ(text(l.Label1[1]), "Sold To (Last Name):");
        // The fifth box is hidden for certificates, whereas the customer list shows it.
        EXPECT_TRUE(l.Text1[4]->isHidden());
        // The detail boxes stand one under the other, each under its label, right of the list.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_GT(l.Text1[i]->y(), l.Label1[i]->y());
            EXPECT_GE(l.Label1[i]->x(), l.DBList1->geometry().right());
            if (i > 0) {
                EXPECT_GT(l.Label1[i]->y(), l.Text1[i - 1]->y());
            }
        }
        EXPECT_EQ(QApplication::focusWidget(), l.DBList1);
        // One step down from GC7 is GC9, since the redeemed GC5 is not between them. Enter then
        // picks it, and the line takes both its number and its face value of 15.
        key(ui::vbKeyDown);
        EXPECT_EQ(text(l.Text1[1]), "Ames");
        key(ui::vbKeyReturn);
    });
    enter("5001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "GC9");
    EXPECT_EQ(price(1), M("15"));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(KeyboardLookUps, TheChooserTakesTheEntryTextAndItsKeysChooseTheIndex) {
    cr->Text1->setText("100");
    modals.Expect("ProdSel", [this](QDialog& d) {
        auto& w = static_cast<ProdSel&>(d);
        EXPECT_EQ(w.command7, nullptr) << "no Erase button";
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        EXPECT_EQ(text(w.Text2), "100");
        EXPECT_EQ(w.Text2->selectedText().toStdString(), "100");
        // F3 comes last, so the chooser is left on the product code; the label of the list window
        // and the index checked at the end depend on that.
        const std::pair<int, const char*> modes[] = {{ui::vbKeyF4, "Lookup by Product Description"},
                                                     {ui::vbKeyF6, "Lookup by Product SKU"},
                                                     {ui::vbKeyF7, "Lookup by Product Open Indexed"},
                                                     {ui::vbKeyF3, "Lookup by Product Code"}};
        for (const auto& [k, caption] : modes) {
            key(k);
            EXPECT_EQ(text(w.Label4), caption);
            EXPECT_EQ(QApplication::focusWidget(), w.Text2);
        }
        // F5 erases nothing here.
        key(ui::vbKeyF5);
        EXPECT_EQ(text(w.Text2), "100");
        key(ui::vbKeyReturn);
    });
    modals.Expect("lookupP", [this](QDialog& d) {
        auto& l = static_cast<lookupP&>(d);
        EXPECT_EQ(l.windowTitle().toStdString(), "Lookup by Product");
        EXPECT_EQ(text(l.Label1), "Product Code:");
        // The list opens at 1001 for the text 100, so one step down lands on 1002, the product
        // sold below.
        EXPECT_EQ(text(l.Text1[0]), "1001");
        EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
        key(ui::vbKeyDown);
        key(ui::vbKeyReturn);
    });
    ui::SendKey(cr->Text1, ui::vbKeyF9);
    EXPECT_EQ(cr->Text1->text(), "");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(code(1), "1002");
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
}

TEST_F(KeyboardLookUps, TheProductListMarksItsRowYellowWhenTheFocusColourIsWhite) {
    // White is shown as yellow, while green is used as it is. Both values read the same with red
    // and blue swapped, so the order of the colour bytes does not matter to this test.
    const std::pair<int32_t, const char*> cases[] = {{0xFFFFFF, "#ffff00"}, {0x00FF00, "#00ff00"}};
    for (const auto& [focus, shown] : cases) {
        SCOPED_TRACE(shown);
        st.StationSettings.FocusColour = focus;
        modals.Expect("ProdSel", [](QDialog&) { key(ui::vbKeyReturn); });
        modals.Expect("lookupP", [&](QDialog& d) {
            auto& l = static_cast<lookupP&>(d);
            // The first box is the current row and carries the colour; the second must not, or the
            // mark would tell the cashier nothing.
            EXPECT_NE(l.Text1[0]->styleSheet().indexOf(shown), -1) << l.Text1[0]->styleSheet().toStdString();
            EXPECT_EQ(l.Text1[1]->styleSheet().indexOf(shown), -1);
            key(ui::vbKeyEscape);
        });
        ui::SendKey(cr->Text1, ui::vbKeyF9);
        modals.verify();
        EXPECT_EQ(lines(), 0);
    }
}

TEST_F(KeyboardLookUps, ACustomerWithAnApostropheIsFoundByLastName) {
    addRow(suite::fn::Customer, "Customer",
           {{"Customer Code", "C2002"}, {"Last Name", "O'Brien"}, {"First Name", "Pat"}});
    // Mode -2 selects the customer list. LookupResult works both ways: it brings the search text
    // in and takes the chosen key out. The lower-case o'b has to find O'Brien.
    st.DialogExchange.LookupMode = -2;
    st.DialogExchange.LookupResult = "o'b";
    modals.Expect("LookUp", [this](QDialog& d) {
        auto& l = static_cast<LookUp&>(d);
        EXPECT_EQ(l.windowTitle().toStdString(), "Customer LookUp");
        EXPECT_EQ(keys(l), (std::vector<std::string>{"C2002"}));
        EXPECT_EQ(l.DBList1->row(0).Shown, "O'Brien");
        EXPECT_EQ(text(l.Text1[1]), "O'Brien");
        EXPECT_EQ(text(l.Label1[3]), "Company:");
        EXPECT_FALSE(l.Text1[4]->isHidden());
        key(ui::vbKeyEscape);
    });
    ShowLookUp(st, cr.get());
    // Esc clears the search text, so it cannot be mistaken for a chosen customer.
    EXPECT_EQ(st.DialogExchange.LookupResult, "");
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(KeyboardLookUps, AnEmptyListOfOpenTransactionsSaysSoAndHandsBackNothing) {
    recallChoice(0);  // an open transaction
    prompts.ExpectBox("No matching data found!").title("Empty Record Set").icon(ui::Icon::Exclamation);
    // The handler sends no key: there is no row to choose, and the box is the answer the cashier
    // gets.
    modals.Expect("LookUp", [this](QDialog&) { EXPECT_EQ(st.DialogExchange.LookupMode, -8); });
    f6();
    prompts.verify();
    EXPECT_EQ(st.DialogExchange.LookupResult, "");
    EXPECT_EQ(st.TransHeader.Recalled, 0);
    EXPECT_EQ(lines(), 0);
}

TEST_F(KeyboardLookUps, ABoxOverThePastNumberWindowLeavesWhatWasTyped) {
    recallChoice(5);  // void a past transaction
    modals.Expect("TPast", [this](QDialog& d) {
        auto& w = static_cast<TPast&>(d);
        EXPECT_NEAR(w.width(), ui::tw(5625), 1);
        EXPECT_NEAR(w.height(), ui::tw(2325), 1);
        EXPECT_EQ(w.Tnumber1[0], nullptr);
        EXPECT_EQ(w.Command3, nullptr);
        EXPECT_EQ(text(w.Text1), "") << "emptied when shown";
        // Taken once the window is up. A higher count after the message box closes would mean that
        // the window had been activated again, putting the typed 12x at risk of being emptied.
        const int activations = w.activations();
        ui::TypeText(w.Text1, "12x");
        prompts.ExpectBox("Invalid Transaction Number").title("Selvo\u00ae POS Cash Register");
        key(ui::vbKeyReturn);
        prompts.verify();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(text(w.Text1), "12x");
        EXPECT_EQ(w.activations(), activations);
        key(ui::vbKeyEscape);
    });
    f6();
    EXPECT_EQ(st.DialogExchange.DialogResult, -1);
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(lines(), 0);
}

// Each window of this family opened the way the cashier opens it, on a screen of 640 by 480 pixels.
struct KeyboardSmallScreen : KeyboardLookUps {
    std::unique_ptr<ui::ScopedScreens> small;
    std::vector<std::string> seen;

    void SetUp() override {
        // The small screen must be in place before the base SetUp makes the sales window, and must
        // last until the base TearDown has finished; hence the reset at the end of TearDown.
        small = std::make_unique<ui::ScopedScreens>(
            std::vector<ui::ScreenInfo>{{QRect(0, 0, 640, 480), QRect(0, 0, 640, 480), "small"}});
        KeyboardLookUps::SetUp();
        // The station's screen height is set by hand once SetUp is done, and sizeadjust then lays
        // out the existing sales window for it.
        st.Station.ScreenHeight = 480;
        cr->sizeadjust();
    }
    void TearDown() override {
        KeyboardLookUps::TearDown();
        small.reset();
    }
    // By default the window is left with Esc and gives no result. One that leads on to another
    // window needs a different then, as ProdSel does with Enter.
    void expectFits(const char* window, std::function<void()> then = [] { key(ui::vbKeyEscape); }) {
        modals.Expect(window, [this, window, then](QDialog& d) {
            SCOPED_TRACE(window);
            seen.emplace_back(window);
            till::ExpectFitsAndCentred(d, 640, 480);
            then();
        });
    }
};

TEST_F(KeyboardSmallScreen, EveryLookUpWindowFitsAndIsCentred) {
    struct Opening {
        const char* windows;
        std::function<void(KeyboardSmallScreen&)> open;
    };
    // Without an unredeemed certificate the LookUp case would have nothing to list.
    certificates();
    const Opening openings[] = {
        {"Onthefly",
         [](KeyboardSmallScreen& t) {
             // An unknown code brings up a question first, and answering Yes is what opens
             // Onthefly.
             t.prompts.ExpectBox("ZZ9999 does not exist.\nWould you like to create it?").answer(ui::vbYes);
             t.expectFits("Onthefly");
             t.enter("ZZ9999");
         }},
        {"ProdSel, lookupP",
         [](KeyboardSmallScreen& t) {
             t.expectFits("ProdSel", [] { key(ui::vbKeyReturn); });
             t.expectFits("lookupP");
             ui::SendKey(t.cr->Text1, ui::vbKeyF9);
         }},
        {"LookUp",
         [](KeyboardSmallScreen& t) {
             t.st.TransHeader.SalesReturn = -1;
             t.expectFits("LookUp");
             t.enter("5001");
             // Back to a sale, because the cases share one register and the next one must not run
             // as a return.
             t.st.TransHeader.SalesReturn = 0;
         }},
        {"TPast",
         [](KeyboardSmallScreen& t) {
             t.recallChoice(5);
             t.expectFits("TPast");
             t.f6();
         }},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.windows);
        o.open(*this);
        modals.verify();
        prompts.verify();
    }
    // The names are collected as the handlers run, so this confirms the order too, with lookupP
    // following ProdSel from a single F9.
    EXPECT_EQ(seen, (std::vector<std::string>{"Onthefly", "ProdSel", "lookupP", "LookUp", "TPast"}));
    EXPECT_EQ(lines(), 0);
}

}  // namespace
