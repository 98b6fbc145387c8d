// The network setup's flows under the files sweep (tests/support/sweep/sweep.h): OK as the machine that holds
// the data and as a station (the station file written, the station folder made on a fresh machine); each
// write, sync, rename and close failed in turn with a full disk and a failing one, each read served an odd
// file.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "network/net1.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/sweep.h"

namespace {

namespace fs = std::filesystem;

// The server's data folder a station names through its net.id: one for every run, so that the station file
// each run writes names the same folder.
const fs::path& ServerData() {
    static const testsupport::TempDir server;
    static const fs::path data = [] {
        fs::create_directories(server.path() / "posdata");
        testsupport::WriteBytes((server.path() / "posdata" / "net.id").string(), "");
        return server.path() / "posdata";
    }();
    return data;
}

// The machine that holds the store's data, as `makestore --sample` lays it.
void Lay(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

// The station file OK writes: item 1 the mode chosen, item 2 the server's data folder (empty on the server),
// then the fifteen items of the station.
bool StationFile(const std::string& bytes, bool server) {
    const std::string head = server ? "1\r\n\"\"\r\n" : "0\r\n\"" + ServerData().string() + "/\"\r\n";
    size_t lines = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    return bytes.rfind(head, 0) == 0 && lines == 17 && bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
}

// A station file reported damaged as the window opens: OK writes the items read before the damage and the
// defaults for the rest, with the mode and server path chosen.
bool Rewritten(const std::string& what, const std::string& left, bool server) {
    return what == "app/posdata/Sdata.tvy" && StationFile(left, server);
}

// The program started as its main starts it: the one-copy lock (in `lockFolder`, "" for the program's own),
// the station file read, the window shown; then OK with the option chosen, a station first naming its
// server through "Identify Path To Server".
void SetUp(sweep::Places& at, bool server, const std::string& lockFolder = {}) {
    NetworkState st;
    Net1 w(st, at.program.string(), lockFolder);
    if (!w.Form_Load()) return;
    ui::Click(w.Option1[server ? 0 : 1]);
    if (!server) ui::Click(w.Command1);
    ui::Click(w.Command2);
    if (w.isVisible()) ui::Click(w.Command3);
}

void ChooseServer(sweep::Places&, sweep::Person& person) { person.choose("", (ServerData() / "net.id").string()); }

const std::string kExplanation = "Open the NET.ID file";

const sweep::Flow kServer{
    .name = "NetworkServer",
    .lay = Lay,
    .run = [](sweep::Places& at, sweep::Person&) { SetUp(at, true); },
    .allows = [](const std::string& what, const std::string& left, const std::string&) { return Rewritten(what, left, true); },
};

const sweep::Flow kStation{
    .name = "NetworkStation",
    .lay = Lay,
    .run = [](sweep::Places& at, sweep::Person&) { SetUp(at, false); },
    .answers = ChooseServer,
    .boxes = {kExplanation},
    .allows = [](const std::string& what, const std::string& left, const std::string&) { return Rewritten(what, left, false); },
};

// A machine the suite was just copied onto: no station folder yet, which OK makes.
const sweep::Flow kFreshStation{
    .name = "NetworkFreshStation",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            fs::remove_all(at.data);
            fs::create_directories(at.root / "run");
            ::chmod((at.root / "run").c_str(), 0700);
        },
    .run = [](sweep::Places& at, sweep::Person&) { SetUp(at, false, (at.root / "run").string()); },
    .answers = ChooseServer,
    .boxes = {kExplanation},
    .allows = [](const std::string& what, const std::string& left, const std::string&) { return Rewritten(what, left, false); },
};

SWEEP_FILES(kServer, kStation, kFreshStation);

}  // namespace
