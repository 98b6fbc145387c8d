// The commits sweep (sweep.h): each commit of a flow fails in turn, or its answer is lost, or the station
// is killed right after it; the work ends done once, and what the person read was true.
//
// The seam is the store's commit. On a store file it is every CommitTrans and every write made outside a
// transaction (an autocommit Update, Delete, SeekAndSet or Execute, which commits as it writes): the k-th
// meets a full disk or a failing one at its first write or sync. On a store on a server it is every COMMIT
// sent (a write outside a transaction commits so too): the link is cut before the k-th is sent, or after
// it is sent and before its answer. On both, a station of its own (a process of the test program) runs the
// flow and is killed right after the k-th commit is saved, or sent; the flow is then started again.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "platform/db/dao.h"
#include "platform/db/server_testing.h"
#include "platform/db/storefiles.h"
#include "platform/db/write_seam.h"
#include "platform/runtime/dates.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/coverage.h"
#include "tests/support/sweep/runner_internal.h"
#include "tests/support/sweep/station_store.h"
#include "tests/support/sweep/sweep.h"

namespace sweep {

namespace {

// What becomes of the armed commit.
enum class Fate {
    Fails,      // a store file: its first write or sync meets a full disk (odd commits) or an I/O error
    CutBefore,  // a server: the link breaks before the COMMIT is sent
    CutAfter,   // a server: the COMMIT is sent, and its answer never comes
    Killed,     // the station is killed once the commit is saved (a store file) or sent (a server)
};

std::string FateText(Fate f, int64_t k) {
    switch (f) {
        case Fate::Fails: return k % 2 ? "fails on a full disk" : "fails with an I/O error";
        case Fate::CutBefore: return "the link cut before its COMMIT is sent";
        case Fate::CutAfter: return "the link cut after its COMMIT is sent";
        case Fate::Killed: return "the station killed after it";
    }
    return "";
}

// The store as the oracle compares it: each table's rows (their row ids left out: a row laid again after a
// failed commit may take another), one a line, sorted; the flow's varying values taken out.
using State = std::map<std::string, std::vector<std::string>>;

State StateOf(const Tables& tables, const std::vector<std::regex>& varying) {
    State out;
    for (const auto& [table, rows] : tables) {
        std::vector<std::string>& lines = out[table];
        for (const auto& [id, row] : rows) {
            std::string line;
            for (const Cell& c : row) {
                std::string text = c.shown();
                for (const std::regex& r : varying) text = std::regex_replace(text, r, "<varies>");
                line += text + "\t";
            }
            lines.push_back(std::move(line));
        }
        std::sort(lines.begin(), lines.end());
    }
    return out;
}

// How far two states lie apart (rows in one and not the other), and the first of those rows.
size_t Distance(const State& a, const State& b, std::string* text = nullptr) {
    size_t n = 0;
    int shown = 0;
    std::set<std::string> tables;
    for (const auto& [t, rows] : a) tables.insert(t);
    for (const auto& [t, rows] : b) tables.insert(t);
    static const std::vector<std::string> kNone;
    for (const std::string& t : tables) {
        const auto ia = a.find(t), ib = b.find(t);
        const std::vector<std::string>& ra = ia == a.end() ? kNone : ia->second;
        const std::vector<std::string>& rb = ib == b.end() ? kNone : ib->second;
        std::vector<std::string> onlyA, onlyB;
        std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(onlyA));
        std::set_difference(rb.begin(), rb.end(), ra.begin(), ra.end(), std::back_inserter(onlyB));
        n += onlyA.size() + onlyB.size();
        if (!text) continue;
        for (const std::string& r : onlyA)
            if (shown++ < 8) *text += "\n      " + t + " holds     " + r.substr(0, 220);
        for (const std::string& r : onlyB)
            if (shown++ < 8) *text += "\n      " + t + " lacks     " + r.substr(0, 220);
    }
    if (text && shown > 8) *text += "\n      … " + std::to_string(n) + " rows in all";
    return n;
}

// `state` without what one commit did (the rows it added taken out, the rows it took out put back): where
// the work went on once that commit failed. None where a row it added is not there to take out.
std::optional<State> Without(const State& state, const State& before, const State& after) {
    State out = state;
    std::set<std::string> tables;
    for (const auto& [t, rows] : before) tables.insert(t);
    for (const auto& [t, rows] : after) tables.insert(t);
    static const std::vector<std::string> kNone;
    for (const std::string& t : tables) {
        const auto ib = before.find(t), ia = after.find(t);
        const std::vector<std::string>& rb = ib == before.end() ? kNone : ib->second;
        const std::vector<std::string>& ra = ia == after.end() ? kNone : ia->second;
        std::vector<std::string> added, removed;
        std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(added));
        std::set_difference(rb.begin(), rb.end(), ra.begin(), ra.end(), std::back_inserter(removed));
        std::vector<std::string>& rows = out[t];
        for (const std::string& r : added) {
            const auto it = std::lower_bound(rows.begin(), rows.end(), r);
            if (it == rows.end() || *it != r) return std::nullopt;
            rows.erase(it);
        }
        for (const std::string& r : removed) rows.insert(std::lower_bound(rows.begin(), rows.end(), r), r);
        if (rows.empty()) out.erase(t);
    }
    return out;
}

