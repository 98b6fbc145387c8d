// The grid window's File, Edit, Format and Records menus and its quick sort: the handlers, which hand
// the work to the procedures of rounder.h, columnsum.h, gridprint.h, tablebackup.h, gridexport.h and
// gridsearch.h.
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <new>

#include "common/dbretry.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "common/printsetup.h"
#include "office/dbwindow/columnsum.h"
#include "office/dbwindow/dbmain.h"
#include "office/dbwindow/gridexport.h"
#include "office/dbwindow/gridpreview.h"
#include "office/dbwindow/gridprint.h"
#include "office/dbwindow/gridsearch.h"
#include "office/dbwindow/rounder.h"
#include "office/dbwindow/tablebackup.h"
#include "office/core/settings.h"
#include "platform/db/db_errors.h"
#include "platform/db/query_bounds.h"
#include "platform/db/sql_text.h"
#include "common/printchoice.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/escwatch.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

// ---- File menu ----

void DBMain::filearray_Click(int index) {
    // What printing lends to the screen members comes back whatever happens.
    const int16_t gridlines = st_.GridPrefs.ShowGridlines, colours = st_.GridPrefs.ScreenColourMode,
                  fontSize = st_.GridPrefs.ScreenFontSize;
    const std::string title = suite::BoxTitle(st_);
    try {
        switch (index) {
        case 0: {
            // Works on the same printer object that Print uses, so the choice holds for later
            // prints from this window.
            suite::PrintSetup(Printer());
            break;
        }
        case 1:
        case 2:
            printGrid(index == 1);
            break;
        case 4:
            // An enabled rollback stands for a backup already made, and only then is the question
            // asked. Both No and Cancel leave that backup alone.
            if (filearray[5]->isEnabled() &&
                ui::MsgBox("Overwrite previous backup?", ui::vbYesNoCancel + ui::vbQuestion, title) != ui::vbYes)
                break;
            backuptable();
            break;
        case 5:
            if (ui::MsgBox("The current database table will be replaced by the one previously backed up.  Continue?",
                           ui::vbYesNoCancel + ui::vbQuestion, title) == ui::vbYes)
                rollbacktable();
            break;
        case 6:
            exportGrid();
            break;
        case 8:
            resetquery();
            if (!st_.FormArgs.PONumber.empty()) {
                // The reset query is no longer tied to one purchase order, so its number goes, and
                // with it the command that zeroes received quantities.
                st_.FormArgs.PONumber.clear();
                po2[11]->setEnabled(false);
            }
            break;
        case 10:
            if (ui::MsgBox("Close " + GridQuery_.TableName + " database table?", ui::vbYesNoCancel + ui::vbQuestion,
                           title) == ui::vbYes)
                done(QDialog::Accepted);
            // Returns past the lines after the switch: once done() has run, the grid has no source
            // and there is no look to restore.
            return;
        }
    } catch (const rt::RuntimeError& e) {
        // A cancelled dialog arrives as an error too, but it was the user's own choice and is not
        // reported.
        if (e.number() != rt::err::kCancel)
            ui::MsgBox(e.description() + "\rError: " + rt::Str(e.number()), ui::vbOKOnly, title);
    } catch (const std::bad_alloc&) {
        // Memory that ran out anywhere in the command is its box; the window goes on.
        ui::MsgBox(rt::RuntimeError(7).description() + "\rError: " + rt::Str(7), ui::vbOKOnly, title);
    }
    // Reached after an error as well, because the catches above do not return. printGrid wrote the
    // printer's values into these three members, and without this step the screen would keep the
    // printed font size, gridlines and colours.
    if (index == 1 || index == 2) {
        st_.GridPrefs.ShowGridlines = gridlines;
        st_.GridPrefs.ScreenColourMode = colours;
        st_.GridPrefs.ScreenFontSize = fontSize;
        Screensettings();
    }
    ui::SetMousePointer(ui::vbDefault);
}

// Makes the printer on first use and takes up the stored choice. printerMade_ records that it was
// made here: Form_Unload stores the choice of such a printer, but not that of one handed in from
// outside.
prn::Printer& DBMain::Printer() {
    if (!printer) {
        printer = prn::MakeSystemPrinter();
        suite::TakeUpPrinterChoice(st_, *printer, suite::kTableWindowPrintSetup);
        printerMade_ = true;
    }
    return *printer;
}

// Gives column numbers in display order, not in number order. With columns 0, 1 and 2 at the
// places 2, 0 and 1 and column 1 hidden, the result is {2, 0}. Printing, export and cursor moves
// rely on this order.
std::vector<int> DBMain::visibleColumns() const {
    std::vector<int> cols;
    for (int c = 0; c < TDBGrid1->colCount(); ++c)
        if (!TDBGrid1->isColumnHidden(c)) cols.push_back(c);
    std::sort(cols.begin(), cols.end(),
              [this](int a, int b) { return TDBGrid1->columnOrder(a) < TDBGrid1->columnOrder(b); });
    return cols;
}

