// The store's and the station's small settings files as the suite reads and writes them: tax.tvy,
// misc32.tvy, captions.tvy, Fonts.tvy, charge.tvy and open.txt.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/settingsfiles.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"

namespace {

// Adds nothing to SuiteTest but a name for the group. The tests use st for the state in memory,
// folders for the files on disk and prompts for the boxes shown.
class SettingsFiles : public SuiteTest {};

// The 18 items of a new tax file, one to a line: eight numbers, three names, seven numbers. A
// number stands between blanks and a name does not. The two empty names keep their lines, so that
// the items after them stay in place.
const char* const kDefaultTaxFile =
    " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\nSales Tax\r\n\r\n\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n";

// TestTaxFile has to run first: it lays the missing file that InTaxFile then reads into
// st.TaxTable.
TEST_F(SettingsFiles, MissingTaxFileIsCreatedWithTheDefaults) {
    suite::TestTaxFile(st, StationLimits(st));
    EXPECT_EQ(folders.read("tax.tvy"), kDefaultTaxFile);
    suite::InTaxFile(st, StationLimits(st));
    EXPECT_EQ(st.TaxTable.Name1, "Sales Tax");
    EXPECT_EQ(st.TaxTable.Name2, "");
    EXPECT_EQ(st.TaxTable.On1, 0);
    // Laying a missing file is routine, so neither call shows a box.
    EXPECT_TRUE(prompts.shown().empty());
    // The writer of a new store gives the same bytes.
    suite::WriteTaxFile(folders.dataFile("tax2.tvy"), suite::DefaultTaxTable());
    EXPECT_EQ(folders.read("tax2.tvy"), kDefaultTaxFile);
}

// The switches On1 to On3 decide what the record in memory gets from the file; the bytes on disk
// stay as they were written.
TEST_F(SettingsFiles, TaxSwitchesAndNames) {
    TaxTableRecord t = suite::DefaultTaxTable();
    t.Rate1 = 7.25f;
    t.Rate2 = 1.5f;
    t.Rate3 = 2.0f;
    t.Rounding2 = 1;
    t.Method3 = 2;
    t.Name1 = "State";
    // Tax two is on with a name of blanks, so reading gives it "Tax Two". Tax three is off and has
    // no name, and its name stays empty.
    t.Name2 = "   ";
    t.Limit1 = Money::fromCents(99);
    t.DiscountTaxSet = 4;
    t.On1 = 1;
    t.On2 = 1;
    t.On3 = 0;
    suite::WriteTaxFile(folders.dataFile("tax.tvy"), t);
    const std::string written = folders.read("tax.tvy");
    // Eight characters: a blank, 7.25, a blank and the line end (1 + 4 + 1 + 2).
    EXPECT_EQ(written.substr(0, 8), " 7.25 \r\n");
    suite::TestTaxFile(st, StationLimits(st));
    // TestTaxFile leaves a file that is there byte for byte.
    EXPECT_EQ(folders.read("tax.tvy"), written);
    suite::InTaxFile(st, StationLimits(st));
    EXPECT_FLOAT_EQ(st.TaxTable.Rate1, 7.25f);
    EXPECT_FLOAT_EQ(st.TaxTable.Rate2, 1.5f);
    EXPECT_EQ(st.TaxTable.Rate3, 0.0f);  // off: no rate in memory, while the file keeps it
    EXPECT_EQ(st.TaxTable.Name1, "State");
    EXPECT_EQ(st.TaxTable.Name2, "Tax Two");
    EXPECT_EQ(st.TaxTable.Name3, "");
    EXPECT_EQ(st.TaxTable.Rounding2, 1);
    EXPECT_EQ(st.TaxTable.Method3, 2);
    EXPECT_EQ(st.TaxTable.Limit1, Money::fromCents(99));
    EXPECT_EQ(st.TaxTable.DiscountTaxSet, 4);
    // The 0 in Rate3 and the name "Tax Two" exist in memory alone. Written back, they would lose
    // the rate of 2 that the file keeps for when the third tax is switched on.
    EXPECT_EQ(folders.read("tax.tvy"), written);
}

// A tax file there that does not read whole is told, taken in no part and left as it is: the register
// does not sell on it. TestTaxFile only lays a missing file, and says nothing of one there.
TEST_F(SettingsFiles, ATaxFileThatDoesNotReadWholeIsRefused) {
    // Item 8 is the last number before the names, so it is found by searching for it together with
    // "Sales". Item 1 becomes 3, a good rate unlike the 5 in effect: if items were taken as they
    // are read, Rate1 would end as 3.
    const std::string rateInRange = [] {
        std::string bad = kDefaultTaxFile;
        bad.replace(bad.find(" 0 \r\nSales"), 3, "abc");
        return bad.replace(0, 3, " 3 ");
    }();
    // A single reaches about 3.4E+38, so 1E+39 is well formed as a number but does not fit.
    const std::string beyondASingle = std::string(kDefaultTaxFile).replace(0, 3, "1E+39");
    // The problem is the part of the box's text after "is damaged: ". The item it names is the
    // first one missing or wrong: the second case holds four items, so it ends at item 5.
    const struct {
        const char* name;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"empty", "", "it is empty"},
        {"cut in the roundings", " 7.25 \r\n 1.5 \r\n 2 \r\n 1 \r\n", "it ends before its 18 items (at item 5)"},
        {"an item of the wrong kind", rateInRange, "item 8 is not of its kind"},
        // A rate beyond a single's range is damage, not an infinite rate.
        {"a rate beyond a single's range", beyondASingle, "item 1 is not of its kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes of earlier cases stay in the list, so this case's box is counted from here and
        // found at index before.
        const size_t before = prompts.shown().size();
        // A new state for each case, so that nothing read in an earlier one passes for what was in
        // effect.
        suite::SuiteState fresh;
        folders.prepare(fresh);
        folders.write("tax.tvy", c.bytes);
        fresh.TaxTable.Rate1 = 5.0f;  // what was in effect
        fresh.TaxTable.On1 = 1;
        // True does not mean that the file is good. The damage comes out in InTaxFile's result,
        // which a caller has to look at.
        EXPECT_TRUE(suite::TestTaxFile(fresh, StationLimits(fresh)));
        EXPECT_EQ(prompts.shown().size(), before);
        prompts.ExpectBox().icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        EXPECT_EQ(suite::InTaxFile(fresh, StationLimits(fresh)), suite::TaxFileRead::Unusable);
        ASSERT_EQ(prompts.shown().size(), before + 1);
        EXPECT_EQ(prompts.shown()[before].text,
                  folders.dataFile("tax.tvy") + " is damaged: " + c.problem +
                      ".  It has been left as it is.\n\nSales would carry wrong taxes without it: the register does "
                      "not sell until it is repaired or the taxes are set up again in Selvo Office.");
        // The old rate stays in the record, so the record alone does not show that the reading
        // failed; Unusable does.
        EXPECT_FLOAT_EQ(fresh.TaxTable.Rate1, 5.0f);
        EXPECT_EQ(folders.read("tax.tvy"), c.bytes);
    }
}

// A data folder out of reach is no store without taxes.
TEST_F(SettingsFiles, TaxFileOfAFolderOutOfReach) {
    st.Station.DataPath = folders.data + "/missing/folder/";
    // With the folder missing too, TestTaxFile returns true and shows nothing. InTaxFile does the
    // telling, so the person gets one box and not two.
    EXPECT_TRUE(suite::TestTaxFile(st, StationLimits(st)));
    EXPECT_TRUE(prompts.shown().empty());
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    EXPECT_EQ(suite::InTaxFile(st, StationLimits(st)), suite::TaxFileRead::Unusable);
    ASSERT_EQ(prompts.shown().size(), 1u);
    // One box carries both messages: first the folder and how to set its path, then the tax file
    // and what its absence means for sales.
    EXPECT_EQ(prompts.shown()[0].text,
              "The data folder " + folders.data + "/missing/folder/ cannot be reached.\n\nUse Selvo's Network Setup "
              "Program to establish the Path to the Server/Data Files.\n\n" + folders.data +
              "/missing/folder/tax.tvy cannot be read.  Sales would carry wrong taxes without it: the register does "
              "not sell until it is repaired or the taxes are set up again in Selvo Office.");
}

// Written and read back, the city keeps 20 characters, the state 5 and the zip 15, cut at the
// right. Blanks in front count: "  TX   " comes back as "  TX ". The captions and tender names
// come back ending in one colon.
TEST_F(SettingsFiles, MiscTexts) {
    MiscTextRecord m;
    m.DrawerCash = Money::fromWhole(150);
    m.NewCustomerCredit = Money::fromCents(50025);
    m.CommonCity = "Abcdefghijklmnopqrstuvwxy";  // 25 characters
    m.CommonState = "  TX   ";
    m.CommonZip = "12345-6789-0000-1111";
    // A caption loses its outer blanks before the colon is added, giving "Birthday:".
    m.OpenText1Caption = "  Birthday  ";
    // An empty caption comes back under its numbered name, "Open Text 2:"; an empty tender name
    // comes back as "User defined:".
    m.OpenText2Caption = "";
    m.PoleLine1 = "Welcome";
    m.UserTender1 = "Layaway";
    m.UserTender2 = "";
    // This name has its colon already and gets no second one, while "Layaway" does get one.
    m.UserTender3 = "Voucher:";
    suite::WriteMiscFile(folders.dataFile("misc32.tvy"), m);
    suite::InMiscInfo(st, StationLimits(st));
    const auto& r = st.MiscText;
    EXPECT_EQ(r.DrawerCash, Money::fromWhole(150));
    EXPECT_EQ(r.NewCustomerCredit, Money::fromCents(50025));
    EXPECT_EQ(r.CommonCity, "Abcdefghijklmnopqrst");
    EXPECT_EQ(r.CommonState, "  TX ");
    EXPECT_EQ(r.CommonZip, "12345-6789-0000");
    EXPECT_EQ(r.OpenText1Caption, "Birthday:");
    EXPECT_EQ(r.OpenText2Caption, "Open Text 2:");
    EXPECT_EQ(r.PoleLine1, "Welcome");
    EXPECT_EQ(r.UserTender1, "Layaway:");
    EXPECT_EQ(r.UserTender2, "User defined:");
    EXPECT_EQ(r.UserTender3, "Voucher:");
}

// No file means that nothing was set up yet: the usual captions are given without a box, unlike
// for a file cut short.
TEST_F(SettingsFiles, MissingMiscFileGivesTheCaptions) {
    suite::InMiscInfo(st, StationLimits(st));
    EXPECT_EQ(st.MiscText.OpenText1Caption, "Open Text 1:");
    EXPECT_TRUE(prompts.shown().empty());
}

// A misc32.tvy that does not read whole is told and taken in no part: what was in effect stays.
TEST_F(SettingsFiles, MiscFileCutShortIsToldAndTakenInNoPart) {
    // Three good items of the twelve. The cash and the city differ from those put in memory below,
    // so taking even the first item would show as 150 instead of 75.
    folders.write("misc32.tvy", " 150 \r\n 500.25 \r\nSpringfield\r\n");
    st.MiscText.DrawerCash = Money::fromWhole(75);
    st.MiscText.CommonCity = "Shelbyville";
    prompts.ExpectBox().icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    // The result is true even so: damage here is told but is not reported to the caller as a
    // failure.
    EXPECT_TRUE(suite::InMiscInfo(st, StationLimits(st)));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].text,
              folders.dataFile("misc32.tvy") +
                  " is damaged: it ends before its 12 items (at item 4).  It has been left as it is.\n\nWhat it holds "
                  "(the drawer's starting cash, the credit limit of new customers, the store's city, state and zip, "
                  "the pole display's lines, the open text captions and the names of the user defined tenders) is "
                  "not in effect until it is repaired.");
    EXPECT_EQ(st.MiscText.DrawerCash, Money::fromWhole(75));
    EXPECT_EQ(st.MiscText.CommonCity, "Shelbyville");
    EXPECT_EQ(folders.read("misc32.tvy"), " 150 \r\n 500.25 \r\nSpringfield\r\n");
}

