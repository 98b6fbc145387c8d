// The sweeps: the test suite tries every case of a hostile class itself, as SQLite's own harness fails
// every I/O call in turn and checks the database after each (design/SWEEPS.md).
//
// A flow is one piece of real work as a person does it: the program's own procedure reached the way its
// window reaches it, on a fresh copy of the sample store laid for each run, every box answered by a
// person who reads it (sweep::Person). A seam is the one place where a class enters (the file layer's
// events, files/seam.h, for the files sweep). The runner runs the flow once clean, counting the seam's
// events, then once for each event it arms (all of them under POS_SWEEP=full, tools/sweep.sh; the first,
// the last and a few drawn ones otherwise, the seed printed), and checks one oracle after each armed run:
//   told    a failure reaches the person in a box that names the file (or, for the store, says why), and
//           no box says "done" while the store does not hold it;
//   whole   every file under a final name holds bytes it held before or during the clean run, and the
//           store stands as it stood before, after or between two commits of the clean run; no file is
//           left that neither had;
//   once    run again once the fault is gone (where the store's work was not all done; a flow without
//           store work: where a file was not written), the flow ends where the clean run ended;
//   usable  no transaction, hold of the store, or open file is left behind.
//
//   const sweep::Flow kSale{
//       .name = "Sale",
//       .lay = [](sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Sample, at.program); },
//       .run = [](sweep::Places& at, sweep::Person& person) { ... ring up, tender ... },
//       .boxes = {"Change"},            // boxes the clean run shows
//   };
//   SWEEP_FILES(register, kSale, kVoid, ...)   // one test a flow: <folder>.Files.Sale ...
//
// The sites (files/seam.h) each flow's clean run reaches are written beside the test program, for the
// coverage test that fails on a call of the file door no flow reaches (sweep/coverage.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files/seam.h"
#include "tests/support/sweep/coverage.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/prompts.h"

namespace sweep {

namespace fs = std::filesystem;

// ------------------------------------------------------------------------------------------ the person

// Answers every box as a person who reads it does: OK; Yes; Retry once for each box, then Cancel (Abort
// where there is no Cancel). Input boxes, file dialogs, printers and the other dialogs are cancelled unless
// the flow gives the answer a person would type. Modal windows the flow names are acted on each time they
// open; any other is closed (Esc). Everything shown is recorded, and a box shown while the store is held
// from the other stations is a fault of the run.
class Person : public ui::PromptService, public ui::ModalDriver {
public:
    Person();
    ~Person() override;
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    // A box whose text holds `part` gets `answer` (vbNo, vbCancel ...), every time.
    Person& answer(std::string part, int answer);
    // An input box whose prompt holds `part` gets `text`.
    Person& type(std::string part, std::string text);
    // An open or save dialog whose title holds `part` ("" for any) gets `path`.
    Person& choose(std::string part, std::string path);
    // The printer dialog's choice.
    Person& print(ui::PrinterChoice choice);
    // A folder dialog's choice.
    Person& folder(std::string path);
    // A modal window (by its name, ui::WindowName) gets `act` each time it opens.
    Person& window(std::string name, std::function<void(QDialog&)> act);

    // The person stops a while inside a window (between typing and OK, between a look-up and its change):
    // a gap of the stations sweep, as a box is. `what` names it.
    void pause(const std::string& what);

    const std::vector<ui::ShownPrompt>& shown() const { return shown_; }
    const std::vector<std::string>& windows() const { return windows_; }
    // What the person met that no program should show: a box while the store was held, the same box
    // answered so often that it would never end.
    const std::vector<std::string>& problems() const { return problems_; }

    void opened(QDialog& dialog) override;

protected:
    int doMsgBox(const BoxRequest& box) override;
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) override;
    void doBeep() override {}
    std::optional<std::string> doOpen(const ui::FileDialogRequest& request) override;
    std::optional<std::string> doSave(const ui::FileDialogRequest& request) override;
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice& current) override;
    std::optional<ui::FontChoice> doFont(const ui::FontChoice& current) override;
    std::optional<long> doColor(long current) override;
    std::optional<std::string> doFolder(const std::string& title, const std::string& start) override;
    bool onBusyPrompt(ui::PromptKind kind, const std::string& title, const std::string& text,
                      const ui::Caller& caller) override;

