// The text grid of the sales screen: one fixed header row (row 0) over the text rows 1 .. rows()-1.
// Rows and columns count from 0; sizes are in twips and read back as they were set.
//
//   ui::TextGrid g(this);
//   g.setCols(6);  g.setRows(15);  g.setWidthTwips(10600);
//   g.setColWidth(0, 742);  g.setColAlignment(3, ui::kAlignRight);  g.setFixedAlignment(0, ui::kAlignCenter);
//   g.setTextMatrix(0, 0, "No.");
//   g.setRow(3);  g.setCol(2);  g.setText("Soap");            // the current cell
//   g.setSelection(3, 0, 3, 5);  g.setHighlight(true);         // the row shows highlighted
//   g.setTopRow(5);  g.addItem("4\tA1\tApples", 4);  g.removeItem(2);
//   g.Click = [&] { int touched = g.row(); ... };
// A row or column outside the grid gives rt::RuntimeError 381.
#pragma once

#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class TextGrid : public QTableWidget {
public:
    explicit TextGrid(QWidget* parent = nullptr);

    int rows() const { return rowCount() + 1; }
    void setRows(int rows);          // at least 1 (the header row)
    int cols() const { return columnCount(); }
    void setCols(int cols);

    int row() const { return row_; }
    void setRow(int row);
    int col() const { return col_; }
    void setCol(int col);
    std::string text() const;        // the current cell
    void setText(const std::string& text);
    std::string textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const std::string& text);

    // The selected block and whether it shows highlighted.
    void setSelection(int startRow, int startCol, int endRow, int endCol);
    int selStartRow() const { return selStartRow_; }
    int selEndRow() const { return selEndRow_; }
    int selStartCol() const { return selStartCol_; }
    int selEndCol() const { return selEndCol_; }
    void setHighlight(bool on);
    bool highlight() const { return highlight_; }
    // True when the cell shows highlighted (selected and highlight on).
    bool isHighlighted(int row, int col) const;

    void setRowHeight(int row, int twips);
    int rowHeight(int row) const;
    void setColWidth(int col, int twips);
    int colWidth(int col) const;
    // Alignment of a column's text cells and of its header cell: kAlignLeft, kAlignRight, kAlignCenter.
    void setColAlignment(int col, int alignment);
    int colAlignment(int col) const;
    void setFixedAlignment(int col, int alignment);
    int fixedAlignment(int col) const;

    // The first text row shown.
    void setTopRow(int row);
    int topRow() const { return topRow_; }

    // Adds a row at index (default: at the end) with its cells' texts separated by tabs.
    void addItem(const std::string& tabbedText, int index = -1);
    void removeItem(int index);

    void setForeColor(long color);
    long foreColor() const { return fore_; }
    void setWidthTwips(int twips);
    int widthTwips() const { return width_; }

    std::function<void()> Click;

protected:
    void updateGeometries() override;

private:
    void fitLastColumn();
    void checkRow(int row) const;
    void checkCol(int col) const;
    QTableWidgetItem* cell(int row, int col);
    void applySelection();
    void alignColumn(int col);

    int row_ = 1, col_ = 0;
    int selStartRow_ = 1, selEndRow_ = 1, selStartCol_ = 0, selEndCol_ = 0;
    bool highlight_ = true;
    int topRow_ = 1;
    long fore_ = 0;
    int width_ = 0;
    int headerHeight_ = 0;
    std::vector<int> colWidth_, colAlign_, fixedAlign_;
    std::vector<int> rowHeight_;  // by row, 0 = not set
};

}  // namespace ui
