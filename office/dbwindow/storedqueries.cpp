/*
 * Saves, loads, lists and deletes the grid queries kept in the POSQuery table. Each operation
 * opens the database for itself and closes it again, so no handle is shared between calls.
 * putquery works on one row found by its name alone, while StoredQueryList reads names in short
 * keyed ranges for one grid table. Deleting takes two calls in order: ReadStoredClauses fetches
 * the row as shown, and DeleteStoredQuery later compares that copy with the row in the table
 * before removing it.
 */
#include "office/dbwindow/storedqueries.h"

#include <algorithm>

#include <QString>

#include "common/dbretry.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace office {

// Both modes share one lookup by name, then part ways: loading copies the clauses out, saving
// edits the row found or adds a new one. A mode other than these two ends after the lookup with
// nothing changed. Every path that leaves goes through `end`, so a new early return must call it
// as well.
void putquery(OfficeState& st, GridQueryRecord& q, const std::string& name, int16_t mode) {
    suite::DbStepRule rule(st, OfficeRetryLimits(st), "  (PutQuery)", "In Sub PutQuery.  ERROR: ");
    db::Database d;
    db::Recordset rs;
    // The order matters: a pending edit is cancelled before its recordset is closed, and the
    // recordset goes before its database. The isOpen tests let this run after a step that failed
    // before either was opened. A runtime error raised while closing is swallowed, since the work
    // is over by then.
    const auto end = [&] {
        try {
            if (rs.isOpen()) {
                if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
                rs.Close();
            }
            if (d.isOpen()) d.Close();
        } catch (const rt::RuntimeError&) {
        }
    };
    if (!rule.Step([&] {
            d = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::POSQuery));
            rs = d.OpenRecordset("POSQuery", db::dbOpenTable);
            // Seek works only on a table-type recordset with a current index, so dbOpenTable and
            // this index must both be in place before the next line.
            rs.setIndex("Query Name");
            rs.Seek("=", {name});
        }))
        return end();
    // Taken once, before any question is asked. It decides whether the user is asked to overwrite,
    // and whether the row is sought a second time when saving.
    const bool found = !rs.NoMatch();
    if (mode == kLoadQuery) {
        if (!found) {
            st.FormArgs.ModeWord = 1;
            return end();
        }
        // The clauses are read into a copy, and `q` is replaced only when all three have arrived.
        // A failure after the first field therefore leaves the caller's query whole, not a mix of
        // two queries.
        GridQueryRecord loaded = q;
        if (rule.Step([&] {
                loaded.SelectPart = rs("Select Clause").toText();
                loaded.WherePart = rs("Where Clause").toText();
                loaded.OrderPart = rs("Order Clause").toText();
            }))
            q = loaded;
        return end();
    }
    if (mode != kSaveQuery) return end();
    // The question appears only for a name that is already stored. No and Cancel have the same
    // effect: nothing is written.
    if (found && ui::MsgBox("Overwrite existing query?", ui::vbYesNoCancel + ui::vbQuestion, suite::BoxTitle(st)) !=
                     ui::vbYes)
        return end();
    // Nothing of the store is held while the question waits: the row is sought again after it, and one
    // deleted by another station meanwhile is saved anew.
    if (!rule.Step([&] {
            if (found) rs.Seek("=", {name});
            if (found && !rs.NoMatch()) rs.Edit();
            else rs.AddNew();
        }))
        return end();
    // The fields are set within the Edit or AddNew begun by the step above, and nothing is stored
    // until Update. If a field or Update fails, the edit may still be pending, and `end` cancels
    // it. The result is not tested because `end` follows either way.
    rule.Step([&] {
        rs.Fields("Query Name").setValue(name);
        // An overwritten row takes the current table number too. Since the row was found by name
        // alone, a query saved on table 3 and overwritten from table 5 moves to the list of table
        // 5 and leaves that of table 3.
        rs.Fields("DBTable Ref").setValue(int16_t{st.FormArgs.TableNumber});
        rs.Fields("Select Clause").setValue(q.SelectPart);
        rs.Fields("Where Clause").setValue(q.WherePart);
        rs.Fields("Order Clause").setValue(q.OrderPart);
        rs.Update();
    });
    end();
}

