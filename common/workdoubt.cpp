#include "common/workdoubt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "common/boxstyles.h"
#include "common/filenames.h"
#include "common/settingswriters.h"
#include "common/suitestate.h"
#include "platform/db/db_errors.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/files/retry.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"

namespace suite {

namespace {

// The file holds a line per open doubt, ending in CR LF: the key, the commit's store, mark, transaction
// id, session and its start, the work's `what` and `told`, the store on the server and the work's
// `advice`, separated by tabs (a line of the first eight is read as well: a doubt kept before the last two
// were). Every byte below a blank, above "~", a tab and "%" is written as "%" and two hexadecimal digits,
// so the file is plain ASCII whatever the texts hold. A file of no doubts holds a line end alone: an empty
// file is never written, and is one that lost what it held. A file that does not read so whole is never
// taken for what it holds, nor written over (Unwhole).
constexpr size_t kFields = 10;
constexpr size_t kFieldsBefore = 8;

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::optional<std::string> Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const std::string hex = text.substr(i + 1, 2);
        if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1])))
            return std::nullopt;
        out += char(std::stoi(hex, nullptr, 16));
        i += 2;
    }
    return out;
}

// A commit noted ahead (NoteAhead) is kept under its work's key, this separator and the process that
// noted it: the boot, the process id and when it started (as the kernel counts), so that a process of the
// same id after a reboot or later is not taken for it.
constexpr char kAheadSeparator = '\x1f';

// A small file of the kernel's (under /proc) read whole, or nothing.
std::optional<std::string> KernelText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[1024];
    for (ssize_t n; out.size() < 8192 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    ::close(fd);
    return out;
}

// The boot and when process `pid` started, as its writer's name holds them; empty when not known.
std::string ProcessName(const std::string& pid) {
    const std::optional<std::string> boot = KernelText("/proc/sys/kernel/random/boot_id");
    const std::optional<std::string> stat = KernelText("/proc/" + pid + "/stat");
    if (!boot || !stat) return {};
    // After the command's name in parentheses: the state, then the 19th field on is the start time.
    size_t at = stat->rfind(')');
    if (at == std::string::npos) return {};
    for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat->find(' ', at + 1);
    if (at == std::string::npos) return {};
    const std::string started = stat->substr(at + 1, stat->find(' ', at + 1) - at - 1);
    std::string id = *boot;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id + ":" + pid + ":" + started;
}

const std::string& ThisProcess() {
    static const std::string name = ProcessName(std::to_string(::getpid()));
    return name;
}

// Whether the process that noted a commit ahead under `key` still runs (this one included): its commit's
// answer may still come to it, and no other asks about it meanwhile.
bool WrittenByALivingProcess(const std::string& key, char separator);
bool NotedByALivingProcess(const std::string& key) { return WrittenByALivingProcess(key, kAheadSeparator); }

// A note of a run under way (RunNote), not a doubt: no server is asked about it.
bool IsRunNote(const std::string& key) { return key.find(kRunNoteSeparator) != std::string::npos; }

// Whether the process that wrote a note of work under way (its key: the work's, a separator, the process)
// still runs.
bool WrittenByALivingProcess(const std::string& key, char separator) {
    const size_t at = key.find(separator);
    if (at == std::string::npos) return false;
    const std::string writer = key.substr(at + 1);
    const size_t pid = writer.find(':') + 1, end = writer.find(':', pid);
    if (pid == 0 || end == std::string::npos) return false;
    return !writer.empty() && ProcessName(writer.substr(pid, end - pid)) == writer;
}

// The file's lines, blank ones left out (its fields are escaped: no line end stands inside one).
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> out = SettingsLines(bytes);
    std::erase(out, std::string());
    return out;
}

