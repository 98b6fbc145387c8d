// Colours as the windows keep them: a stored value red + 256 * green + 65536 * blue, or a system
// colour value (&H80000000 plus the index of a desktop colour, such as &H80000005 for the window
// background), to and from Qt's colours.
//
//   QColor c = ui::ToQColor(settings.FocusColour);     // stored or system value
//   long v = ui::FromQColor(QColor(255, 0, 0));          // 255
//   label->setStyleSheet(ui::ColorStyle(fore, back));
#pragma once

#include <QColor>
#include <string>

namespace ui {

inline constexpr long kSystemColorBit = 0x80000000L;

// System colour values.
inline constexpr long vbScrollBars = 0x80000000L;
inline constexpr long vbDesktop = 0x80000001L;
inline constexpr long vbActiveTitleBar = 0x80000002L;
inline constexpr long vbInactiveTitleBar = 0x80000003L;
inline constexpr long vbMenuBar = 0x80000004L;
inline constexpr long vbWindowBackground = 0x80000005L;
inline constexpr long vbWindowFrame = 0x80000006L;
inline constexpr long vbMenuText = 0x80000007L;
inline constexpr long vbWindowText = 0x80000008L;
inline constexpr long vbTitleBarText = 0x80000009L;
inline constexpr long vbActiveBorder = 0x8000000AL;
inline constexpr long vbInactiveBorder = 0x8000000BL;
inline constexpr long vbApplicationWorkspace = 0x8000000CL;
inline constexpr long vbHighlight = 0x8000000DL;
inline constexpr long vbHighlightText = 0x8000000EL;
inline constexpr long vbButtonFace = 0x8000000FL;
inline constexpr long vbButtonShadow = 0x80000010L;
inline constexpr long vbGrayText = 0x80000011L;
inline constexpr long vbButtonText = 0x80000012L;
inline constexpr long vbInactiveCaptionText = 0x80000013L;
inline constexpr long vb3DHighlight = 0x80000014L;
inline constexpr long vb3DDKShadow = 0x80000015L;
inline constexpr long vb3DLight = 0x80000016L;
inline constexpr long vbInfoText = 0x80000017L;
inline constexpr long vbInfoBackground = 0x80000018L;

// Plain colour values.
inline constexpr long vbBlack = 0x000000L;
inline constexpr long vbRed = 0x0000FFL;
inline constexpr long vbGreen = 0x00FF00L;
inline constexpr long vbYellow = 0x00FFFFL;
inline constexpr long vbBlue = 0xFF0000L;
inline constexpr long vbMagenta = 0xFF00FFL;
inline constexpr long vbCyan = 0xFFFF00L;
inline constexpr long vbWhite = 0xFFFFFFL;

// red + 256 * green + 65536 * blue; each part is clamped to 0..255.
long RGB(int red, int green, int blue);
// The 16 colours of the old colour numbers 0..15 (0 black, 7 white-grey, 15 bright white).
long QBColor(int number);

bool IsSystemColor(long value);
// A stored value, or a system colour from the application's palette. A value that is neither (a
// negative number, a system index past the table, bits above blue) gives black.
QColor ToQColor(long value);
// The stored value of a colour (its alpha is dropped).
long FromQColor(const QColor& color);
// "#rrggbb" for style sheets.
std::string ColorName(long value);

}  // namespace ui