TEST_F(SettingsFiles, Captions) {
    folders.write("captions.tvy", "Corner Store\r\n12 Main St\r\n\r\nPhone 555-0100\r\n");
    st.Settings.Captions[9] = "old";
    // A file short of its nine lines is told, once while it stays so; the lines in effect stay.
    prompts.ExpectBox(folders.dataFile("captions.tvy") +
                      " is damaged: it ends before its 9 lines (at line 5).  It has been left as it is.\n\n"
                      "The heading and footer lines read before stay in effect until it is repaired.")
        .icon(ui::Icon::Exclamation);
    // Read twice from the same bytes, to show that the second reading brings no second box.
    suite::InInvoiceLines(st, StationLimits(st));
    suite::InInvoiceLines(st, StationLimits(st));
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(st.Settings.Captions[1], "");
    EXPECT_EQ(st.Settings.Captions[9], "old");
    // The back office's reading keeps the lines the file does not give from memory, without a word.
    suite::InInvoiceLines(st, StationLimits(st), true);
    EXPECT_EQ(st.Settings.Captions[1], "Corner Store");
    EXPECT_EQ(st.Settings.Captions[2], "12 Main St");
    EXPECT_EQ(st.Settings.Captions[3], "");
    EXPECT_EQ(st.Settings.Captions[4], "Phone 555-0100");
    EXPECT_EQ(st.Settings.Captions[9], "old");

    // Ten places for nine lines: place 0 stays empty so that the index is the line number, as in
    // Captions.
    std::array<std::string, 10> lines{};
    for (size_t i = 1; i <= 9; ++i) lines[i] = "Line " + std::to_string(i);
    suite::WriteCaptionsFile(folders.dataFile("captions.tvy"), lines);
    suite::InInvoiceLines(st, StationLimits(st));
    // Now that the file has its nine lines, the ordinary reading takes them and "old" gives way.
    EXPECT_EQ(st.Settings.Captions[9], "Line 9");
}

