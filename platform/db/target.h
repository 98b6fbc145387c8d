// What a caller's path names: a logical database in a store, or a plain file (internal).
#pragma once

#include <string>
#include <string_view>

#include "platform/db/schema.h"

namespace db::detail {

struct Target {
    std::string given;
    std::string resolved;
    std::string folder;
    std::string file;
    bool folderExists = false;
    bool exists = false;
    bool shared = false;             // a registered shared name in a folder that holds store.db
    const DatabaseDef* def = nullptr;
    std::string store;               // the store file
    std::string logical;             // lower-case shared name
    std::string lockPath;
    std::string key;                 // its database lock key
};

Target Classify(std::string_view path);
// True for a shared name, and for the store file of a folder and the files of its own beside it.
bool PartOfLiveStore(const Target& t);
// Throws `number` with a clear text when the target is part of a live store (a copy may not go there), or,
// unless `storeFile` (the program's own copy at a name it keeps), one of the store's other files.
void RefuseCopyOntoStore(const Target& t, int number, bool storeFile = false);

}  // namespace db::detail
