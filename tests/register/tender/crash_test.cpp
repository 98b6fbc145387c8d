// A station killed in the middle of recording: a child process records the sample sale by pressing OK
// in the tender window (its card, drawer, printer and filing services stood in for, as in
// recording_tender.h), or voids it, and is killed with SIGKILL, either by itself at a chosen database or
// file write, or by the test after a random delay from the moment it pressed OK. After every kill the
// store must hold the whole transaction or none of it; once the killed station has started again, the
// journal and the store must agree both ways (a sale is in the journal exactly when the store holds it,
// and its number is marked voided exactly when the store holds the void); and a fresh station must
// record a sale without a box.
//
// POS_CRASH_KILLS sets the kills of each test (100 by default), POS_CRASH_SEED repeats a run.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDialog>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/files/handle.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/core/journal.h"
#include "register/tender/voidsale.h"
#include "store/samplesettings.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/tender/recording_tender.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/crash_vfs.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// ---- the station that is killed ----------------------------------------------------------------------

// Trecorded closes as soon as it shows.
class CloseAtOnce : public ui::ModalDriver {
public:
    void opened(QDialog& d) override { d.accept(); }
};

// Counted writes of this process; at the target one the process kills itself, first telling the test
// where.
long g_events = 0;
long g_target = 0;
std::vector<std::string> g_labels;  // of every write counted, in order

std::string FileKind(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    // A file rewritten whole goes through a temporary beside it, named after the process.
    const std::string temporary = ".tmp~";
    if (name.size() > temporary.size() && name.ends_with(temporary)) {
        const size_t tail = name.rfind('.', name.size() - temporary.size() - 1);
        return "temporary of " + FileKind(name.substr(0, tail));
    }
    if (name.find("-mj") != std::string::npos) return "super-journal";
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.rfind("TF", 0) == 0 && upper.size() > 4) {
        const std::string ext = upper.substr(upper.size() - 4);
        if (ext == ".TVY") return "journal record (" + name + ")";
        if (ext == ".NDX") return "journal index (" + name + ")";
    }
    return name;
}

void Event(const std::string& what) {
    g_labels.push_back(what);
    if (++g_events != g_target) return;
    testsupport::ChildSay("killed at " + what);
    ::kill(::getpid(), SIGKILL);
}

void OnVfs(testsupport::VfsOp op, const char* path) {
    Event(std::string(testsupport::VfsOpName(op)) + " " + FileKind(path));
}

void OnFileWrite(const std::string& path) { Event("write " + FileKind(path)); }

