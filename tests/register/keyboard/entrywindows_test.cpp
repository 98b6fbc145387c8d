// The windows the keyboard register's entry box opens for a line, typed into as a cashier types: the
// quantity keypad CRQty, the serial-number window and, from the Actions menu, the rental due-date window.
// None has a touch key, and no key of the sales window is greyed while one is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/runtime/format.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "platform/ui/touchpads.h"
#include "register/sales/rentdue.h"
#include "register/sales/saleslayout.h"
#include "tests/register/sales/till.h"
#include "tests/register/sales/screen_fit.h"

namespace {

using till::M;

std::string Str(const QString& s) { return s.toStdString(); }

// The keyboard register signed on to the sample store.
struct Selvo : till::Till {
    // The constructor runs before SetUp, so the register that SetUp brings up is the keyboard one
    // from the start.
    Selvo() { SetRegisterBuild(st, RegisterBuild::Keyboard); }

    // The sample store's "Loose nails", sold in no standard quantity.
    void addZeroQuantityProduct() {
        // The zero Standard Sales Qty is what makes the register ask for a quantity. The price is
        // not zero, so no question about the price follows.
        addRow(suite::fn::Products, "product1",
               {{"Product Code", "ZQ1"}, {"Description One", "Loose nails"}, {"Standard Price", M("1")},
                {"Standard Sales Qty", Money()}, {"Inventory Qty", M("50")}});
    }
    // A window of the keyboard build: no touch pad attached, no key of it made.
    static void expectNoTouchKeys(QDialog& d) {
        EXPECT_EQ(touch::FindTouchPads(&d), nullptr);
        // findChildren searches the whole tree below the window, so a touch key inside a frame is
        // caught too. A window with no button at all passes as well, so the serial-window tests
        // check for an empty list themselves.
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            const std::string caption = Str(b->text());
            EXPECT_TRUE(caption == "&OK" || caption == "&Cancel") << caption;
        }
    }
    // The keys of the sales window itself (not of the windows it owns) with their colours.
    std::map<const ui::ColorButton*, int32_t> keyColours() const {
        std::map<const ui::ColorButton*, int32_t> colours;
        // Dialogs owned by the sales window are among its children too, so their keys are found as
        // well and the window() test drops them. The map is keyed by widget, so comparing two maps
        // also shows a key added or removed in between, not just a changed colour.
        for (const ui::ColorButton* b : cr->findChildren<ui::ColorButton*>())
            if (b->window() == cr.get()) colours[b] = b->backColor();
        return colours;
    }
    CRQty& keypad(QDialog& d) { return static_cast<CRQty&>(d); }
    serial& serialWindow(QDialog& d) { return static_cast<serial&>(d); }
};

// ---- no greyed keys -----------------------------------------------------------------------------------------

TEST_F(Selvo, NoKeyOfTheSalesWindowIsGreyedAroundAnyWindow) {
    addZeroQuantityProduct();
    const auto before = keyColours();
    // Two empty maps would compare equal and prove nothing, so the test stops here if no key was
    // found.
    ASSERT_FALSE(before.empty());
    std::vector<std::string> seen;
    auto unchanged = [&](const char* window, std::function<void()> then) {
        // The handler runs later, when the register opens the window. It therefore copies window
        // and then, which are parameters of a call that has returned by that time; seen and before
        // belong to the test and can be held by reference.
        modals.Expect(window, [&, window, then](QDialog&) {
            seen.emplace_back(window);
            EXPECT_EQ(keyColours(), before) << window;
            then();
        });
    };
    // In SendKeys notation ~ is Enter. Each expectation is registered before the entry that opens
    // its window, because the window is worked and closed before enter returns.
    unchanged("CRQty", [] { ui::SendKeys("2~"); });
    enter("ZQ1");
    unchanged("CRQty", [] { ui::SendKeys("3~"); });
    enter("=");
    unchanged("serial", [] { ui::SendKeys("SN1~"); });
    enter("6001");
    cr->menuviewarray[4]->setChecked(true);
    unchanged("info", [] { ui::SendKeys("{ESC}"); });
    enter("1001");
    unchanged("Rental", [] { ui::SendKeys("{ESC}"); });
    cr->mnuoptionarray_Click(11);
    // Checks inside a handler count for nothing if its window did not open. The list proves that
    // the five windows came up, and in this order.
    EXPECT_EQ(seen, (std::vector<std::string>{"CRQty", "CRQty", "serial", "info", "Rental"}));
    EXPECT_EQ(keyColours(), before);
    EXPECT_EQ(qty(1), M("3"));
    EXPECT_EQ(st.SaleLine.SerialNumber[2], "SN1");
}

