// The data-folder rule: the server marker, the station's server path, and a station without one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/datafolder.h"
#include "common/sharedfolder.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/storefiles.h"
#include "platform/devices/devicemap.h"
#include "platform/files/access.h"
#include "platform/files/mounts.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "tests/common/fixture.h"
#include "tests/support/acl.h"

namespace {

class DataFolder : public SuiteTest {};

TEST_F(DataFolder, AServerMarkerWithContentMakesThisMachineHoldTheData) {
    folders.write("server.ini", "1");
    st.StationSettings.ServerPath = "\\\\other\\posdata\\";
    ASSERT_TRUE(suite::FindDataFolder(st));
    EXPECT_EQ(st.StationSettings.ServerMode, 1);
    EXPECT_EQ(st.Station.DataPath, folders.app + "\\posdata\\");
    EXPECT_EQ(st.Station.RootPath, folders.app);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(DataFolder, AStationUsesItsServerPathWhenTheMarkerIsEmptyOrMissing) {
    for (bool marker : {true, false}) {
        if (marker) folders.write("server.ini", "");
        else std::filesystem::remove(folders.dataFile("server.ini"));
        st.StationSettings.ServerMode = 1;
        st.StationSettings.ServerPath = "S:\\store\\posdata\\";
        ASSERT_TRUE(suite::FindDataFolder(st)) << marker;
        EXPECT_EQ(st.StationSettings.ServerMode, 0);
        EXPECT_EQ(st.Station.DataPath, "S:\\store\\posdata\\");
        EXPECT_EQ(st.Station.RootPath, "S:\\store");
    }
    EXPECT_TRUE(prompts.shown().empty());
}

// A data folder that users other than the store's can write (a share mounted for every user, a sticky
// folder, a group other than the store's, an access list entry for another user, or a folder above it
// others can write) hands them the store's journal, its locks and its snapshots: it is refused at start-up
// with a box that names the folder, why, and the mode it needs, and the program ends. Made the store's
// users' alone, it is used, and its group is the store's from then on.
TEST_F(DataFolder, ADataFolderOthersCanWriteIsRefusedWithTheModeItNeeds) {
    folders.write("server.ini", "1");
    const std::string data = folders.data, app = folders.app;
    const bool root = ::geteuid() == 0;
    const struct passwd* nobody = ::getpwnam("nobody");
    const struct Case {
        const char* what;
        std::function<bool()> make;  // false: not on this machine
        std::string why;
    } cases[] = {
        {"every user", [&] { return ::chmod(data.c_str(), 0777) == 0; },
         "every user of this machine can write it (mode 0777)"},
        {"a sticky folder", [&] { return ::chmod(data.c_str(), 01777) == 0; },
         "every user of this machine can write it (mode 1777)"},
        {"a group the user is not in",
         [&] {
             return root && ::chown(data.c_str(), static_cast<uid_t>(-1), testsupport::kOtherGroup) == 0 &&
                    ::chmod(data.c_str(), 02775) == 0;
         },
         "a group the store's user is not in can write it (mode 2775)"},
        {"an access list entry", [&] { return testsupport::GiveWriteByAcl(data, testsupport::kOtherUser); },
         "an access list entry lets the user 54321 write it"},
        {"a default access list entry", [&] { return testsupport::GiveWriteByAcl(data, testsupport::kOtherUser, true); },
         "a default access list entry gives the user 54321 write on every file made in it"},
        {"a folder above every user can write", [&] { return ::chmod(app.c_str(), 0777) == 0; },
         "other users can replace it: they can write the folder " + app + " above it (mode 0777)"},
        // A user of this system outside the store's group, who may rename what lies in a folder of his or
        // give a folder of his to anyone, whatever its mode.
        {"a folder above of another user",
         [&] { return root && nobody && ::chown(app.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)) == 0; },
         "other users can replace it: the folder " + app + " above it belongs to the user nobody"},
        {"a data folder of another user, given the store's group",
         [&] { return root && nobody && ::chown(data.c_str(), nobody->pw_uid, ::getegid()) == 0; },
         "it belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::chown(app.c_str(), ::geteuid(), static_cast<gid_t>(-1));
        ::chmod(app.c_str(), 0755);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        ::chmod(data.c_str(), 0770);
        folders.write("server.ini", "1");
        if (!c.make()) continue;  // a group only the system's user can give, a file system without access lists
        prompts.ExpectBox("The data folder " + data + " is not used: " + c.why +
                          ". It holds the store, its journal and its locks, so no user but the store's may write it: "
                          "give it to the store's user and group with mode 2770 (chmod 2770 " + data +
                          "), with no access list entry for another user, inside folders other users cannot write.")
            .icon(ui::Icon::Critical)
            .title("Selvo\u00ae Cash Register");
        EXPECT_FALSE(suite::FindDataFolder(st));
        prompts.verify();
    }
    ::chown(app.c_str(), ::geteuid(), static_cast<gid_t>(-1));
    ::chmod(app.c_str(), 0755);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    ::chmod(data.c_str(), 02770);
    folders.write("server.ini", "1");
    const size_t shown = prompts.shown().size();
    EXPECT_TRUE(suite::FindDataFolder(st));
    EXPECT_EQ(prompts.shown().size(), shown);
    struct stat sb {};
    ASSERT_EQ(::stat(data.c_str(), &sb), 0);
    EXPECT_EQ(files::StoreGroup(), sb.st_gid);
}

TEST_F(DataFolder, AStationWithoutAServerPathIsToldToSetOne) {
    st.StationSettings.ServerPath = "   ";
    prompts.ExpectBox("\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.")
        .icon(ui::Icon::Critical)
        .title("Selvo\u00ae Cash Register");
    EXPECT_FALSE(suite::FindDataFolder(st));
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

}  // namespace

// The label program's rule: the network setup decides only when it lies beside the program.
namespace {

struct LabelRuleCase {
    const char* name;
    bool lanfix;           // the network setup's program in the program folder
    const char* sdata;     // the station file's bytes; nullptr: no file
    bool found;
    const char* dataPath;  // relative to the program folder ("" for a server path taken as it is)
    const char* serverPath;
    // What the box says of the station file before the network setup's sentence, after its path (the file
    // there, but giving no server path); nullptr: nothing.
    const char* told = nullptr;
};

const char* const kNetworkSetupMessage =
    "\n\nUse Selvo 2000's Network Setup Program to establish the Path to the Server/Data Files.";

class LabelDataFolder : public SuiteTest {};

TEST_F(LabelDataFolder, TheNetworkSetupBesideTheProgramDecidesThroughTheStationFile) {
    const LabelRuleCase cases[] = {
        {"no lanfix, station file says station", false, "0\r\n\"/elsewhere/posdata/\"\r\n", true, "\\posdata\\", ""},
        {"no lanfix, no station file", false, nullptr, true, "\\posdata\\", ""},
        {"no lanfix, first item unreadable", false, "x\r\n", true, "\\posdata\\", ""},
        {"lanfix, no station file", true, nullptr, false, "", ""},
        {"lanfix, station with a blank path", true, "0\r\n\"   \"\r\n", false, "", ""},
        {"lanfix, station with an empty path", true, "0\r\n\"\"\r\n", false, "", ""},
        {"lanfix, first item unreadable", true, "station\r\n\"/srv/posdata/\"\r\n", false, "", "",
         " is damaged: an item is not of its kind."},
        {"lanfix, the file holds one item", true, "0\r\n", false, "", "", " is damaged: it ends before its 17 items."},
        {"lanfix, server, the file holds one item", true, "1\r\n", true, "\\posdata\\", ""},
        {"lanfix, server", true, "1\r\n\"\"\r\n", true, "\\posdata\\", ""},
        {"lanfix, station with a path", true, "0\r\n\"/srv/store/posdata/\"\r\n", true, nullptr, "/srv/store/posdata/"},
    };
    for (const LabelRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir tmp;
        suite::SuiteState s;
        s.Station.AppPath = (tmp.path() / "app").string();
        std::filesystem::create_directories(tmp.path() / "app" / "POSDATA");
        if (c.lanfix) testsupport::WriteBytes(tmp.path() / "app" / "lanfix", "program");
        if (c.sdata) testsupport::WriteBytes(tmp.path() / "app" / "POSDATA" / "Sdata.tvy", c.sdata);
        ui::test::PromptScript script;
        // The box is given no title: it shows the program's name, as every untitled box does.
        const std::string sdata = std::filesystem::canonical(tmp.path()).string() + "/app/POSDATA/Sdata.tvy";
        if (!c.found)
            script.ExpectBox((c.told ? sdata + c.told +
                                           "  It has been left as it is.\n\nThe path to the server's data folder "
                                           "could not be read from it."
                                     : std::string()) +
                             kNetworkSetupMessage)
                .icon(ui::Icon::Critical)
                .title(QCoreApplication::applicationName().toStdString());
        EXPECT_EQ(suite::FindDataFolder(s, suite::DataFolderRule::NetworkSetupBeside), c.found);
        EXPECT_EQ(script.beeps(), c.found ? 0 : 1);
        EXPECT_EQ(script.shown().size(), c.found ? 0u : 1u);
        if (c.found) {
            const std::string expected = c.dataPath ? s.Station.AppPath + c.dataPath : std::string(c.serverPath);
            EXPECT_EQ(s.Station.DataPath, expected);
        }
    }
}

// A station file that is there but cannot be opened or read (a FIFO, a file grown to 64 GB) is named in
// the box that ends the label program, never taken for a missing one; the file is left as it is.
TEST_F(LabelDataFolder, AStationFileThatCannotBeReadIsNamedInTheBoxThatEndsTheProgram) {
    std::filesystem::create_directories(folders.app + "/POSDATA");
    testsupport::WriteBytes(folders.app + "/lanfix", "program");
    const std::string sdata = std::filesystem::canonical(folders.app).string() + "/POSDATA/Sdata.tvy";
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "64 GB");
        std::filesystem::remove(sdata);
        if (fifo) {
            ASSERT_EQ(::mkfifo(sdata.c_str(), 0600), 0);
        } else {
            testsupport::WriteBytes(sdata, "0\r\n\"/srv/store/posdata/\"\r\n");
            std::filesystem::resize_file(sdata, std::uintmax_t(64) << 30);
        }
        prompts.ExpectBox(sdata + " is damaged: " + sdata +
                          (fifo ? " is not a plain file (a FIFO, a device or a socket): only a plain file is opened"
                                : " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file of its kind "
                                  "holds: it is damaged, or not the file its name says") +
                          ".  It has been left as it is.\n\nThe path to the server's data folder could not be read "
                          "from it." +
                          kNetworkSetupMessage)
            .icon(ui::Icon::Critical);
        EXPECT_FALSE(suite::FindDataFolder(st, suite::DataFolderRule::NetworkSetupBeside));
        prompts.verify();
        EXPECT_EQ(std::filesystem::symlink_status(sdata).type(),
                  fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::regular);
    }
}

TEST_F(LabelDataFolder, AStationFileOfTheNetworkSetupGivesItsItemsOneAndTwo) {
    // Written as lanfix writes it: all seventeen items.
    std::filesystem::create_directories(folders.app + "/POSDATA");
    testsupport::WriteBytes(folders.app + "/POSDATA/Sdata.tvy",
                            "0\r\n\"/srv/store/posdata/\"\r\n3\r\n16711680\r\n16711680\r\n16777215\r\n65535\r\n"
                            "#00:00:00#\r\n0\r\n0\r\n0\r\n65280\r\n255\r\n0\r\n0\r\n\"Receipts\"\r\n\"LPT1:\"\r\n");
    testsupport::WriteBytes(folders.app + "/lanfix", "program");
    ASSERT_TRUE(suite::FindDataFolder(st, suite::DataFolderRule::NetworkSetupBeside));
    EXPECT_EQ(st.StationSettings.ServerMode, 0);
    EXPECT_EQ(st.StationSettings.ServerPath, "/srv/store/posdata/");
    EXPECT_EQ(st.Station.DataPath, "/srv/store/posdata/");
    EXPECT_EQ(st.Station.RootPath, "/srv/store");
}

}  // namespace

