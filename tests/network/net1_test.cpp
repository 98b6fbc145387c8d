// The network setup's window on a temporary program folder: what it opens with, the server path taken
// from a chosen net.id, and what OK, Cancel and the close box leave in POSDATA/Sdata.tvy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "common/stationfile.h"
#include "network/net1.h"
#include "network/netsetup.h"
#include "platform/devices/station.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "tests/support/lock_holder.h"
#include "tests/support/support.h"

// Run by name as the child of ASecondCopyIsRefusedWhileTheFirstRuns; it holds "lanfix" in the
// folder given as its first argument until the test writes it a line.
POS_TEST_CHILD(hold_lanfix_lock) { return testsupport::HoldInstanceLock(args.at(0), "lanfix"); }

namespace {

namespace fs = std::filesystem;

const char* const kTitle = "Selvo 2000 Network Setup";
// Does double duty: the caption of Label2 when a station has no path, and the text of the box that
// refuses to save one.
const char* const kNotIdentified = "Network Path is Not Identified";
const char* const kExplanation =
    "   Open the NET.ID file using the Open Dialog Box that will appear after this message.  The NET.ID file is "
    "located on the same computer and in the same directory as your Selvo 2000 data files.  If the default "
    "installation was used, the file will be located in the \\DORVAN32\\POSDATA directory. ";

// The seventeen items of a file with lanfix's defaults, the test's printer as items 16 and 17.
const std::string kDefaultItems3To17 =
    "3\r\n16711680\r\n16711680\r\n16777215\r\n65535\r\n#00:00:00#\r\n0\r\n0\r\n0\r\n65280\r\n255\r\n0\r\n0\r\n"
    "\"Receipts\"\r\n\"usb://Star/TSP100\"\r\n";

// Items 3 to 17 of a register's file, none of them a default.
const std::string kRegisterItems3To17 =
    "7\r\n255\r\n65280\r\n16777215\r\n8421504\r\n#2026-12-13 17:30:00#\r\n3\r\n-1\r\n0\r\n65280\r\n155\r\n1\r\n1\r\n"
    "\"Receipt Tape, front\"\r\n\"LPT1:\"\r\n";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Each test lays a station file or leaves it out, starts the window with open(), clicks as a user
// would and compares the bytes of the file. The boxes a click or open() brings up are scripted
// beforehand in prompts.
class NetworkSetup : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string station = (tmp.path() / "app" / "POSDATA").string();
    std::string sdata = station + "/Sdata.tvy";
    std::string locks = (tmp.path() / "locks").string();
    // Ends in a slash because that is how the path is saved, and so that "net.id" can be appended
    // directly. One test makes the folder; elsewhere just the name is used, since the path is
    // taken from the text chosen.
    std::string server = (tmp.path() / "server" / "posdata").string() + "/";
    ui::test::PromptScript prompts;
    // Not reset by open(), so in a test that opens several windows what the last one left is still
    // here when the next Form_Load reads the file.
    NetworkState st;
    std::unique_ptr<Net1> w;

    NetworkSetup() {
        fs::create_directories(app);
        fs::create_directories(locks);
    }
    ~NetworkSetup() override {
        if (w) w->close();
    }

    void writeFile(const std::string& bytes) {
        fs::create_directories(station);
        testsupport::WriteBytes(sdata, bytes);
    }
    std::string file() const { return fs::exists(sdata) ? testsupport::ReadBytes(sdata) : std::string("<none>"); }

    // Starts the program: the window loaded, shown when it is up.
    bool open() {
        // The new window is built before the old one, if there is one, is destroyed by the
        // assignment; Form_Load runs after that. The printer is a fixed one, so items 16 and 17 of
        // the defaults are known whatever the machine has installed.
        w = std::make_unique<Net1>(st, app, locks, [] {
            prn::PrinterInfo printer;
            printer.deviceName = "Receipts";
            printer.port = "usb://Star/TSP100";
            return printer;
        });
        return w->Form_Load();
    }

    // "Identify Path To Server", the dialog answered with `chosen` (or Cancel when empty).
    void identify(const std::string& chosen) {
        // The script follows the order on screen, the explanation and then the dialog, and
        // verify() fails the test if either did not come up. It suits clicks that bring no further
        // box.
        prompts.ExpectBox(kExplanation).icon(ui::Icon::Information).buttons(ui::vbOKOnly).title("Identify Path To Server");
        if (chosen.empty()) {
            prompts.ExpectOpen().cancel();
        } else {
            prompts.ExpectOpen().answer(chosen);
        }
        ui::Click(w->Command1);
        prompts.verify();
    }

