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
#include <iostream>
#include <string>
#include <vector>

#include "store/makestorerun.h"

int main(int argc, char** argv) {
    return store::RunMakestore(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
