#include "platform/ui/boundcombo.h"

#include <QLineEdit>

namespace ui {

BoundCombo::BoundCombo(QWidget* parent) : QComboBox(parent), model_(new BoundListModel(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    setModel(model_);
    setCurrentIndex(-1);
}

void BoundCombo::setSource(BoundSource* source) {
    const QString kept = currentText();
    model_->setSource(source);
    setCurrentIndex(-1);
    setEditText(kept);
}

std::string BoundCombo::Text() const { return currentText().toStdString(); }

void BoundCombo::setText(const std::string& text) { setEditText(QString::fromStdString(text)); }

}  // namespace ui