    void expectServerOption() {
        EXPECT_TRUE(w->Option1[0]->isChecked());
        EXPECT_FALSE(w->Option1[1]->isChecked());
        EXPECT_TRUE(w->Label2->isHidden());
        EXPECT_TRUE(w->Label3->isHidden());
        EXPECT_FALSE(w->Command1->isEnabled());
    }
    void expectStationOption(const std::string& caption) {
        EXPECT_TRUE(w->Option1[1]->isChecked());
        EXPECT_FALSE(w->Label2->isHidden());
        EXPECT_FALSE(w->Label3->isHidden());
        EXPECT_TRUE(w->Command1->isEnabled());
        EXPECT_EQ(w->Label2->text().toStdString(), caption);
        // Asked of the window itself, focusWidget() names the child that has or would get the
        // focus, so the check holds even when the window is not the active one.
        EXPECT_EQ(w->focusWidget(), w->Command1);
    }
};

TEST_F(NetworkSetup, AStationWithoutAFileStartsAsTheServerAndOkWritesTheDefaults) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle().toStdString(), kTitle);
    EXPECT_EQ(w->Label4->text().toStdString(), "Computer Name: " + dev::GetStationName());
    expectServerOption();
    EXPECT_TRUE(prompts.shown().empty());

    // A fresh station has no POSDATA folder: OK makes it.
    ASSERT_FALSE(fs::exists(station));
    ui::Click(w->Command2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(file(), "1\r\n\"\"\r\n" + kDefaultItems3To17);
    StationSettingsRecord back;
    // Read back through the suite's own reader as well, to tie bytes to fields: the frame colour
    // is item 13, the 255 in the defaults, and the printer port is item 17.
    const suite::StationFileRead r = suite::ReadStationFile(sdata, back);
    EXPECT_TRUE(r.Complete());
    EXPECT_EQ(back.ServerMode, 1);
    EXPECT_EQ(back.ServerPath, "");
    EXPECT_EQ(back.CustomerDisplayFrameColour, 255);
    EXPECT_EQ(back.PrinterPort, "usb://Star/TSP100");
}

