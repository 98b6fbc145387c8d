#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>

#include "platform/db/dao.h"
#include "platform/files/seam.h"
#include "platform/runtime/dates.h"
#include "tests/support/acl.h"
#include "platform/ui/application.h"
#include "tests/support/failing_new.h"
#include "tests/support/support.h"
#include "tests/support/sweep/runner_internal.h"
#include "tests/support/sweep/snapshot.h"
#include "tests/support/sweep/sweep.h"

namespace sweep {

namespace {

namespace seam = files::seam;

// ------------------------------------------------------------------------------------------- variants

// What an armed event meets.
enum class Variant {
    Full,           // a write, sync, rename or close fails as on a full disk (ENOSPC)
    Failing,        // ... as on a failing disk (EIO)
    Fifo,           // an open for reading finds a FIFO at the name
    Device,         // ... a device that reads for ever (/dev/zero's)
    Empty,          // ... an empty file
    CutHalf,        // ... the file cut at half its length
    Sparse,         // ... the file grown to 64 GiB, sparse
    Random,         // ... random bytes of the file's length
    SavedOver,      // ... another file saved over it since the run's last open of it
    CutHere,        // a read past the start finds the file cut at the read's byte
    SavedOverHere,  // ... another file saved over the name since its open
};

const char* VariantName(Variant v) {
    switch (v) {
        case Variant::Full: return "full disk";
        case Variant::Failing: return "I/O error";
        case Variant::Fifo: return "FIFO";
        case Variant::Device: return "device";
        case Variant::Empty: return "empty file";
        case Variant::CutHalf: return "cut at half";
        case Variant::Sparse: return "64 GiB sparse";
        case Variant::Random: return "random bytes";
        case Variant::SavedOver: return "saved over";
        case Variant::CutHere: return "cut at this byte";
        case Variant::SavedOverHere: return "saved over during the run";
    }
    return "?";
}

constexpr int64_t kSparseLength = int64_t(64) << 30;

// The most a run may write into one file: a flow that copies the 64 GiB sparse file it was served whole
// would fill the machine's disk (or its memory, under a tmpfs) before any oracle could say so. Past it a
// write fails with EFBIG (the signal it would raise is ignored), which the program must tell as it tells
// a full disk.
constexpr rlim_t kMostWritten = rlim_t(2) << 30;

void LimitWrites() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, kMostWritten);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Grows `path` to the sparse length past the limit on writes, which binds the runner too.
void GrowSparse(const std::string& path) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t was = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)::truncate(path.c_str(), kSparseLength);
    limit.rlim_cur = was;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// ---------------------------------------------------------------------------------------- the sources

// A site as a path under the sources ("register/receipts/receiptstore.cpp:58"); "" for none. The compiler
// may have been given the file relative to the build folder (a compiler cache with a base folder rewrites
// it so): it is taken from there.
std::string SiteText(const char* file, unsigned line) {
    if (!file || !*file) return {};
    std::string path = file;
    // A source the compiler was handed by a relative name (a build without unity batches) is named from the
    // build's folder.
    if (path[0] != '/') path = (fs::path(POS_BINARY_DIR) / path).lexically_normal().string();
    const std::string root = POS_SOURCE_DIR "/";
    if (path.rfind(root, 0) == 0) {
        path = path.substr(root.size());
    } else if (path[0] == '/') {
        // An object a shared compiler cache took from another checkout names that checkout's file: the
        // same file here is the longest tail of its path that these sources hold.
        for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
            std::error_code ec;
            if (fs::is_regular_file(fs::path(root) / path.substr(at + 1), ec)) {
                path = path.substr(at + 1);
                break;
            }
        }
    }
    // A build folder inside the sources compiles them by their path from it ("../common/x.cpp").
    while (path.rfind("../", 0) == 0) path = path.substr(3);
    return path + ":" + std::to_string(line);
}

std::string SiteText(const seam::Site& site) { return SiteText(site.file_name(), site.line()); }

// -------------------------------------------------------------------------------------------- events

struct Seen {
    seam::Event event;
    std::string path;    // as the layer gave it
    std::string shape;   // the same event in every run: the root and a temporary name's digits taken out
    int64_t offset = -1;
    std::string site;
    bool regular = false;       // Open, Read: a plain file stood at the name
    bool own = false;           // the run made the file before (a creation or a rename of its name)
    bool openedBefore = false;  // Open: the run opened the name for reading before
    int64_t length = -1;        // Open, Read: the file's length then
};

std::string Shape(const std::string& path, const std::string& root) {
    std::string s = path;
    if (!root.empty() && s.rfind(root, 0) == 0) s = "~" + s.substr(root.size());
    static const std::regex temporary(R"(\.[0-9]+-[0-9]{12}\.tmp~)");
    s = std::regex_replace(s, temporary, ".#.tmp~");
    // The database layer's temporary files ("<name>.new-<digits>") and its work folders ("<name>.work-<pid>").
    static const std::regex databaseTemporary(R"(\.(new|work)-[0-9]+)");
    s = std::regex_replace(s, databaseTemporary, ".$1-#");
    static const std::regex superJournal(R"(-mj[0-9A-Fa-f]+)");
    s = std::regex_replace(s, superJournal, "-mj#");
    // The store layer's private folders and its checks' names take digits of their own in each run.
    static const std::regex privateName(R"((~copy-|~backup-check-|~backup-|~making-)[0-9]+)");
    return std::regex_replace(s, privateName, "$1#");
}

std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const size_t cut = name.find(".#.tmp~"); cut != std::string::npos) name = name.substr(0, cut);
    if (const size_t cut = name.find(".part"); cut != std::string::npos) name = name.substr(0, cut);
    for (const char* temporary : {".new-#", ".work-#"})
        if (const size_t cut = name.find(temporary); cut != std::string::npos) name = name.substr(0, cut);
    return name;
}

