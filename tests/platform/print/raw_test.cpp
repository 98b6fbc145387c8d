#include <gtest/gtest.h>

#include "platform/print/raw.h"
#include "platform/runtime/errors.h"
#include "tests/support/support.h"

namespace {

using namespace prn;
using Entry = RecordingRawSink::Entry;

std::string AllBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
    return b;
}

TEST(RawJobs, PortBytesGoWhereTheDeviceMapSays) {
    dev::DeviceMap map = dev::DeviceMap::Parse("LPT1=/dev/usb/lp0\nLPT2=cups:Receipt\n");
    std::vector<PrinterInfo> printers = {{"TM88", "usb://EPSON/TM-T88V?serial=1", "", true}};
    const std::string kick("\x1b\x70\x00\x19\xfa\r\n", 7);
    struct Case {
        const char* port;
        Entry want;
    } cases[] = {
        {"LPT1:", {Entry::Kind::Device, "/dev/usb/lp0", "", kick}},
        {"lpt2:", {Entry::Kind::Queue, "Receipt", "RECEIPT", kick}},
        {"usb://EPSON/TM-T88V?serial=1", {Entry::Kind::Queue, "TM88", "RECEIPT", kick}},
        {"TM88", {Entry::Kind::Queue, "TM88", "RECEIPT", kick}},
        {"LPT3:", {Entry::Kind::Device, "/dev/lp2", "", kick}},
        {"COM2", {Entry::Kind::Device, "/dev/ttyS1", "", kick}},
    };
    for (const auto& c : cases) {
        RecordingRawSink sink;
        WritePort(sink, map, printers, c.port, kick);
        ASSERT_EQ(sink.entries.size(), 1u) << c.port;
        EXPECT_EQ(sink.entries[0], c.want) << c.port;
    }
    RecordingRawSink sink;
    try {
        WritePort(sink, map, printers, "NOWHERE", kick);
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 52);
    }
    EXPECT_TRUE(sink.entries.empty());
}

TEST(RawJobs, PortBytesReachAPortPrinterAndARenamedQueue) {
    dev::DeviceMap map = dev::DeviceMap::Parse(
        "[printers]\nEPSON TM-T88V = LPT5:, /dev/usb/lp4\nEPSON TM front = cups:Front\n");
    std::vector<PrinterInfo> printers = WithMappedPrinters({{"Front", "usb://EPSON/TM-T20", "", true}}, map);
    const std::string cut("\x1b\x69\r\n");
    struct Case {
        const char* port;
        Entry want;
    } cases[] = {
        {"LPT5:", {Entry::Kind::Device, "/dev/usb/lp4", "", cut}},
        {"EPSON TM-T88V", {Entry::Kind::Device, "/dev/usb/lp4", "", cut}},
        {"usb://EPSON/TM-T20", {Entry::Kind::Queue, "Front", "RECEIPT", cut}},
        {"EPSON TM front", {Entry::Kind::Queue, "Front", "RECEIPT", cut}},
    };
    for (const auto& c : cases) {
        RecordingRawSink sink;
        WritePort(sink, map, printers, c.port, cut);
        EXPECT_EQ(sink.entries, std::vector<Entry>{c.want}) << c.port;
    }
}

TEST(RawJobs, RawPrintSendsEveryByteAsOneJob) {
    RecordingRawSink sink;
    RawPrint(sink, "Receipt", AllBytes());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0], (Entry{Entry::Kind::Queue, "Receipt", "RECEIPT", AllBytes()}));
    EXPECT_THROW(RawPrint(sink, "", "x"), rt::RuntimeError);
}

// A port that leads to a regular file holds every job written to it, each after the one before.
TEST(RawJobs, DeviceWriteKeepsExactBytesAndNeverCreatesAFile) {
    testsupport::TempDir dir;
    std::string device = dir / "lp0";
    testsupport::WriteBytes(device, "earlier job\r\n");
    SystemRawSink sink;
    sink.WriteToDevice(device, AllBytes());
    sink.WriteToDevice(device, "next job\r\n");
    EXPECT_EQ(testsupport::ReadBytes(device), "earlier job\r\n" + AllBytes() + "next job\r\n");
    try {
        sink.WriteToDevice(dir / "lp9", "x");
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 68);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "lp9"));
}

TEST(RawJobs, QueueThatCannotTakeTheJobIsAnError) {
    SystemRawSink sink;
    try {
        sink.SendToQueue("no-such-queue-here", "RECEIPT", "x");
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 482);
    }
}

}  // namespace
