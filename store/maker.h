// Laying a store: the data folder as a new installation has it, the sample store on top of it, and the
// program folder of a register station that reaches its data over the network.
//
//   store::make_data_folder("/srv/pos/posdata");                     // an empty store
//   store::make_data_folder("build/bin/posdata", store::Contents::Sample);
//   store::make_station_folder("/opt/pos");                          // POSDATA with the product keys
//
// A data folder that already holds a store is never touched: the maker throws StoreExists and changes
// nothing. The store file is built beside its final place and moved in last, so a maker that stops
// half-way leaves no store behind, and the next run starts afresh.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace store {

enum class Contents { Empty, Sample };

class StoreExists : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Tells the database layer which database names live inside the store file, and the file layer which
// files are the store's own (no output replaces them). Every program calls it once before it opens a
// database; calling it again does no harm.
void RegisterWithLayer();

// Whether the folder holds a store: its store file, or the server file naming a store on a database
// server (either in any case of spelling).
bool holds_store(const std::string& dataFolder);

// Lays a store into dataFolder, creating the folder when missing: every shared database with its tables
// and indexes (the sales totals with rows 0 to 117 at zero), the station's product-key database with
// rows 1 to 603, the data integrator's scratch database, server.ini and net.id; and beside the data
// folder "archives" and "posbakup", and under the program folder (the data folder's parent) "Backup",
// "reports" and "images". Standalone databases, server.ini and net.id that are already there are kept.
// Settings files are not written: each program creates its own when missing.
// Throws StoreExists when the folder already holds a store, rt::RuntimeError for a failure of the
// database layer or the file system.
//
// `finish`, when given, completes the store before its file is put in place (makestore --sample: the
// sample's settings files, its day of sales and its pictures): it gets the data folder and the folder the
// store is being built in (where its databases open as they will in the data folder). A finish that fails
// fails the whole run: what it made in the data folder and in the program's images folder goes with the
// rest, and the folder holds no store.
using FinishStore = std::function<void(const std::string& dataFolder, const std::string& storeFolder)>;
void make_data_folder(const std::string& dataFolder, Contents contents = Contents::Empty,
                      const FinishStore& finish = {});

// The same for a store on a database server: the store is laid into the existing empty database that
// the connection text names ("host=... port=... dbname=... user=...", see serverstore.h) and filled
// there, and the data folder gets storeserver.ini, written last, in place of the store file. Throws
// StoreExists when the folder already holds a store, 58 when the database does (nothing is changed),
// 3029 when the text names a key a server file may not hold.
void make_server_data_folder(const std::string& dataFolder, const std::string& conninfo,
                             Contents contents = Contents::Empty, const FinishStore& finish = {});

// A store made before some of the catalogue's indexes gets them: each index of the catalogue that a
// table of the store lacks is made (Database::AddIndex), once; a store that has them all is only read.
// Indexes the store holds beyond the catalogue are kept. Returns the number made; throws the layer's
// error (a table missing, the store locked by another station beyond the wait) with what was made kept.
int add_missing_indexes(const std::string& dataFolder);

// Lays the program folder of a register station that reaches the data over the network: its POSDATA
// folder with the product-key database (rows 1 to 603), and "Backup", "reports" and "images". A
// product-key database that is already there is kept. Returns false when it was already there.
bool make_station_folder(const std::string& programFolder);

}  // namespace store
