/*
 * Finds out whether a folder holds a store, and stops a store file on a network file system from
 * being opened for writing. The refusal is an exception, not a return value. One process-wide flag
 * turns it off; it is read at each check, so setting it affects later checks only.
 */
#include "platform/db/storefiles.h"

#include <sys/stat.h>

#include <atomic>
#include <string>

#include "platform/db/db_errors.h"
#include "platform/db/store_network.h"
#include "platform/files/mounts.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"

namespace db {

namespace {
std::atomic<bool> g_singleMachineOverNetwork{false};
}  // namespace

// Either name is enough, but it must lead to a regular file: stat follows links, so a link to one
// counts and a directory does not.
bool HoldsStore(std::string_view folder) {
    for (const char* name : {kStoreFileName, kServerFileName}) {
        std::string path;
        try {
            path = files::ResolvePath(std::string(folder) + "/" + name);
        } catch (const rt::RuntimeError&) {
            // A name that cannot be resolved ends the search as "no store", without trying the
            // next one.
            return false;
        }
        struct stat sb;
        if (::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) return true;
    }
    return false;
}

void SetStoreOverNetwork(bool singleMachine) { g_singleMachineOverNetwork = singleMachine; }

namespace detail {

// True means the folder was checked and is not on a network; false means the check did not apply.
bool RefuseStoreOverNetwork(const std::string& storePath) {
    if (g_singleMachineOverNetwork) return false;
    const size_t cut = storePath.find_last_of('/');
    // Only the store file: a server file beside it names a store whose locks the server keeps.
    if (!files::SameName(cut == std::string::npos ? storePath : storePath.substr(cut + 1), kStoreFileName)) return false;
    // "/data/x" gives "/data", "/x" gives "/" rather than an empty string, and a bare "x" gives
    // ".".
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : storePath.substr(0, cut);
    if (!files::OnNetwork(folder)) return true;
    throw rt::RuntimeError(
        err::kDiskError,
        ErrorText(err::kDiskError) + " The store '" + storePath +
            "' lies on a network file system, where its locks do not hold between machines: it is not opened "
            "for writing. Put the store on a database server, or, when this machine alone ever writes it, add "
            "store_over_network=single-machine under [store] in this station's platform.ini. See \"A store "
            "with several machines\" in the README.");
}

}  // namespace detail

}  // namespace db
