// The bar-code control Barcod and its symbol. The program reaches the control through its caption, its
// back colour and visibility, and numbered properties:
//
//   2  size setting (0, 1 or 2; no visible effect)      7  left edge (read back as a whole number)
//   3  direction: 0 left to right, 1 right to left,     8  scale mode of 6, 7, 9 and 10 (1 twips)
//      2 top to bottom, 3 bottom to top                  9  top edge (read back as a whole number)
//   4  read: the readable text of the caption           10  width
//   5  given the printer: draws the symbol on its page  11  symbology (3 Code 39, "Code 3 of 9")
//   6  height (read back as a whole number)
//
//   Barcod bc;
//   bc.Caption = "ABC-123";
//   bc.SetNumber(7, 400); bc.SetNumber(9, 760); bc.SetNumber(10, 2304); bc.SetNumber(6, 290);
//   bc.Draw(printer);                               // number 5: the bars are on the page
//   printer.SetCurrentY(bc.Number(9) + bc.Number(6)); printer.Print(bc.ReadableText());
//
// The symbol is Code 39 to ISO/IEC 16388: a start and a stop character "*" round the data, a narrow
// space between characters, wide elements three times the narrow ones, no check character. Code 39
// encodes 0-9, A-Z, the blank and - . $ / + %; a caption holding anything else (a lower-case letter,
// "#", any other character) or an empty caption has no symbol: it draws no bars, so a printed code never
// reads as anything but its caption, and a print never fails on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/printer.h"

namespace labels {

// Whether Code 39 encodes the text: not empty, and every character one of 0-9, A-Z, blank, - . $ / + %.
bool Code39Encodable(std::string_view text);

// The symbol of `text` as element widths in modules, bars and spaces alternating from the start
// character's first bar to the stop character's last (narrow 1, wide 3, a 1-module space between
// characters); empty when Code 39 cannot encode the text.
std::vector<int> Code39Elements(std::string_view text);

// Number 4: the text a person reads under the bars: the caption between the start and stop characters
// ("*ABC-123*") when it has a symbol; otherwise the caption as it is.
std::string Code39ReadableText(std::string_view caption);

class Barcod {
public:
    std::string Caption;             // the data to encode
    uint32_t BackColor = 0xFFFFFF;   // the preview's colour (red + 256 green + 65536 blue)
    bool Visible = true;

    // Numbers 2, 3, 6 to 11. Number 4 is ReadableText, number 5 Draw. Others are kept and read back.
    void SetNumber(int number, double value);
    // Numbers 6, 7 and 9 read back as whole numbers (a half to the even number); the others as set.
    int32_t Number(int number) const;
    std::string ReadableText() const { return Code39ReadableText(Caption); }
    // Number 5: draws the symbol of the caption on the printer's page, in the rectangle of numbers 7, 9,
    // 10 and 6 (in the units of number 8), in the direction of number 3. A caption without a symbol
    // draws no bars.
    void Draw(prn::Printer& printer) const;
    // The item Draw hands the printer, in twips.
    prn::BarCodeItem Item() const;

private:
    double Twips(double value) const;

    int32_t size_ = 0;
    int32_t direction_ = 0;
    double height_ = 0, left_ = 0, top_ = 0, width_ = 0;
    int32_t scaleMode_ = 1;
    int32_t symbology_ = 3;
};

}  // namespace labels
