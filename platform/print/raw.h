// Raw printer jobs: bytes that go to a printer unchanged (paper cut, drawer kick, raw receipt text),
// either as a raw job to a CUPS queue or written to a port as a file. Where a port's bytes go is the
// station's device map's to say ("LPT1:" -> /dev/usb/lp0, or a CUPS queue); a port that is the device
// URI or the name of an installed queue sends a raw job to that queue.
//
// The bytes are written exactly as given: a caller that wants the line end of a print-to-file
// statement adds "\r\n" itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/devicemap.h"
#include "platform/print/printers.h"

namespace prn {

// One job to a CUPS queue, taken only by that queue: the job is created on it, its document sent whole in
// `format` (CUPS_FORMAT_RAW, "application/pdf"), and the job's state read back. Throws 482 naming the queue
// with the print system's reason when the queue is not installed ("the printer Laser is not installed"),
// refuses the job or ends it at once ("the printer Laser did not take the job (…)"). `options`: the job's
// IPP options ("copies", "media" …).
struct JobOption {
    std::string name;
    std::string value;
};
void SubmitToQueue(const std::string& queue, const std::string& title, const char* format, std::string_view bytes,
                   const std::vector<JobOption>& options = {});

// Where raw bytes go. Failures throw rt::RuntimeError.
class RawSink {
public:
    virtual ~RawSink() = default;
    // One raw job (no filtering) to a CUPS queue; 482 when the queue cannot take it.
    virtual void SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) = 0;
    // The bytes written to a device file that must exist (a regular file gets them after what it
    // holds); 68 when it does not, 70 when it may not be opened, 57 when writing fails.
    virtual void WriteToDevice(const std::string& path, std::string_view bytes) = 0;
};

// Through libcups and the device files of this machine.
class SystemRawSink : public RawSink {
public:
    void SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) override;
    void WriteToDevice(const std::string& path, std::string_view bytes) override;
};

// Keeps every job and every write, for tests.
class RecordingRawSink : public RawSink {
public:
    struct Entry {
        enum class Kind { Queue, Device };
        Kind kind;
        std::string target;  // queue name or device path
        std::string title;   // of a queue job
        std::string bytes;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;

    void SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) override;
    void WriteToDevice(const std::string& path, std::string_view bytes) override;
};

// Sends the bytes as one raw job named `title` to the queue. 482 for an empty queue name.
void RawPrint(RawSink& sink, const std::string& queue, std::string_view bytes, const std::string& title = "RECEIPT");

// Where WritePort writes a port's bytes: a device file, or a queue that gets a raw job; none for a name
// that leads nowhere.
std::optional<dev::PortTarget> PortDestination(const dev::DeviceMap& map, const std::vector<PrinterInfo>& printers,
                                               std::string_view port);
// Where a printer's raw bytes go: its device file, else its queue.
dev::PortTarget PrinterDestination(const PrinterInfo& printer);

// Writes the bytes to a port as a file: the device map's entry for it (a device path, or a queue
// that gets a raw job), else an installed printer whose port or name it is (a raw job to its queue,
// or the device file of a printer on a port), else the default device of a COMn or LPTn port. Any other name raises 52 and nothing is
// written.
void WritePort(RawSink& sink, const dev::DeviceMap& map, const std::vector<PrinterInfo>& printers,
               std::string_view port, std::string_view bytes, const std::string& title = "RECEIPT");

}  // namespace prn
