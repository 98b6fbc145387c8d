/*
 * Gives dialogs shared helpers for colouring boxes, turning Enter, Esc and the arrows into
 * actions, and ordering the focus. A key handler passes its key by reference; a helper that acts
 * on it sets it to 0 first, so the code behind sees the key as used up.
 */
#include "platform/ui/touchdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/ui/colors.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"

namespace touch {

QPushButton* CommandButton(QWidget* parent, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

namespace {

// Setting a style sheet polishes the box again and repaints it, even with the sheet it has: only a change
// is set.
void SetSheet(QWidget* box, const QString& sheet) {
    if (box->styleSheet() != sheet) box->setStyleSheet(sheet);
}

}  // namespace

void PaintBox(QWidget* box, int32_t focusColour, int32_t textColour, bool focused) {
    const QColor back = focused ? ui::ToQColor(focusColour) : QColor(Qt::white);
    const QColor fore = focused ? QColor(Qt::black) : ui::ToQColor(textColour);
    SetSheet(box, QString("background-color: %1; color: %2;").arg(back.name(), fore.name()));
}

void PaintText(QWidget* box, int32_t colour) {
    SetSheet(box, QString("color: %1;").arg(ui::ToQColor(colour).name()));
}

void Press(const Command& command) {
    if (command.button) {
        // Taking the focus and running events lets the leave check of the box being left finish
        // before the click reads its text.
        command.button->setFocus();
        ui::DoEvents();
    }
    if (command.click) command.click();
}

bool EnterEscape(int& KeyAscii, const Command& ok, const Command& cancel) {
    if (KeyAscii != 13 && KeyAscii != 27) return false;
    const bool enter = KeyAscii == 13;
    // Cleared before Press, since the click may close the window or open another.
    KeyAscii = 0;
    Press(enter ? ok : cancel);
    return true;
}

bool ArrowKeys(int& KeyCode) {
    if (KeyCode != ui::vbKeyUp && KeyCode != ui::vbKeyDown) return false;
    const int mode = KeyCode == ui::vbKeyUp ? 0 : 1;
    KeyCode = 0;
    ui::TabFocus(mode);
    return true;
}

void TabChain(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* c : controls) {
        if (!c) continue;
        if (previous) QWidget::setTabOrder(previous, c);
        // A missing control leaves `previous` alone: A, nullptr, B links A straight to B.
        previous = c;
    }
}

void SetFont(QWidget* w, int points, bool bold, bool italic) {
    QFont f = w->font();
    if (points > 0) f.setPointSize(points);
    f.setBold(bold);
    // Italic is only switched on here; false keeps an italic font italic, while bold is set either
    // way.
    if (italic) f.setItalic(true);
    w->setFont(f);
}

void WrapCaption(ui::ColorButton* button) {
    auto* label = new QLabel(button->text(), button);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taken once from the button's present size, so the button must have its final size before
    // this call.
    label->setGeometry(button->rect().adjusted(2, 2, -2, -2));
    // The name is copied before the text is cleared, otherwise it would be empty.
    button->setAccessibleName(button->text());
    button->setText(QString());
}

}  // namespace touch
