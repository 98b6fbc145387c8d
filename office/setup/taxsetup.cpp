#include "office/setup/taxsetup.h"

#include <algorithm>
#include <optional>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "common/settingswriters.h"
#include "office/core/settings.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace office {
namespace {

const char* kTag = "  (Sub: InAndOut)";

double Checked(double value, double upper, double upperShown) {
    if (value < 0) return 0;
    if (value > upper) return upperShown;
    return value;
}

double PercentValue(const std::string& text) { return Checked(TaxBoxNumber(text, true).value_or(0), 99.99, 99.75); }
double MinimumValue(const std::string& text) { return Checked(TaxBoxNumber(text, false).value_or(0), 9999.99, 9999.99); }

// The number a box shows, as OK writes it: the number as it stands (a value read from the file is shown,
// and written back, even outside the bounds that leaving the box keeps), within what the item can hold.
// OK has refused a box that holds no number.
float ShownPercent(const std::string& text) {
    return static_cast<float>(std::clamp(TaxBoxNumber(text, true).value_or(0), -double(FLT_MAX), double(FLT_MAX)));
}
Money ShownMinimum(const std::string& text) {
    constexpr double kMost = 900000000000000.0;
    return Money::fromDouble(std::clamp(TaxBoxNumber(text, false).value_or(0), -kMost, kMost));
}

// Puts the default back into each list position its list does not have, among the items read; the
// numbers of those items.
std::vector<int> DefaultOutOfList(TaxTableRecord& t, int itemsRead) {
    const TaxTableRecord d = suite::DefaultTaxTable();
    const struct {
        int item;
        int16_t* value;
        int16_t fallback;
        size_t entries;
    } lists[] = {
        {4, &t.Rounding1, d.Rounding1, kTaxRoundingList.size()}, {5, &t.Rounding2, d.Rounding2, kTaxRoundingList.size()},
        {6, &t.Rounding3, d.Rounding3, kTaxRoundingList.size()}, {7, &t.Method2, d.Method2, kTaxMethod2List.size()},
        {8, &t.Method3, d.Method3, kTaxMethod3List.size()},      {16, &t.On1, d.On1, kTaxOnList.size()},
        {17, &t.On2, d.On2, kTaxOnList.size()},                  {18, &t.On3, d.On3, kTaxOnList.size()},
    };
    std::vector<int> items;
    for (const auto& l : lists) {
        if (l.item > itemsRead || (*l.value >= 0 && static_cast<size_t>(*l.value) < l.entries)) continue;
        *l.value = l.fallback;
        items.push_back(l.item);
    }
    return items;
}

std::string ItemList(const std::vector<int>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += std::to_string(items[i]);
    }
    return out;
}

void ReportPartRead(const OfficeState& st, const std::string& path, const std::string& problem) {
    suite::ReportDamagedFile(path, problem,
                             "The items not read show the tax-file defaults: OK writes what the window shows, "
                             "Cancel leaves the file as it is.",
                             suite::BoxTitle(st));
}

}  // namespace

std::optional<double> TaxBoxNumber(const std::string& text, bool percent) {
    std::string t = rt::Trim(text);
    if (t.empty()) return 0.0;
    // A percent box's numbers are percents already: its "%" is their unit, not a hundredth.
    if (percent && t.back() == '%') t = rt::Trim(t.substr(0, t.size() - 1));
    const std::optional<std::string> number = rt::ReadShownNumber(t);
    if (!number) return std::nullopt;
    return rt::Val(*number);
}

std::string TaxNotANumberText(const std::string& text) { return "\"" + text + "\" is not a number."; }

std::string TaxPercentText(float percent) { return rt::Format(percent, "#0.000"); }
std::string TaxMinimumText(Money minimum) { return rt::Format(minimum, "###0.00"); }

std::string LeavePercent(const std::string& text) {
    if (!TaxBoxNumber(text, true)) {
        ui::MsgBox(TaxNotANumberText(text), ui::vbOKOnly + ui::vbExclamation, "Illegal Numeric Expression");
        return text;
    }
    return TaxPercentText(static_cast<float>(PercentValue(text)));
}

std::string LeaveMinimum(const std::string& text) {
    if (!TaxBoxNumber(text, false)) {
        ui::MsgBox(TaxNotANumberText(text), ui::vbOKOnly + ui::vbExclamation, "Illegal Numeric Expression");
        return text;
    }
    return TaxMinimumText(Money::fromDouble(MinimumValue(text)));
}

