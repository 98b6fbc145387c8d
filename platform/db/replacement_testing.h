// Hooks for the tests of a table replaced whole (db::TableReplacement).
#pragma once

#include <cstdint>

namespace db::testing {

// A function called by Switch between its two renames, inside the switch's transaction (the table
// renamed away, the copy not yet in its place). A test fails the switch there by throwing, or stops the
// process there. Null calls nothing.
using SwitchHook = void (*)();
void SetBetweenSwitchRenames(SwitchHook hook);

// The most pages of rows a cleared table (the replaced one, or a copy that went) is dropped whole with
// in one step, its rows deleted in steps before that; 0 for the store's own bound.
void SetDropWholePages(int64_t pages);

}  // namespace db::testing
