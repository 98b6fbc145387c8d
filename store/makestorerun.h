// The store maker's command (makestore, store/makestore.cpp), as a procedure: its arguments as the command
// line gives them (without the program's name), what it tells on `out` and what it refuses or fails with on
// `err`, and the exit code makestore gives (0 done, 1 the folder already holds a store, 2 wrong arguments,
// 3 the store could not be laid or moved).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace store {

int RunMakestore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace store
