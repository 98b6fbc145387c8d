#include "office/dbwindow/columnsum.h"

#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"

namespace office {

ColumnTotal SumColumn(db::Recordset rows, const std::string& field) {
    if (rows.Bof() && rows.Eof()) throw rt::RuntimeError(3021, db::ErrorText(3021));
    rows.MoveFirst();
    const db::Field f = rows.Fields(field);
    ColumnTotal total;
    for (; !rows.Eof(); rows.MoveNext()) {
        const db::Variant v = f.Value();
        switch (v.kind()) {
        case db::VarKind::Boolean:
        case db::VarKind::Byte:
        case db::VarKind::Integer:
        case db::VarKind::Long:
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
    return total;
}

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
