/*
 * Turns a caption into Code 39 bar and space widths and hands them to the printer. Draw passes on
 * what Item builds, and Item takes the widths from Code39Elements and converts the position and
 * size to twips. A caption that cannot be encoded yields an empty width list instead of an error.
 */
#include "labels/barcode.h"

#include <array>
#include <cmath>

namespace labels {
namespace {

struct Code39Char {
    char c;
    const char* pattern;  // nine elements, bar first: '1' wide, '0' narrow
};

// ISO/IEC 16388, table 1: the 43 data characters and the start/stop character.
constexpr std::array<Code39Char, 44> kCode39Table = {{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
}};

constexpr int kNarrow = 1;
constexpr int kWide = 3;

// Gives nullptr for a character outside the table; Code39Encodable relies on this to refuse a
// text.
const char* PatternOf(char c) {
    for (const Code39Char& e : kCode39Table)
        if (e.c == c) return e.pattern;
    return nullptr;
}

void Append(std::vector<int>& out, const char* pattern) {
    // Nine is odd, so a character both starts and ends with a bar. One space must therefore follow
    // before the next character, or the alternation of bars and spaces would break.
    for (int i = 0; i < 9; ++i) out.push_back(pattern[i] == '1' ? kWide : kNarrow);
}

}  // namespace

bool Code39Encodable(std::string_view text) {
    if (text.empty()) return false;
    // "*" is in the table but is refused as data, because a scanner would take it for the stop
    // character.
    for (char c : text)
        if (c == '*' || PatternOf(c) == nullptr) return false;
    return true;
}

std::vector<int> Code39Elements(std::string_view text) {
    std::vector<int> out;
    // Past this check PatternOf cannot return nullptr for the characters of the text, which Append
    // needs.
    if (!Code39Encodable(text)) return out;
    const char* startStop = PatternOf('*');
    Append(out, startStop);
    for (char c : text) {
        out.push_back(kNarrow);  // the space between characters
        Append(out, PatternOf(c));
    }
    // The last gap, before the stop character. A text of n characters gives 10n + 19 elements: "A"
    // has three patterns of 9 and two gaps, 29 in all.
    out.push_back(kNarrow);
    Append(out, startStop);
    return out;
}

std::string Code39ReadableText(std::string_view caption) {
    if (!Code39Encodable(caption)) return std::string(caption);
    return "*" + std::string(caption) + "*";
}

void Barcod::SetNumber(int number, double value) {
    switch (number) {
        // The cast drops a fraction, so 2.9 is stored as 2. The position and size below keep
        // theirs.
        case 2: size_ = static_cast<int32_t>(value); break;
        case 3: direction_ = static_cast<int32_t>(value); break;
        case 6: height_ = value; break;
        case 7: left_ = value; break;
        case 8: scaleMode_ = static_cast<int32_t>(value); break;
        case 9: top_ = value; break;
        case 10: width_ = value; break;
        case 11: symbology_ = static_cast<int32_t>(value); break;
        default: break;
    }
}

int32_t Barcod::Number(int number) const {
    // nearbyint rounds a half to the even number.
    switch (number) {
        case 2: return size_;
        case 3: return direction_;
        // With the default rounding mode 2.5 reads back as 2 and 3.5 as 4. The stored value is
        // unchanged, and Item uses it with its fraction.
        case 6: return static_cast<int32_t>(std::nearbyint(height_));
        case 7: return static_cast<int32_t>(std::nearbyint(left_));
        case 8: return scaleMode_;
        case 9: return static_cast<int32_t>(std::nearbyint(top_));
        case 10: return static_cast<int32_t>(std::nearbyint(width_));
        case 11: return symbology_;
        default: return 0;
    }
}

// Based on 1440 twips to the inch, so 25.4 millimetres give 1440. The conversion happens when the
// item is built, so a change of scale mode reinterprets edges and sizes already set.
double Barcod::Twips(double value) const {
    switch (scaleMode_) {
        case 2: return value * 20.0;          // points
        case 3: return value * 15.0;          // pixels
        case 5: return value * 1440.0;        // inches
        case 6: return value * 1440.0 / 25.4; // millimetres
        case 7: return value * 1440.0 / 2.54; // centimetres
        default: return value;                // twips
    }
}

prn::BarCodeItem Barcod::Item() const {
    prn::BarCodeItem item;
    item.x = Twips(left_);
    item.y = Twips(top_);
    item.width = Twips(width_);
    item.height = Twips(height_);
    // A direction outside 0 to 3 is drawn as 0, left to right.
    item.direction = direction_ >= 0 && direction_ <= 3 ? direction_ : 0;
    item.data = Caption;
    // Empty when the caption has no symbol, although `data` still carries the caption.
    item.elements = Code39Elements(Caption);
    return item;
}

void Barcod::Draw(prn::Printer& printer) const { printer.DrawBarCode(Item()); }

}  // namespace labels
