/*
 * Turns a makestore command line into one job and that job's result into an exit code and a line
 * of text. The arguments are first gathered into flags, connection texts and a folder list, and
 * combinations that do not go together are refused before any job touches the disk or a server.
 * Moves are handled first, with their own failure wording; upgrade, station and new stores share a
 * second block whose handlers sort the exceptions into codes. The sample store's extras travel
 * into the maker as a callback, so that they succeed or fail with the store.
 */
#include "store/makestorerun.h"

#include <exception>
#include <filesystem>
#include <ostream>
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

namespace store {

namespace {

int Usage(std::ostream& err) {
    err << "usage: makestore [--sample] [--if-missing] DATA_FOLDER\n"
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
    // Returned here so that a refusal can be written as "return Usage(err)"; the help option drops
    // this value and gives 0.
    return 2;
}

}  // namespace

int RunMakestore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool sample = false, station = false, ifMissing = false, upgrade = false, toFile = false;
    std::optional<std::string> server, toServer;
    std::vector<std::string> folders;
    // Options and the folder may come in any order, but the first argument that settles the run
    // ends the reading: "--help --bogus" gives 0, "--bogus --help" gives 2.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sample") {
            sample = true;
        } else if (a == "--station") {
            station = true;
        } else if (a == "--if-missing") {
            ifMissing = true;
        } else if (a == "--upgrade") {
            upgrade = true;
        } else if (a == "--server") {
            // The argument after the option is taken as it stands, even one that begins with a
            // dash: "--server --sample DIR" makes "--sample" the connection text and leaves the
            // sample flag unset.
            if (server || i + 1 >= args.size()) return Usage(err);
            server = args[++i];
        } else if (a == "--move-to-server") {
            if (toServer || i + 1 >= args.size()) return Usage(err);
            toServer = args[++i];
        } else if (a == "--move-to-file") {
            toFile = true;
        } else if (a == "--help" || a == "-h") {
            Usage(out);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(err);
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1 || (station && sample) || (upgrade && (station || sample)) ||
        (server && (station || upgrade)))
        return Usage(err);
    const std::string& folder = folders[0];
    // Tests whether the option was given, not its text: an empty connection text still asks for a
    // move.
    if (toServer || toFile) {
        if (station || sample || upgrade || ifMissing || server || (toServer && toFile)) return Usage(err);
        try {
            if (toServer) store::MoveToServer(folder, *toServer, out);
            else store::MoveToFile(folder, out);
            return 0;
        } catch (const store::MoveFailed& e) {
            err << "The store was not moved: " << e.what() << "\n";
            return 3;
        } catch (const std::exception& e) {
            err << "The store was not moved: " << rt::DescriptionOf(e) << "\n";
            return 3;
        }
    }
    try {
        if (upgrade) {
            // Caught here so that the message speaks of the functions; an exception of another
            // kind goes on to the outer handlers.
            try {
                db::UpgradeStoreFunctions(folder);
            } catch (const rt::RuntimeError& e) {
                err << "The store's functions could not be laid: " << e.description() << " (error "
                          << e.number() << ")\n";
                return 3;
            }
            out << "The functions of the store in " << folder << " are laid afresh.\n";
            return 0;
        }
        if (station) {
            // False is no failure: the product keys were kept, while missing program folders have
            // been made all the same.
            if (store::make_station_folder(folder)) {
                out << "Station folder laid under " << folder << ".\n";
            } else {
                out << "The product keys under " << folder << " were already there and are kept.\n";
            }
            return 0;
        }
        const store::Contents contents = sample ? store::Contents::Sample : store::Contents::Empty;
        // A configured store's settings files: the sample register signs on, taxes and prints captions.
        // They are part of the sample store: laid with it before its store file is put in place, or not
        // at all.
        store::FinishStore finish;
        // Without the sample, finish stays empty and the maker skips that step.
        if (sample) {
            finish = [](const std::string& data, const std::string& storeFolder) {
                // On the machine that holds the data, the station folder and the data folder are one
                // folder; the sample station prints on its default printer.
                store::WriteSampleSettings(data, data, suite::DefaultPrinterInfo());
                // Goes into the folder where the store is being built, because the data folder
                // holds no store until the maker's last step.
                store::detail::FillSampleDay(storeFolder);
                // The pictures go to the program folder, the data folder's parent.
                store::WriteSamplePictures(std::filesystem::path(data).parent_path().string());
            };
        }
        if (server) store::make_server_data_folder(folder, *server, contents, finish);
        else store::make_data_folder(folder, contents, finish);
        out << (sample ? "Sample store" : "Empty store") << " laid "
                  << (server ? "on the server, named by " + folder + "/storeserver.ini" : "in " + folder) << ".\n";
        return 0;
    } catch (const store::StoreExists& e) {
        // StoreExists is a std::runtime_error, so this handler must stand before the one for
        // std::exception. It covers a folder that holds a store; a server database that holds one
        // arrives as an rt::RuntimeError and ends with 3, even with --if-missing.
        if (ifMissing) {
            out << "The folder " << folder << " already holds a store; it is left as it is.\n";
            return 0;
        }
        err << e.what() << "\n";
        return 1;
    } catch (const rt::RuntimeError& e) {
        err << "The store could not be laid: " << e.description() << " (error " << e.number() << ")\n";
        return 3;
    } catch (const std::exception& e) {
        err << "The store could not be laid: " << rt::DescriptionOf(e) << "\n";
        return 3;
    }
}

}  // namespace store
