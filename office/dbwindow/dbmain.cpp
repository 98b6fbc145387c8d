#include "office/dbwindow/dbmain.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <QCloseEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "common/contextids.h"
#include "common/filenames.h"
#include "office/dbwindow/columnsum.h"
#include "office/dbwindow/gridexport.h"
#include "office/dbwindow/gridprefs.h"
#include "office/dbwindow/gridpreview.h"
#include "office/dbwindow/gridprint.h"
#include "office/dbwindow/gridsearch.h"
#include "office/dbwindow/rounder.h"
#include "office/dbwindow/tablebackup.h"
#include "office/shell/main.h"
#include "office/shell/menus.h"
#include "office/shell/settings.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/cursor.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "common/dbretry.h"
#include "platform/db/db_errors.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/ui/colors.h"

namespace {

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

DBMain::DBMain(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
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
    // The typed-value rules run on every cell before it is written; nothing typed is refused.
    TDBGrid1->BeforeColUpdate = [this](const std::string& field, std::string& text, bool&) {
        try {
            const db::Field f = Data1.Recordset().Fields(field);
            office::CellRule(f.Type(), f.Size(), text);
        } catch (const rt::RuntimeError&) {
        }
    };
    layout->addWidget(TDBGrid1, 1);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->setFixedHeight(ui::tw(330));
    layout->addWidget(StatusBar1);

    menuFile = MenuBar->addMenu("&File");
    filearray = AddItems(menuFile, {"Print &Setup...", "Print Pre&view...", "&Print...", "-", "&Backup Database Table",
                                    "Rollback &Database Table", "E&xport", "-", "&Reset", "-", "&Close / Exit"});
    filearray[5]->setEnabled(false);
    menuEdit = MenuBar->addMenu("&Edit");
    editarray = AddItems(menuEdit, {"Cu&t", "&Copy", "&Paste", "-", "&Delete Marked Rows", "-", "&Search...",
                                    "Search &Next..."});
    editarray[6]->setShortcut(QKeySequence("Ctrl+F"));
    editarray[7]->setShortcut(QKeySequence("Ctrl+N"));
    mnuformt = MenuBar->addMenu("F&ormat");
    formatarray = AddItems(mnuformt, {"&Currency ($X.XX)", "-", "&Hide Current Column", "Hide &All On Right", "-",
                                      "R&eport Title", "-", "&Round Column", "-", "Remember Column &Widths"});
    formatarray[9]->setCheckable(true);
    mnuRecs = MenuBar->addMenu("&Records");
    recordsarray = AddItems(mnuRecs, {"Goto &First Record", "Goto &Last Record", "-", "Sum/&Add Column"});
    sortmenu = mnuRecs->addMenu("&Quick Sort");
    recordsarray.push_back(sortmenu->menuAction());
    sortarray = AddItems(sortmenu, {"&Ascending", "&Descending"});
    for (QAction* a : AddItems(mnuRecs, {"-", "Add &New Record", "Add New &Records Form", "&Update Records Form", "-",
                                         "&Zero Bar Code Labels", "&Delete Exported Records (QuickBooks)", "-",
                                         "Allow &Editing"}))
        recordsarray.push_back(a);
    recordsarray[6]->setShortcut(QKeySequence("Ctrl+S"));
    recordsarray[7]->setShortcut(QKeySequence("Ctrl+R"));
    recordsarray[13]->setCheckable(true);
    mnuQuery = MenuBar->addMenu("&Query");
    queryarray = AddItems(mnuQuery, {"&View Current Query", "&Save Current Query", "&Make Current Query Startup Query",
                                     "&Load Query", "&Build Query", "-", "&Refresh (Rerun Current Query)", "-",
                                     "&Find Form", "-", "&Update Query"});
    mnupo = MenuBar->addMenu("P&Os");
    po = AddItems(mnupo, {"&Calculate PO Order Quantities", "C&reate Purchase Order", "-", "&Zero Order Qty Column"});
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

void DBMain::bindGrid() {
    TDBGrid1->setSource(&Data1.Rows());
    TDBGrid1->setCurrentRow(0);
}

void DBMain::open(bool repeat) {
    table_ = st_.FormArgs.TableNumber;
    const office::OfficeTable& t = office::OfficeTableOf(table_);
    const office::TableMenus m = office::MenusOf(table_);
    loadfailed = 0;
    try {
        if (table_ == office::kArchiveTable) {
            ui::FileDialogRequest r;
            r.initDir = st_.Station.RootPath + "\\archives";
            r.filter = "Databases (*.mdb)|*.mdb";
            Data1.DatabaseName = ui::Prompts().ShowOpen(r);
        } else if (table_ == office::kKeysTable) {
            Data1.DatabaseName = st_.Station.AppPath + "\\posdata\\" + std::string(suite::fn::PKeys);
        } else {
            Data1.DatabaseName = st_.Station.DataPath + t.file;
        }
        Data1.RecordSource = t.table;
        Data1.maskPasswords = table_ == 4;
        Data1.Refresh();
        bindGrid();
        ui::DoEvents();
        std::vector<std::string> fields;
        for (int i = 0; i < TDBGrid1->colCount(); ++i) fields.push_back(TDBGrid1->columnField(i));
        office::LoadWidths(st_, table_, fields, widths);
        setMenus();
        databasefile = Data1.DatabaseName;
        GridQuery_.TableName = Data1.RecordSource;
        GridQuery_.UpdatePrefix = office::TableUpdatePrefix(GridQuery_.TableName);
        GridQuery_.SelectPart = office::TableSelect(GridQuery_.TableName);
        tableselect = GridQuery_.SelectPart;
        GridQuery_.WherePart.clear();
        GridQuery_.OrderPart.clear();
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
        Screensettings();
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
        ui::SetMousePointer(ui::vbDefault);
        loadfailed = 1;
        return;
    }
    if (repeat) {
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    try {
        st_.FormArgs.ModeWord = 0;
        office::LoadStoredQuery(st_, GridQuery_, office::StartupQueryName(table_));
        if (st_.FormArgs.ModeWord == 0) {
            Data1.RecordSource = GridQuery_.SelectPart + " " + GridQuery_.WherePart + " " + GridQuery_.OrderPart;
            Data1.Refresh();
            bindGrid();
            setWindowTitle(QString::fromStdString(GridQuery_.TableName + " Startup Query"));
        }
        resize();
        formatarray[9]->setChecked(st_.GridPrefs.RememberWidths != 0);
        ui::SetMousePointer(ui::vbDefault);
    } catch (const rt::RuntimeError&) {
        // The start-up query the engine refused: the whole table, without the steps after the status bar.
        Data1.RecordSource = t.table;
        open(true);
    }
}

void DBMain::setMenus() {
    const office::TableMenus m = office::MenusOf(table_);
    mnupo->menuAction()->setVisible(m.mnupo);
    recordsarray[10]->setEnabled(m.zeroBarCodes);
    recordsarray[11]->setEnabled(m.deleteExported);
    mnupo2->menuAction()->setVisible(m.mnupo2);
    po2[11]->setEnabled(!m.mnupo2);
}

void DBMain::yesNoFormats(bool yesNo) {
    db::Recordset& rs = Data1.Recordset();
    for (int i = 0; i < TDBGrid1->colCount() && i < rs.FieldCount(); ++i)
        if (IsBoolean(rs, i)) TDBGrid1->setColumnFormat(TDBGrid1->columnField(i), yesNo ? "Yes/No" : "");
}

void DBMain::Form_Activate() {
    if (loadfailed != 0) {
        done(QDialog::Rejected);
        return;
    }
    try {
        TDBGrid1->setGeneralAlignment(true);
        yesNoFormats(true);
    } catch (const rt::RuntimeError&) {
    }
    stopcalc_ = 1;
    ui::SetMousePointer(ui::vbDefault);
}

void DBMain::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii != 27) return;
    if (stopcalc_ == 0) stopcalc_ = 1;
    // Esc stops a calculation; it never closes the window (an edit in a cell still takes it back).
    QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != TDBGrid1 && TDBGrid1->isAncestorOf(focus);
    if (!editing) KeyAscii = 0;
}

// ---- closing ----

void DBMain::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (currencySaved_) rt::SetCurrencySymbol(savedcurrency);
    if (loadfailed == 0) office::SaveWidths(st_, table_, widths);
    office::OutGridDefs(st_);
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
        const int w = office::WidthOf(widths, TDBGrid1->columnField(c));
        if (w >= 0) TDBGrid1->setColumnWidthTwips(c, w);
    }
}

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
    buildselect();
    Data1.RecordSource = GridQuery_.Source();
    Data1.Refresh();
    bindGrid();
    formatcolumns();
}

