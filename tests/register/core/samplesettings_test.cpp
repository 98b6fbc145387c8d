/*
 * Writes the sample store's settings into an empty data folder and reads them back through the
 * register's own readers, so that the writer and the readers cannot drift apart. One test loads
 * the system defaults, taxes, miscellaneous names and invoice lines and checks a few values of
 * each. The other compares two station states, one read with no station file and one read from the
 * sample file. Both also require that no message box appears.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "fixture.h"
#include "platform/ui/testing.h"
#include "register/core/names.h"
#include "register/core/settingsfiles.h"
#include "store/samplesettings.h"

TEST(SampleSettings, ARegisterReadsAConfiguredStore) {
    RegisterFolders folders;
    ui::test::PromptScript prompts;
    store::WriteSampleSettings(folders.data, folders.data);
    RegisterState st;
    folders.prepare(st);
    ASSERT_TRUE(GetSystemDefaults(st, 0));
    TestTaxFile(st);
    InTaxFile(st);
    InMiscInfo(st);
    InInvoiceLines(st);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TrySku), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::RequireCashierId), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::NotifyZeroInventory), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeCopies), 1);
    EXPECT_EQ(st.Settings.AuthLevels[AuthFunction::ProtectionOn], 0);
    EXPECT_FLOAT_EQ(st.TaxTable.Rate1, 7.25f);
    EXPECT_EQ(st.TaxTable.Name1, "Sales Tax");
    EXPECT_TRUE(st.WindowHints.TaxLabelsEnabled);
    EXPECT_EQ(st.Settings.Captions[1], "Maple Street Goods");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined1], "STORE CREDIT");
    BuildTaxSetNames(st.Settings, st.TaxTable);
    EXPECT_EQ(st.Settings.TaxSetNames[TaxSet::All], "1");
    EXPECT_TRUE(prompts.shown().empty());
}

// The sample station's Sdata.tvy, as the network setup writes it on the machine that holds the data:
// a register reads it whole and takes from it what it takes when the station has no file at all.
TEST(SampleSettings, TheSampleStationFileChangesNothingARegisterTakes) {
    RegisterFolders folders;
    ui::test::PromptScript prompts;
    prn::PrinterInfo printer;
    printer.deviceName = "Receipts";
    printer.port = "usb://Star/TSP100";
    // InStationFile asks this function for the machine's printer, which is where the station
    // without a file gets its device and port.
    const auto current = [printer] { return printer; };

    RegisterState without;
    folders.prepare(without);
    InStationFile(without, current);

    store::WriteSampleSettings(folders.data, folders.data, printer);
    EXPECT_EQ(folders.read("Sdata.tvy"),
              "1\r\n\"\"\r\n3\r\n16711680\r\n16711680\r\n16777215\r\n65535\r\n#00:00:00#\r\n0\r\n0\r\n0\r\n65280\r\n155\r\n"
              "0\r\n0\r\n\"Receipts\"\r\n\"usb://Star/TSP100\"\r\n");
    RegisterState with;
    folders.prepare(with);
    // This reader is handed an empty printer, so "Receipts" and its port can only have come out of
    // the file. With the same printer on both sides the comparison would pass even if the file's
    // last two lines were ignored.
    InStationFile(with, [] { return prn::PrinterInfo{}; });
    EXPECT_FALSE(with.SettingsHealth.StationFileUnreadable);
    const StationSettingsRecord& a = without.StationSettings;
    const StationSettingsRecord& b = with.StationSettings;
    // The server mode and path are checked against fixed values; the other settings are compared
    // with the station that had no file.
    EXPECT_EQ(b.ServerMode, 1);
    EXPECT_EQ(b.ServerPath, "");
    EXPECT_EQ(std::tie(a.RetryCount, a.TextColour, a.BoxBackColour, a.BoxTextColour, a.FocusColour, a.RentalTime,
                       a.RentalKeep, a.CustomerDisplayBackColour, a.CustomerDisplayTextColour,
                       a.CustomerDisplayFrameColour, a.Layout800, a.MouseToolbar, a.PrinterDevice, a.PrinterPort),
              std::tie(b.RetryCount, b.TextColour, b.BoxBackColour, b.BoxTextColour, b.FocusColour, b.RentalTime,
                       b.RentalKeep, b.CustomerDisplayBackColour, b.CustomerDisplayTextColour,
                       b.CustomerDisplayFrameColour, b.Layout800, b.MouseToolbar, b.PrinterDevice, b.PrinterPort));
    EXPECT_EQ(a.RentalDue, b.RentalDue);
    EXPECT_TRUE(prompts.shown().empty());
}