bool Regular(const std::string& path, int64_t* length = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (length) *length = st.st_size;
    return true;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a file whole under a name (through a rename, as another program saving it would).
void SaveAs(const std::string& path, const std::string& bytes, mode_t mode) {
    const std::string temporary = path + ".sweep-save";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ::chmod(temporary.c_str(), mode & 07777);
    ::rename(temporary.c_str(), path.c_str());
}

// Another version of a file, as a person saving it again would leave it: its first line once more at its end.
std::string Changed(const std::string& bytes) {
    if (bytes.empty()) return "1\r\n";
    const size_t end = bytes.find('\n');
    return bytes + (end == std::string::npos ? bytes : bytes.substr(0, end + 1));
}

// What the clean run passed through: every version of each file under the root, and the store as it stood
// after each commit. A run that stops part way may leave any of them.
struct History {
    std::map<std::string, std::set<std::string>> fileVersions;   // relative path -> its bytes each time
    std::vector<std::map<std::string, std::string>> storeStates;  // the tables, before and after each commit
    std::map<std::string, unsigned> counters;                     // a database's change counter last read
    fs::path root;
    std::vector<std::string> varying;
    std::vector<std::regex> varyingValues;
};

// The rows with the values that vary from run to run taken out (Flow::varyingValues).
void TakeOutVarying(std::map<std::string, std::string>& tables, const std::vector<std::regex>& values) {
    for (auto& [_, rows] : tables)
        for (const std::regex& value : values) rows = std::regex_replace(rows, value, "<varies>");
}

std::vector<std::regex> VaryingValues(const Flow& flow) {
    std::vector<std::regex> out;
    for (const std::string& v : flow.varyingValues) out.emplace_back(v);
    return out;
}

// A snapshot of the run's root: the values that vary from run to run (Flow::varyingValues) and the
// store's leftovers the flow names (Flow::unseen) taken out.
Snapshot SnapshotOf(const Flow& flow, const fs::path& root) {
    Snapshot s = TakeSnapshot(root, flow.varying);
    if (!flow.varyingValues.empty()) TakeOutVarying(s.tables, VaryingValues(flow));
    if (flow.unseen) flow.unseen(s.tables);
    return s;
}

bool Varies(const std::string& relative, const std::vector<std::string>& varying) {
    for (const std::string& pattern : varying)
        if (PathMatches(relative, pattern)) return true;
    return false;
}

// The clean run's history being written (the store's unlock hook has no other way to it).
History* g_history = nullptr;
std::mutex g_historyMutex;

void OnStoreUnlock(const char* path, unsigned counter) {
    std::lock_guard<std::mutex> g(g_historyMutex);
    History* h = g_history;
    if (!h || !path) return;
    const std::string file = path;
    const std::string root = h->root.string() + "/";
    if (file.rfind(root, 0) != 0) return;
    const auto last = h->counters.find(file);
    if (last != h->counters.end() && last->second == counter) return;
    h->counters[file] = counter;
    std::map<std::string, std::string> tables = h->storeStates.empty() ? std::map<std::string, std::string>{}
                                                                       : h->storeStates.back();
    ReadDatabaseTables(file, fs::relative(file, h->root).generic_string(), tables);
    TakeOutVarying(tables, h->varyingValues);
    if (h->storeStates.empty() || h->storeStates.back() != tables) h->storeStates.push_back(std::move(tables));
}

// The watcher of a run: records every event, and fails or serves the one armed. In the clean run it also
// writes the history: each file written, as it stands at the next event.
class Recorder : public seam::Watcher {
public:
    explicit Recorder(std::string root, History* history = nullptr) : root_(std::move(root)), history_(history) {}
    ~Recorder() override { capture(); }

    void arm(int64_t index, Variant variant, uint64_t seed) {
        armAt_ = index;
        variant_ = variant;
        seed_ = seed;
    }

    int at(seam::Event event, const std::string& path, int64_t offset, const seam::Site& site) override {
        std::lock_guard<std::mutex> g(m_);
        captureLocked();
        if (history_ && seam::IsWriteEvent(event) && event != seam::Event::Sync && path.rfind(root_ + "/", 0) == 0)
            pending_.insert(path);
        Seen s;
        s.event = event;
        s.path = path;
        s.shape = Shape(path, root_);
        s.offset = offset;
        s.site = SiteText(site);
        if (event == seam::Event::Open || event == seam::Event::Read) {
            s.regular = Regular(path, &s.length);
            s.own = made_.count(path) != 0;
            s.openedBefore = opened_.count(path) != 0;
        }
        // A file the run made is its own: one the file layer created or renamed into place, and one the
        // store's engine began from nothing (a database copy it builds in its private folder).
        if (event == seam::Event::Create || event == seam::Event::Rename) made_.insert(path);
        int64_t length = 0;
        if (event == seam::Event::StoreWrite && (!Regular(path, &length) || length == 0)) made_.insert(path);
        if (event == seam::Event::Open) opened_.insert(path);
        const int64_t index = static_cast<int64_t>(seen_.size());
        seen_.push_back(s);
        if (index != armAt_) return 0;
        fired_ = true;
        firedPath_ = path;
        return serve(s);
    }

    const std::vector<Seen>& seen() const { return seen_; }
    // The store's file system made a file at `path` (a copy, a journal): the run's own, as one it created.
    void made(const std::string& path) {
        std::lock_guard<std::mutex> g(m_);
        made_.insert(path);
    }
    // Takes down what the files written last hold now.
    void capture() {
        std::lock_guard<std::mutex> g(m_);
        captureLocked();
    }
    bool fired() const { return fired_; }
    // The armed event put something at this name (a served odd file), with this content as a snapshot
    // shows it; empty when it did not.
    const std::string& oddPath() const { return oddPath_; }
    const std::string& oddContent() const { return oddContent_; }
    // Puts back the file an odd one stood in for.
    void restore() {
        if (!original_) return;
        ::unlink(oddPath_.c_str());
        SaveAs(oddPath_, *original_, originalMode_);
        original_.reset();
    }

private:
    void captureLocked() {
        if (!history_) return;
        for (const std::string& path : pending_) {
            if (!Regular(path)) continue;
            const std::string relative = fs::relative(path, history_->root).generic_string();
            if (!Varies(relative, history_->varying)) history_->fileVersions[relative].insert(ReadAll(path));
        }
        pending_.clear();
    }

    int serve(const Seen& s) {
        switch (variant_) {
            case Variant::Full: return ENOSPC;
            case Variant::Failing: return EIO;
            default: break;
        }
        if (!s.regular) return 0;
        struct stat st {};
        ::lstat(s.path.c_str(), &st);
        original_ = ReadAll(s.path);
        originalMode_ = st.st_mode;
        oddPath_ = s.path;
        const std::string& was = *original_;
        switch (variant_) {
            case Variant::Fifo:
                ::unlink(s.path.c_str());
                ::mkfifo(s.path.c_str(), 0660);
                oddContent_ = "<fifo>";
                break;
            case Variant::Device:
                ::unlink(s.path.c_str());
                if (::mknod(s.path.c_str(), S_IFCHR | 0660, makedev(1, 5)) == 0) {
                    oddContent_ = "<device>";
                } else {
                    (void)::symlink("/dev/zero", s.path.c_str());
                    oddContent_ = "<link>";
                }
                break;
            case Variant::Empty:
                SaveAs(s.path, "", st.st_mode);
                oddContent_ = "";
                break;
            case Variant::CutHalf:
                (void)::truncate(s.path.c_str(), static_cast<off_t>(was.size() / 2));
                oddContent_ = was.substr(0, was.size() / 2);
                break;
            case Variant::Sparse:
                GrowSparse(s.path);
                oddContent_ = "<huge>";
                break;
            case Variant::Random: {
                std::mt19937_64 random(seed_);
                std::string bytes(std::max<size_t>(was.size(), 64), '\0');
                for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
                SaveAs(s.path, bytes, st.st_mode);
                oddContent_ = bytes;
                break;
            }
            case Variant::SavedOver:
            case Variant::SavedOverHere:
                SaveAs(s.path, Changed(was), st.st_mode);
                oddContent_ = Changed(was);
                break;
            case Variant::CutHere:
                (void)::truncate(s.path.c_str(), static_cast<off_t>(s.offset));
                oddContent_ = was.substr(0, static_cast<size_t>(std::max<int64_t>(s.offset, 0)));
                break;
            default: break;
        }
        return 0;
    }

    std::mutex m_;
    std::string root_;
    History* history_;
    std::set<std::string> pending_;
    std::vector<Seen> seen_;
    std::set<std::string> made_, opened_;
    int64_t armAt_ = -1;
    Variant variant_ = Variant::Full;
    uint64_t seed_ = 0;
    bool fired_ = false;
    std::string firedPath_;
    std::optional<std::string> original_;
    mode_t originalMode_ = 0660;
    std::string oddPath_, oddContent_;
};

// The recorder being watched with, for the store's file system's word of a file it made.
std::atomic<Recorder*> g_watching{nullptr};

void OnStoreMade(const char* path) {
    if (Recorder* r = g_watching.load(); r && path) r->made(path);
}

class Watching {
public:
    explicit Watching(Recorder& r) {
        g_watching.store(&r);
        seam::Watch(&r);
    }
    ~Watching() {
        seam::Watch(nullptr);
        g_watching.store(nullptr);
    }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
};

// ------------------------------------------------------------------------------------------- watchdog

// A run that never ends (an open that waits on a FIFO, a box answered for ever) stops the program with
// the run it was, rather than leaving ctest to time it out without a word.
char g_running[1024];
constexpr unsigned kWatchdogSeconds = 240;

void OnAlarm(int) {
    static const char head[] = "\nsweep: a run did not end within its bound: ";
    (void)::write(2, head, sizeof head - 1);
    (void)::write(2, g_running, std::strlen(g_running));
    (void)::write(2, "\n", 1);
    ::_exit(124);
}

class Watchdog {
public:
    explicit Watchdog(const std::string& what) {
        std::snprintf(g_running, sizeof g_running, "%s", what.c_str());
        std::signal(SIGALRM, OnAlarm);
        ::alarm(kWatchdogSeconds);
    }
    ~Watchdog() { ::alarm(0); }
};

// --------------------------------------------------------------------------------------------- a run

struct RunResult {
    Snapshot after;
    std::vector<ui::ShownPrompt> shown;
    std::vector<std::string> problems;  // the person's, an exception, what was left open
};

// The files under `root` some descriptor of this process still has open.
std::vector<std::string> OpenUnder(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ec2;
        const fs::path target = fs::read_symlink(e.path(), ec2);
        if (!ec2 && target.string().rfind(root + "/", 0) == 0) out.push_back(target.string());
    }
    return out;
}

