/*
 * Holds the fixed data of the two label sheets and the rules that turn typed text into quantities,
 * captions, previews and prices. A LabelPage points to one of two constant layouts, which decides
 * the length of its label list and its first price mask. The other functions take text or a page
 * and return a result, leaving boxes, messages and stored state to their callers.
 */
#include "labels/labelpage.h"

#include <cmath>
#include <exception>

#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"

namespace labels {
namespace {

// The values reach SheetLayout's fields by position, so a field added or moved there has to be
// matched in both tables.
constexpr SheetLayout kUp30{Sheet::Up30,
                            30,
                            3,
                            false,
                            1,
                            "Form1",
                            " You have reached the 30th label, do you want to Print?",
                            "Label 30",
                            "Enter Default Label Quantity (30 or Less):",
                            "Print30labels"};
constexpr SheetLayout kUp80{Sheet::Up80,
                            80,
                            4,
                            true,
                            4,
                            "Form80",
                            " You have reached the 80th label, do you want to Print?",
                            "Label 80",
                            "Enter Default Label Quantity (80 or Less):",
                            "Print80labels"};

}  // namespace

// Both layouts live as long as the program, so the pointer a LabelPage keeps stays valid.
const SheetLayout& LayoutOf(Sheet sheet) { return sheet == Sheet::Up30 ? kUp30 : kUp80; }

LabelPage::LabelPage(Sheet sheet) : layout_(&LayoutOf(sheet)) {
    Labels.resize(static_cast<size_t>(layout_->labels));
    PriceMask = layout_->hasPrice ? kPriceMaskDollar : "";
}

bool LabelPage::Blank(int i) const {
    const PageLabel& l = Labels.at(static_cast<size_t>(i));
    return l.Code.empty() && l.TopLine.empty();
}

bool LabelPage::BlankTrimmed(int i) const {
    const PageLabel& l = Labels.at(static_cast<size_t>(i));
    return rt::Trim(l.Code).empty() && rt::Trim(l.TopLine).empty();
}

std::string NumberedCaption(int index) { return "Label " + rt::Str(index + 1); }

// On a 30-label sheet "200" becomes "30" and gives 30, and "0" becomes "1"; "2.5" stays in the box
// as typed and gives 2.
QuantityEntry QuantityBoxRule(const std::string& text, int labels) {
    QuantityEntry e{text, 1};
    double v = 0;
    try {
        v = rt::Val(text);
    } catch (const std::exception&) {
        v = labels + 1.0;  // a number beyond any range is above the sheet's count
    }
    if (v > labels) {
        e.boxText = std::to_string(labels);
    } else if (v < 1) {
        e.boxText = "1";
    }
    // Reading the box text again ties the quantity to what the box shows, now between 1 and the
    // sheet's count.
    e.quantity = rt::CInt(rt::Val(e.boxText));
    return e;
}

std::optional<int16_t> DefaultQuantityAnswer(const std::string& answer, int labels) {
    // Read as a number (a word reads as 0), rounded as a whole number is (a half to the even one)
    // before the range is looked at.
    double v = 0;
    try {
        // On a 30-label sheet 30.5 rounds to 30 and is taken, while 0.5 rounds to 0 and is
        // refused.
        v = std::nearbyint(rt::Val(answer));
    } catch (const std::exception&) {
        return std::nullopt;  // beyond any number
    }
    if (v < 1 || v > labels) return std::nullopt;
    return static_cast<int16_t>(v);
}

double TopLinePreviewPoints(const std::string& topLine) {
    const int64_t n = rt::Len(topLine);
    if (n <= 22) return 11;
    if (n <= 27) return 9.75;
    if (n <= 37) return 8;
    return 6;
}

std::string TopLinePreviewText(const std::string& topLine) { return rt::Left(topLine, 48); }

std::optional<std::string> PriceNumber(const std::string& price) {
    // Tested ahead of the reader, so "5%" never counts as a price.
    if (price.find('%') != std::string::npos) return std::nullopt;
    return rt::ReadShownNumber(price);
}

std::string PricePreview(const std::string& price, const std::string& mask) {
    const std::optional<std::string> number = PriceNumber(price);
    if (!number) return price;
    return rt::Format(*number, mask);
}

// The optional counts as true when it holds any number, zero included.
bool PriceAccepted(const std::string& price) { return price.empty() || PriceNumber(price); }

// With CurrentLabel 28 and AddQuantity 5 the range is 28 to 32, of which a 30-label page has 28
// and 29.
bool InAddRange(const LabelPage& page, int index) {
    return index >= page.CurrentLabel && index < page.CurrentLabel + page.AddQuantity;
}

}  // namespace labels
