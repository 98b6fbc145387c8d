#include "office/documents/customercodes.h"

#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"

namespace office {

void CustomerCodes::Open(const OfficeState& st) {
    Close();
    db_ = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + "customer.mdb");
}

void CustomerCodes::Close() {
    try {
        if (db_.isOpen()) db_.Close();
    } catch (const rt::RuntimeError&) {
    }
    db_ = db::Database();
}

std::vector<ui::BoundRow> CustomerCodes::Page(const ui::BoundRow* after, int count) {
    std::vector<ui::BoundRow> out;
    if (!db_.isOpen()) return out;
    const db::Variant top(count);
    db::Recordset rs =
        after ? db_.OpenRecordset("SELECT TOP " + db::SqlLiteral(top) +
                                      " [Customer Code] FROM [customer] WHERE [Customer Code] > ? ORDER BY [Customer Code]",
                                  {after->Key}, db::dbOpenSnapshot)
              : db_.OpenRecordset("SELECT TOP " + db::SqlLiteral(top) +
                                      " [Customer Code] FROM [customer] WHERE [Customer Code] IS NOT NULL ORDER BY "
                                      "[Customer Code]",
                                  db::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string code = rs.Fields(0).Value().textOr("");
        out.push_back({code, code});
    }
    return out;
}

}  // namespace office
