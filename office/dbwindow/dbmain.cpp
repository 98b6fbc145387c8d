/*
 * Opens the grid window on an office table, re-runs its query when asked, answers the grid's
 * events and closes everything again. ShowDBMain builds the window and calls Form_Load, and runs
 * it modally when loadfailed is still 0. open() chooses the database file, lets Data1 read the
 * table, binds its rows to TDBGrid1, applies preferences and then tries the start-up query.
 * GridQuery_ holds the parts of the current query; requery and resetquery turn it into
 * Data1.RecordSource, refresh, bind again and then reapply the column formats. layoutchanged
 * carries column moves and hidden columns to buildselect, and Form_Unload undoes the opening once,
 * however the window ends.
 */
#include "office/dbwindow/dbmain.h"

#include "common/printchoice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "common/contextids.h"
#include "common/filenames.h"
#include "office/dbwindow/gridprefs.h"
#include "office/core/helpers.h"
#include "office/core/settings.h"
#include "platform/files/paths.h"
#include "platform/db/query_bounds.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/cursor.h"
#include "platform/ui/escwatch.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// The result has one entry per caption, separators included, so an action's index is its place in
// the list. The click handlers switch on these indexes: in the File menu the first "-" is 3 and
// the backup is 4. A caption put in the middle renumbers all that follow it.
std::vector<QAction*> AddItems(QMenu* menu, const std::vector<const char*>& captions) {
    std::vector<QAction*> items;
    for (const char* c : captions) {
        QAction* a = std::string(c) == "-" ? menu->addSeparator() : menu->addAction(QString::fromUtf8(c));
        items.push_back(a);
    }
    return items;
}

bool IsBoolean(db::Recordset& rs, int i) { return rs.Fields(i).Type() == db::FieldType::Boolean; }

}  // namespace

