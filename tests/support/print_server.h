// A print server of the test's own: cupsd with its configuration, spool, state and logs in a temporary
// folder, listening on a socket there, which this process's print calls reach (CUPS_SERVER). Its queues
// are made with lpadmin; they accept jobs but stay stopped, so every job a test sends stays listed on its
// queue, where the test counts it; but for a queue that ends its jobs (AddEndingQueue), which runs them at
// once on a printer of the server's own that cancels or aborts each one. Needs the cups-daemon and
// cups-client packages (tools/setup.sh) and the rights to run cupsd: `usable()` says whether it started.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/support.h"

namespace testsupport {

// A printer page of US Letter whose printable area leaves 1/4 inch at the sides and the top and 1/2 inch
// at the bottom.
inline constexpr const char* kLaserPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LASER.PPD"
*Manufacturer: "Test"
*Product: "(Laser)"
*ModelName: "Test Laser"
*ShortNickName: "Test Laser"
*NickName: "Test Laser"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 774"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

class PrintServer {
public:
    PrintServer() {
        const std::filesystem::path root = dir_.path();
        for (const char* d : {"conf", "spool", "cache", "state", "tmp", "log"}) std::filesystem::create_directories(root / d);
        socket_ = (root / "cups.sock").string();
        WriteBytes(root / "conf" / "cupsd.conf",
                   "Listen " + socket_ + "\nLogLevel warn\nDefaultAuthType None\nWebInterface No\nBrowsing No\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        const std::string r = root.string();
        WriteBytes(root / "conf" / "cups-files.conf",
                   "ServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nCacheDir " + r + "/cache\nStateDir " + r +
                       "/state\nTempDir " + r + "/tmp\nAccessLog " + r + "/log/access_log\nErrorLog " + r +
                       "/log/error_log\nPageLog " + r + "/log/page_log\nFileDevice Yes\n");
        WriteBytes(root / "laser.ppd", kLaserPpd);
        if (::access("/usr/sbin/cupsd", X_OK) != 0 || ::access("/usr/sbin/lpadmin", X_OK) != 0) return;
        // The server's programs are the system's, with two printers of its own among the backends: "ends"
        // cancels every job it is given (a printer that refused it) and "fails" fails it (the queue's error
        // policy then aborts the job).
        const std::filesystem::path bin = root / "bin", system = "/usr/lib/cups";
        std::filesystem::create_directories(bin / "backend");
        std::error_code ec;
        for (const char* d : {"daemon", "driver", "filter", "monitor", "notifier"})
            std::filesystem::create_directory_symlink(system / d, bin / d, ec);
        for (const auto& e : std::filesystem::directory_iterator(system / "backend", ec))
            std::filesystem::create_symlink(e.path(), bin / "backend" / e.path().filename(), ec);
        WriteBytes(bin / "backend" / "ends", "#!/bin/sh\n[ $# -eq 0 ] && exit 0\necho 'ERROR: Paper jam' >&2\nexit 5\n");
        WriteBytes(bin / "backend" / "fails", "#!/bin/sh\n[ $# -eq 0 ] && exit 0\necho 'ERROR: Out of paper' >&2\nexit 1\n");
        // Owned by the server's user and its alone: the server runs it as that user.
        ::chmod((bin / "backend" / "ends").c_str(), 0700);
        ::chmod((bin / "backend" / "fails").c_str(), 0700);
        {
            const std::string files = ReadBytes(root / "conf" / "cups-files.conf");
            WriteBytes(root / "conf" / "cups-files.conf", files + "ServerBin " + bin.string() + "\n");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test program that dies takes its server along
            const std::string conf = r + "/conf/cupsd.conf", files = r + "/conf/cups-files.conf";
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setenv("CUPS_SERVER", socket_.c_str(), 1);
        cupsSetServer(socket_.c_str());
        // Waits for the server to answer (it makes its socket first, then reads its folders).
        for (int i = 0; i < 600 && !usable_; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            usable_ = Run("lpstat -r 2>/dev/null | grep -q 'scheduler is running'");
            if (!usable_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PrintServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        cupsSetServer(nullptr);
        ::unsetenv("CUPS_SERVER");
    }
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    bool usable() const { return usable_; }
    std::string folder() const { return dir_.str(); }

    // A queue that takes PDF jobs for the page of kLaserPpd; a raw queue (no driver: jobs reach the
    // printer as sent). Both accept jobs and stay stopped.
    bool AddLaserQueue(const std::string& name) {
        return Run("lpadmin -p '" + name + "' -v file:///dev/null -P '" + dir_.str() + "/laser.ppd' >/dev/null 2>&1") &&
               Run("cupsaccept '" + name + "'");
    }
    bool AddRawQueue(const std::string& name) {
        return Run("lpadmin -p '" + name + "' -v file:///dev/null -m raw >/dev/null 2>&1") && Run("cupsaccept '" + name + "'");
    }
    // A raw queue whose printer takes each job at once and ends it: cancelled ("Paper jam"), or with `abort`
    // failed and aborted ("Out of paper").
    bool AddEndingQueue(const std::string& name, bool abort = false) {
        return Run("lpadmin -p '" + name + "' -v " + (abort ? "fails" : "ends") + ":/ -m raw -o printer-error-policy=" +
                   (abort ? "abort-job" : "stop-printer") + " >/dev/null 2>&1") &&
               Run("cupsaccept '" + name + "'") && Run("cupsenable '" + name + "'");
    }
    // Waits until the server has ended a job (printed, cancelled or aborted): true when it did within 30 s.
    bool WaitForEnd(int job) const {
        for (int i = 0; i < 1500; ++i) {
            ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
            char uri[64];
            std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
            ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
            ipp_attribute_t* state = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
            const int value = state ? ippGetInteger(state, 0) : 0;
            ippDelete(response);
            if (value >= IPP_JSTATE_CANCELED) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool MakeDefault(const std::string& name) { return Run("lpadmin -d '" + name + "' >/dev/null 2>&1"); }
    bool Reject(const std::string& name) { return Run("cupsreject '" + name + "'"); }
    bool Remove(const std::string& name) { return Run("lpadmin -x '" + name + "'"); }

    // The jobs a queue has been sent (pending or ended), oldest first, with their sizes in bytes.
    struct Job {
        int id = 0;
        int state = 0;
        std::string title;
        int kilobytes = 0;
    };
    std::vector<Job> Jobs(const std::string& queue) const {
        std::vector<Job> list;
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            list.push_back(Job{jobs[i].id, static_cast<int>(jobs[i].state), jobs[i].title ? jobs[i].title : "", jobs[i].size});
        cupsFreeJobs(n, jobs);
        return list;
    }
    // The bytes of a job's first document as the server keeps them.
    std::string Document(int job) const {
        char name[32];
        std::snprintf(name, sizeof name, "d%05d-001", job);
        return ReadBytes(dir_.path() / "spool" / name);
    }

private:
    bool Run(const std::string& command) const {
        const std::string line = "CUPS_SERVER='" + socket_ + "' " + command;
        return std::system(line.c_str()) == 0;
    }

    TempDir dir_;
    std::string socket_;
    pid_t pid_ = -1;
    bool usable_ = false;
};

}  // namespace testsupport
