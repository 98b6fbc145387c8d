#include "platform/ui/boundlist.h"
#include "platform/ui/boundgrid.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <algorithm>

namespace ui {

namespace {

constexpr size_t kPage = static_cast<size_t>(kBoundPageRows);

// Marks the model as taking rows in while they arrive.
struct Reading {
    explicit Reading(bool& flag) : flag_(flag) { flag_ = true; }
    ~Reading() { flag_ = false; }
    bool& flag_;
};

}  // namespace

bool BeginsWith(const std::string& shown, const std::string& typed) {
    return QString::fromStdString(shown).startsWith(QString::fromStdString(typed), Qt::CaseInsensitive);
}

void BoundListModel::replace(std::deque<BoundRow> rows, bool atFirst, bool complete) {
    beginResetModel();
    rows_ = std::move(rows);
    atFirst_ = atFirst;
    complete_ = complete;
    endResetModel();
}

void BoundListModel::setSource(BoundSource* source) {
    source_ = source;
    std::vector<BoundRow> first;
    try {
        if (source_) first = source_->Page(nullptr, kBoundPageRows);
    } catch (...) {
        replace({}, true, true);
        throw;
    }
    replace(std::deque<BoundRow>(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end())),
            true, first.size() < kPage);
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
    // A listener that asks for more from inside the arrival of rows (as a completer does) is not
    // answered there: it would nest one read a page down the whole list. A view asks again on its
    // own turn when it still needs rows.
    if (parent.isValid() || reading_) return;
    // The view asks as rows scroll into sight: a failing read there ends the list where it stands.
    try {
        readMore();
    } catch (...) {
        complete_ = true;
    }
}

bool BoundListModel::readMore() {
    if (complete_ || !source_) return false;
    std::vector<BoundRow> more = source_->Page(rows_.empty() ? nullptr : &rows_.back(), kBoundPageRows);
    complete_ = more.size() < kPage;
    if (more.empty()) return false;
    const int first = loaded();
    Reading in(reading_);
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    for (BoundRow& r : more) rows_.push_back(std::move(r));
    endInsertRows();
    return true;
}

int BoundListModel::readBefore() {
    if (atFirst_ || !source_) return 0;
    std::vector<BoundRow> more = source_->Before(rows_.empty() ? nullptr : &rows_.front(), kBoundPageRows);
    atFirst_ = more.size() < kPage;
    if (more.empty()) return 0;
    const int n = static_cast<int>(more.size());
    Reading in(reading_);
    beginInsertRows(QModelIndex(), 0, n - 1);
    rows_.insert(rows_.begin(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    endInsertRows();
    return n;
}

int BoundListModel::hold(std::vector<BoundRow> from) {
    if (!source_ || from.empty()) return -1;
    std::vector<BoundRow> before = source_->Before(&from.front(), kBoundPageRows);
    const bool complete = from.size() < kPage, atFirst = before.size() < kPage;
    const int at = static_cast<int>(before.size());
    std::deque<BoundRow> rows(std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
    for (BoundRow& r : from) rows.push_back(std::move(r));
    replace(std::move(rows), atFirst, complete);
    return at;
}

void BoundListModel::toFirst() {
    if (atFirst_ || !source_) return;
    std::vector<BoundRow> first = source_->Page(nullptr, kBoundPageRows);
    replace(std::deque<BoundRow>(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end())),
            true, first.size() < kPage);
}

void BoundListModel::toLast() {
    if (complete_ || !source_) return;
    std::vector<BoundRow> last = source_->Before(nullptr, kBoundPageRows);
    if (last.empty()) {
        replace({}, true, true);
        return;
    }
    std::vector<BoundRow> before =
        last.size() < kPage ? std::vector<BoundRow>() : source_->Before(&last.front(), kBoundPageRows);
    const bool atFirst = last.size() < kPage || before.size() < kPage;
    std::deque<BoundRow> rows(std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
    for (BoundRow& r : last) rows.push_back(std::move(r));
    replace(std::move(rows), atFirst, true);
}

int BoundListModel::find(const std::string& key) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Key == key) return static_cast<int>(i);
    return -1;
}

int BoundListModel::fetchBefore() {
    // As fetchMore: never from inside the arrival of rows, and a failing read ends the list where it
    // stands.
    if (reading_) return 0;
    try {
        return readBefore();
    } catch (...) {
        atFirst_ = true;
        return 0;
    }
}

void ReadBeforeAtTop(QAbstractItemView& view, BoundListModel& model) {
    QPointer<QAbstractItemView> v(&view);
    QPointer<BoundListModel> m(&model);
    QObject::connect(view.verticalScrollBar(), &QScrollBar::valueChanged, &view, [v, m](int value) {
        // Only a view in sight: a hidden one (a box's list not dropped down) has no top to scroll to.
        if (!v || !m || !v->isVisible() || m->atFirst() || value != v->verticalScrollBar()->minimum()) return;
        const QModelIndex top = v->indexAt(QPoint(1, 1));
        const int added = m->fetchBefore();
        // The row that stood at the top stays there, the rows read showing above it.
        if (added > 0 && top.isValid()) v->scrollTo(m->index(top.row() + added), QAbstractItemView::PositionAtTop);
    });
}

BoundList::BoundList(QWidget* parent) : QListView(parent), model_(new BoundListModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    ReadBeforeAtTop(*this, *model_);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Moving onto the last row held brings the next page, onto the first the page before, so the
        // arrow keys never stop short.
        if (currentRow() == model_->loaded() - 1 && !model_->complete()) model_->fetchMore(QModelIndex());
        if (currentRow() == 0 && !model_->atFirst()) model_->fetchBefore();
        if (CurrentChanged) CurrentChanged();
    });
}

