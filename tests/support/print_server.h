// A print server of the test's own: cupsd with its configuration, spool, state and logs in a temporary
// folder, listening on a socket there, which this process's print calls reach (CUPS_SERVER). Its queues
// are made with lpadmin; they accept jobs but stay stopped, so every job a test sends stays listed on its
// queue, where the test counts it. Needs the cups-daemon and cups-client packages (tools/setup.sh) and the
// rights to run cupsd: `usable()` says whether it started.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <chrono>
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
        pid_ = ::fork();
        if (pid_ == 0) {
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