// A station of its own on the data folder, doing `mode`: "sale" records the sample sale, "void" voids it
// (the last transaction), "fresh" records a one-line cash sale as 004020. `target` is the write to die at
// (0 none; past the last one: once the recording returned). Unless fresh, waits for a line from the test
// to press OK. Says "ok" as it presses OK, then "done R N T" (R 1 when recorded, N the writes it counted,
// T the microseconds it took), every box it was shown, the writes ("write LABEL") and "end".
int RunStation(const std::string& data, const std::string& mode, long target) {
    std::vector<std::string> boxes;
    ui::ScriptedPrompts prompts([&](const std::string& m) { boxes.push_back("unexpected: " + m); });
    ui::ScopedPromptService scope(prompts);
    RegisterState st;
    st.Station.AppPath = fs::path(data).parent_path().string();
    st.Station.DataPath = data + "/";
    st.Station.ComputerName = "REG1";
    st.StationSettings.RetryCount = 3;
    st.Cashier.EmployeeId = "CASH";
    rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
    SampleSaleTest::SaleSettings(st);
    std::vector<std::string> certificates;
    if (mode == "fresh") {
        st.TransHeader.LineCount = 1;
        SampleSaleTest::Line(st, 1, "1002", LineType::Product, "1", "3.49");
        st.TransTotals.SaleTotal = *Money::parse("3.49");
        st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("3.49");
        st.Numbering.Block = 4;
        st.Numbering.Sequence = 20;
        st.Numbering.NumberText = "004020";
    } else {
        certificates = SampleSaleTest::LaySale(st);
    }
    if (mode == "void") {
        st.TransHeader.VoidMode = 1;
        st.Numbering.PastBlock = 4;
        st.Numbering.PastSequence = 12;
        st.Numbering.Sequence = 13;
        st.Numbering.NumberText = "004013";
        prompts.ExpectBox("Transaction 004012 Voided");
    }
    if (!OpenDb(st, DbNumber::Products)) return 2;
    CloseAtOnce closer;
    ui::ScopedModalDriver modals(closer);
    ::testing::NiceMock<MockSalesScreen> screen;
    StationDevices devices;
    // A sale is recorded by the tender window's OK, with its tenders as the cashier left them.
    std::optional<RecordingTender> tender;
    if (mode != "void") {
        st.Station.MoneyFormat = "$########0.00";
        tender.emplace(st, screen, devices);
        tender->members().GiftCertNumbers = certificates;
        tender->show();
    }
    g_target = target;
    g_events = 0;
    g_labels.clear();
    // The test presses OK: it says when, and from then on times its kill.
    if (mode != "fresh") testsupport::ChildHear();
    testsupport::ChildSay("ok");
    const auto start = std::chrono::steady_clock::now();
    bool recorded = false;
    if (mode == "void") {
        recorded = VoidTransaction(st, screen);
    } else {
        tender->command1->click();
        recorded = tender->members().MessageText == kRecordedText && st.TransHeader.LineCount == 0;
    }
    if (g_target > g_events) {
        testsupport::ChildSay("killed at the end, once the recording returned");
        ::kill(::getpid(), SIGKILL);
    }
    g_target = 0;
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::vector<std::string> writes = g_labels;
    testsupport::ChildSay("done " + std::to_string(recorded ? 1 : 0) + " " + std::to_string(writes.size()) + " " +
                          std::to_string(took.count()));
    for (const ui::ShownPrompt& p : prompts.shown())
        if (p.text != "Transaction 004012 Voided") testsupport::ChildSay("box: " + p.text);
    for (const std::string& b : boxes) testsupport::ChildSay(b);
    for (const std::string& w : writes) testsupport::ChildSay("write " + w);
    testsupport::ChildSay("end");
    return 0;
}

// args: a data folder where a station was killed, for a fresh station to record a sale on first ("-"
// none), then the data folder, mode and target of the station to be killed ("-" none).
int Station(const std::vector<std::string>& args) {
    store::RegisterWithLayer();
    testsupport::InstallCountingVfs(&OnVfs);
    files::SetWriteHook(&OnFileWrite);
    if (args.at(0) != "-") {
        const int code = RunStation(args.at(0), "fresh", 0);
        if (code != 0) return code;
    }
    return args.at(1) == "-" ? 0 : RunStation(args.at(1), args.at(2), std::stol(args.at(3)));
}

}  // namespace

POS_TEST_CHILD(crash_station) { return Station(args); }

namespace {

// ---- the test -----------------------------------------------------------------------------------------

struct Finished {
    std::string said;  // "done R N T"
    std::vector<std::string> boxes;
    std::vector<std::string> writes;  // what each counted write was, in order
    long events = 0;
    std::chrono::microseconds took{0};
};

class CrashSafety : public SampleSaleTest {
protected:
    void SetUp() override {
        SampleSaleTest::SetUp();
        // The settings files an installed store has: the end of the transaction reads them again.
        store::WriteSampleSettings(data, data);
        st.DbHandles = DbHandlesRecord{};  // the test's own station lets go of the store
        pristine = data;
        const char* kills = std::getenv("POS_CRASH_KILLS");
        wanted = kills ? std::max(1, std::atoi(kills)) : 100;
        const char* seedText = std::getenv("POS_CRASH_SEED");
        seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
        random.seed(seed);
        std::cout << "seed " << seed << " (POS_CRASH_SEED repeats the run)\n";
    }

