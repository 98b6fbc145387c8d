/*
 * Drives SerialPort against a pseudo-terminal: the port opens the slave side, and the test reads
 * back on the Pty object what came through. A DeviceMap points a COM number at the slave's path,
 * so no real hardware is needed. Refusals are compared by error number through ErrorOf. Exclusive
 * use is tried between two ports in one process and against a child process, which reports each
 * step by a line so that both sides stay in order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/devices/serial.h"
#include "platform/runtime/errors.h"
#include "tests/support/pty.h"
#include "tests/support/support.h"

namespace {

using dev::DeviceMap;
using dev::SerialPort;

using testsupport::Pty;

DeviceMap MapCom(int n, const std::string& device) {
    DeviceMap map;
    map.Set("COM" + std::to_string(n), device);
    return map;
}

// Gives 0 when the call returns normally, so expecting 0 means "accepted". Exceptions of other
// types pass through and fail the test.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(SerialPort, EveryByteArrivesUnchanged) {
    Pty pty;
    SerialPort port(MapCom(2, pty.slave()));
    port.SetCommPort(2);
    port.SetSettings("9600,n,8,1");
    EXPECT_EQ(port.DevicePath(), pty.slave());
    port.SetPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    std::string all;
    // Every byte value is sent, including NUL, the flow-control characters 0x11 and 0x13, CR and
    // LF, which a terminal in its usual line mode may translate or act on.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    port.Output(all);
    // The length is given explicitly: 3 bytes after the 256 make the 259 read next. A newline
    // expanded to CR LF would shift the tail and break the comparison.
    port.Output(std::string("\r\n\n", 3));
    EXPECT_EQ(pty.Read(259), all + "\r\n\n");
    port.SetSettings("4800,N,8,2");  // applied to the open port
    port.Output("@@@");
    EXPECT_EQ(pty.Read(3), "@@@");
    port.SetPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(ErrorOf([&] { port.Output("x"); }), 8018);
}

TEST(SerialPort, SamePortTwiceInOneProgramIs8013) {
    Pty pty;
    DeviceMap map = MapCom(1, pty.slave());
    SerialPort drawer(map), pole(map);
    drawer.Open();
    EXPECT_EQ(ErrorOf([&] { pole.Open(); }), 8013);
    EXPECT_FALSE(pole.PortOpen());
    // The first stays usable, and once it closes the other may open.
    drawer.Output("A");
    EXPECT_EQ(pty.Read(1), "A");
    drawer.Close();
    pole.Open();
    pole.Output("B");
    EXPECT_EQ(pty.Read(1), "B");
}

// Runs in the child process, with the device path as its argument. After closing it waits for a
// second line before exiting, so the parent's open succeeds because of Close and not because the
// process ended.
POS_TEST_CHILD(hold_port) {
    SerialPort port(MapCom(1, args.at(0)));
    try {
        port.Open();
    } catch (const rt::RuntimeError& e) {
        testsupport::ChildSay("failed " + std::to_string(e.number()));
        return 1;
    }
    testsupport::ChildSay("open");
    testsupport::ChildHear();
    port.Close();
    testsupport::ChildSay("closed");
    testsupport::ChildHear();
    return 0;
}

TEST(SerialPort, PortHeldByAnotherProcessIs8013) {
    // These tests run as root on the build machines, where the terminal's exclusive mode does not
    // keep anybody out: the refusal must come from the port's own lock.
    Pty pty;
    testsupport::Child holder("hold_port", {pty.slave()});
    // Waiting for this line ensures the child holds the port before the parent tries it.
    ASSERT_EQ(holder.readLine(), "open");
    SerialPort port(MapCom(1, pty.slave()));
    EXPECT_EQ(ErrorOf([&] { port.Open(); }), 8013);
    holder.writeLine("close");
    ASSERT_EQ(holder.readLine(), "closed");
    port.Open();
    EXPECT_TRUE(port.PortOpen());
    port.Close();
    holder.writeLine("end");
    EXPECT_EQ(holder.wait(), 0);
}

TEST(SerialPort, KilledHolderLeavesThePortFree) {
    Pty pty;
    {
        testsupport::Child holder("hold_port", {pty.slave()});
        ASSERT_EQ(holder.readLine(), "open");
        // Signal 9 cannot be caught, so the child never reaches its Close. The wait that follows
        // returns after the process has ended, so the open below does not race with its exit.
        holder.kill(9);
        holder.wait();
    }
    SerialPort port(MapCom(1, pty.slave()));
    port.Open();
    EXPECT_TRUE(port.PortOpen());
}

TEST(SerialPort, MissingDeviceAndBadPropertiesAreErrors) {
    testsupport::TempDir dir;
    SerialPort missing(MapCom(1, dir / "ttyNONE"));
    EXPECT_EQ(ErrorOf([&] { missing.Open(); }), 8013);
    EXPECT_FALSE(missing.PortOpen());

    SerialPort port;
    EXPECT_EQ(port.CommPort(), 1);
    EXPECT_EQ(port.Settings(), "9600,N,8,1");
    // Without a map entry, COM n falls back to /dev/ttyS(n-1): 1 gives ttyS0, and 4 gives ttyS3
    // below.
    EXPECT_EQ(port.DevicePath(), "/dev/ttyS0");
    port.SetCommPort(4);
    EXPECT_EQ(port.DevicePath(), "/dev/ttyS3");
    EXPECT_EQ(ErrorOf([&] { port.SetCommPort(0); }), 8002);
    // Covers missing fields, an unknown parity letter, a baud rate that is no number, 9 data bits,
    // 3 stop bits and a surplus fifth field.
    for (const char* bad : {"", "9600", "9600,N,8", "9600,X,8,1", "fast,N,8,1", "9600,N,9,1", "9600,N,8,3", "9600,N,8,1,1"}) {
        EXPECT_EQ(ErrorOf([&] { port.SetSettings(bad); }), 380) << bad;
    }
    EXPECT_EQ(port.Settings(), "9600,N,8,1");  // a refused text changes nothing
    for (const char* good : {"110,N,8,1", "4800,e,7,2", "1200,O,7,1.5", "300,M,8,1", "2400,S,8,1"}) {
        EXPECT_EQ(ErrorOf([&] { port.SetSettings(good); }), 0) << good;
    }
    auto s = dev::SerialSettings::Parse("4800,e,7,1.5");
    EXPECT_EQ(s.baud, 4800);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.dataBits, 7);
    // Stop bits are held in tenths, so 1.5 fits an integer as 15.
    EXPECT_EQ(s.stopBits10, 15);
}

TEST(SerialPort, PortNumberCannotChangeWhileOpen) {
    Pty pty;
    SerialPort port(MapCom(1, pty.slave()));
    port.Open();
    EXPECT_EQ(ErrorOf([&] { port.SetCommPort(2); }), 8005);
    EXPECT_EQ(ErrorOf([&] { port.Open(); }), 8005);
    EXPECT_EQ(port.CommPort(), 1);
}

}  // namespace
