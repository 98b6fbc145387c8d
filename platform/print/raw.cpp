#include "platform/print/raw.h"

#include <cerrno>
#include <cstring>

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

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

// The job's state as the print system keeps it; an ended job that did not print gives its reasons.
void CheckJobState(const std::string& queue, int job) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    if (!response) QueueFail(queue, CupsError());
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state ? ippGetInteger(state, 0) : 0;
    if (value == IPP_JSTATE_CANCELED || value == IPP_JSTATE_ABORTED) {
        std::string why;
        if (ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(reasons); ++i) why += (why.empty() ? "" : ", ") + std::string(ippGetString(reasons, i, nullptr));
        ippDelete(response);
        QueueFail(queue, why.empty() ? std::string(value == IPP_JSTATE_CANCELED ? "job-canceled" : "job-aborted") : why);
    }
    ippDelete(response);
}

}  // namespace

void SubmitToQueue(const std::string& queue, const std::string& title, const char* format, std::string_view bytes,
                   const std::vector<JobOption>& options) {
    if (queue.empty()) throw rt::RuntimeError(kPrinterError, "Printer error: no printer is chosen");
    CheckInstalled(queue);
    cups_option_t* opts = nullptr;
    int count = 0;
    for (const JobOption& o : options) count = cupsAddOption(o.name.c_str(), o.value.c_str(), count, &opts);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, opts);
    cupsFreeOptions(count, opts);
    if (job <= 0) QueueFail(queue, CupsError());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), format, 1) != HTTP_STATUS_CONTINUE) {
        std::string why = CupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        QueueFail(queue, why);
    }
    if (!bytes.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
        std::string why = CupsError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        QueueFail(queue, why);
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) {
        std::string why = CupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        QueueFail(queue, why);
    }
    CheckJobState(queue, job);
}

void SystemRawSink::SendToQueue(const std::string& queue, const std::string& title, std::string_view bytes) {
    SubmitToQueue(queue, title, CUPS_FORMAT_RAW, bytes);
}

void SystemRawSink::WriteToDevice(const std::string& path, std::string_view bytes) {
    // No O_CREAT: a misspelt device must fail, not quietly become a file. O_APPEND: a port that leads
    // to a regular file keeps every job, as a printer keeps every page (a device file ignores it).
    // O_NONBLOCK only for the open, so that a serial line without carrier does not hang it.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_APPEND);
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
