#include "office/dbwindow/querybuilder.h"

#include <algorithm>
#include <optional>

#include "common/dbretry.h"
#include "common/workdoubt.h"
#include "office/core/settings.h"
#include "office/dbwindow/gridlogic.h"
#include "platform/db/commit_doubt.h"
#include "platform/db/db_errors.h"
#include "platform/db/query_bounds.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/escwatch.h"
#include <QCoreApplication>
#include "platform/ui/prompts.h"

namespace office {

void QueryScreen::RunHeld(QueryScreen& grid, const std::string& source) {
    ui::EscWatch esc;
    db::QueryStopCheck stop([&] { return esc.Pressed(); });
    grid.RunSource(source);
}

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

int64_t MostBoxCharacters() { return db::TypedQueryBounds().statement; }

std::string BoxTooLongText() {
    return "The text is longer than " + rt::FormatWhole(MostBoxCharacters(), "#,##0") +
           " characters, the most a query may be, and was not taken.";
}

void ShowQueryError(OfficeState& st, int number, const std::string& description) {
    ui::SetMousePointer(ui::vbDefault);
    if (number == 13) {
        ui::MsgBox(MismatchText(), ui::vbOKOnly + ui::vbExclamation, kMismatchTitle);
    } else if (IsStoppedQuery(number)) {
        ui::MsgBox(description + "\r\rNothing was changed.", ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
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
            // Esc stops the statement; its bounds of time and length stop it without a key.
            ui::EscWatch esc;
            db::QueryStopCheck stop([&] { return esc.Pressed(); });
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
        QueryScreen::RunHeld(grid, saved.Source());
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

namespace {

// An update query as its doubt names it: its statement, its first 200 characters shown.
std::string UpdateTold(const std::string& statement) {
    constexpr size_t kShown = 200;
    size_t cut = std::min(statement.size(), kShown);
    while (cut < statement.size() && cut > 0 && (static_cast<unsigned char>(statement[cut]) & 0xC0) == 0x80) --cut;
    return "the update query \"" + statement.substr(0, cut) + (cut < statement.size() ? "..." : "") + "\"";
}

}  // namespace

suite::DoubtKind TypedUpdateInDoubt() { return {kTypedUpdateWork, {}}; }

QueryRun RunUpdateQuery(OfficeState& st, QueryScreen& grid, const std::string& first, const std::string& where,
                        const GridQueryRecord& saved) {
    const std::string statement = rt::Trim(first) + " " + WithoutKeyword(where, "WHERE");
    // An earlier update whose save the server did not tell about is asked about first, and what became of it
    // told; nothing runs now (the one typed now may be that one again, or another).
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kTypedUpdateWork);
    if (!suite::SettleBeforeBatches(doubt, suite::BoxTitle(st), kTypedUpdateAdvice)) return QueryRun::Cancelled;
    ui::SetMousePointer(ui::vbHourglass);
    // Refused by its length before the check of the password reads it.
    try {
        db::CheckTypedStatementLength(statement);
    } catch (const rt::RuntimeError& e) {
        return QueryFailed(st, grid, e, saved);
    }
    std::optional<rt::RuntimeError> other;
    QueryRun r = QueryStep(
        st,
        [&] {
            CheckTypedStatement(grid.GridDatabase(), statement);
            try {
                grid.GridDatabase().Execute(statement, db::dbFailOnError | db::dbTypedByUser);
            } catch (const db::CommitNotKnown& e) {
                // Kept until the server says (asked before the next update and at the office's start).
                doubt.commit = e.doubt();
                doubt.what = statement;
                doubt.told = UpdateTold(statement);
                doubt.advice = kTypedUpdateAdvice;
                if (auto failed = suite::KeepDoubt(doubt)) suite::TellNotKept(*failed, suite::BoxTitle(st));
                throw;
            }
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
