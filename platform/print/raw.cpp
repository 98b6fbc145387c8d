#include "platform/print/raw.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/access.h"
#include "platform/files/handle.h"
#include "platform/print/backend.h"
#include "platform/runtime/errors.h"

namespace prn {
namespace {

[[noreturn]] void QueueFail(const std::string& queue, const std::string& why) {
    throw rt::RuntimeError(kPrinterError, "Printer error: the printer " + queue + " did not take the job (" + why + ")");
}

std::string CupsError() {
    const char* s = cupsLastErrorString();
    return s && *s ? s : "no answer from the print service";
}

// A queue the print system does not know (deleted since it was chosen) is named as gone, never replaced.
void CheckInstalled(const std::string& queue) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (dest) {
        cupsFreeDests(1, dest);
        return;
    }
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || cupsLastError() == IPP_STATUS_OK)
        throw rt::RuntimeError(kPrinterError, "Printer error: the printer " + queue + " is not installed");
    QueueFail(queue, CupsError());
}

std::function<void(const std::string&, int)> g_afterJobSent;  // for tests

// The job's state as the print system keeps it; an ended job that did not print gives its reasons (the
// printer's own message first, where its driver gave one).
void CheckJobState(http_t* http, const std::string& queue, int job) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/jobs/");
    if (!response) QueueFail(queue, CupsError());
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state ? ippGetInteger(state, 0) : 0;
    if (value == IPP_JSTATE_CANCELED || value == IPP_JSTATE_ABORTED) {
        std::string why;
        if (ipp_attribute_t* message = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT)) {
            if (const char* text = ippGetString(message, 0, nullptr)) why = text;
        }
        if (ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < ippGetCount(reasons); ++i) {
                const std::string reason = ippGetString(reasons, i, nullptr);
                // Words of the print system's own bookkeeping say nothing about why.
                if (reason == "none" || reason == "processing-to-stop-point") continue;
                why += (why.empty() ? "" : ", ") + reason;
            }
        }
        ippDelete(response);
        const std::string ended = value == IPP_JSTATE_CANCELED ? "the job was cancelled" : "the job was aborted";
        QueueFail(queue, why.empty() ? ended : ended + ": " + why);
    }
    ippDelete(response);
}

// The bytes sent to a queue at once: fewer, larger writes to the print system.
constexpr size_t kSendAtOnce = 64 * 1024;

}  // namespace

void SetAfterJobSentForTests(std::function<void(const std::string&, int)> hook) { g_afterJobSent = std::move(hook); }

QueueJob::QueueJob(const std::string& queue, const std::string& title, const char* format,
                   const std::vector<JobOption>& options)
    : queue_(queue) {
    if (queue.empty()) throw rt::RuntimeError(kPrinterError, "Printer error: no printer is chosen");
    CheckInstalled(queue);
    // A connection of the job's own: the document's request stays open while the pages are made, and other
    // calls to the print system meanwhile (a page's size asked of the queue) go on their own.
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http_) QueueFail(queue, "no answer from the print service");
    cups_option_t* opts = nullptr;
    int count = 0;
    for (const JobOption& o : options) count = cupsAddOption(o.name.c_str(), o.value.c_str(), count, &opts);
    job_ = cupsCreateJob(http_, queue.c_str(), title.c_str(), count, opts);
    cupsFreeOptions(count, opts);
    if (job_ <= 0) {
        job_ = 0;
        fail(CupsError());
    }
    if (cupsStartDocument(http_, queue.c_str(), job_, title.c_str(), format, 1) != HTTP_STATUS_CONTINUE)
        fail(CupsError());
    sending_ = true;
}

QueueJob::~QueueJob() {
    cancel();
    if (http_) httpClose(http_);
}

void QueueJob::write(std::string_view bytes) {
    if (!sending_) fail("the job was not open");
    if (!bytes.empty() && cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        fail(CupsError());
}

void QueueJob::finish() {
    if (!sending_) fail("the job was not open");
    sending_ = false;
    if (cupsFinishDocument(http_, queue_.c_str()) != IPP_STATUS_OK) fail(CupsError());
    const int job = job_;
    job_ = 0;  // sent whole: from here it is the queue's
    if (g_afterJobSent) g_afterJobSent(queue_, job);
    CheckJobState(http_, queue_, job);
}

void QueueJob::cancel() noexcept {
    if (job_ <= 0) return;
    if (sending_ && http_) {
        // The document's request is given up with its connection; the job is cancelled on another.
        httpClose(http_);
        http_ = nullptr;
        sending_ = false;
    }
    cupsCancelJob2(http_ ? http_ : CUPS_HTTP_DEFAULT, queue_.c_str(), job_, 0);
    job_ = 0;
}

void QueueJob::fail(const std::string& why) {
    cancel();
    if (http_) {
        httpClose(http_);
        http_ = nullptr;
    }
    QueueFail(queue_, why);
}

void SubmitToQueue(const std::string& queue, const std::string& title, const char* format, std::string_view bytes,
                   const std::vector<JobOption>& options) {
    QueueJob job(queue, title, format, options);
    for (size_t at = 0; at < bytes.size(); at += kSendAtOnce) job.write(bytes.substr(at, kSendAtOnce));
    job.finish();
}

void SystemRawSink::SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) {
    SubmitToQueue(queue, title, CUPS_FORMAT_RAW, bytes);
}