std::string SpinPercent(const std::string& text, bool up) {
    const double spun = TaxBoxNumber(text, true).value_or(0) + (up ? 0.25 : -0.25);
    return TaxPercentText(static_cast<float>(Checked(spun, 99.99, 99.75)));
}

std::string SpinMinimum(const std::string& text, bool up) {
    const double spun = TaxBoxNumber(text, false).value_or(0) + (up ? 0.01 : -0.01);
    return TaxMinimumText(Money::fromDouble(Checked(spun, 9999.99, 9999.99)));
}

std::array<bool, 3> DiscountChecks(int16_t set) {
    switch (set) {
        case 1: return {true, false, false};
        case 2: return {false, true, false};
        case 3: return {false, false, true};
        case 4: return {true, true, false};
        case 5: return {true, false, true};
        case 6: return {false, true, true};
        case 7: return {true, true, true};
        default: return {false, false, false};
    }
}

int16_t DiscountTaxSet(const std::array<bool, 3>& c) {
    int16_t set = 0;
    if (c[0]) set = 1;
    if (c[1]) set = 2;
    if (c[2]) set = 3;
    if (c[0] && c[1]) set = 4;
    if (c[0] && c[2]) set = 5;
    if (c[1] && c[2]) set = 6;
    if (c[0] && c[1] && c[2]) set = 7;
    return set;
}

TaxSetupView ViewOfTaxes(const TaxTableRecord& t) {
    TaxSetupView v;
    v.percent = {TaxPercentText(t.Rate1), TaxPercentText(t.Rate2), TaxPercentText(t.Rate3)};
    v.minimum = {TaxMinimumText(t.Limit1), TaxMinimumText(t.Limit2), TaxMinimumText(t.Limit3)};
    v.name = {t.Name1, t.Name2, t.Name3};
    v.rounding = {t.Rounding1, t.Rounding2, t.Rounding3};
    v.on = {t.On1, t.On2, t.On3};
    v.method2 = t.Method2;
    v.method3 = t.Method3;
    v.discount = DiscountChecks(t.DiscountTaxSet);
    return v;
}

TaxTableRecord TaxesOfView(const TaxSetupView& v, const TaxTableRecord& shown) {
    TaxTableRecord t;
    // A box left as the window showed it keeps the value read, not the value as shown (rounded).
    const auto percent = [](const std::string& text, float was) {
        return text == TaxPercentText(was) ? was : ShownPercent(text);
    };
    const auto minimum = [](const std::string& text, Money was) {
        return text == TaxMinimumText(was) ? was : ShownMinimum(text);
    };
    t.Rate1 = percent(v.percent[0], shown.Rate1);
    t.Rate2 = percent(v.percent[1], shown.Rate2);
    t.Rate3 = percent(v.percent[2], shown.Rate3);
    t.Rounding1 = static_cast<int16_t>(v.rounding[0]);
    t.Rounding2 = static_cast<int16_t>(v.rounding[1]);
    t.Rounding3 = static_cast<int16_t>(v.rounding[2]);
    t.Method2 = static_cast<int16_t>(v.method2);
    t.Method3 = static_cast<int16_t>(v.method3);
    t.Name1 = v.name[0];
    t.Name2 = v.name[1];
    t.Name3 = v.name[2];
    t.Limit1 = minimum(v.minimum[0], shown.Limit1);
    t.Limit2 = minimum(v.minimum[1], shown.Limit2);
    t.Limit3 = minimum(v.minimum[2], shown.Limit3);
    t.DiscountTaxSet = DiscountTaxSet(v.discount);
    t.On1 = static_cast<int16_t>(v.on[0]);
    t.On2 = static_cast<int16_t>(v.on[1]);
    t.On3 = static_cast<int16_t>(v.on[2]);
    return t;
}

