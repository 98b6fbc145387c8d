// Whole-database operations of the workspace and of the file facade (internal).
#pragma once

#include <string_view>

namespace db::detail {

void Compact(std::string_view source, std::string_view destination);
void Repair(std::string_view path);
// A consistent standalone copy of a logical or standalone database at destination.
void CopyOut(std::string_view source, std::string_view destination);
// Puts a standalone copy back as a logical or standalone database, after checking it is a copy of it.
void CopyIn(std::string_view copy, std::string_view destination);

}  // namespace db::detail
