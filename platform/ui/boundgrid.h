// A grid bound to a query (gridsource.h): every field of the rows in the query's field order, read a
// page at a time as the rows come into view. Columns can be taken out and given a display mask (by field
// name); cells can be changed and rows added when allowed. A cell change passes BeforeColUpdate (which may
// replace the typed text or cancel), goes to the source, and then AfterColUpdate runs; a write that fails
// shows the error under the grid's title and the cell keeps the stored value.
//
//   ui::BoundGrid grid(this);
//   grid.setSource(&rows);                          // not owned; reads the fields and the first page
//   grid.removeColumn("Customer Code");
//   grid.setColumnFormat("Charge", "$########0.00");
//   grid.setAllowUpdate(true);  grid.setAllowAddNew(true);
//   grid.BeforeColUpdate = [](const std::string& field, std::string& text, bool& cancel) { ... };
//   grid.deleteCurrentRow();                         // errors thrown
//
// The grid window of the back office adds: column widths in twips, hidden and read-only columns, columns
// the user moves (their display order), general alignment (text left, numbers right), the look of the
// rows and headings (GridLook), marked rows, and its events through a GridEvents it gives the grid.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gridsource.h"

namespace ui {

class BoundGrid;


class BoundGridModel : public QAbstractTableModel {
public:
    explicit BoundGridModel(BoundGrid& grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void reset(const std::function<void()>& change);
    // The grid changes its rows and columns through these.
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;

private:
    BoundGrid& grid_;
};

class BoundGrid : public QTableView {
public:
    explicit BoundGrid(QWidget* parent = nullptr);

    // Reads the fields and the first page of `source` (not owned; nullptr empties the grid); every field
    // shows as a column, unformatted. Errors are thrown (the grid is then empty).
    void setSource(GridSource* source);

    // Takes the column of a field out (3265 when no shown column has that name).
    void removeColumn(const std::string& field);
    // The display mask of a field's column (rt::Format's masks); "" shows the value as it is.
    void setColumnFormat(const std::string& field, const std::string& mask);
    // The shown columns' fields, and the column of a field (-1 when not shown).
    int colCount() const { return static_cast<int>(cols_.size()); }
    std::string columnField(int col) const;
    int columnFieldIndex(int col) const;  // the field's position in the source's fields; -1 for no column
    int columnOf(const std::string& field) const;
    // A column's heading: its field's name unless another text was set ("" shows none) since the last
    // setSource.
    std::string columnCaption(int col) const;
    void setColumnCaption(int col, const std::string& caption);

    // Whether cells may be changed and rows added (the added row stands after the last one read).
    void setAllowUpdate(bool on);
    bool allowUpdate() const { return allowUpdate_; }
    void setAllowAddNew(bool on);
    bool allowAddNew() const { return allowAddNew_; }

    // Rows read so far (a source read by position: all its rows, each read when it is asked for); whether
    // the source has no more; reads the next page (false when there was none). A source read by position
    // is counted after the grid first painted its first page (or as soon as anything here needs its
    // rows beyond that page): its first rows show without waiting for a count of a large table. A source
    // that counts apart (GridSource::CountApart) is counted while the window goes on answering its user
    // within the rows it has; the rows and the scroll bar take in the count when it arrives, a hundred
    // thousand rows a turn of the events, the window answering in between.
    int loadedRows() const;
    bool complete() const { return complete_; }
    bool readMore();
    void readAll();
    const GridRow& row(int r) const { return at(r); }
    // The position in the source that row r was read from (a source read by position); -1 for a row
    // added here, or when the source is read from its first row on.
    int64_t sourcePosition(int r) const;
    // A stored value by row and field name (a Null value for an unknown field).
    GridValue value(int r, const std::string& field) const;
    // The text a cell shows: at most kCellShownCharacters of it, whatever the value's length.
    std::string cellText(int r, int col) const;
    // The text a cell's editor opens with: the value as stored (a number unformatted, a Yes/No as its
    // word), not as shown.
    std::string editText(int r, int col) const;
    // Whether a cell's value is longer than the grid keeps (GridValue::cut): its editor is read-only.
    bool cutCell(int r, int col) const;

    int currentRow() const;
    void setCurrentRow(int r);

    // A cell change as the user makes it: the check, the write, the hook. `r` may be the added row
    // (loadedRows()) when adding is allowed. False when refused, cancelled or failed.
    bool editCell(int r, int col, const std::string& text);
    // Whether a column shows a mask in place of its values (GridSource::Masked).
    bool maskedColumn(int col) const;
    // Deletes the current row in the source and takes it out of the grid; the first row becomes current.
    // Nothing happens without a current row. Errors are thrown (the grid keeps its state).
    void deleteCurrentRow();

    // The title of the box that shows a failed write.
    std::string errorTitle;
    // Before a cell is written: the field and the typed text, which may be replaced; cancel stops it.
    std::function<void(const std::string& field, std::string& text, bool& cancel)> BeforeColUpdate;
    // After a cell was written.
    std::function<void(const std::string& field)> AfterColUpdate;