// Builds widgets and menus and reads no table; that waits for open(). Data1 is given the parameter
// st and not st_, because it is declared earlier in the class and st_ is not yet bound when Data1
// is constructed. st and rooms are kept by reference and must outlive the window.
DBMain::DBMain(OfficeState& st, office::GridRooms& rooms, QWidget* parent)
    : ui::Dialog(parent), Data1(st), st_(st), rooms_(rooms) {
    setObjectName("DBMain");
    KeyPreview = true;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MenuBar = new QMenuBar(this);
    layout->setMenuBar(MenuBar);
    TDBGrid1 = new ui::BoundGrid(this);
    TDBGrid1->errorTitle = office::kMessageTitle;
    TDBGrid1->setEvents(this);
    // The typed-value rules run on every cell before it is written; a text that is no number (or no
    // Yes/No) for its field is refused with a box, and the cell keeps its value.
    TDBGrid1->BeforeColUpdate = [this](const std::string& field, std::string& text, bool& cancel) {
        db::FieldType type = db::FieldType::Text;
        int size = 0;
        // When the field cannot be looked up, the return leaves cancel and the text as they came,
        // so no rule is applied to that cell.
        try {
            const db::Field f = Data1.Recordset().Fields(field);
            type = f.Type();
            size = f.Size();
        } catch (const rt::RuntimeError&) {
            return;
        }
        // Copied before CellRule is handed the text, so the refusal box quotes what was typed
        // whatever the rule does to it.
        const std::string typed = text;
        if (office::CellRule(type, size, text)) return;
        cancel = true;
        ui::MsgBox(office::CellRefusedText(type, field, typed), ui::vbOKOnly + ui::vbExclamation,
                   suite::BoxTitle(st_));
    };
    layout->addWidget(TDBGrid1, 1);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->setFixedHeight(ui::tw(330));
    layout->addWidget(StatusBar1);

    menuFile = MenuBar->addMenu("&File");
    filearray = AddItems(menuFile, {"Print &Setup...", "Print Pre&view...", "&Print...", "-", "&Backup Database Table",
                                    "Rollback &Database Table", "E&xport", "-", "&Reset", "-", "&Close / Exit"});
    // The rollback starts disabled and is switched through GridFiles::SetRollbackAllowed. Its
    // enabled state is also read as a flag: the backup command asks about overwriting only while
    // it is on.
    filearray[5]->setEnabled(false);
    menuEdit = MenuBar->addMenu("&Edit");
    editarray = AddItems(menuEdit, {"Cu&t", "&Copy", "&Paste", "-", "&Delete Marked Rows", "-", "&Search...",
                                    "Search &Next..."});
    editarray[6]->setShortcut(QKeySequence("Ctrl+F"));
    editarray[7]->setShortcut(QKeySequence("Ctrl+N"));
    mnuformt = MenuBar->addMenu("F&ormat");
    formatarray = AddItems(mnuformt, {"&Currency ($X.XX)", "-", "&Hide Current Column", "Hide &All On Right", "-",
                                      "R&eport Title", "-", "&Round Column", "-", "Remember Column &Widths"});
    // The check mark is the switch itself. Qt toggles a checkable action before it reports the
    // click, so formatarray_Click reads the new state.
    formatarray[9]->setCheckable(true);
    mnuRecs = MenuBar->addMenu("&Records");
    recordsarray = AddItems(mnuRecs, {"Goto &First Record", "Goto &Last Record", "-", "Sum/&Add Column"});
    sortmenu = mnuRecs->addMenu("&Quick Sort");
    // The submenu takes index 4, between "Sum/&Add Column" (3) and the separator (5). That makes
    // Add New Record 6, the two record forms 7 and 8, the zeroing 10, the deletion of exported
    // records 11 and Allow Editing 13, the numbers used in recordsarray_Click and setMenus.
    recordsarray.push_back(sortmenu->menuAction());
    sortarray = AddItems(sortmenu, {"&Ascending", "&Descending"});
    for (QAction* a : AddItems(mnuRecs, {"-", "Add &New Record", "Add New &Records Form", "&Update Records Form", "-",
                                         "&Zero Bar Code Labels", "&Delete Exported Records (QuickBooks)", "-",
                                         "Allow &Editing"}))
        recordsarray.push_back(a);
    recordsarray[6]->setShortcut(QKeySequence("Ctrl+S"));
    recordsarray[7]->setShortcut(QKeySequence("Ctrl+R"));
    // This check mark is the state that row deletion, rounding and Add New Record test before they
    // go on.
    recordsarray[13]->setCheckable(true);
    mnuQuery = MenuBar->addMenu("&Query");
    queryarray = AddItems(mnuQuery, {"&View Current Query", "&Save Current Query", "&Make Current Query Startup Query",
                                     "&Load Query", "&Build Query", "-", "&Refresh (Rerun Current Query)", "-",
                                     "&Find Form", "-", "&Update Query"});
    mnupo = MenuBar->addMenu("P&Os");
    po = AddItems(mnupo, {"&Calculate PO Order Quantities", "C&reate Purchase Order", "-", "&Zero Order Qty Column"});
    // Two menus bear the same caption; setMenus shows or hides each by the table's own flags.
    mnupo2 = MenuBar->addMenu("P&Os");
    po2 = AddItems(mnupo2, {"&Select PO", "&Print PO and/or View PO", "&Update Due-In Quantities",
                            "&Calculate PO Cost", "-", "&Delete PO", "-", "&Receive Merchandise", "-",
                            "R&eset PO Number", "-", "&Zero Quantity Received Column"});
    mnuPrefs = MenuBar->addMenu("&Preferences");
    viewarray = AddItems(mnuPrefs, {"&Screen Preferences", "&Printer Preferences", "Column Heading &Background Color",
                                    "Column Heading &Text Color", "&Yes/No Style "});
    viewarray[4]->setCheckable(true);
    menuhelp = MenuBar->addMenu("&Help");
    helparray = AddItems(menuhelp, {"&Contents", "&Search For Help On", "-", "&About Selvo 2000 Point-of-Sale"});
    helparray[0]->setShortcut(QKeySequence(Qt::Key_F1));

    // The handler and the index are captured by value because the inner lambda lives as long as
    // the connection, while items is used only during the loop. Naming this as the receiver makes
    // Qt drop the connections when the window is destroyed.
    const auto connectAll = [this](std::vector<QAction*>& items, void (DBMain::*handler)(int)) {
        for (size_t i = 0; i < items.size(); ++i)
            connect(items[i], &QAction::triggered, this, [this, handler, i] { (this->*handler)(static_cast<int>(i)); });
    };
    connectAll(filearray, &DBMain::filearray_Click);
    connectAll(editarray, &DBMain::editarray_Click);
    connectAll(formatarray, &DBMain::formatarray_Click);
    connectAll(recordsarray, &DBMain::recordsarray_Click);
    connectAll(queryarray, &DBMain::queryarray_Click);
    connectAll(po, &DBMain::po_Click);
    connectAll(po2, &DBMain::po2_Click);
    connectAll(viewarray, &DBMain::viewarray_Click);
    connectAll(helparray, &DBMain::helparray_Click);
    connectAll(sortarray, &DBMain::sortarray_Click);
}

