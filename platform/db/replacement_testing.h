// A hook for the tests of a table replaced whole (db::TableReplacement): a function called by Switch
// between its two renames, inside the switch's transaction (the table renamed away, the copy not yet in
// its place). A test fails the switch there by throwing, or stops the process there. Null calls nothing.
#pragma once

namespace db::testing {

using SwitchHook = void (*)();
void SetBetweenSwitchRenames(SwitchHook hook);

}  // namespace db::testing
