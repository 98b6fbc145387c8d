/*
 * Checks how the register reads and writes its station file, and what it adds when reading the tax
 * and miscellaneous files. InStationFile fills the state from Sdata.tvy or from defaults, and
 * OutStationFile writes it back at shutdown. Two things in the state decide whether that write
 * happens: the journal block count must have been set, and the file must not have been marked
 * unreadable. The tests therefore set the count before they expect a write, and compare the file's
 * bytes afterwards to see whether it was left alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixture.h"
#include "platform/files/handle.h"
#include "platform/runtime/dates.h"
#include "platform/ui/testing.h"
#include "register/core/settingsfiles.h"

namespace {

class SettingsFiles : public ::testing::Test {
protected:
    RegisterFolders folders;
    RegisterState st;
    ui::test::PromptScript prompts;
    void SetUp() override { folders.prepare(st); }
};

// The printer the machine reports, handed to InStationFile as a function. It fills the printer
// fields when the station file gives none.
prn::PrinterInfo TestPrinter() { return {"Receipts", "usb://Star/TSP100", "", true}; }

TEST_F(SettingsFiles, StationFileRoundTrip) {
    auto& s = st.StationSettings;
    s.ServerMode = 0;
    s.ServerPath = "\\\\SERVER\\pos\\posdata\\";
    s.RetryCount = 7;
    s.TextColour = 16711680;
    s.BoxBackColour = 255;
    s.BoxTextColour = 16777215;
    s.FocusColour = 65535;
    s.RentalDue = rt::TimeSerial(17, 30, 0);
    s.RentalTime = 3;
    s.RentalKeep = -1;
    s.CustomerDisplayBackColour = 0;
    s.CustomerDisplayTextColour = 65280;
    s.CustomerDisplayFrameColour = 155;
    s.Layout800 = 1;
    s.MouseToolbar = 1;
    // The comma is deliberate: the name is written in quotes, so a reader that split items at
    // commas would cut it in two.
    s.PrinterDevice = "Receipt Tape, front";
    s.PrinterPort = "LPT1:";
    // Without a journal block count OutStationFile writes nothing, and the reading below would
    // find no file.
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    RegisterState back;
    folders.prepare(back);
    // Set to 0 beforehand so that the 7 checked below must have come from the file.
    back.StationSettings.RetryCount = 0;
    InStationFile(back, TestPrinter);
    const auto& b = back.StationSettings;
    EXPECT_EQ(b.ServerMode, 0);
    EXPECT_EQ(b.ServerPath, s.ServerPath);
    EXPECT_EQ(b.RetryCount, 7);
    EXPECT_EQ(b.TextColour, 16711680);
    EXPECT_EQ(b.BoxBackColour, 255);
    EXPECT_EQ(b.BoxTextColour, 16777215);
    EXPECT_EQ(b.FocusColour, 65535);
    EXPECT_EQ(rt::Hour(b.RentalDue), 17);
    EXPECT_EQ(rt::Minute(b.RentalDue), 30);
    EXPECT_EQ(b.RentalDue, s.RentalDue);
    EXPECT_EQ(b.RentalTime, 3);
    EXPECT_EQ(b.RentalKeep, -1);
    EXPECT_EQ(b.CustomerDisplayBackColour, 0);
    EXPECT_EQ(b.CustomerDisplayTextColour, 65280);
    EXPECT_EQ(b.CustomerDisplayFrameColour, 155);
    EXPECT_EQ(b.Layout800, 1);
    EXPECT_EQ(b.MouseToolbar, 1);
    EXPECT_EQ(b.PrinterDevice, "Receipt Tape, front");
    EXPECT_EQ(b.PrinterPort, "LPT1:");
}

TEST_F(SettingsFiles, StationFileBytes) {
    auto& s = st.StationSettings;
    s.ServerMode = 1;
    s.RetryCount = 3;
    DefaultColors(st);
    s.RentalDue = rt::MakeDate(2026, 12, 13, 9, 5, 0);
    s.PrinterDevice = "Receipts";
    s.PrinterPort = "COM1";
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    // One item to a line, each ended by CR LF: numbers bare, strings in quotes, the date between #
    // signs with the year first. The five colours that DefaultColors set and the three of the
    // customer display stand in their fixed places, so a change of order shows here even if
    // reading and writing still agree.
    EXPECT_EQ(folders.read("Sdata.tvy"),
              "1\r\n\"\"\r\n3\r\n16711680\r\n16711680\r\n16777215\r\n65535\r\n#2026-12-13 09:05:00#\r\n0\r\n0\r\n"
              "0\r\n65280\r\n155\r\n0\r\n0\r\n\"Receipts\"\r\n\"COM1\"\r\n");
    RegisterState back;
    folders.prepare(back);
    InStationFile(back, TestPrinter);
    EXPECT_EQ(back.StationSettings.RentalDue, s.RentalDue);
    // The reported printer has another port, so COM1 shows that the file wins over the machine.
    EXPECT_EQ(back.StationSettings.PrinterPort, "COM1");
}

TEST_F(SettingsFiles, MissingStationFileGivesDefaultsQuietly) {
    InStationFile(st, TestPrinter);
    const auto& s = st.StationSettings;
    EXPECT_EQ(s.ServerMode, 1);
    EXPECT_EQ(s.ServerPath, "");
    EXPECT_EQ(s.RetryCount, 3);
    EXPECT_EQ(s.TextColour, 16711680);
    EXPECT_EQ(s.BoxBackColour, 16711680);
    EXPECT_EQ(s.BoxTextColour, 16777215);
    EXPECT_EQ(s.FocusColour, 65535);
    EXPECT_EQ(s.CustomerDisplayBackColour, 0);
    EXPECT_EQ(s.CustomerDisplayTextColour, 65280);
    EXPECT_EQ(s.CustomerDisplayFrameColour, 155);
    EXPECT_EQ(s.PrinterDevice, "Receipts");
    EXPECT_EQ(s.PrinterPort, "usb://Star/TSP100");
    EXPECT_TRUE(prompts.shown().empty());

    // Nothing is written before the transaction numbers were read; afterwards the defaults are.
    OutStationFile(st);
    EXPECT_FALSE(std::filesystem::exists(folders.dataFile("Sdata.tvy")));
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    EXPECT_TRUE(std::filesystem::exists(folders.dataFile("Sdata.tvy")));
}

// An empty station file is there, not missing: told, and the defaults are written into it at shutdown.
TEST_F(SettingsFiles, AnEmptyStationFileIsToldAndLaidWithTheDefaults) {
    folders.write("Sdata.tvy", "");
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    InStationFile(st, TestPrinter);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("Sdata.tvy is damaged: it is empty.  It has been left as it is."),
              std::string::npos)
        << prompts.shown()[0].text;
    EXPECT_EQ(st.StationSettings.PrinterDevice, "Receipts");
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    // The empty file may be written over, unlike one that broke off at a bad item: it holds
    // nothing that could be lost.
    EXPECT_FALSE(folders.read("Sdata.tvy").empty());
}

TEST_F(SettingsFiles, UnreadableStationFileIsNotWrittenBack) {
    // The fourth item, "blue", stands where a colour number belongs, so reading fails after three
    // good items.
    const std::string partial = "0\r\n\"\\\\SERVER\\posdata\\\"\r\n5\r\nblue\r\n";
    folders.write("Sdata.tvy", partial);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    InStationFile(st, TestPrinter);
    // The numbers read before the failure are dropped: mode 0 goes back to 1 and retry count 5 to
    // 3. Only the server path is kept, so the register can still find its data.
    EXPECT_EQ(st.StationSettings.ServerMode, 1);
    EXPECT_EQ(st.StationSettings.ServerPath, "\\\\SERVER\\posdata\\");  // read before the failure
    EXPECT_EQ(st.StationSettings.RetryCount, 3);
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    EXPECT_EQ(folders.read("Sdata.tvy"), partial);
}

// A FIFO at the station file's name is there, not missing: told, and never replaced at shutdown.
TEST_F(SettingsFiles, AFifoAtTheStationFilesNameIsToldAndNotWrittenOver) {
    // The box names the resolved path, so the expected text is built from the canonical folder; a
    // temporary folder reached through a link would otherwise not match.
    const std::string sdata = std::filesystem::canonical(folders.data).string() + "/Sdata.tvy";
    // A plain open for reading on a FIFO waits until somebody opens it for writing, so the
    // register has to notice the file's kind or it would hang at the start.
    ASSERT_EQ(::mkfifo(sdata.c_str(), 0600), 0);
    prompts.ExpectBox(sdata + " is damaged: " + sdata +
                      " is not a plain file (a FIFO, a device or a socket): only a plain file is opened.  It has been "
                      "left as it is.\n\nThe register runs with default station settings and will not write this "
                      "file back.")
        .icon(ui::Icon::Exclamation);
    InStationFile(st, TestPrinter);
    EXPECT_TRUE(st.SettingsHealth.StationFileUnreadable);
    st.Numbering.JournalBlocks = 3;
    OutStationFile(st);
    // The status is asked of the name itself without opening it, and shows that shutdown did not
    // put a plain file in the FIFO's place.
    EXPECT_EQ(std::filesystem::symlink_status(sdata).type(), std::filesystem::file_type::fifo);
}

TEST_F(SettingsFiles, AStationFileWithADateBeyondTheCalendarIsDamagedAndNotWrittenBack) {
    // Day numbers run from -657434 (1 January 100) to 2958465 (31 December 9999). Two of the
    // values lie one day outside these ends; the others are far too large to be turned into a date
    // at all.
    for (const char* due : {"1E20", "-1E20", "2958466", "-657435", "1E+308"}) {
        const std::string file = std::string("0\r\n\"\\\\SERVER\\posdata\\\"\r\n5\r\n1\r\n2\r\n3\r\n4\r\n") + due +
                                 "\r\n0\r\n0\r\n0\r\n65280\r\n155\r\n0\r\n0\r\n\"Receipts\"\r\n\"COM1\"\r\n";
        folders.write("Sdata.tvy", file);
        prompts.ExpectBox().icon(ui::Icon::Exclamation);
        // A fresh state for each value, so that a path or an unreadable mark left from the round
        // before cannot satisfy the checks.
        RegisterState r;
        folders.prepare(r);
        InStationFile(r, TestPrinter);
        prompts.verify();
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_NE(prompts.shown().back().text.find(
                      "Sdata.tvy is damaged: an item is not of its kind.  It has been left as it is.\n\nThe register "
                      "runs with default station settings and will not write this file back."),
                  std::string::npos);
        EXPECT_TRUE(r.SettingsHealth.StationFileUnreadable) << due;
        EXPECT_EQ(r.StationSettings.ServerPath, "\\\\SERVER\\posdata\\") << due;  // read before the date
        r.Numbering.JournalBlocks = 3;
        OutStationFile(r);
        EXPECT_EQ(folders.read("Sdata.tvy"), file) << due;
    }
}

// The shutdown's write of the station file on a disk that takes nothing more: the file keeps what it had
// and the user hears which file and why (it is no damaged file).
TEST_F(SettingsFiles, AStationFileTheDiskCannotTakeAtShutdownIsToldAndKeepsWhatItHad) {
    const std::string before = "1\r\n\"\"\r\n3\r\n";
    folders.write("Sdata.tvy", before);
    st.Numbering.JournalBlocks = 3;
    // Leaves no room for any write, as on a full disk. The limit outlives this call and has to be
    // lifted with -1 before anything else writes.
    files::SetWriteRoom(0);
    // The box has only an OK button: the register is closing, so the user is told and no retry is
    // offered.
    prompts.ExpectBox().icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    OutStationFile(st);
    files::SetWriteRoom(-1);
    prompts.verify();
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string path = folders.dataFile("Sdata.tvy");
    EXPECT_EQ(prompts.shown()[0].text, path + " was not saved: No space left on device (error 61).  It keeps what it had.\n\n"
                                              "The station settings of this session were not kept.");
    EXPECT_EQ(folders.read("Sdata.tvy"), before);
}

// What the register adds to the suite's readers: the sales window's tax labels and the user-defined
// tenders' names.
TEST_F(SettingsFiles, TheRegistersReadersEnableTheTaxLabelsAndNameTheTenders) {
    InTaxFile(st);  // no file: every tax off
    EXPECT_FALSE(st.WindowHints.TaxLabelsEnabled);
    TaxTableRecord t = suite::DefaultTaxTable();
    // Starting from a table with every tax off, switching on the second tax alone is enough to
    // enable the labels.
    t.On2 = 1;
    suite::WriteTaxFile(folders.dataFile("tax.tvy"), t);
    InTaxFile(st);
    EXPECT_TRUE(st.WindowHints.TaxLabelsEnabled);

    InMiscInfo(st);  // no file: every tender "User defined:"
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined3], "USER DEFINED");
    MiscTextRecord m;
    // Three forms of a tender name: a plain one is put in capitals, an empty one falls back to
    // "USER DEFINED", and a trailing colon is dropped, so "Voucher:" becomes "VOUCHER".
    m.UserTender1 = "Layaway";
    m.UserTender2 = "";
    m.UserTender3 = "Voucher:";
    suite::WriteMiscFile(folders.dataFile("misc32.tvy"), m);
    InMiscInfo(st);
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined1], "LAYAWAY");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined2], "USER DEFINED");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined3], "VOUCHER");
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
