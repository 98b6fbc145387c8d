#include "office/dbwindow/gridexport.h"

#include <charconv>

#include "office/dbwindow/gridlogic.h"
#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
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

namespace {

// The file's lines, a few hundred kilobytes at a time (Windows-1252), handed to `put` as they are made: an
// export of any size is never held whole in memory.
template <class Put>
void ExportLines(db::Recordset rows, const std::vector<ExportColumn>& columns, Put&& put) {
    constexpr size_t kAtOnce = 256 * 1024;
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
            if (out.size() >= kAtOnce) {
                put(rt::ToAnsi(out));
                out.clear();
            }
        }
    }
    put(rt::ToAnsi(out));
}

}  // namespace

std::string ExportText(db::Recordset rows, const std::vector<ExportColumn>& columns) {
    std::string text;
    ExportLines(std::move(rows), columns, [&](const std::string& bytes) { text += bytes; });
    return text;
}

void ExportGrid(db::Recordset rows, const std::vector<ExportColumn>& columns, const std::string& path) {
    // Replaced whole, as files::ReplaceFile replaces a file (never through a link, the file itself held
    // while the new one is written), its lines written as they are made. A failure leaves the earlier file,
    // or, where there was none, nothing under the name.
    files::RefuseUnlessPlainFile(files::ResolvePath(path));
    files::FileHandle target = files::FileHandle::Open(path, files::Access::Write, files::Share::Default,
                                                       files::Create::IfMissing);
    try {
        files::CreatedFile out =
            files::CreatedFile::At(target.path(), {.way = files::Way::ReplaceWhole, .keepReplacedMode = true});
        ExportLines(std::move(rows), columns, [&](const std::string& bytes) { out.write(bytes); });
        out.commit();
    } catch (...) {
        target.removeIfMadeEmpty();
        throw;
    }
}

}  // namespace office