// ---- opening ----

void DBMain::Form_Load() { open(false); }

// Follows Data1.Refresh wherever the rows are read again. The cursor goes back to the first row,
// so a caller that wants to keep its place has to note it beforehand.
void DBMain::bindGrid() {
    TDBGrid1->setSource(&Data1.Rows());
    TDBGrid1->setCurrentRow(0);
}

// Runs in two parts: the whole table with its menus and settings, then the start-up query. If that
// query fails, the function calls itself with repeat true, which ends after the first part, so the
// recursion is never more than one level deep.
void DBMain::open(bool repeat) {
    table_ = st_.FormArgs.TableNumber;
    const office::OfficeTable& t = office::OfficeTableOf(table_);
    const office::TableMenus m = office::MenusOf(table_);
    // Cleared on each pass, so after the inner open(true) the flag speaks of that pass alone.
    loadfailed = 0;
    try {
        if (table_ == office::kArchiveTable) {
            ui::FileDialogRequest r;
            r.initDir = files::ResolvePath(st_.Station.RootPath + "\\" + std::string(suite::fn::Archives));
            r.filter = "Databases (*.mdb)|*.mdb";
            Data1.DatabaseName = ui::Prompts().ShowOpen(r);
            Data1.archive = true;
            // One of the store's own files (its product keys, the integrator's scratch database, a copy the
            // programs keep) is no archive: refused before the engine opens it, which would lay its lock
            // file beside it. The store file itself is refused by what the engine finds in it.
            const std::string& chosen = Data1.DatabaseName;
            // The part after the last slash or backslash is compared with the store's name. In
            // "C:\data\x.mdb" the last separator is at 7, so the name starts at 8. Without a
            // separator find_last_of gives npos, and npos + 1 wraps to 0, which takes the whole
            // text.
            if (!files::OutputRefusal(chosen).empty() &&
                !files::SameName(chosen.substr(chosen.find_last_of("/\\") + 1), suite::fn::Store))
                return refuseArchive(office::ArchiveIsStoreText(Data1.DatabaseName));
        } else if (table_ == office::kKeysTable) {
            Data1.DatabaseName = st_.Station.AppPath + "\\posdata\\" + std::string(suite::fn::PKeys);
        } else {
            Data1.DatabaseName = st_.Station.DataPath + t.file;
        }
        Data1.RecordSource = t.table;
        try {
            Data1.Refresh();
        } catch (const rt::RuntimeError& e) {
            // The archive the user chose is told whatever keeps it from opening (the check refuses the
            // store's own databases; a damaged or locked file says why).
            if (table_ != office::kArchiveTable) throw;
            // The archive check's own refusal already has a full text; other errors are wrapped
            // with the file's path and the engine's reason. For the other tables the error goes to
            // the outer catch, which fails the opening without a box.
            return refuseArchive(e.number() == office::kArchiveRefused
                                     ? e.description()
                                     : office::ArchiveNotOpenedText(Data1.DatabaseName, e.description()));
        }
        // Tested before bindGrid, so no row of an archive whose passwords would have to be masked
        // reaches the grid.
        if (table_ == office::kArchiveTable && Data1.maskPasswords()) return refuseArchive(office::kArchiveRefusedText);
        // The look before the rows: a new row height is then set once, not once a row.
        Screensettings();
        bindGrid();
        ui::DoEvents();
        // The names come from the bound columns, so this has to follow bindGrid. The widths are
        // kept by field name, and resize looks them up the same way.
        std::vector<std::string> fields;
        for (int i = 0; i < TDBGrid1->colCount(); ++i) fields.push_back(TDBGrid1->columnField(i));
        office::LoadWidths(st_, table_, fields, widths);
        setMenus();
        // Kept apart from Data1 because backup, rollback and reopenData need the path after Data1
        // has been closed.
        databasefile = Data1.DatabaseName;
        GridQuery_.TableName = Data1.RecordSource;
        GridQuery_.UpdatePrefix = office::TableUpdatePrefix(GridQuery_.TableName);
        GridQuery_.SelectPart = office::TableSelect(GridQuery_.TableName);
        // The whole-table select is what resetquery returns to once other queries have replaced
        // GridQuery_.SelectPart.
        tableselect = GridQuery_.SelectPart;
        GridQuery_.WherePart.clear();
        GridQuery_.OrderPart.clear();
        // Field count of the whole table, taken before the start-up query can narrow it.
        // buildselect passes it on beside the current recordset's count.
        fieldcount = static_cast<int16_t>(Data1.Recordset().FieldCount());
        layoutchanged = 0;
        setWindowTitle(QString::fromStdString(GridQuery_.TableName + " Database Table"));
        TDBGrid1->setAllowColMove(true);
        TDBGrid1->setAllowDelete(m.deleting);
        recordsarray[13]->setChecked(m.editing);
        TDBGrid1->setAllowUpdate(m.editing);
        TDBGrid1->setAllowAddNew(m.addNew);
        for (int c = 0; c < m.lockedColumns; ++c) TDBGrid1->setColumnLocked(c, true);
        mnuQuery->setEnabled(m.queryMenu);
        for (int i = 6; i <= 8; ++i) recordsarray[static_cast<size_t>(i)]->setEnabled(m.recordForms);
        // open can run twice in one opening. By the second pass the symbol is already " ", and
        // saving it again would make Form_Unload restore the blank instead of the user's symbol.
        if (!currencySaved_) {
            savedcurrency = rt::CurrencySymbol();
            currencySaved_ = true;
        }
        rt::SetCurrencySymbol(" ");
        viewarray[4]->setChecked(st_.GridPrefs.YesNoStyle == 1);
        yesNoFormats(st_.GridPrefs.YesNoStyle == 1);
        while (StatusBar1->panels() < m.statusPanels) StatusBar1->addPanel(StatusBar1->panels() == 0 ? 1800 : 3600);
        showStatus();
    } catch (const rt::RuntimeError&) {
        // Says nothing itself: ShowDBMain sees loadfailed and does not show the window.
        ui::SetMousePointer(ui::vbDefault);
        loadfailed = 1;
        return;
    }
    if (repeat) {
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    try {
        // Cleared so that an old value is not mistaken for a result of LoadStoredQuery. If it is
        // still 0 afterwards the query parts are run; otherwise the whole table read above stays
        // in the grid.
        st_.FormArgs.ModeWord = 0;
        office::LoadStoredQuery(st_, GridQuery_, office::StartupQueryName(table_));
        if (st_.FormArgs.ModeWord == 0) {
            Data1.RecordSource = GridQuery_.SelectPart + " " + GridQuery_.WherePart + " " + GridQuery_.OrderPart;
            // Under a typed query's bounds, and Esc, as the builder runs it.
            ui::EscWatch esc;
            // The check refers to esc, so it is declared after it and destroyed first. Both end
            // with this block, which limits the Esc stop to the start-up query.
            db::QueryStopCheck stop([&] { return esc.Pressed(); });
            Data1.Refresh();
            bindGrid();
            setWindowTitle(QString::fromStdString(GridQuery_.TableName + " Startup Query"));
        }
        resize();
        formatarray[9]->setChecked(st_.GridPrefs.RememberWidths != 0);
        ui::SetMousePointer(ui::vbDefault);
    } catch (const rt::RuntimeError& e) {
        // The start-up query the engine refused: the whole table, without the steps after the status bar.
        Data1.RecordSource = t.table;
        // The inner pass sets loadfailed anew, so the test below shows the box only when the whole
        // table did open in place of the query.
        open(true);
        // One its bounds stopped (time, memory, length) is said: the table shown is not what was asked.
        if (loadfailed == 0 && office::IsStoppedQuery(e.number()))
            ui::MsgBox(office::StartupStoppedText(e.description()), ui::vbOKOnly + ui::vbExclamation,
                       suite::BoxTitle(st_));
    }
}

// Returns void so that open can leave with "return refuseArchive(...)". Data1 is closed before the
// box appears, so the refused file is not kept open while the user reads.
void DBMain::refuseArchive(const std::string& text) {
    Data1.Close();
    ui::SetMousePointer(ui::vbDefault);
    loadfailed = 1;
    ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
}

void DBMain::setMenus() {
    const office::TableMenus m = office::MenusOf(table_);
    mnupo->menuAction()->setVisible(m.mnupo);
    recordsarray[10]->setEnabled(m.zeroBarCodes);
    recordsarray[11]->setEnabled(m.deleteExported);
    mnupo2->menuAction()->setVisible(m.mnupo2);
    // The zeroing of received quantities starts disabled where the mnupo2 menu is shown. File,
    // Reset also disables it when it clears a purchase order number.
    po2[11]->setEnabled(!m.mnupo2);
}

// Column i of the grid is matched with field i of the recordset, so the loop ends at the smaller
// count: with 5 columns and 4 fields, i runs from 0 to 3.
void DBMain::yesNoFormats(bool yesNo) {
    db::Recordset& rs = Data1.Recordset();
    for (int i = 0; i < TDBGrid1->colCount() && i < rs.FieldCount(); ++i)
        if (IsBoolean(rs, i)) TDBGrid1->setColumnFormat(TDBGrid1->columnField(i), yesNo ? "Yes/No" : "");
}

void DBMain::Form_Activate() {
    // A window whose opening failed closes as soon as it is activated, before its grid is touched.
    if (loadfailed != 0) {
        done(QDialog::Rejected);
        return;
    }
    try {
        TDBGrid1->setGeneralAlignment(true);
        yesNoFormats(true);
    } catch (const rt::RuntimeError&) {
    }
    // stopcalc_ is 0 while a calculation runs and 1 when none does or it has been told to stop.
    // Click and Form_KeyPress act only on 0, and calculations reach the same variable through
    // GridScreen::stopcalc().
    stopcalc_ = 1;
    ui::SetMousePointer(ui::vbDefault);
}

void DBMain::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii != 27) return;
    if (stopcalc_ == 0) stopcalc_ = 1;
    // Esc stops a calculation; it never closes the window (an edit in a cell still takes it back).
    QWidget* focus = QApplication::focusWidget();
    // The focus on a widget inside the grid means a cell is being edited, and then the key is
    // passed on. The grid itself having the focus is no edit, hence the separate test. In the
    // other cases KeyAscii becomes 0, which swallows the Esc.
    const bool editing = focus && focus != TDBGrid1 && TDBGrid1->isAncestorOf(focus);
    if (!editing) KeyAscii = 0;
}

