// The layer's refusal of a store file on a network file system (storefiles.h, SetStoreOverNetwork).
#pragma once

#include <string>

namespace db::detail {

// Throws 3043 when the store file (store.db) lies on a network file system and the station has not said
// that this machine alone writes it; returns otherwise, and for any other file: true when it looked at
// the store's file system and found it on this machine.
bool RefuseStoreOverNetwork(const std::string& storePath);

}  // namespace db::detail
