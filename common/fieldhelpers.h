// Null-safe reads of a database field.
#pragma once

#include <string>

#include "platform/db/variant.h"

namespace suite {

// "" for a Null value, otherwise the value as text without blanks round it.
std::string NullToText(const db::Variant& value);
// 0 (an Integer) for a Null value, otherwise the value itself; the caller converts it to its type.
db::Variant NullToZero(const db::Variant& value);

}  // namespace suite
