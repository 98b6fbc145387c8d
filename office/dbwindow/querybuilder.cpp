#include "office/dbwindow/querybuilder.h"

#include <cctype>
#include <optional>

#include "common/dbretry.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include <QCoreApplication>
#include "platform/ui/prompts.h"

namespace office {

std::vector<std::string> SelectWords(const std::string& t) {
    return {"SELECT * FROM " + db::SqlName(t) + " ", "WHERE", "ORDER BY", "=", "<>", "<", ">", "<=", ">=", "AND",
            "NOT", "OR", "XOR", "DESC", "LEFT()", "RIGHT()", "MID()", "Yes", "No"};
}

std::vector<std::string> UpdateWords(const std::string& t) {
    return {"UPDATE " + db::SqlName(t) + " SET ", "DELETE FROM " + db::SqlName(t) + " ", "SET", "WHERE", "=", "<>",
            "<", ">", "<=", ">=", "AND", "NOT", "OR", "XOR", "*", "/", "\\", "+", "-", "&", "Yes", "No", "LEFT()",
            "RIGHT()", "MID()"};
}

std::string WithoutKeyword(const std::string& box, const std::string& keyword) {
    const std::string t = rt::Trim(box);
    return rt::UCase(t) == rt::UCase(keyword) ? std::string() : t;
}

std::string MismatchText() {
    return "Text comparisons should be enclosed in Quotes:\r"
           "WHERE [Vendor] = \"ABC Company\"\r"
           "Numeric fields should NOT be enclosed in quotes:\r"
           "WHERE [Standard Price] > 10.00";
}

std::string SqlErrorText(int number, const std::string& description) {
    return "SQL Error:  " + rt::Str(number) + " " + description;
}

void ShowQueryError(OfficeState& st, int number, const std::string& description) {
    ui::SetMousePointer(ui::vbDefault);
    if (number == 13) {
        ui::MsgBox(MismatchText(), ui::vbOKOnly + ui::vbExclamation, kMismatchTitle);
    } else {
        ui::MsgBox(SqlErrorText(number, description), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
    }
}

namespace {

// One step of OK: a lock after the layer's wait goes to the Retry/Cancel box with the engine's text;
// any other error is handed back.
QueryRun QueryStep(OfficeState& st, const std::function<void()>& step, std::optional<rt::RuntimeError>& other) {
    suite::DbStepRule rule(st, OfficeRetryLimits(st), "", "");
    const bool ran = rule.Step([&] {
        try {
            step();
        } catch (const rt::RuntimeError& e) {
            if (db::IsLockError(e.number())) throw;
            other = e;
        }
    });
    if (!ran) return QueryRun::Cancelled;
    return other ? QueryRun::Failed : QueryRun::Ran;
}

// After a failed OK: the message, then the grid's query from when the window opened.
QueryRun QueryFailed(OfficeState& st, QueryScreen& grid, const rt::RuntimeError& e, const GridQueryRecord& saved) {
    ShowQueryError(st, e.number(), e.description());
    try {
        grid.RunSource(saved.Source());
    } catch (const rt::RuntimeError&) {
    }
    ui::SetMousePointer(ui::vbDefault);
    return QueryRun::Failed;
}

}  // namespace

QueryRun RunSelectQuery(OfficeState& st, QueryScreen& grid, const std::array<std::string, 3>& boxes,
                        const GridQueryRecord& saved) {
    ui::SetMousePointer(ui::vbHourglass);
    GridQueryRecord& q = grid.Query();
    q.SelectPart = rt::Trim(boxes[0]) + " ";
    q.WherePart = WithoutKeyword(boxes[1], "WHERE") + " ";
    q.OrderPart = WithoutKeyword(boxes[2], "ORDER BY");
    std::optional<rt::RuntimeError> other;
    QCoreApplication::processEvents();
    const QueryRun r = QueryStep(st, [&] { grid.runquery(); }, other);
    if (r == QueryRun::Failed) return QueryFailed(st, grid, *other, saved);
    ui::SetMousePointer(ui::vbDefault);
    return r;
}

bool AssignsPassword(const std::string& statement) {
    // Words outside quotes, in order; a password assigned is the word password (bracketed or not)
    // after SET and before WHERE, followed by "=".
    const std::string s = rt::UCase(statement);
    bool afterSet = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const size_t end = s.find(c, i + 1);
            if (end == std::string::npos) return false;
            i = end + 1;
            continue;
        }
        std::string word;
        size_t next = i + 1;
        if (c == '[') {
            const size_t close = s.find(']', i + 1);
            if (close == std::string::npos) return false;
            word = s.substr(i + 1, close - i - 1);
            next = close + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            next = i;
            while (next < s.size() && (std::isalnum(static_cast<unsigned char>(s[next])) || s[next] == '_')) ++next;
            word = s.substr(i, next - i);
            if (word == "SET") afterSet = true;
            if (word == "WHERE") afterSet = false;
        }
        if (afterSet && word == "PASSWORD") {
            size_t k = next;
            while (k < s.size() && s[k] == ' ') ++k;
            if (k < s.size() && s[k] == '=') return true;
        }
        i = next;
    }
    return false;
}

QueryRun RunUpdateQuery(OfficeState& st, QueryScreen& grid, const std::string& first, const std::string& where,
                        const GridQueryRecord& saved) {
    ui::SetMousePointer(ui::vbHourglass);
    const std::string statement = rt::Trim(first) + " " + WithoutKeyword(where, "WHERE");
    std::optional<rt::RuntimeError> other;
    QueryRun r = QueryStep(
        st,
        [&] {
            if (st.FormArgs.TableNumber == 4 && AssignsPassword(statement))
                throw rt::RuntimeError(db::err::kInvalidOperation,
                                       "A password is stored only as typed into its box, never by a query.");
            grid.GridDatabase().Execute(statement, db::dbFailOnError | db::dbTypedByUser);
        },
        other);
    if (r == QueryRun::Failed) return QueryFailed(st, grid, *other, saved);
    if (r == QueryRun::Cancelled) {
        ui::SetMousePointer(ui::vbDefault);
        return r;
    }
    QCoreApplication::processEvents();
    // The update has run: whatever the grid's query does now, OK must not run it a second time.
    if (QueryStep(st, [&] { grid.runquery(); }, other) == QueryRun::Failed) QueryFailed(st, grid, *other, saved);
    ui::SetMousePointer(ui::vbDefault);
    return QueryRun::Ran;
}

}  // namespace office
