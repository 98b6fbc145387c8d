/*
 * Moves a window to the place FullScreenPlacement computes, turning pixels into twips and back at
 * 15 twips to the pixel.
 */
#include "office/core/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "office/core/helpers.h"

namespace office {

void CenterFullScreen(QWidget& window, int mainTop) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, 1024 by 768 is assumed, so the arithmetic still has sizes to work
    // on.
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = screen ? screen->availableGeometry() : full;
    constexpr int kTw = 15;
    const Placement p = FullScreenPlacement(full.width(), full.height(), work.width(), work.height(),
                                            window.width() * kTw, window.height() * kTw, mainTop);
    window.move(p.left / kTw, p.top / kTw);
}

}  // namespace office
