// What makestore and a station's sale leave on disk, each a real process started under a loose umask: the
// store, its lock and journal, the standalone databases, the settings, numbering and journal files and
// every folder are the owner's and the group's only, never anyone else's.
#include <sys/stat.h>

#include <cstdlib>

#include "tests/register/stations/stations.h"

namespace {

namespace fs = std::filesystem;

// args: program folder, umask (octal). Lays the numbering file as the first station's start does and
// records one sale; says "recorded", every box it was shown, "end".
int SellUnderUmask(const std::vector<std::string>& args) {
    ::umask(static_cast<mode_t>(std::stoi(args.at(1), nullptr, 8)));
    store::RegisterWithLayer();
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
    RegisterState numbers;
    numbers.Station.DataPath = args.at(0) + "/posdata/";
    numbers.StationSettings.RetryCount = 3;
    BumpTNum(numbers, BumpMode::Create, nullptr);
    stationtest::Register reg(args.at(0), "REG1");
    if (!reg.Open()) return 2;
    testsupport::ChildSay(reg.Sell() ? "recorded" : "not recorded");
    for (const std::string& b : reg.Boxes()) testsupport::ChildSay(b);
    testsupport::ChildSay("end");
    return 0;
}

// Every file and folder under `root` (not `root` itself), relative to it, with its mode in octal.
std::map<std::string, std::string> ModesUnder(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        char bits[8];
        std::snprintf(bits, sizeof bits, "%o", static_cast<unsigned>(st.st_mode & 07777));
        out[fs::relative(e.path(), root).string()] = bits;
    }
    return out;
}

}  // namespace

POS_TEST_CHILD(modes_seller) { return SellUnderUmask(args); }

TEST(StoreModes, MakestoreAndASaleLeaveNothingForOthersUnderALooseUmask) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the store file's own modes";
    for (const char* mask : {"000", "022"}) {
        SCOPED_TRACE(std::string("umask ") + mask);
        testsupport::TempDir root;
        const std::string data = root / "posdata";
        const std::string command = std::string("umask ") + mask + " && exec '" + MAKESTORE_PROGRAM + "' --sample '" +
                                    data + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        testsupport::Child station("modes_seller", {root.str(), mask});
        EXPECT_EQ(station.readLine(60000), "recorded");
        EXPECT_EQ(station.readLine(), "end");
        EXPECT_EQ(station.wait(), 0);

        const std::map<std::string, std::string> modes = ModesUnder(root.path());
        // What must be there: the folders, the store with its lock, the standalone databases, the settings,
        // and what the sale wrote.
        for (const char* name :
             {"posdata", "archives", "posbakup", "Backup", "reports", "images", "images/logo.bmp", "posdata/store.db",
              "posdata/store.db-lock", "posdata/pkeys.mdb", "posdata/invdata.mdb", "posdata/server.ini",
              "posdata/net.id", "posdata/sysdef.tvy", "posdata/Sdata.tvy", "posdata/Ndata.tvy", "posdata/TF0.TVY", "posdata/TF0.NDX",
              "posdata/JNOTE-REG1.TVY"})
            EXPECT_TRUE(modes.count(name)) << name;
        std::vector<std::string> open;
        for (const auto& [name, mode] : modes) {
            const bool folder = fs::is_directory(fs::symlink_status(root.path() / name));
            if (mode != (folder ? "770" : "660")) open.push_back(name + " " + mode);
        }
        EXPECT_EQ(open, std::vector<std::string>{});
    }
}