void Work(const Flow& flow, Places& at, Recorder* watch, RunResult& result) {
    Person person;
    if (flow.answers) flow.answers(at, person);
    {
        std::optional<Watching> watching;
        if (watch) watching.emplace(*watch);
        detail::RunFlow(flow, at, person, result.problems);
    }
    result.shown = person.shown();
    for (const std::string& p : person.problems()) result.problems.push_back(p);
}

// What is left open once the work is over: a transaction, a hold of the store, an open file under the root.
void Usable(const Places& at, RunResult& result) {
    if (db::InAnyTransaction()) result.problems.push_back("a transaction was left open");
    if (db::InAnyDenyRead()) result.problems.push_back("a table or database was left held from the other stations");
    db::testing::ForgetIdleConnections();
    for (const std::string& path : OpenUnder(at.root.string()))
        result.problems.push_back("a file was left open: " + path);
}

Places PlacesIn(const fs::path& root) {
    Places at;
    at.root = root;
    at.program = root / "app";
    at.data = at.program / "posdata";
    at.out = root / "out";
    fs::create_directories(at.out);
    return at;
}

void Lay(const Flow& flow, Places& at) {
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
    flow.lay(at);
}

// --------------------------------------------------------------------------------------------- oracle

std::string Clip(const std::string& text, size_t n = 160) {
    std::string out;
    for (char c : text.substr(0, n)) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + (text.size() > n ? "…" : "");
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Verdict {
    std::vector<std::string> faults;
    bool storeDone = false;      // the store stands as the clean run left it
    bool anyFileUndone = false;  // a file the clean run wrote stands as it did before
};

std::string TableDiff(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b,
                      const char* other) {
    std::string out;
    std::set<std::string> keys;
    for (const auto* m : {&a, &b})
        for (const auto& [k, _] : *m) keys.insert(k);
    for (const std::string& key : keys) {
        const auto x = a.find(key), y = b.find(key);
        const std::string vx = x == a.end() ? "<none>" : x->second;
        const std::string vy = y == b.end() ? "<none>" : y->second;
        if (vx != vy) out += "\n      " + key + " holds " + Clip(vx, 240) + "\n        where " + other + " has " + Clip(vy, 240);
    }
    return out;
}

// The whole check of one run against what the clean run passed through; `oddPath` (relative, or "") is the
// name the run was served an odd file at, which may also hold `oddContent` (or anything, where `anyAtOdd`:
// an empty settings file is one the program makes anew with its defaults).
Verdict Whole(const Flow& flow, const Snapshot& before, const Snapshot& clean, const History& history,
              const Snapshot& after, const std::string& oddPath, const std::string& oddContent, bool anyAtOdd,
              bool input = false) {
    Verdict v;
    std::set<std::string> names;
    for (const auto* s : {&before, &clean, &after})
        for (const auto& [name, _] : s->files) names.insert(name);
    for (const std::string& name : names) {
        const auto b = before.files.find(name), c = clean.files.find(name), a = after.files.find(name);
        const bool inB = b != before.files.end(), inC = c != clean.files.end(), inA = a != after.files.end();
        if (name == oddPath && inA && (anyAtOdd || a->second == oddContent)) continue;
        const auto versions = history.fileVersions.find(name);
        const bool passed = inA && ((versions != history.fileVersions.end() && versions->second.count(a->second)) ||
                                    (flow.allows && flow.allows(name, a->second, inC ? c->second : "<none>")));
        if (inA) {
            // A chosen input (Flow::chosen) served odd: the files the work writes hold what it made of it.
            if (input && (inB || inC)) continue;
            if ((inB && b->second == a->second) || (inC && c->second == a->second) || passed) {
                if (inC && c->second != a->second && c->second != "<database>") v.anyFileUndone = true;
                continue;
            }
            if (!inB && !inC && !passed) {
                v.faults.push_back(name + " was left behind (" + std::to_string(a->second.size()) +
                                   " bytes), which neither the state before nor the clean run has");
            } else {
                v.faults.push_back(name + " holds " + Clip(a->second, 60) + " (" + std::to_string(a->second.size()) +
                                   " bytes): no bytes it held before (" +
                                   (inB ? std::to_string(b->second.size()) + " bytes" : "none") +
                                   ") or during the clean run (" +
                                   (inC ? std::to_string(c->second.size()) + " bytes at its end" : "none at its end") + ")");
            }
        } else if (inB && inC) {
            v.faults.push_back(name + " is gone, though it stands before and after the clean run");
        } else if (inC) {
            v.anyFileUndone = true;
        }
    }

    // The store: as it stood at one of the clean run's commits.
    v.storeDone = after.tables == clean.tables;
    // A state, but for tables the flow allows otherwise.
    const auto matches = [&](const std::map<std::string, std::string>& state) {
        if (state == after.tables) return true;
        if (!flow.allows) return false;
        std::set<std::string> keys;
        for (const auto* m : {&state, &after.tables})
            for (const auto& [k, _] : *m) keys.insert(k);
        for (const std::string& key : keys) {
            const auto x = after.tables.find(key), y = state.find(key);
            const std::string left = x == after.tables.end() ? "<none>" : x->second;
            const std::string there = y == state.end() ? "<none>" : y->second;
            if (left != there && !flow.allows(key, left, there)) return false;
        }
        return true;
    };
    if (!v.storeDone && after.tables != before.tables && !input) {
        // The clean run's end among them: a database put under a name by a rename is seen there only.
        bool passed = matches(clean.tables);
        for (const auto& state : history.storeStates) passed = passed || matches(state);
        if (!passed)
            v.faults.push_back("the store stands as it stood at none of the clean run's commits; against the clean run's "
                               "end:" + TableDiff(after.tables, clean.tables, "the clean run") +
                               "\n    and against the state before:" + TableDiff(after.tables, before.tables, "the state before"));
    }
    return v;
}

// `flow`, where given: a file whose bytes differ is the same outcome where the flow allows them (Flow::allows).
bool SameOutcome(const Snapshot& a, const Snapshot& b, const std::string& oddPath, const Flow* flow = nullptr) {
    if (a.tables != b.tables) return false;
    std::set<std::string> names;
    for (const auto* s : {&a, &b})
        for (const auto& [name, _] : s->files) names.insert(name);
    for (const std::string& name : names) {
        if (name == oddPath) continue;
        const auto x = a.files.find(name), y = b.files.find(name);
        if ((x == a.files.end()) != (y == b.files.end())) return false;
        if (x != a.files.end() && x->second != y->second &&
            !(flow && flow->allows && flow->allows(name, x->second, y->second)))
            return false;
    }
    return true;
}

std::string Differences(const Snapshot& a, const Snapshot& clean) {
    std::string out;
    std::set<std::string> names;
    for (const auto* s : {&a, &clean})
        for (const auto& [name, _] : s->files) names.insert(name);
    for (const std::string& name : names) {
        const auto x = a.files.find(name), y = clean.files.find(name);
        if (x == a.files.end()) out += "\n      " + name + " is missing";
        else if (y == clean.files.end()) out += "\n      " + name + " is there, which the clean run did not leave";
        else if (x->second != y->second) out += "\n      " + name + " differs (" + std::to_string(x->second.size()) + " bytes, " + std::to_string(y->second.size()) + " after the clean run)";
    }
    std::set<std::string> tables;
    for (const auto* s : {&a, &clean})
        for (const auto& [name, _] : s->tables) tables.insert(name);
    for (const std::string& key : tables) {
        const auto x = a.tables.find(key), y = clean.tables.find(key);
        const std::string vx = x == a.tables.end() ? "<none>" : x->second;
        const std::string vy = y == clean.tables.end() ? "<none>" : y->second;
        if (vx != vy) out += "\n      " + key + " holds " + Clip(vx, 200) + "\n        where the clean run left " + Clip(vy, 200);
    }
    return out;
}

std::string Boxes(const std::vector<ui::ShownPrompt>& shown) {
    std::string out;
    for (const ui::ShownPrompt& p : shown) out += "\n      " + ui::Describe(p) + " -> " + (p.kind == ui::PromptKind::MessageBox ? ui::AnswerName(p.answer) : p.cancelled ? std::string("Cancel") : "\"" + p.textAnswer + "\"");
    return out.empty() ? "\n      (none)" : out;
}

bool Holds(const std::string& text, const std::string& part) { return Lower(text).find(Lower(part)) != std::string::npos; }

// --------------------------------------------------------------------------------------------- sweep

struct Armed {
    int64_t index;
    Variant variant;
};

std::vector<Variant> VariantsOf(const Seen& s, bool armOwn) {
    if (seam::IsWriteEvent(s.event)) return {Variant::Full, Variant::Failing};
    if (!s.regular || (s.own && !armOwn)) return {};
    if (s.event == seam::Event::Open) {
        std::vector<Variant> v = {Variant::Fifo, Variant::Device, Variant::Empty, Variant::CutHalf, Variant::Sparse,
                                  Variant::Random};
        if (s.openedBefore) v.push_back(Variant::SavedOver);
        return v;
    }
    if (s.event == seam::Event::Read && s.offset > 0 && s.offset <= s.length)
        return {Variant::CutHere, Variant::SavedOverHere};
    return {};
}

int64_t EnvNumber(const char* name, int64_t otherwise) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoll(v, nullptr, 10) : otherwise;
}

