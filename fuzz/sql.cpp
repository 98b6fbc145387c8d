// The SQL translator, for the SQL that callers write and the SQL that users type, and what the
// translation runs into: the functions the layer gives SQLite, over a small standalone database.
//
// Input: a first byte (bit 0: typed by a user and run, else translated only as a statement and as
// criteria), then the SQL text.
// What must hold: a refusal is the layer's error with its number; a typed statement runs inside a
// transaction that is rolled back, one statement only, a record source read-only; every value read is
// within its type (a date inside the calendar).
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/sql_translate.h"
#include "platform/runtime/errors.h"

namespace {

using fuzzsupport::Refusal;

// The layer's refusals: the engine's numbers (3000 to 3999) and the platform's from its functions.
bool LayerNumber(int n) { return (n >= 3000 && n <= 3999) || n == 5 || n == 6 || n == 7 || n == 11 || n == 13 || n == 94; }

std::optional<int> LayerRefusal(const std::function<void()>& fn) {
    try {
        fn();
        return std::nullopt;
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(LayerNumber(e.number()), "refused with error " + std::to_string(e.number()) + " (" + e.description() + ")");
        FUZZ_CHECK(!e.description().empty(), "a refusal without its text");
        return e.number();
    } catch (const std::exception& e) {
        fuzzsupport::Fail(std::string("an exception other than the layer's error: ") + e.what());
    }
}

db::Database& Store(db::Workspace& ws) {
    static db::Database d = [&] {
        using db::FieldType;
        auto field = [](const char* name, FieldType type, int size = 0) {
            db::FieldDef f;
            f.name = name;
            f.type = type;
            f.size = size;
            return f;
        };
        db::TableDef p;
        p.name = "Product1";
        p.fields = {field("Product Code", FieldType::Text, 20), field("Description One", FieldType::Text, 40),
                    field("Retail Price", FieldType::Currency),  field("Taxable", FieldType::Boolean),
                    field("Qty", FieldType::Integer),            field("Received", FieldType::Date),
                    field("Weight", FieldType::Double),          field("Count", FieldType::Long),
                    field("Notes", FieldType::Memo)};
        db::IndexDef key;
        key.name = "PrimaryKey";
        key.fields = {{"Product Code", false}};
        key.unique = key.primary = true;
        p.indexes = {key};
        db::TableDef c;
        c.name = "Customer";
        c.fields = {field("Customer Code", FieldType::Text, 10), field("Last Name", FieldType::Text, 30),
                    field("Balance", FieldType::Currency),        field("Since", FieldType::Date)};
        db::DatabaseDef def{"query.mdb", false, db::Place::Anywhere, {p, c}};
        const std::string path = fuzzsupport::Folder() + "/query.mdb";
        db::CreateDatabaseFile(path, def);
        db::Database d = ws.OpenDatabase(path);
        d.Execute("INSERT INTO [Product1] VALUES ('A100', 'Widget 50% off', 9.99, True, 5, #12/13/2026#, 1.5, 100000, "
                  "'note')");
        d.Execute("INSERT INTO [Product1] VALUES ('b200', 'Gadget', 900000000000000, False, -32768, "
                  "#1/1/100#, -1E300, 2147483647, Null)");
        d.Execute("INSERT INTO [Product1] VALUES ('C3', Null, -900000000000000, True, 32767, #12/31/9999 23:59:59#, "
                  "0, -2147483648, '')");
        d.Execute("INSERT INTO [Customer] VALUES ('C1', 'O''Brien', 0.0001, #2/29/2024#)");
        d.Execute("INSERT INTO [Customer] VALUES ('C2', 'Smith', -5, Null)");
        return d;
    }();
    return d;
}

void ReadRows(db::Recordset& rs) {
    int rows = 0;
    for (; !rs.Eof() && rows < 50; ++rows) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            db::Variant v;
            LayerRefusal([&] { v = rs.Fields(i).Value(); });
            if (v.kind() == db::VarKind::Date)
                FUZZ_CHECK(fuzzsupport::InCalendar(v.toDate()), "a date read outside the calendar");
            LayerRefusal([&] { (void)v.toText(); });
        }
        LayerRefusal([&] { rs.MoveNext(); });
    }
}

void Typed(std::string_view sql) {
    static db::Workspace ws;
    db::Database& d = Store(ws);
    ws.BeginTrans();
    LayerRefusal([&] {
        int parameters = 0;
        (void)db::TranslateSql(sql, parameters);
        if (parameters > 0) return;
        std::string head;
        for (char c : sql.substr(0, 12)) head += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head.find("SELECT") != std::string::npos && head.find("INTO") == std::string::npos) {
            db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot, db::dbTypedByUser);
            ReadRows(rs);
        } else {
            d.Execute(sql, db::dbTypedByUser | db::dbFailOnError);
        }
    });
    ws.Rollback();
    // The store is as it was: the rollback took every change back.
    db::Recordset n = d.OpenRecordset("SELECT Count(*) FROM [Product1]", db::dbOpenSnapshot);
    FUZZ_CHECK(n.Fields(0).Value().toInt64() == 3, "a typed statement outlived its rollback");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzsupport::Split input = fuzzsupport::Choose(data, size, 2);
    const std::string_view sql = input.rest;
    if (input.choice == 1) {
        Typed(sql);
        return 0;
    }
    // Syntax, undefined function, not a statement the layer runs, text after the statement, a table that
    // is no table of the store (SQLite's own), a name that no bracket can hold (one holding a "]"); a TOP
    // percent beyond a number; a date literal outside the calendar. Every refusal of the translator is in
    // both lists.
    int parameters = -1;
    std::string out;
    if (!Refusal([&] { out = db::TranslateSql(sql, parameters); },
                 {3075, 3078, 3085, 3125, 3129, 3142, rt::err::kOverflow, rt::err::kInvalidCall}))
        FUZZ_CHECK(parameters >= 0, "a parameter count below zero");
    parameters = -1;
    if (!Refusal([&] { out = db::TranslateCriteria(sql, parameters); },
                 {3075, 3078, 3085, 3125, 3129, 3142, rt::err::kOverflow, rt::err::kInvalidCall}))
        FUZZ_CHECK(parameters >= 0, "a parameter count below zero");
    return 0;
}
