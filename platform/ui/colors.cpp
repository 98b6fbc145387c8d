/*
 * Translates between the numeric colours that windows store and the QColor objects Qt paints with.
 * A number is first brought to its unsigned form, then tested for the system colour bit: a system
 * value is looked up in the application's palette, while a plain one is split into its three
 * bytes. The reverse path packs red, green and blue into one number, so a system value sent there
 * and back returns as a plain colour that no longer follows the palette.
 */
#include "platform/ui/colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace ui {

long RGB(int red, int green, int blue) {
    auto c = [](int v) { return static_cast<long>(std::clamp(v, 0, 255)); };
    // RGB(300, -5, 1) is clamped to 255, 0 and 1, which gives 255 + 0 + 65536 = 65791.
    return c(red) + 256L * c(green) + 65536L * c(blue);
}

long QBColor(int number) {
    static const long table[16] = {
        RGB(0, 0, 0),       RGB(0, 0, 128),     RGB(0, 128, 0),   RGB(0, 128, 128),
        RGB(128, 0, 0),     RGB(128, 0, 128),   RGB(128, 128, 0), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(0, 0, 255),     RGB(0, 255, 0),   RGB(0, 255, 255),
        RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(255, 255, 0), RGB(255, 255, 255)};
    // Numbers outside the table are pulled to its ends: -3 gives black, 20 gives white.
    return table[std::clamp(number, 0, 15)];
}

namespace {
// A value read back as a signed 32-bit number (&H80000005 as -2147483643) is the same value.
long Normalize(long value) {
    // With a 64-bit long the mask clears the copied sign bits, so the result is positive and
    // compares equal to the vb constants.
    if (value < 0 && value >= -2147483648L) return value & 0xFFFFFFFFL;
    return value;
}
}  // namespace

bool IsSystemColor(long value) {
    // The low 24 bits must hold an index up to 0x18 and bits 24 to 30 must be clear: 0x80000005
    // passes, 0x80000019 and 0x81000005 do not.
    value = Normalize(value);
    return (value & kSystemColorBit) != 0 && (value & ~kSystemColorBit & 0xFFFFFFL) <= 0x18 &&
           (value & 0x7F000000L) == 0;
}

namespace {

QColor SystemColor(int index) {
    // Read on each call, so a changed palette shows in the next lookup, while colours already
    // handed out keep their old value.
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
        case 0x00: return pal.color(QPalette::Button);                      // scroll bars
        case 0x01: return QColor(0, 128, 128);                              // desktop
        case 0x02: return pal.color(QPalette::Active, QPalette::Highlight);  // active title bar
        case 0x03: return pal.color(QPalette::Inactive, QPalette::Mid);     // inactive title bar
        case 0x04: return pal.color(QPalette::Window);                      // menu bar
        case 0x05: return pal.color(QPalette::Base);                        // window background
        case 0x06: return pal.color(QPalette::Shadow);                      // window frame
        case 0x07: return pal.color(QPalette::WindowText);                  // menu text
        case 0x08: return pal.color(QPalette::Text);                        // window text
        case 0x09: return pal.color(QPalette::HighlightedText);             // title bar text
        case 0x0A: return pal.color(QPalette::Button);                      // active border
        case 0x0B: return pal.color(QPalette::Button);                      // inactive border
        case 0x0C: return pal.color(QPalette::Dark);                        // application workspace
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);                      // button face
        case 0x10: return pal.color(QPalette::Dark);                        // button shadow
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);    // grey text
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x13: return pal.color(QPalette::Inactive, QPalette::WindowText);
        case 0x14: return pal.color(QPalette::Light);                       // 3-D highlight
        case 0x15: return pal.color(QPalette::Shadow);                      // 3-D dark shadow
        case 0x16: return pal.color(QPalette::Midlight);                    // 3-D light
        case 0x17: return pal.color(QPalette::ToolTipText);
        case 0x18: return pal.color(QPalette::ToolTipBase);
        default: return QColor(0, 0, 0);
    }
}

}  // namespace

QColor ToQColor(long value) {
    value = Normalize(value);
    // The low byte is enough for the index, since IsSystemColor has limited it to 0x18.
    if (IsSystemColor(value)) return SystemColor(static_cast<int>(value & 0xFF));
    if (value < 0 || value > 0xFFFFFFL) return QColor(0, 0, 0);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

long FromQColor(const QColor& color) {
    const QColor c = color.toRgb();
    return RGB(c.red(), c.green(), c.blue());
}

// The stored number has red in its lowest byte but the name puts red first: 255 gives "#ff0000".
std::string ColorName(long value) { return ToQColor(value).name(QColor::HexRgb).toStdString(); }

}  // namespace ui
