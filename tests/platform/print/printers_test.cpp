#include <gtest/gtest.h>

#include <chrono>

#include "platform/print/printers.h"

namespace {

using prn::PrinterInfo;

TEST(Printers, DefaultIsTheMarkedOneElseTheFirst) {
    std::vector<PrinterInfo> list = {{"Laser", "ipp://laser", "", false}, {"Receipt", "usb://star", "", true}};
    EXPECT_EQ(prn::DefaultPrinter(list)->deviceName, "Receipt");
    list[1].isDefault = false;
    EXPECT_EQ(prn::DefaultPrinter(list)->deviceName, "Laser");
    EXPECT_FALSE(prn::DefaultPrinter({}).has_value());
}

TEST(Printers, InstalledListAnswersWithoutAPrintService) {
    // On a machine without a print service the list is empty, and asking must not hang.
    auto start = std::chrono::steady_clock::now();
    auto list = prn::InstalledPrinters();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    for (const auto& p : list) EXPECT_FALSE(p.deviceName.empty());
}

}  // namespace
