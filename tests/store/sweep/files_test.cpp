// The store's own work under the files sweep (tests/support/sweep/sweep.h): the store maker laying the
// sample store, an empty store and a station's folder, left alone by a folder that holds a store, and
// meeting a database server it cannot reach (a store to lay there, a store to move there, a store named by
// a data folder's server file), each write, sync, rename and close failed in turn with a full disk and a
// failing one, each read served an odd file.
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"
#include "store/makestorerun.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/sweep.h"

namespace {

// makestore as a person runs it at a terminal: what it tells on its output and what it says on its error
// stream reach the person as boxes (information and exclamation), the way a window's would.
void Makestore(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    store::RunMakestore(args, out, err);
    if (!out.str().empty()) ui::MsgBox(out.str(), ui::vbOKOnly + ui::vbInformation, "makestore");
    if (!err.str().empty()) ui::MsgBox(err.str(), ui::vbOKOnly + ui::vbExclamation, "makestore");
}

// The employees' passwords are kept as salted hashes, a salt of their own each time one is made: a store
// laid again holds other hashes of the same passwords.
const std::vector<std::string> kSaltedHashes = {R"(\$argon2id\$[^']*)"};

void Nothing(sweep::Places&) {}
void Installed(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

// A server no one answers on: a port of this machine nothing listens on.
const std::string kNoServer = "host=127.0.0.1 port=1 dbname=pos user=pos";

// A data folder whose server file names that server, in place of its store file (a store moved there).
void NamesAServerNoOneAnswers(sweep::Places& at) {
    Installed(at);
    std::filesystem::remove(at.data / "store.db");
    testsupport::WriteBytes(at.data / "storeserver.ini", "host=127.0.0.1\r\nport=1\r\ndbname=pos\r\nuser=pos\r\n");
}

const sweep::Flow kSample{
    .name = "MakeSample",
    .lay = Nothing,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--sample", at.data.string()}); },
    .boxes = {"Sample store laid in"},
    .done = {"laid in"},
    .varyingValues = kSaltedHashes,
};

const sweep::Flow kEmpty{
    .name = "MakeEmpty",
    .lay = Nothing,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({at.data.string()}); },
    .boxes = {"Empty store laid in"},
    .done = {"laid in"},
};

const sweep::Flow kIfMissing{
    .name = "MakeIfMissingOverAStore",
    .lay = Installed,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--sample", "--if-missing", at.data.string()}); },
    .boxes = {"already holds a store; it is left as it is"},
};

const sweep::Flow kStation{
    .name = "MakeStationFolder",
    .lay = Nothing,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--station", at.program.string()}); },
    .boxes = {"Station folder laid under"},
    .done = {"laid under"},
};

const sweep::Flow kOnServer{
    .name = "MakeOnAServerNoOneAnswers",
    .lay = Nothing,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--server", kNoServer, "--sample", at.data.string()}); },
    .boxes = {"The store could not be laid"},
};

const sweep::Flow kMoveToServer{
    .name = "MoveToAServerNoOneAnswers",
    .lay = Installed,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--move-to-server", kNoServer, at.data.string()}); },
    .boxes = {"databases are held: no station can open them until the move ends", "The store was not moved"},
};

const sweep::Flow kMoveToFile{
    .name = "MoveFromAServerNoOneAnswers",
    .lay = NamesAServerNoOneAnswers,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--move-to-file", at.data.string()}); },
    .boxes = {"The store was not moved"},
};

const sweep::Flow kUpgrade{
    .name = "UpgradeOnAServerNoOneAnswers",
    .lay = NamesAServerNoOneAnswers,
    .run = [](sweep::Places& at, sweep::Person&) { Makestore({"--upgrade", at.data.string()}); },
    .boxes = {"functions could not be laid"},
};

SWEEP_FILES(kSample, kEmpty, kIfMissing, kStation, kOnServer, kMoveToServer, kMoveToFile, kUpgrade);

}  // namespace