// A line's doubt, or nothing when the line does not read as one.
std::optional<WorkInDoubt> Parsed(const std::string& line) {
    std::vector<std::string> items;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        auto item = Unescaped(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    if ((items.size() != kFields && items.size() != kFieldsBefore) || items[0].empty() || items[2].empty())
        return std::nullopt;
    items.resize(kFields);
    WorkInDoubt d;
    d.key = items[0];
    d.commit.store = items[1];
    d.commit.mark = items[2];
    d.commit.xid = items[3];
    try {
        size_t used = 0;
        d.commit.pid = std::stoi(items[4], &used);
        if (used != items[4].size()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    d.commit.started = items[5];
    d.what = items[6];
    d.told = items[7];
    d.commit.server = items[8];
    d.advice = items[9];
    return d;
}

// Why the file's bytes are not a whole file of doubts, or nothing when they are: read so, a doubt it held
// would be let go unasked.
std::optional<std::string> Unwhole(const std::string& bytes) {
    if (bytes.empty()) return "it is empty";
    for (unsigned char c : bytes)
        if ((c < 0x20 || c > 0x7e) && c != '\t' && c != '\r' && c != '\n')
            return "it holds bytes no note of work is written with";
    if (bytes.back() != '\n') return "its last line is cut short";
    size_t number = 0;
    for (const std::string& line : SettingsLines(bytes)) {
        ++number;
        if (!line.empty() && !Parsed(line)) return "line " + std::to_string(number) + " reads as no note of work";
    }
    return std::nullopt;
}

// The reason a box gives for a file of doubts that cannot be read whole: the file, and why.
std::string UnwholeWhy(const std::string& path, const std::string& why) {
    std::string shown = path;
    try {
        shown = files::ResolvePath(path);
    } catch (const rt::RuntimeError&) {
        // (A path this machine cannot reach is named as the station gives it.)
    }
    return shown + " cannot be read whole: " + why;
}

std::string LineOf(const WorkInDoubt& d) {
    const std::string items[kFields] = {d.key,    d.commit.store, d.commit.mark, d.commit.xid,   std::to_string(d.commit.pid),
                                        d.commit.started, d.what, d.told,        d.commit.server, d.advice};
    std::string out;
    for (size_t i = 0; i < kFields; ++i) out += (i ? "\t" : "") + Escaped(items[i]);
    return out + "\r\n";
}

// The file's bytes; nothing when there is no file yet.
std::optional<std::string> ReadKept(const std::string& path) {
    try {
        // Looked for at every recording: a missing file (the usual case) is told without an error.
        const files::FileHandle kept = files::OpenIfThere(path, files::Access::Read, files::Share::Shared);
        if (!kept.isOpen()) return std::nullopt;
        return kept.readAll();
    } catch (const rt::RuntimeError& e) {
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound) return std::nullopt;
        throw;
    }
}

// A file of doubts found not whole while it was to be written: it is left as it is.
struct NotWhole {
    std::string why;
};

// The station's file as it stands now, taken into memory: a doubt it keeps replaces the one in memory,
// unless that one is open and not in the file (this program's own, which the file could not take: the
// later); an open doubt that was in the file and is no longer was settled by another program on the station
// (which told the person, and took its mark off the server), and is let go here too, without asking.
void Reconcile(SuiteState& st, const std::string& path, const std::string& bytes) {
    std::set<std::string> inFile;
    for (const std::string& line : Lines(bytes)) {
        std::optional<WorkInDoubt> read = Parsed(line);
        if (!read || NotedByALivingProcess(read->key) || IsRunNote(read->key)) continue;
        inFile.insert(read->key);
        WorkInDoubt& d = st.Doubts[read->key];
        if (d.open() && !d.kept) continue;
        d = std::move(*read);
        d.kept = true;
        d.keptIn = path;
    }
    for (auto& [key, d] : st.Doubts) {
        if (!d.open() || !d.kept || inFile.count(key)) continue;
        d.commit = {};
        d.kept = false;
    }
}

}  // namespace

Work OneEntry(Work work, const rt::Date& entered) {
    static std::mutex mutex;
    static std::random_device device;
    uint64_t bits = 0;
    {
        std::lock_guard<std::mutex> g(mutex);
        bits = (uint64_t(device()) << 32) | device();
    }
    char token[17];
    std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(bits));
    const std::string day = rt::Format(entered, "mm-dd-yyyy"), time = rt::Format(entered, "hh:mm:ss");
    work.what += "\n" + day + " " + time + "\n" + token;
    work.told += " entered on " + day + " at " + time;
    return work;
}

