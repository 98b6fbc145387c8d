#include "platform/ui/boundgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QString>
#include <algorithm>

#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"

namespace ui {

std::string FormatGridValue(const GridValue& v, const std::string& mask) {
    switch (v.kind) {
        case GridValue::Kind::Null: return "";
        case GridValue::Kind::Text: return mask.empty() ? v.text : rt::Format(v.text, mask);
        case GridValue::Kind::Number: return rt::Format(v.number, mask);
        case GridValue::Kind::Date: return rt::Format(v.date, mask);
    }
    return "";
}

// ---- the model ----

BoundGridModel::BoundGridModel(BoundGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

void BoundGridModel::reset(const std::function<void()>& change) {
    beginResetModel();
    try {
        change();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

int BoundGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const bool addRow = grid_.allowAddNew_ && grid_.complete_ && grid_.source_ != nullptr;
    return grid_.loadedRows() + (addRow ? 1 : 0);
}

int BoundGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.colCount();
}

QVariant BoundGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= grid_.loadedRows()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(grid_.cellText(index.row(), index.column()));
    return {};
}

QVariant BoundGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(grid_.columnField(section));
    return {};
}

Qt::ItemFlags BoundGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const bool added = index.row() >= grid_.loadedRows();
    if ((added && grid_.allowAddNew_) || (!added && grid_.allowUpdate_)) f |= Qt::ItemIsEditable;
    return f;
}

bool BoundGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    return grid_.editCell(index.row(), index.column(), value.toString().toStdString());
}

bool BoundGridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !grid_.complete_; }

void BoundGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // The view asks as rows scroll into sight: a failing read there ends the grid where it stands.
    try {
        grid_.readMore();
    } catch (...) {
        grid_.complete_ = true;
    }
}

// ---- the grid ----

BoundGrid::BoundGrid(QWidget* parent) : QTableView(parent), model_(new BoundGridModel(*this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    applyEditTriggers();
}

void BoundGrid::setSource(GridSource* source) {
    model_->reset([&] {
        source_ = nullptr;
        fields_.clear();
        cols_.clear();
        masks_.clear();
        rows_.clear();
        complete_ = true;
        if (!source) return;
        fields_ = source->FieldNames();
        masks_.assign(fields_.size(), std::string());
        for (int i = 0; i < static_cast<int>(fields_.size()); ++i) cols_.push_back(i);
        rows_ = source->Next(kGridPageRows);
        complete_ = rows_.size() < static_cast<size_t>(kGridPageRows);
        source_ = source;
    });
}

int BoundGrid::fieldIndex(const std::string& field) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (QString::fromStdString(fields_[i]).compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int BoundGrid::columnOf(const std::string& field) const {
    const int f = fieldIndex(field);
    const auto it = std::find(cols_.begin(), cols_.end(), f);
    return f < 0 || it == cols_.end() ? -1 : static_cast<int>(it - cols_.begin());
}

std::string BoundGrid::columnField(int col) const {
    if (col < 0 || col >= colCount()) return "";
    return fields_[static_cast<size_t>(cols_[static_cast<size_t>(col)])];
}

void BoundGrid::removeColumn(const std::string& field) {
    const int col = columnOf(field);
    if (col < 0) throw rt::RuntimeError(3265, "Item not found in this collection.");
    model_->beginRemoveColumns(QModelIndex(), col, col);
    cols_.erase(cols_.begin() + col);
    model_->endRemoveColumns();
}

void BoundGrid::setColumnFormat(const std::string& field, const std::string& mask) {
    const int f = fieldIndex(field);
    if (f < 0) throw rt::RuntimeError(3265, "Item not found in this collection.");
    masks_[static_cast<size_t>(f)] = mask;
    if (loadedRows() > 0 && colCount() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(loadedRows() - 1, colCount() - 1));
}

void BoundGrid::applyEditTriggers() {
    setEditTriggers(allowUpdate_ || allowAddNew_ ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                       QAbstractItemView::AnyKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
}

void BoundGrid::setAllowUpdate(bool on) {
    allowUpdate_ = on;
    applyEditTriggers();
}

void BoundGrid::setAllowAddNew(bool on) {
    model_->reset([&] { allowAddNew_ = on; });
    applyEditTriggers();
}

bool BoundGrid::readMore() {
    if (complete_ || !source_) return false;
    std::vector<GridRow> more = source_->Next(kGridPageRows);
    const bool end = more.size() < static_cast<size_t>(kGridPageRows);
    if (more.empty()) {
        model_->reset([&] { complete_ = true; });
        return false;
    }
    const int first = loadedRows();
    model_->beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    for (GridRow& r : more) rows_.push_back(std::move(r));
    model_->endInsertRows();
    if (end) model_->reset([&] { complete_ = true; });
    return true;
}

void BoundGrid::readAll() {
    while (readMore()) {
    }
}

GridValue BoundGrid::value(int r, const std::string& field) const {
    const int f = fieldIndex(field);
    if (r < 0 || r >= loadedRows() || f < 0) return {};
    const GridRow& row = rows_[static_cast<size_t>(r)];
    return static_cast<size_t>(f) < row.Cells.size() ? row.Cells[static_cast<size_t>(f)] : GridValue{};
}

std::string BoundGrid::cellText(int r, int col) const {
    if (r < 0 || r >= loadedRows() || col < 0 || col >= colCount()) return "";
    const auto f = static_cast<size_t>(cols_[static_cast<size_t>(col)]);
    const GridRow& row = rows_[static_cast<size_t>(r)];
    return f < row.Cells.size() ? FormatGridValue(row.Cells[f], masks_[f]) : "";
}

int BoundGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() && i.row() < loadedRows() ? i.row() : -1;
}

void BoundGrid::setCurrentRow(int r) {
    while (r >= loadedRows() && readMore()) {
    }
    if (r < 0 || r >= loadedRows()) return;
    const QModelIndex i = model_->index(r, std::max(0, currentIndex().column()));
    setCurrentIndex(i);
    scrollTo(i);
}

bool BoundGrid::editCell(int r, int col, const std::string& typed) {
    if (!source_ || col < 0 || col >= colCount() || r < 0 || r > loadedRows()) return false;
    const bool adding = r == loadedRows();
    if (adding ? !(allowAddNew_ && complete_) : !allowUpdate_) return false;
    const int f = cols_[static_cast<size_t>(col)];
    const std::string field = fields_[static_cast<size_t>(f)];
    std::string text = typed;
    bool cancel = false;
    if (BeforeColUpdate) BeforeColUpdate(field, text, cancel);
    if (cancel) return false;
    try {
        if (adding) {
            GridRow added = source_->Add(f, text);
            model_->beginInsertRows(QModelIndex(), r, r);
            rows_.push_back(std::move(added));
            model_->endInsertRows();
        } else {
            rows_[static_cast<size_t>(r)] = source_->Write(rows_[static_cast<size_t>(r)].Key, f, text);
            emit model_->dataChanged(model_->index(r, 0), model_->index(r, colCount() - 1));
        }
    } catch (const rt::RuntimeError& e) {
        MsgBox(e.description(), vbCritical, errorTitle);
        return false;
    }
    if (AfterColUpdate) AfterColUpdate(field);
    return true;
}

void BoundGrid::deleteCurrentRow() {
    const int r = currentRow();
    if (r < 0 || !source_) return;
    source_->Delete(rows_[static_cast<size_t>(r)].Key);
    model_->beginRemoveRows(QModelIndex(), r, r);
    rows_.erase(rows_.begin() + r);
    model_->endRemoveRows();
    if (loadedRows() > 0) setCurrentRow(0);
}

}  // namespace ui