    // ---- the grid window's additions ----
    // Column widths in twips (15 to a pixel).
    int columnWidthTwips(int col) const;
    void setColumnWidthTwips(int col, int twips);
    // A read-only column takes no typed value.
    void setColumnLocked(int col, bool locked);
    bool columnLocked(int col) const;
    // A column's display position (0 = leftmost); the user may move columns when allowed.
    int columnOrder(int col) const;
    void setAllowColMove(bool on);
    // Whether the user may delete rows (marked rows, the window's command).
    void setAllowDelete(bool on) { allowDelete_ = on; }
    bool allowDelete() const { return allowDelete_; }
    // Text to the left, numbers to the right, in every column.
    void setGeneralAlignment(bool on);
    // The field format of a column by its index (setColumnFormat by field name).
    std::string columnFormat(int col) const;
    // The look of rows and headings.
    void setLook(const GridLook& look);
    const GridLook& look() const { return look_; }
    // Marked rows: a row is marked by selecting it whole; the bookmarks (keys) of the marked rows.
    void markRow(int r, bool marked);
    std::vector<std::string> selBookmarks() const;
    // The marked rows as the grid read them (their keys and values).
    std::vector<GridRow> selRows() const;
    // The current cell's column (-1 when none); true on the new-row line.
    int currentColumn() const;
    bool onNewRow() const;
    // Goes to the last row, reading the rest first.
    void moveLast();
    void setEvents(GridEvents* events) { events_ = events; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A move that reaches past the rows known so far (Ctrl+End, Page Down, Down from the last of them)
    // takes the count first: it lands where it would with every row counted.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class BoundGridModel;
    friend class GridCells;
    // The rows the grid has now, not counting a source read by position first (loadedRows counts it).
    int knownRows() const { return positional_ ? count_ : static_cast<int>(rows_.size()); }
    // A source read by position whose rows were not counted yet: counted now, its rows after the first
    // page added (a count that fails leaves the grid with the rows it has).
    void ensureCounted() const;
    int fieldIndex(const std::string& field) const;
    void applyEditTriggers();
    // Every row's height in pixels.
    void setRowHeight(int px);
    QVariant styleData(int row, int col, int role) const;
    // Row r, read first when its page has not been (a source read by position). Good until the next call.
    const GridRow& at(int r) const;
    // Read by position: the rows the grid has, the pages of them read lately (by page number, the
    // farthest from the one read last let go first), and the rows the grid added itself (by row).
    static constexpr size_t kKeptPages = 64;
    bool positional_ = false;
    mutable int count_ = 0;
    mutable bool counted_ = true;  // count_ is the source's count (false: the first page's rows)
    bool countPosted_ = false;     // the count after the first paint is on its way
    mutable int countTotal_ = -1;  // the source's count once it is known, while its rows are taken in
    // The rows a count adds to the grid in one turn of the events.
    static constexpr int kTakenInAtOnce = 100000;
    // Starts the count (apart where the source can); takes in a count that is known, a piece at a time.
    void startCount();
    void takeInCount();
    // A source read by position whose rows moved since the grid counted them (another station deleted or
    // added rows): the count as it stands taken in, every page read again, the cursor kept on a row.
    void takeInCountNow();
    // A row the source added earlier found saved after all (GridAddTold): the rows taken in again as the
    // source has them now, the cursor kept near where it was.
    void takeInRowsAgain();
    mutable bool recountPosted_ = false;   // a page came back short: takeInCountNow is on its way
    int countSource_ = 0;          // moves on with every source: a count that arrives for an earlier one is not taken
    mutable std::map<int, std::vector<GridRow>> pages_;
    std::map<int, GridRow> added_;
    // Lets go of the pages from the one that holds row r on (their rows moved in the source).
    void dropPagesFrom(int r);
    std::vector<char> locked_;  // by field index
    std::map<int, int> setWidths_;  // by shown column: the twips last set
    GridLook look_;
    GridEvents* events_ = nullptr;
    bool allowDelete_ = false;
    bool generalAlignment_ = false;
    bool moving_ = false;

    BoundGridModel* model_;
    GridSource* source_ = nullptr;
    std::vector<std::string> fields_;
    std::vector<int> cols_;             // shown column -> field index
    std::vector<std::string> masks_;    // by field index
    std::vector<std::optional<std::string>> captions_;  // by field index: a heading set in place of the name
    mutable std::vector<GridRow> rows_;  // read from the first on (a source not read by position)
    bool complete_ = true;
    bool reading_ = false;  // rows read from the first on are arriving (their insertion signals run)
    bool allowUpdate_ = false, allowAddNew_ = false;
};

// Draws the letters, digits and signs once in the font a grid of `look` shows its rows and headings in
// (plain and bold), off the screen: the font and its glyphs are then ready for the first grid shown,
// whose first paint otherwise loads them. For a program's idle moment before its first grid.
void PrepareGridText(const GridLook& look);

// A stored value as text through a display mask ("" for Null).
std::string FormatGridValue(const GridValue& v, const std::string& mask);
// The characters of a value a cell draws at most.
inline constexpr int kCellShownCharacters = 4096;
// As a cell shows it: FormatGridValue of at most the first kCellShownCharacters of a text.
std::string ShownGridValue(const GridValue& v, const std::string& mask);
// As a cell's editor opens with it: the stored value, a number unformatted (a Yes/No mask's word stays).
std::string EditGridValue(const GridValue& v, const std::string& mask);

}  // namespace ui