// ---- the quantity keypad ------------------------------------------------------------------------------------

TEST_F(Selvo, AZeroQuantityOpensTheKeyboardKeypadWithItsTextSelected) {
    addZeroQuantityProduct();
    modals.Expect("CRQty", [this](QDialog& d) {
        CRQty& w = keypad(d);
        expectNoTouchKeys(d);
        EXPECT_EQ(w.command3, nullptr);
        EXPECT_EQ(Str(w.windowTitle()), "Quantity is Zero");
        EXPECT_EQ(Str(w.Label3->text()), "Enter Quantity:");
        EXPECT_EQ(Str(w.Label1->text()), "ZQ1");
        EXPECT_EQ(Str(w.Label2->text()), "Loose nails");
        EXPECT_EQ(QApplication::focusWidget(), w.Text1);
        // Typed, left for OK and entered again: the whole text is selected, and the next key replaces it.
        ui::TypeText(w.Text1, "12");
        ui::SendKeys("{TAB}");
        EXPECT_EQ(QApplication::focusWidget(), w.command1);
        ui::SendKeys("+{TAB}");
        ASSERT_EQ(QApplication::focusWidget(), w.Text1);
        EXPECT_EQ(Str(w.Text1->selectedText()), "12");
        // The 5 has to replace the selected 12; added to the old text, it would not give a
        // quantity of 5.
        ui::SendKeys("5~");
    });
    enter("ZQ1");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(qty(1), M("5"));
    EXPECT_EQ(cell(1, 3), "5.00 ");
}

TEST_F(Selvo, TheKeypadIsMadeOnceAndEmptiedWhenShownNotWhenABoxClosesOverIt) {
    enter("1001");
    // Both are filled in by the first handler and read by the second, so they live outside the
    // handlers. The pointer is compared, not followed.
    const CRQty* first = nullptr;
    int activations = 0;
    modals.Expect("CRQty", [&](QDialog& d) {
        first = &keypad(d);
        activations = keypad(d).activations();
        // Out of range: the box over the keypad leaves the typed text, and the keypad is not activated again.
        prompts.ExpectBox().title("Illegal Numeric Expression");
        // Enter brings the box up inside this call, so the box is expected beforehand. Verifying
        // it within the handler shows that it appeared while the keypad was still open.
        ui::SendKeys("99999999~");
        prompts.verify();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Str(keypad(d).Text1->text()), "99999999");
        EXPECT_EQ(keypad(d).activations(), activations);
        ui::SendKeys("{ESC}");
    });
    enter("=");
    EXPECT_EQ(qty(1), M("1"));
    // The same keypad, hidden in between, comes back empty.
    modals.Expect("CRQty", [&](QDialog& d) {
        EXPECT_EQ(&keypad(d), first);
        // Opening the keypad adds exactly one activation, and the box is emptied with it. A
        // message box closing over the keypad adds none, which is why the typed text survived
        // above.
        EXPECT_EQ(keypad(d).activations(), activations + 1);
        EXPECT_EQ(Str(keypad(d).Text1->text()), "");
        ui::SendKeys("2~");
    });
    enter("=");
    EXPECT_EQ(qty(1), M("2"));
}