// Which events a sweep arms: every one in a full sweep; else per class (writes, opens, reads) the first,
// the last and `drawn` drawn ones, each with every variant its class has.
std::vector<Armed> Choose(const std::vector<Seen>& seen, const Flow& flow, bool full, uint64_t seed) {
    std::vector<Armed> out;
    std::mt19937_64 random(seed);
    const int64_t drawn = EnvNumber("POS_SWEEP_DRAWN", 2);
    const int64_t only = EnvNumber("POS_SWEEP_EVENT", -1);
    for (int cls = 0; cls < 3; ++cls) {
        std::vector<int64_t> candidates;
        for (size_t i = 0; i < seen.size(); ++i) {
            const Seen& s = seen[i];
            const int c = seam::IsWriteEvent(s.event) ? 0 : s.event == seam::Event::Open ? 1 : 2;
            if (c == cls && !VariantsOf(s, flow.armOwnReads).empty()) candidates.push_back(static_cast<int64_t>(i));
        }
        std::set<int64_t> picked;
        if (only >= 0) {
            if (std::find(candidates.begin(), candidates.end(), only) != candidates.end()) picked.insert(only);
        } else if (full) {
            picked.insert(candidates.begin(), candidates.end());
        } else if (!candidates.empty()) {
            picked.insert(candidates.front());
            picked.insert(candidates.back());
            for (int64_t d = 0; d < drawn && picked.size() < candidates.size(); ++d)
                picked.insert(candidates[random() % candidates.size()]);
        }
        for (int64_t i : picked)
            for (Variant v : VariantsOf(seen[static_cast<size_t>(i)], flow.armOwnReads)) out.push_back({i, v});
    }
    std::sort(out.begin(), out.end(), [](const Armed& a, const Armed& b) { return a.index < b.index; });
    return out;
}

std::string EventText(const Seen& s) {
    std::string out = std::string(seam::EventName(s.event)) + " of " + s.shape;
    if (s.offset >= 0) out += " at byte " + std::to_string(s.offset);
    out += s.site.empty() ? std::string(" (the store's file system)") : " (from " + s.site + ")";
    return out;
}

void WriteSites(const std::string& flowName, const std::vector<Seen>& seen) {
    std::set<std::string> sites;
    for (const Seen& s : seen)
        if (!s.site.empty()) sites.insert(s.site);
    std::error_code ec;
    fs::create_directories(ReachedFolder(), ec);
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    std::ofstream out(ReachedFolder() / (exe + "." + flowName + ".sites"), std::ios::trunc);
    for (const std::string& site : sites) out << site << "\n";
}

// ---------------------------------------------------------------------------------------- shared folders

enum class SharedFolder { Group, StickyLinked, AccessList };

const char* SharedFolderName(SharedFolder f) {
    switch (f) {
        case SharedFolder::Group: return "a folder of the store's group (2770)";
        case SharedFolder::StickyLinked: return "a sticky folder (1777) with another user's link at each name";
        case SharedFolder::AccessList: return "a folder with another user's access-list entry";
    }
    return "?";
}

// Named entries of a file's access list (a user or a group besides the owner's), as the kernel keeps them.
bool HasNamedAclEntries(const std::string& path) {
    unsigned char buffer[1024];
    const ssize_t n = ::lgetxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
    for (ssize_t at = 4; n > 4 && at + 8 <= n; at += 8) {
        const unsigned tag = buffer[at] | (unsigned(buffer[at + 1]) << 8);
        if (tag == 0x02 || tag == 0x08) return true;
    }
    return false;
}

