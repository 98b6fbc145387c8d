// The grid display preferences: griddefs.tvy read at start-up and written at the close, the look the
// grid takes from them, the preference windows, and a damaged file kept as it is.
#include <gtest/gtest.h>

#include "office/dbwindow/gridprefs.h"
#include "platform/ui/colors.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/support.h"

namespace {

// The file's form: fourteen lines, each a number with a space on both sides and a CR LF. The first
// six are the print gridlines, colour mode and font size, then the same three for the screen. Six
// colours follow, background before text, for the headings, the even rows and the odd rows; the
// Yes/No style and the remembered widths come last.
const char* const kDefaultsFile =
    " 1 \r\n 0 \r\n 10 \r\n 1 \r\n 0 \r\n 8 \r\n 8421440 \r\n 16777215 \r\n 8454016 \r\n 0 \r\n 12713921 \r\n 0 \r\n"
    " 1 \r\n 0 \r\n";

class Prefs : public GridTest {
protected:
    std::string defs() const { return app + "/griddefs.tvy"; }
    void SetUp() override {
        GridTest::SetUp();
        // The record is blanked so that what a test finds in it was put there by InGridDefs or by
        // the test itself.
        st.GridPrefs = GridPrefsRecord{};  // as at program start
    }
};

TEST_F(Prefs, WithNoFileTheGridTakesTheDefaultsAndTheFirstCloseWritesThem) {
    office::InGridDefs(st);
    auto w = Open(0);
    const ui::GridLook& look = w->TDBGrid1->look();
    EXPECT_TRUE(look.AlternatingRows);
    // Colours are kept as one number with red in the lowest byte: 8454016 is 0x80FF80, and
    // 8421440, the heading background below, is 0x808040, so red 64, green 128, blue 128.
    EXPECT_EQ(ui::ToQColor(look.EvenBack), QColor(128, 255, 128));
    EXPECT_EQ(ui::ToQColor(look.OddBack), QColor(193, 255, 193));
    EXPECT_EQ(look.EvenFore, 0);
    EXPECT_EQ(look.OddFore, 0);
    EXPECT_EQ(look.FontSize, 8);
    // The size has to reach the widget's own font as well as the look.
    EXPECT_EQ(w->TDBGrid1->font().pointSize(), 8);
    EXPECT_TRUE(look.Dividers);
    EXPECT_EQ(ui::ToQColor(look.HeadBack), QColor(64, 128, 128));
    EXPECT_EQ(ui::ToQColor(look.HeadFore), QColor(255, 255, 255));
    EXPECT_EQ(st.GridPrefs.RememberWidths, 0);
    // The Boolean columns show "Yes/No".
    EXPECT_EQ(w->TDBGrid1->columnFormat(w->TDBGrid1->columnOf("Promotional O/R")), "Yes/No");
    // The unload writes the file, so it has to come before the bytes are read.
    w->Form_Unload();
    EXPECT_EQ(testsupport::ReadBytes(defs()), kDefaultsFile);
    EXPECT_TRUE(prompts.shown().empty());
}

// The two font sizes and the six colours all differ, so a reader or writer that swapped two of
// them would fail here.
TEST_F(Prefs, EachLineIsReadIntoItsOwnPreferenceAndWrittenBackToItsLine) {
    // No line holds its default, and no two lines the same value.
    const char* const file = " 0 \r\n 1 \r\n 12 \r\n 0 \r\n 2 \r\n 14 \r\n 111 \r\n 222 \r\n 333 \r\n 444 \r\n"
                             " 555 \r\n 666 \r\n 0 \r\n 1 \r\n";
    testsupport::WriteBytes(defs(), file);
    office::InGridDefs(st);
    const GridPrefsRecord& g = st.GridPrefs;
    EXPECT_EQ(g.PrintGridlines, 0);
    EXPECT_EQ(g.PrintColourMode, 1);
    EXPECT_EQ(g.PrintFontSize, 12);
    EXPECT_EQ(g.ShowGridlines, 0);
    EXPECT_EQ(g.ScreenColourMode, 2);
    EXPECT_EQ(g.ScreenFontSize, 14);
    EXPECT_EQ(g.HeadingBackColour, 111);
    EXPECT_EQ(g.HeadingTextColour, 222);
    EXPECT_EQ(g.EvenRowBackColour, 333);
    EXPECT_EQ(g.EvenRowTextColour, 444);
    EXPECT_EQ(g.OddRowBackColour, 555);
    EXPECT_EQ(g.OddRowTextColour, 666);
    EXPECT_EQ(g.YesNoStyle, 0);
    EXPECT_EQ(g.RememberWidths, 1);
    // With the file gone, the bytes compared below can only come from OutGridDefs and not from the
    // text laid above.
    std::filesystem::remove(defs());
    office::OutGridDefs(st);
    EXPECT_EQ(testsupport::ReadBytes(defs()), file);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Prefs, ADamagedFileGivesTheDefaultsOneReportAndIsLeftAsItIs) {
    const char* const damaged[] = {
        // Thirteen lines, and a value above 32767.
        " 1 \r\n 0 \r\n 12 \r\n 1 \r\n 1 \r\n 14 \r\n 255 \r\n 0 \r\n 255 \r\n 0 \r\n 255 \r\n 0 \r\n 0 \r\n",
        " 1 \r\n 0 \r\n 99999 \r\n 1 \r\n 1 \r\n 14 \r\n 255 \r\n 0 \r\n 255 \r\n 0 \r\n 255 \r\n 0 \r\n 0 \r\n 1 \r\n",
    };
    for (const char* file : damaged) {
        SCOPED_TRACE(file);
        testsupport::WriteBytes(defs(), file);
        // Blanked again on each pass, or the defaults from the first file would still be there to
        // satisfy the check for the second.
        st.GridPrefs = GridPrefsRecord{};
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        office::InGridDefs(st);
        GridPrefsRecord defaults{};
        office::GridDefaults(defaults);
        // The whole record is compared: the lines that do read well, such as the screen font size
        // 14, are dropped along with the bad one.
        EXPECT_EQ(st.GridPrefs, defaults);
        // Two windows on different tables are opened and closed, and neither close may write over
        // the damaged file.
        Open(0)->Form_Unload();
        Open(3)->Form_Unload();
        EXPECT_EQ(testsupport::ReadBytes(defs()), file);
    }
    // One box for each of the two files, so opening and closing the windows added none.
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_NE(prompts.shown()[0].text.find("griddefs.tvy is damaged"), std::string::npos);

    // A preference changed in this run is written over it.
    auto w = Open(0);
    w->viewarray[4]->trigger();  // "&Yes/No Style " off
    w->Form_Unload();
    // The first 16 bytes are three lines of 5, 5 and 6 bytes. The third now holds the default 10
    // where the damaged file had 99999.
    EXPECT_EQ(testsupport::ReadBytes(defs()).substr(0, 16), " 1 \r\n 0 \r\n 10 \r\n");
}

TEST_F(Prefs, ResetDefaultsThenCancelKeepsTheDefaultsButTheFourRowColours) {
    office::InGridDefs(st);
    GridPrefsRecord& g = st.GridPrefs;
    g.ScreenFontSize = 12;
    g.HeadingBackColour = 255;
    g.EvenRowBackColour = 1;
    g.OddRowBackColour = 2;
    g.EvenRowTextColour = 3;
    g.OddRowTextColour = 4;
    gridpref p(st);
    // The option buttons stand for font sizes: index 0 is 8, 2 is 12 and 3 is 14.
    EXPECT_TRUE(p.Option2[2]->isChecked());
    // The reset goes straight into the shared record, before any save.
    p.Command3_Click();
    EXPECT_EQ(g.ScreenFontSize, 8);
    EXPECT_TRUE(p.Option2[0]->isChecked());
    // Cancel puts back only the row colours held before the window opened, 1 to 4 here; the font
    // size and heading colour stay reset.
    p.Command2_Click();
    EXPECT_EQ(g.ScreenFontSize, 8);
    EXPECT_EQ(g.HeadingBackColour, 8421440);
    EXPECT_EQ(g.EvenRowBackColour, 1);
    EXPECT_EQ(g.OddRowBackColour, 2);
    EXPECT_EQ(g.EvenRowTextColour, 3);
    EXPECT_EQ(g.OddRowTextColour, 4);
}

TEST_F(Prefs, SaveApplyAndTheRowColourWindowChangeThePreferences) {
    office::InGridDefs(st);
    prompts.ExpectColor().answerColor(0x0000FF);
    gridcolor c(st);
    c.Command1_Click(0);  // "Odd Background"
    // A cancelled colour box must leave the preference as it was, here the default 0.
    prompts.ExpectColor().cancel();
    c.Command1_Click(3);  // "Even Text Color", cancelled
    c.Command1_Click(4);
    EXPECT_EQ(st.GridPrefs.OddRowBackColour, 0x0000FF);
    EXPECT_EQ(st.GridPrefs.EvenRowTextColour, 0);

    gridpref p(st);
    p.Option1[1]->setChecked(true);
    p.Option2[3]->setChecked(true);
    p.Check1->setChecked(false);
    p.Command1_Click();
    EXPECT_EQ(st.GridPrefs.ScreenColourMode, 1);
    EXPECT_EQ(st.GridPrefs.ScreenFontSize, 14);
    EXPECT_EQ(st.GridPrefs.ShowGridlines, 0);
    // The look is worked out from the record alone, with no grid open. Colour mode 1 passes over
    // the row colours, so the odd background picked above does not show.
    const ui::GridLook look = office::ScreenLook(st.GridPrefs);
    EXPECT_FALSE(look.AlternatingRows);  // black and white: every row white
    EXPECT_EQ(look.BackColor, 0xFFFFFF);
    EXPECT_EQ(look.HeadBack, 8421440);  // the headings keep their colours
    EXPECT_FALSE(look.Dividers);
}

TEST_F(Prefs, TheHeadingColourFromTheMenuShowsAtOnce) {
    office::InGridDefs(st);
    auto w = Open(0);
    prompts.ExpectColor().answerColor(0x123456);
    w->viewarray[2]->trigger();
    EXPECT_EQ(st.GridPrefs.HeadingBackColour, 0x123456);
    // The open grid's look is checked without reopening the window, so the menu entry has to
    // update both the record and the grid.
    EXPECT_EQ(w->TDBGrid1->look().HeadBack, 0x123456);
    prompts.ExpectColor().cancel();
    w->viewarray[3]->trigger();
    EXPECT_EQ(st.GridPrefs.HeadingTextColour, 16777215);
}

}  // namespace
