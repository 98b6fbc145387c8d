/*
 * Hands window placement and focus moves to the ui layer; only the centring across the screen is
 * computed here.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "common/posboth.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"

namespace suite {

void CenterForm(QWidget& window) { ui::CenterForm(window); }

void CenterFullScreen(QWidget& window, int mainTop) { ui::CenterFullScreen(window, mainTop); }

void CenterAtCRTop(QWidget& window, int mainTop) {
    // A screen 12000 wide and a window 4000 wide give left 4000.
    const int left = (ui::ScreenWidth() - ui::Width(window)) / 2;
    ui::Move(window, left, mainTop);
}

void TabFocus(int mode) { ui::TabFocus(mode); }

}  // namespace suite