TEST_F(Selvo, AZeroPriceAsksForThePriceAndOverridesTheLevel) {
    // Here the price is zero and the standard quantity is 1, the reverse of ZQ1, so the same CRQty
    // window comes up once, with the captions for a price.
    addRow(suite::fn::Products, "product1",
           {{"Product Code", "ZP1"}, {"Description One", "Sample bag"}, {"Standard Price", Money()},
            {"Standard Sales Qty", M("1")}, {"Inventory Qty", M("50")}});
    modals.Expect("CRQty", [this](QDialog& d) {
        EXPECT_EQ(Str(keypad(d).windowTitle()), "Sales Price is Zero");
        EXPECT_EQ(Str(keypad(d).Label3->text()), "Enter Price:");
        ui::SendKeys("4.25~");
    });
    enter("ZP1");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(price(1), M("4.25"));
    EXPECT_EQ(st.SaleLine.PriceLevel[1], PriceLevel::OverRide);
}

// ---- the on-screen customer display --------------------------------------------------------------------------

struct SelvoWithDisplay : Selvo {
    void SetUp() override {
        // The settings come from a separate RegisterState with the default colours. They are
        // written to the station file before Selvo::SetUp, so that the register finds the display
        // switched on when it starts; afterwards would be too late for the sales window made
        // there.
        RegisterState defaults;
        DefaultColors(defaults);
        StationSettingsRecord s = defaults.StationSettings;
        s.RetryCount = 3;
        s.CustomerDisplayScreen() = 1;
        WriteStationFile(file("Sdata.tvy"), s);
        Selvo::SetUp();
    }
};

TEST_F(SelvoWithDisplay, ALineRungUpShowsOnTheOnScreenDisplay) {
    KeyboardSalesLayout& k = cr->keyboard();
    ASSERT_TRUE(k.Frame2->isVisible());
    enter("1001");
    EXPECT_EQ(Str(k.Label28->text()), "Coffee Mug");
    EXPECT_EQ(Str(k.Label29->text()), "$8.99");
    // A number typed after = sets the quantity without the keypad, so no window is expected. The
    // amount follows: 3 times 8.99 is 26.97.
    enter("=3");
    EXPECT_EQ(Str(k.Label29->text()), "$26.97");
}

// ---- the serial-number window -------------------------------------------------------------------------------

TEST_F(Selvo, TheSerialWindowHasNoButtonsAndKeepsTwentyFiveCharactersTrimmed) {
    //                         1234567890123456789012345 (the first 25 end in a blank)
    const std::string typed = "  SN-2026-0042-ABCDEFGHI XYZ12";
    ASSERT_EQ(typed.size(), 30u);
    modals.Expect("serial", [&](QDialog& d) {
        serial& w = serialWindow(d);
        EXPECT_TRUE(d.findChildren<QPushButton*>().isEmpty());
        EXPECT_EQ(touch::FindTouchPads(&d), nullptr);
        EXPECT_EQ(Str(w.windowTitle()), "Serial Number Required");
        EXPECT_EQ(Str(w.Label3->text()), "Enter Serial Number:");
        EXPECT_EQ(Str(w.Label4->text()), "(Enter Serial Number, then press Enter--or press Esc to Cancel.)");
        EXPECT_EQ(Str(w.Label1->text()), "6001");
        EXPECT_NEAR(ui::Width(d), 6360, 150);  // the frame round the window's 6360 twips
        ui::TypeText(w.Text1, typed);
        ui::SendKeys("~");
    });
    enter("6001");
    ASSERT_EQ(lines(), 1);
    // The text is cut to 25 characters first and trimmed afterwards. The cut leaves two leading
    // blanks, 22 characters of number and one blank, and trimming removes the three blanks.
    // Trimming first would have let more through, giving a number that ends in "GHI XY".
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "SN-2026-0042-ABCDEFGHI");
}