std::string QueryNameOf(const std::string& answer) {
    // Trimming comes before the cut, so leading blanks use up none of the 25 places. The cut is
    // made on a QString, which counts UTF-16 units and not bytes, so a letter such as "é" counts
    // as one and is not split in its UTF-8 form.
    const QString q = QString::fromStdString(rt::Trim(answer));
    return q.left(kQueryNameLength).toStdString();
}

std::string UpdateQueryBackupText() {
    return std::string("BACKUP") + "\r\r" +
           "By definition, update queries change database information.  For this reason, it is a good " +
           "idea to save a copy of the current data prior to executing an update " +
           "query.  Then, if your query does not produce the desired results, you will be able to return to he "
           "previous database by selecting 'Rollback' from the 'File' " +
           "menu." + "\r\r" + "Select 'Yes' to proceed with the backup or 'No' to skip the backup.";
}

// Every read is TOP `count` of a keyed range on the name, in either direction.
std::vector<ui::BoundRow> StoredQueryList::Read(Range range, const std::string* name, int count) {
    // TOP keeps the rows that come first in the sort order, so the two backward ranges sort
    // descending to get the names nearest the end or the bound. With names A to E, two rows before
    // D are read as C, B and turned round at the end to B, C.
    const bool backwards = range == Range::Last || range == Range::Before;
    std::vector<ui::BoundRow> rows;
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st_, suite::fn::POSQuery));
    try {
        // The values stand in the order of the question marks: table number first, then the name.
        // First and Last have a single mark, so their callers must pass a null name; the other
        // three ranges need one.
        std::vector<db::Variant> values{int16_t{table_}};
        if (name) values.emplace_back(*name);
        const db::Variant top(count);
        std::string sql;
        switch (range) {
            case Range::First:
                sql = "SELECT TOP " + db::SqlLiteral(top) +
                      " [Query Name] FROM [POSQuery] WHERE [DBTable Ref] = ? ORDER BY [Query Name]";
                break;
            case Range::After:
                sql = "SELECT TOP " + db::SqlLiteral(top) +
                      " [Query Name] FROM [POSQuery] WHERE [DBTable Ref] = ? AND [Query Name] > ? "
                      "ORDER BY [Query Name]";
                break;
            case Range::From:
                sql = "SELECT TOP " + db::SqlLiteral(top) +
                      " [Query Name] FROM [POSQuery] WHERE [DBTable Ref] = ? AND [Query Name] >= ? "
                      "ORDER BY [Query Name]";
                break;
            case Range::Last:
                sql = "SELECT TOP " + db::SqlLiteral(top) +
                      " [Query Name] FROM [POSQuery] WHERE [DBTable Ref] = ? ORDER BY [Query Name] DESC";
                break;
            case Range::Before:
                sql = "SELECT TOP " + db::SqlLiteral(top) +
                      " [Query Name] FROM [POSQuery] WHERE [DBTable Ref] = ? AND [Query Name] < ? "
                      "ORDER BY [Query Name] DESC";
                break;
        }
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        // The count is checked here as well as in TOP, so the caller gets at most `count` rows
        // however many the query returns.
        for (; !rs.Eof() && static_cast<int>(rows.size()) < count; rs.MoveNext()) {
            const std::string n = rs("Query Name").toText();
            // The name fills both parts of the row. Page and Before hand the Key back to Read as
            // the bound of the next range, so it must stay exactly the stored name.
            rows.push_back({n, n});
        }
        rs.Close();
    } catch (...) {
        // Errors are not told here, unlike in putquery: the database is closed and the exception
        // goes on to the caller.
        d.Close();
        throw;
    }
    d.Close();
    if (backwards) std::reverse(rows.begin(), rows.end());
    return rows;
}

// No row to start from means the top of the list. The After range compares with ">", so the row
// passed in is not repeated on the next page.
std::vector<ui::BoundRow> StoredQueryList::Page(const ui::BoundRow* after, int count) {
    return after ? Read(Range::After, &after->Key, count) : Read(Range::First, nullptr, count);
}

