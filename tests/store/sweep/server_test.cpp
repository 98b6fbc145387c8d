// The store's work on a database server that answers (the test server of tools/pgtest.sh, as
// pg.store.sweep.Files.*TheServer): a store laid there, a store file moved onto it and moved back, each
// write, sync, rename and close of the data folder's files failed in turn, each read served an odd file.
// The clock stands still in these runs: a moved file keeps its name with the time of the move.
#include <functional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/ui/prompts.h"
#include "store/makestorerun.h"
#include "tests/store/serverdb.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/sweep.h"

namespace on_the_server {
namespace {

void Makestore(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    store::RunMakestore(args, out, err);
    if (!out.str().empty()) ui::MsgBox(out.str(), ui::vbOKOnly + ui::vbInformation, "makestore");
    if (!err.str().empty()) ui::MsgBox(err.str(), ui::vbOKOnly + ui::vbExclamation, "makestore");
}

// The clock at a moment of its own for the time of one call.
void At(int hour, const std::function<void()>& work) {
    rt::SetClock(rt::MakeDate(2026, 12, 17, hour, 30, 0));
    try {
        work();
    } catch (...) {
        rt::ResetClock();
        throw;
    }
    rt::ResetClock();
}

// An empty database of the run's own on the test server, named after the run's folder: the armed runs and
// the run again after each meet the database their run began with.
std::string Database(const sweep::Places& at) {
    std::ostringstream name;
    name << "pos_sweep_" << std::hex << std::hash<std::string>{}(at.root.string());
    return name.str();
}
std::string Conninfo(const sweep::Places& at) {
    using Server = testsupport::EmptyServerDatabase;
    return "host=" + Server::Host() + " port=" + Server::Port() + " dbname=" + Database(at) + " user=" + Server::User();
}
void EmptyDatabase(const sweep::Places& at) {
    using Server = testsupport::EmptyServerDatabase;
    Server::Admin("DROP DATABASE IF EXISTS \"" + Database(at) + "\" WITH (FORCE)");
    Server::Admin("CREATE DATABASE \"" + Database(at) + "\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                  "LC_CTYPE 'C'");
}

// The installed store as a file, an empty database on the server beside it.
void FileStore(sweep::Places& at) {
    testsupport::CopyFileStore(testsupport::StoreKind::Installed, at.program);
    EmptyDatabase(at);
}
// The installed store on the server: a database of its own there, named by the data folder's server file.
void ServerStore(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

POS_TEST_CHILD(sweep_station_holding) { return testsupport::HoldDatabaseOpen(args.at(0)); }

void Nothing(sweep::Places& at) { EmptyDatabase(at); }

// The server file names the run's own database: each run's names another.
const std::vector<std::string> kNamesItsDatabase = {"app/posdata/storeserver.ini*"};

const std::vector<std::string> kSaltedHashes = {R"(\$argon2id\$[^']*)"};

const sweep::Flow kLay{
    .name = "LayOnTheServer",
    .lay = Nothing,
    .run = [](sweep::Places& at,
              sweep::Person&) { Makestore({"--server", Conninfo(at), "--sample", at.data.string()}); },
    .boxes = {"Sample store laid on the server"},
    .done = {"laid on the server"},
    .varying = kNamesItsDatabase,
    .varyingValues = kSaltedHashes,
    .needsServer = true,
};

const sweep::Flow kMoveOnto{
    .name = "MoveOntoTheServer",
    .lay = FileStore,
    .run = [](sweep::Places& at,
              sweep::Person&) { At(10, [&] { Makestore({"--move-to-server", Conninfo(at), at.data.string()}); }); },
    .boxes = {"is on the server now"},
    .done = {"is on the server now"},
    .varying = kNamesItsDatabase,
    .needsServer = true,
};

const sweep::Flow kMoveOff{
    .name = "MoveOffTheServer",
    .lay = ServerStore,
    .run = [](sweep::Places& at, sweep::Person&) { At(10, [&] { Makestore({"--move-to-file", at.data.string()}); }); },
    .boxes = {"is in its store file now"},
    .done = {"is in its store file now"},
    .varying = kNamesItsDatabase,
    .needsServer = true,
};

// A move off the server while a station holds the sales open: refused, the stations on the server named.
const sweep::Flow kMoveInUse{
    .name = "MoveInUseOffTheServer",
    .lay = ServerStore,
    .run =
        [](sweep::Places& at, sweep::Person&) {
            testsupport::Child station("sweep_station_holding", {(at.data / "Sales.mdb").string()});
            if (station.readLine() != "held") throw std::runtime_error("the station did not hold the sales");
            At(10, [&] { Makestore({"--move-to-file", at.data.string()}); });
            station.writeLine("go");
            station.wait();
        },
    .boxes = {"The store is in use: Sales.mdb is open at a station or in another program (error 3045); "
              "connected to the store's server: "},
    .varying = kNamesItsDatabase,
    .needsServer = true,
};

SWEEP_FILES(kLay, kMoveOnto, kMoveOff, kMoveInUse);

}  // namespace
}  // namespace on_the_server
