// The receipt printer chosen at start-up when the chosen printer's driver fails: one "Printer Changed" box,
// the current printer adopted, and no second box however the search goes then.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/print/recording.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "register/receipts/printerselect.h"

namespace {

struct DriverCase {
    const char* name;
    std::set<std::string> failingPorts;  // ports whose driver fails once the register runs
};

class PrinterChanged : public ::testing::TestWithParam<DriverCase> {};

TEST_P(PrinterChanged, OneBoxThenTheCurrentPrinterStays) {
    ui::test::PromptScript prompts;
    auto rec = std::make_shared<prn::Recording>();
    bool running = false;
    const std::set<std::string> failing = GetParam().failingPorts;
    prn::Printer printer(
        [&, rec](const prn::PrinterInfo& p) -> std::unique_ptr<prn::Backend> {
            if (running && failing.count(p.port) != 0) throw rt::RuntimeError(482, "Printer error");
            return std::make_unique<prn::RecordingBackend>(rec);
        },
        {{"Office", "ipp://office", "", true}, {"Receipt", "usb://b", "", false}});
    running = true;
    RegisterState st;
    st.StationSettings.PrinterDevice = "Receipt";
    st.StationSettings.PrinterPort = "usb://b";
    prompts.ExpectBox("Printer Driver: Receipt on  usb://b NOT FOUND!")
        .title("Printer Changed")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    SelectPrinter(st, printer);
    EXPECT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(printer.DeviceName(), "Office");
    EXPECT_EQ(printer.Port(), "ipp://office");
    EXPECT_EQ(st.StationSettings.PrinterDevice, "Office");
    EXPECT_EQ(st.StationSettings.PrinterPort, "ipp://office");
}
INSTANTIATE_TEST_SUITE_P(
    Drivers, PrinterChanged,
    ::testing::Values(DriverCase{"TheChosenOneFails", {"usb://b"}},
                      DriverCase{"EveryOneFails", {"usb://b", "ipp://office"}}),
    [](const auto& info) { return std::string(info.param.name); });

// How the windows name the station's receipt printer: a station that never had one has none selected, and a
// PDF file goes by its name (its folder is in the printer list).
TEST(CurrentPrinter, IsNamedAsTheWindowsShowIt) {
    const struct {
        const char* device;
        const char* port;
        const char* shown;
    } rows[] = {
        {"", "", "Printer Not Selected"},
        {"Printer Not Selected", "N/A", "Printer Not Selected"},
        {"Receipt", "usb://a", "Receipt on usb://a"},
        {"Print to File (PDF)", "/home/store/receipts for the day/receipt.pdf", "Print to File (PDF) on receipt.pdf"},
    };
    for (const auto& r : rows) {
        RegisterState st;
        st.StationSettings.PrinterDevice = r.device;
        st.StationSettings.PrinterPort = r.port;
        EXPECT_EQ(CurrentPrinterText(st), r.shown) << r.device;
    }
}

}  // namespace
