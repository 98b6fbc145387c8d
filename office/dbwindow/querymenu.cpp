// The grid window's Query menu and its record form: DBMain's side of the query windows.
#include <QApplication>

#include "office/dbwindow/dbmain.h"
#include "office/dbwindow/loadquery.h"
#include "office/dbwindow/queryscreen.h"
#include "office/dbwindow/schemaform.h"
#include "office/dbwindow/sqlmaker.h"
#include "office/dbwindow/storedqueries.h"
#include "platform/db/query_bounds.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/escwatch.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// The grid window as the query windows see it.
class DBMainQueries : public office::QueryScreen {
public:
    explicit DBMainQueries(DBMain& w) : w_(w) {}
    office::GridQueryRecord& Query() override { return w_.GridQuery(); }
    // The new source has to be in place before Refresh, which opens it. The grid is touched only
    // once that has succeeded, and then starts at the first row. On failure the error goes on to
    // the caller, which decides what to tell the user.
    void RunSource(const std::string& source) override {
        const std::string before = w_.Data1.RecordSource;
        w_.Data1.RecordSource = source;
        try {
            w_.Data1.Refresh();
        } catch (...) {
            // Without this, RecordSource would name a query whose rows were never shown.
            w_.Data1.RecordSource = before;  // the rows it had stay
            throw;
        }
        w_.TDBGrid1->setSource(&w_.Data1.Rows());
        w_.TDBGrid1->setCurrentRow(0);
    }
    db::Database& GridDatabase() override { return w_.Data1.Database(); }
    db::Recordset& GridRecordset() override { return w_.Data1.Recordset(); }
    std::vector<std::string> GridFields() override {
        std::vector<std::string> fields;
        for (int c = 0; c < w_.TDBGrid1->colCount(); ++c) fields.push_back(w_.TDBGrid1->columnField(c));
        return fields;
    }
    bool MaskedField(int field) override { return w_.Data1.Masked(field); }
    int64_t CurrentPosition() override { return w_.currentPosition(); }
    void ShowPosition(int64_t position) override {
        // A query's rows are kept as read: read again, they take in what the form wrote.
        if (!w_.Data1.Recordset().Updatable()) w_.Data1.Recordset().Requery();
        w_.TDBGrid1->setSource(&w_.Data1.Rows());
        // A negative position means no row to go to, so the grid's current row is not set.
        if (position >= 0) w_.TDBGrid1->setCurrentRow(static_cast<int>(position));
    }
    void SetCaption(const std::string& caption) override { w_.setWindowTitle(QString::fromStdString(caption)); }

private:
    DBMain& w_;
};

}  // namespace

void DBMain::showRecordForm(int mode) {
    // The mode is stored before the form is built, because the form is handed st_ and not the mode
    // itself.
    st_.FormArgs.ModeWord = static_cast<int16_t>(mode);
    DBMainQueries grid(*this);
    SchemaForm w(st_, grid, this);
    ui::RunModal(w);
}

// Runs one item of the Query menu. Items that end in break, and those that fail with a runtime
// error, go on to the shared end, which formats the columns and resets the pointer; items that
// return skip it. The windows opened here are modal, so the code after RunModal runs once they are
// closed.
void DBMain::queryMenu(int index) {
    DBMainQueries grid(*this);
    try {
        switch (index) {
            case 0:
                buildselect();
                ui::MsgBox(GridQuery_.Source(), ui::vbOKOnly + ui::vbInformation, "Current Query");
                break;
            case 1: {
                const std::string answer = ui::InputBox(office::kSaveQueryPrompt, office::kSaveQueryTitle, "");
                if (answer.empty()) return;
                const std::string name = office::QueryNameOf(answer);
                if (name.empty()) return;  // blanks only: nothing to save under
                ui::SetMousePointer(ui::vbHourglass);
                buildselect();
                office::putquery(st_, GridQuery_, name, office::kSaveQuery);
                // Reached only when putquery did not throw, so a failed save leaves the old
                // caption standing.
                setWindowTitle(QString::fromStdString(name));
                break;
            }
            case 2:
                buildselect();
                // Saved without asking for a name: table 5 always uses "Startup 5".
                office::putquery(st_, GridQuery_, office::StartupQueryName(table_), office::kSaveQuery);
                break;
            case 3: {
                // loadquery's constructor builds its list from ModeWord, so the table number must
                // be there before the window is created.
                st_.FormArgs.ModeWord = st_.FormArgs.TableNumber;
                loadquery w(st_, grid, this);
                ui::RunModal(w);
                // Set after OK and Cancel alike, since both make loadquery run a query on the
                // grid.
                layoutchanged = 1;
                resize();
                break;
            }
            case 4: {
                ui::SetMousePointer(ui::vbHourglass);
                // If this run fails or is stopped, the error goes to the handler below and the
                // builder is not opened.
                grid.runquery();  // under the bounds of a typed query and Esc, as the builder's own runs
                formatcolumns();
                buildselect();
                // The same builder window is opened with 0 here and with 1 for item 10, the update
                // query; the value must be set before the window is built.
                st_.FormArgs.ModeWord = 0;
                SQLmaker w(st_, grid, this);
                ui::RunModal(w);
                resize();
                break;
            }
            case 8:
                ui::SetMousePointer(ui::vbHourglass);
                st_.FormArgs.ModeWord = 2;
                grid.runquery();  // under the bounds of a typed query and Esc, as the builder's own runs
                formatcolumns();
                showRecordForm(2);
                break;
            case 10: {
                // This return comes before any pointer change or query work, so skipping the
                // shared end leaves nothing to restore.
                if (!recordsarray[13]->isChecked()) return editwarning();
                // The backup question is asked only while filearray[5] is disabled. Cancel
                // abandons the update query, Yes runs filearray_Click(4) first, and No goes
                // straight to the builder.
                if (!filearray[5]->isEnabled()) {
                    const int answer = ui::MsgBox(office::UpdateQueryBackupText(),
                                                  ui::vbYesNoCancel + ui::vbQuestion, suite::BoxTitle(st_));
                    if (answer == ui::vbCancel) return;
                    if (answer == ui::vbYes) filearray_Click(4);
                }
                buildselect();
                st_.FormArgs.ModeWord = 1;
                SQLmaker w(st_, grid, this);
                ui::RunModal(w);
                break;
            }
            // An index without a case of its own changes nothing.
            default: return;
        }
    } catch (const rt::RuntimeError& e) {
        // Items 1, 4 and 8 may have left the hourglass on, so it is cleared before the message box
        // waits for the user.
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(e.description() + "\rError: " + rt::Str(e.number()), ui::vbOKOnly, suite::BoxTitle(st_));
    }
    // Runs after a reported error too. A second error from the formatting is dropped, so that the
    // pointer is still reset below.
    try {
        formatcolumns();
    } catch (const rt::RuntimeError&) {
    }
    ui::SetMousePointer(ui::vbDefault);
}
