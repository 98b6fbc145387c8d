#include "platform/ui/boundgrid.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QString>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

namespace ui {

std::string ShownGridValue(const GridValue& v, const std::string& mask) {
    if (v.kind != GridValue::Kind::Text) return FormatGridValue(v, mask);
    // The beginning of a long text: a cell never draws more, whatever the value's length.
    if (v.text.size() <= static_cast<size_t>(kCellShownCharacters)) return FormatGridValue(v, mask);
    const std::string shown = rt::Left(v.text, kCellShownCharacters);
    return mask.empty() ? shown : rt::Format(shown, mask);
}

std::string EditGridValue(const GridValue& v, const std::string& mask) {
    switch (v.kind) {
        case GridValue::Kind::Null: return "";
        case GridValue::Kind::Text: return v.text;
        case GridValue::Kind::Number:
            // A Yes/No shows as its word, which reads back; any other number as it is stored, never as its
            // column's format shows it (rounded, with signs and separators).
            if (mask == "Yes/No" || mask == "True/False" || mask == "On/Off") return rt::Format(v.number, mask);
            return v.text.empty() ? v.number.toString() : v.text;
        case GridValue::Kind::Date: return rt::Format(v.date, "");
    }
    return "";
}

std::string FormatGridValue(const GridValue& v, const std::string& mask) {
    switch (v.kind) {
        case GridValue::Kind::Null: return "";
        case GridValue::Kind::Text: return mask.empty() ? v.text : rt::Format(v.text, mask);
        case GridValue::Kind::Number: return rt::Format(v.number, mask);
        case GridValue::Kind::Date: return rt::Format(v.date, mask);
    }
    return "";
}

void PrepareGridText(const GridLook& look) {
    QFont f = QApplication::font("QTableView");
    f.setPointSize(std::max(1, look.FontSize));
    QString text;
    for (char16_t c = 0x20; c < 0x7F; ++c) text += QChar(c);
    QImage page(8, 8, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    for (const bool bold : {false, true}) {
        f.setBold(bold);
        p.setFont(f);
        p.drawText(QPointF(0, 6), text);
    }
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
    return grid_.knownRows() + (addRow ? 1 : 0);
}

int BoundGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.colCount();
}

QVariant BoundGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return grid_.styleData(index.row(), index.column(), role);
    if (index.row() >= grid_.knownRows()) return {};
    // A masked cell's editor opens empty: the mask is not its value.
    if (role == Qt::EditRole && grid_.maskedColumn(index.column())) return QString();
    // An editor opens with the value as stored, not as its column's format shows it.
    if (role == Qt::EditRole) return QString::fromStdString(grid_.editText(index.row(), index.column()));
    return QString::fromStdString(grid_.cellText(index.row(), index.column()));
}

QVariant BoundGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(grid_.columnCaption(section));
    return {};
}

Qt::ItemFlags BoundGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const bool added = index.row() >= grid_.knownRows();
    if (grid_.columnLocked(index.column())) return f;
    if ((added && grid_.allowAddNew_) || (!added && grid_.allowUpdate_)) f |= Qt::ItemIsEditable;
    return f;
}

bool BoundGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    return grid_.editCell(index.row(), index.column(), value.toString().toStdString());
}

bool BoundGridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !grid_.complete_; }

void BoundGridModel::fetchMore(const QModelIndex& parent) {
    // Not from inside the arrival of rows (a listener asking there would nest a read a page down the
    // whole table): a view asks again on its own turn when it still needs rows.
    if (parent.isValid() || grid_.reading_) return;
    // The view asks as rows scroll into sight: a failing read there ends the grid where it stands.
    try {
        grid_.readMore();
    } catch (...) {
        grid_.complete_ = true;
    }
}

// ---- the headings ----

namespace {

// The grid's headings: their size told from one section where every section has the same (the row
// selectors show no text; a column heading is one line of the headings' font), not from a sample of a
// hundred sections at each end, measured again whenever the rows or the look change.
class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        if (!model() || count() == 0 || !oneLine()) return QHeaderView::sizeHint();
        int shown = 0;
        while (shown < count() && isSectionHidden(shown)) ++shown;
        if (shown == count()) return QHeaderView::sizeHint();
        return sectionSizeFromContents(shown);
    }