private:
    std::optional<std::string> file(ui::PromptKind kind, const ui::FileDialogRequest& request);

    std::vector<std::pair<std::string, int>> answers_;
    std::vector<std::pair<std::string, std::string>> typed_;
    std::vector<std::pair<std::string, std::string>> files_;
    std::optional<ui::PrinterChoice> printer_;
    std::optional<std::string> folder_;
    std::map<std::string, std::function<void(QDialog&)>> windowActs_;
    std::map<std::string, int> seen_;  // how often each box text came
    std::vector<ui::ShownPrompt> shown_;
    std::vector<std::string> windows_;
    std::vector<std::string> problems_;
    ui::ScopedPromptService prompts_;
    ui::ScopedModalDriver modals_;
};

// --------------------------------------------------------------------------------------------- a flow

// Where a run lays its store and works: a fresh folder for each run.
struct Places {
    fs::path root;     // everything the run may touch lies under it
    fs::path program;  // root/app: the program folder (its posdata the data and station folder)
    fs::path data;     // program/posdata
    fs::path out;      // root/out: the folder a person chooses for outputs
};

struct Flow {
    std::string name;
    // Lays what the flow starts from (the sample store, settings, files to import ...). Unwatched.
    std::function<void(Places&)> lay;
    // The work as a person does it. Whatever the outcome it returns (its boxes tell it); an exception
    // that escapes is a fault of the run, as a program would end with it.
    std::function<void(Places&, Person&)> run;
    // The answers a person gives in this flow (input boxes, file dialogs, a No ...), set on each run's person.
    std::function<void(Places&, Person&)> answers{};
    // Parts of the texts of every box the clean run shows; any other box in the clean run is a fault (the
    // flow itself does not work as set up).
    std::vector<std::string> boxes{};
    // Parts of the texts of the boxes that tell the work done: shown while the store or a file the clean
    // run writes is not as the clean run left it, they say what is not so.
    std::vector<std::string> done{};
    // Files (patterns of names relative to the root, * and ?) whose bytes differ from run to run whatever
    // happens (a PDF's time of making): only whether they are there is compared.
    std::vector<std::string> varying{};
    // Values in the store's rows that differ from run to run whatever happens (regular expressions: a salted
    // password hash the work makes): taken out of the rows before any two states of the store are compared.
    std::vector<std::string> varyingValues{};
    // Files whose text goes as it is into what the flow writes (a heading printed on a receipt): an odd
    // file there may change the outcome without a box.
    std::vector<std::string> freeText{};
    // The flow reads files while it runs that it also made itself (a report it prints after writing it):
    // their reads are armed too.
    bool armOwnReads = false;
    // Files a person chooses as the work's input (a file to import, a count), patterns as for `varying`. What
    // the run's first open of one finds is what the person chose: an odd file there (empty, cut, random
    // bytes ...) is the work's input, which the work refuses with a box that says why or does as it does
    // with a file that held it from the start, so the store and the files it writes may end otherwise than
    // in the clean run (a shorter file gives fewer records), with a box of its own. Later opens and reads of
    // it (a file cut or saved over under the run) are judged as every file's.
    std::vector<std::string> chosen{};
    // The store's own leftovers that no program shows and that the store clears by itself later (a replaced
    // table's old rows, left where their clearing failed): takes them out of the tables of a state, wherever
    // two states are compared.
    std::function<void(std::map<std::string, std::string>& tables)> unseen{};
    // An in-between state the work's Part allows, which the clean run does not pass through: `what` a table
    // ("<database's relative path>|<table>") or a file (its relative path), `left` what the armed run left
    // there, `clean` what the clean run has there at the state compared. True accepts it.
    std::function<bool(const std::string& what, const std::string& left, const std::string& clean)> allows{};
    // The flow's work needs the test server of tools/pgtest.sh (a store laid on it, moved onto it): it runs
    // as pg.<folder>.Files.<flow name> only, and is skipped elsewhere.
    bool needsServer = false;
    // The stations sweep: fields ("<table>|<field>") the flow sets to a value of its own whatever the row
    // held (a price typed, a date stamped), so that another station's change before the write may give
    // way to it; a number field the flow changes is otherwise taken as moved by the flow from what the row
    // holds (stock less what was sold), which must keep what another station moved it by. The store's sums
    // over such a table are not asked of the work (a drawer counted by hand is not its transactions' total).
    std::vector<std::string> setFields{};
    // The commits sweep: the flow is several pieces of work one after another, each saved and shown before
    // the next begins (a payment entered, then an adjustment; a note saved, then a sale). Where the work
    // stops after a piece, the person goes on from the piece not saved, not from the start: a run left
    // between two commits is judged whole and told, and not done again from the start. A one-piece flow left
    // between two commits is done again, and must end where the clean run ended.
    bool severalPieces = false;
};