    // A fresh copy of a program folder for one run; gives its data folder.
    std::string Copy(const std::string& from) {
        const fs::path app = tmp.path() / ("run" + std::to_string(++runs));
        fs::copy(fs::path(from).parent_path(), app, fs::copy_options::recursive);
        return (app / "posdata").string();
    }
    void Drop(const std::string& folder) { fs::remove_all(fs::path(folder).parent_path()); }

    // Reads one run of a station that is not killed, from its "ok" to its "end".
    static Finished ReadRun(testsupport::Child& c) {
        Finished f;
        EXPECT_EQ(c.readLine(), "ok");
        f.said = c.readLine(60000);
        std::istringstream in(f.said);
        std::string word;
        int recorded = 0;
        long us = 0;
        in >> word >> recorded >> f.events >> us;
        f.took = std::chrono::microseconds(us);
        for (std::string line = c.readLine(); line != "end" && !line.empty() && line != "<timeout>"; line = c.readLine()) {
            if (line.rfind("write ", 0) == 0)
                f.writes.push_back(line.substr(6));
            else
                f.boxes.push_back(line);
        }
        return f;
    }

    // Runs a station to its end on the folder, after a sale on a copy of it as the stations of the kill
    // runs do (so that its time is theirs).
    Finished RunWhole(const std::string& folder, const std::string& mode) {
        const std::string first = Copy(folder);
        testsupport::Child c("crash_station", {first, folder, mode, "0"});
        ExpectFreshSale(c, first);
        c.writeLine("go");
        Finished f = ReadRun(c);
        EXPECT_EQ(c.wait(), 0);
        return f;
    }

    // The fresh station's sale on a folder where a station was killed: recorded, no box, the store whole.
    void ExpectFreshSale(testsupport::Child& c, const std::string& folder) {
        const Finished next = ReadRun(c);
        EXPECT_EQ(next.said.substr(0, 6), "done 1") << next.said;
        EXPECT_EQ(next.boxes, std::vector<std::string>{});
        EXPECT_TRUE(Logged(folder, "004020"));
        EXPECT_TRUE(Integrity(folder));
        Drop(folder);
    }