WorkInDoubt& KeptDoubt(SuiteState& st, const std::string& key) {
    const std::string path = st.Station.AppPath.empty() ? std::string() : StationFilePath(st, fn::Doubts);
    std::string unread;  // why the file could not be read whole
    if (!path.empty()) {
        // Read at every call: another program on the station may have settled a doubt, or kept one.
        std::optional<std::string> bytes;
        int64_t conflicts = 0;
        try {
            bytes = files::RetryWhileInUse(conflicts, 1000, [&] { return ReadKept(path); });
            if (bytes)
                if (const std::optional<std::string> why = Unwhole(*bytes)) unread = UnwholeWhy(path, *why);
        } catch (const rt::RuntimeError& e) {
            std::string resolved = path;
            try {
                resolved = files::ResolvePath(path);
            } catch (const rt::RuntimeError&) {
            }
            unread = UnwholeWhy(path, files::Reason(e, resolved));
        }
        // Not read whole: nothing is taken from it or let go, and every doubt is open until it reads whole
        // (read again at the next call).
        for (auto& [_, d] : st.Doubts) d.unread = unread;
        if (unread.empty()) {
            st.DoubtsReadFrom = path;
            Reconcile(st, path, bytes.value_or(std::string()));
        }
    }
    WorkInDoubt& d = st.Doubts[key];
    d.key = key;
    d.keptIn = path;
    d.unread = unread;
    return d;
}

std::optional<WorkInDoubt> NoteAhead(const WorkInDoubt& doubt, const db::CommitDoubt& commit, const Work& work) {
    if (doubt.keptIn.empty() || ThisProcess().empty()) return std::nullopt;
    WorkInDoubt note;
    note.commit = commit;
    note.what = work.what;
    note.told = work.told;
    note.advice = doubt.advice;
    note.key = doubt.key + kAheadSeparator + ThisProcess();
    note.keptIn = doubt.keptIn;
    return note;
}

std::optional<std::string> KeepDoubt(WorkInDoubt& doubt, const std::string& replacing) {
    if (doubt.keptIn.empty()) return std::nullopt;
    try {
        // (A file there that reads empty below lost what it held: the update makes an empty one only where
        // there was none.)
        const bool there = files::FileExists(doubt.keptIn);
        if (doubt.commit.empty() && !there) return std::nullopt;
        int64_t conflicts = 0;
        files::RetryWhileInUse(conflicts, 1000, [&] {
            files::UpdateFile(doubt.keptIn, [&](const std::string& bytes) {
                if (there || !bytes.empty())
                    if (const std::optional<std::string> why = Unwhole(bytes)) throw NotWhole{*why};
                std::string out;
                for (const std::string& line : Lines(bytes)) {
                    const std::optional<WorkInDoubt> read = Parsed(line);
                    if (read && read->key != doubt.key && (replacing.empty() || read->key != replacing))
                        out += line + "\r\n";
                }
                if (!doubt.commit.empty()) out += LineOf(doubt);
                return out.empty() ? std::string("\r\n") : out;
            });
        });
    } catch (const NotWhole& damaged) {
        doubt.kept = false;
        return UnwholeWhy(doubt.keptIn, damaged.why) + "; it is kept as it is";
    } catch (const rt::RuntimeError& e) {
        doubt.kept = false;
        return e.description();
    }
    doubt.kept = !doubt.commit.empty();
    doubt.unread.clear();
    return std::nullopt;
}

std::string NotKeptText(const std::string& why) {
    return "The note of work whose save on the server is not known could not be kept in the station's folder (" + why +
           "): should the program end before that work is entered again, look for it before entering it again.";
}

void TellNotKept(const std::string& why, const std::string& title) { ui::MsgBox(NotKeptText(why), box::kNotice, title); }

std::string UnreadText(const std::string& why) {
    return "Whether earlier work was saved on the server cannot be known now: " + why +
           ". That file keeps the work whose save is not known. It is kept as it is, and no work it may keep is "
           "made until it can be read; that work is then asked about. Should it stay so, have the file put back "
           "from a copy, or look in the store whether the last work was made before moving the file aside.";
}

std::string StillNotKnownText(const WorkInDoubt& doubt, const std::string& why) {
    return "Whether the server saved " + (doubt.told.empty() ? std::string("the earlier work") : doubt.told) +
           " when the connection to it broke is still not known: the server cannot be asked now" +
           (why.empty() ? std::string() : " (" + why + ")") + ". It is not made again until the server says.";
}

