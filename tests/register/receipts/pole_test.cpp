/*
 * Checks the strings sent to the pole displays, the customer display refresh tied to them, the
 * port settings texts and the choice of receipt printer. PoleWrites turns the register state, a
 * message kind and an amount into a list of writes without needing a port, so the table can
 * compare them byte for byte. The PoleType cell picks the model and MoneyFormat shapes the amount.
 * PoleWrites can also change the state it is given, which matters when one state serves several
 * calls.
 */
#include <gtest/gtest.h>

#include "platform/print/recording.h"
#include "platform/ui/testing.h"
#include "register/receipts/pole.h"
#include "register/receipts/printerselect.h"

namespace {

struct PoleCase {
    // Ends the test's name, so it must be unique in the table and free of blanks and punctuation.
    const char* name;
    int model;
    int kind;
    const char* amount;
    // One string for each write, in sending order; an empty list means that nothing is sent.
    std::vector<std::string> writes;
};

// Builds the string byte by byte, since a plain literal would end at the zero byte that some
// commands hold.
std::string PoleB(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

class PoleBytes : public ::testing::TestWithParam<PoleCase> {};

TEST_P(PoleBytes, AreExactlyTheModelsCommands) {
    const PoleCase& c = GetParam();
    RegisterState st;
    st.Settings.Cells[SysDefCell::PoleType] = static_cast<uint8_t>(c.model);
    st.Station.MoneyFormat = "########0.00";
    st.TransHeader.CurrentLine = 1;
    // These 28 characters are too long for a line: models 1 and 3 keep 20 of them, model 2 keeps
    // 16, and model 4 shows only the amount.
    st.SaleLine.DescriptionOne[1] = "Camp Stove Two Burner Deluxe";
    st.MiscText.PoleLine1 = "Welcome to   ";
    // The blanks between the two texts show who trims: model 2 joins them with a single blank,
    // while model 3 sends them as they are.
    st.MiscText.PoleLine2 = "   Maple Street Goods";
    EXPECT_EQ(PoleWrites(st, static_cast<int16_t>(c.kind), *Money::parse(c.amount)), c.writes);
}

// Model 1 sends this twice after its first write, except for kind 5, which gets the first write
// alone.
const std::string kUp = PoleB({0x12, 0x0A});

// Amounts are padded on the left, to 19 characters for models 1 and 3 and to 16 for model 2. Model
// 4 sends digits without point or sign, cut and not rounded, so 123.456 becomes 12345. Blanks fill
// its caption until caption and digits make eleven characters: TOTAL takes two blanks before 1234
// and one before 12345.
INSTANTIATE_TEST_SUITE_P(
    Models, PoleBytes,
    ::testing::Values(
        PoleCase{"None", 0, 1, "1", {}},
        PoleCase{"UltimateLine", 1, 1, "12.5",
                 {PoleB({0x14}), kUp, kUp, PoleB({0x10, 0x00}), "Camp Stove Two Burne", PoleB({0x10, 0x14}), "              12.50"}},
        PoleCase{"UltimateTotal", 1, 2, "12.5", {PoleB({0x14}), kUp, kUp, PoleB({0x10, 0x00}), "Total         12.50"}},
        PoleCase{"UltimateChange", 1, 3, "0.75", {PoleB({0x14}), kUp, kUp, PoleB({0x10, 0x00}), "Change         0.75"}},
        PoleCase{"UltimateIdle", 1, 7, "0",
                 {PoleB({0x14}), kUp, kUp, PoleB({0x10, 0x00}), "Welcome to   ", PoleB({0x10, 0x14}), "   Maple Street Go"
                                                                                               "o"}},
        PoleCase{"UltimateClear", 1, 8, "0", {PoleB({0x14}), kUp, kUp}},
        PoleCase{"UltimateOtherKind", 1, 5, "0", {PoleB({0x14})}},
        PoleCase{"AedexLine", 2, 1, "3", {"!#1Camp Stove Two B\r", "!#2            3.00\r"}},
        PoleCase{"AedexTotal", 2, 2, "3", {"!#1Total:\r", "!#2            3.00\r"}},
        PoleCase{"AedexChange", 2, 3, "3", {"!#1Change:\r", "!#2            3.00\r"}},
        PoleCase{"AedexIdle", 2, 7, "0", {"!#4Welcome to Maple Street Goods\r", "!#2 \r"}},
        PoleCase{"AedexClear", 2, 8, "0", {"!#1 \r", "!#2 \r"}},
        PoleCase{"AedexOtherKind", 2, 4, "0", {}},
        PoleCase{"CD5220Line", 3, 1, "1.5",
                 {PoleB({0x0C}), "Camp Stove Two Burne", PoleB({0x0B}), PoleB({0x0A}), "               1.50"}},
        PoleCase{"CD5220Total", 3, 2, "1.5", {PoleB({0x0C}), "Total          1.50"}},
        PoleCase{"CD5220Idle", 3, 7, "0", {PoleB({0x0C}), "Welcome to   ", PoleB({0x0B}), PoleB({0x0A}), "   Maple Street Goods"}},
        PoleCase{"CD5220Clear", 3, 8, "0", {PoleB({0x0C})}},
        PoleCase{"CD5111Line", 4, 1, "0.05", {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "005"}},
        PoleCase{"CD5111CutsFractions", 4, 1, "123.456", {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "12345"}},
        PoleCase{"CD5111NoSign", 4, 1, "-2", {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "200"}},
        PoleCase{"CD5111ShortTotal", 4, 2, "12.34",
                 {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "TOTAL  ", "1234"}},
        PoleCase{"CD5111LongTotal", 4, 2, "123.45",
                 {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "TOTAL ", "12345"}},
        PoleCase{"CD5111ShortChange", 4, 3, "1.23",
                 {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "CHANGE  ", "123"}},
        PoleCase{"CD5111Change", 4, 3, "12.34",
                 {PoleB({0x0C}), PoleB({0x1B, 0x2E, 0x09, 0x01}), PoleB({0x1B, 0x13}), "CHANGE ", "1234"}},
        PoleCase{"CD5111Idle", 4, 7, "0", {PoleB({0x0C}), PoleB({0x1B, 0x13}), "Welcome to "}},
        PoleCase{"CD5111Clear", 4, 8, "0", {PoleB({0x0C})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pole, TheSecondIdleLineStaysCutOnTheUltimate) {
    RegisterState st;
    st.Settings.Cells[SysDefCell::PoleType] = 1;
    st.Station.MoneyFormat = "########0.00";
    st.MiscText.PoleLine2 = "Twenty-five characters!!!";
    // Called for its side effect: model 1 cuts the second idle line to 19 characters in the state
    // itself, not only in what it sends.
    PoleWrites(st, 7, Money());
    EXPECT_EQ(st.MiscText.PoleLine2, "Twenty-five charact");
    st.Settings.Cells[SysDefCell::PoleType] = 3;
    // Model 3 does not cut the line, as its 21 characters in the idle case above show, so the
    // short text comes from the earlier call.
    EXPECT_EQ(PoleWrites(st, 7, Money()).back(), "Twenty-five charact");
}

TEST(Pole, AnAmountTooWideForItsFieldSendsNothing) {
    RegisterState st;
    // The currency sign counts towards model 2's 16 characters: twelve digits take 1 + 12 + 3 =
    // 16, and thirteen take 17.
    st.Station.MoneyFormat = "$########0.00";
    st.Settings.Cells[SysDefCell::PoleType] = 2;
    EXPECT_TRUE(PoleWrites(st, 2, Money::fromWhole(1000000000000LL)).empty());
    EXPECT_EQ(PoleWrites(st, 2, Money::fromWhole(100000000000LL)).size(), 2u);  // 16 characters fit
    // Model 1 has room for 19: twelve digits, the decimals and the suffix make 12 + 3 + 4 = 19,
    // and one more digit is too many.
    st.Station.MoneyFormat = "########0.00 USD";
    st.Settings.Cells[SysDefCell::PoleType] = 1;
    // Kind 8 shows no amount, yet one that is too wide stops it as well.
    EXPECT_TRUE(PoleWrites(st, 8, Money::fromWhole(1000000000000LL)).empty());
    EXPECT_EQ(PoleWrites(st, 8, Money::fromWhole(100000000000LL)).size(), 3u);
}

TEST(Pole, AClosedPortIsNoFailureForTheCaller) {
    RegisterState st;
    StationDevices devices;
    st.Settings.Cells[SysDefCell::PoleType] = 3;
    st.Station.CustomerDisplayOn = 1;
    int refreshed = 0;
    devices.MultiMonitorDisplay = [&] { ++refreshed; };
    // No port has been opened here; the call must still return and run the refresh.
    PoleDisplay(st, devices, 8, Money());
    EXPECT_EQ(refreshed, 1);
    st.Settings.Cells[SysDefCell::PoleType] = 0;
    PoleDisplay(st, devices, 8, Money());
    EXPECT_EQ(refreshed, 2);  // refreshed without a pole display too
}

// An index without settings gives an empty text, as 4 does for the pole and 6 for the drawer.
TEST(Pole, PortSettingsTexts) {
    EXPECT_EQ(PoleSettingsText(2), "4800,N,8,1");
    EXPECT_EQ(PoleSettingsText(4), "");
    EXPECT_EQ(DrawerSettingsText(0), "110,N,8,1");
    EXPECT_EQ(DrawerSettingsText(5), "9600,N,8,1");
    EXPECT_EQ(DrawerSettingsText(6), "");
}

// ---- the receipt printer --------------------------------------------------------------------------------

TEST(SelectPrinter, TakesThePrinterWithTheSameNameAndPort) {
    // Catches message boxes, so that the last check can tell that none came up.
    ui::test::PromptScript prompts;
    auto rec = std::make_shared<prn::Recording>();
    prn::Printer printer([rec](const prn::PrinterInfo&) { return std::make_unique<prn::RecordingBackend>(rec); },
                         {{"Office", "ipp://office", "", true}, {"Receipt", "usb://a", "", false},
                          {"Receipt", "usb://b", "", false}});
    RegisterState st;
    st.StationSettings.PrinterDevice = "Receipt";
    st.StationSettings.PrinterPort = "usb://b";
    SelectPrinter(st, printer);
    EXPECT_EQ(printer.Port(), "usb://b");
    // A printer that is not installed leaves the current one, without a word.
    st.StationSettings.PrinterDevice = "Gone";
    SelectPrinter(st, printer);
    EXPECT_EQ(printer.Port(), "usb://b");
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
