// A list bound to a query: it shows one field of each row and keeps the row's key, reading its rows a
// page at a time from a source as they come into view (a list over 50,000 customers reads only the
// first page to show).
//
//   class Customers : public ui::BoundSource { ... };      // Page(after, count): the rows after `after`
//   ui::BoundList list(this);
//   list.setSource(&customers);                              // not owned; reads the first page
//   list.setCurrentRow(0);
//   std::string key = list.BoundText();                      // the key of the selected row, "" for none
//   list.CurrentChanged = [&] { ... };                       // the selection moved
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/boundsource.h"

namespace ui {

class BoundListModel : public QAbstractListModel {
public:
    explicit BoundListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setSource(BoundSource* source);  // drops the rows and reads the first page (errors thrown)
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // A row's shown text: drawn (DisplayRole) at most its first kCellShownCharacters, taken (EditRole) whole.
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const BoundRow& row(int i) const { return rows_[static_cast<size_t>(i)]; }
    // The rows read so far; true once the source has given its last row.
    int loaded() const { return static_cast<int>(rows_.size()); }
    bool complete() const { return complete_; }
    // Reads the next page now (errors thrown); false when there was none.
    bool readMore();

private:
    BoundSource* source_ = nullptr;
    std::vector<BoundRow> rows_;
    bool complete_ = true;
};

class BoundList : public QListView {
public:
    static constexpr int kPageRows = kBoundPageRows;

    explicit BoundList(QWidget* parent = nullptr);

    // Reads the rows anew from `source` (not owned; nullptr empties the list). No row is selected.
    void setSource(BoundSource* source);
    // Reads the rows anew from the same source, the selection kept on the same key where it still is.
    void Refresh();

    // The key of the selected row ("" with none).
    std::string BoundText() const;
    // The selected row (-1 with none); selecting a row beyond those read reads up to it.
    int currentRow() const;
    void setCurrentRow(int row);
    // Rows read so far, and whether the source has no more.
    int loadedRows() const { return model_->loaded(); }
    bool complete() const { return model_->complete(); }
    const BoundRow& row(int i) const { return model_->row(i); }
    // Selects the first row whose shown text begins with `text` (case ignored), reading on as far as it
    // takes; false (selection unchanged) when none does.
    bool positionOn(const std::string& text);

    // Runs when the selected row changes.
    std::function<void()> CurrentChanged;

private:
    BoundListModel* model_;
    BoundSource* source_ = nullptr;
};

}  // namespace ui