// ---- closing ----

void DBMain::Form_Unload() {
    // closeEvent, done and ShowDBMain all come here, and one closing may pass through more than
    // one of them. The flag makes the work happen once.
    if (unloaded_) return;
    unloaded_ = true;
    // A failure before the symbol was saved, such as a refused archive, has changed nothing, so
    // there is nothing to put back.
    if (currencySaved_) rt::SetCurrencySymbol(savedcurrency);
    // Skipped after a failed opening, which may have ended before LoadWidths: the stored widths
    // would then be replaced by an empty set.
    if (loadfailed == 0) office::SaveWidths(st_, table_, widths);
    office::OutGridDefs(st_);
    // The printer the window's Print Setup chose is the station's for the next opening too.
    if (printerMade_ && printer && !suite::KeepPrinterChoice(st_, *printer, suite::kTableWindowPrintSetup))
        office::PrinterChoiceNotKept(st_);
    // The grid holds a pointer to Data1's rows, so it lets go of them before Data1 is closed.
    TDBGrid1->setSource(nullptr);
    Data1.Close();
}

void DBMain::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
    ui::Dialog::closeEvent(e);
}

void DBMain::done(int r) {
    Form_Unload();
    ui::Dialog::done(r);
}

// ---- the window's own procedures ----

void DBMain::formatcolumns() {
    // Puts back the settings that belong to columns after the rows were bound again. With the
    // Yes/No style unchecked the formats are left alone, not cleared.
    if (viewarray[4]->isChecked()) {
        yesNoFormats(true);
        TDBGrid1->setGeneralAlignment(true);
    }
    resize();
    if (table_ == office::kKeysTable)
        for (int c = 0; c < 2; ++c) TDBGrid1->setColumnLocked(c, true);
}