private:
    // Whether every section's heading takes the size of any other: no text at all (row selectors), or
    // column headings of one line each.
    bool oneLine() const {
        if (orientation() == Qt::Vertical) return true;
        for (int i = 0; i < count(); ++i)
            if (model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().contains(QLatin1Char('\n')))
                return false;
        return true;
    }
};

}  // namespace

// ---- the cells ----

// The grid's cells as the standard item delegate draws them, without its cost in the common case: a
// cell of one line of plain ASCII text that fits its column, neither current nor selected nor being
// edited, gets its background filled and its text drawn at the place the style's own text layout gives
// it, with no look-up of the cell's roles, no style call and no layout of the text. Any other cell (a
// text to be cut short with an ellipsis, other scripts, the current or a marked cell) is drawn by the
// standard delegate, through the cell's roles, exactly as before.
class GridCells : public QStyledItemDelegate {
public:
    explicit GridCells(BoundGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!paintPlain(painter, option, index)) QStyledItemDelegate::paint(painter, option, index);
    }

    // A cell's editor opens with the stored value and notes it: left as it opened, it writes nothing (a
    // value shown rounded, with signs or as Yes/No is never written back as shown). A value longer than
    // the grid keeps opens read-only, and writes nothing either.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(kGridHeldCharacters);
            if (grid_.cutCell(index.row(), index.column())) line->setReadOnly(true);
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Once open, the editor keeps what its user typed.
        if (editor->property(kOpenedWith).isValid()) return;
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) editor->setProperty(kOpenedWith, line->text());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (line->isReadOnly() || line->text() == editor->property(kOpenedWith).toString()) return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // A font's widths of the printable ASCII characters, its ascent and its line's height as a text
    // layout takes them, and the margin the style keeps on either side of a cell's text.
    struct Metrics {
        QFont font;
        qreal width[0x80] = {};
        qreal ascent = 0;
        int height = 0, margin = 0;
    };

    const Metrics& metricsOf(const QFont& font) const {
        for (const Metrics& m : metrics_)
            if (m.font == font) return m;
        if (metrics_.size() >= 4) metrics_.erase(metrics_.begin());
        Metrics& m = metrics_.emplace_back();
        m.font = font;
        const QFontMetricsF fm(font);
        for (char16_t c = 0x20; c < 0x7F; ++c) m.width[c] = fm.horizontalAdvance(QChar(c));
        // A line of a text layout is as high as its font's ascent and descent, rounded up.
        m.ascent = fm.ascent();
        m.height = static_cast<int>(std::ceil(fm.ascent() + fm.descent()));
        m.margin = grid_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid_) + 1;
        return m;
    }

    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        constexpr QStyle::State kNotPlain = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
        const int row = index.row(), col = index.column();
        if ((option.state & kNotPlain) || row >= grid_.knownRows()) return false;
        const std::string text = grid_.cellText(row, col);
        const GridLook& look = grid_.look_;
        const bool normal = !look.AlternatingRows;
        const long back = normal ? look.NormalBack : row % 2 == 0 ? look.EvenBack : look.OddBack;
        const QRect cell = option.rect;
        if (text.empty()) {
            painter->fillRect(cell, ToQColor(back));
            return true;
        }
        QFont font = option.font;
        if (normal && look.NormalBold) font.setBold(true);
        const Metrics& m = metricsOf(font);
        // Only printable ASCII, with no space at the end (a layout leaves trailing spaces out of a line's
        // width), and clearly narrower than the room for it: a kerned text is a little narrower or wider
        // than the sum of its letters.
        qreal width = 0;
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c >= 0x7F) return false;
            width += m.width[c];
        }
        if (text.back() == ' ') return false;
        const int room = cell.width() - 2 * m.margin;
        if (width + 2 + width / 20 > room) return false;

        const long fore = normal ? look.NormalFore : row % 2 == 0 ? look.EvenFore : look.OddFore;
        painter->fillRect(cell, ToQColor(back));
        const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        bool right = false;
        if (grid_.generalAlignment_) {
            const auto f = static_cast<size_t>(grid_.cols_[static_cast<size_t>(col)]);
            const GridRow& r = grid_.at(row);
            right = f < r.Cells.size() && r.Cells[f].kind == GridValue::Kind::Number;
        }
        qreal x = cell.left() + m.margin;
        // Placed at the right edge by the width the text takes as drawn.
        if (right) x += room - QFontMetricsF(font).horizontalAdvance(shown);
        // Centred as the style aligns the text's rectangle: half the cell's height less half the line's,
        // each in whole pixels.
        const int top = cell.top() + cell.height() / 2 - m.height / 2;
        painter->save();
        painter->setClipRect(cell);
        painter->setFont(font);
        painter->setPen(ToQColor(fore));
        painter->drawText(QPointF(x, top + m.ascent), shown);
        painter->restore();
        return true;
    }

    static constexpr const char* kOpenedWith = "openedWith";
    BoundGrid& grid_;
    mutable std::vector<Metrics> metrics_;
};

