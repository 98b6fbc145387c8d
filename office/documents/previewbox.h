// The document windows' preview: a plain-text box in Courier New 8.5, lines never wrapped.
#pragma once

#include <QFont>
#include <QPlainTextEdit>

namespace office {

inline QPlainTextEdit* MakePreviewBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName("RText1");
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSizeF(8.5);
    box->setFont(courier);
    return box;
}

}  // namespace office
