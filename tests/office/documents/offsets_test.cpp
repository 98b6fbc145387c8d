// The address offsets window: its four modes, the boxes and bars clamping each other, OK and Cancel, and
// the offsets reaching sptdata.tvy.
#include "office/documents/addoff.h"
#include "office/main/menus.h"
#include "office/core/settings.h"
#include "tests/office/documents/fixture.h"

namespace {

// Drives the addoff window as a user would: a mode is chosen in FormArgs.ModeWord, Form_Load fills
// the window, then boxes, bars and buttons are worked. OK writes the pair of offsets for that mode
// into SptOnlyData, and Cancel leaves it alone. The mode must be set before the window loads,
// since it decides the caption, the limits and the pair used. Later tests follow the offsets out
// to sptdata.tvy and check that the menu entries set the right modes.
class AddressOffsets : public DocumentsTest {
protected:
    // Selecting everything first makes insert replace the old text; otherwise the new characters
    // would be added to what the box already holds.
    void type(QLineEdit* box, const char* text) {
        box->selectAll();
        box->insert(text);
    }
};

TEST_F(AddressOffsets, EachModeShowsItsCaptionInstructionsAndPair) {
    // Modes 0, 2 and 3 share this text and only mode 1 has its own. Both are compared character
    // for character, double blanks included.
    const char* windowText =
        "Differences in envelope windows may cause variations in the desired printing locations.  You may adjust "
        "for those small variations by assigning a twip value to the vertical and/or horizonal printing locations. "
        " There are 1440 twips to an inch.  Negitive twips move the address up and to the left, while positive "
        "twips move the address down and to the right.  Settings will be retained. (1/16 inch = 90 twips)";
    const char* labelText =
        "You may adjust for variations in the Address location by assigning a twip value to the vertical and/or "
        "horizonal printing locations.  There are 1440 twips to an inch.  Negitive twips move the Address up and "
        "to the left, while positive twips move the Address down and to the right.  Settings will be retained. "
        "(1/16 inch = 90 twips)";
    // The order is the counter, then the left and top values for A/R, consignment, labels and
    // purchase orders. Each number is different, so a window that loads the wrong pair is caught.
    st.SptOnlyData = {0, 21, 22, 31, 32, 11, 12, 1, 2};
    const struct {
        int mode;
        const char* caption;
        const char* instructions;
        const char *left, *top;
    } cases[] = {
        {0, "PO Address Window Adjustments", windowText, "1", "2"},
        {1, "Address Location Adjustments", labelText, "11", "12"},
        {2, "A/R Address Window Adjustments", windowText, "21", "22"},
        {3, "Consignment Report Address Window Adjustments", windowText, "31", "32"},
    };
    for (const auto& c : cases) {
        st.FormArgs.ModeWord = static_cast<int16_t>(c.mode);
        addoff w(st);
        w.Form_Load();
        EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(w.Text3->toPlainText().toStdString(), c.instructions) << c.mode;
        EXPECT_EQ(w.Text1->text().toStdString(), c.left);
        EXPECT_EQ(w.Text2->text().toStdString(), c.top);
        EXPECT_EQ(w.HScroll1->value(), std::stoi(c.left));
        // At 1440 twips to the inch the bar runs from one inch up to two inches down, in each of
        // the four modes.
        EXPECT_EQ(w.VScroll1->minimum(), -1440);
        EXPECT_EQ(w.VScroll1->maximum(), 2880);
        EXPECT_EQ(w.Command3->text().toStdString(), "Zero Twips");
    }
}

TEST_F(AddressOffsets, LabelModeClampsTheBoxesAndStopsTheBarAtTheLabelLimit) {
    st.FormArgs.ModeWord = 1;
    addoff w(st);
    w.Form_Load();
    // The box corrects itself during typing: 2000 becomes 1440, and the bar follows to the same
    // value.
    type(w.Text1, "2000");
    EXPECT_EQ(w.Text1->text().toStdString(), "1440");
    EXPECT_EQ(w.HScroll1->value(), 1440);
    // Moving the bar goes through the same limit as typing, so in label mode both the bar and the
    // box end at -100.
    w.HScroll1->triggerAction(QAbstractSlider::SliderToMinimum);  // the bar to its left end
    EXPECT_EQ(w.Text1->text().toStdString(), "-100");
    EXPECT_EQ(w.HScroll1->value(), -100);
    // The limit going up differs from the one going left: -800 becomes -745, not -100.
    type(w.Text2, "-800");
    EXPECT_EQ(w.Text2->text().toStdString(), "-745");
    w.Command1_Click();
    EXPECT_EQ(st.SptOnlyData.LabelLeft, -100);
    EXPECT_EQ(st.SptOnlyData.LabelTop, -745);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(AddressOffsets, AnAddressWindowClampsAcrossAtMinus1300AndDownAtMinus1440) {
    st.FormArgs.ModeWord = 0;
    addoff w(st);
    w.Form_Load();
    // The same number goes into both boxes to show the separate limits: across, -1400 is cut to
    // -1300, while down it lies within -1440 and stays.
    type(w.Text1, "-1400");
    type(w.Text2, "-1400");
    EXPECT_EQ(w.Text1->text().toStdString(), "-1300");
    EXPECT_EQ(w.Text2->text().toStdString(), "-1400");
    EXPECT_EQ(w.VScroll1->value(), -1400);
    w.Command1_Click();
    EXPECT_EQ(st.SptOnlyData.POAddressLeft, -1300);
    EXPECT_EQ(st.SptOnlyData.POAddressTop, -1400);
}

TEST_F(AddressOffsets, ZeroThenCancelStoresNothingAndLettersStoreZero) {
    st.SptOnlyData.ConsignLeft = 250;
    st.SptOnlyData.ConsignTop = -90;
    st.FormArgs.ModeWord = 3;
    {
        addoff w(st);
        w.Form_Load();
        // Zeroing changes only the boxes; the stored 250 and -90 must survive the cancel that
        // follows.
        w.Command3->click();
        EXPECT_EQ(w.Text1->text().toStdString(), "0");
        EXPECT_EQ(w.Text2->text().toStdString(), "0");
        w.Command2->click();
    }
    EXPECT_EQ(st.SptOnlyData.ConsignLeft, 250);
    EXPECT_EQ(st.SptOnlyData.ConsignTop, -90);
    addoff w(st);
    w.Form_Load();
    // Text that is no number is stored as 0, and 12.5 is stored as the whole number 12.
    type(w.Text1, "abc");
    type(w.Text2, "12.5");
    w.Command1->click();
    EXPECT_EQ(st.SptOnlyData.ConsignLeft, 0);
    EXPECT_EQ(st.SptOnlyData.ConsignTop, 12);
}

TEST_F(AddressOffsets, TheOffsetsReachSptdataBesideACounterAnotherOfficeAdvanced) {
    // Nine numbers, one to a line: the counter comes first, and the label offsets are the sixth
    // and seventh.
    write("sptdata.tvy", " 5 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Loads the file into the station before the window opens, so the station holds counter 5 when
    // the file on disk later moves to 9.
    office::InSptOnlyFile(st);
    st.FormArgs.ModeWord = 1;
    addoff w(st);
    w.Form_Load();
    type(w.Text1, "120");
    type(w.Text2, "-45");
    w.Command1_Click();
    // Another office takes purchase-order numbers meanwhile.
    write("sptdata.tvy", " 9 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Saving must keep the 9 now on disk instead of the 5 held in memory, and still bring in the
    // new offsets. A positive number is written with a blank in front; in -45 the minus sign takes
    // that place.
    ASSERT_TRUE(office::OutSptOnlyFile(st));  // what the office's exit writes
    EXPECT_EQ(read("sptdata.tvy"), " 9 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 120 \r\n-45 \r\n 0 \r\n 0 \r\n");
}

}  // namespace

namespace {

// Setup > Align Addresses sets the mode of each entry and opens the offsets window; the toolbar's
// "Mailing Labels" opens the labels window.
TEST_F(AddressOffsets, TheMenusOpenTheOffsetsInTheirModesAndTheToolbarTheLabels) {
    RecordingScreen screen;
    const std::pair<const char*, int> entries[] = {
        {"Address &Labels", 1}, {"&A/R Addresses", 2}, {"&PO Addresses", 0}, {"&Consignor Addresses", 3}};
    for (const auto& [caption, mode] : entries) {
        for (const office::MenuEntry& e : office::MenuTree()) {
            if (e.path != "&Setup/&Align Addresses" || e.caption != caption) continue;
            // Reset to a value no entry uses, so a mode left by the previous entry cannot pass for
            // this one's.
            st.FormArgs.ModeWord = -1;
            office::RunEntry(st, screen, e);
            EXPECT_EQ(st.FormArgs.ModeWord, mode) << caption;
            EXPECT_EQ(screen.opened.back(), "addoff");
        }
    }
    // An entry missing from the menu would simply be skipped by the loop; the count of four shows
    // that each one was found and opened its window.
    EXPECT_EQ(screen.opened.size(), 4u);
    for (const office::MenuEntry& e : office::Toolbar())
        if (e.caption == "Mailing Labels") office::RunEntry(st, screen, e, true);
    // The last window opened so far was addoff, so this also fails if the toolbar has no such
    // button.
    EXPECT_EQ(screen.opened.back(), "mail");
}

}  // namespace