// ---- the grid ----

BoundGrid::BoundGrid(QWidget* parent) : QTableView(parent), model_(new BoundGridModel(*this)) {
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new GridCells(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setRowHeight(fontMetrics().height() + 6);
    applyEditTriggers();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (events_ && !moving_) events_->ColResize(logical);
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int, int to) {
        if (events_) events_->ColMove(to);
    });
    // Rows scrolled into view are those of the source as it stands: a count another station's deletes or
    // additions made old is taken again first (a look at the store when nothing changed).
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { takeInCountNow(); });
}

void BoundGrid::setSource(GridSource* source) {
    model_->reset([&] {
        source_ = nullptr;
        fields_.clear();
        cols_.clear();
        masks_.clear();
        captions_.clear();
        locked_.clear();
        setWidths_.clear();
        rows_.clear();
        pages_.clear();
        added_.clear();
        count_ = 0;
        counted_ = true;
        countPosted_ = false;
        countTotal_ = -1;
        ++countSource_;
        positional_ = false;
        complete_ = true;
        if (!source) return;
        fields_ = source->FieldNames();
        masks_.assign(fields_.size(), std::string());
        captions_.assign(fields_.size(), std::nullopt);
        locked_.assign(fields_.size(), 0);
        for (int i = 0; i < static_cast<int>(fields_.size()); ++i) cols_.push_back(i);
        if (source->Positional()) {
            // Nothing is kept per row: the view asks for the rows it shows, a page at a time. The first
            // page now; the count of all the rows (a read of a large table's whole smallest index, slow
            // from a disk that has not read it lately) once it shows, unless the page is all there is.
            positional_ = true;
            source_ = source;
            std::vector<GridRow> first;
            try {
                first = source->ReadAt(0, kGridPageRows);
            } catch (...) {
                // Counted at once: its pages are read again as they are asked for.
                count_ = static_cast<int>(std::min<int64_t>(std::max<int64_t>(source->Count(), 0),
                                                            std::numeric_limits<int>::max() - 1));
                return;
            }
            count_ = static_cast<int>(first.size());
            counted_ = count_ < kGridPageRows;
            if (count_ > 0) pages_.emplace(0, std::move(first));
            return;
        }
        rows_ = source->Next(kGridPageRows);
        complete_ = rows_.size() < static_cast<size_t>(kGridPageRows);
        source_ = source;
    });
}

void BoundGrid::setRowHeight(int px) {
    QHeaderView* rows = verticalHeader();
    if (rows->defaultSectionSize() == px) return;
    // The header tells the view of every row it resized, one signal a row: with a million rows that is
    // most of the time the window takes to open. All rows take the one height, so the view is laid out
    // again once instead.
    {
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(px);
    }
    updateGeometries();
    rows->viewport()->update();
    viewport()->update();
}

std::string BoundGrid::columnCaption(int col) const {
    if (col < 0 || col >= colCount()) return {};
    const auto& caption = captions_[static_cast<size_t>(cols_[static_cast<size_t>(col)])];
    return caption ? *caption : columnField(col);
}

