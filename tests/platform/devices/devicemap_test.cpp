/*
 * Checks how the text of platform.ini becomes a map from port names to device files or print
 * queues, plus a list of printers. Most tests parse text directly; the last two go through real
 * files and folders. A port without a usable entry falls back to a default device, so many checks
 * tell "not mapped" from "mapped" by which path comes back. Lines that cannot be used are kept as
 * problems with their number, while a file that cannot be read at all is reported separately
 * through unreadable().
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/devices/devicemap.h"
#include "tests/support/support.h"

namespace {

using dev::DeviceMap;
using dev::PortTarget;

TEST(DeviceMap, ResolvesMappedAndDefaultPorts) {
    // The text mixes both line endings, blanks around the equals sign, and a port in small letters
    // with a colon; none of these may change the result. A value that is a path is a device, and
    // one with or without the cups: prefix is a queue.
    DeviceMap map = DeviceMap::Parse(
        "# station devices\n"
        "[ports]\r\n"
        "COM1 = /dev/ttyUSB0\r\n"
        "lpt1:=/dev/usb/lp0\n"
        "LPT2=cups:Receipt\n"
        "LPT3=Kitchen\n"
        "[other]\n"
        "COM2=/dev/never\n");
    EXPECT_TRUE(map.problems().empty());
    struct Case {
        const char* port;
        std::optional<PortTarget> want;
    } cases[] = {
        {"COM1", PortTarget{PortTarget::Kind::Device, "/dev/ttyUSB0"}},
        {"LPT1:", PortTarget{PortTarget::Kind::Device, "/dev/usb/lp0"}},
        {"Lpt1", PortTarget{PortTarget::Kind::Device, "/dev/usb/lp0"}},
        {"LPT2:", PortTarget{PortTarget::Kind::Queue, "Receipt"}},
        {"LPT3:", PortTarget{PortTarget::Kind::Queue, "Kitchen"}},
        {"COM2", PortTarget{PortTarget::Kind::Device, "/dev/ttyS1"}},  // other sections are not ports
        {"LPT4:", PortTarget{PortTarget::Kind::Device, "/dev/lp3"}},
        {"COM10", PortTarget{PortTarget::Kind::Device, "/dev/ttyS9"}},
        {"COM0", std::nullopt},
        {"USB001", std::nullopt},
        {"COMX", std::nullopt},
    };
    // Defaults count from zero where ports count from one: COM10 gives /dev/ttyS9 and LPT4: gives
    // /dev/lp3. COM0 therefore has no device, and neither has a name without a number or of
    // another kind.
    for (const auto& c : cases) EXPECT_EQ(map.Resolve(c.port), c.want) << c.port;
    EXPECT_EQ(map.SerialDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.SerialDevice(3), "/dev/ttyS2");
}

// An editor's byte-order mark before the first line: the line reads as it would without it.
TEST(DeviceMap, AByteOrderMarkIsNoPartOfTheFirstLine) {
    // The second text has no section header, so lines ahead of any section count as ports. Its
    // literal is split because the C of COM1 would otherwise be read as one more hex digit of the
    // escape before it.
    for (const char* text : {"\xEF\xBB\xBF[ports]\r\nCOM1=/dev/ttyUSB0\r\n", "\xEF\xBB\xBF" "COM1=/dev/ttyUSB0\r\n"}) {
        const DeviceMap map = DeviceMap::Parse(text);
        EXPECT_TRUE(map.problems().empty()) << text;
        EXPECT_EQ(map.SerialDevice(1), "/dev/ttyUSB0") << text;
    }
}

TEST(DeviceMap, QueueEntryIsNoSerialDevice) {
    DeviceMap map = DeviceMap::Parse("COM2=Receipt\n");
    // COM2 is mapped, but to a queue, which cannot serve as a serial line, so the default is
    // returned.
    EXPECT_EQ(map.SerialDevice(2), "/dev/ttyS1");
}

TEST(DeviceMap, BadLinesAreReportedAndGoodOnesKept) {
    DeviceMap map = DeviceMap::Parse("COM1=/dev/ttyUSB0\nnonsense\n=x\nCOM2=\n[ports\n");
    EXPECT_EQ(map.SerialDevice(1), "/dev/ttyUSB0");
    // The four are the line without an equals sign, the one without a port, the one without a
    // value and the unclosed section header. Lines are counted from 1.
    ASSERT_EQ(map.problems().size(), 4u);
    EXPECT_EQ(map.problems()[0], "line 2: nonsense");
}

TEST(DeviceMap, PrintersSectionNamesPortPrintersAndQueuesBesideThePorts) {
    using dev::PrinterEntry;
    using dev::Translation;
    // Line numbers in the problems below count from the first [ports] as 1, with headers and the ;
    // comment line included.
    DeviceMap map = DeviceMap::Parse(
        "[ports]\n"
        "LPT2=/dev/usb/lp1\n"
        "[Printers]\n"
        "; device name = port, device file [, option ...]\n"
        "EPSON TM-T88V Receipt = LPT1:, /dev/usb/lp0\n"
        "Star TSP143 = COM3, /dev/ttyUSB1, 130=Reverse, tilde=drawer, Feed at end\n"
        "EPSON TM front = cups:Front, receipt, 130=drawer\n"
        "Kitchen = CUPS: Kitchen\n"
        "No device = LPT3:\n"
        "Relative = LPT3:, dev/lp2\n"
        "Bad option = LPT3:, /dev/lp2, 130=explode\n"
        "Tilde cut = LPT3:, /dev/lp2, tilde=cut\n"
        "Empty queue = cups:\n"
        "Comma, name = LPT3:, /dev/lp2\n"
        "[ports]\n"
        "COM1=/dev/ttyUSB0\n");
    PrinterEntry tm88{"EPSON TM-T88V Receipt", "LPT1:", "/dev/usb/lp0", "", false, {}};
    // The options fill the last member in a fixed order, whatever order the line has: 130=Reverse,
    // then tilde=drawer, then true for "Feed at end".
    PrinterEntry tsp{"Star TSP143", "COM3", "/dev/ttyUSB1", "", false, {Translation::ReverseFeed, Translation::Drawer, true}};
    // A queue entry has neither port nor device file, and its options follow the queue name
    // directly. The word receipt sets the flag that is true here.
    PrinterEntry front{"EPSON TM front", "", "", "Front", true, {Translation::Drawer, Translation::None, false}};
    PrinterEntry kitchen{"Kitchen", "", "", "Kitchen", false, {}};
    // Printers come in the order of the file, and a line with one bad part yields no entry at all.
    EXPECT_EQ(map.Printers(), (std::vector<PrinterEntry>{tm88, tsp, front, kitchen}));
    // In turn: no device file, a device path that does not start at the root, an unknown action,
    // an action that tilde does not take, an empty queue name, and a comma within the printer
    // name.
    EXPECT_EQ(map.problems(), (std::vector<std::string>{
                                  "line 9: No device = LPT3:",
                                  "line 10: Relative = LPT3:, dev/lp2",
                                  "line 11: Bad option = LPT3:, /dev/lp2, 130=explode",
                                  "line 12: Tilde cut = LPT3:, /dev/lp2, tilde=cut",
                                  "line 13: Empty queue = cups:",
                                  "line 14: Comma, name = LPT3:, /dev/lp2",
                              }));
    // The ports read as before, in either section order; a printer line is no port.
    EXPECT_EQ(map.Resolve("LPT2"), (PortTarget{PortTarget::Kind::Device, "/dev/usb/lp1"}));
    EXPECT_EQ(map.SerialDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.Lookup("EPSON TM-T88V Receipt"), std::nullopt);
    // The printer line that names LPT1: with /dev/usb/lp0 does not map the port, so the default
    // comes back.
    EXPECT_EQ(map.Resolve("LPT1:"), (PortTarget{PortTarget::Kind::Device, "/dev/lp0"}));
}

TEST(DeviceMap, StationFileIsFoundInAnyCase) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir / "PLATFORM.INI", "COM1=/dev/pts/99\n");
    EXPECT_EQ(DeviceMap::ForStationFolder(dir.str()).SerialDevice(1), "/dev/pts/99");
    testsupport::TempDir program;
    std::filesystem::create_directory(program / "posdata");
    // For a program folder the file is looked for in its posdata subfolder, for a station folder
    // in the folder itself.
    testsupport::WriteBytes(program / "posdata/Platform.ini", "COM2=/dev/ttyACM0\n");
    EXPECT_EQ(DeviceMap::ForProgramFolder(program.str()).SerialDevice(2), "/dev/ttyACM0");
    testsupport::TempDir empty;
    DeviceMap none = DeviceMap::ForStationFolder(empty.str());
    EXPECT_EQ(none.SerialDevice(1), "/dev/ttyS0");
    // A missing file is a normal case: defaults apply and nothing is reported.
    EXPECT_TRUE(none.problems().empty());
}

// platform.ini as a FIFO, a folder or a file grown to 64 GB: never waited on, never read into memory; the
// map is empty and says why, for the start-up's box.
TEST(DeviceMap, AFileThatCannotBeReadGivesAnEmptyMapThatSaysWhy) {
    testsupport::TempDir dir;
    const std::string ini = dir / "platform.ini";
    // Opening a FIFO for reading normally waits for a writer, so a loader that simply opened the
    // name would hang this test.
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    DeviceMap fifo = DeviceMap::ForStationFolder(dir.str());
    EXPECT_EQ(fifo.unreadable(), ini + " is not a plain file (a link, a FIFO, a folder or a device holds the name); "
                                       "it is not read (error 58)");
    EXPECT_EQ(fifo.SerialDevice(1), "/dev/ttyS0");
    // The FIFO has to go first, as writing to it would wait for a reader.
    std::filesystem::remove(ini);
    testsupport::WriteBytes(ini, "COM1=/dev/ttyUSB0\n");
    // The file is only extended, not filled with data. The cast is needed because 64 << 30, which
    // is 68,719,476,736, does not fit a 32-bit int.
    std::filesystem::resize_file(ini, std::uintmax_t(64) << 30);
    DeviceMap huge = DeviceMap::LoadFile(ini);
    EXPECT_EQ(huge.unreadable(), ini + " is 68,719,476,736 bytes long, more than the 16,777,216 bytes a file of its "
                                       "kind holds: it is damaged, or not the file its name says (error 517)");
    // The file still begins with a valid COM1 line; the default shows that nothing of it was used.
    EXPECT_EQ(huge.SerialDevice(1), "/dev/ttyS0");
    // Missing, or read: nothing to say.
    EXPECT_EQ(DeviceMap::LoadFile(dir / "none.ini").unreadable(), "");
    std::filesystem::remove(ini);
    testsupport::WriteBytes(ini, "COM1=/dev/ttyUSB0\n");
    EXPECT_EQ(DeviceMap::LoadFile(ini).unreadable(), "");
}

}  // namespace
