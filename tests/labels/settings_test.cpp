// kdata.tvy read at start-up and written at Exit, and company.inf.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "labels/settings.h"
#include "platform/files/handle.h"
#include "tests/labels/fixture.h"

namespace {

// Lists the fields in the order the file holds them, so a case's expected array reads against its
// line position by position. The common 32-bit type lets offsets and colours be compared in one
// array.
std::array<int32_t, 14> Values(const LabelSettingsRecord& s) {
    return {s.DefaultQuantity,  s.BarCodeSize,      s.BarCodeType,      s.HorizontalOffset, s.VerticalOffset,
            s.BarCodeDirection, s.DistanceFromTop,  s.DistanceFromLeft, s.EntryBoxColour,   s.BarCodeBoxColour,
            s.ProductDbConnected, s.DollarSign,     s.ContentMode,      s.AutoEnter};
}

// One state of the file and what must come of it. A null file means none exists, which differs
// from an empty one, though neither counts as damaged.
struct SettingsReadCase {
    const char* name;
    const char* file;  // nullptr: no file
    std::array<int32_t, 14> values;
    bool damaged;
};

class LabelSettings : public LabelTest {};

TEST_F(LabelSettings, TheFileIsReadWithItsDefaultsAndCorrections) {
    // The rules the cases fix: a colour of 0 gives way to 16711680 or 65535, size 7 becomes 0 and
    // type 5 becomes 3. In a damaged file the values before the break are kept and corrected
    // likewise, and the rest take the usual settings: of the ten values, 7,5 become 0,3, the first
    // colour 0 becomes 16711680, 65280 stays, and four zeros fill the end.
    const SettingsReadCase cases[] = {
        {"missing", nullptr, {1, 0, 3, 0, 0, 0, 0, 0, 16711680, 65535, 0, 0, 0, 0}, false},
        {"empty", "", {1, 0, 3, 0, 0, 0, 0, 0, 16711680, 65535, 0, 0, 0, 0}, false},
        {"whole", "4,0,3,120,-60,2,30,40,255,65280,1,1,2,1\r\n", {4, 0, 3, 120, -60, 2, 30, 40, 255, 65280, 1, 1, 2, 1}, false},
        {"colours 0", "1,0,3,0,0,0,0,0,0,0,0,0,0,0\r\n", {1, 0, 3, 0, 0, 0, 0, 0, 16711680, 65535, 0, 0, 0, 0}, false},
        {"size 7, type 5", "2,7,5,0,0,1,0,0,255,255,0,1,0,0\r\n", {2, 0, 3, 0, 0, 1, 0, 0, 255, 255, 0, 1, 0, 0}, false},
        {"ten values", "2,7,5,10,20,1,5,6,0,65280\r\n", {2, 0, 3, 10, 20, 1, 5, 6, 16711680, 65280, 0, 0, 0, 0}, true},
        {"not a number", "3,0,3,x,0,0,0,0,0,0,0,0,0,0\r\n", {3, 0, 3, 0, 0, 0, 0, 0, 16711680, 65535, 0, 0, 0, 0}, true},
    };
    for (const SettingsReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before, so the case without a file really has none.
        std::filesystem::remove(kdata);
        if (c.file) writeKdata(c.file);
        // A new state for each case, so a value the reader leaves alone cannot come from the case
        // before; only the station and the title are taken over from the fixture.
        LabelState s;
        s.Station = st.Station;
        s.ProgramTitle = st.ProgramTitle;
        // A script of its own for each case makes the count of boxes at the end this case's count.
        ui::test::PromptScript script;
        if (c.damaged) script.ExpectBox().icon(ui::Icon::Exclamation).title("Code Name: Vixel");
        labels::InLabelSettings(s);
        EXPECT_EQ(Values(s.LabelSettings), c.values);
        EXPECT_EQ(s.SettingsFileDamaged, c.damaged);
        EXPECT_EQ(s.BarCodeName, "Code 3 of 9");
        EXPECT_EQ(script.shown().size(), c.damaged ? 1u : 0u);
    }
}

TEST_F(LabelSettings, AShortFileIsReportedOnceAndExitLeavesItAsItWasUnlessASettingChanged) {
    const std::string tenValues = "2,7,5,10,20,1,5,6,0,65280\r\n";
    writeKdata(tenValues);
    prompts.ExpectBox(posdata + "/kdata.tvy is damaged: it ends before its 14 values.  It has been left as it is.\n\n"
                                "The label settings it gave are used, and the usual settings for the rest.  It is "
                                "written again only when you change a setting.")
        .icon(ui::Icon::Exclamation)
        .title("Code Name: Vixel");
    labels::InLabelSettings(st);
    // In memory 7,5 and the colour 0 are already corrected, yet the exit writes nothing:
    // corrections alone are no reason to replace a damaged file.
    labels::SaveSettingsAtExit(st);
    EXPECT_EQ(kdataBytes(), tenValues);
    EXPECT_EQ(prompts.shown().size(), 1u);

    st.LabelSettings.HorizontalOffset = 120;  // the printer-offsets window's OK
    st.SettingsChangedByUser = true;
    labels::SaveSettingsAtExit(st);
    // Once the user changes something the whole record goes out: the new offset 120, the
    // corrections made on reading, and the four values the file lacked.
    EXPECT_EQ(kdataBytes(), "2,0,3,120,20,1,5,6,16711680,65280,0,0,0,0\r\n");
}

// Unlike with the damaged file, corrections here reach the disk without SettingsChangedByUser
// being set: size, type and both colours, and also the eleventh value, which went from 1 to 0
// after the read.
TEST_F(LabelSettings, ExitWritesTheProgramsCorrectionsOfAGoodFile) {
    writeKdata("2,7,5,0,0,1,0,0,0,0,1,0,0,0\r\n");
    labels::InLabelSettings(st);
    st.LabelSettings.ProductDbConnected = 0;  // the products could not be opened
    labels::SaveSettingsAtExit(st);
    EXPECT_EQ(kdataBytes(), "2,0,3,0,0,1,0,0,16711680,65535,0,0,0,0\r\n");
}

// The exit's write on a disk that takes nothing more: told with the file and the reason, the file as it was.
TEST_F(LabelSettings, ASaveTheDiskCannotTakeAtExitIsToldAndTheFileKeepsWhatItHad) {
    writeKdata("2,0,3,0,0,1,0,0,16711680,65535,0,0,0,0\r\n");
    labels::InLabelSettings(st);
    st.LabelSettings.DefaultQuantity = 5;
    st.SettingsChangedByUser = true;
    // Leaves the file layer no room, as a full disk would; the -1 after the save lifts the limit
    // again for the writes that follow.
    files::SetWriteRoom(0);
    prompts.ExpectBox(kdata + " was not saved: No space left on device (error 61).  It keeps what it had.\n\nThe label settings of "
                      "this session were not kept.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    labels::SaveSettingsAtExit(st);
    files::SetWriteRoom(-1);
    prompts.verify();
    // Still the quantity 2, although the state holds 5: a failed save must not leave an empty or
    // half-written file.
    EXPECT_EQ(kdataBytes(), "2,0,3,0,0,1,0,0,16711680,65535,0,0,0,0\r\n");
}

TEST_F(LabelSettings, OutLabelSettingsWritesOneLineOfFourteenNumbers) {
    struct Case {
        LabelSettingsRecord s;
        const char* line;
    };
    LabelSettingsRecord negative;
    negative.DefaultQuantity = 12;
    negative.HorizontalOffset = -1440;
    negative.VerticalOffset = 2880;
    negative.BarCodeDirection = 3;
    negative.DistanceFromTop = 140;
    negative.DistanceFromLeft = 7;
    negative.EntryBoxColour = 16777215;
    negative.BarCodeBoxColour = 8421504;
    negative.ProductDbConnected = 1;
    negative.DollarSign = 1;
    negative.ContentMode = 3;
    negative.AutoEnter = 1;
    // Only the colours are set here; the 1 and the 3 in the expected line are the initial values
    // of a new record.
    LabelSettingsRecord defaults;
    defaults.EntryBoxColour = 16711680;
    defaults.BarCodeBoxColour = 65535;
    const Case cases[] = {
        {defaults, "1,0,3,0,0,0,0,0,16711680,65535,0,0,0,0\r\n"},
        {negative, "12,0,3,-1440,2880,3,140,7,16777215,8421504,1,1,3,1\r\n"},
    };
    for (const Case& c : cases) {
        // The second pass writes over the file of the first, so its comparison also shows that the
        // line replaces the old one and is not added to it.
        st.LabelSettings = c.s;
        EXPECT_TRUE(labels::OutLabelSettings(st));
        EXPECT_EQ(kdataBytes(), c.line);
    }
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(posdata), std::filesystem::directory_iterator()), 1);
}

