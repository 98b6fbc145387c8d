// The stores tests start from, laid once per test program and copied for each test. Laying the sample
// store takes most of a second (its password hashes, its databases written and synced); copying its
// files takes a few milliseconds.
//
// The sample employees' passwords are hashed again with the hash's least work and memory: the same
// kind of salted hash that the sign-on checks, whose cost each hash carries in its text, so that a test
// that signs on does not spend a fifth of a second in the check. The store's own tests lay their
// stores with the maker, or copy the sample store as the maker made it, and see its hashes.
//
//   testsupport::CopySampleStore(app);                                   // app/posdata holds the store
//   testsupport::CopyStore(testsupport::StoreKind::Empty, app);
//   testsupport::CopyStore(testsupport::StoreKind::Empty, app, "employees", AddEmployees);  // finished once
//
// A template is a program folder as the maker leaves it ("posdata" with the store, and the maker's
// folders beside it), kept in a cache folder "<program>.stores" beside the test program (or in the folder
// POS_TEST_STORE_CACHE names). Its name holds the program's build (its file's inode, size and time) and
// the day it was laid for: a rebuilt program lays its own and removes those of earlier builds, and the
// sample store's dated rows follow the test's clock. Many processes of one program may ask at once: one
// lays the template under a lock while the others wait, and it is built under a work name and renamed
// into place, so a template that is there is whole.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/db/dbfiles.h"
#include "platform/runtime/dates.h"
#include "store/maker.h"
#include "store/passwords.h"
#include "store/sample.h"
#include "store/samplepictures.h"
#include "store/samplesettings.h"
#include "tests/support/server_store.h"

namespace testsupport {

enum class StoreKind {
    Empty,       // make_data_folder(data)
    SampleData,  // make_data_folder(data, Contents::Sample): the sample databases, no settings files
    Sample,      // the sample databases and the sample settings files, as makestore --sample lays them
    SampleAsMade,  // make_data_folder(data, Contents::Sample) as it stands, the maker's password hashes kept
    // As `makestore --sample` lays it for the programs: the sample store and settings files, the station file
    // of the machine that holds the data (its printer the stand-in "Receipt"), the day's sample sales and
    // the pictures in the program folder. The store's own files are then known by its station file too.
    Installed,
};

namespace detail {

namespace fs = std::filesystem;

inline const char* StoreKindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Empty: return "empty";
        case StoreKind::SampleData: return "sampledata";
        case StoreKind::Sample: return "sample";
        case StoreKind::SampleAsMade: return "sampleasmade";
        case StoreKind::Installed: return "installed";
    }
    return "unknown";
}

// The cache folder of this test program and the name of its build.
struct ProgramBuild {
    fs::path cache;
    std::string key;
};

inline ProgramBuild ThisProgramBuild() {
    fs::path exe = fs::read_symlink("/proc/self/exe");
    struct stat s {};
    if (::stat(exe.c_str(), &s) != 0) throw std::runtime_error("cannot look at the test program " + exe.string());
    char key[128];
    std::snprintf(key, sizeof key, "%llx-%llx-%llx.%09ld", static_cast<unsigned long long>(s.st_ino),
                  static_cast<unsigned long long>(s.st_size), static_cast<unsigned long long>(s.st_mtim.tv_sec),
                  static_cast<long>(s.st_mtim.tv_nsec));
    const char* elsewhere = std::getenv("POS_TEST_STORE_CACHE");
    fs::path root = elsewhere && *elsewhere ? fs::path(elsewhere) : exe.parent_path();
    return {root / (exe.filename().string() + ".stores"), key};
}

// An exclusive lock on a file while the object lives; a process that dies lets it go.
class CacheLock {
public:
    explicit CacheLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw std::runtime_error("cannot open the lock file " + file.string());
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                throw std::runtime_error("cannot lock " + file.string());
            }
        }
    }
    ~CacheLock() { ::close(fd_); }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

private:
    int fd_;
};

// The sample employees' password fields, hashed with the least cost.
inline void CheapSamplePasswords(const std::string& dataFolder) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(dataFolder + "/" + std::string(suite::fn::Employee));
    for (auto [id, password] : {std::pair{store::detail::kManagerId, store::detail::kManagerPassword},
                                std::pair{store::detail::kCashierId, store::detail::kCashierPassword}}) {
        d.Execute("UPDATE [employee] SET [Password] = ? WHERE [Employee ID] = ?",
                  {db::Variant(store::HashPassword(password, store::HashCost::Least)), db::Variant(std::string(id))},
                  db::dbFailOnError);
        if (d.RecordsAffected() != 1) throw std::runtime_error(std::string("the sample store has no employee ") + id);
    }
    d.Close();
}

}  // namespace detail

// What a test program adds to a kind of store for a template of its own: rows added, files written, in
// the data folder it is given.
using StoreFinish = std::function<void(const std::string& dataFolder)>;

