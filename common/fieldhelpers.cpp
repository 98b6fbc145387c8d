/*
 * Reads database values without tripping over Null and cuts over-long text to its field's size for
 * display.
 */
#include "common/fieldhelpers.h"

#include "platform/runtime/strings.h"

namespace suite {

std::string NullToText(const db::Variant& value) { return value.IsNull() ? std::string() : rt::Trim(value.toText()); }

db::Variant NullToZero(const db::Variant& value) { return value.IsNull() ? db::Variant(int16_t{0}) : value; }

std::string ShownText(const db::Recordset& rs, std::string_view field) {
    const db::Field f = rs.Fields(field);
    std::string text = NullToText(f.Value());
    if (f.Type() != db::FieldType::Text || f.Size() <= 0) return text;
    // The byte count is a cheap first test; rt::Len decides. Trimming again drops a blank the cut
    // exposes.
    if (text.size() > static_cast<size_t>(f.Size()) && rt::Len(text) > f.Size()) text = rt::Trim(rt::Left(text, f.Size()));
    return text;
}

}  // namespace suite
