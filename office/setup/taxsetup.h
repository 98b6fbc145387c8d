// What the tax setup window does besides showing its controls: the texts of its lists, the checks of its
// percent and minimum boxes and their spin buttons, the discount check boxes' coding, and the reading
// and writing of tax.tvy. The window (office/setup/taxform.h) keeps the values only in its controls.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>

#include "office/core/state.h"

namespace office {

inline constexpr std::array<const char*, 3> kTaxRoundingList = {"Round .5 and above up", "Round up", "Round down"};
inline constexpr std::array<const char*, 2> kTaxOnList = {"OFF", "ON  (Apply Tax)"};
inline constexpr std::array<const char*, 2> kTaxMethod2List = {"Apply to Total Only", "Apply to Total  + Tax 1"};
inline constexpr std::array<const char*, 3> kTaxMethod3List = {"Apply to Total Only", "Apply to Total + Tax 1",
                                                               "To Total + Tax 1 + Tax 2"};

// A percent as its box shows it ("#0.000", single precision) and a minimum ("###0.00", fixed point).
std::string TaxPercentText(float percent);
std::string TaxMinimumText(Money minimum);

// The text a percent box shows once left: below 0 it is 0, above 99.99 it is 99.75, then "#0.000" of its
// number (TaxBoxNumber); a text that is no number is said ("\"abc\" is not a number.") and left as typed.
std::string LeavePercent(const std::string& text);
// The same for a minimum box: 0 to 9999.99, shown "###0.00".
std::string LeaveMinimum(const std::string& text);
// A spin button's step (0.25 for a percent, 0.01 for a minimum) added to or taken from the leading
// number of the text in double precision, then the leave check; the result is not snapped to the step.
std::string SpinPercent(const std::string& text, bool up);
std::string SpinMinimum(const std::string& text, bool up);

// The three "Apply tax ... to discounts" boxes from item 15 (0 none ... 7 all three; any other value
// none) and back.
std::array<bool, 3> DiscountChecks(int16_t discountTaxSet);
int16_t DiscountTaxSet(const std::array<bool, 3>& checks);

// What the window's controls hold, tax by tax (index 0 is tax one): list positions and box texts.
struct TaxSetupView {
    std::array<std::string, 3> percent, minimum, name;
    std::array<int, 3> rounding{}, on{};
    int method2 = 0, method3 = 0;
    std::array<bool, 3> discount{};
    bool operator==(const TaxSetupView&) const = default;
};
TaxSetupView ViewOfTaxes(const TaxTableRecord& tax);
// The items the controls give: each number its box's number (TaxBoxNumber), except that a box still
// showing the text `shown` gave it keeps `shown`'s value (the file's own, not as rounded for the box).
TaxTableRecord TaxesOfView(const TaxSetupView& view, const TaxTableRecord& shown = {});
// A percent or minimum box's number, read as the window shows numbers (rt::ReadShownNumber; a percent
// box's "%" after it is its unit); a blank box is 0; nothing when the text is no number.
std::optional<double> TaxBoxNumber(const std::string& text, bool percent);
// "\"<text>\" is not a number."
std::string TaxNotANumberText(const std::string& text);

enum class TaxFileOutcome {
    Done,       // read or written whole
    Partly,     // read: some items could not be read (reported); they hold the tax-file defaults
    Cancelled,  // the file stayed held by another station and the box was answered Cancel
    Failed,     // written: the file could not be replaced (reported); it keeps what it held
};

// Reads tax.tvy (held exclusively, the office's lock retry, "  (Sub: InAndOut)") into `tax`. An item
// that is missing or not of its kind takes the tax-file defaults with every item after it (the tax-file
// test, run first, has reported it by its number); a list position that its list does not have is
// reported by its item's number and that item takes its default.
TaxFileOutcome ReadTaxSetup(OfficeState& st, TaxTableRecord& tax);
// Replaces tax.tvy whole with the 18 items (under the same lock retry); a failure is reported and the
// file keeps what it held. The file is read again under the hold the new one is put in place under: one
// that holds bytes but does not give its 18 items is reported as damaged and left as it is (Failed),
// never written over with defaults; a missing or empty one is laid with `tax`. With `shown` (the items as
// the window showed them when it loaded), only the items that differ from `shown` go over what the file
// holds, so that a change another station saved while the window was open stays; a file whose list
// positions its lists lack (reported when the window read it) is replaced with `tax` whole.
TaxFileOutcome WriteTaxSetup(OfficeState& st, const TaxTableRecord& tax, const TaxTableRecord* shown = nullptr);

}  // namespace office
