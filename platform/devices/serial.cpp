/*
 * Claims a serial device for this program, sets its line parameters and writes bytes to it. A
 * settings text is checked when it is stored and parsed again at opening, where Apply passes the
 * values to QSerialPort. An open port holds two descriptors on the device, QSerialPort's own and
 * one that carries the advisory lock; SetPortOpen(false) releases both. The port number can change
 * only while the port is closed, and Output needs it open. Refusals are thrown as
 * rt::RuntimeError.
 */
#include "platform/devices/serial.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <QSerialPort>

#include "platform/runtime/errors.h"

namespace dev {
namespace {

[[noreturn]] void Fail(int number, const std::string& text) { throw rt::RuntimeError(number, text); }

// Accepts one to eight digits, without sign or spaces, so the largest value is 99999999, which
// fits an int. The result counts only when ok is true.
int ToInt(std::string_view s, bool* ok) {
    *ok = !s.empty() && s.size() < 9;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            *ok = false;
            return 0;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

SerialSettings SerialSettings::Parse(std::string_view text) {
    std::string_view parts[4];
    size_t count = 0;
    std::string_view rest = text;
    for (;;) {
        auto comma = rest.find(',');
        // Checked before the store, so a fifth field never writes past the array; "9600,N,8,1,"
        // fails here too, its last comma opening an empty fifth field.
        if (count == 4) Fail(serr::kInvalidProperty, "Invalid property value");
        parts[count++] = Trimmed(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (count != 4) Fail(serr::kInvalidProperty, "Invalid property value");
    SerialSettings s;
    bool ok = false;
    s.baud = ToInt(parts[0], &ok);
    if (!ok || s.baud <= 0) Fail(serr::kInvalidProperty, "Invalid property value");
    if (parts[1].size() != 1) Fail(serr::kInvalidProperty, "Invalid property value");
    s.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    if (std::string_view("NEOMS").find(s.parity) == std::string_view::npos)
        Fail(serr::kInvalidProperty, "Invalid property value");
    s.dataBits = ToInt(parts[2], &ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8) Fail(serr::kInvalidProperty, "Invalid property value");
    // Stop bits are kept in tenths so that 1.5 stays a whole number (15). The text must match
    // exactly: "2.0" is refused.
    if (parts[3] == "1") s.stopBits10 = 10;
    else if (parts[3] == "1.5") s.stopBits10 = 15;
    else if (parts[3] == "2") s.stopBits10 = 20;
    else Fail(serr::kInvalidProperty, "Invalid property value");
    return s;
}

SerialPort::SerialPort(DeviceMap map) : map_(std::move(map)) {}

SerialPort::~SerialPort() {
    if (PortOpen()) SetPortOpen(false);
}

void SerialPort::SetCommPort(int n) {
    if (n < 1) Fail(serr::kInvalidPortNumber, "Invalid port number");
    if (PortOpen()) Fail(serr::kPortAlreadyOpen, "Port already open");
    commPort_ = n;
}

void SerialPort::SetSettings(std::string_view text) {
    // Parsed first and stored last: a text that is malformed, or that the open device refuses,
    // leaves the earlier settings_ in place.
    SerialSettings s = SerialSettings::Parse(text);
    if (PortOpen()) Apply(s);
    settings_ = std::string(text);
}

bool SerialPort::PortOpen() const { return port_ && port_->isOpen(); }

void SerialPort::Apply(const SerialSettings& s) {
    // In the lines below each setter stands before "&& ok", so it runs even after an earlier one
    // has failed; one error at the end covers them all.
    bool ok = port_->setBaudRate(s.baud);
    switch (s.dataBits) {
        case 5: ok = port_->setDataBits(QSerialPort::Data5) && ok; break;
        case 6: ok = port_->setDataBits(QSerialPort::Data6) && ok; break;
        case 7: ok = port_->setDataBits(QSerialPort::Data7) && ok; break;
        default: ok = port_->setDataBits(QSerialPort::Data8) && ok; break;
    }
    switch (s.parity) {
        case 'E': ok = port_->setParity(QSerialPort::EvenParity) && ok; break;
        case 'O': ok = port_->setParity(QSerialPort::OddParity) && ok; break;
        case 'M': ok = port_->setParity(QSerialPort::MarkParity) && ok; break;
        case 'S': ok = port_->setParity(QSerialPort::SpaceParity) && ok; break;
        default: ok = port_->setParity(QSerialPort::NoParity) && ok; break;
    }
    QSerialPort::StopBits stop = s.stopBits10 == 20   ? QSerialPort::TwoStop
                                 : s.stopBits10 == 15 ? QSerialPort::OneAndHalfStop
                                                      : QSerialPort::OneStop;
    ok = port_->setStopBits(stop) && ok;
    ok = port_->setFlowControl(QSerialPort::NoFlowControl) && ok;
    if (!ok) Fail(serr::kInvalidProperty, "Invalid property value");
}

void SerialPort::SetPortOpen(bool open) {
    // Closing twice does no harm. The device is closed before the lock is dropped, so a program
    // waiting for the lock never gets it while this one still has the port open.
    if (!open) {
        if (port_) {
            if (port_->isOpen()) port_->close();
            port_.reset();
        }
        if (lockFd_ >= 0) {
            ::close(lockFd_);  // drops the advisory lock
            lockFd_ = -1;
        }
        return;
    }
    if (PortOpen()) Fail(serr::kPortAlreadyOpen, "Port already open");
    SerialSettings s = SerialSettings::Parse(settings_);
    std::string path = DevicePath();
    const std::string cannot = "The serial port COM" + std::to_string(commPort_) + " (" + path + ") cannot be opened";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail(serr::kCannotOpen, cannot + ": no such device");

    // The advisory lock is taken on a descriptor of its own before QSerialPort touches the device, so
    // a refused open never changes the terminal settings of the program that holds the port.
    int lockFd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (lockFd < 0) Fail(serr::kCannotOpen, cannot + ": " + (errno == EBUSY ? "it is in use" : std::strerror(errno)));
    // LOCK_NB refuses at once instead of waiting for the holder. The lock is advisory: it keeps
    // out only programs that take it too.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        Fail(serr::kCannotOpen, cannot + ": it is in use");
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(path));
    if (!port->open(QIODevice::ReadWrite)) {
        ::close(lockFd);
        Fail(serr::kCannotOpen, cannot + ": it is in use or not accessible");
    }
    // The device stays with this program: a viewer or helper started later must not inherit it.
    int fd = static_cast<int>(port->handle());
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    // Up to here each refusal closes lockFd itself; from here the members own both, and
    // SetPortOpen(false) can undo the opening.
    lockFd_ = lockFd;
    port_ = std::move(port);
    // Apply works on port_, so it can run only now. When the device refuses a setting, the port is
    // closed and unlocked again before the caller sees the error.
    try {
        Apply(s);
    } catch (...) {
        SetPortOpen(false);
        throw;
    }
}

void SerialPort::Output(std::string_view bytes) {
    if (!PortOpen()) Fail(serr::kPortNotOpen, "Operation valid only when the port is open");
    if (bytes.empty()) return;
    qint64 n = port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (n != static_cast<qint64>(bytes.size())) Fail(serr::kDeviceIo, "Device I/O error");
    // Returns once Qt's buffer is empty. The 5000 ms limit applies to each wait, not to the whole
    // output, so a long text on a slow line may take longer as long as bytes keep moving.
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(5000)) Fail(serr::kDeviceIo, "Device I/O error");
    }
}

}  // namespace dev