    // True when every SQLite file of the folder passes its integrity check (a hot journal is rolled back
    // first, as the next station to open it would).
    ::testing::AssertionResult Integrity(const std::string& folder) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string bytes = testsupport::ReadBytes(entry.path()).substr(0, 16);
            if (bytes != std::string("SQLite format 3\0", 16)) continue;
            sqlite3* h = nullptr;
            std::string result;
            if (sqlite3_open_v2(entry.path().c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_stmt* s = nullptr;
                if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
                    while (sqlite3_step(s) == SQLITE_ROW)
                        result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) + std::string("\n");
                } else {
                    result = sqlite3_errmsg(h);
                }
                sqlite3_finalize(s);
            } else {
                result = "cannot open";
            }
            sqlite3_close(h);
            if (result != "ok\n")
                return ::testing::AssertionFailure() << entry.path().filename() << ": " << result;
        }
        return ::testing::AssertionSuccess();
    }

    bool Logged(const std::string& folder, const std::string& number) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(folder + "/" + std::string(suite::fn::TransactionLog));
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?",
                                           {number}, db::dbOpenSnapshot);
        const bool found = rs("n").toLong() > 0;
        rs.Close();
        d.Close();
        return found;
    }

    std::string DumpOf(const std::string& folder) { return StoreDump(folder); }

    // The start-up step of the station REG1 on a folder: its journal entries settled against the store.
    void Restart(const std::string& folder) {
        RegisterState again;
        again.Station.AppPath = fs::path(folder).parent_path().string();
        again.Station.DataPath = folder + "/";
        again.Station.ComputerName = "REG1";
        again.StationSettings.RetryCount = 3;
        ReconcileJournal(again);
    }
    // True when transaction 004012 reads back from the journal as the sample sale.
    bool ReadsBack(const std::string& folder) {
        RegisterState reader;
        reader.Station.DataPath = folder + "/";
        reader.Station.ComputerName = "REG9";
        reader.Numbering.PastBlock = 4;
        reader.Numbering.PastSequence = 12;
        reader.DialogExchange.DialogResult = 0;
        TFILE(reader, 0);
        return reader.DialogExchange.DialogResult == 0 && reader.TransHeader.LineCount == 11 &&
               reader.SaleLine.ProductCode[11] == "1005";
    }
    int32_t IndexOf(const std::string& folder, int record) {
        data = folder;
        const int32_t v = IndexRecord(record);
        data = pristine;
        return v;
    }

    // Kills a station in `mode` on copies of `before` until `wanted` kills, checking each; `after` is the
    // dump of the unkilled run. Counts each outcome.
    void KillLoop(const std::string& before, const std::string& mode, const std::string& dumpBefore,
                  const std::string& dumpAfter, const Finished& whole, std::map<std::string, int>& outcomes) {
        std::map<std::string, int> phases;
        // A station kills itself at a kind of write drawn first (each file and operation alike, and the end
        // of the recording), then at one of the writes of that kind.
        std::map<std::string, std::vector<long>> kinds;
        for (size_t i = 0; i < whole.writes.size(); ++i) kinds[whole.writes[i]].push_back(static_cast<long>(i) + 1);
        kinds["the end"].push_back(static_cast<long>(whole.writes.size()) + 1);
        std::vector<const std::vector<long>*> byKind;
        for (const auto& [name, at] : kinds) byKind.push_back(&at);
        auto target = [&] {
            const std::vector<long>& at = *byKind[std::uniform_int_distribution<size_t>(0, byKind.size() - 1)(random)];
            return at[std::uniform_int_distribution<size_t>(0, at.size() - 1)(random)];
        };
        std::uniform_int_distribution<long> delay(0, whole.took.count() * 5 / 4);
        int kills = 0, finished = 0;
        // The station of each run first records a sale on the folder of the run before, as a fresh station
        // after the kill.
        std::string killed = "-";
        for (int run = 0; kills < wanted && !HasFatalFailure() && run < wanted * 3; ++run) {
            SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
            const std::string folder = Copy(before);
            const bool byItself = run % 2 == 0;
            // The first run dies at the first write and the second at the end, so both outcomes occur
            // however few kills a run is given; the others are drawn.
            const long at = !byItself ? 0 : run == 0 ? 1 : run == 2 ? kinds["the end"].front() : target();
            std::string phase;
            {
                testsupport::Child c("crash_station", {killed, folder, mode, std::to_string(at)});
                if (killed != "-") ExpectFreshSale(c, killed);
                killed = "-";
                c.writeLine("go");
                ASSERT_EQ(c.readLine(), "ok");
                if (byItself) {
                    phase = c.readLine(60000);
                    const int code = c.wait();
                    ASSERT_EQ(code, 128 + SIGKILL) << phase;
                    ASSERT_EQ(phase.rfind("killed at ", 0), 0u) << phase;
                    phase = "by itself at " + phase.substr(10);
                } else {
                    const long us = delay(random);
                    std::this_thread::sleep_for(std::chrono::microseconds(us));
                    c.kill(SIGKILL);
                    if (c.wait() != 128 + SIGKILL) {
                        ++finished;  // it ended first: not a kill
                        Drop(folder);
                        continue;
                    }
                    phase = "by the test after " + std::to_string(us * 10 / std::max<long>(1, whole.took.count())) +
                            "/10 of a recording";
                }
            }
            ++kills;
            ++phases[phase];
            SCOPED_TRACE(phase);
            ASSERT_TRUE(Integrity(folder));
            const std::string dump = DumpOf(folder);
            const bool isBefore = dump == dumpBefore, isAfter = dump == dumpAfter;
            ASSERT_TRUE(isBefore || isAfter) << "the store holds a part of the transaction";
            // The killed station starts again: its journal entries are settled against the store.
            const int32_t indexAtKill = IndexOf(folder, 12);
            Restart(folder);
            const int32_t index = IndexOf(folder, 12);
            const std::string tvy = folder + "/TF4.TVY";
            const int64_t journalSize = fs::exists(tvy) ? static_cast<int64_t>(fs::file_size(tvy)) : 0;
            if (index > 0) {
                EXPECT_LT(index - 1, journalSize) << "the journal index points past the journal";
            }
            // Both ways: every sale the store holds can be read back from the journal, none it lacks can;
            // the index says voided exactly where the store holds the void.
            const bool sold = mode == "sale" ? isAfter : true;
            const bool voided = mode == "void" && isAfter;
            EXPECT_EQ(Logged(folder, "004012"), sold);
            if (voided) {
                EXPECT_EQ(index, -1) << "the store holds the void, the journal index does not";
            } else if (sold) {
                EXPECT_TRUE(ReadsBack(folder)) << "a sale the store holds is not in the journal (index " << index << ")";
            } else {
                EXPECT_EQ(index, 0) << "the journal index points at a sale the store lacks";
            }
            std::string outcome = mode == "sale" ? (isAfter ? "sale recorded" : "nothing recorded")
                                                 : (isAfter ? "void recorded" : "nothing recorded");
            if (index != indexAtKill) outcome += ", journal completed at start-up";
            ++outcomes[outcome];
            killed = folder;
        }
        if (killed != "-") {
            testsupport::Child c("crash_station", {killed, "-", mode, "0"});
            ExpectFreshSale(c, killed);
            EXPECT_EQ(c.wait(), 0);
        }
        EXPECT_EQ(kills, wanted) << finished << " stations ended before the test killed them";
        std::cout << mode << ": " << kills << " kills (" << finished
                  << " stations finished before the test's kill, not counted); one recording counts "
                  << whole.events << " writes and takes " << whole.took.count() / 1000 << " ms\n";
        for (const auto& [name, n] : phases) std::cout << "  " << n << "  " << name << "\n";
        std::cout << "outcomes:\n";
        for (const auto& [name, n] : outcomes) std::cout << "  " << n << "  " << name << "\n";
    }

    std::string pristine;
    int wanted = 100;
    unsigned seed = 0;
    std::mt19937 random;
    int runs = 0;
};

