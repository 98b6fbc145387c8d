// A register station for the receipt and device procedures: the printer object on a recording back end
// (device "EPSON TM-T88" on port "LPT1:"), raw bytes kept by a recording sink, the printer's port mapped
// to a device path, the drawer's serial port (COM1) on a pseudo-terminal, and scripted prompts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/print/printer.h"
#include "platform/print/raw.h"
#include "platform/print/recording.h"
#include "platform/ui/testing.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "tests/support/pty.h"

namespace receipts_test {

using RawEntry = prn::RecordingRawSink::Entry;

inline constexpr const char* kQueue = "EPSON TM-T88";
inline constexpr const char* kPortDevice = "/dev/receipt-port";

// Bytes from their codes.
inline std::string B(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}
// A raw job to the printer's queue, and bytes written to its port as a file.
inline RawEntry Queue(std::string bytes) { return {RawEntry::Kind::Queue, kQueue, "RECEIPT", std::move(bytes)}; }
inline RawEntry Port(std::string bytes) { return {RawEntry::Kind::Device, kPortDevice, "", std::move(bytes)}; }

inline dev::DeviceMap DrawerMap(const std::string& device) {
    dev::DeviceMap map;
    map.Set("COM1", device);
    map.Set("LPT1", kPortDevice);
    return map;
}

// The texts of a job in the order printed.
inline std::vector<std::string> Texts(const prn::RecordedJob& job) {
    std::vector<std::string> texts;
    for (const prn::RecordedPage& page : job.pages)
        for (const prn::RecordedItem& item : page.items)
            if (const auto* t = std::get_if<prn::RecordedText>(&item)) texts.push_back(t->text);
    return texts;
}

class ReceiptStation {
public:
    testsupport::Pty pty;
    RegisterState st;
    StationDevices devices{DrawerMap(pty.slave())};
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::RecordingRawSink* raw = nullptr;
    ui::test::PromptScript prompts;

    ReceiptStation() {
        devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording),
                                                         prn::PrinterInfo{kQueue, "LPT1:", "Local Raw Printer", true});
        auto sink = std::make_unique<prn::RecordingRawSink>();
        raw = sink.get();
        devices.RawSink = std::move(sink);
        st.StationSettings.PrinterDevice = kQueue;
        st.StationSettings.PrinterPort = "LPT1:";
        st.FontSettings.FontName = "Courier New";
        st.FontSettings.FontSize = 9;
    }
    void cell(int n, int value) { st.Settings.Cells[static_cast<size_t>(n)] = static_cast<uint8_t>(value); }
    // The one job printed (fails the test when there is not exactly one).
    const prn::RecordedJob* onlyJob() const {
        if (recording->jobs.size() != 1) {
            ADD_FAILURE() << recording->jobs.size() << " jobs";
            return nullptr;
        }
        return &recording->jobs[0];
    }
};

}  // namespace receipts_test