void SweepFolders(const Flow& flow, const Snapshot& before, const Snapshot& clean, const History& history,
                  Figures& figures, std::map<std::string, int>& tally) {
    std::vector<std::string> outputs;  // names in the chosen folder the clean run wrote
    for (const auto& [name, bytes] : clean.files)
        if (name.rfind("out/", 0) == 0 && name.find('/', 4) == std::string::npos && bytes != "<folder>" &&
            !before.files.count(name))
            outputs.push_back(name.substr(4));
    if (outputs.empty()) return;
    if (::geteuid() != 0) {
        std::printf("sweep files %s: its outputs are not tried in shared folders (that needs root)\n", flow.name.c_str());
        return;
    }
    for (SharedFolder kind : {SharedFolder::Group, SharedFolder::StickyLinked, SharedFolder::AccessList}) {
        ++figures.runs;
        testsupport::TempDir root;
        Places at = PlacesIn(root.path());
        Lay(flow, at);
        const std::string out = at.out.string();
        const std::string victim = (at.root / "victim.txt").string();
        SaveAs(victim, "VICTIM\r\n", 0666);
        struct stat data {};
        ::stat(at.data.c_str(), &data);
        switch (kind) {
            case SharedFolder::Group:
                (void)::chown(out.c_str(), static_cast<uid_t>(-1), data.st_gid);
                ::chmod(out.c_str(), 02770);
                break;
            case SharedFolder::StickyLinked:
                ::chmod(out.c_str(), 01777);
                for (const std::string& name : outputs) {
                    const std::string link = out + "/" + name;
                    (void)::symlink(victim.c_str(), link.c_str());
                    (void)::lchown(link.c_str(), testsupport::kOtherUser, testsupport::kOtherGroup);
                }
                break;
            case SharedFolder::AccessList:
                ::chmod(out.c_str(), 0770);
                testsupport::GiveWriteByAcl(out, testsupport::kOtherUser);
                testsupport::GiveWriteByAcl(out, testsupport::kOtherUser, true);
                break;
        }
        RunResult run;
        {
            Watchdog dog("sweep files " + flow.name + ": " + SharedFolderName(kind));
            Work(flow, at, nullptr, run);
        }
        Usable(at, run);
        run.after = SnapshotOf(flow, at.root);
        std::vector<std::string> faults = run.problems;
        if (ReadAll(victim) != "VICTIM\r\n") faults.push_back("the file another user's link led to was written");
        Snapshot seen = run.after;
        seen.files.erase("victim.txt");
        bool linksLeft = false;
        for (const std::string& name : outputs) {
            const std::string path = out + "/" + name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                linksLeft = true;
                seen.files.erase("out/" + name);
                continue;
            }
            if (st.st_mode & 07) faults.push_back("out/" + name + " is open to every user (mode " + std::to_string(st.st_mode & 0777) + ")");
            if ((st.st_mode & 070) && st.st_gid != data.st_gid)
                faults.push_back("out/" + name + " is open to a group other than the store's");
            if (HasNamedAclEntries(path)) faults.push_back("out/" + name + " took another user's access-list entry");
        }
        const Verdict whole = Whole(flow, before, clean, history, seen, std::string(), std::string(), false);
        faults.insert(faults.end(), whole.faults.begin(), whole.faults.end());
        // The other user's file is this run's own fixture, not an outcome of the flow.
        if (kind != SharedFolder::StickyLinked && !SameOutcome(seen, clean, std::string()))
            faults.push_back("a sound shared folder did not take the outputs as the clean run wrote them:" +
                             Differences(seen, clean));
        if (linksLeft) {
            bool named = false;
            for (const ui::ShownPrompt& p : run.shown)
                for (const std::string& name : outputs) named = named || (p.kind == ui::PromptKind::MessageBox && Holds(p.text, name));
            if (!named) faults.push_back("an output was not written where another user's link stood, and no box names it");
        }
        if (!faults.empty()) {
            ++figures.faults;
            std::string all;
            for (const std::string& f : faults) {
                all += "\n    " + f;
                ++tally[std::string("output folder, ") + SharedFolderName(kind) + ": " + Clip(f.substr(0, f.find('\n')), 90)];
            }
            ADD_FAILURE() << "sweep files " << flow.name << ": its outputs in " << SharedFolderName(kind) << ":" << all
                          << "\n    boxes:" << Boxes(run.shown);
        }
    }
}

}  // namespace

fs::path ReachedFolder() { return fs::read_symlink("/proc/self/exe").parent_path() / "sweep-sites"; }

namespace detail {

Places PlacesIn(const fs::path& root) { return sweep::PlacesIn(root); }
void Lay(const Flow& flow, Places& at) { sweep::Lay(flow, at); }
void Guarded(const std::string& what, const std::function<void()>& work) {
    Watchdog dog(what);
    work();
}
std::vector<std::string> LeftOpen(const Places& at) {
    RunResult result;
    Usable(at, result);
    return result.problems;
}
int64_t EnvNumber(const char* name, int64_t otherwise) { return sweep::EnvNumber(name, otherwise); }
bool Holds(const std::string& text, const std::string& part) { return sweep::Holds(text, part); }
std::string Boxes(const std::vector<ui::ShownPrompt>& shown) { return sweep::Boxes(shown); }
void RunFlow(const Flow& flow, Places& at, Person& person, std::vector<std::string>& problems) {
    try {
        flow.run(at, person);
    } catch (const std::exception& e) {
        problems.push_back(std::string("the flow ended with an exception: ") + e.what());
    } catch (...) {
        problems.push_back("the flow ended with an exception of an unknown kind");
    }
}
std::ofstream ReachedList(const std::string& flowName, const std::string& extension) {
    std::error_code ec;
    fs::create_directories(ReachedFolder(), ec);
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    return std::ofstream(ReachedFolder() / (exe + "." + flowName + extension), std::ios::trunc);
}
bool CleanRunAsSetUp(const char* sweep, const Flow& flow, const std::vector<ui::ShownPrompt>& shown,
                     std::vector<std::string> problems) {
    for (const ui::ShownPrompt& p : shown) {
        if (p.kind != ui::PromptKind::MessageBox) continue;
        bool expected = false;
        for (const std::string& part : flow.boxes) expected = expected || Holds(p.text, part);
        if (!expected) problems.push_back("the clean run showed a box the flow does not expect: " + ui::Describe(p));
    }
    if (problems.empty()) return true;
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    ADD_FAILURE() << "sweep " << sweep << " " << flow.name << ": the clean run does not work as set up:" << all
                  << "\n  boxes:" << Boxes(shown);
    return false;
}
std::string SiteText(const char* file, unsigned line) { return sweep::SiteText(file, line); }

}  // namespace detail