std::vector<std::regex> VaryingOf(const Flow& flow) {
    std::vector<std::regex> out;
    for (const std::string& v : flow.varyingValues) out.emplace_back(v);
    return out;
}

// ------------------------------------------------------------------------------------------ the seam

// The run being counted (the store's hooks have no other way to it).
struct Counting {
    std::string root;  // a store file's commits count when the file lies under it
    bool server = false;
    int64_t commits = 0;
    int64_t armAt = 0;  // 1-based; 0: none armed
    Fate fate = Fate::Fails;
    bool fired = false;
    bool killAtUnlock = false;
    // The clean run: the store as it stands, read before each commit on a server (it then holds what the
    // commit before saved), and as each write lock of a store file is let go.
    std::function<void()> capture;
    std::set<std::string>* sites = nullptr;  // the commits' places in the sources
};
Counting* g_counting = nullptr;
std::mutex g_countingMutex;

void Die() {
    std::fflush(nullptr);
    ::kill(::getpid(), SIGKILL);
}

// A commit of a store file: a CommitTrans, or a write that commits as it writes.
void CommitOnFile(Counting& c) {
    if (c.server) return;
    if (detail::StoreWriteFailPending()) {
        // The commit armed had nothing to write: it met nothing, and the run is not counted.
        detail::FailNextStoreWrite(0);
        c.fired = false;
    }
    ++c.commits;
    if (c.commits != c.armAt) return;
    c.fired = true;
    if (c.fate == Fate::Fails) detail::FailNextStoreWrite(c.armAt % 2 ? ENOSPC : EIO);
    if (c.fate == Fate::Killed) c.killAtUnlock = true;
}

void OnCommit(const db::seam::Site& site, bool commits) {
    Counting* c = g_counting;
    if (!c) return;
    if (c->sites) {
        const std::string at = detail::SiteText(site.file, site.line);
        if (!at.empty()) c->sites->insert(at);
    }
    if (commits) CommitOnFile(*c);
}

void OnWrite(db::seam::Write kind, const db::seam::Site& site) {
    Counting* c = g_counting;
    if (!c || kind == db::seam::Write::AddNew || kind == db::seam::Write::AddInBulk) return;
    if (!site.inTransaction) CommitOnFile(*c);
}

void OnUnlock(const char* path, unsigned) {
    Counting* c = g_counting;
    if (!c || !path || std::string(path).rfind(c->root + "/", 0) != 0) return;
    if (c->killAtUnlock) Die();
    if (c->capture) c->capture();
}

void OnServerCall(const char* what) {
    Counting* c = g_counting;
    if (!c || !c->server) return;
    const std::string call = what;
    if (call == "commit") {
        if (c->capture) c->capture();
        ++c->commits;
        if (c->commits == c->armAt) c->fired = true;
        // The cut is taken by the next commit: set as the one before goes.
        if (c->commits + 1 == c->armAt && (c->fate == Fate::CutBefore || c->fate == Fate::CutAfter))
            db::testing::CutNextServerCommit(c->fate == Fate::CutBefore ? db::testing::CommitCut::BeforeCommit
                                                                        : db::testing::CommitCut::AfterCommitSent);
    } else if (call == "commit sent" && c->fate == Fate::Killed && c->commits == c->armAt && c->armAt > 0) {
        Die();
    }
}

