// The receipt preferences, their second page, the store texts and the logo window, on a copy of the sample
// store: each box's leave check, what the lists store, the opening's copies rule, "&Cancel"'s question,
// and what "&OK / Save" puts into sysdef.tvy, Localdef.tvy and captions.tvy.
#include <gtest/gtest.h>

#include "common/damagedfile.h"

#include <QComboBox>

#include "office/setup/rcptinp2.h"
#include "office/setup/rcptinpt.h"
#include "office/setup/receiptsetup.h"
#include "office/core/settings.h"
#include "office/setup/tm88printer.h"
#include "office/setup/universe.h"
#include "platform/ui/colors.h"
#include "platform/ui/keys.h"
#include "tests/office/core/fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/store_template.h"

// Exercises the receipt setup at two levels. The first tests call the leave-check and list
// functions directly, with tables of typed text against the box text and cell value that must
// result. The fixture tests then drive real windows: bytes go into the settings files, are loaded
// into st, edited in the working copies (EditCells, EditCaptions) and checked in memory or on
// disk. Order matters there: Poke before ReadCells, ReadCells before Open, and expected prompts
// and modal windows queued before the click that raises them. The child entry holds a file open
// exclusively, playing a second station.
POS_TEST_CHILD(hold_captions) { return testsupport::HoldFileExclusively(args.at(0)); }

