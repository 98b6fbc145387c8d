// Raw printer jobs: bytes that go to a printer unchanged (paper cut, drawer kick, raw receipt text),
// either as a raw job to a CUPS queue or written to a port as a file. Where a port's bytes go is the
// station's device map's to say ("LPT1:" -> /dev/usb/lp0, or a CUPS queue); a port that is the device
// URI or the name of an installed queue sends a raw job to that queue.
//
// The bytes are written exactly as given: a caller that wants the line end of a print-to-file
// statement adds "\r\n" itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/devicemap.h"
#include "platform/print/printers.h"

struct _http_s;  // the print system's connection

namespace prn {

// One job to a CUPS queue, taken only by that queue: the job is created on it, its document sent in `format`
// (CUPS_FORMAT_RAW, "application/pdf") as it is made, and the job's state read back once it is all sent.
// Throws 482 naming the queue with the print system's reason when the queue is not installed ("the printer
// Laser is not installed"), refuses the job or ends it at once ("the printer Laser did not take the job
// (…)"). `options`: the job's IPP options ("copies", "media" …).
struct JobOption {
    std::string name;
    std::string value;
};

// A job whose document goes to its queue while it is being made, so that no document is held whole in
// memory: made, the job is created on the queue and its document begun (on a connection of its own, so
// that other calls to the print system meanwhile do not meet the document's request); write() sends the
// next bytes; finish() ends the document and reads the job's state back. A job left without finish() (a
// failure, a cancellation, the program's end) is cancelled on the queue, so nothing of it is printed.
class QueueJob {
public:
    QueueJob(const std::string& queue, const std::string& title, const char* format,
             const std::vector<JobOption>& options = {});
    ~QueueJob();
    QueueJob(const QueueJob&) = delete;
    QueueJob& operator=(const QueueJob&) = delete;

    void write(std::string_view bytes);
    void finish();
    // Cancels the job on its queue; no error.
    void cancel() noexcept;

private:
    void fail(const std::string& why);

    std::string queue_;
    ::_http_s* http_ = nullptr;
    int job_ = 0;
    bool sending_ = false;  // the document's request is open
};

void SubmitToQueue(const std::string& queue, const std::string& title, const char* format, std::string_view bytes,
                   const std::vector<JobOption>& options = {});

// For tests: run when a job's document was all sent, before its state is read back (where a queue that ends
// its jobs at once has ended it). Empty to remove.
void SetAfterJobSentForTests(std::function<void(const std::string& queue, int job)> hook);

// Where raw bytes go. Failures throw rt::RuntimeError.
class RawSink {
public:
    virtual ~RawSink() = default;
    // One raw job (no filtering) to a CUPS queue; 482 when the queue cannot take it.
    virtual void SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) = 0;
    // The bytes written to a device file that must exist; 68 when it does not, 70 when it may not be opened,
    // 57 when writing fails. A regular file gets them after what it holds, appended by the file layer (a
    // link at its name and the store's own files refused with 75, a job the disk cannot take whole cut off
    // again: 61, naming the file).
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
