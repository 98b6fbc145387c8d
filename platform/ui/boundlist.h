// A list bound to a query: it shows one field of each row and keeps the row's key, reading its rows a
// page at a time from a source as they come into view (a list over a million customers reads only the
// first page to show). It holds a stretch of the list: typing or Home and End start a new stretch where
// they land, by a keyed read, and the view reads on from either end of it as it scrolls, one page a
// read, never calling itself again for the next page.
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
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/boundsource.h"

namespace ui {

class BoundListModel : public QAbstractListModel {
public:
    explicit BoundListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setSource(BoundSource* source);  // drops the rows and reads the first page (errors thrown)
    BoundSource* source() const { return source_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // A row's shown text: drawn (DisplayRole) at most its first kCellShownCharacters, taken (EditRole) whole.
    QVariant data(const QModelIndex& index, int role) const override;
    // The rows after the last one held, a page a call, as the view scrolls toward them.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The rows held: a stretch of the list, row 0 the first of them.
    const BoundRow& row(int i) const { return rows_[static_cast<size_t>(i)]; }
    int loaded() const { return static_cast<int>(rows_.size()); }
    // The last row held is the list's last (the source has given its last row).
    bool complete() const { return complete_; }
    // The first row held is the list's first.
    bool atFirst() const { return atFirst_; }
    // Reads the next page now (errors thrown); false when there was none.
    bool readMore();
    // Reads the page before the first row held and puts it in front (errors thrown); the rows added.
    int readBefore();
    // readBefore for a view as it scrolls: a failing read ends the list at the rows held, as fetchMore does.
    int fetchBefore();
    // Holds `from` (rows the source read with From, not empty) and the page before them in place of the
    // rows held; the row of from[0] then. Errors thrown (the rows held stay).
    int hold(std::vector<BoundRow> from);
    // Holds the first page, or the last page and the one before it (errors thrown), when not held already.
    void toFirst();
    void toLast();
    // The row held whose key is `key`; -1 when none is.
    int find(const std::string& key) const;

private:
    void replace(std::deque<BoundRow> rows, bool atFirst, bool complete);
    BoundSource* source_ = nullptr;
    std::deque<BoundRow> rows_;
    bool complete_ = true;
    bool atFirst_ = true;
    bool reading_ = false;  // rows are arriving (their insertion signals run)
};

// Keeps `view` over `model` reading the rows before those held as it scrolls to its top (a list
// positioned by typing holds the rows from there on), the rows in sight staying where they were.
void ReadBeforeAtTop(QAbstractItemView& view, BoundListModel& model);

// Home and End in a view over `model`: the list's first row (last: its last), its page read where it
// lies, when the rows held do not reach that end (an invalid index otherwise: the view moves as it would).
QModelIndex ToAnEnd(BoundListModel& model, bool last);

// Whether `shown` begins with `typed`, small and capital letters alike.
bool BeginsWith(const std::string& shown, const std::string& typed);

class BoundList : public QListView {
public:
    static constexpr int kPageRows = kBoundPageRows;

    explicit BoundList(QWidget* parent = nullptr);

    // Reads the rows anew from `source` (not owned; nullptr empties the list). No row is selected.
    void setSource(BoundSource* source);
    // Reads the rows anew from the same source around the selected row, the selection kept on the same
    // key where it still is (else on the row that now stands in its place).
    void Refresh();

    // The key of the selected row ("" with none).
    std::string BoundText() const;
    // The selected row among those held (-1 with none); selecting a row beyond those held reads up to it.
    int currentRow() const;
    void setCurrentRow(int row);
    // Rows held, whether the last of them is the list's last, and whether the first is its first.
    int loadedRows() const { return model_->loaded(); }
    bool complete() const { return model_->complete(); }
    bool atFirst() const { return model_->atFirst(); }
    const BoundRow& row(int i) const { return model_->row(i); }
    // Selects the first row whose shown text begins with `text` (case ignored), found by a keyed read
    // wherever it lies; false (selection unchanged) when none does.
    bool positionOn(const std::string& text);

    // Runs when the selected row changes.
    std::function<void()> CurrentChanged;

protected:
    // Home and End go to the list's first and last rows, read where they lie.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    BoundListModel* model_;
    BoundSource* source_ = nullptr;
};

}  // namespace ui
