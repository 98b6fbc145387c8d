// The office's settings files: what each reader gives, the exact bytes each writer puts down, damaged
// files left alone, held files waited for, and another station's save surviving this office's.
#include <gtest/gtest.h>

#include "office/core/settings.h"
#include "platform/files/handle.h"
#include "platform/runtime/dates.h"
#include "tests/office/core/fixture.h"
#include "tests/support/file_holder.h"

// Runs the settings readers and writers against real files in a temporary data folder. A typical
// test lays exact bytes, loads them into `st`, changes a field or the file, saves, and compares
// the bytes left behind. Savers depend on what an earlier read put in the state, so the order of
// write, read, outside change and save is the point of many tests. The two child entry points play
// another process: one holds a file exclusively, the other loads and saves settings of its own.
// Expected boxes are scripted before the call that shows them.
POS_TEST_CHILD(hold_file) { return testsupport::HoldFileExclusively(args.at(0)); }

// Another office station: reads the settings, sets cell 2 and saves.
POS_TEST_CHILD(save_cell_2) {
    // A child process has no fixture, so this repeats what Prepare sets. The second argument must
    // end in a slash, since file names are appended to DataPath.
    OfficeState b;
    b.Station.AppPath = args.at(0);
    b.Station.DataPath = args.at(1);
    b.StationSettings.RetryCount = 3;
    // Exit code 1 means the load failed and 2 the save, so the parent's check of `wait()` shows
    // which step broke.
    if (!office::GetSystemDefaults(b, 0)) return 1;
    b.Settings.Cells[2] = 77;
    return office::GetSystemDefaults(b, 1) ? 0 : 2;
}

namespace {

class OfficeSettings : public OfficeTest {};

// Positions are 1-based, as in CellsFile: 29999 reads index 29998. The cast matters because a
// plain char holding 0xBC may be negative and would not equal 0xBC. The position must lie within
// the string.
uint8_t At(const std::string& bytes, int64_t position) { return static_cast<uint8_t>(bytes[position - 1]); }

TEST_F(OfficeSettings, AMissingSysdefIsCreatedWithItsMarkerAndEverythingReadsZero) {
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));
    const std::string bytes = read("sysdef.tvy");
    EXPECT_EQ(bytes, CellsFile({}));
    EXPECT_EQ(bytes.size(), 30000u);
    // Checks the marker apart from CellsFile, so a mistake in that helper cannot hide one here:
    // 0x04BC is 4 * 256 + 188 = 1212, low byte first.
    EXPECT_EQ(At(bytes, 29999), 0xBC);
    EXPECT_EQ(At(bytes, 30000), 0x04);
    for (auto c : st.Settings.Cells) EXPECT_EQ(c, 0);
    for (auto l : st.Settings.AuthLevels) EXPECT_EQ(l, 0);
}

TEST_F(OfficeSettings, LevelsUpToNinetyNineAreRead) {
    // Level n lies at position 29500 + n, so level 99 is at 29599. The 44 at 29600 is where level
    // 100 would be, and would show up if the reader went one too far.
    write("sysdef.tvy", CellsFile({{29500, 1}, {29500 + 51, 5}, {29500 + 99, 9}, {29600, 44}}));
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));
    EXPECT_EQ(st.Settings.AuthLevels[0], 1);
    EXPECT_EQ(st.Settings.AuthLevels[51], 5);
    EXPECT_EQ(st.Settings.AuthLevels[99], 9);
    EXPECT_EQ(st.Settings.AuthLevels[100], 0);  // never loaded
}