// The data folder's mount, read when the folder is found.
namespace {

class DataFolderMount : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        folders.write("server.ini", "1");
        folder = std::filesystem::canonical(folders.data).string();
    }
    void TearDown() override {
        files::SetMountInfoForTests(std::nullopt);
        db::SetStoreOverNetwork(false);
    }
    // The system's mount table with the data folder mounted as `type` with `options`.
    void MountAs(const std::string& type, const std::string& options) {
        files::SetMountInfoForTests("29 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                    "40 29 0:36 / " + folder + " rw,relatime - " + type + " server:/pos " +
                                    options + "\n");
    }
    std::string folder;
};

TEST_F(DataFolderMount, AMountKeepingItsLocksOnThisMachineEndsTheProgramWithItsOption) {
    struct Case {
        const char* type;
        const char* options;
        const char* refused;  // the option the box names; nullptr: the folder is used
    };
    const Case cases[] = {
        {"nfs4", "rw,vers=4.2,hard,proto=tcp,timeo=600,retrans=2,sec=sys,local_lock=none,addr=192.168.1.10",
         nullptr},
        {"nfs", "rw,vers=3,hard,nolock,proto=tcp,local_lock=all,addr=192.168.1.10", "nolock"},
        {"nfs4", "rw,vers=4.1,hard,local_lock=all,addr=192.168.1.10", "local_lock=all"},
        {"cifs", "rw,vers=3.1.1,cache=strict,username=selvo,nobrl,addr=192.168.1.10", "nobrl"},
        {"cifs", "rw,vers=3.1.1,cache=strict,username=selvo,addr=192.168.1.10", nullptr},
        {"ext4", "rw,errors=remount-ro", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.options);
        MountAs(c.type, c.options);
        // The registers' and the back office's rule, then the label program's.
        for (int rule = 0; rule < 2; ++rule) {
            if (c.refused) {
                const std::string o = c.refused;
                prompts.ExpectBox("The data folder " + folder + " is mounted with \"" + o +
                                  "\": its file locks stay on this machine, so two stations could take the same "
                                  "transaction number or write over each other's records.\r\rMount it without \"" +
                                  o + "\" (see \"A store with several machines\" in the README) and start the "
                                  "program again.")
                    .icon(ui::Icon::Critical)
                    .title("Selvo\u00ae Cash Register");
            }
            EXPECT_EQ(rule == 0 ? suite::FindDataFolder(st)
                                : suite::FindDataFolder(st, suite::DataFolderRule::NetworkSetupBeside),
                      c.refused == nullptr);
            prompts.verify();
        }
    }
}