TaxFileOutcome ReadTaxSetup(OfficeState& st, TaxTableRecord& tax) {
    const std::string path = suite::DataFilePath(st, suite::fn::Tax);
    files::FileTable f;
    const int n = 1;
    TaxTableRecord read = suite::DefaultTaxTable();
    int itemsRead = 0;
    bool complete = true;
    try {
        files::OpenOptions o;
        o.share = files::Share::Exclusive;
        if (suite::RetryFileStatement(st, OfficeRetryLimits(st), kTag,
                                      [&] { f.Open(path, files::Mode::Input, n, o); }) ==
            suite::RetryOutcome::Cancelled) {
            f.CloseAll();
            return TaxFileOutcome::Cancelled;
        }
        suite::ReadTaxItems(f, n, read, itemsRead);
        f.Close(n);
    } catch (const rt::RuntimeError&) {
        // The items from the one that failed on keep their defaults. The tax-file test, which runs first,
        // has reported the damaged file by that item's number.
        f.CloseAll();
        complete = false;
    }
    const std::vector<int> outOfList = DefaultOutOfList(read, itemsRead);
    tax = read;
    if (outOfList.empty()) return complete ? TaxFileOutcome::Done : TaxFileOutcome::Partly;
    ReportPartRead(st, path,
                   (outOfList.size() == 1 ? "item " : "items ") + ItemList(outOfList) +
                       (outOfList.size() == 1 ? " holds a position its list does not have"
                                              : " hold positions their lists do not have"));
    return TaxFileOutcome::Partly;
}

namespace {

// The items of `now` that differ from `shown` put over `onDisk`.
TaxTableRecord MergedTaxes(const TaxTableRecord& shown, const TaxTableRecord& now, TaxTableRecord onDisk) {
    const auto merge = [](const auto& was, const auto& is, auto& disk) {
        if (!(is == was)) disk = is;
    };
    merge(shown.Rate1, now.Rate1, onDisk.Rate1);
    merge(shown.Rate2, now.Rate2, onDisk.Rate2);
    merge(shown.Rate3, now.Rate3, onDisk.Rate3);
    merge(shown.Rounding1, now.Rounding1, onDisk.Rounding1);
    merge(shown.Rounding2, now.Rounding2, onDisk.Rounding2);
    merge(shown.Rounding3, now.Rounding3, onDisk.Rounding3);
    merge(shown.Method2, now.Method2, onDisk.Method2);
    merge(shown.Method3, now.Method3, onDisk.Method3);
    merge(shown.Name1, now.Name1, onDisk.Name1);
    merge(shown.Name2, now.Name2, onDisk.Name2);
    merge(shown.Name3, now.Name3, onDisk.Name3);
    merge(shown.Limit1, now.Limit1, onDisk.Limit1);
    merge(shown.Limit2, now.Limit2, onDisk.Limit2);
    merge(shown.Limit3, now.Limit3, onDisk.Limit3);
    merge(shown.DiscountTaxSet, now.DiscountTaxSet, onDisk.DiscountTaxSet);
    merge(shown.On1, now.On1, onDisk.On1);
    merge(shown.On2, now.On2, onDisk.On2);
    merge(shown.On3, now.On3, onDisk.On3);
    return onDisk;
}

}  // namespace

TaxFileOutcome WriteTaxSetup(OfficeState& st, const TaxTableRecord& tax, const TaxTableRecord* shown) {
    const std::string path = suite::DataFilePath(st, suite::fn::Tax);
    // Read again as it stands, under the hold the new file is put in place under: only what the user
    // changed goes over it. A file that does not read whole is reported and left as it is (a save never
    // takes the defaults the window shows for what it could not read for the store's taxes); a missing or
    // empty one is laid with what the window shows, and so is one that holds a list position its list
    // lacks (reported when the window read it).
    const auto edit = [&](const std::string& old) {
        if (old.empty()) return suite::TaxFileBytes(tax);
        TaxTableRecord disk = suite::TaxFileOf(old);
        if (!shown || !DefaultOutOfList(disk, 18).empty()) return suite::TaxFileBytes(tax);
        return suite::TaxFileBytes(MergedTaxes(*shown, tax, disk));
    };
    const suite::RetryLimits limits = OfficeRetryLimits(st);
    switch (suite::UpdateTextFile(st, &limits, path, files::Share::Exclusive, kTag, edit,
                                  suite::BoxTitle(st), "The taxes were not saved.")) {
        case suite::WriteOutcome::Written: return TaxFileOutcome::Done;
        case suite::WriteOutcome::Cancelled: return TaxFileOutcome::Cancelled;
        default: return TaxFileOutcome::Failed;
    }
}

}  // namespace office
