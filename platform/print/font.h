// Printer fonts: the font a program asks for (name, size, bold, italic, underline) and the font that
// draws it here. Windows font names map to their metric twins (Arial -> Liberation Sans, Times New
// Roman -> Liberation Serif, Courier New -> Liberation Mono). The device fonts that receipt printers
// offer ("ANK 12dot", "15 cpi", "16 cpi", "control", and any "N cpi") map to a fixed-pitch font sized
// to that pitch, whatever size was asked. All measures are in twips (1440 to the inch) and need a
// QGuiApplication (fonts come from its font database).
#pragma once

#include <string>
#include <string_view>

class QFont;

namespace prn {

struct Font {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

// The font that draws a Font.
struct ResolvedFont {
    std::string family;  // an installed family
    double pointSize = 10;
    bool deviceFont = false;   // one of the receipt printer's own fonts
    double pitchTwips = 0;     // character width of a device font
    bool operator==(const ResolvedFont&) const = default;
};

ResolvedFont Resolve(const Font& font);

// The character width in twips of a device font name ("15 cpi" -> 96), 0 for any other name.
double DevicePitchTwips(std::string_view name);

// A QFont for drawing `font` (point size set; the caller's device decides the pixels).
QFont ToQFont(const Font& font);

// Measures of a font in twips.
struct FontMeasure {
    double ascent = 0;
    double lineHeight = 0;  // one printed line: the text height
    double columnWidth = 0; // one character column (Tab): the average character width
};
FontMeasure Measure(const Font& font);
double MeasureWidth(const Font& font, std::string_view utf8);

}  // namespace prn