// ----------------------------------------------------------------------------------------- the runner

// The figures of one flow's sweep, printed on a line of their own ("sweep files <flow>: ...") for
// tools/sweep.sh to add up.
struct Figures {
    int64_t events = 0;       // events of the clean run
    int64_t writeEvents = 0;  // of them: what a disk can fail
    int64_t openEvents = 0;   // opens for reading that can be served an odd file
    int64_t readEvents = 0;   // reads past a file's start, where it can change
    int64_t runs = 0;         // armed runs
    int64_t faults = 0;       // runs that broke the oracle
};

// Runs a flow's files sweep: its clean run, then each armed event. Failures go to GoogleTest. A flow whose
// clean run writes into the chosen folder (Places::out) is then run with that folder shared, three ways
// (as root only: they need another user's names): a folder of the store's group (2770), where the
// outputs come out as in the clean run and are the store's users' alone; a sticky folder everyone writes
// (1777) where another user planted a link at each name the clean run wrote, where the link's target stays
// as it was and the refusal is told; a folder with another user's access-list entry, where the outputs come
// out as in the clean run with no access for him.
Figures SweepFiles(const Flow& flow);

// Registers one GoogleTest case a flow, in the suite `Files`, for the flows of a table.
bool RegisterFileSweeps(const std::vector<Flow>& flows, const char* file, int line);

// The figures of one flow's stations sweep ("sweep stations <flow>: ...").
struct StationFigures {
    int64_t gaps = 0;     // boxes, input boxes, dialogs and windows of the clean run
    int64_t rows = 0;     // rows of the store read before the last gap
    int64_t actions = 0;  // what another station could do at a gap to a row read by then
    int64_t runs = 0;     // runs with one of them done
    int64_t faults = 0;
};

// Runs a flow's stations sweep (design/SWEEPS.md, class 9 of design/HOSTILE.md). The clean run lists its
// gaps (every box, input box, dialog and window a person answers: seconds pass there) and, at each, the
// rows of the store the flow has read so far (every row a statement of the store gave back, through the
// engine's trace of rows). A run then lets another station, on a connection of its own, act at one gap
// on one row read by then: delete it, change one of its fields, or add a copy of it under the same key;
// and the flow goes on. After it: the other station's change survives (a deleted row does not come back;
// a changed field holds the change, moved on by what the flow moves it by, unless the flow sets it to a
// value of its own (Flow::setFields); an added row is there), or the flow showed a box the clean run did
// not and wrote nothing on that row after the change; nothing is left open. Every action at every gap
// under POS_SWEEP=full; otherwise the first and last gap and a few drawn (POS_SWEEP_SEED), with the rows
// the flow writes after the gap first (on a store on a server, eight of those drawn). Besides a row's change,
// another station's whole pieces of work (StationWork, below) run at the gaps on rows of their tables.
StationFigures SweepStations(const Flow& flow);

bool RegisterStationSweeps(const std::vector<Flow>& flows, const char* file, int line);

// A whole piece of work another station does, through its program's own code, on a row of `table` the flow
// has read: another register sells the product, voids or returns the transaction, pays the account, closes
// the day. The stations sweep runs it at a gap as it runs a row's delete or change, and judges the flow on
// every row the work deleted, added or changed, with the store's sums.
struct StationWork {
    std::string table;  // as the store names it
    std::string name;   // what it does, for the sweep's texts: "another register sold the product"
    // Does it on the run's store (Places: the flow's own folders; the work lays a station of its own) over
    // the row as it stands (its fields by name, as text; a Null as ""). It answers its own boxes (a Person
    // of its own). False when it does not apply to this row: the run is not counted.
    std::function<bool(const Places& at, const std::map<std::string, std::string>& row)> run;
};

// Adds works to those the stations sweeps of this test program draw from (at static initialization).
bool RegisterStationWorks(std::vector<StationWork> works);

// The figures of one flow's commits sweep ("sweep commits <flow>: ...").
struct CommitFigures {
    int64_t commits = 0;  // commits of the clean run
    int64_t runs = 0;     // runs that met the armed commit
    int64_t faults = 0;
};