TEST_F(DataFolderMount, TheStationsPlatformFileLetsThisMachineAloneWriteAStoreOnTheNetwork) {
    struct Case {
        std::string text;  // the station's platform.ini; "-": none
        bool singleMachine;
        std::string told = "";  // the box at start-up, after "The station's device file <path> "
    };
    const Case cases[] = {
        {"-", false},
        {"[ports]\r\nCOM1=/dev/ttyUSB0\r\n", false},
        {"[store]\r\nstore_over_network=single-machine\r\n", true},
        {"[ports]\nCOM1=/dev/ttyUSB0\n\n  [ Store ]\n; one machine\n STORE_OVER_NETWORK = Single-Machine \n", true},
        {"store_over_network=single-machine\r\n", false},  // outside [store] it is a port's name
        {"[printers]\r\nstore_over_network=single-machine\r\n", false,
         "has a line that cannot be read:\r\rline 2: store_over_network=single-machine\r\rThe program goes on "
         "without it. Correct the file as \"Receipt printers and ports\" in the README shows."},
        {"[store]\r\nstore_over_network=several\r\n", false},
        {"[store]\r\n# store_over_network=single-machine\r\n", false},
        // Saved by an editor with a byte-order mark: the mark is no part of the first line.
        {"\xEF\xBB\xBF[store]\r\nstore_over_network=single-machine\r\n", true},
        // Saved as Unicode: not read, and told.
        {std::string("\xFF\xFE[\0s\0t\0o\0r\0e\0]\0\r\0\n\0", 20), false,
         "cannot be read: it is Unicode (UTF-16) text, which is not read.\r\rThe program goes on without what it "
         "says (its ports, printers and [store] settings). Replace it with a plain text file, or remove it."},
    };
    db::FieldDef record;
    record.name = "Record";
    record.type = db::FieldType::Long;
    db::RegisterSharedDatabases({db::DatabaseDef{"Sales.mdb", true, db::Place::DataFolder,
                                                 {db::TableDef{"sales", {record}, {}}}}});
    db::CreateStore(folders.data);
    MountAs("nfs4", "rw,vers=4.2,hard");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove(folders.dataFile("platform.ini"));
        if (c.text != "-") folders.write("platform.ini", c.text);
        EXPECT_EQ(suite::StoreOverNetworkSingleMachine(st), c.singleMachine);
        if (!c.told.empty())
            prompts.ExpectBox("The station's device file " +
                              std::filesystem::canonical(folders.dataFile("platform.ini")).string() + " " + c.told)
                .icon(ui::Icon::Exclamation)
                .title("Selvo\u00ae Cash Register");
        ASSERT_TRUE(suite::FindDataFolder(st));
        prompts.verify();
        db::Workspace ws;
        int number = 0;
        try {
            ws.OpenDatabase(st.Station.DataPath + "Sales.mdb").Close();
        } catch (const rt::RuntimeError& e) {
            number = e.number();
        }
        EXPECT_EQ(number, c.singleMachine ? 0 : 3043);
    }
    EXPECT_EQ(prompts.shown().size(), 2u);
}