std::string MovedText(const WorkInDoubt& doubt, const std::string& why) {
    return "Whether the server saved " + (doubt.told.empty() ? std::string("the earlier work") : doubt.told) +
           " when the connection to it broke is not known, and the store has moved since" +
           (why.empty() ? std::string() : " (" + why + ")") +
           ": no server can say any more. Look in the store whether it was made, then end its doubt: while it "
           "is kept, that work is not made.\r\rEnd the doubt now? Yes ends it; No keeps it, and it is asked about "
           "again.";
}

db::CommitFate SettleDoubt(WorkInDoubt& doubt, const std::string& title) {
    if (!doubt.open()) return db::CommitFate::NotSaved;
    if (!doubt.unread.empty()) {
        ui::MsgBox(UnreadText(doubt.unread), box::kNotice, title);
        return db::CommitFate::NotKnown;
    }
    std::string why;
    const db::CommitFate fate = db::AskCommitFate(doubt.commit, &why);
    auto end = [&] {
        const db::CommitDoubt settled = std::exchange(doubt.commit, {});
        if (auto failed = KeepDoubt(doubt)) {
            // The file still keeps it: the next start asks again, and the mark must still tell it.
            TellNotKept(*failed, title);
            return;
        }
        if (fate == db::CommitFate::Saved) db::ForgetCommit(settled);
    };
    switch (fate) {
    case db::CommitFate::Saved:
    case db::CommitFate::NotSaved: end(); return fate;
    case db::CommitFate::NotKnown:
        ui::MsgBox(StillNotKnownText(doubt, why), box::kNotice, title);
        return fate;
    case db::CommitFate::Moved:
        if (ui::MsgBox(MovedText(doubt, why), ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, title) ==
            ui::vbYes)
            end();
        return fate;
    }
    return fate;
}