void BoundGrid::setColumnCaption(int col, const std::string& caption) {
    if (col < 0 || col >= colCount()) return;
    captions_[static_cast<size_t>(cols_[static_cast<size_t>(col)])] = caption;
    model_->headerDataChanged(Qt::Horizontal, col, col);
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

int BoundGrid::columnFieldIndex(int col) const {
    if (col < 0 || col >= colCount()) return -1;
    return cols_[static_cast<size_t>(col)];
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
    if (knownRows() > 0 && colCount() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(knownRows() - 1, colCount() - 1));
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
    // The new-row line comes or goes at the end; the rows before it stay as they are.
    const bool shown = allowAddNew_ && complete_ && source_, shows = on && complete_ && source_;
    const int line = knownRows();
    if (shows && !shown) model_->beginInsertRows(QModelIndex(), line, line);
    if (shown && !shows) model_->beginRemoveRows(QModelIndex(), line, line);
    allowAddNew_ = on;
    if (shows && !shown) model_->endInsertRows();
    if (shown && !shows) model_->endRemoveRows();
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
    reading_ = true;
    model_->beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    for (GridRow& r : more) rows_.push_back(std::move(r));
    model_->endInsertRows();
    reading_ = false;
    if (end) model_->reset([&] { complete_ = true; });
    return true;
}

void BoundGrid::readAll() {
    while (readMore()) {
    }
}

int BoundGrid::loadedRows() const {
    ensureCounted();
    return knownRows();
}

void BoundGrid::ensureCounted() const {
    if (counted_ || !source_) return;
    counted_ = true;
    int total = countTotal_;
    if (total < 0) {
        try {
            total = static_cast<int>(
                std::min<int64_t>(std::max<int64_t>(source_->Count(), 0), std::numeric_limits<int>::max() - 1));
        } catch (...) {
            return;
        }
    }
    if (total > count_) {
        model_->beginInsertRows(QModelIndex(), count_, total - 1);
        count_ = total;
        model_->endInsertRows();
    } else if (total < count_) {
        // Rows went meanwhile (another station deleted them): the first page holds fewer.
        model_->beginRemoveRows(QModelIndex(), total, count_ - 1);
        count_ = total;
        pages_.clear();
        model_->endRemoveRows();
    }
    // The scroll bar takes in the rows at once (the view would lay itself out only at its next turn).
    const_cast<BoundGrid*>(this)->updateGeometries();
}

void BoundGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    // The first rows are on the screen: the count starts at the next turn of the events, once this
    // paint has reached the screen (a small table is counted at once, reading up to a few thousand rows).
    if (!counted_ && !countPosted_ && source_) {
        countPosted_ = true;
        QTimer::singleShot(0, this, [this, counting = countSource_] {
            if (countSource_ == counting) startCount();
        });
    }
}

void BoundGrid::startCount() {
    if (counted_ || !source_) return;
    // Taken apart where the source can (the window answers meanwhile), else at once.
    const QPointer<BoundGrid> grid(this);
    const int counting = countSource_;
    const bool apart = source_->CountApart([grid, counting] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [grid, counting] {
                if (grid && grid->countSource_ == counting) grid->takeInCount();
            },
            Qt::QueuedConnection);
    });
    if (!apart) takeInCount();
}

void BoundGrid::takeInCount() {
    if (counted_ || !source_) return;
    if (countTotal_ < 0) {
        try {
            countTotal_ = static_cast<int>(
                std::min<int64_t>(std::max<int64_t>(source_->Count(), 0), std::numeric_limits<int>::max() - 1));
        } catch (...) {
            // A count that fails leaves the grid with the rows it has.
            counted_ = true;
            return;
        }
    }
    if (countTotal_ - count_ <= kTakenInAtOnce) {
        ensureCounted();
        return;
    }
    // The view's headings take one entry a row: a large count goes in a piece at a time, one piece a
    // turn of the events, so that the window answers its user in between (anything that needs every
    // row takes in the rest at once).
    model_->beginInsertRows(QModelIndex(), count_, count_ + kTakenInAtOnce - 1);
    count_ += kTakenInAtOnce;
    model_->endInsertRows();
    updateGeometries();
    QTimer::singleShot(0, this, [this, counting = countSource_] {
        if (countSource_ == counting) takeInCount();
    });
}