TEST_F(OfficeSettings, ASaveWritesCellsAndLevelsOnlyLeavingTheCloseRegisterValues) {
    // Positions 300, 29600 and 29900 to 29904 hold values outside the saved cells and levels. A
    // save that laid down the whole file from memory would lose them.
    const std::string before = CellsFile({{300, 6}, {29900, 1}, {29902, 2}, {29904, 3}, {29600, 8}});
    write("sysdef.tvy", before);
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));
    st.Settings.Cells[1] = 11;
    st.Settings.Cells[23] = 23;
    st.Settings.Cells[50] = 50;
    st.Settings.Cells[250] = 250;
    st.Settings.AuthLevels[0] = 1;
    st.Settings.AuthLevels[99] = 99;
    st.Settings.AuthLevels[100] = 100;  // element 100 is never saved
    ASSERT_TRUE(office::GetSystemDefaults(st, 1));
    // The expected file is the new values plus the bytes from before. Position 29600 still holds
    // 8, not the 100 put in element 100.
    EXPECT_EQ(read("sysdef.tvy"), CellsFile({{1, 11}, {23, 23}, {50, 50}, {250, 250}, {29500, 1}, {29599, 99},
                                             {300, 6}, {29900, 1}, {29902, 2}, {29904, 3}, {29600, 8}}));
    // The station's file takes 23 to 29, 40 to 44 and 50 to 250.
    EXPECT_EQ(read("Localdef.tvy"), CellsFile({{23, 23}, {50, 50}, {250, 250}}));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(OfficeSettings, TheStationFileOverlaysOnlyItsReadCells) {
    // Cell 30 falls in the gap between the station ranges 23 to 29 and 40 to 44, so its 7 in the
    // station file must be ignored and the shared 1 must stand.
    write("sysdef.tvy", CellsFile({{24, 1}, {43, 1}, {51, 1}, {30, 1}}));
    write("Localdef.tvy", CellsFile({{24, 7}, {43, 7}, {51, 7}, {30, 7}}));
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));
    EXPECT_EQ(st.Settings.Cells[24], 7);
    EXPECT_EQ(st.Settings.Cells[51], 7);
    EXPECT_EQ(st.Settings.Cells[30], 1);  // not a station cell
}

TEST_F(OfficeSettings, ADamagedSysdefIsReportedAndLeftByteForByte) {
    std::string damaged = CellsFile({{5, 9}});
    // Index 29998 is position 29999, the marker's low byte. With it zeroed the word reads 0x0400,
    // 1024 instead of 1212.
    damaged[29998] = 0;  // no marker
    write("sysdef.tvy", damaged);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    EXPECT_FALSE(office::GetSystemDefaults(st, 0));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("sysdef.tvy"), std::string::npos);
    EXPECT_NE(prompts.shown()[0].text.find("The back office cannot start without its settings and will close."),
              std::string::npos);
    EXPECT_EQ(read("sysdef.tvy"), damaged);
    // The refused load stops before a station file is made, so a failed start leaves nothing new
    // in the folder.
    EXPECT_FALSE(exists("Localdef.tvy"));
}

TEST_F(OfficeSettings, ADamagedStationFileRefusesEveryLaterSaveOfTheCells) {
    write("sysdef.tvy", CellsFile({{1, 4}}));
    write("Localdef.tvy", "short");
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    // A damaged station file does not stop the load, unlike a damaged sysdef: the shared values
    // are used. The failure is remembered, and the save below is refused because of it.
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));
    st.Settings.Cells[1] = 5;
    prompts.ExpectBox("The settings were not saved: sysdef.tvy or Localdef.tvy could not be used in this run, so the "
                      "values shown may not be the files'.");
    EXPECT_FALSE(office::GetSystemDefaults(st, 1));
    // Even the sound shared file is left alone: cell 1 stays 4, though memory holds 5.
    EXPECT_EQ(read("sysdef.tvy"), CellsFile({{1, 4}}));
    EXPECT_EQ(read("Localdef.tvy"), "short");
}

TEST_F(OfficeSettings, AnotherStationsSaveSurvivesThisOfficesSaveAndExit) {
    write("sysdef.tvy", CellsFile({{2, 1}, {7, 1}}));
    // This load must come before the child's save, so that this office holds the old 1 for cell 2
    // while the file moves on to 77.
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));  // A starts
    testsupport::Child b("save_cell_2", {app, data + "/"});
    ASSERT_EQ(b.wait(), 0);
    st.Settings.AuthLevels[0] = 1;  // A edits the rights and saves
    st.Settings.AuthLevels[50] = 5;
    ASSERT_TRUE(office::GetSystemDefaults(st, 1));
    ASSERT_TRUE(office::GetSystemDefaults(st, 1));  // and exits
    const std::string bytes = read("sysdef.tvy");
    // The save writes what changed here since the load. Writing every cell from memory would put 1
    // back over the other station's 77, at the first save or at the one on exit.
    EXPECT_EQ(At(bytes, 2), 77);
    EXPECT_EQ(At(bytes, 7), 1);
    EXPECT_EQ(At(bytes, 29500), 1);
    EXPECT_EQ(At(bytes, 29550), 5);
}