void DBMain::printGrid(bool preview) {
    ui::DoEvents();
    ui::Hourglass busy;
    GridPrefsRecord& g = st_.GridPrefs;
    // g refers to the shared preferences themselves, so the print settings overwrite the screen's
    // here. filearray_Click saved the old values before the call and restores them afterwards;
    // another caller would have to do the same.
    g.ShowGridlines = g.PrintGridlines;
    g.ScreenFontSize = g.PrintFontSize;
    g.ScreenColourMode = g.PrintColourMode;
    Screensettings();
    if (g.PrintColourMode == 1) {
        // Black and white: the headings black on white, whatever colours the screen gives them.
        ui::GridLook look = TDBGrid1->look();
        look.HeadBack = ui::vbWhite;
        look.HeadFore = ui::vbBlack;
        TDBGrid1->setLook(look);
    }
    // Taken after the changes above, so the font size, dividers and heading colour are those of
    // the print and not of the screen.
    const ui::GridLook& look = TDBGrid1->look();
    office::GridPrintSettings settings;
    settings.header = office::GridPageHeader(windowTitle().toStdString(), rt::Today());
    settings.fontSize = look.FontSize;
    settings.gridlines = look.Dividers;
    settings.headingBack = static_cast<uint32_t>(ui::FromQColor(ui::ToQColor(look.HeadBack)));
    std::vector<office::GridPrintColumn> columns;
    // The row adapter below keeps a reference to this list, and the preview uses the adapter while
    // it is open. Both are locals that live until the modal window has returned.
    const std::vector<int> shown = visibleColumns();
    db::Recordset& rs = Data1.Recordset();
    for (int c : shown) {
        // Types 2 to 7 are the numeric ones in DAO's numbering, Byte (2) to Double (7). Yes/No is
        // 1 and dates are 8, so neither is marked as a number.
        const int type = static_cast<int>(rs.Fields(TDBGrid1->columnField(c)).Type());
        columns.push_back({TDBGrid1->columnCaption(c), static_cast<double>(TDBGrid1->columnWidthTwips(c)),
                           type >= 2 && type <= 7});
    }
    // Count() below gives the rows loaded so far. The grid loads them as they are needed, so
    // without this call the print could end at the last row the user had scrolled to.
    TDBGrid1->readAll();
    // The rows as the grid shows them, each read when its page is made (a page of the grid's source at a
    // time), never copied whole.
    class Shown final : public office::GridPrintRows {
    public:
        Shown(ui::BoundGrid& grid, const std::vector<int>& shown) : grid_(grid), shown_(shown) {}
        int Count() override { return grid_.loadedRows(); }
        // c counts the printed columns and is turned into a grid column through shown_: if that
        // list is {2, 0}, printed column 0 reads grid column 2.
        std::string Cell(int r, size_t c) override { return grid_.cellText(r, shown_[c]); }

    private:
        ui::BoundGrid& grid_;
        const std::vector<int>& shown_;
    } rows(*TDBGrid1, shown);
    if (!preview) {
        // The print reads every row in order: the recordset reads them a few hundred a statement (each
        // read a moment of the store of its own; nothing held open across the print), and as before once
        // it ends (the window reads a screen of rows at a time).
        struct Walk {
            db::Recordset& rs;
            // Initialised from rs, so it must stay declared after it. Members are set up before
            // the constructor's body runs, which is why this still reads the old walk size.
            const int before = rs.WalkRows();
            explicit Walk(db::Recordset& r) : rs(r) { rs.setWalkRows(office::kPrintWalkRows); }
            ~Walk() {
                // The destructor may run while an error from PrintGrid is on its way out. A second
                // exception leaving it would end the program, so a failure to restore the size is
                // swallowed.
                try {
                    rs.setWalkRows(before);
                } catch (...) {
                }
            }
        } walk(rs);
        // The walk size is in force for this call; it goes back when the return below destroys
        // walk, or when an error leaves the block.
        office::PrintGrid(Printer(), settings, columns, rows);
        return;
    }
    // The preview makes each page when it is shown, from the rows as they stand: it holds one page.
    class Pages final : public GridPreviewPages {
    public:
        Pages(const office::GridPrintSettings& settings, const std::vector<office::GridPrintColumn>& columns,
              office::GridPrintRows& rows)
            : settings_(settings), columns_(columns), rows_(rows) {}
        // Lays out the one page asked for on a printer that records instead of printing, and
        // reports the page count through pages. The recording is shared: the backend fills it and
        // this method takes the page out of it.
        prn::RecordedPage Make(int page, int& pages) override {
            auto recording = std::make_shared<prn::Recording>();
            prn::Printer printer(std::make_unique<prn::RecordingBackend>(recording));
            pages = office::PrintGridPage(printer, settings_, columns_, rows_, page);
            // With nothing recorded for the page asked for, an empty page is returned; back() and
            // front() need at least one job and one page.
            if (recording->jobs.empty() || recording->jobs.back().pages.empty()) return {};
            return std::move(recording->jobs.back().pages.front());
        }

    private:
        const office::GridPrintSettings& settings_;
        const std::vector<office::GridPrintColumn>& columns_;
        office::GridPrintRows& rows_;
    } pages(settings, columns, rows);
    // Used only for its measurements. It has the same kind of backend as the printer in Make, so
    // the preview's page size matches the one the pages are laid out for.
    prn::Printer sized(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()));
    GridPreview w(pages, sized.ScaleWidth(), sized.ScaleHeight(), suite::BoxTitle(st_), this);
    // The hourglass object is still alive here, so the pointer is set back by hand before the user
    // works with the preview.
    ui::SetMousePointer(ui::vbDefault);
    ui::RunModal(w);
}

