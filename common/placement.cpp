#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "common/posboth.h"
#include "platform/ui/geometry.h"

namespace suite {

void CenterForm(QWidget& window) { ui::CenterForm(window); }

void CenterFullScreen(QWidget& window, int mainTop) { ui::CenterFullScreen(window, mainTop); }

void CenterAtCRTop(QWidget& window, int mainTop) {
    const int left = (ui::ScreenWidth() - ui::Width(window)) / 2;
    ui::Move(window, left, mainTop);
}

void TabFocus(int mode) {
    if (mode != 0 && mode != 1) return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    QKeyEvent press(QEvent::KeyPress, mode == 1 ? Qt::Key_Tab : Qt::Key_Backtab,
                    mode == 1 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(focus, &press);
}

}  // namespace suite
