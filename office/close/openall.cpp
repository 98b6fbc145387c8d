#include "office/close/openall.h"

#include <string_view>

#include "common/filenames.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

struct OpenAllTarget {
    std::string_view file;
    const char* table;
    const char* index;  // nullptr: the table has none
};

// Modes 0 to 7 (mode 4's product2 is opened after its product1 snapshot).
constexpr OpenAllTarget kOpenAllTargets[] = {
    {suite::fn::Sales, "sales", "Record"},
    {suite::fn::Products, "product1", "Product Code"},
    {suite::fn::Customer, "customer", "Customer Code"},
    {suite::fn::Employee, "employee", "Employee ID"},
    {suite::fn::Products, "product1", nullptr},
    {suite::fn::Receipt, "receipt", nullptr},
    {suite::fn::TransactionLog, "Transaction Log", nullptr},
    {suite::fn::QBImport, "QBImport", nullptr},
};

// A table recordset with its index, or nothing held: a table held deny-read is let go before any box.
db::Recordset OpenIndexed(db::Database& d, const char* table, const char* index, int options) {
    db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable, options);
    if (index) {
        try {
            rs.setIndex(index);
        } catch (const rt::RuntimeError&) {
            suite::CloseQuietly(rs);
            throw;
        }
    }
    return rs;
}

}  // namespace

std::string OpenAllErrorText(const std::string& description, int number) {
    // A lost connection's box (Retry and Cancel, the layer's own) has a blank after the number; every other
    // error's reads as it always has, the words directly after it.
    return description + "\rError: " + std::to_string(number) + (db::IsConnectionLost(number) ? " " : "") +
           "Error Occurred in Sub OpenAll.";
}

void OpenAll(OfficeState& st, int16_t mode, suite::PostingNotes* notes) {
    if (mode < OpenMode::Sales || mode > OpenMode::QBImport) return;
    const OpenAllTarget& target = kOpenAllTargets[mode];
    OfficeDbRecord& h = st.OfficeDb;
    // One call replaces the handles of the last; the procedure before has let go of them.
    suite::CloseQuietly(h.Table);
    suite::CloseQuietly(h.Table2);
    h.Table = db::Recordset();
    h.Table2 = db::Recordset();

    suite::DbStepRule rule(st, OfficeRetryLimits(st), "", "", notes);
    suite::DbStepRule::Form form;
    form.otherBeep = false;
    form.tableLockOnly = true;
    form.otherFlags = ui::vbOKOnly;
    form.otherText = OpenAllErrorText;
    rule.setForm(form);

    auto fail = [&] { st.FormArgs.ModeWord = 1; };
    db::Workspace ws = db::DBEngine::Workspaces(0);
    const std::string path = st.Station.DataPath + std::string(target.file);
    if (!rule.Step([&] { h.Database = ws.OpenDatabase(path); })) return fail();
    if (mode == OpenMode::ProductMatch) {
        if (!rule.Step([&] { h.Table = h.Database.OpenRecordset(target.table, db::dbOpenSnapshot); })) return fail();
        if (!rule.Step([&] { h.Table2 = OpenIndexed(h.Database, "product2", "Product Code", 0); })) return fail();
        return;
    }
    const int options = mode == OpenMode::Sales ? db::dbDenyRead : 0;
    if (!rule.Step([&] { h.Table = OpenIndexed(h.Database, target.table, target.index, options); })) return fail();
}

void CloseOfficeDb(OfficeState& st) {
    OfficeDbRecord& h = st.OfficeDb;
    suite::CloseQuietly(h.Table2);
    h.Table2 = db::Recordset();
    suite::CloseQuietly(h.Table, h.Database);
}

}  // namespace office