namespace {

// `text` with its first letter a capital.
std::string Capitalized(std::string text) {
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

void SettleKept(SuiteState& st, const std::string& title, const std::vector<DoubtKind>& kinds,
                const std::function<bool(const WorkInDoubt&)>& which) {
    if (kinds.empty()) return;
    // The station's file read, should it not be yet; one that cannot be read whole is told once.
    if (const WorkInDoubt& read = KeptDoubt(st, kinds.front().prefix); !read.unread.empty()) {
        ui::MsgBox(UnreadText(read.unread), box::kNotice, title);
        return;
    }
    std::vector<std::pair<std::string, const DoubtKind*>> open;
    for (auto& [key, d] : st.Doubts) {
        if (!d.open()) continue;
        for (const DoubtKind& kind : kinds)
            if (key.compare(0, kind.prefix.size(), kind.prefix) == 0 && (!which || which(d))) {
                open.emplace_back(key, &kind);
                break;
            }
    }
    for (const auto& [key, kind] : open) {
        WorkInDoubt& d = KeptDoubt(st, key);
        if (!d.open()) continue;
        const db::CommitFate fate = SettleDoubt(d, title);
        if (fate != db::CommitFate::Saved && fate != db::CommitFate::NotSaved) continue;
        std::string text = SettledText(d, fate);
        if (kind->settled) {
            const std::string more = kind->settled(d, fate);
            if (!more.empty()) text += " " + more;
        }
        if (!d.advice.empty()) text += " " + Capitalized(d.advice);
        else if (fate == db::CommitFate::NotSaved) text += " Enter it again if it is still to be made.";
        ui::MsgBox(text, box::kNotice, title);
    }
    // The runs of the kinds that stopped part way: told what the store holds; the run itself, started
    // again, looks at what is left and asks.
    if (which) return;
    const std::string path = KeptDoubt(st, kinds.front().prefix).keptIn;
    std::string unread;
    const std::vector<RunNote> stopped = StoppedRuns(path, {}, &unread);
    if (!unread.empty()) {
        ui::MsgBox(UnreadText(unread), box::kNotice, title);
        return;
    }
    for (const RunNote& n : stopped) {
        bool ours = false;
        for (const DoubtKind& kind : kinds) ours = ours || n.key.compare(0, kind.prefix.size(), kind.prefix) == 0;
        if (!ours) continue;
        ui::MsgBox(StoppedRunText(n, std::nullopt) + " Start " + n.told + " again before anything else of it is done: " +
                       (n.pendingCount > 0 ? "it looks in the store for that batch, and tells" : "it tells") +
                       " what it does about the rest before it writes anything.",
                   box::kNotice, title);
    }
}

std::string SettledText(const WorkInDoubt& doubt, db::CommitFate fate) {
    return (fate == db::CommitFate::Saved ? "The server saved " : "The server did not save ") + doubt.told +
           " when the connection to it broke.";
}

bool SavedBeforeIsThis(const WorkInDoubt& doubt, const std::string& what, const std::string& title) {
    const bool same = doubt.what == what;
    ui::MsgBox(SettledText(doubt, db::CommitFate::Saved) +
                   (same ? " It is not made again."
                         : " What was entered now was not recorded: enter it again if it is still to be recorded."),
               box::kNotice, title);
    return same;
}

namespace {

// The mark of a note of a run under way in its line (a doubt's field of the commit's mark, which no doubt
// leaves empty).
constexpr const char* kRunMark = "run under way";

// The run note's own fields, kept in its line's `what`: escaped, separated by tabs.
std::string ProgressOf(const RunNote& n) {
    const std::string items[] = {std::to_string(n.batches), std::to_string(n.records), n.lastBatch, n.place,
                                 std::to_string(n.pendingCount), n.pendingRecords, n.pendingPlace, n.proof};
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : "\t") + Escaped(item);
    return out;
}

std::optional<RunNote> RunNoteOf(const WorkInDoubt& line) {
    std::vector<std::string> items;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.what.find('\t', at);
        std::optional<std::string> item = Unescaped(line.what.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    if (items.size() != 8) return std::nullopt;
    RunNote n;
    try {
        n.batches = std::stoll(items[0]);
        n.records = std::stoll(items[1]);
        n.pendingCount = std::stoll(items[4]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    n.key = line.key;
    n.told = line.told;
    n.advice = line.advice;
    n.began = line.commit.started;
    n.lastBatch = items[2];
    n.place = items[3];
    n.pendingRecords = items[5];
    n.pendingPlace = items[6];
    n.proof = items[7];
    return n;
}

// The station's file with the line of `key` replaced by `line` (none: taken out), the other lines as they
// are. The reason, naming the file, when it could not be written.
std::optional<std::string> ReplaceLine(const std::string& path, const std::string& key, const std::optional<std::string>& line,
                                       const std::string& replacing = {}) {
    try {
        const bool there = files::FileExists(path);
        if (!line && !there) return std::nullopt;
        int64_t conflicts = 0;
        files::RetryWhileInUse(conflicts, 1000, [&] {
            files::UpdateFile(path, [&](const std::string& bytes) {
                if (there || !bytes.empty())
                    if (const std::optional<std::string> why = Unwhole(bytes)) throw NotWhole{*why};
                std::string out;
                for (const std::string& l : Lines(bytes)) {
                    const std::optional<WorkInDoubt> read = Parsed(l);
                    if (read && read->key != key && (replacing.empty() || read->key != replacing)) out += l + "\r\n";
                }
                if (line) out += *line;
                return out.empty() ? std::string("\r\n") : out;
            });
        });
    } catch (const NotWhole& damaged) {
        return UnwholeWhy(path, damaged.why) + "; it is kept as it is";
    } catch (const rt::RuntimeError& e) {
        std::string shown = path;
        try {
            shown = files::ResolvePath(path);
        } catch (const rt::RuntimeError&) {
        }
        return shown + ": " + files::Reason(e, shown);
    }
    return std::nullopt;
}

std::string Capital(std::string text) {
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string Batches(int64_t n) { return std::to_string(n) + (n == 1 ? " batch" : " batches"); }
std::string Records(int64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

}  // namespace

std::optional<std::string> KeepRunNote(const WorkInDoubt& doubt, RunNote& note, const std::string& replacing) {
    if (doubt.keptIn.empty() || ThisProcess().empty()) return std::nullopt;
    note.key = doubt.key + kRunNoteSeparator + ThisProcess();
    WorkInDoubt line;
    line.key = note.key;
    line.commit.mark = kRunMark;
    line.commit.started = note.began;
    line.what = ProgressOf(note);
    line.told = note.told;
    line.advice = note.advice;
    return ReplaceLine(doubt.keptIn, note.key, LineOf(line), replacing);
}

std::optional<std::string> KeepEndedRunNote(const WorkInDoubt& doubt, RunNote& note) {
    if (doubt.keptIn.empty() || note.key.empty()) return std::nullopt;
    // Its key names no process that runs: "ended" before this one's name.
    const std::string underWay = note.key;
    note.key = doubt.key + kRunNoteSeparator + "ended " + ThisProcess();
    WorkInDoubt line;
    line.key = note.key;
    line.commit.mark = kRunMark;
    line.commit.started = note.began;
    line.what = ProgressOf(note);
    line.told = note.told;
    line.advice = note.advice;
    if (std::optional<std::string> failed = ReplaceLine(doubt.keptIn, note.key, LineOf(line), underWay)) {
        note.key = underWay;
        return failed;
    }
    return std::nullopt;
}

std::optional<std::string> EndRunNote(const WorkInDoubt& doubt, const RunNote& note) {
    if (doubt.keptIn.empty() || note.key.empty()) return std::nullopt;
    return ReplaceLine(doubt.keptIn, note.key, std::nullopt);
}

std::vector<RunNote> StoppedRuns(const std::string& path, const std::string& prefix, std::string* unread) {
    std::vector<RunNote> out;
    if (path.empty()) return out;
    std::optional<std::string> bytes;
    try {
        int64_t conflicts = 0;
        bytes = files::RetryWhileInUse(conflicts, 1000, [&] { return ReadKept(path); });
    } catch (const rt::RuntimeError& e) {
        std::string resolved = path;
        try {
            resolved = files::ResolvePath(path);
        } catch (const rt::RuntimeError&) {
        }
        if (unread) *unread = UnwholeWhy(path, files::Reason(e, resolved));
        return out;
    }
    if (!bytes) return out;
    if (const std::optional<std::string> why = Unwhole(*bytes)) {
        if (unread) *unread = UnwholeWhy(path, *why);
        return out;
    }
    for (const std::string& line : Lines(*bytes)) {
        const std::optional<WorkInDoubt> read = Parsed(line);
        if (!read || !IsRunNote(read->key) || read->key.compare(0, prefix.size(), prefix) != 0) continue;
        if (WrittenByALivingProcess(read->key, kRunNoteSeparator)) continue;
        if (std::optional<RunNote> n = RunNoteOf(*read)) out.push_back(std::move(*n));
    }
    return out;
}

std::string StoppedRunText(const RunNote& note, std::optional<bool> pendingSaved) {
    RunNote n = note;
    if (n.pendingCount > 0 && pendingSaved == true) {
        ++n.batches;
        n.records += n.pendingCount;
        n.lastBatch = n.pendingRecords;
    }
    std::string text = Capital(n.told) + " of " + n.began + " stopped part way, ";
    if (n.batches == 0) {
        text += "before its first batch was saved: the store holds nothing of it";
    } else {
        text += "after " + Batches(n.batches) + " of " + Records(n.records) + " in all" +
                (n.lastBatch.empty() ? std::string() : " (the last: " + n.lastBatch + ")") + ": the store holds " +
                (n.records == 1 ? "it" : "them");
    }
    if (n.pendingCount > 0 && !pendingSaved)
        text += ". Whether it holds the batch after " + std::string(n.batches == 0 ? "that" : "them") + " too (" +
                n.pendingRecords + ") is not known: that batch was being saved as the run stopped";
    return text + ".";
}

bool SettleBeforeBatches(WorkInDoubt& doubt, const std::string& title, const std::string& advice,
                         db::CommitFate* told) {
    if (!doubt.open()) return true;
    const db::CommitFate fate = SettleDoubt(doubt, title);
    if (told) *told = fate;
    if (fate == db::CommitFate::NotKnown || fate == db::CommitFate::Moved) return false;
    ui::MsgBox(SettledText(doubt, fate) + " Nothing was run now: " + advice, box::kNotice, title);
    return false;
}

}  // namespace suite
