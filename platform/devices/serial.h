// A serial port with the properties the register's pole display and cash drawer use: a port number,
// a settings text such as "9600,N,8,1", an open flag and byte output. Port n is /dev/ttyS{n-1} unless
// the station's device map names another device.
//
// A port that cannot be opened raises error 8013: a missing device, a device another process holds,
// or a device this program already has open through another SerialPort. Besides QSerialPort's own
// lock file and the terminal's exclusive mode (which a process running as root ignores), the port
// takes an advisory lock on the device for as long as it is open.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/devicemap.h"

class QSerialPort;

namespace dev {

namespace serr {
inline constexpr int kInvalidProperty = 380;     // a settings text that cannot be read
inline constexpr int kInvalidPortNumber = 8002;  // port number below 1
inline constexpr int kPortAlreadyOpen = 8005;    // changing the port number while open
inline constexpr int kCannotOpen = 8013;         // the port cannot be opened (missing, in use)
inline constexpr int kPortNotOpen = 8018;        // output on a closed port
inline constexpr int kDeviceIo = 57;             // the device stopped taking bytes
}  // namespace serr

// A parsed settings text.
struct SerialSettings {
    int baud = 9600;
    char parity = 'N';  // N, E, O, M, S
    int dataBits = 8;
    int stopBits10 = 10;  // stop bits times ten: 10, 15 or 20
    // "9600,N,8,1" (parity letter in either case); throws rt::RuntimeError 380 for anything else.
    static SerialSettings Parse(std::string_view text);
};

class SerialPort {
public:
    explicit SerialPort(DeviceMap map = {});
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int CommPort() const { return commPort_; }
    // Throws 8002 for a number below 1 and 8005 while the port is open.
    void SetCommPort(int n);

    const std::string& Settings() const { return settings_; }
    // Throws 380 for a text that cannot be read; applied at once when the port is open.
    void SetSettings(std::string_view text);

    bool PortOpen() const;
    // true opens (8013 when it cannot be opened), false closes. Opening an open port raises 8005.
    void SetPortOpen(bool open);
    void Open() { SetPortOpen(true); }
    void Close() { SetPortOpen(false); }

    // Writes every byte unchanged and waits until the device has taken them. 8018 when the port is
    // closed; 57 when the device stops taking bytes.
    void Output(std::string_view bytes);

    // The device the port number stands for.
    std::string DevicePath() const { return map_.SerialDevice(commPort_); }

private:
    void Apply(const SerialSettings& s);

    DeviceMap map_;
    int commPort_ = 1;
    std::string settings_ = "9600,N,8,1";
    std::unique_ptr<QSerialPort> port_;
    int lockFd_ = -1;
};

}  // namespace dev