// The mirror of Page: without a row it gives the end of the list, and the rows come back in
// ascending order all the same.
std::vector<ui::BoundRow> StoredQueryList::Before(const ui::BoundRow* before, int count) {
    return before ? Read(Range::Before, &before->Key, count) : Read(Range::Last, nullptr, count);
}

std::vector<ui::BoundRow> StoredQueryList::From(const std::string& shown, int count) {
    // This range uses ">=", so a name equal to the typed text is itself the first row. Typing "M"
    // starts at "M" if there is such a name, otherwise at the next one after it.
    return Read(Range::From, &shown, count);
}

bool ReadStoredClauses(OfficeState& st, const std::string& name, StoredClauses& out) {
    try {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::POSQuery));
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [POSQuery] WHERE [Query Name] = ?", {name},
                                           db::dbOpenSnapshot);
        const bool found = !rs.Eof();
        if (found) {
            // A clause without text becomes "" for display. Row also keeps the field values
            // themselves, in field order, because DeleteStoredQuery compares them by position.
            out = {rs("Select Clause").textOr(""), rs("Where Clause").textOr(""), rs("Order Clause").textOr(""), {}};
            for (int i = 0; i < rs.FieldCount(); ++i) out.Row.push_back(rs.Fields(i).Value());
        }
        rs.Close();
        d.Close();
        return found;
    } catch (const rt::RuntimeError&) {
        // A read error looks the same to the caller as a missing row, and no message is shown
        // here.
        return false;
    }
}

// RunTransaction is given three parts: one opens the database, one finds, checks and deletes the
// row, and `release` lets the handles go. A changed row is not an error to the transaction; it is
// carried out in `changed` and reported afterwards.
bool DeleteStoredQuery(OfficeState& st, const std::string& name, const StoredClauses& shown) {
    const std::string tag = "  (PutQuery)";
    const std::string leadIn = "In Sub PutQuery.  ERROR: ";
    suite::TransactionForm form =
        suite::TransactionForm::Tagged(suite::BoxTitle(st), tag, suite::OtherErrorBox::LeadIn, ui::vbOKOnly);
    form.leadIn = leadIn;
    suite::PostingNotes notes;
    db::Database d;
    db::Recordset rs;
    bool changed = false;
    const auto release = [&] { suite::CloseQuietly(rs, d); };
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes,
        [&] {
            suite::DbStepRule rule(st, OfficeRetryLimits(st), tag, leadIn);
            return rule.Step([&] {
                // Whatever an earlier attempt left open is closed first, so running this step
                // again starts from nothing.
                release();
                d = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::POSQuery));
            });
        },
        [&] {
            suite::DbStepRule rule(st, OfficeRetryLimits(st), tag, leadIn, &notes);
            return rule.Step([&] {
                // Reset on each run of the step, so a difference seen in an earlier attempt cannot
                // outlive a later one that deletes the row.
                changed = false;
                rs = d.OpenRecordset("POSQuery", db::dbOpenTable);
                rs.setIndex("Query Name");
                rs.Seek("=", {name});
                // Leaving the step here counts as success with `changed` still false, so the
                // function returns true for a row that was already gone.
                if (rs.NoMatch()) return;  // deleted at another station already
                // The row as it stands now, under the store's write lock, against what the list showed.
                bool same = rs.FieldCount() == static_cast<int>(shown.Row.size());
                // The field counts were compared first, which keeps the index within shown.Row.
                // The loop stops at the first field that differs.
                for (int i = 0; same && i < rs.FieldCount(); ++i) same = rs.Fields(i).Value() == shown.Row[static_cast<size_t>(i)];
                if (!same) {
                    changed = true;
                    return;
                }
                rs.Delete();
            });
        },
        release);
    // The handles are released before the message box below, so the table is not kept open while
    // the user reads it.
    release();
    if (outcome != suite::TransactionOutcome::Succeeded) return false;
    if (changed) {
        ui::MsgBox(StoredQueryChangedText(name), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
        return false;
    }
    return true;
}

std::string StoredQueryChangedText(const std::string& name) {
    return "The query " + name + " was changed at another station after it was shown.  It was not deleted.";
}

}  // namespace office