void DBMain::exportGrid() {
    ui::Hourglass busy;
    const std::string path = st_.Station.DataPath + std::string(suite::fn::GridExport);
    std::vector<office::ExportColumn> columns;
    for (int c : visibleColumns()) {
        // The export reads a recordset and not the grid, so it needs the field's index there. This
        // can differ from the column's place on the screen.
        const int field = TDBGrid1->columnFieldIndex(c);
        columns.push_back({field, TDBGrid1->columnCaption(c), Data1.maskPasswords() && Data1.Masked(field)});
    }
    // Esc stops it between rows (and within a row of long values): the earlier file stays as it was.
    try {
        ui::EscWatch esc;
        // A clone has a current record of its own, so walking through all rows does not move the
        // recordset behind the grid.
        office::ExportGrid(Data1.Recordset().Clone(), columns, path, [&] { return esc.Pressed(); });
    } catch (const rt::RuntimeError& e) {
        // Only the stop by Esc is handled here. Other errors go on to filearray_Click, which shows
        // them with their number.
        if (e.number() != db::err::kQueryStopped) throw;
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(std::string(office::kExportStoppedText) + "  " + path + " was not saved; it holds what it held.",
                   ui::vbOKOnly + ui::vbExclamation, "Export Data");
        return;
    }
    ui::MsgBox("Data has been exported to " + path, ui::vbOKOnly + ui::vbInformation, "Export Data");
}

// Used once backup or rollback has closed Data1. File and query are set from databasefile and
// GridQuery_, so the window returns to the query those hold at that moment, which is the whole
// table if resetquery ran in between.
void DBMain::reopenData() {
    Data1.DatabaseName = databasefile;
    Data1.RecordSource = GridQuery_.Source();
    Data1.Refresh();
    bindGrid();
    formatcolumns();
}

namespace {

// The grid window as the backup and the rollback see it.
class GridFiles final : public office::TableFilesScreen {
public:
    // reopenData is private to DBMain, so it is handed in as a function; the other steps use the
    // window's public members.
    GridFiles(DBMain& w, std::function<void()> reopen) : w_(w), reopen_(std::move(reopen)) {}
    bool QueryIsEmpty() override {
        db::Recordset& rs = w_.Data1.Recordset();
        // In DAO a recordset that is both before its first and after its last record has no rows.
        return rs.Bof() && rs.Eof();
    }
    void resetquery() override { w_.resetquery(); }
    void CloseData() override {
        // The grid is unhooked before the close because it points at Data1's rows. The pending
        // events run last, when the grid has no source left to read from.
        w_.TDBGrid1->setSource(nullptr);
        w_.Data1.Close();
        ui::DoEvents();
    }
    void ReopenData() override { reopen_(); }
    void SetRollbackAllowed(bool on) override { w_.filearray[5]->setEnabled(on); }

private:
    DBMain& w_;
    std::function<void()> reopen_;
};

}  // namespace

void DBMain::backuptable() {
    ui::DoEvents();
    // The object lives for this call alone. The shared procedure decides when to close, reset and
    // reopen, and the window only supplies those steps.
    GridFiles files(*this, [this] { reopenData(); });
    office::backuptable(st_, files, databasefile);
}

void DBMain::rollbacktable() {
    GridFiles files(*this, [this] { reopenData(); });
    office::rollbacktable(st_, files, databasefile);
}

// ---- Edit menu ----

void DBMain::editarray_Click(int index) {
    if (index <= 2) {
        // The clipboard keys go to the focused box (a cell being edited).
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            if (index == 0) box->cut();
            if (index == 1) box->copy();
            if (index == 2) box->paste();
        }
        ui::DoEvents();
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    if (index == 4) deleteMarkedRows();
    if (index == 6 || index == 7) search(index == 7);
    ui::SetMousePointer(ui::vbDefault);
}