TEST_F(NetworkSetup, AStationTakesTheFolderOfTheChosenNetIdAndKeepsItems3To17) {
    writeFile("0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
    ASSERT_TRUE(open());
    expectStationOption("/old/posdata/");

    // The path saved is the chosen name without its last part: .../server/posdata/net.id gives
    // .../server/posdata/ with the slash kept.
    identify(server + "net.id");
    EXPECT_EQ(w->Label2->text().toStdString(), server);
    ui::Click(w->Command2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(file(), "0\r\n" + Quoted(server) + "\r\n" + kRegisterItems3To17);
}

// The register of this station saves its items while the window is open: OK writes the data path over
// the file as it stands, and the register's items stay.
TEST_F(NetworkSetup, OkWritesTheDataPathOverWhatARegisterSavedMeanwhile) {
    writeFile("0\r\n\"/old/posdata/\"\r\n" + kDefaultItems3To17);
    ASSERT_TRUE(open());
    // Items 3 to 17 change after the window has read the file. Had OK written what open() read,
    // the defaults would be back in the result.
    writeFile("0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
    identify(server + "net.id");
    ui::Click(w->Command2);
    EXPECT_EQ(file(), "0\r\n" + Quoted(server) + "\r\n" + kRegisterItems3To17);
}

TEST_F(NetworkSetup, ADialogAnswerThatNamesNoFolderChangesNothing) {
    const struct {
        std::string chosen;  // "" : Cancel
        std::string caption;
    } cases[] = {
        {"net.id", kNotIdentified},
        {"  a.id  ", kNotIdentified},
        {"", "/old/posdata/"},
    };
    for (const auto& c : cases) {
        writeFile("0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
        ASSERT_TRUE(open());
        identify(c.chosen);
        // The caption and the saved path part ways here: a name with no folder puts the "not
        // identified" text in Label2, while ServerPath keeps the old folder and OK accepts it.
        // Cancel leaves both as they were.
        EXPECT_EQ(w->Label2->text().toStdString(), c.caption) << c.chosen;
        EXPECT_EQ(st.StationSettings.ServerPath, "/old/posdata/") << c.chosen;
        EXPECT_TRUE(w->isVisible());
        ui::Click(w->Command2);
        EXPECT_EQ(file(), "0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17) << c.chosen;
    }
}

// A net.id chosen in a data folder other users can write (a share mounted for every user) is refused with
// the box that says why and the mode the folder needs: the server path stays as it was, and OK writes it
// unchanged.
TEST_F(NetworkSetup, ANetIdInAFolderOthersCanWriteIsRefusedAndThePathKept) {
    writeFile("0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
    fs::create_directories(server);
    testsupport::WriteBytes(server + "net.id", "");
    // Set by chmod because the mode a new folder gets is cut by the umask, which would usually
    // take the write bits for others away.
    ASSERT_EQ(::chmod(server.c_str(), 0777), 0);
    const std::string folder = server.substr(0, server.size() - 1);
    ASSERT_TRUE(open());
    // Scripted by hand, not through identify(), because the refusal box has to be queued after the
    // dialog and before the click.
    prompts.ExpectBox(kExplanation).icon(ui::Icon::Information).buttons(ui::vbOKOnly).title("Identify Path To Server");
    prompts.ExpectOpen().answer(server + "net.id");
    prompts.ExpectBox("The data folder " + folder +
                      " is not used: every user of this machine can write it (mode 0777). It holds the store, its "
                      "journal and its locks, so no user but the store's may write it: give it to the store's user and "
                      "group with mode 2770 (chmod 2770 " + folder +
                      "), with no access list entry for another user, inside folders other users cannot write.")
        .icon(ui::Icon::Critical)
        .title(kTitle);
    ui::Click(w->Command1);
    prompts.verify();
    EXPECT_EQ(w->Label2->text().toStdString(), "/old/posdata/");
    EXPECT_EQ(st.StationSettings.ServerPath, "/old/posdata/");
    ui::Click(w->Command2);
    EXPECT_EQ(file(), "0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
}

TEST_F(NetworkSetup, AnyDataModeButOneOpensAsAStation) {
    const struct {
        const char* mode;
        bool server;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"-1", false}};
    for (const auto& c : cases) {
        writeFile(std::string(c.mode) + "\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
        ASSERT_TRUE(open());
        if (c.server) {
            expectServerOption();
        } else {
            expectStationOption("/old/posdata/");
        }
        // Closed before the next round, so the next copy does not start while this one is still
        // up.
        w->close();
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(NetworkSetup, AStationWithNoServerPathIsNotSaved) {
    const struct {
        const char* name;
        std::string file;  // "" : no file, the station option chosen by the user
    } cases[] = {
        {"no file", ""},
        {"blanks", "0\r\n\"   \"\r\n" + kRegisterItems3To17},
        {"an older setup's placeholder", "0\r\n\"Path To Server is Not Identified\"\r\n" + kRegisterItems3To17},
    };
    for (const auto& c : cases) {
        fs::remove_all(station);
        if (!c.file.empty()) writeFile(c.file);
        ASSERT_TRUE(open());
        // With no file the window opens as the server, so the station has to be chosen by hand to
        // reach the refusal.
        if (c.file.empty()) ui::Click(w->Option1[1]);
        // Opening a station puts the focus on Command1; moving it away lets the check after OK
        // show that the refusal brought it back.
        w->Command3->setFocus();
        // rfind from position 0 is a starts-with test, and of the three cases just the placeholder
        // has a path beginning with P. Its text is shown as it stands in the file, yet OK treats
        // it as no path.
        EXPECT_EQ(w->Label2->text().toStdString(), c.file.rfind("0\r\n\"P", 0) == 0 ? "Path To Server is Not Identified"
                                                                                    : kNotIdentified)
            << c.name;

        prompts.ExpectBox(kNotIdentified).icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly).title(kTitle);
        ui::Click(w->Command2);
        prompts.verify();
        EXPECT_TRUE(w->isVisible()) << c.name;
        EXPECT_EQ(w->focusWidget(), w->Command1) << c.name;
        EXPECT_EQ(file(), c.file.empty() ? "<none>" : c.file) << c.name;

        identify(server + "NET.ID");
        ui::Click(w->Command2);
        EXPECT_FALSE(w->isVisible()) << c.name;
        const std::string rest = c.file.empty() ? kDefaultItems3To17 : kRegisterItems3To17;
        EXPECT_EQ(file(), "0\r\n" + Quoted(server) + "\r\n" + rest) << c.name;
    }
}

TEST_F(NetworkSetup, TheServerOptionSavedEmptiesThePath) {
    writeFile("0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17);
    ASSERT_TRUE(open());
    ui::Click(w->Option1[0]);
    expectServerOption();
    ui::Click(w->Command2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(file(), "1\r\n\"\"\r\n" + kRegisterItems3To17);
}

TEST_F(NetworkSetup, CancelAndTheCloseBoxWriteNothing) {
    for (bool closeBox : {false, true}) {
        const std::string before = "0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17;
        writeFile(before);
        ASSERT_TRUE(open());
        // Changes the mode first, so that a write by mistake would turn the leading 0 into 1 and
        // show.
        ui::Click(w->Option1[0]);
        if (closeBox) {
            w->close();
        } else {
            ui::Click(w->Command3);
        }
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(file(), before);
    }
    fs::remove_all(station);
    ASSERT_TRUE(open());
    ui::Click(w->Command3);
    EXPECT_FALSE(fs::exists(station));
}

TEST_F(NetworkSetup, AFileCutShortIsReportedAndItsItemsKept) {
    // Five items and then the end: mode, path, 7, 255 and 65280. The other twelve, items 6 to 17,
    // come from the defaults, as the file after OK shows.
    writeFile("0\r\n\"/old/posdata/\"\r\n7\r\n255\r\n65280\r\n");
    prompts.ExpectBox(app + "/POSDATA/Sdata.tvy is damaged: it ends before its 17 items.  It has been left as it "
                            "is.\n\nThe settings read before the damage are shown, the others have their defaults; OK "
                            "writes the whole file with them.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly)
        .title(kTitle);
    ASSERT_TRUE(open());
    prompts.verify();
    expectStationOption("/old/posdata/");
    ui::Click(w->Command2);
    EXPECT_EQ(file(), "0\r\n\"/old/posdata/\"\r\n7\r\n255\r\n65280\r\n16777215\r\n65535\r\n#00:00:00#\r\n0\r\n0\r\n0\r\n"
                      "65280\r\n255\r\n0\r\n0\r\n\"Receipts\"\r\n\"usb://Star/TSP100\"\r\n");
}

// A disk that fails while the new file is written, before it is put in place.
void FailingDisk(const std::string& path) {
    // Fails writes whose path contains Sdata and lets others through. The number 61 and its text
    // come back in the box the window shows.
    if (path.find("Sdata") != std::string::npos) throw rt::RuntimeError(61, "Disk full");
}

TEST_F(NetworkSetup, AFailedWriteIsShownAndLeavesTheFileAsItWas) {
    const std::string before = "0\r\n\"/old/posdata/\"\r\n" + kRegisterItems3To17;
    writeFile(before);
    ASSERT_TRUE(open());
    identify(server + "net.id");
    // The hook stays set until it is cleared, so nothing between here and the reset may return
    // early, as an ASSERT would.
    files::SetWriteHook(&FailingDisk);
    prompts.ExpectBox("The station settings could not be saved in " + app +
                      "/POSDATA/Sdata.tvy:\n\nDisk full (error 61)\n\nThe file keeps what it had. Correct the "
                      "problem and press OK again, or press Cancel.")
        .icon(ui::Icon::Exclamation)
        .buttons(ui::vbOKOnly)
        .title(kTitle);
    ui::Click(w->Command2);
    files::SetWriteHook(nullptr);
    prompts.verify();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(station), fs::directory_iterator()), 1);  // no temporary left

    // The user retries once the disk has room.
    ui::Click(w->Command2);
    // The second OK needs no new dialog: the chosen path is still held after the failed write.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(file(), "0\r\n" + Quoted(server) + "\r\n" + kRegisterItems3To17);
}

TEST_F(NetworkSetup, AStationFolderThatIsAFileIsShownAsTheFileLayersError) {
    // A plain file where the folder should be: the window opens without a box, and the error comes
    // when OK tries to write.
    testsupport::WriteBytes(station, "not a folder");
    ASSERT_TRUE(open());
    prompts.ExpectBox().icon(ui::Icon::Exclamation).title(kTitle);
    ui::Click(w->Command2);
    prompts.verify();
    // An ASSERT, since the next line reads element 0. The text is left open in ExpectBox() and
    // just the error number is checked.
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("(error 75)"), std::string::npos) << prompts.shown()[0].text;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(testsupport::ReadBytes(station), "not a folder");
}

TEST_F(NetworkSetup, ASecondCopyIsRefusedWhileTheFirstRuns) {
    testsupport::Child first("hold_lanfix_lock", {locks});
    ASSERT_EQ(first.readLine(), "held");
    prompts.ExpectBox("Selvo 2000 Network Setup is already running.")
        .icon(ui::Icon::Information)
        .buttons(ui::vbOKOnly)
        .title("Selvo 2000");
    EXPECT_FALSE(open());
    EXPECT_FALSE(w->isVisible());
    first.writeLine("done");
    EXPECT_EQ(first.wait(), 0);
}

TEST(NetIdDialog, AsksForNetIdWithoutRequiringIt) {
    const ui::FileDialogRequest r = net::NetIdDialog();
    EXPECT_EQ(r.filter, "NetWork ID (net.id)|net.id");
    EXPECT_FALSE(r.fileMustExist);
}

}  // namespace