namespace {

// A sweep's figures for tools/sweep.sh, beside the sites: the program and flow, the counts, the mode, and
// each kind of fault with how often it came.
void WriteFigures(const Flow& flow, const std::string& extension, const std::string& counts, bool full,
                  const std::map<std::string, int>& tally) {
    std::ofstream out = detail::ReachedList(flow.name, extension);
    const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
    out << exe << "." << flow.name << " " << counts << " " << (full ? "full" : "quick") << "\n";
    for (const auto& [kind, n] : tally) out << "  " << n << "  " << kind << "\n";
}

// What a flow's clean run passes through, from its store as laid (`before`): the files' versions and the
// store at each commit, kept by the recorder made with it.
History HistoryFrom(const Flow& flow, const Places& at, const Snapshot& before) {
    History history;
    history.root = at.root;
    history.varying = flow.varying;
    history.varyingValues = VaryingValues(flow);
    history.storeStates.push_back(before.tables);
    return history;
}

// The clean run watched by `recorder`, whose history `history` is: the store kept at each commit, the
// files captured after it, and the states the flow does not see taken out.
void WatchedCleanRun(const Flow& flow, Places& at, History& history, Recorder& recorder, RunResult& run) {
    {
        Watchdog dog("the clean run of " + flow.name);
        {
            std::lock_guard<std::mutex> g(g_historyMutex);
            g_history = &history;
        }
        detail::SetStoreUnlockHook(&OnStoreUnlock);
        Work(flow, at, &recorder, run);
        detail::SetStoreUnlockHook(nullptr);
        std::lock_guard<std::mutex> g(g_historyMutex);
        g_history = nullptr;
    }
    recorder.capture();
    if (flow.unseen)
        for (auto& state : history.storeStates) flow.unseen(state);
}

}  // namespace

Figures SweepFiles(const Flow& flow) {
    LimitWrites();
    detail::InstallStoreSeam();
    detail::SetStoreMadeHook(&OnStoreMade);
    Figures figures;
    const bool full = std::string(std::getenv("POS_SWEEP") ? std::getenv("POS_SWEEP") : "") == "full";
    const uint64_t seed = static_cast<uint64_t>(EnvNumber("POS_SWEEP_SEED", static_cast<int64_t>(std::random_device{}() & 0x7fffffff)));
    // Paced runs end their batches by the count of their steps, not by this machine's speed: every run takes
    // the same way.
    testsupport::SteppedSteadyClock steady(0.001);

    // The clean run.
    testsupport::TempDir cleanRoot;
    Places cleanAt = PlacesIn(cleanRoot.path());
    Lay(flow, cleanAt);
    const Snapshot before = SnapshotOf(flow, cleanAt.root);
    History history = HistoryFrom(flow, cleanAt, before);
    Recorder counting(cleanAt.root.string(), &history);
    RunResult clean;
    WatchedCleanRun(flow, cleanAt, history, counting, clean);
    Usable(cleanAt, clean);
    clean.after = SnapshotOf(flow, cleanAt.root);
    if (!detail::CleanRunAsSetUp("files", flow, clean.shown, clean.problems)) return figures;
    WriteSites(flow.name, counting.seen());
    const std::vector<Seen>& seen = counting.seen();
    figures.events = static_cast<int64_t>(seen.size());
    for (const Seen& s : seen) {
        if (VariantsOf(s, flow.armOwnReads).empty()) continue;
        if (seam::IsWriteEvent(s.event)) ++figures.writeEvents;
        else if (s.event == seam::Event::Open) ++figures.openEvents;
        else ++figures.readEvents;
    }
    std::multiset<std::string> cleanBoxes;
    for (const ui::ShownPrompt& p : clean.shown) cleanBoxes.insert(p.text);

    int reported = 0;
    // The faults in kinds (the event, what it met, the fault's first words), for the summary.
    std::map<std::string, int> tally;
    for (const Armed& armed : Choose(seen, flow, full, seed)) {
        const Seen& event = seen[static_cast<size_t>(armed.index)];
        const std::string what = "event " + std::to_string(armed.index + 1) + " of " + std::to_string(seen.size()) +
                                 ", " + EventText(event) + ", " + VariantName(armed.variant);
        ++figures.runs;
        testsupport::TempDir root;
        Places at = PlacesIn(root.path());
        Lay(flow, at);
        Recorder recorder(at.root.string());
        recorder.arm(armed.index, armed.variant, seed + static_cast<uint64_t>(armed.index));
        RunResult run;
        {
            Watchdog dog("sweep files " + flow.name + ": " + what);
            Work(flow, at, &recorder, run);
        }
        Usable(at, run);
        std::vector<std::string> faults = run.problems;
        if (recorder.seen().size() <= static_cast<size_t>(armed.index) ||
            recorder.seen()[static_cast<size_t>(armed.index)].shape != event.shape ||
            recorder.seen()[static_cast<size_t>(armed.index)].event != event.event)
            faults.push_back("the run did not meet the same event at the same step as the clean run (it took "
                             "another way before it)");
        run.after = SnapshotOf(flow, at.root);
        const std::string oddPath = recorder.oddPath().empty() || recorder.oddPath().rfind(at.root.string() + "/", 0) != 0
                                        ? std::string()
                                        : fs::relative(recorder.oddPath(), at.root).generic_string();
        // The first open of a file the person chooses as the work's input (Flow::chosen).
        bool input = false;
        if (event.event == seam::Event::Open && !event.openedBefore && !oddPath.empty())
            for (const std::string& pattern : flow.chosen) input = input || PathMatches(oddPath, pattern);
        Verdict whole = Whole(flow, before, clean.after, history, run.after, oddPath, recorder.oddContent(),
                              armed.variant == Variant::Empty, input);
        bool freeText = false;
        for (const std::string& pattern : flow.freeText) freeText = freeText || (!oddPath.empty() && PathMatches(oddPath, pattern));
        // A free text (Flow::freeText) found at the run's first open of it emptied or cut short is another
        // text, which the work takes as it is: the run ends as the work ends on that text from the start
        // (a fresh clean run with the file laid so), and then nothing else is asked of it.
        bool asText = false;
        if (freeText && event.event == seam::Event::Open && !event.openedBefore &&
            (armed.variant == Variant::Empty || armed.variant == Variant::CutHalf)) {
            testsupport::TempDir textRoot;
            Places textAt = PlacesIn(textRoot.path());
            Lay(flow, textAt);
            {
                std::ofstream(textAt.root / oddPath, std::ios::binary | std::ios::trunc) << recorder.oddContent();
            }
            RunResult onText;
            {
                Watchdog dog("sweep files " + flow.name + ": the clean run on the text served at " + what);
                Work(flow, textAt, nullptr, onText);
            }
            onText.after = SnapshotOf(flow, textAt.root);
            asText = onText.problems.empty() && SameOutcome(run.after, onText.after, std::string(), &flow);
            if (asText) whole.faults.clear();
        }
        faults.insert(faults.end(), whole.faults.begin(), whole.faults.end());

        // Told: an outcome that is not the clean run's is told in a box of its own, naming the file (for
        // the store's own files, the box says why), and no box says the work was done.
        const bool asClean = asText || SameOutcome(run.after, clean.after, oddPath);
        std::multiset<std::string> boxes = cleanBoxes;
        std::vector<std::string> newBoxes;
        for (const ui::ShownPrompt& p : run.shown) {
            if (p.kind != ui::PromptKind::MessageBox) continue;
            if (const auto it = boxes.find(p.text); it != boxes.end()) boxes.erase(it);
            else newBoxes.push_back(p.text);
        }
        if (!asClean && input) {
            if (newBoxes.empty())
                faults.push_back("the outcome differs from the clean run's, and no box told the person what became of "
                                 "the file chosen");
        } else if (!asClean && !(freeText && whole.faults.empty())) {
            const std::string name = BaseName(event.shape);
            const bool store = event.site.empty();
            bool named = false;
            for (const std::string& box : newBoxes) {
                if (store) named = named || Holds(box, "disk") || Holds(box, "full") || Holds(box, "space") ||
                                   Holds(box, "i/o") || Holds(box, "input/output") || Holds(box, "error");
                else named = named || Holds(box, name);
            }
            if (newBoxes.empty())
                faults.push_back("the outcome differs from the clean run's, and no box told the person:" +
                                 Differences(run.after, clean.after));
            else if (!named)
                faults.push_back(store ? "the outcome differs from the clean run's, and no box says why"
                                       : "the outcome differs from the clean run's, and no box names " + name);
            for (const ui::ShownPrompt& p : run.shown)
                for (const std::string& part : flow.done)
                    if (p.kind == ui::PromptKind::MessageBox && Holds(p.text, part))
                        faults.push_back("the box \"" + Clip(p.text) + "\" tells the work done, which it is not");
        }

        // Once: the work done again once the fault is gone ends where the clean run ended.
        const bool storeWork = before.tables != clean.after.tables;
        // (Work done on another input than the clean run's is not the clean run's work half done.)
        const bool again = !asClean && !input && (storeWork ? !whole.storeDone : whole.anyFileUndone);
        RunResult rerun;
        if (again && whole.faults.empty()) {
            recorder.restore();
            {
                Watchdog dog("sweep files " + flow.name + ": the run again after " + what);
                Work(flow, at, nullptr, rerun);
            }
            Usable(at, rerun);
            rerun.after = SnapshotOf(flow, at.root);
            for (const std::string& p : rerun.problems) faults.push_back("run again: " + p);
            if (!SameOutcome(rerun.after, clean.after, std::string(), &flow))
                faults.push_back("run again once the fault was gone, the flow does not end where the clean run "
                                 "ended:" + Differences(rerun.after, clean.after));
        }

        if (!faults.empty()) {
            ++figures.faults;
            static const std::regex digits("[0-9]+");
            for (const std::string& f : faults)
                ++tally[std::string(seam::EventName(event.event)) + ", " + VariantName(armed.variant) + ": " +
                        std::regex_replace(Clip(f.substr(0, f.find('\n')), 90), digits, "#")];
            if (++reported <= 12) {
                std::string all;
                for (const std::string& f : faults) all += "\n    " + f;
                ADD_FAILURE() << "sweep files " << flow.name << ": " << what
                              << " (POS_SWEEP_EVENT=" << armed.index << " POS_SWEEP_SEED=" << seed << "):" << all
                              << "\n    boxes:" << Boxes(run.shown)
                              << (again ? "\n    boxes of the run again:" + Boxes(rerun.shown) : std::string());
            }
        }
    }
    SweepFolders(flow, before, clean.after, history, figures, tally);
    if (!tally.empty()) {
        std::printf("sweep files %s: the faults by kind:\n", flow.name.c_str());
        for (const auto& [kind, n] : tally) std::printf("  %5d  %s\n", n, kind.c_str());
    }
    std::printf("sweep files %s: %lld events (%lld write, %lld open, %lld read), %lld armed runs, %lld faults, "
                "seed %llu%s\n",
                flow.name.c_str(), static_cast<long long>(figures.events), static_cast<long long>(figures.writeEvents),
                static_cast<long long>(figures.openEvents), static_cast<long long>(figures.readEvents),
                static_cast<long long>(figures.runs), static_cast<long long>(figures.faults),
                static_cast<unsigned long long>(seed), full ? " (full)" : "");
    std::fflush(stdout);
    WriteFigures(flow, ".figures",
                 std::to_string(figures.events) + " " + std::to_string(figures.writeEvents) + " " +
                     std::to_string(figures.openEvents) + " " + std::to_string(figures.readEvents) + " " +
                     std::to_string(figures.runs) + " " + std::to_string(figures.faults),
                 full, tally);
    return figures;
}