void BoundList::setSource(BoundSource* source) {
    source_ = source;
    model_->setSource(source);
}

void BoundList::Refresh() {
    const int was = currentRow();
    if (was < 0 || !source_) {
        model_->setSource(source_);
        return;
    }
    const BoundRow selected = model_->row(was);
    std::vector<BoundRow> from = source_->From(selected.Shown, kPageRows);
    if (from.empty()) {
        // Nothing from its place on: the list's last rows.
        model_->setSource(source_);
        model_->toLast();
        if (model_->loaded() > 0) setCurrentRow(model_->loaded() - 1);
        return;
    }
    const int at = model_->hold(std::move(from));
    const int same = model_->find(selected.Key);
    setCurrentRow(same >= 0 ? same : at);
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
    // A page a pass, in a loop: a row far down reads its way there without nesting.
    while (row >= model_->loaded() && model_->readMore()) {
    }
    if (row < 0 || row >= model_->loaded()) return;
    setCurrentIndex(model_->index(row));
    // Onto the first row held, the page before was put in front: the row moved down by that much.
    scrollTo(currentIndex());
}

bool BoundList::positionOn(const std::string& text) {
    if (!source_) return false;
    std::vector<BoundRow> from = source_->From(text, kPageRows);
    if (from.empty() || !BeginsWith(from.front().Shown, text)) return false;
    int at = model_->find(from.front().Key);
    if (at < 0) at = model_->hold(std::move(from));
    setCurrentRow(at);
    return true;
}

QModelIndex ToAnEnd(BoundListModel& model, bool last) {
    try {
        if (!last && !model.atFirst()) {
            model.toFirst();
            return model.index(0);
        }
        if (last && !model.complete()) {
            model.toLast();
            return model.index(model.loaded() - 1);
        }
    } catch (...) {
        // As a failed read while scrolling: the move goes as far as the rows held reach.
    }
    return {};
}

QModelIndex BoundList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex end =
        action == MoveHome || action == MoveEnd ? ToAnEnd(*model_, action == MoveEnd) : QModelIndex();
    return end.isValid() ? end : QListView::moveCursor(action, modifiers);
}

}  // namespace ui
