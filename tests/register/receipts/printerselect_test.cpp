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

}  // namespace