void DBMain::deleteMarkedRows() {
    // The refusals come in order: editing switched off, a table whose records must stay, then the
    // user's own answer. Nothing is read or changed before all three are passed.
    if (!recordsarray[13]->isChecked()) {
        editwarning();
        return;
    }
    const std::string title = suite::BoxTitle(st_);
    if (table_ == office::kSalesTable || table_ == office::kKeysTable) {
        ui::MsgBox(" The structure of this Database Table must not be changed -- Deleting records is not allowed.",
                   ui::vbOKOnly + ui::vbCritical, title);
        return;
    }
    if (ui::MsgBox("Marked rows will be permanently deleted!   Are you sure you wish to delete these records?",
                   ui::vbYesNoCancel + ui::vbQuestion, title) != ui::vbYes)
        return;
    // Copies of the rows as the grid read them, taken after the confirmation. DeleteAsShown
    // compares the stored record with such a copy, so the copies must not be refreshed before the
    // loop.
    const std::vector<ui::GridRow> marked = TDBGrid1->selRows();
    if (marked.empty()) return;
    const std::string tag = "  (EditArray_Click)";
    const std::string leadIn = "In Sub EditArray_Click.  ERROR: ";
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), tag, leadIn);
    // Checks that the recordset can be had at all; if not, the command ends before a transaction
    // is begun.
    if (!rule.Step([&] { Data1.Recordset(); })) return;
    suite::TransactionForm form = suite::TransactionForm::Tagged(title, tag, suite::OtherErrorBox::LeadIn, ui::vbOKOnly);
    form.leadIn = leadIn;
    // Each row goes in a transaction of its own, and only as the person saw it: a row another station
    // changed since the grid read it stays, and this is told.
    for (const ui::GridRow& shown : marked) {
        // New for each row, so a message or a change found for one row is not carried over to the
        // next.
        suite::PostingNotes notes;
        bool changed = false;
        const suite::TransactionOutcome outcome = suite::RunTransaction(
            form, notes, [] { return true; },
            [&] {
                suite::DbStepRule inside(st_, office::OfficeRetryLimits(st_), tag, leadIn, &notes);
                // A row that was changed elsewhere makes DeleteAsShown return false, but the step
                // itself succeeds. The transaction then ends with nothing deleted, the box below
                // tells of it, and the loop goes on to the next row.
                return inside.Step([&] { changed = !Data1.Rows().DeleteAsShown(shown); });
            },
            [] {});
        // A failed transaction ends the loop. With three marked rows and a failure at the second,
        // the first stays deleted and the other two stay in the table.
        if (outcome != suite::TransactionOutcome::Succeeded) break;
        if (changed)
            ui::MsgBox(office::ChangedRowNotDeletedText(Data1.Rows().FieldNames(), shown), ui::vbOKOnly + ui::vbExclamation,
                       title);
    }
    // The rows as they are now; the grid's cursor on the first.
    rule.Step([&] {
        // Done after a broken-off loop too, since earlier rows may already be gone and the grid
        // still shows them.
        Data1.Refresh();
        bindGrid();
        formatcolumns();
    });
}

void DBMain::search(bool next) {
    const int col = TDBGrid1->currentColumn();
    if (col < 0) return;
    const std::string field = TDBGrid1->columnField(col);
    // A match on a masked field would tell the user what the mask hides, so the search is refused.
    // The name is tested in the form SearchCriteria gives it, as it would stand in the search.
    if (Data1.maskPasswords() && office::NamesPassword(office::SearchCriteria(field))) {
        ui::MsgBox(office::kPasswordSearchText, ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        return;
    }
    const std::string prompt = next ? office::SearchNextPrompt(field) : office::SearchPrompt(field);
    // The last text is offered again and shared by Search and Search Next. An empty answer ends
    // the command and also leaves searchtext empty for the next time.
    searchtext = rt::Trim(ui::InputBox(prompt, next ? "Search Next" : "Search", searchtext));
    if (searchtext.empty()) return;
    ui::Hourglass busy;
    const std::string leadIn = "In Sub EditArray_Click.  ERROR: ";
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), "  (EditArray_Click)", leadIn);
    // A search stopped by its bounds or by Esc says only that.
    suite::DbStepRule::Form form;
    form.otherText = [leadIn](const std::string& description, int number) {
        return office::StopsASearch(number) ? description : suite::DbErrorText(description, leadIn, number, true);
    };
    rule.setForm(form);
    rule.Step([&] {
        db::Recordset& rs = Data1.Recordset();
        const int r = TDBGrid1->currentRow();
        // The grid's cursor and the recordset's position move separately, so Search Next first
        // puts the recordset on the grid's row. The cursor can stand on the blank row for a new
        // record, whose index equals loadedRows(); that row has no bookmark to use and is left
        // out.
        if (next && r >= 0 && r < TDBGrid1->loadedRows()) rs.setBookmark(TDBGrid1->row(r).Key);
        // The typed text runs under a typed query's bounds: its time, and Esc.
        ui::EscWatch esc;
        db::QueryStopCheck stop([&] { return esc.Pressed(); });
        office::FindInColumn(rs, field, searchtext, next ? office::SearchFrom::Next : office::SearchFrom::First);
        if (rs.NoMatch()) return;
        // The match is known by its bookmark and has to be turned into a row number for the grid.
        // A negative result means it has no place among the rows, and the cursor stays.
        const int64_t at = Data1.Rows().Position(rs.Bookmark());
        if (at >= 0) TDBGrid1->setCurrentRow(static_cast<int>(at));
    });
}

