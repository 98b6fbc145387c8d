/*
 * Adds up one column of an open recordset and turns the total into a line of text. SumColumn lets
 * the engine add the column when the recordset is a whole table, and otherwise walks the rows
 * through AddValue. Both ways fill a ColumnTotal, whose kind tells SumText which of its sums to
 * show. Having no rows raises error 3021, while rows without a value to add give an Empty total.
 */
#include "office/dbwindow/columnsum.h"

#include "platform/db/db_errors.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"

namespace office {

namespace {

void AddValue(ColumnTotal& total, const db::Variant& v) {
    switch (v.kind()) {
    case db::VarKind::Boolean:
    case db::VarKind::Byte:
    case db::VarKind::Integer:
    case db::VarKind::Long:
        // The first value added fixes the kind, so a column of Nulls stays Empty while one holding
        // a single 0 becomes Whole and shows "Total: 0".
        if (total.kind == ColumnTotal::Kind::Empty) total.kind = ColumnTotal::Kind::Whole;
        total.whole += v.toInt64();
        break;
    case db::VarKind::Currency:
        if (total.kind == ColumnTotal::Kind::Empty) total.kind = ColumnTotal::Kind::Money;
        total.money += v.toMoney();
        break;
    case db::VarKind::Single:
    case db::VarKind::Double:
        if (total.kind == ColumnTotal::Kind::Empty) total.kind = ColumnTotal::Kind::Real;
        total.real += v.toDouble();
        break;
    default:
        break;  // Null, texts, dates
    }
}

// The engine's sum of a whole table's column, typed as the column is.
ColumnTotal SumTable(db::Database& d, const std::string& table, const std::string& field, db::FieldType type) {
    // An aggregate query gives one row even for an empty table, so the rows are counted as well.
    // COUNT of the field leaves out Nulls: three rows, all Null, give rows 3 and n 0.
    db::Recordset r = d.OpenRecordset("SELECT COUNT(*) AS [rows], COUNT(" + db::SqlName(field) + ") AS [n], SUM(" +
                                          db::SqlName(field) + ") AS [s] FROM " + db::SqlName(table),
                                      db::dbOpenSnapshot);
    const int64_t rows = r("rows").toInt64();
    const int64_t n = r("n").toInt64();
    const db::Variant s = r("s");
    r.Close();
    // The same error as SumColumn raises for a recordset without rows, so a caller handles one
    // case.
    if (rows == 0) throw rt::RuntimeError(3021, db::ErrorText(3021));
    ColumnTotal total;
    if (n == 0 || s.IsNull()) return total;
    switch (type) {
    case db::FieldType::Boolean:
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
        total.kind = ColumnTotal::Kind::Whole;
        total.whole = s.toInt64();
        break;
    case db::FieldType::Currency:
        total.kind = ColumnTotal::Kind::Money;
        total.money = s.kind() == db::VarKind::Double ? Money::fromDouble(s.toDouble()) : Money::fromWhole(s.toInt64());
        break;
    case db::FieldType::Single:
    case db::FieldType::Double:
        total.kind = ColumnTotal::Kind::Real;
        total.real = s.toDouble();
        break;
    default:
        break;  // texts, dates: nothing is added
    }
    return total;
}

}  // namespace

ColumnTotal SumColumn(db::Database& d, const db::Recordset& rows, const std::string& field, db::FieldType type) {
    if (rows.Type() == db::dbOpenTable) return SumTable(d, rows.Name(), field, type);
    // The walk moves the clone's position, leaving the caller's current row where it was.
    db::Recordset clone = rows.Clone();
    if (clone.Bof() && clone.Eof()) throw rt::RuntimeError(3021, db::ErrorText(3021));
    clone.MoveFirst();
    // Fetched once; its Value follows the clone's current row.
    const db::Field f = clone.Fields(field);
    ColumnTotal total;
    for (; !clone.Eof(); clone.MoveNext()) AddValue(total, f.Value());
    return total;
}

// An Empty total gives the label with no figure after it.
std::string SumText(const ColumnTotal& total) {
    switch (total.kind) {
    case ColumnTotal::Kind::Empty:
        return "Total: ";
    case ColumnTotal::Kind::Whole:
        return "Total: " + std::to_string(total.whole);
    case ColumnTotal::Kind::Money:
        return "Total: " + total.money.toString();
    case ColumnTotal::Kind::Real:
        return "Total: " + rt::Format(total.real, "General Number");
    }
    return "Total: ";
}

}  // namespace office
