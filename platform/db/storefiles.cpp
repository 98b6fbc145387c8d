#include "platform/db/storefiles.h"

#include <sys/stat.h>

#include <string>

#include "platform/files/paths.h"
#include "platform/runtime/errors.h"

namespace db {

bool HoldsStore(std::string_view folder) {
    for (const char* name : {kStoreFileName, kServerFileName}) {
        std::string path;
        try {
            path = files::ResolvePath(std::string(folder) + "/" + name);
        } catch (const rt::RuntimeError&) {
            return false;
        }
        struct stat sb;
        if (::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) return true;
    }
    return false;
}

}  // namespace db
