/*
 * Presents a QTableWidget as a grid whose row 0 is the header, so text row n is Qt's row n - 1.
 * Indexes from callers are checked against the grid's own numbering before they are turned into
 * Qt's. Sizes in twips and alignments are kept in vectors beside the widget, which must change in
 * step with its rows and columns; a size of 0 means not set. The last column is fitted again after
 * each layout, and the highlight is redrawn from the stored block.
 */
#include "platform/ui/textgrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

namespace ui {

namespace {
[[noreturn]] void BadIndex() { throw rt::RuntimeError(381, "Invalid property array index"); }
}  // namespace

TextGrid::TextGrid(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Keeps the user's clicks from selecting in Qt; the highlight is put on by applySelection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCols(2);
    setRows(2);
    // Qt's row leaves out the header, hence the + 1. The current cell and the selection are set
    // before Click runs, so its handler can read them.
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) {
        row_ = r + 1;
        col_ = c;
        setSelection(row_, c, row_, c);
        if (Click) Click();
    });
}

void TextGrid::checkRow(int row) const {
    if (row < 0 || row >= rows()) BadIndex();
}

void TextGrid::checkCol(int col) const {
    if (col < 0 || col >= cols()) BadIndex();
}

// Counts the header, so setRows(15) gives Qt 14 rows. With the header alone (1), the current row
// becomes 0 while topRow_ stays 1.
void TextGrid::setRows(int rows) {
    if (rows < 1) BadIndex();
    setRowCount(rows - 1);
    rowHeight_.resize(static_cast<std::size_t>(rows), 0);
    // Qt gives new rows its default height, so the heights set are applied again. The header's is
    // held by the header itself, so the loop starts at 1.
    for (int r = 1; r < rows; ++r)
        if (rowHeight_[static_cast<std::size_t>(r)]) QTableWidget::setRowHeight(r - 1, tw(rowHeight_[static_cast<std::size_t>(r)]));
    row_ = std::min(row_, rows - 1);
    topRow_ = std::clamp(topRow_, 1, std::max(1, rows - 1));
}

void TextGrid::setCols(int cols) {
    if (cols < 1) BadIndex();
    const int before = columnCount();
    // The widths first: the new column count reaches fitLastColumn at once, through the header.
    colWidth_.resize(static_cast<std::size_t>(cols), 0);
    colAlign_.resize(static_cast<std::size_t>(cols), kAlignLeft);
    fixedAlign_.resize(static_cast<std::size_t>(cols), kAlignLeft);
    setColumnCount(cols);
    // Each new column gets a header item at once: cell and setFixedAlignment use it without a null
    // test.
    for (int c = before; c < cols; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    col_ = std::min(col_, cols - 1);
}

void TextGrid::setRow(int row) {
    checkRow(row);
    row_ = row;
}

void TextGrid::setCol(int col) {
    checkCol(col);
    col_ = col;
}

// Expects a checked row and column. A text cell's item is made on first use and takes the column's
// alignment and the text colour then, so both may be set while the grid is empty.
QTableWidgetItem* TextGrid::cell(int row, int col) {
    if (row == 0) return horizontalHeaderItem(col);
    QTableWidgetItem* it = item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(QtAlignment(colAlign_[static_cast<std::size_t>(col)]));
        it->setForeground(ToQColor(fore_));
        setItem(row - 1, col, it);
    }
    return it;
}

std::string TextGrid::text() const { return textMatrix(row_, col_); }
void TextGrid::setText(const std::string& text) { setTextMatrix(row_, col_, text); }

std::string TextGrid::textMatrix(int row, int col) const {
    checkRow(row);
    checkCol(col);
    // Reading makes no item; a cell never written reads as empty text.
    const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return it ? it->text().toStdString() : std::string();
}

void TextGrid::setTextMatrix(int row, int col, const std::string& text) {
    checkRow(row);
    checkCol(col);
    cell(row, col)->setText(QString::fromStdString(text));
}

// The corners may come in any order: (5, 3) to (2, 0) is kept as rows 2..5, columns 0..3. All four
// are checked before anything changes.
void TextGrid::setSelection(int startRow, int startCol, int endRow, int endCol) {
    checkRow(startRow);
    checkRow(endRow);
    checkCol(startCol);
    checkCol(endCol);
    selStartRow_ = std::min(startRow, endRow);
    selEndRow_ = std::max(startRow, endRow);
    selStartCol_ = std::min(startCol, endCol);
    selEndCol_ = std::max(startCol, endCol);
    applySelection();
}

void TextGrid::setHighlight(bool on) {
    highlight_ = on;
    applySelection();
}

void TextGrid::applySelection() {
    clearSelection();
    if (!highlight_) return;
    // The header cannot be highlighted: a block of rows 0..3 shows as Qt's rows 0..2, and one of
    // row 0 alone shows nothing.
    const int top = std::max(selStartRow_, 1);
    if (selEndRow_ < top) return;
    setRangeSelected(QTableWidgetSelectionRange(top - 1, selStartCol_, selEndRow_ - 1, selEndCol_), true);
}

// Works from the stored block, not Qt's selection. The tests against rows() and cols() are needed
// because setRows and setCols leave the block as it was.
bool TextGrid::isHighlighted(int row, int col) const {
    return highlight_ && row >= 1 && row >= selStartRow_ && row <= selEndRow_ && col >= selStartCol_ &&
           col <= selEndCol_ && row < rows() && col < cols();
}

void TextGrid::setRowHeight(int row, int twips) {
    checkRow(row);
    rowHeight_[static_cast<std::size_t>(row)] = twips;
    if (row == 0)
        horizontalHeader()->setFixedHeight(tw(twips));
    else
        QTableWidget::setRowHeight(row - 1, tw(twips));
}