QModelIndex BoundGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!counted_) {
        const int last = knownRows() - 1;
        const bool beyond = (action == MoveEnd && (modifiers & Qt::ControlModifier)) || action == MovePageDown ||
                            (action == MoveDown && currentIndex().row() >= last);
        if (beyond) ensureCounted();
    }
    return QTableView::moveCursor(action, modifiers);
}

GridValue BoundGrid::value(int r, const std::string& field) const {
    if (r >= knownRows()) ensureCounted();
    const int f = fieldIndex(field);
    if (r < 0 || r >= loadedRows() || f < 0) return {};
    const GridRow& row = at(r);
    return static_cast<size_t>(f) < row.Cells.size() ? row.Cells[static_cast<size_t>(f)] : GridValue{};
}

std::string BoundGrid::cellText(int r, int col) const {
    if (r >= knownRows()) ensureCounted();
    if (r < 0 || r >= knownRows() || col < 0 || col >= colCount()) return "";
    const auto f = static_cast<size_t>(cols_[static_cast<size_t>(col)]);
    const GridRow& row = at(r);
    return f < row.Cells.size() ? ShownGridValue(row.Cells[f], masks_[f]) : "";
}

std::string BoundGrid::editText(int r, int col) const {
    if (r < 0 || r >= knownRows() || col < 0 || col >= colCount()) return "";
    const auto f = static_cast<size_t>(cols_[static_cast<size_t>(col)]);
    const GridRow& row = at(r);
    return f < row.Cells.size() ? EditGridValue(row.Cells[f], masks_[f]) : "";
}

bool BoundGrid::cutCell(int r, int col) const {
    if (r < 0 || r >= knownRows() || col < 0 || col >= colCount()) return false;
    const auto f = static_cast<size_t>(cols_[static_cast<size_t>(col)]);
    const GridRow& row = at(r);
    return f < row.Cells.size() && row.Cells[f].cut;
}

int64_t BoundGrid::sourcePosition(int r) const {
    if (r >= knownRows()) ensureCounted();
    if (!positional_ || r < 0 || r >= count_ || added_.count(r) != 0) return -1;
    return r;
}

const GridRow& BoundGrid::at(int r) const {
    if (!positional_) return rows_[static_cast<size_t>(r)];
    static const GridRow none;
    if (const auto a = added_.find(r); a != added_.end()) return a->second;
    const int number = r / kGridPageRows;
    auto page = pages_.find(number);
    if (page == pages_.end()) {
        if (!source_) return none;
        // The page that holds row r; a failed read leaves its rows empty (the grid shows blanks) and is
        // tried again when they are next asked for.
        std::vector<GridRow> rows;
        try {
            rows = source_->ReadAt(static_cast<int64_t>(number) * kGridPageRows, kGridPageRows);
        } catch (...) {
            return none;
        }
        // The page farthest from this one goes, never the current row's (an open editor writes to it).
        const int current = currentIndex().isValid() ? currentIndex().row() / kGridPageRows : -1;
        while (pages_.size() >= kKeptPages) {
            const auto first = pages_.begin(), last = std::prev(pages_.end());
            auto gone = number - first->first > last->first - number ? first : last;
            if (gone->first == current) gone = gone == first ? last : first;
            pages_.erase(gone);
        }
        // Fewer rows than the count has there: rows went from the source since it was counted. The count
        // as it stands is taken in at the next turn of the events (never in the middle of a paint).
        const int64_t first = static_cast<int64_t>(number) * kGridPageRows;
        const auto expected = static_cast<size_t>(std::min<int64_t>(kGridPageRows, count_ - first));
        if (rows.size() < expected && counted_ && !recountPosted_) {
            recountPosted_ = true;
            QTimer::singleShot(0, const_cast<BoundGrid*>(this), [grid = const_cast<BoundGrid*>(this), counting = countSource_] {
                if (grid->countSource_ != counting) return;
                grid->recountPosted_ = false;
                grid->takeInCountNow();
            });
        }
        page = pages_.emplace(number, std::move(rows)).first;
    }
    const auto i = static_cast<size_t>(r - number * kGridPageRows);
    // Rows gone from the source meanwhile (another station deleted them) show empty.
    return i < page->second.size() ? page->second[i] : none;
}

