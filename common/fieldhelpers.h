// Null-safe reads of a database field.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/dao.h"
#include "platform/db/variant.h"

namespace suite {

// "" for a Null value, otherwise the value as text without blanks round it.
std::string NullToText(const db::Variant& value);
// 0 (an Integer) for a Null value, otherwise the value itself; the caller converts it to its type.
db::Variant NullToZero(const db::Variant& value);
// A field of the current row as a window shows it: NullToText, a text field no longer than its size (a
// text past it, left by another program, shows its beginning). A memo is read whole.
std::string ShownText(const db::Recordset& rs, std::string_view field);

}  // namespace suite