void DBMain::resize() {
    if (st_.GridPrefs.RememberWidths == 0) return;
    ui::Hourglass busy;
    for (int c = 0; c < TDBGrid1->colCount(); ++c) {
        // A negative width means that none is remembered for the field, and the column keeps the
        // one it has. Zero is applied like any other width.
        const int w = office::WidthOf(widths, TDBGrid1->columnField(c));
        if (w >= 0) TDBGrid1->setColumnWidthTwips(c, w);
    }
}

// Hands BuildSelect the grid's present layout: field, display order and visibility of each column.
// When it returns false no column was left to select, and the whole table is shown again.
void DBMain::buildselect() {
    std::vector<office::GridColumnInfo> cols;
    for (int c = 0; c < TDBGrid1->colCount(); ++c)
        cols.push_back({TDBGrid1->columnField(c), TDBGrid1->columnOrder(c), !TDBGrid1->isColumnHidden(c)});
    if (office::BuildSelect(GridQuery_, cols, Data1.Recordset().FieldCount(), fieldcount, layoutchanged, tableselect))
        return;
    ui::MsgBox("No Columns found.  Reseting Database Table.", ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
    resetquery();
}

void DBMain::requery() {
    // Has to come first: it reads the layout from the grid as the user left it and changes
    // GridQuery_, from which Source() is then taken.
    buildselect();
    Data1.RecordSource = GridQuery_.Source();
    Data1.Refresh();
    bindGrid();
    formatcolumns();
}

void DBMain::resetquery() {
    GridQuery_.WherePart.clear();
    GridQuery_.OrderPart.clear();
    // The query parts are reset before Refresh, so if the refresh throws, GridQuery_ already
    // describes the whole table while the title and layoutchanged are still the old ones.
    GridQuery_.SelectPart = tableselect;
    Data1.RecordSource = GridQuery_.SelectPart;
    Data1.Refresh();
    bindGrid();
    layoutchanged = 0;
    setWindowTitle(QString::fromStdString(GridQuery_.TableName + " Database Table"));
    formatcolumns();
}

void DBMain::editwarning() {
    ui::MsgBox(" The 'Allow Editing' menu selection must first be checked.", ui::vbOKOnly + ui::vbExclamation,
               suite::BoxTitle(st_));
}

void DBMain::Screensettings() { TDBGrid1->setLook(office::ScreenLook(st_.GridPrefs)); }

// ---- the grid's events ----

void DBMain::showStatus() {
    // Panels are numbered from 1; the third exists only for tables that ask for it. A read that
    // fails leaves the remaining panels as they were, since a status line is no reason for a box.
    try {
        const int r = TDBGrid1->currentRow();
        StatusBar1->setPanelText(1, office::RowPanelText(currentPosition()));
        StatusBar1->setPanelText(2, "   " + TDBGrid1->cellText(r, 0));
        if (StatusBar1->panels() > 2) StatusBar1->setPanelText(3, "   " + TDBGrid1->cellText(r, 1));
    } catch (const rt::RuntimeError&) {
    }
}

int64_t DBMain::currentPosition() {
    const int r = TDBGrid1->currentRow();
    if (r < 0) return -1;
    // A row the grid read by position is at that position; only a row added here is looked for.
    const int64_t read = TDBGrid1->sourcePosition(r);
    return read >= 0 ? read : Data1.Rows().Position(TDBGrid1->row(r).Key);
}

void DBMain::RowColChange() { showStatus(); }

// Does something only during a calculation. Yes sets the flag that the calculation reads; it does
// not end the calculation here.
void DBMain::Click() {
    if (stopcalc_ != 0) return;
    if (ui::MsgBox("Calculations are not completed.  Do you wish to Cancel anyway?", ui::vbYesNo + ui::vbQuestion,
                   suite::BoxTitle(st_)) == ui::vbYes)
        stopcalc_ = 1;
}

void DBMain::ColResize(int col) {
    // Kept under the field's name, not the column's number, so the width is found again after a
    // query with other columns. It is written out when the window closes.
    office::ResizeColumn(widths, TDBGrid1->columnField(col), TDBGrid1->columnWidthTwips(col));
}

void DBMain::ColMove(int) {
    layoutchanged = 1;
    TDBGrid1->viewport()->update();
}

// ---- menus ----

void DBMain::notBuilt(QAction* item) {
    ui::MsgBox("\"" + office::PlainCaption(item->text().toStdString()) + "\" is not built yet.",
               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st_));
}

