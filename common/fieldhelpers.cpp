#include "common/fieldhelpers.h"

#include "platform/runtime/strings.h"

namespace suite {

std::string NullToText(const db::Variant& value) { return value.IsNull() ? std::string() : rt::Trim(value.toText()); }

db::Variant NullToZero(const db::Variant& value) { return value.IsNull() ? db::Variant(int16_t{0}) : value; }

}  // namespace suite
