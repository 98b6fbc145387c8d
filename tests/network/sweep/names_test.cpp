// The network setup's door of a name, given every name on the disk of a whole installation: the open
// dialog that finds the data machine's folder by its net.id. Whatever it is given, nothing in the folders
// changes before OK. The door met is left for the coverage test.
#include <gtest/gtest.h>

#include "network/net1.h"
#include "platform/print/printers.h"
#include "platform/ui/testing.h"
#include "tests/support/sweep/names.h"

namespace {

TEST(NetworkNames, TheNetIdDialogChangesNothingWhateverNameOnTheDiskItIsGiven) {
    testsupport::TempDir tmp;
    ui::test::PromptScript prompts;
    const sweep::Installation disk(tmp.path());
    const std::string locks = (tmp.path() / "locks").string();
    std::filesystem::create_directories(locks);
    sweep::NamesMet met("network");
    NetworkState st;
    sweep::OpenWalkPrompts person;
    Net1 w(st, disk.station, locks, [] {
        prn::PrinterInfo printer;
        printer.deviceName = "Receipts";
        printer.port = "usb://Receipts";
        return printer;
    });
    ASSERT_TRUE(w.Form_Load());
    const auto before = disk.state();
    for (const sweep::NameAim& a : disk.names()) {
        SCOPED_TRACE(a.chosen);
        person.give(a.chosen);
        w.Command1_Click();
    }
    met.dialogs(person);
    EXPECT_EQ(disk.changed(before), std::vector<std::string>{});
    w.close();
}

}  // namespace