TEST_F(Selvo, AClickStoresTheBoxAndTheWindowStaysAndEscKeepsTheNumber) {
    modals.Expect("serial", [this](QDialog& d) {
        serial& w = serialWindow(d);
        // The line already has its place in the sale while its serial window is open, and
        // CurrentLine is its index into the SaleLine arrays.
        const auto line = static_cast<size_t>(st.TransHeader.CurrentLine);
        // A number the line had: a click in the still empty box stores an empty one.
        st.SaleLine.SerialNumber[line] = "EARLIER";
        ui::test::MouseClick(w.Text1);
        EXPECT_EQ(st.SaleLine.SerialNumber[line], "");
        EXPECT_TRUE(d.isVisible());
        ui::TypeText(w.Text1, " AB-7 ");
        ui::test::MouseClick(w.Text1);
        EXPECT_EQ(st.SaleLine.SerialNumber[line], "AB-7");
        EXPECT_TRUE(d.isVisible());
        // Typed on and then Esc: the line keeps the number the click stored.
        ui::TypeText(w.Text1, "99");
        ui::SendKeys("{ESC}");
    });
    enter("6001");
    // Esc after a stored number leaves the item sold. Compare the gift certificate below, where
    // Esc with no number leaves no line.
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "AB-7");
    modals.verify();
}

TEST_F(Selvo, AGiftCertificateAsksUnderItsCaptionAndEscWithoutANumberSellsNone) {
    modals.Expect("serial", [this](QDialog& d) {
        EXPECT_EQ(Str(serialWindow(d).windowTitle()), "Gift Certificate Serial Number Required");
        ui::SendKeys("{ESC}");
    });
    enter("5001");
    EXPECT_EQ(lines(), 0);
    modals.Expect("serial", [](QDialog&) { ui::SendKeys("gc-31~"); });
    enter("5001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(st.SaleLine.SerialNumber[1], "gc-31");
}

TEST_F(Selvo, AKitComponentAsksItsQuantityAndNumberThroughTheKeyboardWindows) {
    addWorkshopKit();
    modals.Expect("CRQty", [this](QDialog& d) {
        expectNoTouchKeys(d);
        EXPECT_EQ(Str(keypad(d).Label1->text()), "1005");
        ui::SendKeys("3~");
    });
    modals.Expect("serial", [this](QDialog& d) {
        EXPECT_TRUE(d.findChildren<QPushButton*>().isEmpty());
        EXPECT_EQ(Str(serialWindow(d).Label1->text()), "6001");
        ui::SendKeys("SN-5~");
    });
    enter("3020");
    ASSERT_EQ(lines(), 3);
    EXPECT_EQ(code(2), "1005");
    EXPECT_EQ(qty(2), M("3"));
    EXPECT_EQ(code(3), "6001");
    EXPECT_EQ(st.SaleLine.SerialNumber[3], "SN-5");
}

// ---- the rental due-date window -----------------------------------------------------------------------------

struct SelvoRental : Selvo {
    void SetUp() override {
        Selvo::SetUp();
        // Set after Selvo::SetUp, so that nothing loaded there replaces it. December 30, 1899 is
        // day zero of Visual Basic dates, so the value holds a time of day alone: 18:00, shown as
        // 06:00 PM.
        st.StationSettings.RentalDue = rt::MakeDate(1899, 12, 30, 18, 0, 0);
        st.StationSettings.RentalTime = 2;
        // 0 is unticked. OK stores a tick as -1, Visual Basic's True, while the check box itself
        // gives 1.
        st.StationSettings.RentalKeep = 0;
    }
    void open(std::function<void(Rental&)> then) {
        modals.Expect("Rental", [then](QDialog& d) { then(static_cast<Rental&>(d)); });
        cr->mnuoptionarray_Click(11);
        // Makes a test fail when the menu item opened no window, in which case the checks inside
        // then would have been skipped unnoticed.
        modals.verify();
    }
};

TEST_F(SelvoRental, DaysAreCheckedWhenTheBoxIsLeftAndOKCopiesThem) {
    open([this](Rental& w) {
        expectNoTouchKeys(w);
        EXPECT_EQ(w.command3, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), w.Text1);
        EXPECT_EQ(Str(w.Text1->text()), "06:00 PM");
        EXPECT_EQ(Str(w.Text1->selectedText()), "06:00 PM");
        ui::SendKeys("{DOWN}");
        ASSERT_EQ(QApplication::focusWidget(), w.Text2);
        EXPECT_EQ(Str(w.Text2->selectedText()), "2");
        // Leaving the box is what rounds the days: 12.6 becomes 13 in the text and in WorkDays,
        // the window's own copy.
        ui::SendKeys("12.6{DOWN}");
        EXPECT_EQ(Str(w.Text2->text()), "13");
        EXPECT_EQ(w.WorkDays, 13);
        EXPECT_EQ(st.StationSettings.RentalTime, 2);  // nothing copied before OK
        // Leaving the time box shows it without the leading zero.
        w.Text1->setFocus();
        ui::SendKeys("9:45 am{DOWN}");
        EXPECT_EQ(Str(w.Text1->text()), "9:45 AM");
        ui::SendKeys("{F3}");
        EXPECT_EQ(w.SSCheck1->value(), 1);
        w.Text2->setFocus();
        ui::SendKeys("1001~");  // Enter leaves the box for OK: the days are checked first
    });
    // 1001 is not taken as a number of days and comes out as 0. This shows that the check ran on
    // Enter: without it OK would have copied 1001, and a 13 would mean the typing was ignored.
    EXPECT_EQ(st.StationSettings.RentalTime, 0);
    EXPECT_EQ(rt::Format(st.StationSettings.RentalDue, "h:mm AMPM"), "9:45 AM");
    EXPECT_EQ(st.StationSettings.RentalKeep, -1);

    // Now with a usable number: Enter straight from the days box still rounds 12.6 to 13 before OK
    // copies it.
    open([](Rental& w) {
        w.Text2->setFocus();
        ui::SendKeys("12.6~");
    });
    EXPECT_EQ(st.StationSettings.RentalTime, 13);
}

