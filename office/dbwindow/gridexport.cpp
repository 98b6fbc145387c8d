#include "office/dbwindow/gridexport.h"

#include <charconv>
#include <functional>
#include <string_view>

#include "office/dbwindow/gridlogic.h"
#include "platform/db/query_bounds.h"
#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/files/values.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"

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

// Each line of the file in turn, in the file's code page. `stop` is asked before each row, and before each
// further value of a row whose line has grown past a megabyte (a row of values a statement made long):
// true ends the export with 3059.
void ExportLines(db::Recordset& rows, const std::vector<ExportColumn>& columns,
                 const std::function<void(std::string_view)>& out, const std::function<bool()>& stop) {
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line += ',';
        line += QuotedText(columns[i].caption);
    }
    line += "\r\n";
    out(rt::ToAnsi(line));
    std::vector<db::Field> fields;
    for (const ExportColumn& c : columns) fields.push_back(rows.Fields(c.field));
    if (rows.Bof() && rows.Eof()) return;
    constexpr size_t kLongLine = 1 << 20;
    const auto stopped = [&] {
        if (stop && stop()) throw rt::RuntimeError(db::err::kQueryStopped, kExportStoppedText);
    };
    int64_t row = 0;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        stopped();
        line.clear();
        ++row;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                if (line.size() > kLongLine) stopped();
                line += ',';
            }
            const db::Variant v = fields[i].Value();
            // A text the file cannot give back to the import that reads it (a zero byte, a character
            // Windows-1252 has not) ends the export naming its column and row: nothing is put in place.
            if (!columns[i].masked && v.kind() == db::VarKind::Text)
                (void)files::KeptText(v.toText(), columns[i].caption + " of row " + std::to_string(row),
                                      files::Keeps::DelimitedItem);
            if (columns[i].masked)
                line += QuotedText(v.IsNull() || v.toText().empty() ? "" : kMaskedPassword);
            else
                line += ExportField(v);
        }
        line += "\r\n";
        out(rt::ToAnsi(line));
    }
}

}  // namespace

std::string ExportText(db::Recordset rows, const std::vector<ExportColumn>& columns) {
    std::string out;
    ExportLines(rows, columns, [&](std::string_view bytes) { out += bytes; }, nullptr);
    return out;
}

void ExportGrid(db::Recordset rows, const std::vector<ExportColumn>& columns, const std::string& path,
                const std::function<bool()>& stop) {
    // Held as a replacement of the file would hold it (another export waits), and written line by line
    // beside it: the earlier file stays whole until the new one is, and a name that held nothing holds
    // nothing after a failure.
    files::RefuseUnlessPlainFile(files::ResolvePath(path));
    files::FileHandle target = files::FileHandle::Open(path, files::Access::Write, files::Share::Exclusive,
                                                       files::Create::IfMissing);
    try {
        files::CreatedFile file =
            // The grid's own export file, a name the program keeps in the data folder, which no other output takes.
            files::CreatedFile::At(target.path(),
                                   {.way = files::Way::ReplaceWhole, .keepReplacedMode = true, .storeFile = true});
        // Lines are gathered to a few hundred kilobytes before each write.
        constexpr size_t kAtOnce = 256 * 1024;
        std::string pending;
        ExportLines(
            rows, columns,
            [&](std::string_view bytes) {
                pending += bytes;
                if (pending.size() >= kAtOnce) {
                    file.write(pending);
                    pending.clear();
                }
            },
            stop);
        file.write(pending);
        file.commit();
    } catch (...) {
        target.removeIfMadeEmpty();  // a name that held nothing holds nothing again
        throw;
    }
}

}  // namespace office
