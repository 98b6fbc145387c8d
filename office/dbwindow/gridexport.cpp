#include "office/dbwindow/gridexport.h"

#include <charconv>

#include "office/dbwindow/gridlogic.h"
#include "platform/files/folders.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/dates.h"

namespace office {

namespace {

std::string QuotedText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

template <class T>
std::string ShortestNumber(T value) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string ExportField(const db::Variant& v) {
    switch (v.kind()) {
    case db::VarKind::Null:
        return "";
    case db::VarKind::Boolean:
        return v.toBool() ? "True" : "False";
    case db::VarKind::Byte:
    case db::VarKind::Integer:
    case db::VarKind::Long:
        return std::to_string(v.toInt64());
    case db::VarKind::Currency:
        return v.toMoney().toString();
    case db::VarKind::Single:
        return ShortestNumber(static_cast<float>(v.toDouble()));
    case db::VarKind::Double:
        return ShortestNumber(v.toDouble());
    case db::VarKind::Date: {
        const rt::DateParts p = rt::SplitDate(v.toDate());
        std::string out = std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
        if (p.hour != 0 || p.minute != 0 || p.second != 0) {
            char t[16];
            std::snprintf(t, sizeof t, " %d:%02d:%02d", p.hour, p.minute, p.second);
            out += t;
        }
        return out;
    }
    case db::VarKind::Binary:
        return "";
    case db::VarKind::Text:
        return QuotedText(v.toText());
    }
    return "";
}

std::string ExportText(db::Recordset rows, const std::vector<ExportColumn>& columns) {
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) out += ',';
        out += QuotedText(columns[i].caption);
    }
    out += "\r\n";
    std::vector<db::Field> fields;
    for (const ExportColumn& c : columns) fields.push_back(rows.Fields(c.field));
    if (!(rows.Bof() && rows.Eof())) {
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i > 0) out += ',';
                const db::Variant v = fields[i].Value();
                if (columns[i].masked)
                    out += QuotedText(v.IsNull() || v.toText().empty() ? "" : kMaskedPassword);
                else
                    out += ExportField(v);
            }
            out += "\r\n";
        }
    }
    return rt::ToAnsi(out);
}

void ExportGrid(db::Recordset rows, const std::vector<ExportColumn>& columns, const std::string& path) {
    files::ReplaceFile(path, ExportText(std::move(rows), columns));
}

}  // namespace office