TEST_F(SelvoRental, CancelChangesNothing) {
    const StationSettingsRecord before = st.StationSettings;
    open([](Rental& w) {
        ui::SendKeys("nonsense{DOWN}");
        EXPECT_EQ(Str(w.Text1->text()), "12:00 AM");
        ui::SendKeys("40{DOWN}{F3}{ESC}");
        // The days did reach WorkDays, so the unchanged settings below are due to Esc and not to
        // typing that went nowhere.
        EXPECT_EQ(w.WorkDays, 40);
    });
    EXPECT_EQ(st.StationSettings.RentalTime, before.RentalTime);
    EXPECT_EQ(st.StationSettings.RentalDue, before.RentalDue);
    EXPECT_EQ(st.StationSettings.RentalKeep, before.RentalKeep);
}

// ---- a 640 by 480 screen -------------------------------------------------------------------------------------

struct SelvoSmallScreen : till::OnScreenOf<Selvo> {};

TEST_F(SelvoSmallScreen, TheEntryWindowsFitAndAreCentred) {
    addZeroQuantityProduct();
    struct Place {
        const char* window;
        const char* keys;  // typed into the window once it is checked
        std::function<void(SelvoSmallScreen&)> open;
    } places[] = {
        {"CRQty", "1~", [](SelvoSmallScreen& t) { t.enter("ZQ1"); }},
        {"serial", "S1~", [](SelvoSmallScreen& t) { t.enter("6001"); }},
        {"Rental", "{ESC}", [](SelvoSmallScreen& t) { t.cr->mnuoptionarray_Click(11); }},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.window);
        const std::string keys = p.keys;
        modals.Expect(p.window, [keys](QDialog& d) {
            till::ExpectFitsAndCentred(d, 640, 480);
            ui::SendKeys(keys);
        });
        p.open(*this);
        modals.verify();
    }
    // ZQ1 and the serial item were sold; the rental window was cancelled and adds no line.
    EXPECT_EQ(lines(), 2);
}

}  // namespace
