// Captions whole in their places: a window laid out in twips for another system's font may be too
// narrow for a caption in this one's. FitCaptions gives each caption that does not fit (a label on one
// line, a button, a check box, an option button, a frame's title) a smaller font, down to 6 points;
// CutCaptions names those shown that still do not fit (a test of the window asks for none).
//
//   ui::FitCaptions(*this);   // at the end of a window's constructor, once every control is placed
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace ui {

void FitCaptions(QWidget& window);
// The same for one control whose caption or font just changed.
void FitCaption(QWidget& control);
// The visible or hidden captions of `window` wider than their place, as "object name: text".
std::vector<std::string> CutCaptions(const QWidget& window);

}  // namespace ui