// ---- Format menu ----

void DBMain::formatarray_Click(int index) {
    if (index == 9) {
        // Remember Column Widths: switched at once; loading and writing happen only at an opening.
        QAction* a = formatarray[9];
        st_.GridPrefs.RememberWidths = a->isChecked() ? 1 : 0;
        // Switching on applies the remembered widths now. Switching off leaves the columns as wide
        // as they are.
        if (st_.GridPrefs.RememberWidths != 0) resize();
        return;
    }
    const std::string title = suite::BoxTitle(st_);
    try {
        // Handled before the column is looked up, because the title can be changed in a grid that
        // has no current column.
        if (index == 5) {
            reportTitle();
            return;
        }
        const int col = TDBGrid1->currentColumn();
        // Raised as "no current record" so that the catch below tells it in the same way as a
        // field that cannot be read.
        if (col < 0) throw rt::RuntimeError(3021, db::ErrorText(3021));
        switch (index) {
        case 0: {
            const int type = static_cast<int>(Data1.Recordset().Fields(col).Type());
            if (type >= 2 && type <= 7)
                TDBGrid1->setColumnFormat(TDBGrid1->columnField(col), "Currency");
            else
                ui::Beep();
            break;
        }
        case 2:
            // One column has to stay visible. With two shown the test passes and one is left; with
            // one shown the command is refused.
            if (visibleColumns().size() < 2) {
                ui::MsgBox("Cannot remove all rows!", ui::vbOKOnly + ui::vbCritical, title);
                break;
            }
            TDBGrid1->setColumnHidden(col, true);
            // Makes buildselect take account of the changed layout when the query is next rebuilt;
            // the hiding alone does not run a query.
            layoutchanged = 1;
            moveRight(col);
            break;
        case 3: {
            // "Right" goes by display order, not by column number, as columns can be dragged. If
            // column 0 stands at place 1 and column 1 at place 0, the command on column 1 hides
            // column 0.
            const int order = TDBGrid1->columnOrder(col);
            for (int c = 0; c < TDBGrid1->colCount(); ++c)
                if (TDBGrid1->columnOrder(c) > order) TDBGrid1->setColumnHidden(c, true);
            layoutchanged = 1;
            // Everything to the right has just been hidden, so no target is found there and the
            // cursor stays on the current column.
            moveRight(col);
            break;
        }
        case 7:
            roundColumn(col);
            break;
        }
    } catch (const rt::RuntimeError& e) {
        // The grid had no current column, or its field could not be read: said, and the window goes on.
        ui::MsgBox(" " + e.description(), ui::vbOKOnly + ui::vbInformation, title);
    }
}

// The visible columns come sorted by display order, so the first one beyond col is its nearest
// neighbour. If the column at place 2 has just been hidden and places 0 and 5 are still shown, the
// cursor goes to place 5. A current row of -1 is raised to 0.
void DBMain::moveRight(int col) {
    const std::vector<int> shown = visibleColumns();
    const int order = TDBGrid1->columnOrder(col);
    for (int c : shown) {
        if (TDBGrid1->columnOrder(c) <= order) continue;
        const int r = std::max(0, TDBGrid1->currentRow());
        TDBGrid1->setCurrentIndex(TDBGrid1->model()->index(r, c));
        return;
    }
    // Nothing to the right: the cursor stays (on a hidden column it moves to the last shown one).
    if (TDBGrid1->isColumnHidden(col) && !shown.empty())
        TDBGrid1->setCurrentIndex(TDBGrid1->model()->index(std::max(0, TDBGrid1->currentRow()), shown.back()));
}

void DBMain::reportTitle() {
    const std::string answer = ui::InputBox(
        "NEW REPORT TITLE\n\nThe Current Report Title is highlighted below.  Change it to the title of your choice or "
        "enter NONE for no report title, then select OK.\n\nSelect Cancel to keep the report title shown.",
        "Report Title", windowTitle().toStdString());
    if (answer.empty()) return;
    // The window's title doubles as the report title: printGrid builds the page header from it.
    // NONE in any mix of capitals gives an empty title.
    setWindowTitle(rt::UCase(answer) == "NONE" ? QString() : QString::fromStdString(answer));
}