// Runs a flow's commits sweep (design/SWEEPS.md, classes 6 and 7 of design/HOSTILE.md). The clean run counts
// the store's commits (every CommitTrans, and every write outside a transaction, which commits as it writes)
// and takes the store after each. A run then arms one commit: on a store file its first write or sync meets
// a full disk or an I/O error; on a store on a server the link is cut before its COMMIT is sent, or after it
// is sent and before its answer; on both, a station of its own (a process of the test program) runs the flow
// and is killed once the commit is saved (or sent), and the flow is then started again. After it: the store
// stands as the clean run left it at one of its commits; work not all done was told in a box of its own and
// no box told it done; saved work was never told not saved; and where the work is not all done, the flow done
// again (the person's answer to a box that says so, and to the start's question about work in doubt) ends
// where the clean run ended: nothing twice, nothing missing. Nothing is left open. Every commit of every
// fate under POS_SWEEP=full; otherwise the first, the last and two drawn commits failing, and one drawn kill
// (on a server, where a run copies and drops a database: a drawn commit cut after its COMMIT, the last one
// time in two, and a drawn one cut before it or a drawn kill).
// Rows are compared without their row ids (a row laid again after a failed commit may take another).
CommitFigures SweepCommits(const Flow& flow);

// The flows of a stations table are the commits sweep's too: <folder>.Commits.<flow name>.
bool RegisterCommitSweeps(const std::vector<Flow>& flows, const char* file, int line);

// The figures of one flow's memory sweep ("sweep memory <flow>: ...").
struct MemoryFigures {
    int64_t allocations = 0;  // allocations of the program's work in the clean run
    int64_t runs = 0;         // runs that met the failed allocation
    int64_t faults = 0;
};

// Runs a flow's memory sweep (std::bad_alloc: memory that runs out). The seam is the program's own
// allocations on the flow's thread inside its work (ui::InWork: an event at the door, a click or key the
// program runs, its start), counted by the test program's operator new (tests/support/failing_new.h; Qt's
// own inside its libraries left out, as there). The clean run counts them (N); a run then fails the k-th
// (k = 1 ... N under POS_SWEEP=full; otherwise the first, the last and four drawn, POS_SWEEP_SEED printed).
// After it: told, the work ended as the clean run's did, or the first box the clean run does not show says
// that memory ran out ("Out of memory (error 7).", or a box of the work's own that says so), and no box
// tells done what is not; whole and usable as
// for the files sweep; once, the work done again where it was not all done ends where the clean run ended.
MemoryFigures SweepMemory(const Flow& flow);

// One test a flow, in the suite `Memory`: <folder>.Memory.<flow name>.
bool RegisterMemorySweeps(const std::vector<Flow>& flows, const char* file, int line);

}  // namespace sweep

// One test for each flow of a table: <folder>.Files.<flow name>. Several tables may stand in one test
// program (and in one unity batch of it): each registration has a name of its own.
#define SWEEP_CAT2(a, b) a##b
#define SWEEP_CAT(a, b) SWEEP_CAT2(a, b)
#define SWEEP_FILES(...)                                                                                  \
    static const bool SWEEP_CAT(sweepFilesRegistered_, __COUNTER__) =                                     \
        ::sweep::RegisterFileSweeps(std::vector<::sweep::Flow>{__VA_ARGS__}, __FILE__, __LINE__)
// One test for each flow of a table under the stations sweep: <folder>.Stations.<flow name>.
#define SWEEP_STATION_WORKS(...)                                                                          \
    static const bool SWEEP_CAT(sweepStationWorksRegistered_, __COUNTER__) =                              \
        ::sweep::RegisterStationWorks(std::vector<::sweep::StationWork>{__VA_ARGS__})
#define SWEEP_STATIONS(...)                                                                               \
    static const bool SWEEP_CAT(sweepStationsRegistered_, __COUNTER__) =                                  \
        ::sweep::RegisterStationSweeps(std::vector<::sweep::Flow>{__VA_ARGS__}, __FILE__, __LINE__)
// One test for each flow of a table under the memory sweep: <folder>.Memory.<flow name>.
#define SWEEP_MEMORY(...)                                                                                 \
    static const bool SWEEP_CAT(sweepMemoryRegistered_, __COUNTER__) =                                    \
        ::sweep::RegisterMemorySweeps(std::vector<::sweep::Flow>{__VA_ARGS__}, __FILE__, __LINE__)
