// makestore: lays a store for installing on a store's server, or a register station's program folder.
//
//   makestore FOLDER               an empty store in the data folder FOLDER (a new installation)
//   makestore --sample FOLDER      the sample store, ready to ring up a sale
//   makestore --server "host=... port=... dbname=... user=..." [--sample] FOLDER
//                                  the store laid into an empty database on a database server that the
//                                  user owns, and FOLDER's storeserver.ini naming it (no password: each
//                                  station's comes from its own ~/.pgpass)
//   makestore --station FOLDER     the program folder of a station that reaches its data over the network
//   --if-missing                   a data folder that already holds a store is left as it is (exit 0)
//   makestore --upgrade FOLDER     a store on a database server: its SQL functions laid afresh, as this
//                                  program has them (after an update of the programs)
//   makestore --move-to-server "host=… port=… dbname=… user=…" FOLDER
//                                  the store of FOLDER moved into the empty database on a server
//   makestore --move-to-file FOLDER
//                                  the store on a server that FOLDER names moved back into its store file
//
// A data folder that already holds a store is never touched. Exit codes: 0 done, 1 the folder already
// holds a store, 2 wrong arguments, 3 the store could not be laid (or moved: the old store stays in use).
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/stationfile.h"
#include "platform/db/create.h"
#include "platform/runtime/errors.h"
#include "store/maker.h"
#include "store/move.h"
#include "store/sample.h"
#include "store/samplepictures.h"
#include "store/samplesettings.h"

namespace {

int Usage() {
    std::cerr << "usage: makestore [--sample] [--if-missing] DATA_FOLDER\n"
                 "       makestore --server \"host=... port=... dbname=... user=...\" [--sample] [--if-missing]\n"
                 "                 DATA_FOLDER\n"
                 "       makestore --station PROGRAM_FOLDER\n"
                 "       makestore --upgrade DATA_FOLDER\n"
                 "       makestore --move-to-server \"host=... port=... dbname=... user=...\" DATA_FOLDER\n"
                 "       makestore --move-to-file DATA_FOLDER\n"
                 "Lays an empty store (or with --sample the sample store) in DATA_FOLDER, the \"posdata\"\n"
                 "folder under the program folder of the machine that holds the data; with --station the\n"
                 "POSDATA folder of a register station that reaches its data over the network.\n"
                 "With --server the store is laid into an existing empty database on a database server that\n"
                 "the user owns, and DATA_FOLDER gets storeserver.ini naming it. The text may name only\n"
                 "host, port, dbname, user and sslmode: each station's password goes in its own ~/.pgpass.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool sample = false, station = false, ifMissing = false, upgrade = false, toFile = false;
    std::optional<std::string> server, toServer;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--sample") {
            sample = true;
        } else if (a == "--station") {
            station = true;
        } else if (a == "--if-missing") {
            ifMissing = true;
        } else if (a == "--upgrade") {
            upgrade = true;
        } else if (a == "--server") {
            if (server || i + 1 >= argc) return Usage();
            server = argv[++i];
        } else if (a == "--move-to-server") {
            if (toServer || i + 1 >= argc) return Usage();
            toServer = argv[++i];
        } else if (a == "--move-to-file") {
            toFile = true;
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1 || (station && sample) || (upgrade && (station || sample)) ||
        (server && (station || upgrade)))
        return Usage();
    const std::string& folder = folders[0];
    if (toServer || toFile) {
        if (station || sample || upgrade || ifMissing || server || (toServer && toFile)) return Usage();
        try {
            if (toServer) store::MoveToServer(folder, *toServer, std::cout);
            else store::MoveToFile(folder, std::cout);
            return 0;
        } catch (const store::MoveFailed& e) {
            std::cerr << "The store was not moved: " << e.what() << "\n";
            return 3;
        } catch (const std::exception& e) {
            std::cerr << "The store was not moved: " << e.what() << "\n";
            return 3;
        }
    }
    try {
        if (upgrade) {
            try {
                db::UpgradeStoreFunctions(folder);
            } catch (const rt::RuntimeError& e) {
                std::cerr << "The store's functions could not be laid: " << e.description() << " (error "
                          << e.number() << ")\n";
                return 3;
            }
            std::cout << "The functions of the store in " << folder << " are laid afresh.\n";
            return 0;
        }
        if (station) {
            if (store::make_station_folder(folder)) {
                std::cout << "Station folder laid under " << folder << ".\n";
            } else {
                std::cout << "The product keys under " << folder << " were already there and are kept.\n";
            }
            return 0;
        }
        const store::Contents contents = sample ? store::Contents::Sample : store::Contents::Empty;
        if (server) store::make_server_data_folder(folder, *server, contents);
        else store::make_data_folder(folder, contents);
        // A configured store's settings files: the sample register signs on, taxes and prints captions.
        // On the machine that holds the data, the station folder and the data folder are one folder.
        if (sample) {
            // The sample station is the machine that holds the data, printing on its default printer.
            store::WriteSampleSettings(folder, folder, suite::DefaultPrinterInfo());
            store::detail::FillSampleDay(folder);
            // The pictures go to the program folder, the data folder's parent.
            std::filesystem::path data = std::filesystem::path(folder).lexically_normal();
            if (data.filename().empty()) data = data.parent_path();
            store::WriteSamplePictures(data.parent_path().string());
        }
        std::cout << (sample ? "Sample store" : "Empty store") << " laid "
                  << (server ? "on the server, named by " + folder + "/storeserver.ini" : "in " + folder) << ".\n";
        return 0;
    } catch (const store::StoreExists& e) {
        if (ifMissing) {
            std::cout << "The folder " << folder << " already holds a store; it is left as it is.\n";
            return 0;
        }
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const rt::RuntimeError& e) {
        std::cerr << "The store could not be laid: " << e.description() << " (error " << e.number() << ")\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << "The store could not be laid: " << e.what() << "\n";
        return 3;
    }
}
