// The page of a label page editor and the rules of its boxes, for the two sheet sizes: 30 labels
// (3 by 10, the editor Form1) and 80 labels (4 by 20, the editor Form80, which also keeps a price per
// label). Everything here is plain data and text rules; the editor's steps are in pageeditor.h and the
// printing of a sheet in sheetprint.h.
//
//   LabelPage page(labels::Sheet::Up80);
//   page.Labels[0].Code = "ABC-123";
//   labels::QuantityEntry q = labels::QuantityBoxRule("200", page.Layout().labels);   // "80", 80
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace labels {

enum class Sheet { Up30, Up80 };

// What differs between the two sheet sizes.
struct SheetLayout {
    Sheet sheet;
    int labels;                    // 30 or 80
    int columns;                   // 3 or 4
    bool hasPrice;                 // 80-up sheets keep a price per label
    int16_t printMedia;            // LabelState.PrintMedia of the sheet: 1 or 4
    const char* windowName;        // "Form1" or "Form80"
    const char* endOfPageQuestion; // " You have reached the 30th label, do you want to Print?"
    const char* lastCaption;       // "Label 30": the last label stored through the end-of-page question
    const char* defaultQuantityPrompt;
    const char* printMethod;       // "Print30labels": names the sheet in the print error's text
};
const SheetLayout& LayoutOf(Sheet sheet);

// One label of a page (and one prepared slot of automatic printing).
struct PageLabel {
    std::string Code;          // what the bar code encodes
    std::string ReadableText;  // the preview control's readable text when the label was stored
    std::string TopLine;       // printed above the bars
    std::string Price;         // 80-up sheets: the price as typed
};

// The page in memory of an editor; lives as long as the editor window.
struct LabelPage {
    explicit LabelPage(Sheet sheet);
    const SheetLayout& Layout() const { return *layout_; }

    std::vector<PageLabel> Labels;   // 30 or 80
    int16_t CurrentLabel = 0;        // 0-based; the window shows it plus 1
    int16_t AddQuantity = 1;         // the labels the next Add fills from CurrentLabel on
    bool Changed = false;            // a label that is not blank was stored since the last open or save
    bool PageOpen = false;           // begun with New or Open and not closed since
    std::string FileName;            // the page file last opened or saved; empty for an untitled page
    std::string PriceMask;           // 80-up sheets: "$######0.00" or "######0.00"
    int16_t CodeChanges = 0;         // changes of the code box's text since it was last empty

    // Code and top line both empty, as they stand (the Add's test).
    bool Blank(int i) const;
    // The same after trimming blanks (the refill's and the file reader's test).
    bool BlankTrimmed(int i) const;

private:
    const SheetLayout* layout_;
};

inline constexpr const char* kBlankCaption = "Label";
inline constexpr const char* kPriceMaskDollar = "$######0.00";
inline constexpr const char* kPriceMaskPlain = "######0.00";

// "Label" with the label's number in the signed number form: "Label  1", "Label  80".
std::string NumberedCaption(int index);

// Leaving the quantity box: the text it then shows and the quantity it gives. Above the sheet's count
// the count, below 1 "1"; the value rounded to a whole number, a half to the even one.
struct QuantityEntry {
    std::string boxText;
    int16_t quantity;
};
QuantityEntry QuantityBoxRule(const std::string& text, int labels);

// The answer of the default-quantity box: a number that rounds to 1 to the sheet's count, or nothing.
std::optional<int16_t> DefaultQuantityAnswer(const std::string& answer, int labels);

// The preview of the top line: its font size by length in characters (up to 22: 11 points, 23 to 27:
// 9.75, 28 to 37: 8, 38 on: 6) and its first 48 characters.
double TopLinePreviewPoints(const std::string& topLine);
std::string TopLinePreviewText(const std::string& topLine);

// A price read as a number in every form the program shows one (the price a product look-up puts in the
// box with its dollar sign, thousands, a negative in parentheses or with a sign): its plain text. Nothing
// for any other text (a percent sign included).
std::optional<std::string> PriceNumber(const std::string& price);
// The price line of the preview (and of the printed label): the price's number through the mask when it
// reads as one, else as typed.
std::string PricePreview(const std::string& price, const std::string& mask);
// Whether the price box may be left with this text: empty, or a price that reads as a number.
bool PriceAccepted(const std::string& price);

// Which labels the next Add fills: from CurrentLabel on, AddQuantity of them, as far as the page reaches.
bool InAddRange(const LabelPage& page, int index);

}  // namespace labels