void DBMain::resetquery() {
    GridQuery_.WherePart.clear();
    GridQuery_.OrderPart.clear();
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
    try {
        const int r = TDBGrid1->currentRow();
        const int64_t position = r < 0 ? -1 : Data1.Rows().Position(TDBGrid1->row(r).Key);
        StatusBar1->setPanelText(1, office::RowPanelText(position));
        StatusBar1->setPanelText(2, "   " + TDBGrid1->cellText(r, 0));
        if (StatusBar1->panels() > 2) StatusBar1->setPanelText(3, "   " + TDBGrid1->cellText(r, 1));
    } catch (const rt::RuntimeError&) {
    }
}

void DBMain::RowColChange() { showStatus(); }

void DBMain::Click() {
    if (stopcalc_ != 0) return;
    if (ui::MsgBox("Calculations are not completed.  Do you wish to Cancel anyway?", ui::vbYesNo + ui::vbQuestion,
                   suite::BoxTitle(st_)) == ui::vbYes)
        stopcalc_ = 1;
}

void DBMain::ColResize(int col) {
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

void DBMain::filearray_Click(int index) {
    // What printing lends to the screen members comes back whatever happens.
    const int16_t gridlines = st_.GridPrefs.ShowGridlines, colours = st_.GridPrefs.ScreenColourMode,
                  fontSize = st_.GridPrefs.ScreenFontSize;
    const std::string title = suite::BoxTitle(st_);
    try {
        switch (index) {
        case 0: {
            ui::PrinterChoice current;
            current.printerName = Printer().DeviceName();
            const ui::PrinterChoice chosen = ui::Prompts().ShowPrinter(current);
            for (const prn::PrinterInfo& info : Printer().Printers())
                if (info.deviceName == chosen.printerName) Printer().SetCurrent(info);
            break;
        }
        case 1:
        case 2:
            printGrid(index == 1);
            break;
        case 4:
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
                st_.FormArgs.PONumber.clear();
                po2[11]->setEnabled(false);
            }
            break;
        case 10:
            if (ui::MsgBox("Close " + GridQuery_.TableName + " database table?", ui::vbYesNoCancel + ui::vbQuestion,
                           title) == ui::vbYes)
                done(QDialog::Accepted);
            return;
        }
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kCancel)
            ui::MsgBox(e.description() + "\rError: " + rt::Str(e.number()), ui::vbOKOnly, title);
    }
    if (index == 1 || index == 2) {
        st_.GridPrefs.ShowGridlines = gridlines;
        st_.GridPrefs.ScreenColourMode = colours;
        st_.GridPrefs.ScreenFontSize = fontSize;
        Screensettings();
    }
    ui::SetMousePointer(ui::vbDefault);
}

prn::Printer& DBMain::Printer() {
    if (!printer) printer = prn::MakeSystemPrinter();
    return *printer;
}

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
    const ui::GridLook& look = TDBGrid1->look();
    office::GridPrintSettings settings;
    settings.header = office::GridPageHeader(windowTitle().toStdString(), rt::Today());
    settings.fontSize = look.FontSize;
    settings.gridlines = look.Dividers;
    settings.headingBack = static_cast<uint32_t>(ui::FromQColor(ui::ToQColor(look.HeadBack)));
    std::vector<office::GridPrintColumn> columns;
    const std::vector<int> shown = visibleColumns();
    db::Recordset& rs = Data1.Recordset();
    for (int c : shown) {
        const int type = static_cast<int>(rs.Fields(TDBGrid1->columnField(c)).Type());
        columns.push_back({TDBGrid1->columnCaption(c), static_cast<double>(TDBGrid1->columnWidthTwips(c)),
                           type >= 2 && type <= 7});
    }
    TDBGrid1->readAll();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(TDBGrid1->loadedRows()));
    for (int r = 0; r < TDBGrid1->loadedRows(); ++r) {
        std::vector<std::string> cells;
        for (int c : shown) cells.push_back(TDBGrid1->cellText(r, c));
        rows.push_back(std::move(cells));
    }
    if (!preview) {
        office::PrintGrid(Printer(), settings, columns, rows);
        return;
    }
    auto recording = std::make_shared<prn::Recording>();
    prn::Printer pages(std::make_unique<prn::RecordingBackend>(recording));
    office::PrintGrid(pages, settings, columns, rows);
    const double width = pages.ScaleWidth(), height = pages.ScaleHeight();
    std::vector<prn::RecordedPage> shownPages;
    if (!recording->jobs.empty()) shownPages = recording->jobs.back().pages;
    GridPreview w(std::move(shownPages), width, height, this);
    ui::SetMousePointer(ui::vbDefault);
    ui::RunModal(w);
}

void DBMain::exportGrid() {
    ui::Hourglass busy;
    const std::string path = st_.Station.DataPath + "data.csv";
    std::vector<office::ExportColumn> columns;
    for (int c : visibleColumns()) {
        const std::string field = TDBGrid1->columnField(c);
        columns.push_back({field, TDBGrid1->columnCaption(c), Data1.maskPasswords && rt::UCase(field) == "PASSWORD"});
    }
    office::ExportGrid(Data1.Recordset().Clone(), columns, path);
    ui::MsgBox("Data has been exported to " + path, ui::vbOKOnly + ui::vbInformation, "Export Data");
}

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
    GridFiles(DBMain& w, std::function<void()> reopen) : w_(w), reopen_(std::move(reopen)) {}
    bool QueryIsEmpty() override {
        db::Recordset& rs = w_.Data1.Recordset();
        return rs.Bof() && rs.Eof();
    }
    void resetquery() override { w_.resetquery(); }
    void CloseData() override {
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
    const std::vector<std::string> marked = TDBGrid1->selBookmarks();
    if (marked.empty()) return;
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), "  (EditArray_Click)", "In Sub EditArray_Click.  ERROR: ");
    db::Recordset* rs = nullptr;
    if (!rule.Step([&] { rs = &Data1.Recordset(); })) return;
    for (const std::string& key : marked)
        if (!rule.Step([&] {
                rs->setBookmark(key);
                rs->Delete();
            }))
            break;
    // The rows as they are now; the grid's cursor on the first.
    rule.Step([&] {
        Data1.Refresh();
        bindGrid();
        formatcolumns();
    });
}

void DBMain::search(bool next) {
    const int col = TDBGrid1->currentColumn();
    if (col < 0) return;
    const std::string field = TDBGrid1->columnField(col);
    const std::string prompt = next ? office::SearchNextPrompt(field) : office::SearchPrompt(field);
    searchtext = rt::Trim(ui::InputBox(prompt, next ? "Search Next" : "Search", searchtext));
    if (searchtext.empty()) return;
    ui::Hourglass busy;
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), "  (EditArray_Click)", "In Sub EditArray_Click.  ERROR: ");
    rule.Step([&] {
        db::Recordset& rs = Data1.Recordset();
        const int r = TDBGrid1->currentRow();
        if (next && r >= 0 && r < TDBGrid1->loadedRows()) rs.setBookmark(TDBGrid1->row(r).Key);
        office::FindInColumn(rs, field, searchtext, next ? office::SearchFrom::Next : office::SearchFrom::First);
        if (rs.NoMatch()) return;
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
        if (st_.GridPrefs.RememberWidths != 0) resize();
        return;
    }
    const std::string title = suite::BoxTitle(st_);
    try {
        if (index == 5) {
            reportTitle();
            return;
        }
        const int col = TDBGrid1->currentColumn();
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
            if (visibleColumns().size() < 2) {
                ui::MsgBox("Cannot remove all rows!", ui::vbOKOnly + ui::vbCritical, title);
                break;
            }
            TDBGrid1->setColumnHidden(col, true);
            layoutchanged = 1;
            moveRight(col);
            break;
        case 3: {
            const int order = TDBGrid1->columnOrder(col);
            for (int c = 0; c < TDBGrid1->colCount(); ++c)
                if (TDBGrid1->columnOrder(c) > order) TDBGrid1->setColumnHidden(c, true);
            layoutchanged = 1;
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
    if (type < 5 || type > 7) {
        ui::MsgBox("Current Column cannot be rounded!", ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        return;
    }
    Rounder(ui::InputBox("ROUND NUMBERS\n\nEnter the number of decimal places (0, 1, or 2) to round to (currency "
                         "columns = 2).",
                         "Rounding Column", ""));
}

void DBMain::Rounder(const std::string& places) {
    const std::optional<int> d = office::RoundingPlaces(places);
    if (!d) return;
    office::Rounder(st_, *this, TDBGrid1->currentColumn(), *d);
}

void DBMain::LetEventsRun() { ui::DoEvents(); }

// ---- Records menu ----

void DBMain::sumcolumn(int16_t mode) {
    ui::SetMousePointer(ui::vbHourglass);
    const std::string field = mode == 1 ? std::string("Derived") : TDBGrid1->columnField(TDBGrid1->currentColumn());
    const office::ColumnTotal total =
        office::SumColumn(Data1.Database(), Data1.Recordset(), field, Data1.Recordset().Fields(field).Type());
    ui::SetMousePointer(ui::vbDefault);
    ui::MsgBox(office::SumText(total), ui::vbOKOnly + ui::vbInformation, "Addition Results");
}

void DBMain::recordsarray_Click(int index) {
    if (index == 13) {
        const bool on = recordsarray[13]->isChecked();
        TDBGrid1->setAllowUpdate(on);
        TDBGrid1->setAllowDelete(on && office::MenusOf(table_).deleting);
        return;
    }
    if (index == 7 || index == 8) {
        notBuilt(recordsarray[static_cast<size_t>(index)]);
        return;
    }
    const std::string title = suite::BoxTitle(st_);
    if (index == 6 && !recordsarray[13]->isChecked()) {
        editwarning();
        return;
    }
    if (index == 10 && ui::MsgBox("All values in the Bar Code Labels column will be returned to zero.",
                                  ui::vbOKCancel + ui::vbExclamation, "Zeroing Bar Code Labels") != ui::vbOK)
        return;
    if (index == 11 && ui::MsgBox("All QuickBooks records with an E in the Exported Field will be deleted.",
                                  ui::vbOKCancel + ui::vbExclamation, "Deleting Exported Records") != ui::vbOK)
        return;
    suite::DbStepRule rule(st_, office::OfficeRetryLimits(st_), "  (RecordsArray)", "In Sub RecordsArray.  ERROR: ");
    rule.Step([&] {
        db::Recordset& rs = Data1.Recordset();
        switch (index) {
        case 0:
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
            if (static_cast<int>(rs.Fields(col).Type()) > 7) {
                ui::Beep();
                ui::MsgBox("Current column is not numeric.", ui::vbOKOnly + ui::vbExclamation, title);
            } else {
                sumcolumn(0);
            }
            break;
        }
        case 6:
            TDBGrid1->moveLast();
            if (TDBGrid1->allowAddNew())
                TDBGrid1->setCurrentIndex(
                    TDBGrid1->model()->index(TDBGrid1->loadedRows(), std::max(0, TDBGrid1->currentColumn())));
            break;
        case 10:
        case 11: {
            ui::Hourglass busy;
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

void DBMain::sortarray_Click(int index) {
    ui::Hourglass busy;
    const auto rerun = [this] {
        Data1.RecordSource = GridQuery_.Source();
        Data1.Refresh();
        bindGrid();
        formatcolumns();
    };
    try {
        const int col = TDBGrid1->currentColumn();
        if (col < 0) throw rt::RuntimeError(3021, db::ErrorText(3021));
        GridQuery_.OrderPart = office::SortOrder(TDBGrid1->columnField(col), index == 1);
        rerun();
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + " " + rt::Str(e.number()), ui::vbOKOnly, "SORT ERROR");
        GridQuery_.OrderPart.clear();
        try {
            rerun();
        } catch (const rt::RuntimeError&) {
        }
    }
    ui::SetMousePointer(ui::vbDefault);
}

void DBMain::queryarray_Click(int index) {
    if (index == 6) {
        formatcolumns();
        ui::SetMousePointer(ui::vbDefault);
        return;
    }
    notBuilt(queryarray[static_cast<size_t>(index)]);
}

void DBMain::po_Click(int index) { notBuilt(po[static_cast<size_t>(index)]); }
void DBMain::po2_Click(int index) { notBuilt(po2[static_cast<size_t>(index)]); }

void DBMain::viewarray_Click(int index) {
    try {
        switch (index) {
            case 0:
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
    if (index == 3) ShowAbout(st_, this);
}

void ShowDBMain(OfficeState& st, QWidget* parent) {
    DBMain w(st, parent);
    w.Form_Load();
    // The opening failed: its activation would unload it at once, back to the main window.
    if (w.loadfailed != 0) {
        w.Form_Unload();
        return;
    }
    // Maximised over the screen's work area (also where no window manager maximises it).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.setWindowState(Qt::WindowMaximized);
    ui::RunModal(w);
}