void DBMain::columnheading() {
    try {
        const int col = TDBGrid1->currentColumn();
        if (col < 0) throw rt::RuntimeError(3021, db::ErrorText(3021));
        const std::string answer = ui::InputBox(
            "NEW COLUMN HEADING\n\nThe Current Column Heading is highlighted below.  Change it to a heading of your "
            "choice or enter NONE for no heading, then select OK.\n\nSelect Cancel to keep the heading shown.",
            "Column Heading", TDBGrid1->columnCaption(col));
        if (answer.empty()) return;
        // The caption is also what printGrid and exportGrid take as the column's heading, while
        // queries go on using the field name.
        TDBGrid1->setColumnCaption(col, rt::UCase(answer) == "NONE" ? std::string() : answer);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(" " + e.description(), ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st_));
    }
}

void DBMain::roundColumn(int col) {
    if (!recordsarray[13]->isChecked()) {
        editwarning();
        return;
    }
    const int type = static_cast<int>(Data1.Recordset().Fields(col).Type());
    // In DAO's numbering 5 to 7 are Currency, Single and Double. The whole-number types 2 to 4
    // have no decimals to round.
    if (type < 5 || type > 7) {
        ui::MsgBox("Current Column cannot be rounded!", ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        return;
    }
    Rounder(ui::InputBox("ROUND NUMBERS\n\nEnter the number of decimal places (0, 1, or 2) to round to (currency "
                         "columns = 2).",
                         "Rounding Column", ""));
}

void DBMain::Rounder(const std::string& places) {
    // An answer that is not one of the allowed places gives no value, so a cancelled or mistyped
    // prompt ends without a change.
    const std::optional<int> d = office::RoundingPlaces(places);
    if (!d) return;
    // The window is passed as a GridScreen: through it the rounding reaches the recordset, the
    // query, the stop flag and LetEventsRun.
    office::Rounder(st_, *this, TDBGrid1->currentColumn(), *d);
}

// Called from inside long calculations. It is what lets an Esc or a click arrive, so that
// Form_KeyPress or Click can set stopcalc_ before the work is finished.
void DBMain::LetEventsRun() { ui::DoEvents(); }

// ---- Records menu ----

void DBMain::sumcolumn(int16_t mode) {
    ui::SetMousePointer(ui::vbHourglass);
    // Mode 0 needs a current column, which recordsarray_Click has checked before it calls.
    const std::string field = mode == 1 ? std::string("Derived") : TDBGrid1->columnField(TDBGrid1->currentColumn());
    const office::ColumnTotal total =
        office::SumColumn(Data1.Database(), Data1.Recordset(), field, Data1.Recordset().Fields(field).Type());
    // The pointer goes back before the box waits for the user. If the sum throws, this line is
    // skipped and recordsarray_Click resets the pointer at its end.
    ui::SetMousePointer(ui::vbDefault);
    ui::MsgBox(office::SumText(total), ui::vbOKOnly + ui::vbInformation, "Addition Results");
}

void DBMain::recordsarray_Click(int index) {
    if (index == 13) {
        const bool on = recordsarray[13]->isChecked();
        TDBGrid1->setAllowUpdate(on);
        // The check mark can allow deletion only where the table's own rules do, so switching
        // editing on does not open a table that is closed to deletion.
        TDBGrid1->setAllowDelete(on && office::MenusOf(table_).deleting);
        return;
    }
    if (index == 7 || index == 8) return showRecordForm(index == 7 ? 0 : 1);
    const std::string title = suite::BoxTitle(st_);
    if (index == 6 && !recordsarray[13]->isChecked()) {
        editwarning();
        return;
    }
    if (index == 10 && ui::MsgBox("All values in the Bar Code Labels column will be returned to zero.",
                                  ui::vbOKCancel + ui::vbExclamation, "Zeroing Bar Code Labels") != ui::vbOK)
        return;
    // The exported rows as the grid shows them while the person reads the warning.
    std::optional<std::vector<ui::GridRow>> exported;
    // Read before the question is put, so the rows compared later are those on the screen while
    // the user decided, and not those of the moment after OK.
    if (index == 11) exported = shownExported();
    if (index == 11 && ui::MsgBox("All QuickBooks records with an E in the Exported Field will be deleted.",
                                  ui::vbOKCancel + ui::vbExclamation, "Deleting Exported Records") != ui::vbOK)
        return;
    // An empty list is still a value and takes this path, where records marked since then are
    // looked for. Without a value the grid could not tell which rows it showed, and case 11 below
    // deletes by one statement.
    if (index == 11 && exported) {
        ui::Hourglass busy;
        deleteExportedAsShown(*exported);
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), "  (RecordsArray)", "In Sub RecordsArray.  ERROR: ");
    rule.Step([&] {
        db::Recordset& rs = Data1.Recordset();
        switch (index) {
        case 0:
            // The recordset moves first: without rows it raises 3021, which the rule reports, and
            // the grid's cursor is not touched.
            rs.MoveFirst();
            TDBGrid1->setCurrentRow(0);
            break;
        case 1:
            rs.MoveLast();
            TDBGrid1->moveLast();
            break;
        case 3: {
            const int col = TDBGrid1->currentColumn();
            if (col < 0) throw rt::RuntimeError(3021, db::ErrorText(3021));
            // Yes/No is type 1 and passes this test, so it can be summed; three rows with Yes give
            // -3. Dates, text and the other types above 7 are refused.
            if (static_cast<int>(rs.Fields(col).Type()) > 7) {
                ui::Beep();
                ui::MsgBox("Current column is not numeric.", ui::vbOKOnly + ui::vbExclamation, title);
            } else {
                sumcolumn(0);
            }
            break;
        }
        case 6:
            // Loads the rows to the end, so that loadedRows() is the index just after the last
            // one, where the blank row for a new record stands. With 20 rows, numbered 0 to 19,
            // the cursor goes to row 20.
            TDBGrid1->moveLast();
            if (TDBGrid1->allowAddNew())
                TDBGrid1->setCurrentIndex(
                    TDBGrid1->model()->index(TDBGrid1->loadedRows(), std::max(0, TDBGrid1->currentColumn())));
            break;
        case 10:
        case 11: {
            ui::Hourglass busy;
            // With dbFailOnError a record that cannot be changed raises an error and the statement
            // is rolled back, instead of the record being passed over silently.
            Data1.Database().Execute(index == 10 ? "UPDATE [PRODUCT1] SET [Bar Code Labels] = 0 "
                                                 : "Delete From [QBImport] Where [Exported]='E' or [Exported]='e'",
                                     db::dbFailOnError);
            Data1.Refresh();
            bindGrid();
            formatcolumns();
            break;
        }
        }
    });
    ui::SetMousePointer(ui::vbDefault);
}