// In a file that reads whole, name and size are judged apart, and a value that will not do is
// replaced alone.
TEST_F(SettingsFiles, Fonts) {
    struct Case {
        const char* file;
        const char* name;
        float size;
    };
    // Sizes 2 and 20 are taken, blanks around them or not. 1.5 and 24 become 12 while Arial stays,
    // and a blank name becomes Courier New while its size 10 stays.
    const Case cases[] = {
        {"Arial\r\n 2 \r\n", "Arial", 2},
        {"Arial\r\n20\r\n", "Arial", 20},
        {"Arial\r\n1.5\r\n", "Arial", 12},
        {"Arial\r\n24\r\n", "Arial", 12},
        {"   \r\n10\r\n", "Courier New", 10},
    };
    for (const auto& c : cases) {
        suite::SuiteState s;
        folders.prepare(s);
        folders.write("Fonts.tvy", c.file);
        suite::InFontsFile(s);
        EXPECT_EQ(s.FontSettings.FontName, c.name) << c.file;
        EXPECT_EQ(s.FontSettings.FontSize, c.size) << c.file;
    }
    std::filesystem::remove(folders.dataFile("Fonts.tvy"));
    suite::InFontsFile(st);
    EXPECT_EQ(st.FontSettings.FontName, "Courier New");
    EXPECT_EQ(st.FontSettings.FontSize, 12);
    // This covers the loop as well: a size out of range, a blank name and a missing file are all
    // settled without a box.
    EXPECT_TRUE(prompts.shown().empty());
}