// Ends every line with CR LF, the last one included, as the exact comparisons with saved files
// require.
std::string Misc32(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

TEST_F(OfficeSettings, MiscCaptionsTakeTheirDefaultsAndColonsAndPlacesStayWhole) {
    write("misc32.tvy", Misc32({" 150 ", " 25.5 ", "A City Name Longer Than Twenty", "Illinois", "62701-1234-5678-9",
                                "", "Zip", "Pole 1", "Pole 2", "  ", "Check", "Card:"}));
    ASSERT_TRUE(office::InMiscInfo(st));
    EXPECT_EQ(st.MiscText.DrawerCash, Money::fromWhole(150));
    EXPECT_EQ(st.MiscText.NewCustomerCredit, Money::fromCents(2550));
    EXPECT_EQ(st.MiscText.CommonCity, "A City Name Longer Than Twenty");
    EXPECT_EQ(st.MiscText.CommonState, "Illinois");
    EXPECT_EQ(st.MiscText.OpenText1Caption, "Open Text 1:");
    EXPECT_EQ(st.MiscText.OpenText2Caption, "Zip:");
    EXPECT_EQ(st.MiscText.UserTender1, "User defined:");
    EXPECT_EQ(st.MiscText.UserTender2, "Check:");
    EXPECT_EQ(st.MiscText.UserTender3, "Card:");
}

TEST_F(OfficeSettings, AnUnreachableDataFolderStopsTheStartWithItsPath) {
    st.Station.DataPath = data + "/gone/";
    prompts.ExpectBox("Path to data files unavailable!\n\nPATH:  " + data + "/gone/")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    EXPECT_FALSE(office::InMiscInfo(st));
    // The refusal also leaves 99 in ModeWord, the field that FromDisk fills with the open word.
    EXPECT_EQ(st.FormArgs.ModeWord, 99);
}

// The load finds no sysdef and creates a good one; the damage comes afterwards. The saver must
// therefore check the file again at the save and not rely on the earlier load. That failure then
// sticks: the second save is refused with the fixed message.
TEST_F(OfficeSettings, ASysdefDamagedSinceTheStartIsNotWrittenNorAnyLaterSave) {
    ASSERT_TRUE(office::GetSystemDefaults(st, 0));
    write("sysdef.tvy", "damaged by something else");
    st.Settings.Cells[9] = 1;
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    EXPECT_FALSE(office::GetSystemDefaults(st, 1));
    prompts.ExpectBox("The settings were not saved: sysdef.tvy or Localdef.tvy could not be used in this run, so the "
                      "values shown may not be the files'.");
    EXPECT_FALSE(office::GetSystemDefaults(st, 1));
    EXPECT_EQ(read("sysdef.tvy"), "damaged by something else");
}

TEST_F(OfficeSettings, AnEmptyMiscFileGivesEveryDefaultCaption) {
    write("misc32.tvy", Misc32({" 0 ", " 0 ", "", "", "", "", "", "", "", "", "", ""}));
    ASSERT_TRUE(office::InMiscInfo(st));
    EXPECT_EQ(st.MiscText.OpenText1Caption, "Open Text 1:");
    EXPECT_EQ(st.MiscText.OpenText2Caption, "Open Text 2:");
    for (const auto* t : {&st.MiscText.UserTender1, &st.MiscText.UserTender2, &st.MiscText.UserTender3})
        EXPECT_EQ(*t, "User defined:");
}

TEST_F(OfficeSettings, AHeldMiscFileIsRetriedThenOffersRetryAndCancelUntitled) {
    write("misc32.tvy", Misc32({" 1 ", " 2 ", "", "", "", "", "", "", "", "", "", ""}));
    testsupport::Child holder("hold_file", {file("misc32.tvy")});
    // Waits until the child reports that it has the file. Without this the read could get there
    // first and succeed.
    ASSERT_EQ(holder.readLine(), "held");
    // Before the start-up sets the message title the box is given none (the prompt service then shows
    // the program's name).
    EXPECT_EQ(suite::BoxTitle(st), "");
    prompts.ExpectBox().buttons(ui::vbRetryCancel).icon(ui::Icon::Critical).answer(ui::vbCancel);
    // Cancel does not fail the start: the call returns true and the captions take their defaults.
    ASSERT_TRUE(office::InMiscInfo(st));
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string& text = prompts.shown()[0].text;
    // The suffix is 19 characters long. A shorter text would make the subtraction wrap around and
    // substr throw.
    EXPECT_EQ(text.substr(text.size() - 19), "  (Sub: InMiscInfo)");
    // Waits fall between tries, so 3 + 1000 = 1003 tries give 1002 waits. The fixture's hook
    // records them, so the test does not sleep through them.
    EXPECT_EQ(waits.size(), 3u + 999u);  // RetryCount + 1000 tries
    for (int64_t w : waits) {
        EXPECT_GE(w, 1000);
        EXPECT_LE(w, 20999);
    }
    EXPECT_EQ(st.MiscText.OpenText1Caption, "Open Text 1:");
    holder.writeLine("done");
}

TEST_F(OfficeSettings, MiscWritesOnlyWhatThisOfficeChangedOverTheFile) {
    write("misc32.tvy", Misc32({" 100 ", " 0 ", "Springfield", "IL", "62701", "Open Text 1:", "Open Text 2:", "",
                                "", "User defined:", "User defined:", "User defined:"}));
    ASSERT_TRUE(office::InMiscInfo(st));
    // Another station changes the city meanwhile; this office changes the drawer cash.
    write("misc32.tvy", Misc32({" 100 ", " 0 ", "Peoria", "IL", "62701", "Open Text 1:", "Open Text 2:", "", "",
                                "User defined:", "User defined:", "User defined:"}));
    st.MiscText.DrawerCash = Money::fromWhole(200);
    ASSERT_TRUE(office::OutMiscInfo(st));
    EXPECT_EQ(read("misc32.tvy"), Misc32({" 200 ", " 0 ", "Peoria", "IL", "62701", "Open Text 1:", "Open Text 2:",
                                          "", "", "User defined:", "User defined:", "User defined:"}));
}

// NONE three times unless the file gives its three names; a file there that does not is told, naming it.
TEST_F(OfficeSettings, QBVendorNamesAreNoneUnlessAllThreeLinesAreThere) {
    const std::string kept = ".  It has been left as it is.\n\nThe tax vendors show as NONE, and System Setup saves "
                             "none over it.";
    const struct {
        const char* bytes;  // nullptr: no file
        const char* first;
        std::string box;  // "": none
    } cases[] = {
        {nullptr, "NONE", ""},
        {"Tax Office\r\nCounty\r\n", "NONE", " is damaged: it ends before its 3 lines (at line 3)"},
        {"", "NONE", " is damaged: it is empty"},
        {"Tax Office\r\nCounty\r\nCity\r\n", "Tax Office", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes ? c.bytes : "no file");
        // Each case starts without a file, which the first one needs; removing a file that is not
        // there is no error.
        std::filesystem::remove(file("QBVendor.tvy"));
        if (c.bytes) write("QBVendor.tvy", c.bytes);
        if (!c.box.empty()) prompts.ExpectBox(file("QBVendor.tvy") + c.box + kept).icon(ui::Icon::Exclamation);
        // Clears the names of the case before, so that NONE can only come from this read.
        st.QBVendorNames = {};
        office::InQBVendor(st);
        prompts.verify();
        EXPECT_EQ(st.QBVendorNames.Tax1Vendor, c.first);
        if (std::string(c.first) == "NONE") {
            EXPECT_EQ(st.QBVendorNames.Tax2Vendor, "NONE");
            EXPECT_EQ(st.QBVendorNames.Tax3Vendor, "NONE");
        }
        if (c.bytes) EXPECT_EQ(read("QBVendor.tvy"), c.bytes);
    }
}

// A vendor changed in System Setup is not saved over a file that no longer gives its three names (cut short
// by another station meanwhile): the other two names it held would go.
TEST_F(OfficeSettings, AVendorIsNotSavedOverAFileThatNoLongerGivesItsNames) {
    write("QBVendor.tvy", "Tax Office\r\nCounty\r\nCity\r\n");
    office::InQBVendor(st);
    write("QBVendor.tvy", "Tax Office\r\nCou");
    st.QBVendorNames.Tax1Vendor = "State";
    prompts.ExpectBox(file("QBVendor.tvy") +
                      " is damaged: it ends before its 3 lines (at line 3).  It has been left as it is.\n\nThe tax "
                      "vendors changed in System Setup are not saved: repair it, or remove it to begin it anew, and "
                      "save them again.")
        .icon(ui::Icon::Exclamation);
    EXPECT_FALSE(office::OutQBVendor(st));
    prompts.verify();
    EXPECT_EQ(read("QBVendor.tvy"), "Tax Office\r\nCou");
}

// Another station names the county's vendor while this office has the names in memory: a save here
// writes only the name changed here, and a save with nothing changed writes nothing.
TEST_F(OfficeSettings, QBVendorNamesChangedElsewhereStayAtThisOfficesSave) {
    write("QBVendor.tvy", "Tax Office\r\nNONE\r\nNONE\r\n");
    office::InQBVendor(st);
    write("QBVendor.tvy", "Tax Office\r\nCounty Treasurer\r\nNONE\r\n");
    ASSERT_TRUE(office::OutQBVendor(st));
    EXPECT_EQ(read("QBVendor.tvy"), "Tax Office\r\nCounty Treasurer\r\nNONE\r\n");
    st.QBVendorNames.Tax3Vendor = "City Clerk";
    ASSERT_TRUE(office::OutQBVendor(st));
    EXPECT_EQ(read("QBVendor.tvy"), "Tax Office\r\nCounty Treasurer\r\nCity Clerk\r\n");
    // The save also brought the other station's name into memory, although the names were not read
    // again by InQBVendor.
    EXPECT_EQ(st.QBVendorNames.Tax2Vendor, "County Treasurer");
}

TEST_F(OfficeSettings, SptDataWritesItsNineLinesAndResetsACounterOutOfRange) {
    office::InSptOnlyFile(st);  // missing: all 0
    st.SptOnlyData.PoCounter = 1000;
    st.SptOnlyData.LabelTop = -15;
    ASSERT_TRUE(office::OutSptOnlyFile(st));
    // Numbers carry a trailing space and a leading space or minus sign. The file gets the 1000 as
    // it was; the reset to 0 shows in memory after the save.
    EXPECT_EQ(read("sptdata.tvy"), " 1000 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n-15 \r\n 0 \r\n 0 \r\n");
    EXPECT_EQ(st.SptOnlyData.PoCounter, 0);
}

TEST_F(OfficeSettings, AStalePurchaseOrderCounterDoesNotOverwriteAnotherStations) {
    write("sptdata.tvy", " 5 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    office::InSptOnlyFile(st);
    write("sptdata.tvy", " 9 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Only the second line's value changes here. The counter in memory is still the 5 that was
    // read, so the file's newer 9 must stay.
    st.SptOnlyData.ARWindowLeft = 120;
    ASSERT_TRUE(office::OutSptOnlyFile(st));
    EXPECT_EQ(read("sptdata.tvy"), " 9 \r\n 120 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

// Builds the 100-byte numbering file: 16-bit words, low byte first, at 1-based positions 1, 5, 9
// and 13, the date at 17 to 26 and the marker 1212 at 99. A sequence of 500 (0x01F4) becomes F4
// 01. The date must have 10 characters, or the length changes.
std::string Ndata(int16_t seq, int16_t block, int16_t journals, int16_t open, const std::string& date) {
    std::string b(100, '\0');
    auto put = [&](int pos, int16_t v) {
        b[pos - 1] = static_cast<char>(v & 0xFF);
        b[pos] = static_cast<char>((v >> 8) & 0xFF);
    };
    put(1, seq);
    put(5, block);
    put(9, journals);
    put(13, open);
    b.replace(16, 10, date);
    put(99, 1212);
    return b;
}

TEST_F(OfficeSettings, ANewTransactionNumberOnAMissingNdataLaysTheWholeFile) {
    // Fixes today's date, because a newly laid file is stamped with it.
    rt::SetClock(rt::MakeDate(2026, 12, 14, 9, 30));
    st.Numbering.Sequence = 12;
    st.Numbering.Block = 4;
    ASSERT_TRUE(office::ToandFrompdata(st));
    EXPECT_EQ(read("Ndata.tvy"), Ndata(12, 4, 3, 0, "12-14-2026"));
    rt::ResetClock();
}

TEST_F(OfficeSettings, OnAnExistingNdataOnlyTheCountersChange) {
    // The last three values differ from what a new file gets (3, 0 and today's date), so laying
    // the file anew would be noticed.
    write("Ndata.tvy", Ndata(500, 2, 5, 1, "01-02-2025"));
    st.Numbering.Sequence = 7;
    st.Numbering.Block = 9;
    ASSERT_TRUE(office::ToandFrompdata(st));
    EXPECT_EQ(read("Ndata.tvy"), Ndata(7, 9, 5, 1, "01-02-2025"));
}

TEST_F(OfficeSettings, ADamagedNdataIsNeitherReadNorWritten) {
    std::string damaged = Ndata(7, 9, 5, 1, "01-02-2025");
    damaged[98] = 0;
    write("Ndata.tvy", damaged);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    EXPECT_FALSE(office::FromDisk(st));
    // The counters hold 1 and 0, not the 7 and 9 in the damaged file.
    EXPECT_EQ(st.Numbering.Sequence, 1);
    EXPECT_EQ(st.Numbering.Block, 0);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    st.Numbering.Sequence = 3;
    EXPECT_FALSE(office::ToandFrompdata(st));
    EXPECT_EQ(read("Ndata.tvy"), damaged);
}

// A settings write the disk cannot take is told as a file not saved, with its reason (never as a damaged
// file), and the file keeps what it had.
TEST_F(OfficeSettings, AWriteTheDiskCannotTakeIsToldAsNotSavedAndTheFileKeepsWhatItHad) {
    write("QBVendor.tvy", "\"A\"\r\n\"B\"\r\n\"C\"\r\n");
    st.QBVendorNames.Tax1Vendor = "State";
    // Leaves no room for writing. The file itself is sound, so the failure can only come from the
    // write; -1 below lifts the limit.
    files::SetWriteRoom(0);
    prompts.ExpectBox(file("QBVendor.tvy") + " was not saved: No space left on device (error 61).  It keeps what it had.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly);
    EXPECT_FALSE(office::OutQBVendor(st));
    files::SetWriteRoom(-1);
    prompts.verify();
    EXPECT_EQ(read("QBVendor.tvy"), "\"A\"\r\n\"B\"\r\n\"C\"\r\n");
}

TEST_F(OfficeSettings, FromDiskReadsTheCountersAndTheOpenWord) {
    write("Ndata.tvy", Ndata(12, 4, 3, 1, "01-02-2025"));
    EXPECT_TRUE(office::FromDisk(st));
    // The block comes first, then the sequence, each padded to three digits: 4 and 12 give 004012.
    EXPECT_EQ(st.Numbering.NumberText, "004012");
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
}

TEST_F(OfficeSettings, ADamagedGridPreferencesFileGivesTheDefaultsWholeAndIsKept) {
    // The grid preferences lie in the program folder, not the data folder, so the fixture's
    // `write` and `read` do not reach them. The file has 3 of its 14 lines.
    testsupport::WriteBytes(app + "/griddefs.tvy", " 0 \r\n 1 \r\n 12 \r\n");  // short
    st.GridPrefs.RememberWidths = 1;
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    office::InGridDefs(st);
    EXPECT_EQ(st.GridPrefs.PrintGridlines, 1);  // none of the three values read is kept
    EXPECT_EQ(st.GridPrefs.PrintFontSize, 10);
    // Nothing has changed since the load, so this save must leave the short file as it is.
    office::OutGridDefs(st);
    EXPECT_EQ(testsupport::ReadBytes(app + "/griddefs.tvy"), " 0 \r\n 1 \r\n 12 \r\n");
    // A preference changed since: the file is written whole.
    st.GridPrefs.ScreenFontSize = 10;
    office::OutGridDefs(st);
    EXPECT_EQ(testsupport::ReadBytes(app + "/griddefs.tvy"),
              " 1 \r\n 0 \r\n 10 \r\n 1 \r\n 0 \r\n 10 \r\n 8421440 \r\n 16777215 \r\n 8454016 \r\n 0 \r\n 12713921 \r\n"
              " 0 \r\n 1 \r\n 1 \r\n");
}

}  // namespace
