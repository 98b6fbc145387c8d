#include <gtest/gtest.h>

#include "platform/devices/devicemap.h"
#include "tests/support/support.h"

namespace {

using dev::DeviceMap;
using dev::PortTarget;

TEST(DeviceMap, ResolvesMappedAndDefaultPorts) {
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
    for (const auto& c : cases) EXPECT_EQ(map.Resolve(c.port), c.want) << c.port;
    EXPECT_EQ(map.SerialDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.SerialDevice(3), "/dev/ttyS2");
}

TEST(DeviceMap, QueueEntryIsNoSerialDevice) {
    DeviceMap map = DeviceMap::Parse("COM2=Receipt\n");
    EXPECT_EQ(map.SerialDevice(2), "/dev/ttyS1");
}

TEST(DeviceMap, BadLinesAreReportedAndGoodOnesKept) {
    DeviceMap map = DeviceMap::Parse("COM1=/dev/ttyUSB0\nnonsense\n=x\nCOM2=\n[ports\n");
    EXPECT_EQ(map.SerialDevice(1), "/dev/ttyUSB0");
    ASSERT_EQ(map.problems().size(), 4u);
    EXPECT_EQ(map.problems()[0], "line 2: nonsense");
}

TEST(DeviceMap, StationFileIsFoundInAnyCase) {
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir / "PLATFORM.INI", "COM1=/dev/pts/99\n");
    EXPECT_EQ(DeviceMap::ForStationFolder(dir.str()).SerialDevice(1), "/dev/pts/99");
    testsupport::TempDir program;
    std::filesystem::create_directory(program / "posdata");
    testsupport::WriteBytes(program / "posdata/Platform.ini", "COM2=/dev/ttyACM0\n");
    EXPECT_EQ(DeviceMap::ForProgramFolder(program.str()).SerialDevice(2), "/dev/ttyACM0");
    testsupport::TempDir empty;
    DeviceMap none = DeviceMap::ForStationFolder(empty.str());
    EXPECT_EQ(none.SerialDevice(1), "/dev/ttyS0");
    EXPECT_TRUE(none.problems().empty());
}

}  // namespace
