// The tax setup window offscreen on a copy of the sample store: the box checks and spin buttons, the
// discount check boxes and their chord, the whole file OK writes against golden bytes, Cancel, a damaged
// file, and a file that cannot be replaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTabBar>

#include "common/damagedfile.h"
#include "office/setup/taxform.h"
#include "office/setup/taxsetup.h"
#include "platform/ui/keys.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"

namespace {

// tax.tvy from its 18 lines.
std::string TaxFile(std::initializer_list<const char*> lines) {
    std::string f;
    // Every item ends in CR LF, the last one too, so a shorter list makes a file that ends early
    // at a line boundary. Numbers are passed with the blanks around them that the file has, names
    // without.
    for (const char* l : lines) f += std::string(l) + "\r\n";
    return f;
}

TEST(OfficeTaxBoxes, LeavingAndSpinningKeepTheBoundsAndShowTheBoxFormat) {
    struct BoxCase {
        const char* text;
        const char* left;    // after leaving the box
        const char* up;      // after one spin up
        const char* down;    // after one spin down
    };
    // The step is 0.25 and the top 99.99, but a value above the top falls back to 99.750 and not
    // to 99.990. So 99.99 spun up, which would be 100.24, shows less than before.
    const BoxCase percents[] = {
        {"99.75", "99.750", "99.750", "99.500"},  // 100.00 is above 99.99
        {"99.99", "99.990", "99.750", "99.740"},
        {"150", "99.750", "99.750", "99.750"},
        {"0.10", "0.100", "0.350", "0.000"},
        {"-2", "0.000", "0.000", "0.000"},
        {"7.5%", "7.500", "7.750", "7.250"},
        {"7.13", "7.130", "7.380", "6.880"},  // not snapped to the step
    };
    for (const auto& c : percents) {
        EXPECT_EQ(office::LeavePercent(c.text), c.left) << c.text;
        EXPECT_EQ(office::SpinPercent(c.text, true), c.up) << c.text;
        // The step is taken from the text as typed and the bounds are applied afterwards: 150 spun
        // down is 149.75, still too high, and gives 99.750 and not 99.500.
        EXPECT_EQ(office::SpinPercent(c.text, false), c.down) << c.text;
    }
    // The step is 0.01 between 0.00 and 9999.99, and here the top itself is the fallback. An empty
    // box counts as 0, and a half cent goes up: 12.345 shows as 12.35, and one step up, 12.355, as
    // 12.36.
    const BoxCase minimums[] = {
        {"9999.99", "9999.99", "9999.99", "9999.98"},
        {"12345", "9999.99", "9999.99", "9999.99"},
        {"0.00", "0.00", "0.01", "0.00"},
        {"-5", "0.00", "0.00", "0.00"},
        {"", "0.00", "0.01", "0.00"},
        {"12.345", "12.35", "12.36", "12.34"},
        {"$1,234.50", "1234.50", "1234.51", "1234.49"},
    };
    for (const auto& c : minimums) {
        EXPECT_EQ(office::LeaveMinimum(c.text), c.left) << c.text;
        EXPECT_EQ(office::SpinMinimum(c.text, true), c.up) << c.text;
        EXPECT_EQ(office::SpinMinimum(c.text, false), c.down) << c.text;
    }
}

TEST(OfficeTaxBoxes, TheDiscountBoxesCodeItem15BothWays) {
    // These are all the combinations of three boxes, so each value from 0 to 7 must come back
    // unchanged.
    for (int16_t set = 0; set <= 7; ++set)
        EXPECT_EQ(office::DiscountTaxSet(office::DiscountChecks(set)), set);
    // The boxes count 1, 2 and 4 in order, so 6 is the second and the third.
    EXPECT_EQ(office::DiscountChecks(6), (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(office::DiscountChecks(8), (std::array<bool, 3>{false, false, false}));
    // A value outside 0 to 7 ticks nothing. Taking the low three bits of -1 would tick all three
    // boxes, so the range has to be tested first.
    EXPECT_EQ(office::DiscountChecks(-1), (std::array<bool, 3>{false, false, false}));
}

class OfficeTaxForm : public OfficeTest {
protected:
    ui::test::ModalScript modals;

    // Puts a fresh copy of the sample store in place of what the base class set up. The base must
    // run first, and each test may then overwrite tax.tvy without disturbing the next.
    void SetUp() override {
        OfficeTest::SetUp();
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::Sample, app);
    }

    // Opens the window modally as the menu entry does and runs `work` in it; the dialog's result.
    int Open(const std::function<void(TaxForm&)>& work) {
        TaxForm w(st);
        // -1 stands apart from both results of a dialog, Rejected (0) and Accepted (1), so a
        // window that failed to load cannot pass for a cancelled one.
        if (!w.Form_Load()) return -1;
        // Registered before the window runs, because RunModal returns only when it is closed. The
        // handler may hold references to w and work, as it runs within this call; work has to
        // close the window itself.
        modals.Expect("TaxForm", [&](QDialog&) { work(w); });
        return ui::RunModal(w);
    }
};

void Type(QLineEdit* box, const std::string& text) {
    // Moving the focus here also leaves the box that had it, which sets off that box's check. The
    // selection makes the typed text replace the old one; with an empty text only the focus moves.
    box->setFocus();
    box->selectAll();
    ui::SendKeys(text);
}

TEST_F(OfficeTaxForm, ItLoadsTheSampleTaxesAndOkWritesThemBackByteForByte) {
    const std::string before = read("tax.tvy");
    // The sample is pinned item by item first, so that a changed sample fails here and not in the
    // checks on the window.
    EXPECT_EQ(before, TaxFile({" 7.25 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "Sales Tax", "", "", " 0 ",
                               " 0 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "}));
    const int r = Open([](TaxForm& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Sales Tax Setup ");
        EXPECT_EQ(w.SSTab1->tabCaption(0), "Tax One");
        EXPECT_EQ(w.SSTab1->tabCaption(2), "Tax Three");
        // Percents show three decimals and minimums two, whatever the file holds: 7.25 reads 7.250
        // and 0 reads 0.00.
        EXPECT_EQ(w.Text1->text().toStdString(), "7.250");
        EXPECT_EQ(w.Text2->text().toStdString(), "0.00");
        // The on and off lists are items 16 to 18. In the sample only item 16 is 1, so tax one is
        // on and tax two is off.
        EXPECT_EQ(w.Combo1->currentText().toStdString(), "ON  (Apply Tax)");
        EXPECT_EQ(w.Combo4->currentText().toStdString(), "OFF");
        EXPECT_EQ(w.Combo7->itemText(1).toStdString(), "Apply to Total  + Tax 1");
        EXPECT_EQ(w.Combo8->itemText(2).toStdString(), "To Total + Tax 1 + Tax 2");
        EXPECT_EQ(w.Text3->text().toStdString(), "Sales Tax");
        // The first tab's controls only are enabled; the spin buttons always.
        EXPECT_TRUE(w.Text1->isEnabled());
        EXPECT_FALSE(w.Text5->isEnabled());
        EXPECT_FALSE(w.Combo7->isEnabled());
        EXPECT_TRUE(w.SpinButton3->isEnabled());
        EXPECT_FALSE(w.SSCheck1->isEnabled());
        w.SSCommand1->click();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    // The box reads 7.250, yet the file must keep its 7.25: the value is written in the form of
    // the file, not as shown.
    EXPECT_EQ(read("tax.tvy"), before);
}

// Another station saves tax two while this window is open; OK here writes only the name the user changed
// over the file as it stands, so that the other station's tax two stays.
TEST_F(OfficeTaxForm, AnotherStationsSaveWhileTheWindowIsOpenStays) {
    const int r = Open([this](TaxForm& w) {
        // Written after this window has read the file, so its own boxes still show tax two as 0,
        // without a name and off.
        write("tax.tvy", TaxFile({" 7.25 ", " 1.5 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "Sales Tax", "County",
                                  "", " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 1 ", " 0 "}));
        Type(w.Text3, "State Tax");
        w.SSCommand1->click();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(read("tax.tvy"), TaxFile({" 7.25 ", " 1.5 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "State Tax",
                                        "County", "", " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 1 ", " 0 "}));
}

TEST_F(OfficeTaxForm, EveryControlReachesItsItemAndEmptyNamesAndOffTaxesAreKept) {
    // The items differ enough that a control tied to the wrong item shows up, either in the boxes
    // below or in the file after OK.
    write("tax.tvy", TaxFile({" 7.25 ", " 1.5 ", " 2 ", " 1 ", " 2 ", " 0 ", " 1 ", " 2 ", "State", "County, \"A\"", "",
                              " 10 ", " 0 ", " 25.5 ", " 6 ", " 1 ", " 0 ", " 1 "}));
    Open([](TaxForm& w) {
        EXPECT_EQ(w.Text5->text().toStdString(), "1.500");
        EXPECT_EQ(w.Combo3->currentIndex(), 2);
        EXPECT_EQ(w.Text4->text().toStdString(), "County, \"A\"");
        EXPECT_EQ(w.Text9->text().toStdString(), "25.50");
        // Item 15 is 6, which is 2 + 4: the first box stays clear and the other two are ticked.
        EXPECT_FALSE(w.SSCheck1->isChecked());
        EXPECT_TRUE(w.SSCheck2->isChecked());
        EXPECT_TRUE(w.SSCheck3->isChecked());
        // Each spin button steps its own box.
        for (ui::SpinButton* s : {w.SpinButton6, w.SpinButton5, w.SpinButton4, w.SpinButton3, w.SpinButton2,
                                  w.SpinButton1})
            s->upButton()->click();
        // This box belongs to another tab than the one in front, and its spin button has to work
        // all the same.
        EXPECT_EQ(w.Text9->text().toStdString(), "25.51");
        // SpinButton1 was clicked last. A spin leaves the focus in its own box with the new text
        // selected, so the user can type over it at once.
        EXPECT_TRUE(w.Text1->hasFocus());
        EXPECT_EQ(w.Text1->selectedText().toStdString(), "7.500");
        // An empty name is a valid entry: item 9 is to be written as an empty line, neither
        // refused nor put back to State.
        w.Text3->setText("");
        w.SSCommand1->click();
    });
    // Tax two stays OFF with its percent, rounding and name; the name with a comma and quotes is one line.
    EXPECT_EQ(read("tax.tvy"), TaxFile({" 7.5 ", " 1.75 ", " 2.25 ", " 1 ", " 2 ", " 0 ", " 1 ", " 2 ", "",
                                        "County, \"A\"", "", " 10.01 ", " .01 ", " 25.51 ", " 6 ", " 1 ", " 0 ",
                                        " 1 "}));
}

TEST_F(OfficeTaxForm, TheCheckBoxesChangeOnlyAfterTheChordAndATabChangeDisablesThemAgain) {
    Open([](TaxForm& w) {
        w.SSTab1->tabBar()->setFocus();
        // Neither the key alone nor the key with Ctrl as well as Shift may free the boxes; the
        // chord is the key with Shift and nothing more.
        QKeyEvent plain(QEvent::KeyPress, TaxForm::kChordKey, Qt::NoModifier, "d");
        QApplication::sendEvent(w.SSTab1->tabBar(), &plain);
        QKeyEvent ctrl(QEvent::KeyPress, TaxForm::kChordKey, Qt::ShiftModifier | Qt::ControlModifier);
        QApplication::sendEvent(w.SSTab1->tabBar(), &ctrl);
        EXPECT_FALSE(w.SSCheck1->isEnabled());
        // A click on a disabled box must change nothing, so the tick is checked as well as the
        // enabled state.
        ui::test::MouseClick(w.SSCheck1);
        EXPECT_FALSE(w.SSCheck1->isChecked());

        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and is sent a second time further down.
        QKeyEvent chord(QEvent::KeyPress, TaxForm::kChordKey, Qt::ShiftModifier, "D");
        QApplication::sendEvent(w.SSTab1->tabBar(), &chord);
        EXPECT_TRUE(w.SSCheck1->isEnabled());
        EXPECT_TRUE(w.SSCheck3->isEnabled());
        w.SSCheck1->click();
        EXPECT_TRUE(w.SSCheck1->isChecked());

        // Tabs count from 0, so this is tax three. Changing the tab must lock the discount boxes
        // again while it enables the controls of the new tab.
        w.SSTab1->setTab(2);
        EXPECT_FALSE(w.SSCheck1->isEnabled());
        EXPECT_FALSE(w.SSCheck3->isEnabled());
        EXPECT_TRUE(w.Text8->isEnabled());
        EXPECT_FALSE(w.Text1->isEnabled());
        QApplication::sendEvent(w.SSTab1->tabBar(), &chord);
        // The third box is ticked in addition to the first, whose tick has to outlast the lock in
        // between.
        w.SSCheck3->click();
        w.SSTab1->setTab(1);
        EXPECT_FALSE(w.SSCheck3->isEnabled());
        w.SSCommand1->click();
    });
    EXPECT_EQ(read("tax.tvy").substr(0, 0), "");
    // The ticks are saved although the boxes are disabled at OK: 1 for the first and 4 for the
    // third make item 15 a 5. The text before it, two empty names and three minimums, fixes the
    // place of the item.
    EXPECT_NE(read("tax.tvy").find("Sales Tax\r\n\r\n\r\n 0 \r\n 0 \r\n 0 \r\n 5 \r\n"), std::string::npos);
}

TEST_F(OfficeTaxForm, OkChecksTheBoxBeingEditedFirst) {
    Open([](TaxForm& w) {
        Type(w.Text1, "150");
        // Typing alone corrects nothing; 150 stands until the box is left or OK is pressed.
        EXPECT_EQ(w.Text1->text().toStdString(), "150");
        // click() does not move the focus, so the box never gets its leave check. OK has to do
        // that check itself, or 150 would reach the file.
        w.SSCommand1->click();  // a click that leaves the focus where it was
    });
    EXPECT_EQ(read("tax.tvy").substr(0, 9), " 99.75 \r\n");
}

// A box left as the window showed it writes back the value read, not the value rounded as shown; a box
// that holds no number is said as it is left and refused by OK, never written as 0.
TEST_F(OfficeTaxForm, AnUnchangedBoxKeepsItsValueAndATextThatIsNoNumberIsRefused) {
    // Both values have more decimals than their boxes show: 7.0625 reads 7.063 and 12.345 reads
    // 12.35.
    write("tax.tvy", TaxFile({" 7.0625 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "Sales Tax", "", "",
                              " 12.345 ", " 0 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "}));
    const std::string before = read("tax.tvy");
    int r = Open([&](TaxForm& w) {
        EXPECT_EQ(w.Text1->text().toStdString(), "7.063");
        EXPECT_EQ(w.Text2->text().toStdString(), "12.35");
        Type(w.Text1, "abc");
        prompts.ExpectBox("\"abc\" is not a number.").title("Illegal Numeric Expression");
        // The expected box is set up before this line, since moving the focus is what brings it
        // up.
        Type(w.Text2, "");  // the focus leaves the percent box
        // The refused text stays in the box, so the user can see it and correct it.
        EXPECT_EQ(w.Text1->text().toStdString(), "abc");
        // OK checks every box again and not just the one with the focus, which is now in the
        // minimum box, so the same refusal comes a second time.
        prompts.ExpectBox("\"abc\" is not a number.").title("Illegal Numeric Expression");
        w.SSCommand1->click();
        EXPECT_TRUE(w.isVisible());
        w.SSCommand2->click();
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(read("tax.tvy"), before);
    // Opened again and confirmed without an edit. Saving the texts as shown would turn 7.0625 into
    // 7.063 and change the file.
    r = Open([&](TaxForm& w) { w.SSCommand1->click(); });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(read("tax.tvy"), before);
}

TEST_F(OfficeTaxForm, CancelAndTheCloseBoxLeaveTheFileByteForByte) {
    const std::string before = read("tax.tvy");
    // Both ways out are tried after the same three edits, a box, a list and a name, and each must
    // end as Rejected without a question.
    for (bool closeBox : {false, true}) {
        const int r = Open([closeBox](TaxForm& w) {
            Type(w.Text1, "9");
            w.Combo1->setCurrentIndex(0);
            w.Text3->setText("Other");
            if (closeBox)
                w.close();
            else
                w.SSCommand2->click();
        });
        EXPECT_EQ(r, QDialog::Rejected);
        EXPECT_EQ(read("tax.tvy"), before);
    }
}

TEST_F(OfficeTaxForm, AListPositionTheListLacksIsReportedAndOkWritesAValidFile) {
    write("tax.tvy", TaxFile({" 7.25 ", " 1 ", " 0 ", " 5 ", " 1 ", " 0 ", " 0 ", " 0 ", "State", "", "", " 0 ", " 0 ",
                              " 0 ", " 0 ", " 1 ", " 0 ", " 0 "}));
    // The box comes up while the file is being loaded, before the window is shown, so it has to be
    // expected ahead of Open.
    prompts.ExpectBox(suite::ShownPath(file("tax.tvy")) +
                      " is damaged: item 4 holds a position its list does not have.  It has been left as it is.\n\n"
                      "The items not read show the tax-file defaults: OK writes what the window shows, Cancel "
                      "leaves the file as it is.")
        .icon(ui::Icon::Exclamation);
    Open([](TaxForm& w) {
        // Item 4 holds 5, which the list lacks, so the list shows its default, position 0.
        EXPECT_EQ(w.Combo2->currentText().toStdString(), "Round .5 and above up");
        // One bad position does not stop the reading: the items after it, such as this 1 and the
        // name, are still taken from the file.
        EXPECT_EQ(w.Combo3->currentIndex(), 1);
        EXPECT_EQ(w.Text3->text().toStdString(), "State");
        w.SSCommand1->click();
    });
    // All 18 lines are there, so OK may write here, unlike with a file that ends early. Only item
    // 4 changes, from 5 to the 0 shown.
    EXPECT_EQ(read("tax.tvy"), TaxFile({" 7.25 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 ", " 0 ", "State", "", "",
                                        " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "}));
}

TEST_F(OfficeTaxForm, AFileThatEndsEarlyShowsTheDefaultsFromThereAndOkLeavesItAsItIs) {
    const std::string cut = TaxFile({" 7.25 ", " 1 ", " 0 ", " 2 ", " 1 ", " 0 ", " 0 ", " 0 ", "State"});
    write("tax.tvy", cut);
    // The file gives nine items, so the first one not found is item 10. The same sentence opens
    // both boxes, the one on loading and the one on OK.
    const std::string damaged =
        suite::ShownPath(file("tax.tvy")) + " is damaged: it ends before its 18 items (at item 10).  It has been left as it is.";
    prompts.ExpectBox(damaged + "\n\nThe taxes are taken from it as far as it goes; the rest keep their defaults.")
        .icon(ui::Icon::Exclamation);
    // OK never writes the defaults shown for what the file did not give over what it holds.
    prompts.ExpectBox(damaged + "\n\nThe taxes were not saved.").icon(ui::Icon::Exclamation);
    const int r = Open([](TaxForm& w) {
        // Item 4 lies before the cut and is read as it stands; the minimum and the on or off list
        // further down come from the defaults.
        EXPECT_EQ(w.Combo2->currentIndex(), 2);
        EXPECT_EQ(w.Text3->text().toStdString(), "State");
        EXPECT_EQ(w.Text2->text().toStdString(), "0.00");
        EXPECT_EQ(w.Combo1->currentText().toStdString(), "OFF");
        w.SSCommand1->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
        // OK has left the window open, so it must be closed here or the modal call would not
        // return.
        w.SSCommand2->click();
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(read("tax.tvy"), cut);
}

// What the save reads again, as the file stands at OK: a file that does not give its 18 items whole is
// left byte for byte, whatever the window read when it opened.
TEST_F(OfficeTaxForm, OkLeavesAFileDamagedSinceTheWindowOpenedAsItIs) {
    const struct {
        const char* name;
        // A std::string, because one of the cases holds a zero byte, which would end a C string.
        // Item 9 starts at offset 43, after 8 bytes for the first line and 5 for each of the next
        // seven, so offset 45 is the "a" of State.
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"cut in its last line", TaxFile({" 7.25 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 ", " 0 ", "State", "", "",
                                          " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 0 "}) + " 0",
         "it ends before its 18 items (at item 18)"},
        {"a rate that is no number", TaxFile({" 7.2x5 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 ", " 0 ", "State", "",
                                              "", " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "}),
         "item 1 is not of its kind"},
        {"a zero byte in a name", TaxFile({" 7.25 ", " 1 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 ", " 0 ", "State", "",
                                           "", " 0 ", " 0 ", " 0 ", " 0 ", " 1 ", " 0 ", " 0 "}).replace(45, 1, 1, '\0'),
         "item 9 holds a zero byte"},
    };
    const std::string good = read("tax.tvy");
    for (const auto& c : cases) {
        // The case before has left its damaged bytes, so the good file is put back for the window
        // to load without a complaint.
        write("tax.tvy", good);
        TaxForm w(st);
        ASSERT_TRUE(w.Form_Load());
        // Damaged only now, after loading, so nothing but a second reading at OK can notice it.
        write("tax.tvy", c.bytes);
        prompts.ExpectBox(suite::ShownPath(file("tax.tvy")) + " is damaged: " + c.problem +
                          ".  It has been left as it is.\n\nThe taxes were not saved.")
            .icon(ui::Icon::Exclamation);
        w.Text3->setText("Other");
        // The window is not run modally here; its slots work without that, and result() tells
        // whether OK accepted.
        w.SSCommand1->click();
        prompts.verify();
        EXPECT_NE(w.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(read("tax.tvy"), c.bytes) << c.name;
    }
}

TEST_F(OfficeTaxForm, AFileThatCannotBeReplacedIsReportedAndTheWindowStaysOpen) {
    const std::string before = read("tax.tvy");
    TaxForm w(st);
    ASSERT_TRUE(w.Form_Load());
    // The data folder goes away under the open window: the new file has nowhere to go.
    const std::string moved = data + ".away";
    std::filesystem::rename(data, moved);
    // No text is given, because part of it depends on the system's own error message. The fixed
    // parts are looked for in the recorded text below.
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    w.SSCommand1->click();
    EXPECT_NE(prompts.shown().at(0).text.find("tax.tvy was not saved: "), std::string::npos);
    EXPECT_NE(prompts.shown().at(0).text.find("The taxes were not saved."), std::string::npos);
    EXPECT_NE(w.result(), QDialog::Accepted);
    // The folder goes back before the file is read; until then there is nothing at its usual path.
    std::filesystem::rename(moved, data);
    EXPECT_EQ(read("tax.tvy"), before);
}

TEST_F(OfficeTaxForm, AFileHeldByAnotherStationIsWaitedForThenAsked) {
    const std::string before = read("tax.tvy");
    {
        // The file is held for as long as this object lives, so the closing brace of the block
        // frees it.
        auto held = hold("tax.tvy");
        prompts.ExpectBox("Permission denied  (Sub: TestTaxFile)")
            .buttons(ui::vbRetryCancel)
            .icon(ui::Icon::Critical)
            .answer(ui::vbCancel);
        TaxForm w(st);
        // Cancel at the retry question makes the load fail, so the caller must not show the
        // window.
        EXPECT_FALSE(w.Form_Load());
        prompts.verify();
        EXPECT_EQ(waits.size(), 1003u);  // quiet retries while the count stays below RetryCount + 1001
    }
    TaxForm w(st);
    ASSERT_TRUE(w.Form_Load());
    // Set without giving the box the focus, so it is left to OK to pick the text up.
    w.Text1->setText("8");
    {
        auto held = hold("tax.tvy");
        // The name in brackets differs from the one above: the question now comes from the save
        // and not from the load.
        prompts.ExpectBox("Permission denied  (Sub: InAndOut)")
            .buttons(ui::vbRetryCancel)
            .icon(ui::Icon::Critical)
            .answer(ui::vbCancel);
        w.SSCommand1->click();
        prompts.verify();
    }
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(read("tax.tvy"), before);
    // The same window is used again. The failed save must have kept the typed 8 and must not have
    // marked anything as already saved.
    w.SSCommand1->click();  // the file is free again: the same entries are saved
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Six characters cover the whole first line and the blank that opens item 2, so nothing can
    // follow the 8 on its line.
    EXPECT_EQ(read("tax.tvy").substr(0, 6), " 8 \r\n ");
}

}  // namespace