void DBMain::queryarray_Click(int index) {
    if (index == 6) {
        formatcolumns();
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    queryMenu(index);
}

void DBMain::po_Click(int index) { rooms_.OrderingMenu(*this, index); }
void DBMain::po2_Click(int index) { rooms_.PurchaseOrderMenu(*this, index); }

void DBMain::viewarray_Click(int index) {
    try {
        switch (index) {
            case 0:
            // Screen and printer preferences share one dialog, and the look is applied afterwards
            // from whatever st_.GridPrefs then holds.
            case 1: {
                gridpref w(st_, this);
                ui::RunModal(w);
                Screensettings();
                break;
            }
            case 2:
                st_.GridPrefs.HeadingBackColour = static_cast<int32_t>(ui::Prompts().ShowColor(st_.GridPrefs.HeadingBackColour));
                Screensettings();
                break;
            case 3:
                st_.GridPrefs.HeadingTextColour = static_cast<int32_t>(ui::Prompts().ShowColor(st_.GridPrefs.HeadingTextColour));
                Screensettings();
                break;
            case 4: {
                const bool on = viewarray[4]->isChecked();
                st_.GridPrefs.YesNoStyle = on ? 1 : 0;
                yesNoFormats(on);
                TDBGrid1->setGeneralAlignment(true);
                break;
            }
        }
    } catch (const rt::RuntimeError&) {
        // Cancel in the colour dialog, or any other failure: nothing more changes.
    }
}

void DBMain::helparray_Click(int index) {
    if (index == 0) suite::HelpContents(st_.Help, suite::BoxTitle(st_));
    if (index == 1) suite::HelpSearch(st_.Help, suite::BoxTitle(st_));
    if (index == 3) rooms_.ShowAbout(this);
}

void ShowDBMain(OfficeState& st, office::GridRooms& rooms, QWidget* parent) {
    DBMain w(st, rooms, parent);
    w.Form_Load();
    // The opening failed: its activation would unload it at once, back to the main window.
    if (w.loadfailed != 0) {
        // The window was never shown, so no close event will come; without this call a currency
        // symbol already replaced would stay blank for the rest of the program.
        w.Form_Unload();
        return;
    }
    // Maximised over the screen's work area (also where no window manager maximises it).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.setWindowState(Qt::WindowMaximized);
    ui::RunModal(w);
}
