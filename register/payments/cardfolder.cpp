#include "register/payments/cardfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <tuple>
#include <vector>

#include "common/filenames.h"
#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace {

// The path on this machine without a separator at its end; "" when it cannot be reached here.
std::string Resolved(const std::string& path) {
    std::string p;
    try {
        p = files::ResolvePath(path);
    } catch (const std::exception&) {
        return "";
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool OwnedByUs(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

bool Before(const timespec& a, const timespec& b) { return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec); }

}  // namespace

std::string CardFolderRefusal(const std::string& folder) {
    // The exchange's names are the folder's and the settings' base name run together: a folder that is no
    // full path would put the card's request wherever the register happens to run, where no card program
    // answers it.
    const std::string settings = "The card settings (" + std::string(suite::fn::Charge) + ") ";
    const std::string afterwards = "  No card request is sent until the card program's settings are made again.";
    if (rt::Trim(folder).empty()) return settings + "name no card folder: the file is empty or damaged." + afterwards;
    const std::string given = rt::Trim(folder);
    const bool drive = given.size() >= 2 && given[1] == ':';  // not reached here: the request's path error tells it
    if (given.front() != '/' && given.front() != '\\' && !drive)
        return settings + "name the card folder " + folder + ", which is not a full path: the file may be damaged." +
               afterwards;
    const std::string path = Resolved(folder);
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return "";
    std::string why;
    if (S_ISLNK(st.st_mode)) {
        why = "it is a link";
    } else if (!S_ISDIR(st.st_mode)) {
        return "";  // not a folder: the request's path error tells that
    } else if (!OwnedByUs(st)) {
        why = "it belongs to another user";
    } else {
        // Every user but the store's counted (the others' digit, a group other than the store's, an access
        // list entry), and a folder above that others can write without the sticky bit (they could put a
        // folder of their own in this one's place; with it only the owner of the name below may).
        why = files::FolderRefusal(path, {.refuseLink = true, .whose = "the register's user"});
    }
    if (why.empty()) return "";
    return "The card folder " + folder + " is not used: " + why +
           ". Card requests carry the card number and its answers approve the sale, so the card folder must be "
           "a folder of the register's user, not a link, that no other user can write: mode 0700, or 0770 for "
           "the store's group.";
}

bool RefuseCardFolder(const std::string& folder) {
    const std::string refusal = CardFolderRefusal(folder);
    if (refusal.empty()) return false;
    ui::Beep();
    ui::MsgBox(refusal, ui::vbCritical, "Card Folder");
    return true;
}

bool FreeCardName(const std::string& path) {
    for (int round = 0; round < 16; ++round) {
        const std::string p = Resolved(path);
        struct stat st;
        if (p.empty() || ::lstat(p.c_str(), &st) != 0) return true;
        if (S_ISDIR(st.st_mode)) return false;
        if (::unlink(p.c_str()) != 0 && errno != ENOENT) return false;
    }
    return false;
}

void WriteCardRequest(const std::string& path, std::string_view bytes) {
    if (!FreeCardName(path)) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    const std::string p = Resolved(path);
    if (p.empty()) throw rt::RuntimeError(rt::err::kPathNotFound);
    files::CreatedFile request =
        files::CreatedFile::At(p, {.way = files::Way::NewWhole, .mode = files::kOwnerOnlyMode});
    request.write(bytes);
    request.commit();
}

CardSendMark MarkCardSend() {
    // The coarse clock is the one file times are taken from: a file made later never has an earlier time.
    CardSendMark m;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &m.at);
    return m;
}

std::optional<std::string> TakeCardAnswer(const std::string& path, int64_t least, int64_t most,
                                          const CardSendMark& sent, std::string* refused) {
    const std::string p = Resolved(path);
    const auto refuse = [&](const std::string& why) {
        if (refused) *refused = p + why;
        return std::nullopt;
    };
    struct stat named;
    if (p.empty() || ::lstat(p.c_str(), &named) != 0) return std::nullopt;
    if (!S_ISREG(named.st_mode)) {
        if (!S_ISDIR(named.st_mode)) ::unlink(p.c_str());
        return refuse(" was not a plain file (a link, a FIFO, a folder or a device stood at its name): it was not "
                      "taken as the card program's answer.");
    }
    if (named.st_size < least)  // still being written, or cut short
        return refuse(" holds " + std::to_string(named.st_size) + " bytes, fewer than the " + std::to_string(least) +
                      " of an answer: it was not taken as the card program's answer.");
    int fd = -1;
    try {
        fd = files::OpenForReading(p);
    } catch (const std::exception&) {
        return std::nullopt;  // gone meanwhile, or no longer a plain file: the next look judges it
    }
    struct statx sx {};
    const bool looked = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0;
    const bool same = looked && S_ISREG(sx.stx_mode) && sx.stx_ino == named.st_ino &&
                      makedev(sx.stx_dev_major, sx.stx_dev_minor) == named.st_dev;
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime;
    const timespec made{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
    if (!same || Before(made, sent.at)) {
        ::close(fd);
        if (same) ::unlink(p.c_str());  // made before the request: not its answer
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(sx.stx_size), most)), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    ::close(fd);
    if (static_cast<int64_t>(done) < least) return std::nullopt;
    bytes.resize(done);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            return refuse(" holds a byte no answer holds (" + std::to_string(c) + " at byte " + std::to_string(i + 1) +
                          "): it is damaged, and was not taken as the card program's answer.");
    }
    return bytes;
}