void BoundGrid::dropPagesFrom(int r) { pages_.erase(pages_.lower_bound(r / kGridPageRows), pages_.end()); }

int BoundGrid::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() && i.row() < knownRows() ? i.row() : -1;
}

void BoundGrid::setCurrentRow(int r) {
    if (r >= knownRows()) ensureCounted();
    while (r >= knownRows() && readMore()) {
    }
    if (r < 0 || r >= knownRows()) return;
    const QModelIndex i = model_->index(r, std::max(0, currentIndex().column()));
    setCurrentIndex(i);
    scrollTo(i);
}

bool BoundGrid::editCell(int r, int col, const std::string& typed) {
    // A row among those known needs no count; the new-row line stands after every row once they are
    // counted (its editor moves there with it).
    if (!source_ || col < 0 || col >= colCount() || r < 0) return false;
    if (r > knownRows()) ensureCounted();
    if (r > knownRows()) return false;
    const bool adding = r == knownRows();
    if (adding) {
        ensureCounted();
        r = knownRows();
    }
    if (adding ? !(allowAddNew_ && complete_) : !allowUpdate_) return false;
    if (columnLocked(col)) return false;
    const int f = cols_[static_cast<size_t>(col)];
    const std::string field = fields_[static_cast<size_t>(f)];
    // Nothing typed over a mask (left empty or blank, or the shown text itself): nothing to write.
    if (maskedColumn(col) && (rt::Trim(typed).empty() || (!adding && typed == cellText(r, col)))) return false;
    std::string text = typed;
    bool cancel = false;
    if (BeforeColUpdate) BeforeColUpdate(field, text, cancel);
    if (cancel) return false;
    auto write = [&] {
        if (adding) {
            GridRow added = source_->Add(f, text, errorTitle);
            model_->beginInsertRows(QModelIndex(), r, r);
            if (positional_) {
                added_[r] = std::move(added);
                ++count_;
            } else {
                rows_.push_back(std::move(added));
            }
            model_->endInsertRows();
            return;
        }
        GridRow written = source_->Write(at(r).Key, f, text);
        if (!positional_) {
            rows_[static_cast<size_t>(r)] = std::move(written);
        } else if (const auto a = added_.find(r); a != added_.end()) {
            a->second = std::move(written);
        } else if (const auto page = pages_.find(r / kGridPageRows); page != pages_.end()) {
            const auto i = static_cast<size_t>(r % kGridPageRows);
            if (i < page->second.size()) page->second[i] = std::move(written);
        }
        emit model_->dataChanged(model_->index(r, 0), model_->index(r, colCount() - 1));
    };
    // A write that met a lost link to the store (3043) offers Retry, which writes the typed text again (the
    // cell's editor keeps it while the box is up); Cancel, and any other error, keeps the stored value.
    constexpr int kLinkLost = 3043;
    // A source that told its user itself (an earlier row whose save the server did not tell about) wrote
    // nothing now; when that row was saved after all, the rows are taken in again as the source has them.
    for (;;) {
        try {
            write();
            break;
        } catch (const GridAddTold& told) {
            if (told.savedBefore) takeInRowsAgain();
            return false;
        } catch (const rt::RuntimeError& e) {
            const bool lost = e.number() == kLinkLost;
            if (MsgBox(e.description(), (lost ? vbRetryCancel : vbOKOnly) + vbCritical, errorTitle) == vbRetry) continue;
            return false;
        }
    }
    if (AfterColUpdate) AfterColUpdate(field);
    return true;
}

bool BoundGrid::maskedColumn(int col) const {
    if (!source_ || col < 0 || col >= colCount()) return false;
    return source_->Masked(cols_[static_cast<size_t>(col)]);
}

