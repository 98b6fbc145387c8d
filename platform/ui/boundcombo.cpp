#include "platform/ui/boundcombo.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>
#include <exception>

namespace ui {

namespace {

// The list the box drops down: Home and End go to the list's ends, read where they lie.
class PopupList : public QListView {
public:
    explicit PopupList(BoundListModel& model) : model_(model) { setUniformItemSizes(true); }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex end =
            action == MoveHome || action == MoveEnd ? ToAnEnd(model_, action == MoveEnd) : QModelIndex();
        return end.isValid() ? end : QListView::moveCursor(action, modifiers);
    }

private:
    BoundListModel& model_;
};

}  // namespace

BoundCombo::BoundCombo(QWidget* parent) : QComboBox(parent), model_(new BoundListModel(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    setModel(model_);
    setView(new PopupList(*model_));
    // The completer an editable box comes with asks its model for more rows whenever rows arrive, from
    // inside their arrival: over a paged model it reads the whole list, one nested call a page. Typing
    // finds its row by a keyed read instead (Typed).
    setCompleter(nullptr);
    setCurrentIndex(-1);
    ReadBeforeAtTop(*view(), *model_);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { Typed(text); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The arrow keys on the last row held bring the next page, on the first the page before (not
        // while typing puts the box on its row: the rows would move under it).
        if (placing_) return;
        if (i >= 0 && i == model_->loaded() - 1 && !model_->complete()) model_->fetchMore(QModelIndex());
        if (i == 0 && !model_->atFirst()) model_->fetchBefore();
    });
}

void BoundCombo::setSource(BoundSource* source) {
    const QString kept = currentText();
    model_->setSource(source);
    setCurrentIndex(-1);
    setEditText(kept);
    typed_ = kept;
}

std::string BoundCombo::Text() const { return currentText().toStdString(); }

void BoundCombo::setText(const std::string& text) {
    typed_ = QString::fromStdString(text);
    setEditText(typed_);
}

void BoundCombo::Typed(const QString& text) {
    // Only a text that grew is completed: a deletion (of the marked completion too) leaves it as it is.
    const bool grew = text.size() > typed_.size();
    typed_ = text;
    BoundSource* source = model_->source();
    if (!grew || text.isEmpty() || !source || lineEdit()->cursorPosition() != text.size()) return;
    const std::string wanted = text.toStdString();
    std::vector<BoundRow> from;
    try {
        from = source->From(wanted, kBoundPageRows);
    } catch (const std::exception&) {
        // The box keeps what was typed, uncompleted; the window's own read of that text tells the failure.
        return;
    }
    if (from.empty() || !BeginsWith(from.front().Shown, wanted)) return;
    const std::string key = from.front().Key;
    placing_ = true;
    try {
        if (model_->find(key) < 0) model_->hold(std::move(from));
    } catch (const std::exception&) {
        placing_ = false;
        return;
    }
    const int at = model_->find(key);
    if (at >= 0) setCurrentIndex(at);
    placing_ = false;
    if (at < 0) return;
    const QString whole = QString::fromStdString(model_->row(at).Shown);
    if (whole.size() < text.size()) return;
    lineEdit()->setText(whole);
    // The completion marked, the cursor after what was typed: the next key replaces it.
    lineEdit()->setSelection(static_cast<int>(whole.size()), -static_cast<int>(whole.size() - text.size()));
}

}  // namespace ui