namespace {

// A port that leads to a regular file keeps every job, as a printer keeps every page: the file layer appends
// each job to it, never through a link at its name (another user's, in a folder he can write) and never into
// one of the store's own files; a job the disk cannot take whole is cut back off, so the file ends where it
// ended, and the error names the file and why. A file with a run bit is a program, never a printer's file:
// nothing is written into it.
void AppendToPortFile(const std::string& path, std::string_view bytes) {
    if (const std::string why = files::OutputRefusal(path); !why.empty())
        throw rt::RuntimeError(rt::err::kPathFileAccess, why);
    files::FileHandle file =
        files::FileHandle::Open(path, files::Access::Write, files::Share::Default, files::Create::MustExist);
    struct stat st;
    if (::fstat(file.fd(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               file.path() + " is a program: no output is written into it. Choose another name.");
    file.append(bytes);
    file.close();
}

bool LeadsToPlainFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void SystemRawSink::WriteToDevice(const std::string& path, std::string_view bytes) {
    // A port typed as one of the store's own names, in whatever case, there yet or not: refused before
    // anything is opened (a name spelt in another case is no device, and would only fail as one).
    if (const std::string why = files::OutputRefusal(path); !why.empty())
        throw rt::RuntimeError(rt::err::kPathFileAccess, why);
    if (LeadsToPlainFile(path)) return AppendToPortFile(path, bytes);
    // A device: no O_CREAT, a misspelt device must fail, not quietly become a file. A link to it (the
    // system's own names for a printer are links) is followed. O_NONBLOCK only for the open, so that a serial
    // line without carrier does not hang it.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_APPEND);
    if (fd >= 0) {
        // A plain file put at the name since the look is a file all the same.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ::close(fd);
            return AppendToPortFile(path, bytes);
        }
    }
    if (fd < 0) {
        int e = errno;
        if (e == EACCES || e == EPERM || e == EBUSY) throw rt::RuntimeError(rt::err::kPermissionDenied, "Permission denied: " + path);
        throw rt::RuntimeError(68, "Device unavailable: " + path + " (" + std::strerror(e) + ")");
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = errno;
            ::close(fd);
            throw rt::RuntimeError(57, "Device I/O error: " + path + " (" + std::strerror(e) + ")");
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && errno != EINTR) throw rt::RuntimeError(57, "Device I/O error: " + path);
}

void RecordingRawSink::SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) {
    entries.push_back({Entry::Kind::Queue, queue, title, std::string(bytes)});
}

void RecordingRawSink::WriteToDevice(const std::string& path, std::string_view bytes) {
    entries.push_back({Entry::Kind::Device, path, "", std::string(bytes)});
}

void RawPrint(RawSink& sink, const std::string& queue, std::string_view bytes, const std::string& title) {
    if (queue.empty()) throw rt::RuntimeError(kPrinterError, "Printer error: no printer is chosen");
    sink.SendToQueue(queue, title, bytes);
}

dev::PortTarget PrinterDestination(const PrinterInfo& printer) {
    if (!printer.deviceFile.empty()) return {dev::PortTarget::Kind::Device, printer.deviceFile};
    return {dev::PortTarget::Kind::Queue, printer.QueueName()};
}

std::optional<dev::PortTarget> PortDestination(const dev::DeviceMap& map, const std::vector<PrinterInfo>& printers,
                                               std::string_view port) {
    if (map.Lookup(port)) return map.Resolve(port);
    if (!port.empty()) {
        for (const auto& p : printers)
            if (p.port == port || p.deviceName == port) return PrinterDestination(p);
    }
    return map.Resolve(port);
}

void WritePort(RawSink& sink, const dev::DeviceMap& map, const std::vector<PrinterInfo>& printers,
               std::string_view port, std::string_view bytes, const std::string& title) {
    const std::optional<dev::PortTarget> t = PortDestination(map, printers, port);
    if (!t) throw rt::RuntimeError(rt::err::kBadFileNameOrNumber, "Bad file name or number");
    if (t->kind == dev::PortTarget::Kind::Queue) RawPrint(sink, t->name, bytes, title);
    else sink.WriteToDevice(t->name, bytes);
}

}  // namespace prn
