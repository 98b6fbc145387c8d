// The makers' work folders: `<prefix><pid>` beside the final files, so that what is made there is renamed
// or linked into place on one file system.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/folders.h"
#include "platform/runtime/errors.h"

namespace store::detail {

// The work folder of a store being laid on a server (its server file until the store is whole).
inline constexpr std::string_view kServerWork = "storeserver.ini.work-";

// A work folder, removed with whatever is left in it.
class WorkFolder {
public:
    WorkFolder(const std::filesystem::path& parent, std::string_view prefix)
        : path_(parent / (std::string(prefix) + std::to_string(::getpid()))) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        try {
            files::MkDir(path_.string());
        } catch (const rt::RuntimeError& e) {
            throw rt::RuntimeError(rt::err::kPathFileAccess, "Cannot make the folder " + path_.string() + ": " +
                                                                 files::Reason(e, path_.string()) + ".");
        }
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Work folders left by makers that were stopped: those whose process is gone. A maker that is still
// running keeps its own.
inline void RemoveStaleWork(const std::filesystem::path& folder, std::string_view prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        const bool running = pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
        if (!running) std::filesystem::remove_all(entry.path(), ec);
    }
}

}  // namespace store::detail
