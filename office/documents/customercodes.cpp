/*
 * Reads customer codes from customer.mdb a page at a time and returns them as bound rows holding
 * the code in both fields. The paging methods differ only in the condition, bound code and
 * direction they pass to Read, which builds the query and hands its result to Codes. Open has to
 * succeed first, because Read returns an empty list while the database is closed.
 */
#include "office/documents/customercodes.h"

#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"

#include <algorithm>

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
    // Replaces the handle even when closing threw, so isOpen turns false and Open can start
    // afresh.
    db_ = db::Database();
}

namespace {

std::vector<ui::BoundRow> Codes(db::Recordset rs, bool backwards) {
    std::vector<ui::BoundRow> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string code = rs.Fields(0).Value().textOr("");
        out.push_back({code, code});
    }
    // TOP needs descending order to pick the codes nearest the bound, so the rows are turned back
    // to ascending: with codes A to E, two before D are read as C, B and returned as B, C.
    if (backwards) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

// Every read is a keyed range on the code's index: TOP `count` from a bound code on, in either direction.
std::vector<ui::BoundRow> CustomerCodes::Read(const char* where, const std::string* code, bool backwards,
                                              int count) {
    if (!db_.isOpen()) return {};
    const std::string sql = "SELECT TOP " + db::SqlLiteral(db::Variant(count)) + " [Customer Code] FROM [customer] WHERE " +
                            where + " ORDER BY [Customer Code]" + (backwards ? " DESC" : "");
    return Codes(code ? db_.OpenRecordset(sql, {*code}, db::dbOpenSnapshot) : db_.OpenRecordset(sql, db::dbOpenSnapshot),
                 backwards);
}

std::vector<ui::BoundRow> CustomerCodes::Page(const ui::BoundRow* after, int count) {
    return after ? Read("[Customer Code] > ?", &after->Key, false, count)
                 : Read("[Customer Code] IS NOT NULL", nullptr, false, count);
}

std::vector<ui::BoundRow> CustomerCodes::Before(const ui::BoundRow* before, int count) {
    return before ? Read("[Customer Code] < ?", &before->Key, true, count)
                  : Read("[Customer Code] IS NOT NULL", nullptr, true, count);
}

std::vector<ui::BoundRow> CustomerCodes::From(const std::string& shown, int count) {
    return Read("[Customer Code] >= ?", &shown, false, count);
}

}  // namespace office