namespace {

class FilesSweep : public ::testing::Test {
public:
    explicit FilesSweep(Flow flow) : flow_(std::move(flow)) {}
    void TestBody() override {
        const char* store = std::getenv("POS_TEST_STORE");
        if (flow_.needsServer && !(store && std::string(store) == "pg"))
            GTEST_SKIP() << "needs the test server (tools/pgtest.sh)";
        SweepFiles(flow_);
    }

private:
    Flow flow_;
};

}  // namespace

bool RegisterFileSweeps(const std::vector<Flow>& flows, const char* file, int line) {
    for (const Flow& flow : flows) {
        ::testing::RegisterTest("Files", flow.name.c_str(), nullptr, nullptr, file, line,
                                [flow]() -> ::testing::Test* { return new FilesSweep(flow); });
    }
    return true;
}

}  // namespace sweep

// ------------------------------------------------------------------------------------------ the memory sweep

namespace sweep {

namespace {

// The program's work, where the memory sweep counts: inside a piece of it (ui::InWork), not the test's
// driving between the pieces.
bool InProgramWork() { return ui::WorkDepth() > 0; }

// The allocations a memory sweep fails (1-based): every one in a full sweep; else the first, the last and
// `drawn` drawn ones (POS_SWEEP_DRAWN, 4 unless set); POS_SWEEP_EVENT=k that one only.
std::vector<int64_t> ChooseAllocations(int64_t n, bool full, uint64_t seed) {
    std::set<int64_t> picked;
    const int64_t only = EnvNumber("POS_SWEEP_EVENT", -1);
    if (only >= 0) {
        picked.insert(only);
    } else if (full) {
        for (int64_t k = 1; k <= n; ++k) picked.insert(k);
    } else if (n > 0) {
        std::mt19937_64 random(seed);
        picked.insert(1);
        picked.insert(n);
        const int64_t drawn = EnvNumber("POS_SWEEP_DRAWN", 4);
        for (int64_t d = 0; d < drawn && static_cast<int64_t>(picked.size()) < n; ++d)
            picked.insert(1 + static_cast<int64_t>(random() % static_cast<uint64_t>(n)));
    }
    return {picked.begin(), picked.end()};
}

// Runs the flow with the program's `nth` allocation failing (0: none); the allocations its work made.
int64_t WorkFailing(const Flow& flow, Places& at, int64_t nth, RunResult& result, bool& failed) {
    const int64_t before = testsupport::AllocationsMade();
    testsupport::FailNthAllocation(nth);
    Work(flow, at, nullptr, result);
    failed = testsupport::AllocationFailed();
    testsupport::FailNthAllocation(0);
    return testsupport::AllocationsMade() - before;
}

}  // namespace

MemoryFigures SweepMemory(const Flow& flow) {
    LimitWrites();
    detail::InstallStoreSeam();
    MemoryFigures figures;
    const bool full = std::string(std::getenv("POS_SWEEP") ? std::getenv("POS_SWEEP") : "") == "full";
    const uint64_t seed = static_cast<uint64_t>(EnvNumber("POS_SWEEP_SEED", static_cast<int64_t>(std::random_device{}() & 0x7fffffff)));
    testsupport::SteppedSteadyClock steady(0.001);
    testsupport::CountOnlyWhile(&InProgramWork);
    struct Uncount {
        ~Uncount() { testsupport::CountOnlyWhile(nullptr); }
    } uncount;

    // The clean run watched: what it passed through (the files' versions, the store at each commit).
    testsupport::TempDir historyRoot;
    Places historyAt = PlacesIn(historyRoot.path());
    Lay(flow, historyAt);
    const Snapshot before = SnapshotOf(flow, historyAt.root);
    History history = HistoryFrom(flow, historyAt, before);
    {
        Recorder recording(historyAt.root.string(), &history);
        RunResult watched;
        WatchedCleanRun(flow, historyAt, history, recording, watched);
    }

    // The clean run unwatched, as every armed run goes: its allocations counted.
    testsupport::TempDir cleanRoot;
    Places cleanAt = PlacesIn(cleanRoot.path());
    Lay(flow, cleanAt);
    RunResult clean;
    bool none = false;
    {
        Watchdog dog("the counted clean run of " + flow.name);
        figures.allocations = WorkFailing(flow, cleanAt, 0, clean, none);
    }
    Usable(cleanAt, clean);
    clean.after = SnapshotOf(flow, cleanAt.root);
    if (!detail::CleanRunAsSetUp("memory", flow, clean.shown, clean.problems)) return figures;
    if (figures.allocations == 0) {
        ADD_FAILURE() << "sweep memory " << flow.name << ": the clean run makes no allocation in the program's work "
                      << "(its work is not reached through the door a person's events take)";
        return figures;
    }
    // A box's text with the run's own folder taken out (a box that names the file it made).
    const auto boxText = [](const std::string& text, const Places& at) {
        std::string out = text;
        const std::string root = at.root.string();
        for (size_t p = out.find(root); p != std::string::npos; p = out.find(root, p + 1)) out.replace(p, root.size(), "~");
        return out;
    };
    std::multiset<std::string> cleanBoxes;
    for (const ui::ShownPrompt& p : clean.shown)
        if (p.kind == ui::PromptKind::MessageBox) cleanBoxes.insert(boxText(p.text, cleanAt));
    const bool storeWork = before.tables != clean.after.tables;

    int reported = 0;
    std::map<std::string, int> tally;
    for (const int64_t k : ChooseAllocations(figures.allocations, full, seed)) {
        const std::string what = "allocation " + std::to_string(k) + " of " + std::to_string(figures.allocations);
        testsupport::TempDir root;
        Places at = PlacesIn(root.path());
        Lay(flow, at);
        RunResult run;
        bool failed = false;
        {
            Watchdog dog("sweep memory " + flow.name + ": " + what);
            WorkFailing(flow, at, k, run, failed);
        }
        // A run that took a shorter way never made it: nothing was armed.
        if (!failed) continue;
        ++figures.runs;
        Usable(at, run);
        run.after = SnapshotOf(flow, at.root);
        std::vector<std::string> faults = run.problems;
        Verdict whole = Whole(flow, before, clean.after, history, run.after, std::string(), std::string(), false);
        faults.insert(faults.end(), whole.faults.begin(), whole.faults.end());

        // Told: the work ends as the clean run's did, or the first box the clean run does not show says that
        // memory ran out (the door's "Out of memory (error 7).", a failed entry's "Error 7: Out of memory", the
        // print layer's 482 "… the memory ran out …"); and no box tells done what the store does not hold.
        const bool asClean = SameOutcome(run.after, clean.after, std::string(), &flow);
        std::multiset<std::string> boxes = cleanBoxes;
        std::vector<std::string> newBoxes;
        for (const ui::ShownPrompt& p : run.shown) {
            if (p.kind != ui::PromptKind::MessageBox) continue;
            if (const auto it = boxes.find(boxText(p.text, at)); it != boxes.end()) boxes.erase(it);
            else newBoxes.push_back(p.text);
        }
        if (!newBoxes.empty() && !Holds(newBoxes.front(), "out of memory") && !Holds(newBoxes.front(), "memory ran out"))
            faults.push_back("the first box the clean run does not show is \"" + Clip(newBoxes.front()) +
                             "\", not one that says memory ran out");
        if (newBoxes.empty() && !asClean)
            faults.push_back("the outcome differs from the clean run's, and no box told the person:" +
                             Differences(run.after, clean.after));
        if (!asClean && !flow.severalPieces)
            for (const ui::ShownPrompt& p : run.shown)
                for (const std::string& part : flow.done)
                    if (p.kind == ui::PromptKind::MessageBox && Holds(p.text, part))
                        faults.push_back("the box \"" + Clip(p.text) + "\" tells the work done, which it is not");

        // Once: the work done again ends where the clean run ended.
        const bool again = !asClean && (storeWork ? !whole.storeDone : whole.anyFileUndone);
        RunResult rerun;
        if (again && whole.faults.empty()) {
            {
                Watchdog dog("sweep memory " + flow.name + ": the run again after " + what);
                Work(flow, at, nullptr, rerun);
            }
            Usable(at, rerun);
            rerun.after = SnapshotOf(flow, at.root);
            for (const std::string& p : rerun.problems) faults.push_back("run again: " + p);
            if (!SameOutcome(rerun.after, clean.after, std::string(), &flow))
                faults.push_back("run again, the flow does not end where the clean run ended:" +
                                 Differences(rerun.after, clean.after));
        }

        if (faults.empty()) continue;
        ++figures.faults;
        static const std::regex digits("[0-9]+");
        for (const std::string& f : faults)
            ++tally[std::regex_replace(Clip(f.substr(0, f.find('\n')), 90), digits, "#")];
        if (++reported <= 12) {
            std::string all;
            for (const std::string& f : faults) all += "\n    " + f;
            ADD_FAILURE() << "sweep memory " << flow.name << ": " << what << " (POS_SWEEP_EVENT=" << k
                          << " POS_SWEEP_SEED=" << seed << "):" << all << "\n    boxes:" << Boxes(run.shown)
                          << (again ? "\n    boxes of the run again:" + Boxes(rerun.shown) : std::string());
        }
    }
    if (!tally.empty()) {
        std::printf("sweep memory %s: the faults by kind:\n", flow.name.c_str());
        for (const auto& [kind, n] : tally) std::printf("  %5d  %s\n", n, kind.c_str());
    }
    std::printf("sweep memory %s: %lld allocations, %lld armed runs, %lld faults, seed %llu%s\n", flow.name.c_str(),
                static_cast<long long>(figures.allocations), static_cast<long long>(figures.runs),
                static_cast<long long>(figures.faults), static_cast<unsigned long long>(seed), full ? " (full)" : "");
    std::fflush(stdout);
    WriteFigures(flow, ".memory",
                 std::to_string(figures.allocations) + " " + std::to_string(figures.runs) + " " +
                     std::to_string(figures.faults),
                 full, tally);
    return figures;
}

namespace {

class MemorySweep : public ::testing::Test {
public:
    explicit MemorySweep(Flow flow) : flow_(std::move(flow)) {}
    void TestBody() override {
        if (flow_.needsServer) GTEST_SKIP() << "the memory sweep runs on a store file";
        SweepMemory(flow_);
    }

private:
    Flow flow_;
};

}  // namespace

bool RegisterMemorySweeps(const std::vector<Flow>& flows, const char* file, int line) {
    for (const Flow& flow : flows)
        ::testing::RegisterTest("Memory", flow.name.c_str(), nullptr, nullptr, file, line,
                                [flow]() -> ::testing::Test* { return new MemorySweep(flow); });
    return true;
}

}  // namespace sweep
