/*
 * Holds the tables behind the two preference windows and the rules for editing them on working
 * copies. BeginPreferences fills PrefsEdit and Settings.EditCells from the shared values, the two
 * checks turn a box's text into a value or refuse it, PreferencesChanged compares the copies with
 * the shared values, and SavePreferences puts the copies back and then calls the writers. The
 * transaction number has no second copy: Numbering is edited in place, so the text that
 * BeginPreferences returned must be handed to both later calls as the point of comparison.
 */
#include "office/setup/sysprefsrules.h"

#include <cmath>
#include <cstdio>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "office/core/settings.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"

namespace office {

const std::array<PrefOption, 28>& PrefOptions() {
    // Table order is not cell order, so the cell must be taken from the entry: index 21 edits cell
    // 30, between entries for cells 38 and 39. A cell has to lie within 1 to 50, the range that is
    // copied, compared and saved.
    static const std::array<PrefOption, 28> options = {{
        {"Use food stamps", 2},
        {"Don't allow negative quantities", 4},
        {"Don't show dollar signs", 5},
        {"Don't prompt before deleting", 8},
        {"Need to press ENTER after EXACT CASH", 9},
        {"Need to press ENTER after EXACT CHECK", 10},
        {"Notify when inventory quantity equals zero", 12},
        {"Food stamps default to exact qualified", 13},
        {"Record detailed customer history info", 17},
        {"Don't record life sales data", 18},
        {"Remove sales returns from commissions", 19},
        {"Require cashier identification", 20},
        {"Always select customer price", 21},
        {"Zero for customer price if indicated", 22},
        {"Use customer credit limit option", 32},
        {"Nontaxable not changed by customer tax", 33},
        {"Record activity in audit log", 34},
        {"Track consignment sales", 35},
        {"Don't warn to close previous day's sales ", 36},
        {"Automatic lock between transactions", 37},
        {"Don't require customer ID when tax exempt", 38},
        {"Sort product info alphabetically", 30},
        {"Include Month Totals on Sales Report", 39},
        {"Don't Use Average Cost", 15},
        {"Open Drawer only with Cash Transactions", 45},
        {"Try SKU after not finding a Product Code", 46},
        {"Record data for QuickBooks import files", 48},
        {"Separate tender accounts in QuickBooks", 49},
    }};
    return options;
}

const std::array<PrefList, 7>& PrefLists() {
    // Declared before the lists because F11 and F12 both copy it. The stored value is the
    // position, so "$5.00" is kept as 2.
    static const std::vector<const char*> tenderKeys = {"OFF", "$1.00", "$5.00", "$10.00", "$20.00", "$50.00",
                                                        "$100.00"};
    // The order of the entries is part of the stored format: for quantities 0 means two decimals,
    // 1 none and 2 one. Moving an entry would change the meaning of cells already saved.
    static const std::array<PrefList, 7> lists = {{
        {"On-The-Fly Default Tax Code:", 31,
         {"0-Nontaxable", "1-Tax 1", "2-Tax 2", "3-Tax 3", "4-Tax 1 & Tax 2", "5-Tax 1 & Tax 3", "6-Tax 2 & Tax 3",
          "7-Tax 1, Tax 2, & Tax 3"}},
        {"Default Product Lookup:", 1, {"Product Code", "Description", "SKU", "Open Indexed"}},
        {"Decimal Places In Quantity:", 3, {"Two Decimal Places", "No Decimal Places", "One Decimal Place"}},
        {"Identify Customer:", 11, {"Cashier's Decision", "Always Require", "Always Remind"}},
        {"Tender F11:", 43, tenderKeys},
        {"Tender F12:", 44, tenderKeys},
        {"Show Charge Screen:", 47,
         {"With All User Defined", "With User Defined 1 Only", "With User Defined 1 & 2", "With No User Defined"}},
    }};
    return lists;
}

// The sign is tested before the cast, since a negative value would turn into a huge size_t. With
// four entries, 3 gives 3, while 4 gives -1, which a combo box takes as no selection.
int ListEntryOf(int value, size_t entries) { return value >= 0 && static_cast<size_t>(value) < entries ? value : -1; }

// Counterpart of ListEntryOf: a cell holding 9 under a four-entry list shows as -1, and that -1
// brings back the 9 here.
uint8_t ListValueOf(int chosen, uint8_t cellValue) { return chosen >= 0 ? static_cast<uint8_t>(chosen) : cellValue; }

const std::array<const char*, 11>& PrefTextLabels() {
    static const std::array<const char*, 11> labels = {
        "Customer Open1 Caption:", "Customer Open2 Caption:", "User Defined Tender 1:", "User Defined Tender 2:",
        "User Defined Tender 3:",  "Common City:",            "Common State:",          "Common Zip:",
        "QB Tax1 Vendor:",         "QB Tax2 Vendor:",         "QB Tax3 Vendor:"};
    return labels;
}

// The pointers lead into the caller's record, so writing through them edits it, and they last only
// as long as it does. The order has to match PrefTextLabels and SharedTexts, which are paired with
// it by index alone.
std::array<std::string*, 11> PrefTexts(PrefsEditRecord& p) {
    return {&p.OpenText1Caption, &p.OpenText2Caption, &p.UserTender1, &p.UserTender2, &p.UserTender3, &p.CommonCity,
            &p.CommonState,      &p.CommonZip,        &p.Tax1Vendor,  &p.Tax2Vendor,  &p.Tax3Vendor};
}

namespace {

// The shared values that PrefsEdit copies, in PrefTexts order (S: OfficeState, const or not).
template <typename S>
auto SharedTexts(S& st) {
    // The references take on the constness of S, so PreferencesChanged can read through a const
    // state while CopyPreferences writes through the same list.
    auto& m = st.MiscText;
    auto& q = st.QBVendorNames;
    return std::array{&m.OpenText1Caption, &m.OpenText2Caption, &m.UserTender1, &m.UserTender2,
                      &m.UserTender3,      &m.CommonCity,       &m.CommonState, &m.CommonZip,
                      &q.Tax1Vendor,       &q.Tax2Vendor,       &q.Tax3Vendor};
}

// The working copies (PrefsEdit, Settings.EditCells 1 to 50) taken from the shared values, or put back.
enum class Copy { ToWorking, ToShared };
// One routine serves both directions, so loading and saving cannot cover different fields. A
// preference added here must also be added to PreferencesChanged, or "&Cancel" will not notice its
// edit.
void CopyPreferences(OfficeState& st, Copy way) {
    const auto copy = [way](auto& shared, auto& working) {
        if (way == Copy::ToWorking) working = shared; else shared = working;
    };
    copy(st.MiscText.DrawerCash, st.PrefsEdit.DrawerCash);
    copy(st.MiscText.NewCustomerCredit, st.PrefsEdit.NewCustomerCredit);
    const auto shared = SharedTexts(st);
    const auto edit = PrefTexts(st.PrefsEdit);
    for (size_t i = 0; i < edit.size(); ++i) copy(*shared[i], *edit[i]);
    // Cells count from 1, and index 0 is left alone. All fifty are copied, including those that no
    // option or list edits.
    for (size_t n = 1; n <= 50; ++n) copy(st.Settings.Cells[n], st.Settings.EditCells[n]);
}

}  // namespace

std::string BeginPreferences(OfficeState& st) {
    CopyPreferences(st, Copy::ToWorking);
    // Must come before the return: the text handed back is the baseline, and one taken before the
    // counters were read could pass for an edit.
    FromDisk(st);
    return st.Numbering.NumberText;
}

std::optional<AmountEntry> CheckAmountText(const OfficeState& st, const std::string& text, Money held) {
    const std::string shown = rt::Format(held, st.Station.MoneyFormat);
    // Compared as text before anything is parsed, so an untouched box is accepted even when the
    // held amount lies outside the range tested below.
    if (text == shown) return AmountEntry{shown, held};
    const std::optional<Money> value = suite::ShownAmountOf(text);
    // The upper bound is in cents: 999999999 is 9999999.99. Both ends are allowed.
    if (!value || *value < Money() || Money::fromCents(999999999) < *value) return std::nullopt;
    return AmountEntry{rt::Format(*value, st.Station.MoneyFormat), *value};
}

std::string AmountRefusedText(const std::string& typed, const std::string& label, const std::string& kept) {
    return "\"" + typed + "\" is not an amount from 0.00 to 9999999.99, so " + label + " stays " + kept + ".";
}

std::optional<std::string> CheckNumberText(OfficeState& st, const std::string& text) {
    // An untouched box returns before the range test, so a number outside 1 to 999999 that was
    // already there raises no message.
    if (text == st.Numbering.NumberText) return text;
    const std::optional<std::string> number = rt::ReadShownNumber(text);
    // The percent sign is refused separately, so that an entry such as 50% cannot become a
    // transaction number.
    if (!number || text.find('%') != std::string::npos) return std::nullopt;
    const double v = rt::Val(*number);
    // Written as a negated range so that a NaN is refused too. The test precedes the rounding: 0.9
    // is refused although it would round to 1.
    if (!(v >= 1 && v <= 999999)) return std::nullopt;
    // In the default rounding mode nearbyint takes halves to the even number, so 2.5 gives 2 and
    // 3.5 gives 4; lround then only converts to an integer.
    const long whole = std::lround(std::nearbyint(v));
    // 123456 gives Block 123 and Sequence 456, and 42 gives 0 and 42. Neither part can exceed 999,
    // so both fit an int16_t.
    st.Numbering.Block = static_cast<int16_t>(whole / 1000);
    st.Numbering.Sequence = static_cast<int16_t>(whole % 1000);
    TransNumberText(st);
    return st.Numbering.NumberText;
}

std::string NumberRefusedText(const std::string& typed, const std::string& kept) {
    return "\"" + typed + "\" is not a number from 1 to 999999, so the last transaction number stays " + kept + ".";
}

bool PreferencesChanged(const OfficeState& st, const std::string& numberAtLoad) {
    for (int n = 1; n <= 50; ++n)
        if (st.Settings.EditCells[static_cast<size_t>(n)] != st.Settings.Cells[static_cast<size_t>(n)]) return true;
    if (st.PrefsEdit.DrawerCash != st.MiscText.DrawerCash) return true;
    if (st.PrefsEdit.NewCustomerCredit != st.MiscText.NewCustomerCredit) return true;
    // PrefTexts needs a record it may modify and the state is const here, so a copy is compared.
    PrefsEditRecord edited = st.PrefsEdit;
    const auto shared = SharedTexts(st);
    const auto edit = PrefTexts(edited);
    for (size_t i = 0; i < edit.size(); ++i)
        if (*edit[i] != *shared[i]) return true;
    // Compared by text, so a number that was changed and then changed back does not count as a
    // change.
    return st.Numbering.NumberText != numberAtLoad;
}

void SavePreferences(OfficeState& st, const std::string& numberAtLoad) {
    // The shared values must be current before the writers run, since these are handed only the
    // state and not the edits.
    CopyPreferences(st, Copy::ToShared);
    // With an untouched number this call is skipped, so counters read at loading are not put back
    // over the file.
    if (st.Numbering.NumberText != numberAtLoad) ToandFrompdata(st);
    GetSystemDefaults(st, 1);
    OutMiscInfo(st);
    OutQBVendor(st);
}

}  // namespace office