int TextGrid::rowHeight(int row) const {
    checkRow(row);
    // The twips as set, since a size turned into pixels and back may differ; if none was set, what
    // Qt shows now.
    if (int h = rowHeight_[static_cast<std::size_t>(row)]) return h;
    return ToTwips(row == 0 ? horizontalHeader()->height() : QTableWidget::rowHeight(row - 1));
}

void TextGrid::setColWidth(int col, int twips) {
    checkCol(col);
    colWidth_[static_cast<std::size_t>(col)] = twips;
    setColumnWidth(col, tw(twips));
    // Any column's width changes the room left for the last one.
    fitLastColumn();
}

void TextGrid::updateGeometries() {
    // Qt's own layout goes first, as it settles the viewport width that fitLastColumn measures.
    QTableWidget::updateGeometries();
    fitLastColumn();
}

// Columns that fill the grid's width leave room for the frame and for the vertical scroll bar when it
// comes: the last one gives way, so that none of its text goes under the bar.
void TextGrid::fitLastColumn() {
    const int last = columnCount() - 1;
    // A single column is left as set. The size test guards the index while Qt's column count is
    // ahead of colWidth_.
    if (last < 1 || static_cast<std::size_t>(last) >= colWidth_.size()) return;
    const int set = colWidth_[static_cast<std::size_t>(last)];
    if (set == 0) return;
    int others = 0;
    for (int c = 0; c < last; ++c) others += columnWidth(c);
    const int room = viewport()->width() - others;
    // With a 500 pixel viewport, 420 taken by the others and 100 set, the last column gets 80;
    // with more room it grows back, up to 100. The header's minimum section size is the floor,
    // even when no room is left.
    const int width = std::max(horizontalHeader()->minimumSectionSize(), std::min(tw(set), room));
    // Set only on a real change, since a new width makes Qt lay out again and come back here.
    if (columnWidth(last) != width) setColumnWidth(last, width);
}

int TextGrid::colWidth(int col) const {
    checkCol(col);
    // For the last column this is the width asked for, even while fitLastColumn shows it narrower.
    if (int w = colWidth_[static_cast<std::size_t>(col)]) return w;
    return ToTwips(columnWidth(col));
}

void TextGrid::setColAlignment(int col, int alignment) {
    checkCol(col);
    colAlign_[static_cast<std::size_t>(col)] = alignment;
    // Aligns the cells that have items; cell gives the stored alignment to those made later.
    alignColumn(col);
}

int TextGrid::colAlignment(int col) const {
    checkCol(col);
    return colAlign_[static_cast<std::size_t>(col)];
}

void TextGrid::setFixedAlignment(int col, int alignment) {
    checkCol(col);
    fixedAlign_[static_cast<std::size_t>(col)] = alignment;
    horizontalHeaderItem(col)->setTextAlignment(QtAlignment(alignment));
}

int TextGrid::fixedAlignment(int col) const {
    checkCol(col);
    return fixedAlign_[static_cast<std::size_t>(col)];
}

void TextGrid::alignColumn(int col) {
    const Qt::Alignment a = QtAlignment(colAlign_[static_cast<std::size_t>(col)]);
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, col)) it->setTextAlignment(a);
}

void TextGrid::setTopRow(int row) {
    // Row 1 is accepted even when the grid has only its header, so a caller can reset an empty
    // grid.
    if (row < 1 || row >= std::max(2, rows())) BadIndex();
    topRow_ = row;
    // The scroll range takes the rows added since the last layout first: set before, the value would be
    // cut to the old range and a new last row would show half below the grid.
    updateGeometries();
    // The bar counts rows, not pixels (ScrollPerItem): top row 5 is value 4.
    if (rowCount() > 0) verticalScrollBar()->setValue(row - 1);
    if (QTableWidgetItem* it = item(row - 1, 0)) scrollToItem(it, QAbstractItemView::PositionAtTop);
}

void TextGrid::addItem(const std::string& tabbedText, int index) {
    if (index < 0) index = rows();
    // An index equal to rows() is allowed here and adds after the last row.
    if (index < 1 || index > rows()) BadIndex();
    insertRow(index - 1);
    // rowHeight_ counts the header, so its place is index where Qt's is index - 1.
    rowHeight_.insert(rowHeight_.begin() + index, 0);
    const QStringList parts = QString::fromStdString(tabbedText).split('\t');
    // Texts beyond the last column are dropped; columns without a text stay empty.
    for (int c = 0; c < cols() && c < parts.size(); ++c) cell(index, c)->setText(parts[c]);
    // The current row moves down with its text when the new row comes at or above it.
    if (row_ >= index && row_ + 1 < rows()) ++row_;
}

void TextGrid::removeItem(int index) {
    if (index < 1 || index >= rows()) BadIndex();
    removeRow(index - 1);
    rowHeight_.erase(rowHeight_.begin() + index);
    // The current row, top row and block keep their numbers, cut to the last row left. With only
    // the header left, the current row is 0 and the others are 1.
    row_ = std::min(row_, rows() - 1);
    topRow_ = std::clamp(topRow_, 1, std::max(1, rows() - 1));
    selStartRow_ = std::min(selStartRow_, std::max(1, rows() - 1));
    selEndRow_ = std::min(selEndRow_, std::max(1, rows() - 1));
    applySelection();
}

void TextGrid::setForeColor(long color) {
    fore_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, ToQColor(color));
    setPalette(p);
    // Items carry a colour of their own that goes before the palette's, so those already made are
    // changed too.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c)) it->setForeground(ToQColor(color));
}

void TextGrid::setWidthTwips(int twips) {
    width_ = twips;
    setFixedWidth(tw(twips));
}

}  // namespace ui
