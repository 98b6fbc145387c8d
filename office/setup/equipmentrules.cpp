/*
 * Holds the equipment window's decisions apart from its controls, as functions over
 * EquipmentValues and plain numbers. LoadEquipment copies the stored cells into working values,
 * SettleTab and DrawerChoicesOf prepare them for display, and SaveEquipment stores them. Methods
 * above 6 share one button, so loading folds them to 4 and StoredDrawerMethod unfolds them from
 * the list position on saving. The two steps must stay each other's reverse.
 */
#include "office/setup/equipmentrules.h"

#include <cmath>

#include "common/enums.h"
#include "office/core/settings.h"
#include "platform/runtime/strings.h"

namespace office {

// The position is the method number kept in the settings, so reordering would give stored numbers
// another meaning. The array is static, so the returned reference stays valid.
const std::array<const char*, 23>& DrawerMethodNames() {
    static const std::array<const char*, 23> names = {
        "&No Cash Drawer Connected",
        "&Standard Serial Cash Drawer",
        "Serial Port -- Select &ASCII",
        "&Printer Driven -- Select ASCII",
        "&Unique Cash Drawer Signals",
        "Star or &Citizen Printer (ASCII 7)",
        "&Epson TM Series Printer",
        "ASCII 1,7,7 (ICD Parallel)",
        "ASCII 1,7,7 (Suppressed CR)",
        "ASCII 1,7,7 (ICD Serial  COMx)",
        "ASCII 28 (Star Alternate)",
        "ASCII 1,7,7,10,13 (Ithica Printer)",
        "ASCII 129,128,128 (Generic Driver)",
        "ASCII 129,128,128 (Suppressed CR)",
        "Tilde 1 (Citizen's CBM Receipt Driver)",
        "Tilde 2 (Citizen's CBM Receipt Driver)",
        "ASCII 27,112,0,50,250 (Epson Printer)",
        "ASCII 27,112,0,50,250 (Suppressed CR)",
        "ASCII 130",
        "Open Drawer File (open.txt)",
        "No Sale Receipt (Driver Controls Open)",
        "Epson TM Driver 50ns",
        "Epson TM Driver 250ns",
    };
    return names;
}

// The position is the stored pole type, and its highest, 4, is also the limit in SettleTab.
const std::array<const char*, 5>& PoleTypeNames() {
    static const std::array<const char*, 5> names = {"&No Pole Display Connected", "&Ultimate  (EMAX or PD3000)",
                                                     "&Aedex Standard", "&CD-5220", "C&D-5111"};
    return names;
}

const std::array<const char*, 4>& PoleSettingsEntries() {
    static const std::array<const char*, 4> entries = {"9600,n,8,1", "9600,n,8,2", "4800,n,8,1", "4800,n,8,2"};
    return entries;
}

// The position is stored, not the speed: 9600 is kept as 5.
const std::array<const char*, 6>& DrawerSpeedEntries() {
    static const std::array<const char*, 6> entries = {"110", "300", "1200", "2400", "4800", "9600"};
    return entries;
}

EquipmentValues LoadEquipment(const OfficeState& st) {
    EquipmentValues v;
    v.poleType = st.Settings.cell(SysDefCell::PoleType);
    v.polePort = st.Settings.cell(SysDefCell::PolePort);
    v.loadedMethod = st.Settings.cell(SysDefCell::DrawerType);
    // A stored 12 gives method 4 here, while loadedMethod keeps the 12 for selecting the list
    // entry and for saving.
    v.method = v.loadedMethod > 6 ? kUniqueSignals : v.loadedMethod;
    v.port = st.Settings.cell(SysDefCell::DrawerPort);
    v.ascii = st.Settings.cell(SysDefCell::DrawerAscii);
    v.times = st.Settings.cell(SysDefCell::DrawerTimes);
    v.speed = st.Settings.cell(SysDefCell::DrawerBaud);
    v.line1 = st.MiscText.PoleLine1;
    v.line2 = st.MiscText.PoleLine2;
    return v;
}

int SignalEntryOf(int method) { return method >= kFirstSignal && method <= 22 ? method - kFirstSignal : -1; }

// Method 2 is the only one that needs both a port with its speed and the ASCII boxes; method 1
// uses just the former and method 3 just the latter.
DrawerChoices DrawerChoicesOf(int method) {
    DrawerChoices c{};
    c.option = method >= kFirstSignal ? kUniqueSignals : method;
    c.signalList = method == kUniqueSignals || method >= kFirstSignal;
    c.portAndSpeed = method == 1 || method == 2;
    c.ascii = method == 2 || method == 3;
    return c;
}

// These limits keep the window's array lookups in range: four port buttons on each tab and five
// pole types.
void SettleTab(EquipmentValues& v, int tab) {
    if (tab == 0) {
        if (v.port < 1 || v.port > 4) v.port = 1;
    } else {
        if (v.polePort < 1 || v.polePort > 4) v.polePort = 1;
        if (v.poleType < 0 || v.poleType > 4) v.poleType = 0;
    }
}

// The length is tested on the text as typed, blanks included. Rounding comes before the range
// test, so "0.6" counts as 1 and stays, while "0.4" counts as 0 and becomes "1".
std::string CheckDrawerNumberText(const std::string& text) {
    if (rt::Len(text) > 3 || !rt::IsNumeric(text)) return "1";
    const double v = std::nearbyint(rt::Val(text));
    return v < 1 || v > 255 ? "1" : text;
}

// Does not rely on the earlier check: text that is no number gives 0, and "300" gives 255, so the
// result always fits a byte cell.
int16_t DrawerNumberOf(const std::string& text) {
    const double v = rt::IsNumeric(text) ? std::nearbyint(rt::Val(text)) : 0;
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int16_t>(v);
}

// With a loaded 30, which has no list entry, saving keeps 30 while button 4 stays lit. Picking
// entry 2 stores 9, and lighting button 1 stores 1.
int16_t StoredDrawerMethod(const EquipmentValues& v, int signalChosen) {
    if (v.method != kUniqueSignals) return v.method;
    if (signalChosen >= 0) return static_cast<int16_t>(kFirstSignal + signalChosen);
    return v.loadedMethod > 22 ? v.loadedMethod : 0;
}

void SaveEquipment(OfficeState& st, const EquipmentValues& v, int poleSettingsChosen, int speedChosen,
                   int signalChosen) {
    auto& c = st.Settings.Cells;
    // Cells are single bytes, so a value outside 0 to 255 would wrap.
    const auto set = [&c](int cell, int value) { c[static_cast<size_t>(cell)] = static_cast<uint8_t>(value); };
    set(SysDefCell::PoleType, v.poleType);
    set(SysDefCell::PolePort, v.polePort);
    set(SysDefCell::DrawerType, StoredDrawerMethod(v, signalChosen));
    set(SysDefCell::DrawerPort, v.port);
    set(SysDefCell::DrawerAscii, v.ascii);
    set(SysDefCell::DrawerTimes, v.times);
    // Without this test a -1 for no choice would be stored as 255.
    if (speedChosen >= 0) set(SysDefCell::DrawerBaud, speedChosen);
    st.MiscText.PoleLine1 = v.line1;
    st.MiscText.PoleLine2 = v.line2;
    if (poleSettingsChosen >= 0) set(SysDefCell::PoleSettings, poleSettingsChosen);
    // Comes last so that it works with all the cells set above.
    GetSystemDefaults(st, 1);
}

}  // namespace office