// A hand-written platform.ini whose lines cannot be read is told at start-up, the lines named (no more than
// eight, each cut to a box's line), and the program goes on with the lines that can be read.
TEST_F(DataFolderMount, LinesOfThePlatformFileThatCannotBeReadAreToldAtStartUp) {
    std::string text = "[ports]\r\nCOM1 /dev/ttyUSB0\r\n\x01" + std::string(100, 'x') +
                       "\r\nLPT1=/dev/usb/lp0\r\n[printers]\r\nEPSON = LPT1:\r\n";
    for (int i = 0; i < 8; ++i) text += "[ports\r\n";
    folders.write("platform.ini", text);
    prompts
        .ExpectBox("The station's device file " +
                   std::filesystem::canonical(folders.dataFile("platform.ini")).string() +
                   " has 11 lines that cannot be read:\r\rline 2: COM1 /dev/ttyUSB0\rline 3: ?" + std::string(51, 'x') +
                   "...\rline 6: EPSON = LPT1:\rline 7: [ports\rline 8: [ports\rline 9: [ports\rline 10: [ports\r"
                   "line 11: [ports\r... and 3 more\r\rThe program goes on without them. Correct the file as "
                   "\"Receipt printers and ports\" in the README shows.")
        .icon(ui::Icon::Exclamation);
    ASSERT_TRUE(suite::FindDataFolder(st));
    EXPECT_EQ(dev::DeviceMap::ForStationFolder(folders.data).SerialDevice(1), "/dev/ttyS0");
    EXPECT_EQ(*dev::DeviceMap::ForStationFolder(folders.data).Lookup("LPT1"), "/dev/usb/lp0");
}

}  // namespace