// A Fonts.tvy that is there but does not read whole is told naming it and why, and taken in no part: the
// receipts print in the usual font, never in half of what it held.
TEST_F(SettingsFiles, FontsFileThatDoesNotReadWholeIsToldAndTakenInNoPart) {
    const std::string path = folders.dataFile("Fonts.tvy");
    const std::string after = ".  It has been left as it is.\n\nReceipts and reports print in Courier New, size 12, "
                              "until it is repaired.";
    struct Case {
        std::string file;
        std::string problem;
    };
    // The first two files hold a good name, which must not be joined with the usual size.
    const Case cases[] = {
        {"Lucida Console\r\nbig\r\n", "item 2 is not of its kind"},
        {"Lucida Console\r\n", "it ends before its 2 items (at item 2)"},
        {"", "it is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        suite::SuiteState s;
        folders.prepare(s);
        // Neither the file's font nor the usual one, so the checks below show that the usual font
        // is really set. The taxes and the misc texts differ here: there the former values stay.
        s.FontSettings = {"Arial", 14};
        folders.write("Fonts.tvy", c.file);
        prompts.ExpectBox(path + " is damaged: " + c.problem + after).icon(ui::Icon::Exclamation);
        suite::InFontsFile(s);
        // Checked inside the loop, while SCOPED_TRACE still names the case.
        prompts.verify();
        EXPECT_EQ(s.FontSettings.FontName, "Courier New");
        EXPECT_EQ(s.FontSettings.FontSize, 12);
        EXPECT_EQ(folders.read("Fonts.tvy"), c.file);
    }
}

// Fifteen items make the file whole; a sixteenth, the masking, may follow and counts as 0 when it
// is not there.
TEST_F(SettingsFiles, ChargeFile) {
    std::string lines = "Default to Receipt Printer\r\nCOM2\r\nC:\\PCCW\\\r\nUSER1\r\nPC-Charge\r\nPROC\r\n"
                        "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\n123456789012\r\n2\r\n  approved \r\n1\r\n";
    folders.write("charge.tvy", lines);
    suite::InChargeFile(st);
    const auto& c = st.ChargeSettings;
    EXPECT_EQ(c.SlipPrinter, "Default to Receipt Printer");
    EXPECT_EQ(c.ProgramFolder, "C:\\PCCW\\");
    EXPECT_EQ(c.ProcessorCode, "PROC");
    // The headings count from 0, so items 7 to 11 fill places 0 to 4.
    EXPECT_EQ(c.SlipHeadings[4], "H5");
    EXPECT_EQ(c.MerchantNumber, "123456789012");
    EXPECT_EQ(c.SlipCopies, 2);
    // The file's "  approved " loses its outer blanks and is put in capitals.
    EXPECT_EQ(c.ResultText, "APPROVED");
    EXPECT_EQ(c.ResultTest, 1);
    EXPECT_EQ(c.SlipMasking, 0);  // only 15 lines

    folders.write("charge.tvy", lines + "3\r\n");
    suite::InChargeFile(st);
    EXPECT_EQ(st.ChargeSettings.SlipMasking, 3);

    // Short of the result lines: told; no result text, no test; the rest as read.
    folders.write("charge.tvy", lines.substr(0, lines.find("  approved")));
    prompts.ExpectBox(folders.dataFile("charge.tvy") +
                      " is damaged: it ends before its 15 items (at item 14).  It has been left as it is.\n\n"
                      "No card payment is approved until it is repaired.")
        .icon(ui::Icon::Exclamation);
    suite::InChargeFile(st);
    EXPECT_EQ(prompts.shown().size(), 1u);
    // st still held "APPROVED" and 1 from the readings before, so this shows that a short file
    // clears them and does not just leave them unread.
    EXPECT_EQ(st.ChargeSettings.ResultText, "");
    EXPECT_EQ(st.ChargeSettings.ResultTest, 0);
    EXPECT_EQ(st.ChargeSettings.SlipCopies, 2);
}

// The codes become the characters sent to open the cash drawer. They may stand on one line with
// commas or each on its own line.
TEST_F(SettingsFiles, OpenCodes) {
    struct Case {
        const char* file;
        std::string codes;
    };
    // The first text is built with its length, 4, because its zero byte would otherwise end it.
    // Code 250 takes two bytes in UTF-8. -1 and 300 are numbers with no character: they are passed
    // over and the codes after them count. The x is no number, so reading stops there and the 50
    // is dropped.
    const Case cases[] = {
        {"27,112,0,50,250\r\n", std::string("\x1b\x70\x00\x32", 4) + "\xc3\xba"},  // 250 is "ú"
        {"7\r\n-1\r\n7\r\n", "\a\a"},
        {"27, 112, 48, 55, 121, 1, 99\r\n", "\x1b\x70\x30\x37\x79\x01"},  // at most six
        {"27,x,50\r\n", "\x1b"},
        {"300,65\r\n", "A"},  // a code with no character adds nothing
        {"", ""},
    };
    for (const auto& c : cases) {
        suite::SuiteState s;
        folders.prepare(s);
        folders.write("open.txt", c.file);
        // Fewer than six codes is a shorter opening; what is no code is told.
        if (std::string(c.file) == "27,x,50\r\n")
            prompts.ExpectBox(folders.dataFile("open.txt") +
                              " is damaged: code 2 is not of its kind.  It has been left as it is.\n\n"
                              "The cash drawer is sent the codes before it until it is repaired.");
        suite::InOpenFile(s);
        EXPECT_EQ(s.DrawerOpenString, c.codes) << c.file;
    }
    std::filesystem::remove(folders.dataFile("open.txt"));
    suite::InOpenFile(st);
    EXPECT_EQ(st.DrawerOpenString, "");
    // The one box is that of "27,x,50". The empty file, the missing file and the codes passed over
    // bring none.
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace
