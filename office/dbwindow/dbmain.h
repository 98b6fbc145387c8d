// office/dbwindow/: the grid window over the office tables, its queries, rounder, sums, print and export.
//
// The grid window `DBMain`: one of the 24 office tables (FormArgs.TableNumber) in a bound grid, with its
// menus, status bar and the user's display preferences; the main window shows it modally.
//
//   ShowDBMain(st, rooms, this);   // after the opener's rights check and FormArgs.TableNumber; rooms: gridrooms.h
//
// The procedures without a window are in gridlogic.h; what later procedures ask of this window is the
// GridScreen interface (officetable.h).
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <optional>
#include <vector>

#include "office/dbwindow/gridlogic.h"
#include "office/dbwindow/gridrooms.h"
#include "office/dbwindow/officetable.h"
#include "office/core/state.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/print/printer.h"

class DBMain : public ui::Dialog, public office::GridScreen, public ui::GridEvents {
public:
    DBMain(OfficeState& st, office::GridRooms& rooms, QWidget* parent = nullptr);

    // The opening: the table, its menus, widths and preferences, then its start-up query. A failure of
    // the first part leaves loadfailed set (nothing is said) and the window is not to be shown.
    void Form_Load();
    void Form_Activate() override;
    void Form_KeyPress(int& KeyAscii) override;
    // Closing: the currency symbol it saved, the column widths, the preferences.
    void Form_Unload();

    // Menus, by index as the control arrays number them.
    void filearray_Click(int index);
    void editarray_Click(int index);
    void formatarray_Click(int index);
    void recordsarray_Click(int index);
    void queryarray_Click(int index);
    void po_Click(int index);
    void po2_Click(int index);
    void viewarray_Click(int index);
    void helparray_Click(int index);

    void resetquery();
    void editwarning();
    void Screensettings();
    // DBMain.resize: the remembered widths onto the columns (QWidget's resize stays reachable).
    void resize();
    using QWidget::resize;
    void buildselect();
    // The record form in mode 0 (add), 1 (update) or 2 (find), and the Query menu's items but Refresh.
    void showRecordForm(int mode);
    void queryMenu(int index);
    void sortarray_Click(int index);
    // The column sum: mode 0 the current column, 1 the field "Derived". Errors pass to the caller.
    void sumcolumn(int16_t mode);
    // Rounds the current column's field in every row of the query ("0", "1" or "2" places).
    void Rounder(const std::string& places);
    void backuptable();
    void rollbacktable();
    // The current column's heading, asked for as the report title is (no menu item calls it).
    void columnheading();

    // GridScreen
    db::Recordset& GridRecordset() override { return Data1.Recordset(); }
    office::GridQueryRecord& GridQuery() override { return GridQuery_; }
    void requery() override;
    void formatcolumns() override;
    int16_t& stopcalc() override { return stopcalc_; }
    db::Database& GridDatabase() override { return Data1.Database(); }
    void LetEventsRun() override;

    // GridEvents of TDBGrid1
    void Click() override;
    void RowColChange() override;
    void ColResize(int col) override;
    void ColMove(int position) override;

    ui::BoundGrid* TDBGrid1 = nullptr;
    ui::StatusBar* StatusBar1 = nullptr;
    QMenuBar* MenuBar = nullptr;
    QMenu *menuFile = nullptr, *menuEdit = nullptr, *mnuformt = nullptr, *mnuRecs = nullptr, *mnuQuery = nullptr,
          *mnupo = nullptr, *mnupo2 = nullptr, *mnuPrefs = nullptr, *menuhelp = nullptr, *sortmenu = nullptr;
    std::vector<QAction*> filearray, editarray, formatarray, recordsarray, sortarray, queryarray, po, po2, viewarray,
        helparray;
    office::GridData Data1;

    int16_t loadfailed = 0;
    std::string tableselect;
    std::string databasefile;
    int16_t fieldcount = 0;
    int16_t layoutchanged = 0;
    std::string savedcurrency;
    office::ColumnWidths widths;
    std::string searchtext;
    // The printer of "&Print..." and "Print &Setup...": the installed printers, made at the first use
    // unless one was given.
    std::unique_ptr<prn::Printer> printer;
    // That printer (the purchase-order document prints on it too).
    prn::Printer& Printer();
    // The recordset's position of the grid's current row (-1 when none).
    int64_t currentPosition();

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void open(bool repeat);
    // Archived Data's file is refused or cannot be opened: `text` is said, and the opening fails.
    void refuseArchive(const std::string& text);
    void bindGrid();
    void setMenus();
    void yesNoFormats(bool yesNo);
    void showStatus();
    void notBuilt(QAction* item);
    void printGrid(bool preview);
    void exportGrid();
    void deleteMarkedRows();
    // Delete Exported Records: the grid's rows marked exported, as it shows them (nothing when the grid
    // does not show the Exported field), and their deletion only as shown.
    std::optional<std::vector<ui::GridRow>> shownExported();
    void deleteExportedAsShown(const std::vector<ui::GridRow>& shown);
    void search(bool next);
    void roundColumn(int col);
    void reportTitle();
    // The grid's cursor onto the next visible column to the right of `col`.
    void moveRight(int col);
    // The shown columns in display order (hidden ones left out).
    std::vector<int> visibleColumns() const;
    void reopenData();

    OfficeState& st_;
    office::GridRooms& rooms_;
    int16_t table_ = 0;
    office::GridQueryRecord GridQuery_;
    int16_t stopcalc_ = 1;
    bool currencySaved_ = false;
    bool unloaded_ = false;
    bool printerMade_ = false;  // Printer() made the printer: its choice is kept when the window goes
};

// Shows the grid window of FormArgs.TableNumber modally; an opening that failed shows nothing.
void ShowDBMain(OfficeState& st, office::GridRooms& rooms, QWidget* parent = nullptr);
