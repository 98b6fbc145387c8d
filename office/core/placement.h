// The office's own window centring (windows only; the arithmetic is office::FullScreenPlacement).
#pragma once

class QWidget;

namespace office {

// On a screen of 481 pixels or more, centred on the screen; on a smaller one, on its work area (see
// FullScreenPlacement). mainTop: the main window's top, in twips.
void CenterFullScreen(QWidget& window, int mainTop);

}  // namespace office