void BoundGrid::deleteCurrentRow() {
    ensureCounted();
    const int r = currentRow();
    if (r < 0 || !source_) return;
    source_->DeleteRow(at(r).Key);
    model_->beginRemoveRows(QModelIndex(), r, r);
    if (positional_) {
        // The rows after it moved up one in the source: their pages are read again.
        dropPagesFrom(r);
        std::map<int, GridRow> added;
        for (auto& [at, row] : added_)
            if (at != r) added.emplace(at > r ? at - 1 : at, std::move(row));
        added_ = std::move(added);
        --count_;
    } else {
        rows_.erase(rows_.begin() + r);
    }
    model_->endRemoveRows();
    if (loadedRows() > 0) setCurrentRow(0);
}

// ---- the grid window's additions ----

int BoundGrid::columnWidthTwips(int col) const {
    const int px = horizontalHeader()->sectionSize(col);
    // The width the program set, as long as the column still has it (pixels hold it only to 15 twips).
    const auto it = setWidths_.find(col);
    if (it != setWidths_.end() && tw(it->second) == px) return it->second;
    return ToTwips(px);
}

void BoundGrid::setColumnWidthTwips(int col, int twips) {
    if (col < 0 || col >= colCount()) return;
    // A width set by the program is no resize of the user's.
    moving_ = true;
    setWidths_[col] = std::max(0, twips);
    horizontalHeader()->resizeSection(col, std::max(0, tw(twips)));
    moving_ = false;
}

void BoundGrid::setColumnLocked(int col, bool locked) {
    if (col < 0 || col >= colCount()) return;
    locked_[static_cast<size_t>(cols_[static_cast<size_t>(col)])] = locked ? 1 : 0;
}

bool BoundGrid::columnLocked(int col) const {
    if (col < 0 || col >= colCount()) return false;
    return locked_[static_cast<size_t>(cols_[static_cast<size_t>(col)])] != 0;
}

int BoundGrid::columnOrder(int col) const { return horizontalHeader()->visualIndex(col); }

void BoundGrid::setAllowColMove(bool on) { horizontalHeader()->setSectionsMovable(on); }

void BoundGrid::setGeneralAlignment(bool on) {
    generalAlignment_ = on;
    viewport()->update();
}

std::string BoundGrid::columnFormat(int col) const {
    if (col < 0 || col >= colCount()) return "";
    return masks_[static_cast<size_t>(cols_[static_cast<size_t>(col)])];
}

void BoundGrid::setLook(const GridLook& look) {
    look_ = look;
    QFont f = font();
    f.setPointSize(std::max(1, look.FontSize));
    setFont(f);
    setRowHeight(QFontMetrics(f).height() + 6);
    setShowGrid(look.Dividers);
    const QColor back = ToQColor(look.BackColor), head = ToQColor(look.HeadBack), headText = ToQColor(look.HeadFore);
    setStyleSheet(QString("QTableView { background-color: %1; selection-background-color: %2; "
                          "selection-color: %3; } QHeaderView::section { background-color: %4; color: %5; "
                          "border: 1px solid %6; }")
                      .arg(back.name(), ToQColor(look.SelectedBack).name(), ToQColor(look.SelectedFore).name(),
                           head.name(), headText.name(), head.darker(130).name()));
    // The headings take the grid's font whatever the style sheet's polish left them (a look lent for a
    // while, a print's, would otherwise stay on them), and their height follows it.
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        h->setFont(f);
        h->updateGeometry();
    }
    updateGeometries();
    viewport()->update();
}