TEST_F(CrashSafety, ASaleKilledAnywhereIsRecordedWholeOrNotAtAll) {
    const std::string dumpBefore = Dump();
    const std::string folder = Copy(pristine);
    const Finished whole = RunWhole(folder, "sale");
    ASSERT_EQ(whole.said.substr(0, 6), "done 1") << whole.said;
    EXPECT_EQ(whole.boxes, std::vector<std::string>{});
    const std::string dumpAfter = DumpOf(folder);
    ASSERT_NE(dumpAfter, dumpBefore);
    Drop(folder);
    std::map<std::string, int> outcomes;
    KillLoop(pristine, "sale", dumpBefore, dumpAfter, whole, outcomes);
    EXPECT_GT(outcomes["nothing recorded"], 0);
    EXPECT_GT(outcomes["sale recorded"] + outcomes["sale recorded, journal completed at start-up"], 0);
}

TEST_F(CrashSafety, AVoidKilledAnywhereIsRecordedWholeOrNotAtAll) {
    const std::string sold = Copy(pristine);
    const Finished sale = RunWhole(sold, "sale");
    ASSERT_EQ(sale.said.substr(0, 6), "done 1") << sale.said;
    const std::string dumpBefore = DumpOf(sold);
    const std::string folder = Copy(sold);
    const Finished whole = RunWhole(folder, "void");
    ASSERT_EQ(whole.said.substr(0, 6), "done 1") << whole.said;
    EXPECT_EQ(whole.boxes, std::vector<std::string>{});
    const std::string dumpAfter = DumpOf(folder);
    ASSERT_NE(dumpAfter, dumpBefore);
    Drop(folder);
    std::map<std::string, int> outcomes;
    KillLoop(sold, "void", dumpBefore, dumpAfter, whole, outcomes);
    EXPECT_GT(outcomes["nothing recorded"], 0);
    EXPECT_GT(outcomes["void recorded"] + outcomes["void recorded, journal completed at start-up"], 0);
}

}  // namespace
