#include "platform/ui/boundlist.h"
#include "platform/ui/boundgrid.h"

#include <QItemSelectionModel>
#include <QString>
#include <algorithm>

namespace ui {

void BoundListModel::setSource(BoundSource* source) {
    beginResetModel();
    source_ = source;
    rows_.clear();
    complete_ = source_ == nullptr;
    try {
        if (source_) {
            rows_ = source_->Page(nullptr, BoundList::kPageRows);
            complete_ = rows_.size() < static_cast<size_t>(BoundList::kPageRows);
        }
    } catch (...) {
        complete_ = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

int BoundListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BoundListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= loaded()) return {};
    // EditRole too: an editable combo box over the model reads its items so; it takes the text whole.
    const QString shown = QString::fromStdString(row(index.row()).Shown);
    if (role == Qt::EditRole) return shown;
    if (role != Qt::DisplayRole) return {};
    // A row draws the beginning of a long text, as a grid's cell does: a text left past its field's size
    // by another program is never laid out whole.
    if (shown.size() <= kCellShownCharacters) return shown;
    qsizetype n = kCellShownCharacters;
    if (shown.at(n - 1).isHighSurrogate()) --n;
    return shown.left(n);
}

bool BoundListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !complete_; }

void BoundListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // The view asks as rows scroll into sight: a failing read there ends the list where it stands.
    try {
        readMore();
    } catch (...) {
        complete_ = true;
    }
}

bool BoundListModel::readMore() {
    if (complete_ || !source_) return false;
    std::vector<BoundRow> more =
        source_->Page(rows_.empty() ? nullptr : &rows_.back(), BoundList::kPageRows);
    complete_ = more.size() < static_cast<size_t>(BoundList::kPageRows);
    if (more.empty()) return false;
    const int first = loaded();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    for (BoundRow& r : more) rows_.push_back(std::move(r));
    endInsertRows();
    return true;
}

BoundList::BoundList(QWidget* parent) : QListView(parent), model_(new BoundListModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Moving onto the last row read brings the next page, so the arrow keys never stop short.
        if (currentRow() == model_->loaded() - 1 && !model_->complete()) model_->fetchMore(QModelIndex());
        if (CurrentChanged) CurrentChanged();
    });
}

void BoundList::setSource(BoundSource* source) {
    source_ = source;
    model_->setSource(source);
}

void BoundList::Refresh() {
    const std::string key = BoundText();
    const int was = currentRow();
    model_->setSource(source_);
    if (was < 0) return;
    for (int i = 0;; ++i) {
        if (i >= model_->loaded() && !model_->readMore()) break;
        if (model_->row(i).Key == key) {
            setCurrentRow(i);
            return;
        }
        if (i >= was + kPageRows) break;  // it went: no long search for it
    }
    if (model_->loaded() > 0) setCurrentRow(std::min(was, model_->loaded() - 1));
}

std::string BoundList::BoundText() const {
    const int r = currentRow();
    return r < 0 ? std::string() : model_->row(r).Key;
}

int BoundList::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void BoundList::setCurrentRow(int row) {
    while (row >= model_->loaded() && model_->readMore()) {
    }
    if (row < 0 || row >= model_->loaded()) return;
    const QModelIndex i = model_->index(row);
    setCurrentIndex(i);
    scrollTo(i);
}

bool BoundList::positionOn(const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    for (int i = 0;; ++i) {
        if (i >= model_->loaded() && !model_->readMore()) return false;
        if (QString::fromStdString(model_->row(i).Shown).startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return true;
        }
    }
}

}  // namespace ui
