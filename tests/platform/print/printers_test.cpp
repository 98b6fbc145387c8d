#include <gtest/gtest.h>

#include <chrono>

#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/errors.h"

namespace {

using prn::PrinterInfo;

TEST(Printers, DefaultIsTheMarkedOneAndNoOther) {
    std::vector<PrinterInfo> list = {{"Laser", "ipp://laser", "", false}, {"Receipt", "usb://star", "", true}};
    EXPECT_EQ(prn::DefaultPrinter(list)->deviceName, "Receipt");
    list[1].isDefault = false;
    EXPECT_FALSE(prn::DefaultPrinter(list).has_value());
    EXPECT_FALSE(prn::DefaultPrinter({}).has_value());
}

// A store with a laser queue and a raw receipt queue, neither the default: a page job goes to neither and
// says to choose a printer; the receipt queue chosen for pages takes none of them either.
TEST(Printers, APageJobGoesOnlyToAPagePrinterSomeoneChose) {
    const std::vector<PrinterInfo> list = {{"Receipt", "usb://star", "Local Raw Printer", false},
                                           {"Laser", "ipp://laser", "Test Laser", false}};
    prn::Printer printer(prn::QueueBackend, list);
    printer.SetSetupPlace("File > Print Setup");
    EXPECT_EQ(printer.DeviceName(), "");
    auto failure = [&] {
        try {
            printer.Print("Master Sales Report");
        } catch (const rt::RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return std::string("printed");
    };
    EXPECT_EQ(failure(), "482 Printer error: no printer is chosen and none is the default. Choose a printer in "
                         "File > Print Setup.");
    printer.SetCurrent(list[0]);
    EXPECT_EQ(failure(), "482 Printer error: the printer Receipt is a receipt printer (a queue without a driver) and "
                         "prints no pages. Choose a page printer in File > Print Setup.");
    EXPECT_FALSE(printer.DocumentOpen());
}

TEST(Printers, InstalledListAnswersWithoutAPrintService) {
    // On a machine without a print service the list is empty, and asking must not hang.
    auto start = std::chrono::steady_clock::now();
    auto list = prn::InstalledPrinters();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    for (const auto& p : list) EXPECT_FALSE(p.deviceName.empty());
}

}  // namespace