QVariant BoundGrid::styleData(int row, int col, int role) const {
    const bool added = row >= knownRows();
    switch (role) {
        case Qt::BackgroundRole:
            if (added || !look_.AlternatingRows) return QBrush(ToQColor(look_.NormalBack));
            return QBrush(ToQColor(row % 2 == 0 ? look_.EvenBack : look_.OddBack));
        case Qt::ForegroundRole:
            if (added || !look_.AlternatingRows) return QBrush(ToQColor(look_.NormalFore));
            return QBrush(ToQColor(row % 2 == 0 ? look_.EvenFore : look_.OddFore));
        case Qt::FontRole:
            if (look_.NormalBold && (added || !look_.AlternatingRows)) {
                QFont f = font();
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole: {
            if (!generalAlignment_ || added) return {};
            const auto f = static_cast<size_t>(cols_[static_cast<size_t>(col)]);
            const GridRow& r = at(row);
            const bool number = f < r.Cells.size() && r.Cells[f].kind == GridValue::Kind::Number;
            return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
        case Qt::ToolTipRole:
            if (look_.CellTips == 2 && !added) return QString::fromStdString(cellText(row, col));
            return {};
        default: return {};
    }
}

void BoundGrid::markRow(int r, bool marked) {
    if (r >= knownRows()) ensureCounted();
    if (r < 0 || r >= knownRows() || colCount() == 0) return;
    const QItemSelection rowSel(model_->index(r, 0), model_->index(r, colCount() - 1));
    selectionModel()->select(rowSel, marked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

std::vector<std::string> BoundGrid::selBookmarks() const {
    std::vector<std::string> keys;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() < knownRows()) keys.push_back(at(i.row()).Key);
    return keys;
}

std::vector<GridRow> BoundGrid::selRows() const {
    std::vector<GridRow> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() < knownRows()) rows.push_back(at(i.row()));
    return rows;
}

int BoundGrid::currentColumn() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

bool BoundGrid::onNewRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() && i.row() >= loadedRows();
}

void BoundGrid::moveLast() {
    readAll();
    // The last row as the source stands now, not the last of an older count.
    if (positional_) {
        ensureCounted();
        takeInCountNow();
    }
    setCurrentRow(loadedRows() - 1);
}

void BoundGrid::takeInCountNow() {
    // Only a count taken in whole: one still on its way brings the rows as they stand when it arrives.
    if (!positional_ || !source_ || !counted_) return;
    int total = 0;
    try {
        total = static_cast<int>(
            std::min<int64_t>(std::max<int64_t>(source_->CountNow(), 0), std::numeric_limits<int>::max() - 1));
    } catch (...) {
        return;  // the grid keeps the rows it has
    }
    if (total == count_) return;
    const QModelIndex was = currentIndex();
    const bool onAdded = was.isValid() && was.row() >= knownRows();
    // The rows added here are in the count now, at their places in the source's order.
    if (total < count_) {
        model_->beginRemoveRows(QModelIndex(), total, count_ - 1);
        count_ = total;
        pages_.clear();
        added_.clear();
        model_->endRemoveRows();
    } else {
        if (total > count_) {
            model_->beginInsertRows(QModelIndex(), count_, total - 1);
            count_ = total;
            model_->endInsertRows();
        }
        pages_.clear();
        added_.clear();
    }
    updateGeometries();
    viewport()->update();
    // The cursor on a row there is (the last when its own went), or on the new-row line it was on.
    const QModelIndex now = currentIndex();
    if (onAdded && allowAddNew_ && complete_) {
        setCurrentIndex(model_->index(count_, std::max(0, was.column())));
    } else if (count_ > 0 && (!now.isValid() || now.row() >= count_)) {
        setCurrentRow(count_ - 1);
    }
}

void BoundGrid::takeInRowsAgain() {
    if (!source_) return;
    const QModelIndex was = currentIndex();
    if (positional_) {
        ensureCounted();
        takeInCountNow();
        // Every page read again, the same count or not: a row the source has now may stand among them.
        pages_.clear();
        added_.clear();
        viewport()->update();
        return;
    }
    // Read from the first again, as many rows as the grid had (and the source's new one).
    const size_t had = rows_.size() + 1;
    std::vector<GridRow> rows;
    bool end = false;
    try {
        while (rows.size() < had && !end) {
            std::vector<GridRow> more = source_->Next(kGridPageRows);
            end = more.size() < static_cast<size_t>(kGridPageRows);
            for (GridRow& r : more) rows.push_back(std::move(r));
        }
    } catch (...) {
        end = true;  // the rows read so far; the grid ends there
    }
    model_->reset([&] {
        rows_ = std::move(rows);
        complete_ = end;
    });
    if (was.isValid()) {
        const int r = std::min(was.row(), model_->rowCount() - 1);
        if (r >= 0) setCurrentIndex(model_->index(r, std::max(0, was.column())));
    }
}

void BoundGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (events_ && current != previous) events_->RowColChange();
}

void BoundGrid::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    if (events_ && e->button() == Qt::LeftButton) events_->Click();
}

}  // namespace ui