// InCompanyInfo takes no path, so the test moves the working directory to where it writes
// company.inf. That directory belongs to the whole process, hence the way back in TearDown for the
// tests that follow.
class CompanyInfo : public LabelTest {
protected:
    std::filesystem::path before = std::filesystem::current_path();
    void SetUp() override { std::filesystem::current_path(tmp.path()); }
    void TearDown() override { std::filesystem::current_path(before); }
};

TEST_F(CompanyInfo, EmptyLinesOnlyGiveNoCompanyInformation) {
    for (const char* file : {"", "\r\n\r\n\r\n", "\n"}) {
        testsupport::WriteBytes(tmp.path() / "company.inf", file);
        // Starts from 1 so that the 0 afterwards is known to have been set by the call.
        st.HasCompanyInfo = 1;
        labels::InCompanyInfo(st, 0);
        EXPECT_EQ(st.HasCompanyInfo, 0) << file;
    }
    // A missing file ends like an empty one, and mode 1, which would show the lines, then opens no
    // box.
    std::filesystem::remove(tmp.path() / "company.inf");
    st.HasCompanyInfo = 1;
    labels::InCompanyInfo(st, 1);
    EXPECT_EQ(st.HasCompanyInfo, 0);
    EXPECT_TRUE(prompts.shown().empty());
}

// Mode 0 only notes that there is information; mode 1 also shows it. The CR LF of each line turns
// into a single CR, and the blank line in the middle is kept, which gives the two CRs in a row.
TEST_F(CompanyInfo, ModeOneShowsTheLinesEachEndedByACarriageReturn) {
    testsupport::WriteBytes(tmp.path() / "company.inf", "Tavrin Hardware\r\n\r\n12 Main Street\r\n");
    labels::InCompanyInfo(st, 0);
    EXPECT_EQ(st.HasCompanyInfo, 1);
    EXPECT_TRUE(prompts.shown().empty());
    prompts.ExpectBox("Tavrin Hardware\r\r12 Main Street\r").icon(ui::Icon::Information).title("Company Information");
    labels::InCompanyInfo(st, 1);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace
