#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/db/storefiles.h"
#include "platform/print/raw.h"
#include "platform/runtime/errors.h"
#include "tests/support/small_disk.h"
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

// A port that leads to a regular file on a disk that fills up: the job fails naming the file and why, and the
// file ends where it ended (the jobs before it whole, nothing of this one); with room again the same job is
// kept whole after them.
TEST(RawJobs, APortFileOnAFullDiskEndsWhereItEnded) {
    testsupport::TempDir dir;
    const std::filesystem::path disk = dir.path() / "disk";
    const testsupport::SmallDisk small(disk);
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string port = (disk / "receipts.prn").string();
    testsupport::WriteBytes(port, "earlier job\r\n");
    {
        std::string filler(4096, 'x');
        FILE* f = std::fopen((disk / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        while (std::fwrite(filler.data(), 1, filler.size(), f) == filler.size() && std::fflush(f) == 0) {}
        std::fclose(f);
        std::filesystem::resize_file(disk / "filler", std::filesystem::file_size(disk / "filler") - 8192);
    }
    const std::string job(32 * 1024, 'r');
    SystemRawSink sink;
    try {
        sink.WriteToDevice(port, job);
        FAIL() << "a job the disk could not take was taken";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 61);
        EXPECT_EQ(e.description(), port + ": No space left on device");
    }
    EXPECT_TRUE(testsupport::ReadBytes(port) == "earlier job\r\n") << "the file keeps part of the job";
    std::filesystem::remove(disk / "filler");
    sink.WriteToDevice(port, job);
    EXPECT_TRUE(testsupport::ReadBytes(port) == "earlier job\r\n" + job) << "the job is not kept whole";
}

// A port's name that another user made a link (in a folder he can write), and a port that names one of the
// store's own files or a program, are refused naming the file: what they lead to stays as it was. A link to a
// device (as the system's own names for a printer are) still leads to it.
TEST(RawJobs, APortNameThatIsALinkAStoreFileOrAProgramIsRefused) {
    testsupport::TempDir dir;
    const std::string his = dir / "his.txt";
    testsupport::WriteBytes(his, "his own\n");
    const std::string port = dir / "receipts.prn";
    std::filesystem::create_symlink(his, port);
    SystemRawSink sink;
    try {
        sink.WriteToDevice(port, "RECEIPT\r\n");
        FAIL() << "written through a link";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), port + " is not a plain file (a link or another kind of name holds it); it is not opened.");
    }
    EXPECT_EQ(testsupport::ReadBytes(his), "his own\n");

    const std::filesystem::path data = dir.path() / "posdata";
    std::filesystem::create_directories(data);
    const std::string store = (data / db::kStoreFileName).string();
    testsupport::WriteBytes(store, "the store");
    try {
        sink.WriteToDevice(store, "RECEIPT\r\n");
        FAIL() << "written into the store";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), store + " is one of the store's own files: no output is written under its name. "
                                           "Choose another name.");
    }
    EXPECT_EQ(testsupport::ReadBytes(store), "the store");

    // A file with a run bit is a program, never a printer's file: a receipt appended to it would run.
    const std::string program = dir / "startup.sh";
    testsupport::WriteBytes(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms(0744));
    try {
        sink.WriteToDevice(program, "rm -rf /\r\n");
        FAIL() << "written into a program";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), program + " is a program: no output is written into it. Choose another name.");
    }
    EXPECT_EQ(testsupport::ReadBytes(program), "#!/bin/sh\n");

    const std::string null = dir / "null";
    std::filesystem::create_symlink("/dev/null", null);
    EXPECT_NO_THROW(sink.WriteToDevice(null, "RECEIPT\r\n"));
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