namespace {

// ---- the leave checks, without a window -------------------------------------------------------------

TEST(ReceiptBoxes, AFormatBoxTakesItsFirstLetterUpToItsHighest) {
    // The cell is the letter's distance from A, so "d" gives 3 and "h" gives 7. Anything outside A
    // to the highest letter falls back to A and 0: "E" is 4 where H is the highest but 0 where D
    // is. Spaces are not trimmed, so " b" is judged by its leading space and falls back too.
    const struct {
        const char* typed;
        char highest;
        const char* shown;
        int cell;
    } cases[] = {
        {"d", 'H', "D", 3}, {"z", 'H', "A", 0}, {"1", 'H', "A", 0}, {"", 'H', "A", 0}, {"   ", 'H', "A", 0},
        {" b", 'H', "A", 0}, {"h", 'H', "H", 7}, {"I", 'H', "A", 0}, {"Ex", 'H', "E", 4},
        {"E", 'D', "A", 0}, {"d", 'D', "D", 3}, {"\u00e9", 'H', "A", 0},
    };
    for (const auto& c : cases) {
        const office::BoxEntry e = office::FormatLetterCheck(c.typed, c.highest);
        EXPECT_EQ(e.text, c.shown) << c.typed;
        EXPECT_EQ(e.cell, c.cell) << c.typed;
    }
}

TEST(ReceiptBoxes, AStatementBoxTakesOneLetterOrNone) {
    // Here 0 means no letter, so letters count from 1: "A" is 1 and "Z" is 26, one more than the
    // same letter gives in a format box. Surrounding spaces are trimmed (" z " is taken as Z), and
    // more than one letter is refused whole instead of being cut to its first.
    const struct {
        const char* typed;
        const char* shown;
        int cell;
    } cases[] = {
        {"b", "B", 2}, {" z ", "Z", 26}, {"A", "A", 1}, {"None", "None", 0}, {"AB", "None", 0},
        {"5", "None", 0}, {"", "None", 0}, {"-", "None", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(office::StatementFileCheck(c.typed), (office::BoxEntry{c.shown, static_cast<uint8_t>(c.cell)}))
            << c.typed;
    }
}

TEST(ReceiptBoxes, ANumberBoxKeepsWhatLiesInItsRangeAndFallsBackOtherwise) {
    // The fallback belongs to the box: copies return to 1, the two feed boxes to 0. A value in
    // range keeps its typed text while the cell gets it rounded, halves going to the even
    // neighbour, so "2.5" stores 2 and "3.5" stores 4. The limits themselves are accepted: 20 and
    // 120 stay, 21 and 121 do not. "1000" and "9E9" show that numbers too large for a byte are
    // refused before they are narrowed.
    const struct {
        office::NumberBox box;
        const char* typed;
        const char* shown;
        int cell;
    } cases[] = {
        {office::kCopiesBox, "12", "12", 12}, {office::kCopiesBox, "99", "99", 99},
        {office::kCopiesBox, "100", "1", 1},  {office::kCopiesBox, "0", "1", 1},
        {office::kCopiesBox, "-5", "1", 1},   {office::kCopiesBox, "x", "1", 1},
        {office::kCopiesBox, "", "1", 1},     {office::kAdvanceBox, "21", "0", 0},
        {office::kAdvanceBox, "20", "20", 20}, {office::kAdvanceBox, "0", "0", 0},
        {office::kReverseBox, "120", "120", 120}, {office::kReverseBox, "121", "0", 0},
        {office::kReverseBox, "1000", "0", 0}, {office::kReverseBox, "9E9", "0", 0},
        {office::kReverseBox, "2.5", "2.5", 2}, {office::kReverseBox, "3.5", "3.5", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(office::NumberBoxCheck(c.typed, c.box), (office::BoxEntry{c.shown, static_cast<uint8_t>(c.cell)}))
            << c.typed << " in a box of " << c.box.low << " to " << c.box.high;
    }
}

TEST(ReceiptBoxes, TheDriverListStoresRowSixAsTheEpsonDriverWithTheStarFlag) {
    // Cell 73 holds the driver and cell 154 the star flag. The flag counts only beside driver 2,
    // where it turns row 2 into row 6; with driver 0 it changes nothing. A stored driver past the
    // end of the list, such as 7 or 200, gives -1, which is no selection.
    const struct {
        int driver, star, row;
    } shown[] = {{2, 1, 6}, {2, 0, 2}, {0, 0, 0}, {5, 0, 5}, {6, 0, 6}, {0, 1, 0}, {7, 0, -1}, {200, 1, -1}};
    for (const auto& c : shown) {
        // With 251 elements the 1-based cell numbers index the array directly; element 0 stays
        // unused.
        std::array<uint8_t, 251> cells{};
        cells[73] = static_cast<uint8_t>(c.driver);
        cells[154] = static_cast<uint8_t>(c.star);
        EXPECT_EQ(office::DriverRow(cells), c.row) << c.driver << "/" << c.star;
    }
    const struct {
        int row, driver, star;
    } stored[] = {{6, 2, 1}, {2, 2, 0}, {3, 3, 0}, {0, 0, 0}, {-1, 9, 1}};
    for (const auto& c : stored) {
        std::array<uint8_t, 251> cells{};
        // Both cells start at values no tested row would store together, so the result shows what
        // was written. Rows other than 6 must clear the flag, or a later read of driver 2 would
        // come back as row 6. Row -1 must leave 9 and 1 untouched.
        cells[73] = 9;
        cells[154] = 1;
        office::StoreDriverRow(cells, c.row);
        EXPECT_EQ(cells[73], c.driver) << c.row;
        EXPECT_EQ(cells[154], c.star) << c.row;
    }
    std::array<uint8_t, 251> cells{};
    // Cut rows end at 14, so 15 reads as no selection. Storing -1 then keeps the 15, which is how
    // an unknown value survives a save.
    cells[61] = 15;
    EXPECT_EQ(office::CutRow(cells), -1);
    office::StoreCutRow(cells, -1);
    EXPECT_EQ(cells[61], 15);
    office::StoreCutRow(cells, 14);
    EXPECT_EQ(office::CutRow(cells), 14);
    EXPECT_EQ(office::CutMethodCaptions()[3], std::string("Esc + P + 0 (Citizen ful cut)"));
    EXPECT_EQ(office::DriverCaptions()[6], std::string("Star TSP212 or TSP242 (Windows 2000, xp)"));
}

TEST(ReceiptBoxes, TheLogoLinesKeepZeroToThirtyAndRoundHalvesToEven) {
    // This box refuses less than the number boxes do: text that is no number stays as typed, and
    // only its leading number is stored, so "7 lines" gives 7 and "abc" gives 0. A number outside
    // 0 to 30 is replaced by "0", and an empty box stays empty while its cell is 0.
    const struct {
        const char* typed;
        const char* shown;
        int cell;
    } cases[] = {{"31", "0", 0}, {"30", "30", 30}, {"2.5", "2.5", 2}, {"3.5", "3.5", 4}, {"-1", "0", 0},
                 {"abc", "abc", 0}, {"7 lines", "7 lines", 7}, {"", "", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(office::LogoAdvanceCheck(c.typed), c.shown) << c.typed;
        EXPECT_EQ(office::LogoAdvanceValue(c.typed), c.cell) << c.typed;
    }
}

// ---- the windows on the sample store ----------------------------------------------------------------

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

// Types into a box and leaves it for the next control, as a person would.
void Leave(QLineEdit* box, const std::string& typed) {
    // Setting the text alone does not run the leave check; the focus must be in the box first and
    // then move on. The box therefore has to be on the page now showing, which is why tests call
    // setTab before this.
    box->setFocus();
    box->setText(QString::fromStdString(typed));
    ui::TabFocus(1);
}

// Gives each test its own copy of the sample store in app, with helpers that work on the files'
// raw bytes and one that opens the receipt window without blocking. The modal script answers
// windows that do block the click that opened them.
class ReceiptSetup : public OfficeTest {
protected:
    ui::test::ModalScript modals;

    void SetUp() override {
        OfficeTest::SetUp();
        // The directory is emptied first so that nothing the base fixture put there mixes with the
        // sample store.
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::Sample, app);
        st.Station.MessageTitle = "Selvo\u00ae Point-of-Sale Office";
    }
    // A cell as both files hold it (the station's file wins for cells 50 to 250).
    void Poke(int64_t position, uint8_t value) {
        for (const char* name : {"sysdef.tvy", "Localdef.tvy"}) {
            std::string bytes = read(name);
            // Positions count from 1 and string offsets from 0, so cell 62 is byte 61. The file's
            // length does not change. The state in memory is not touched, so ReadCells must follow
            // before a window can show the new value.
            bytes[static_cast<size_t>(position - 1)] = static_cast<char>(value);
            write(name, bytes);
        }
    }
    uint8_t Byte(const char* name, int64_t position) const {
        return static_cast<uint8_t>(read(name)[static_cast<size_t>(position - 1)]);
    }
    // Loads the cells from disk into st. The assertion ends only this helper when it fails, not
    // the test that called it.
    void ReadCells() { ASSERT_TRUE(office::GetSystemDefaults(st, 0)); }
    // The receipt window, shown and active.
    std::unique_ptr<rcptinpt> Open() {
        auto w = std::make_unique<rcptinpt>(st);
        // The window is shown without a modal loop, so the test goes on running while it is open.
        // It must be active for focus changes, and with them the leave checks, to work.
        EXPECT_TRUE(ui::ShowActive(*w));
        return w;
    }
};

// The zero is corrected in the live cell as well as in the box. If only the working copy became 1,
// the two would differ and Cancel would ask about a change nobody made. Leaving Text8 with the 12
// it already held must not count as a change either.
TEST_F(ReceiptSetup, ACopiesCellOfZeroShowsOneAndCancelClosesWithoutAsking) {
    Poke(62, 0);
    Poke(88, 12);
    ReadCells();
    auto w = Open();
    EXPECT_EQ(w->windowTitle().toStdString(), "Receipt Preferences");
    EXPECT_EQ(w->SSTab1->tab(), 1);
    const char* pages[] = {"Universal Settings", "POS (Tape) Printer ", "Tractor Fed ", "Laser/Ink Jet "};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(w->SSTab1->tabCaption(p), pages[p]);
    EXPECT_EQ(Text(w->Text4), "1");
    EXPECT_EQ(st.Settings.Cells[62], 1);  // the live cell too
    w->SSTab1->setTab(2);
    EXPECT_EQ(Text(w->Text8), "12");
    Leave(w->Text8, "12");
    EXPECT_EQ(st.Settings.EditCells[88], 12);
    ui::Click(w->vaBtn1[1]);  // no question
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(ReceiptSetup, EachBoxIsCheckedWhenItIsLeft) {
    ReadCells();
    auto w = Open();
    // "D" is stored as 3 here, while the "B" left in Text3 below is stored as 2, because that box
    // keeps 0 for no letter.
    Leave(w->Text2, "d");
    EXPECT_EQ(Text(w->Text2), "D");
    EXPECT_EQ(st.Settings.EditCells[54], 3);
    Leave(w->Text3, "b");
    EXPECT_EQ(Text(w->Text3), "B");
    EXPECT_EQ(st.Settings.EditCells[71], 2);
    Leave(w->Text4, "100");
    EXPECT_EQ(Text(w->Text4), "1");
    Leave(w->Text5, "21");
    EXPECT_EQ(Text(w->Text5), "0");
    w->SSTab1->setTab(2);
    Leave(w->Text6, "E");  // the tractor-fed layouts know A to D
    EXPECT_EQ(Text(w->Text6), "A");
    // 120 is stored first so that the 0 after typing 121 is shown to overwrite an accepted value,
    // not just to be the cell's starting state.
    Leave(w->Text10, "120");
    EXPECT_EQ(st.Settings.EditCells[78], 120);
    Leave(w->Text10, "121");
    EXPECT_EQ(Text(w->Text10), "0");
    EXPECT_EQ(st.Settings.EditCells[78], 0);
    w->SSTab1->setTab(0);
    // The 45 characters typed are cut to 38, in the box and in the working copy. Text1 counts from
    // 0 and the captions from 1, so box 0 belongs to caption 1.
    Leave(w->Text1[0], std::string(40, 'x') + "abcde");
    EXPECT_EQ(Text(w->Text1[0]), std::string(38, 'x'));
    EXPECT_EQ(st.Settings.EditCaptions[1], std::string(38, 'x'));
}

TEST_F(ReceiptSetup, ContinuousPaperDisablesSkippingPerforationsWithoutClearingIt) {
    Poke(98, 1);
    ReadCells();
    auto w = Open();
    w->SSTab1->setTab(2);
    EXPECT_TRUE(w->Check2->isChecked());
    EXPECT_TRUE(w->Check2->isEnabled());
    // The button's index is the value stored in cell 79. Choosing 3 only disables Check2: its tick
    // and cell 98 stay at 1, so the setting is back as it was when another paper choice enables
    // the box again.
    w->Option9[3]->click();
    EXPECT_EQ(w->Option9[3]->text().toStdString(), "&Continuous (Ignor Perferations)");
    EXPECT_EQ(st.Settings.EditCells[79], 3);
    EXPECT_FALSE(w->Check2->isEnabled());
    EXPECT_TRUE(w->Check2->isChecked());
    EXPECT_EQ(st.Settings.EditCells[98], 1);
    w->Option9[1]->click();
    EXPECT_TRUE(w->Check2->isEnabled());
    // Enter in a check box toggles it, and the toggle writes its cell.
    w->Check2->setFocus();
    ui::SendKeys("~");
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_EQ(st.Settings.EditCells[98], 0);
    // Enter must stop at the check box; passed on to a default button, it could have closed the
    // window.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ReceiptSetup, DriverRowSixIsSavedAsTwoAndOneAndReopensOnRowSix) {
    ReadCells();
    {
        // The inner block destroys the first window before the files are read into a second state,
        // so the rows seen later can come only from what was saved.
        auto w = Open();
        EXPECT_EQ(w->Combo1->currentIndex(), 0);
        w->Combo1->setCurrentIndex(6);
        w->Combo2->setCurrentIndex(9);
        ui::Click(w->vaBtn1[0]);
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    for (const char* file : {"sysdef.tvy", "Localdef.tvy"}) {
        EXPECT_EQ(Byte(file, 73), 2) << file;
        EXPECT_EQ(Byte(file, 154), 1) << file;
        EXPECT_EQ(Byte(file, 61), 9) << file;
    }
    OfficeState again;
    Prepare(again);
    ASSERT_TRUE(office::GetSystemDefaults(again, 0));
    rcptinpt w(again);
    EXPECT_EQ(w.Combo1->currentIndex(), 6);
    EXPECT_EQ(w.Combo1->currentText().toStdString(), "Star TSP212 or TSP242 (Windows 2000, xp)");
    // With the flag cleared on disk and driver 2 left in place, the same pair of cells reads as
    // row 2.
    Poke(154, 0);
    ASSERT_TRUE(office::GetSystemDefaults(again, 0));
    rcptinpt plain(again);
    EXPECT_EQ(plain.Combo1->currentIndex(), 2);
}

TEST_F(ReceiptSetup, AStoredValueOutsideItsListShowsNoEntryAndIsSavedBackUnchanged) {
    // Each value lies past its list: 20 among the cut methods, 9 among the drivers, 7 among four
    // option buttons. Nothing is selected, and saving with no selection must not replace the
    // stored value with the first entry.
    Poke(61, 20);
    Poke(73, 9);
    Poke(79, 7);
    ReadCells();
    auto w = Open();
    EXPECT_EQ(w->Combo2->currentIndex(), -1);
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(w->Option9[static_cast<size_t>(i)]->isChecked());
    ui::Click(w->vaBtn1[0]);
    EXPECT_EQ(Byte("Localdef.tvy", 61), 20);
    EXPECT_EQ(Byte("Localdef.tvy", 73), 9);
    EXPECT_EQ(Byte("Localdef.tvy", 79), 7);
}

TEST_F(ReceiptSetup, CancelAsksOnlyWhenAWorkingCopyChanged) {
    ReadCells();
    auto w = Open();
    // A changed list leaves the working copies alone, so Cancel sees no difference and closes
    // without a prompt. A changed caption does reach EditCaptions when its box is left, and then
    // the question comes.
    w->Combo2->setCurrentIndex(5);  // the lists are read by "&OK / Save" alone
    ui::Click(w->vaBtn1[1]);
    EXPECT_FALSE(w->isVisible());

    w = Open();
    w->SSTab1->setTab(0);
    Leave(w->Text1[1], "New heading");
    prompts.ExpectBox("Your changes will be lost.   Select OK to abandon your changes.")
        .title("Selvo\u00ae Point-of-Sale Office")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKCancel)
        .answer(ui::vbCancel);
    ui::Click(w->vaBtn1[1]);
    EXPECT_TRUE(w->isVisible());
    // Answering Cancel keeps both the window and the edit, so the second click asks again.
    // Answering OK closes it, and the live caption never receives the new text.
    EXPECT_EQ(st.Settings.EditCaptions[2], "New heading");
    prompts.ExpectBox("Your changes will be lost.   Select OK to abandon your changes.").answer(ui::vbOK);
    ui::Click(w->vaBtn1[1]);
    EXPECT_FALSE(w->isVisible());
    EXPECT_NE(st.Settings.Captions[2], "New heading");
}

TEST_F(ReceiptSetup, SavingWithoutCaptionsFileCreatesItsNineLines) {
    std::filesystem::remove(file("captions.tvy"));
    ReadCells();
    // With no file to read, the window takes its captions from memory. Saving then writes nine
    // lines: this one, the edited second, and seven empty ones, each with its own line break.
    st.Settings.Captions[1] = "Kept from before";
    auto w = Open();
    EXPECT_EQ(Text(w->Text1[0]), "Kept from before");
    w->SSTab1->setTab(0);
    Leave(w->Text1[1], "Corner Shop");
    ui::Click(w->vaBtn1[0]);
    EXPECT_EQ(read("captions.tvy"), "Kept from before\r\nCorner Shop\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(st.Settings.Captions[2], "Corner Shop");
}

// Another station saves caption three while the window is open: OK writes only the caption changed here.
TEST_F(ReceiptSetup, AnotherStationsCaptionSavedWhileTheWindowIsOpenStays) {
    write("captions.tvy", "One\r\nTwo\r\nThree\r\nFour\r\nFive\r\nSix\r\nSeven\r\nEight\r\nNine\r\n");
    ReadCells();
    auto w = Open();
    w->SSTab1->setTab(0);
    Leave(w->Text1[1], "Corner Shop");
    // The file changes after the window has read it. OK has to read it again and replace line two
    // alone; writing back all nine captions from when it opened would restore "Three". The live
    // captions take over the other station's line as well.
    write("captions.tvy", "One\r\nTwo\r\nOpen Sundays\r\nFour\r\nFive\r\nSix\r\nSeven\r\nEight\r\nNine\r\n");
    ui::Click(w->vaBtn1[0]);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(read("captions.tvy"), "One\r\nCorner Shop\r\nOpen Sundays\r\nFour\r\nFive\r\nSix\r\nSeven\r\nEight\r\nNine\r\n");
    EXPECT_EQ(st.Settings.Captions[3], "Open Sundays");
}

// A file short of its lines shows what it gives and the rest from memory; OK never writes them over it.
TEST_F(ReceiptSetup, AFiveLineCaptionsFileKeepsLinesSixToNineFromMemoryAndOkLeavesItAsItIs) {
    const std::string five = "One\r\nTwo\r\nThree\r\nFour\r\nFive\r\n";
    write("captions.tvy", five);
    ReadCells();
    // Distinct texts in memory show where each caption came from: "Four" and "Five" are from the
    // file, "Old 6" to "Old 9" filled in for the lines it lacks.
    for (size_t i = 1; i <= 9; ++i) st.Settings.Captions[i] = "Old " + std::to_string(i);
    auto w = Open();  // no message
    EXPECT_EQ(Text(w->Text1[3]), "Four");
    EXPECT_EQ(st.Settings.EditCaptions[5], "Five");
    EXPECT_EQ(st.Settings.EditCaptions[6], "Old 6");
    EXPECT_EQ(st.Settings.EditCaptions[9], "Old 9");
    w->SSTab1->setTab(0);
    Leave(w->Text1[1], "Corner Shop");
    // Three kinds of damage are tried in turn: too few lines, a ninth line without its line break,
    // and a zero byte inside line seven. The zero byte is added as a one-character string because
    // a literal would end at it.
    for (const std::string& damaged : {five, five + "Six\r\nSeven\r\nEight\r\nNi", five + "Six\r\nSev" + std::string(1, '\0') + "n\r\nEight\r\nNine\r\n"}) {
        write("captions.tvy", damaged);
        // The cases are told apart by their last character: the cut-short text ends in "Ni", while
        // the other two end in a line feed.
        const char* problem = damaged == five ? "it holds 5 lines of 9"
                              : damaged.back() == 'i' ? "its line 9 is cut short (it ends without its line break)"
                                                      : "line 7 holds a zero byte";
        prompts.ExpectBox(suite::ShownPath(file("captions.tvy")) + " is damaged: " + problem +
                          ".  It has been left as it is.\n\nThe receipt captions were not saved.")
            .icon(ui::Icon::Exclamation);
        // A refused save leaves the window open with its edit, so the same window can press OK
        // again for the next damaged file. The bytes must be identical afterwards, with no repair
        // or partial write.
        ui::Click(w->vaBtn1[0]);
        prompts.verify();
        EXPECT_EQ(read("captions.tvy"), damaged);
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(ReceiptSetup, CaptionsHeldByAnotherStationAreRetriedThenLeftAsTheyWere) {
    ReadCells();
    const std::string before = read("captions.tvy");
    auto w = Open();
    w->SSTab1->setTab(0);
    Leave(w->Text1[0], "Corner Shop");
    testsupport::Child other("hold_captions", {file("captions.tvy")});
    // Waiting for "held" makes sure the child has the file before OK is clicked; otherwise the
    // save might get in first and no prompt would appear.
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox("Permission denied  (Sub: InInvoiceLines)")
        .title("Selvo\u00ae Point-of-Sale Office")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    ui::Click(w->vaBtn1[0]);
    EXPECT_EQ(waits.size(), 1002u);  // quiet retries while the count of failures stays below RetryCount + 1000
    EXPECT_EQ(read("captions.tvy"), before);
    EXPECT_TRUE(w->isVisible());  // OK can try again
    other.writeLine("done");
    // The second OK must wait for this answer, since until then the child may still have the file.
    EXPECT_EQ(other.readLine(), "released");
    ui::Click(w->vaBtn1[0]);
    EXPECT_FALSE(w->isVisible());
    // Thirteen characters are the eleven of "Corner Shop" and its line break, so the first line is
    // compared whole.
    EXPECT_EQ(read("captions.tvy").substr(0, 13), "Corner Shop\r\n");
    EXPECT_EQ(other.wait(), 0);
}

// ---- page two, the store texts, the logo -------------------------------------------------------------

TEST_F(ReceiptSetup, PageTwoShowsTheBoxesOfEachPrinterType) {
    ReadCells();
    auto w = Open();
    // One row for each printer type: its button, the heading and its colour, and the number of
    // boxes shown. Button n belongs to tab n + 1, because tab 0 holds the universal settings, and
    // the same n arrives in ModeWord.
    const struct {
        int button;
        const char* heading;
        long colour;
        int boxes;
    } types[] = {{0, "POS (Tape) Printer", ui::RGB(64, 0, 0), 20},
                 {1, "Tractor Fed Printer (DMP)", ui::RGB(0, 64, 0), 18},
                 {2, "Laser / Ink Jet Printer (Single Sheets)", ui::RGB(0, 0, 255), 19}};
    for (const auto& t : types) {
        w->SSTab1->setTab(t.button + 1);
        // The handler is queued first because the click on vaBtn2 does not return until page two
        // closes. It must therefore close the window itself, here through Command1[0]. The receipt
        // window's own OK and Cancel are disabled for that time and enabled again afterwards.
        modals.Expect("rcptinp2", [&](QDialog& d) {
            auto& p = static_cast<rcptinp2&>(d);
            EXPECT_FALSE(w->vaBtn1[0]->isEnabled());
            EXPECT_FALSE(w->vaBtn1[1]->isEnabled());
            EXPECT_EQ(p.Label1->text().toStdString(), t.heading);
            EXPECT_NE(p.Label1->styleSheet().indexOf(ui::ToQColor(t.colour).name()), -1);
            EXPECT_EQ(p.shownBoxes(), t.boxes);
            EXPECT_EQ(p.SSCheck1[16]->isVisibleTo(&p), t.button == 2);
            EXPECT_EQ(p.SSCheck1[16]->text().toStdString(), "Place L&ogo on Receipt");
            EXPECT_FALSE(p.Command1[1]->isVisibleTo(&p));  // driver row 0
            ui::Click(p.Command1[0]);
        });
        ui::Click(w->vaBtn2[static_cast<size_t>(t.button)]);
        modals.verify();
        EXPECT_EQ(st.FormArgs.ModeWord, t.button);
        EXPECT_TRUE(w->vaBtn1[0]->isEnabled());
    }
}

TEST_F(ReceiptSetup, PageTwoWritesTheWorkingCopyAndCancelThenAsks) {
    ReadCells();
    auto w = Open();
    // Page two goes by the row now selected in the list, not by the saved driver: its logo button
    // appears for row 6 though the cells in the files still hold row 0.
    w->Combo1->setCurrentIndex(6);  // chosen, not saved
    modals.Expect("rcptinp2", [](QDialog& d) {
        auto& p = static_cast<rcptinp2&>(d);
        EXPECT_TRUE(p.Command1[1]->isVisibleTo(&p));
        EXPECT_EQ(p.Command1[1]->text().toStdString(), "Logo and Heading");
        EXPECT_EQ(p.SSCheck1[20]->text().toStdString(), "Set Printwidth to 42 Columns (Default is 40)");
        ui::Click(p.SSCheck1[20]);
        p.SSCheck1[3]->setFocus();
        ui::SendKeys("~");  // Enter toggles
        EXPECT_TRUE(p.SSCheck1[3]->isChecked());
        EXPECT_TRUE(p.isVisible());
        p.close();  // the title bar writes back as "Close" does
    });
    ui::Click(w->vaBtn2[0]);
    modals.verify();
    EXPECT_EQ(st.Settings.EditCells[150], 1);
    EXPECT_EQ(st.Settings.EditCells[52], 1);
    EXPECT_EQ(st.Settings.EditCells[126], 0);  // hidden for the tape printer: not written
    // Page two changes the working copy alone. The live cell staying 0 is what makes Cancel find a
    // difference and ask.
    EXPECT_EQ(st.Settings.Cells[150], 0);
    prompts.ExpectBox("Your changes will be lost.   Select OK to abandon your changes.").answer(ui::vbOK);
    ui::Click(w->vaBtn1[1]);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ReceiptSetup, TheStoreTextsAreCutWhenLeftAndAnEmptyLineIsWrittenEmpty) {
    ReadCells();
    auto w = Open();
    w->SSTab1->setTab(0);
    modals.Expect("Universe", [](QDialog& d) {
        auto& u = static_cast<Universe&>(d);
        EXPECT_EQ(u.windowTitle().toStdString(), "Universal Receipt Settings");
        EXPECT_EQ(Text(u.Text1[2]), "OPEN TRANSACTION");
        // Box n here edits caption n + 5, so the first box is caption five and the cleared third
        // box is caption seven. The limits differ by box: the first keeps 78 characters and the
        // fourth 38.
        Leave(u.Text1[0], std::string(90, 'i'));
        EXPECT_EQ(Text(u.Text1[0]), std::string(78, 'i'));
        Leave(u.Text1[3], std::string(90, 'b'));
        EXPECT_EQ(Text(u.Text1[3]), std::string(38, 'b'));
        Leave(u.Text1[2], "");
        ui::Click(u.vaBtn1);
    });
    ui::Click(w->vaBtn2[3]);
    modals.verify();
    EXPECT_EQ(st.Settings.EditCaptions[5], std::string(78, 'i'));
    EXPECT_EQ(st.Settings.EditCaptions[7], "");
    ui::Click(w->vaBtn1[0]);
    const std::string captions = read("captions.tvy");
    // Compares the first eight lines and leaves the ninth out. The search starts three characters
    // from the end, which skips the file's final line break and finds the one closing line eight;
    // adding 2 keeps that break in the comparison. The empty caption seven must still take up a
    // line, or caption eight would move up into its place.
    EXPECT_EQ(captions.substr(0, captions.rfind("\r\n", captions.size() - 3) + 2),
              "Maple Street Goods\r\n418 Maple Street\r\nSpringfield, IL 62701\r\n(217) 555-0142\r\n" +
                  std::string(78, 'i') + "\r\n\r\n\r\n" + std::string(38, 'b') + "\r\n");
}

TEST_F(ReceiptSetup, TheLogoWindowKeepsItsChoicesInTheWorkingCopy) {
    ReadCells();
    auto w = Open();
    w->Combo1->setCurrentIndex(2);
    // Runs one visit to the logo window. Two modal windows are queued in the order they open: page
    // two, then the logo window raised from inside page two's handler. The act passed in must
    // close the logo window, or control never returns to page two, which then closes itself.
    auto logo = [&](const std::function<void(TM88Printer&)>& act) {
        modals.Expect("rcptinp2", [](QDialog& d) {
            auto& p = static_cast<rcptinp2&>(d);
            ui::Click(p.Command1[1]);
            EXPECT_TRUE(p.isVisible());  // stays open under the logo window
            ui::Click(p.Command1[0]);
        });
        modals.Expect("TM88Printer", [&](QDialog& d) { act(static_cast<TM88Printer&>(d)); });
        ui::Click(w->vaBtn2[0]);
        modals.verify();
    };
    logo([](TM88Printer& t) {
        EXPECT_EQ(t.windowTitle().toStdString(), "Logo and Heading");
        EXPECT_EQ(t.Check1[1]->text().toStdString(), "Place Logo On Receipt (\\dorvan32\\images\\poslogo.bmp)");
        EXPECT_FALSE(t.Check1[0]->isChecked());
        EXPECT_FALSE(t.Check1[1]->isChecked());
        EXPECT_EQ(Text(t.Text1), "0");
        Leave(t.Text1, "31");
        EXPECT_EQ(Text(t.Text1), "0");
        // A half goes to the even neighbour: 2.5 is stored as 2 here, and 3.5 on the second visit
        // as 4.
        t.Text1->setText("2.5");
        ui::Click(t.Check1[0]);
        ui::Click(t.Check1[1]);
        ui::Click(t.Command1);
    });
    EXPECT_EQ(st.Settings.EditCells[151], 1);
    EXPECT_EQ(st.Settings.EditCells[152], 1);
    EXPECT_EQ(st.Settings.EditCells[153], 2);
    logo([](TM88Printer& t) {
        // The tick comes from the working copy, since nothing has been saved between the two
        // visits.
        EXPECT_TRUE(t.Check1[1]->isChecked());
        t.Text1->setText("3.5");
        t.close();  // no cancel: the title bar keeps the choices too
    });
    EXPECT_EQ(st.Settings.EditCells[153], 4);
    ui::Click(w->vaBtn1[0]);
    // The logo cells reach the disk only with the receipt window's OK, which writes the station's
    // file and the shared one; one cell is looked up in each.
    EXPECT_EQ(Byte("Localdef.tvy", 152), 1);
    EXPECT_EQ(Byte("sysdef.tvy", 153), 4);
}

}  // namespace