// Watches one run; takes every hook off as it goes.
class Watch {
public:
    explicit Watch(Counting& c) {
        if (c.armAt == 1 && (c.fate == Fate::CutBefore || c.fate == Fate::CutAfter)) {
            db::testing::CutNextServerCommit(c.fate == Fate::CutBefore ? db::testing::CommitCut::BeforeCommit
                                                                       : db::testing::CommitCut::AfterCommitSent);
        }
        g_counting = &c;
        db::seam::SetCommitWatcher(&OnCommit);
        db::seam::SetWriteWatcher(&OnWrite);
        detail::SetStoreUnlockHook(&OnUnlock);
        db::testing::SetServerCallHook(&OnServerCall);
    }
    ~Watch() {
        db::testing::SetServerCallHook(nullptr);
        detail::SetStoreUnlockHook(nullptr);
        db::seam::SetWriteWatcher(nullptr);
        db::seam::SetCommitWatcher(nullptr);
        db::testing::CutNextServerCommit(db::testing::CommitCut::None);
        detail::FailNextStoreWrite(0);
        g_counting = nullptr;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

std::string RealRoot(const fs::path& root) {
    char resolved[PATH_MAX];
    return ::realpath(root.c_str(), resolved) ? std::string(resolved) : root.string();
}

// ------------------------------------------------------------------------------------------ a run

struct CommitRun {
    std::vector<ui::ShownPrompt> shown;
    std::vector<std::string> problems;
    int64_t commits = 0;
    bool fired = false;
};

void Work(const Flow& flow, Places& at, Counting* counting, CommitRun& out) {
    Person person;
    if (flow.answers) flow.answers(at, person);
    {
        std::optional<Watch> watch;
        if (counting) watch.emplace(*counting);
        detail::RunFlow(flow, at, person, out.problems);
    }
    if (counting) {
        out.commits = counting->commits;
        out.fired = counting->fired && !(counting->fate == Fate::Fails && detail::StoreWriteFailPending());
    }
    out.shown = person.shown();
    for (const std::string& p : person.problems()) out.problems.push_back(p);
}

void LeftOpen(const Places& at, CommitRun& out) {
    for (const std::string& p : detail::LeftOpen(at)) out.problems.push_back(p);
}

State Read(const Places& at, const std::vector<std::regex>& varying) {
    try {
        return StateOf(StationStore::Open(at.data)->read(), varying);
    } catch (const std::exception&) {
        return {};  // no store (a flow that makes it)
    }
}

// The flows of this test program by name, for the station of its own that is killed.
std::map<std::string, Flow>& Flows() {
    static std::map<std::string, Flow> flows;
    return flows;
}

constexpr const char* kKilledStation = "sweep-commits-killed";

// The station killed after its k-th commit: args the flow's name, the run's root, k. It never returns when
// killed; 3 when the flow ended first.
int RunKilledStation(const std::vector<std::string>& args) {
    if (args.size() != 3 || !Flows().count(args[0])) return 2;
    // What the program says on its way goes nowhere: the test waits for the station's end only.
    if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    const Flow& flow = Flows()[args[0]];
    detail::InstallStoreSeam();
    Places at;
    at.root = args[1];
    at.program = at.root / "app";
    at.data = at.program / "posdata";
    at.out = at.root / "out";
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
    testsupport::SteppedSteadyClock steady(0.001);
    Counting c;
    c.root = RealRoot(at.root);
    c.server = StationStore::OnServer(at.data);
    c.armAt = std::stoll(args[2]);
    c.fate = Fate::Killed;
    CommitRun run;
    Work(flow, at, &c, run);
    return 3;
}

const bool kKilledStationRegistered = testsupport::RegisterChild(kKilledStation, &RunKilledStation);

// Parts of the boxes that tell the person work was not saved: untrue of work the store holds.
const std::vector<std::string> kNotSaved = {"not saved", "not recorded", "was not rented out", "were not saved",
                                            "nothing was saved", "not completed", ": failed"};

struct Armed {
    int64_t commit;  // 1-based
    Fate fate;
};

std::vector<Armed> Choose(int64_t n, bool server, bool full, uint64_t seed) {
    std::vector<Armed> out;
    if (n <= 0) return out;
    const std::vector<Fate> fates = server ? std::vector<Fate>{Fate::CutAfter, Fate::CutBefore, Fate::Killed}
                                           : std::vector<Fate>{Fate::Fails, Fate::Killed};
    if (full) {
        for (int64_t k = 1; k <= n; ++k)
            for (Fate f : fates) out.push_back({k, f});
        return out;
    }
    std::mt19937_64 draw(seed);
    auto any = [&] { return static_cast<int64_t>(draw() % static_cast<uint64_t>(n)) + 1; };
    std::set<std::pair<int64_t, int>> chosen;
    auto add = [&](int64_t k, Fate f) {
        if (chosen.insert({k, int(f)}).second) out.push_back({k, f});
    };
    // A kill after the last commit leaves what the clean run left: one before it.
    auto kill = [&] {
        if (n > 1) add(static_cast<int64_t>(draw() % static_cast<uint64_t>(n - 1)) + 1, Fate::Killed);
    };
    if (server) {
        // A run on a server copies and drops a database: two a flow, the answer lost after a drawn COMMIT
        // (the last one time in two), and a drawn one cut before its COMMIT or a drawn kill.
        add(draw() % 2 ? n : any(), Fate::CutAfter);
        if (draw() % 2 || n == 1) add(any(), Fate::CutBefore);
        else kill();
    } else {
        add(1, Fate::Fails);
        add(n, Fate::Fails);
        add(any(), Fate::Fails);
        add(any(), Fate::Fails);
        kill();
    }
    std::sort(out.begin(), out.end(), [](const Armed& a, const Armed& b) {
        return a.commit != b.commit ? a.commit < b.commit : int(a.fate) < int(b.fate);
    });
    return out;
}

class CommitsSweep : public ::testing::Test {
public:
    explicit CommitsSweep(Flow flow) : flow_(std::move(flow)) {}
    void TestBody() override { SweepCommits(flow_); }

private:
    Flow flow_;
};

}  // namespace

CommitFigures SweepCommits(const Flow& flow) {
    // Before anything opens the store (a flow's start may, and keep its connection for the run).
    detail::InstallStoreSeam();
    CommitFigures figures;
    const bool full = std::string(std::getenv("POS_SWEEP") ? std::getenv("POS_SWEEP") : "") == "full";
    const uint64_t seed =
        static_cast<uint64_t>(detail::EnvNumber("POS_SWEEP_SEED", static_cast<int64_t>(std::random_device{}() & 0x7fffffff)));
    testsupport::SteppedSteadyClock steady(0.001);
    const std::vector<std::regex> varying = VaryingOf(flow);

    // The clean run: its commits counted, and the store after each.
    testsupport::TempDir cleanRoot;
    Places cleanAt = detail::PlacesIn(cleanRoot.path());
    detail::Lay(flow, cleanAt);
    const bool server = StationStore::OnServer(cleanAt.data);
    struct Drop {
        const fs::path data;
        const bool server;
        ~Drop() {
            if (server) testsupport::DropCopiedServerStore(data);
        }
    } dropClean{cleanAt.data, server};
    std::vector<State> states;  // every state the clean run passed through, the laid one first
    std::unique_ptr<StationStore> reader;
    try {
        reader = StationStore::Open(cleanAt.data);
        states.push_back(StateOf(reader->read(), varying));
        if (!server) reader.reset();
    } catch (const std::exception&) {
        // A flow that makes the store starts from none.
        states.push_back({});
    }
    std::set<std::string> sites;
    Counting counting;
    counting.root = RealRoot(cleanAt.root);
    counting.server = server;
    counting.sites = &sites;
    counting.capture = [&] {
        try {
            // On a store file a connection of its own each time, let go at once: one kept open beside the
            // flow's would keep the store's file locks of this process from being what the flow's alone make.
            std::unique_ptr<StationStore> own;
            if (!server) own = StationStore::Open(cleanAt.data);
            else if (!reader) reader = StationStore::Open(cleanAt.data);
            State now = StateOf((server ? reader : own)->read(), varying);
            if (states.back() != now) states.push_back(std::move(now));
        } catch (const std::exception& e) {
            if (std::getenv("POS_SWEEP_VERBOSE")) std::cout << "  the store could not be read: " << e.what() << "\n";
        }
    };
    CommitRun clean;
    detail::Guarded("the clean run of " + flow.name, [&] { Work(flow, cleanAt, &counting, clean); });
    reader.reset();
    LeftOpen(cleanAt, clean);
    if (!detail::CleanRunAsSetUp("commits", flow, clean.shown, clean.problems)) return figures;
    const State cleanEnd = Read(cleanAt, varying);
    if (states.back() != cleanEnd) states.push_back(cleanEnd);
    figures.commits = clean.commits;
    // The commits it reached, for the coverage test.
    if (!server) {
        std::ofstream out = detail::ReachedList(flow.name, ".commits");
        for (const std::string& site : sites) out << site << "\n";
    }
    std::multiset<std::string> cleanBoxes;
    for (const ui::ShownPrompt& p : clean.shown)
        if (p.kind == ui::PromptKind::MessageBox) cleanBoxes.insert(p.text);

    int reported = 0;
    std::map<std::string, int> tally;
    for (const Armed& armed : Choose(clean.commits, server, full, seed)) {
        const std::string what = "commit " + std::to_string(armed.commit) + " of " + std::to_string(clean.commits) +
                                 ", " + FateText(armed.fate, armed.commit);
        testsupport::TempDir root;
        Places at = detail::PlacesIn(root.path());
        detail::Lay(flow, at);
        Drop drop{at.data, server};
        CommitRun run;
        if (armed.fate == Fate::Killed) {
            // A station of its own, killed: nothing of it is asked but what it left in the store.
            int code = 0;
            detail::Guarded("sweep commits " + flow.name + ": " + what, [&] {
                testsupport::Child station(kKilledStation,
                                           {flow.name, root.path().string(), std::to_string(armed.commit)});
                code = station.wait();
            });
            if (code != 128 + SIGKILL) {
                if (code != 3)
                    ADD_FAILURE() << "sweep commits " << flow.name << ": " << what << ": the station ended with " << code;
                continue;
            }
            run.fired = true;
        } else {
            Counting c;
            c.root = RealRoot(at.root);
            c.server = server;
            c.armAt = armed.commit;
            c.fate = armed.fate;
            detail::Guarded("sweep commits " + flow.name + ": " + what, [&] { Work(flow, at, &c, run); });
            LeftOpen(at, run);
        }
        if (!run.fired) continue;  // the run took another way before it
        ++figures.runs;
        std::vector<std::string> faults = run.problems;
        const State left = Read(at, varying);
        std::multiset<std::string> boxes = cleanBoxes;
        std::vector<std::string> newBoxes;
        for (const ui::ShownPrompt& p : run.shown) {
            if (p.kind != ui::PromptKind::MessageBox) continue;
            if (const auto it = boxes.find(p.text); it != boxes.end()) boxes.erase(it);
            else newBoxes.push_back(p.text);
        }
        // Whole: the store stands as the clean run left it at one of its commits, or at a later one without
        // what the armed commit did (the work went on once told).
        size_t nearest = 0;
        size_t best = SIZE_MAX;
        for (size_t i = 0; i < states.size(); ++i) {
            const size_t d = Distance(left, states[i]);
            if (d < best) best = d, nearest = i;
        }
        bool wentOn = false;
        if (best != 0 && armed.fate != Fate::Killed) {
            // The armed commit's own change, as the clean run made it: between two states one after the other
            // (the states are those a commit changed, so the armed one's place among them is not its number).
            // A long run is tried against its end only.
            const size_t n = states.size();
            for (size_t b = 0; b + 1 < n && !wentOn; ++b)
                for (size_t j = n > 40 ? n - 1 : b + 1; j < n && !wentOn; ++j)
                    if (const std::optional<State> without = Without(states[j], states[b], states[b + 1]))
                        wentOn = Distance(left, *without) == 0;
        }
        // A flow of several pieces that went on, told, once a piece failed may have changed again rows the
        // failed piece changed (a customer's balance moved by each entry): its store is not asked to match.
        if (best != 0 && !wentOn && flow.severalPieces && armed.fate != Fate::Killed && !newBoxes.empty()) wentOn = true;
        if (best != 0 && !wentOn) {
            std::string diff;
            Distance(left, states[nearest], &diff);
            faults.push_back("the store stands as no commit of the clean run left it (nearest: " +
                             (nearest == 0 ? std::string("as laid") : "after commit " + std::to_string(nearest)) +
                             "):" + diff);
        }
        const bool done = left == cleanEnd;
        // Told: work not all done is told in a box the clean run did not show, and no box says it done; saved
        // work is never told not saved.
        if (armed.fate != Fate::Killed && !done) {
            if (newBoxes.empty()) faults.push_back("the work is not all done, and no box told the person");
            // (A piece of work done after the one that failed tells its own end.)
            if (!(wentOn && flow.severalPieces))
                for (const ui::ShownPrompt& p : run.shown)
                    for (const std::string& part : flow.done)
                        if (p.kind == ui::PromptKind::MessageBox && detail::Holds(p.text, part))
                            faults.push_back("the box \"" + p.text.substr(0, 160) + "\" tells the work done, which it is not");
        }
        if (armed.fate == Fate::CutAfter)
            for (const std::string& box : newBoxes)
                for (const std::string& part : kNotSaved)
                    if (detail::Holds(box, part)) {
                        faults.push_back("the box \"" + box.substr(0, 200) + "\" tells the person the work was not "
                                         "saved, which the server saved");
                        break;
                    }
        // Once: the work not all done is done again, as the person would once told (a killed station
        // started again first), and ends where the clean run ended.
        CommitRun rerun;
        // (A flow of several pieces left after one is not done again from the start; nor is one that went on.)
        const bool again = best == 0 && !done && (!flow.severalPieces || nearest == 0);
        if (again) {
            detail::Guarded("sweep commits " + flow.name + ": the run again after " + what,
                            [&] { Work(flow, at, nullptr, rerun); });
            LeftOpen(at, rerun);
            for (const std::string& p : rerun.problems) faults.push_back("run again: " + p);
            std::string diff;
            if (Distance(Read(at, varying), cleanEnd, &diff) != 0)
                faults.push_back("run again, the flow does not end where the clean run ended (nothing twice, "
                                 "nothing missing):" + diff);
        }
        if (std::getenv("POS_SWEEP_VERBOSE"))
            std::cout << "  " << what << ": " << (done ? "done" : again ? "run again" : "left") << ", boxes:"
                      << detail::Boxes(run.shown) << (again ? "\n    run again:" + detail::Boxes(rerun.shown) : "")
                      << "\n";
        if (faults.empty()) continue;
        ++figures.faults;
        ++tally[FateText(armed.fate, 0) + ": " + faults.front().substr(0, faults.front().find(':'))];
        if (reported++ < 10) {
            std::string all;
            for (const std::string& f : faults) all += "\n    " + f;
            ADD_FAILURE() << "sweep commits " << flow.name << " (seed " << seed << "): " << what << ":" << all
                          << "\n    boxes:" << detail::Boxes(run.shown)
                          << (again ? "\n    boxes of the run again:" + detail::Boxes(rerun.shown) : std::string());
        }
    }
    std::cout << "sweep commits " << flow.name << ": " << figures.commits << " commits, " << figures.runs
              << " runs, " << figures.faults << " faults (seed " << seed << (full ? ", full" : ", quick")
              << (server ? ", server" : ", store file") << ")\n";
    for (const auto& [kind, n] : tally) std::cout << "  " << n << "  " << kind << "\n";
    std::cout.flush();
    if (!server) {
        const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
        std::ofstream out = detail::ReachedList(flow.name, ".commitfigures");
        out << exe << "." << flow.name << " " << figures.commits << " " << figures.runs << " " << figures.faults << " "
            << (full ? "full" : "quick") << "\n";
    }
    return figures;
}

bool RegisterCommitSweeps(const std::vector<Flow>& flows, const char* file, int line) {
    for (const Flow& flow : flows) {
        Flows()[flow.name] = flow;
        ::testing::RegisterTest("Commits", flow.name.c_str(), nullptr, nullptr, file, line,
                                [flow]() -> ::testing::Test* { return new CommitsSweep(flow); });
    }
    return true;
}

}  // namespace sweep