// The program folder of the template for a kind of store, laid for today's date (rt::Today(), the test's
// clock when it set one) when it is not there yet. A template of the program's own has a name (one for
// each finish) and is finished by `finish` before it is put in place.
inline std::filesystem::path StoreTemplate(StoreKind kind, const std::string& own = "", const StoreFinish& finish = {}) {
    namespace fs = std::filesystem;
    // As the maker does: the database layer knows the store's shared names, whether or not this process lays it.
    store::RegisterWithLayer();
    const detail::ProgramBuild build = detail::ThisProgramBuild();
    const rt::Date today = rt::Today();
    char day[16];
    std::snprintf(day, sizeof day, "%04d%02d%02d", rt::Year(today), rt::Month(today), rt::Day(today));
    const std::string name = std::string(detail::StoreKindName(kind)) + (own.empty() ? "" : "+" + own) + "-" + day;
    const fs::path keyed = build.cache / build.key;
    const fs::path made = keyed / name;
    if (fs::is_directory(made)) return made;

    fs::create_directories(keyed);
    detail::CacheLock lock(build.cache / "lock");
    if (fs::is_directory(made)) return made;  // another process laid it while this one waited
    // Under the lock no other process is laying a template: what is not this build's, and any work
    // folder a stopped process left, goes.
    for (const auto& entry : fs::directory_iterator(build.cache)) {
        if (entry.is_directory() && entry.path() != keyed) fs::remove_all(entry.path());
    }
    const fs::path work = keyed / (".work-" + name);
    fs::remove_all(work);
    const std::string data = (work / "posdata").string();
    store::make_data_folder(data, kind == StoreKind::Empty ? store::Contents::Empty : store::Contents::Sample);
    if (kind == StoreKind::SampleData || kind == StoreKind::Sample || kind == StoreKind::Installed)
        detail::CheapSamplePasswords(data);
    if (kind == StoreKind::Sample) store::WriteSampleSettings(data, data);
    if (kind == StoreKind::Installed) {
        store::WriteSampleSettings(data, data, prn::PrinterInfo{"Receipt", "usb://receipt", "Local Raw Printer", true});
        store::detail::FillSampleDay(data);
        store::WriteSamplePictures(work.string());
    }
    if (finish) finish(data);
    fs::rename(work, made);
    return made;
}

namespace detail {

// The servers' databases of the stores copied in this process, dropped when it ends (not by a child that
// a fork made of it: the parent's store is not the child's to drop).
struct KeptServerStores {
    pid_t owner = ::getpid();
    std::vector<std::unique_ptr<ServerStore>> stores;
    ~KeptServerStores() {
        if (::getpid() != owner)
            for (auto& s : stores) (void)s.release();
    }
};
inline KeptServerStores& KeptStores() {
    static KeptServerStores kept;
    return kept;
}
inline void KeepUntilExit(std::unique_ptr<ServerStore> store) { KeptStores().stores.push_back(std::move(store)); }

}  // namespace detail

// Drops the server's database of a store copied in this process, now, the one the server file in the data
// folder names (a run that lays store after store keeps none past its use); nothing for another folder.
inline void DropCopiedServerStore(const std::filesystem::path& dataFolder) {
    std::string database;
    std::ifstream in(dataFolder / "storeserver.ini");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("dbname=", 0) == 0) database = line.substr(7);
    }
    auto& stores = detail::KeptStores().stores;
    for (auto it = stores.begin(); it != stores.end(); ++it)
        if (*it && (*it)->database() == database) {
            stores.erase(it);
            return;
        }
}

namespace detail {

// A template on the test server (POS_TEST_STORE=pg): its files but the store file, and in place of it a
// server file naming a clone of a database that holds the template's rows, put there once from the
// template's store (a restore of each of its databases onto a clone of the catalogue's store).
inline void CopyOntoServer(const fs::path& from, const fs::path& programFolder) {
    const fs::path data = from / "posdata";
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), from);
        if (it->path().parent_path() == data && it->path().filename().string().rfind(std::string(suite::fn::Store), 0) == 0)
            continue;
        if (it->is_directory()) fs::create_directories(programFolder / relative);
        else fs::copy(it->path(), programFolder / relative);
    }
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : from.string() + "|" + ServerStore::CatalogueTemplate()) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    char filled[32];
    std::snprintf(filled, sizeof filled, "pos_st_%016llx", static_cast<unsigned long long>(h));
    KeepUntilExit(std::make_unique<ServerStore>((programFolder / "posdata").string(), filled,
                                                [&](const std::string& folder) {
                                                    // From a copy of this process's own: a restore takes its
                                                    // copies beside the store it reads, and the template is
                                                    // read by other processes meanwhile.
                                                    TempDir own;
                                                    const fs::path source = own.path() / "posdata";
                                                    fs::copy(data, source, fs::copy_options::recursive);
                                                    for (const db::DatabaseDef& d : db::SharedDatabases())
                                                        db::RestoreDatabase((source / d.fileName).string(),
                                                                            folder + "/" + d.fileName);
                                                }));
}

}  // namespace detail

// Copies the template's files into a program folder (made when missing; the names must not be there yet):
// a store of its own for the test, with the files' exact bytes. On the test server (POS_TEST_STORE=pg) the
// store is a database of its own there, cloned from one holding the template's rows.
inline void CopyStore(StoreKind kind, const std::filesystem::path& programFolder, const std::string& own = "",
                      const StoreFinish& finish = {}) {
    namespace fs = std::filesystem;
    const fs::path from = StoreTemplate(kind, own, finish);
    fs::create_directories(programFolder);
    if (OnServerStore()) return detail::CopyOntoServer(from, programFolder);
    fs::copy(from, programFolder, fs::copy_options::recursive);
}

// The template's files as they are, `store.db` included, in the runs on the test server too (a test
// that moves a store file onto the server).
inline void CopyFileStore(StoreKind kind, const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    const fs::path from = StoreTemplate(kind);
    fs::create_directories(programFolder);
    fs::copy(from, programFolder, fs::copy_options::recursive);
}

inline std::filesystem::path SampleStoreTemplate() { return StoreTemplate(StoreKind::Sample); }
inline void CopySampleStore(const std::filesystem::path& programFolder) { CopyStore(StoreKind::Sample, programFolder); }

}  // namespace testsupport