namespace {

// The records the accounting export marked exported ("E"), counted and deleted.
constexpr const char* kCountExported = "SELECT COUNT(*) FROM [QBImport] WHERE [Exported]='E' or [Exported]='e'";
constexpr const char* kDeleteExported = "DELETE FROM [QBImport] WHERE [Exported]='E' or [Exported]='e'";

}  // namespace

// Collects copies of the rows marked E from the current query. No value means that the grid cannot
// say, either because the Exported field is not among its fields or because reading failed; that
// differs from an empty list, which means no such row was shown.
std::optional<std::vector<ui::GridRow>> DBMain::shownExported() {
    try {
        const std::vector<std::string> fields = Data1.Rows().FieldNames();
        const auto at = std::find_if(fields.begin(), fields.end(),
                                     [](const std::string& f) { return rt::UCase(f) == "EXPORTED"; });
        if (at == fields.end()) return std::nullopt;
        // The cells of a row are in the order of FieldNames, so the position found here serves as
        // the index into Cells.
        const size_t k = static_cast<size_t>(at - fields.begin());
        // Rows the user has not scrolled to belong to the query as well, so all are loaded before
        // the loop counts them.
        TDBGrid1->readAll();
        std::vector<ui::GridRow> rows;
        for (int r = 0; r < TDBGrid1->loadedRows(); ++r) {
            ui::GridRow row = TDBGrid1->row(r);
            // The size is tested before the cell is read, and a cell that holds no text, such as a
            // null, does not count as marked. A small "e" counts like a capital.
            if (k < row.Cells.size() && row.Cells[k].kind == ui::GridValue::Kind::Text &&
                rt::UCase(row.Cells[k].text) == "E")
                rows.push_back(std::move(row));
        }
        return rows;
    } catch (const rt::RuntimeError&) {
        return std::nullopt;  // the grid cannot tell: the records are deleted as they stand
    }
}

// Unlike deleteMarkedRows this uses a single transaction for all rows. It deletes the shown rows,
// then looks for marked records that the user cannot have seen, and a false result from the work
// undoes the deletions already made.
void DBMain::deleteExportedAsShown(const std::vector<ui::GridRow>& shown) {
    const std::string title = suite::BoxTitle(st_);
    const std::string tag = "  (RecordsArray)";
    const std::string leadIn = "In Sub RecordsArray.  ERROR: ";
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), tag, leadIn);
    if (!rule.Step([&] { Data1.Recordset(); })) return;
    suite::TransactionForm form = suite::TransactionForm::Tagged(title, tag, suite::OtherErrorBox::LeadIn, ui::vbOKOnly);
    form.leadIn = leadIn;
    // A grid without a criterion shows every row: an exported row it did not show came since.
    const bool everyRowShown = rt::Trim(GridQuery_.WherePart).empty();
    suite::PostingNotes notes;
    // All or nothing: a record another station changed since the grid read it, or marked exported since,
    // keeps every record, and this is told; one it deleted is gone either way.
    (void)suite::RunTransaction(
        form, notes, [] { return true; },
        [&] {
            suite::DbStepRule inside(st_, office::OfficeRetryLimits(st_), tag, leadIn, &notes);
            bool changed = false;
            const bool done = inside.Step([&] {
                // Cleared inside the step because the step may be run again, and an answer left
                // from an earlier try would refuse a deletion that now succeeds.
                changed = false;
                for (const ui::GridRow& row : shown) {
                    try {
                        if (!Data1.Rows().DeleteAsShown(row)) changed = true;
                    } catch (const rt::RuntimeError& e) {
                        // A record that is already gone is what the user wanted, so the loop
                        // continues. Other errors go to the step rule.
                        if (e.number() != db::err::kRecordDeleted) throw;
                    }
                    // One changed record decides the result, so the remaining rows need not be
                    // tried.
                    if (changed) return;
                }
                db::Database d = Data1.Database();
                if (everyRowShown) {
                    const std::string count = kCountExported;
                    db::Recordset left = d.OpenRecordset(count, db::dbOpenSnapshot);
                    // The shown rows are deleted by now, so whatever is still marked was not
                    // shown. If five rows were shown and a sixth was marked meanwhile, the count
                    // is 1, changed becomes true and the five come back too.
                    changed = !left.Eof() && left.Fields(0).Value().toLong() > 0;
                    left.Close();
                } else {
                    // An exported row the grid's criterion takes in, left after those it showed went, came
                    // since (as above); rows the criterion leaves out were never shown: they go as they stand.
                    db::Recordset inView = d.OpenRecordset(GridQuery_.Source(), db::dbOpenSnapshot);
                    for (; !inView.Eof() && !changed; inView.MoveNext())
                        changed = rt::UCase(rt::Trim(inView.Fields("Exported").Value().toText())) == "E";
                    inView.Close();
                    if (!changed)
                        d.Execute(kDeleteExported, db::dbFailOnError);
                }
            });
            if (!done) return false;
            if (changed) {
                // Kept as a note and not shown here, because this code still runs inside the
                // transaction and a box would hold it open until somebody answered.
                notes.Keep({"The exported QuickBooks records were changed at another station after the grid showed "
                            "them: a record was changed, or marked as exported.  Nothing was deleted; the records are "
                            "shown again as they stand.",
                            ui::vbOKOnly + ui::vbExclamation, title, false, false});
                // False makes the transaction fail, which brings back the rows deleted above and
                // makes the message true.
                return false;
            }
            return true;
        },
        [] {});
    // The outcome is not looked at: the grid is read again after success, refusal and error alike.
    rule.Step([&] {
        Data1.Refresh();
        bindGrid();
        formatcolumns();
    });
}

void DBMain::sortarray_Click(int index) {
    ui::Hourglass busy;
    // Differs from requery in leaving out buildselect, so a sort keeps the select part as it
    // stands.
    const auto rerun = [this] {
        Data1.RecordSource = GridQuery_.Source();
        Data1.Refresh();
        bindGrid();
        formatcolumns();
    };
    // Both are needed to go back after a stop: GridQuery_ builds later queries, and Data1 keeps
    // the source for its own next refresh.
    const std::string orderBefore = GridQuery_.OrderPart, sourceBefore = Data1.RecordSource;
    try {
        const int col = TDBGrid1->currentColumn();
        if (col < 0) throw rt::RuntimeError(3021, db::ErrorText(3021));
        const std::string field = TDBGrid1->columnField(col);
        // The order of the rows would give away something about the masked values, so sorting by
        // such a field is refused like searching in it.
        if (Data1.maskPasswords() && office::NamesPassword(db::SqlName(field))) {
            ui::MsgBox(office::kPasswordSortText, ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
            ui::SetMousePointer(ui::vbDefault);
            return;
        }
        // Replaces an earlier sort instead of adding to it. Index 1 is the descending item.
        GridQuery_.OrderPart = office::SortOrder(field, index == 1);
        // A sort reads the whole table before its first rows: Esc stops it as it stops a typed query.
        ui::EscWatch esc;
        // Ends with the try block, so the second run in the catch below is no longer under this
        // check.
        db::QueryStopCheck stop([&] { return esc.Pressed(); });
        rerun();
    } catch (const rt::RuntimeError& e) {
        if (office::IsStoppedQuery(e.number())) {
            // Stopped (Esc, or a typed source's bounds): said as such, and the grid keeps its rows and
            // order as they were (the data control keeps its source when the new one fails).
            GridQuery_.OrderPart = orderBefore;
            Data1.RecordSource = sourceBefore;
            ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
            ui::SetMousePointer(ui::vbDefault);
            return;
        }
        ui::MsgBox(e.description() + " " + rt::Str(e.number()), ui::vbOKOnly, "SORT ERROR");
        // The order is dropped and the query run once more without it, to get the rows back. If
        // that fails as well nothing more is said, since the box above has already told of the
        // error.
        GridQuery_.OrderPart.clear();
        try {
            rerun();
        } catch (const rt::RuntimeError&) {
        }
    }
    ui::SetMousePointer(ui::vbDefault);
}
