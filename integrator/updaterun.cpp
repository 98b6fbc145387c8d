#include "integrator/updaterun.h"

#include <map>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "common/delimited.h"
#include "common/filenames.h"
#include "common/workdoubt.h"
#include "integrator/batch.h"
#include "integrator/startup.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace integrator {

UpdateScreen::~UpdateScreen() = default;

UpdateTexts TextsFor(UpdateKind kind, const IntegratorState& st) {
    switch (kind) {
        case UpdateKind::ReplaceInventory:
            return {"Replace Inventory Quantities", "Replace Inventory Utility", "Quantity:", suite::fn::InventoryLog};
        case UpdateKind::AddInventory:
            if (st.SubtractMode == 1)
                return {"Subtract Inventory Utility", "Subtract Inventory Utility", "Quantity:", suite::fn::SubtractLog};
            return {"Add Inventory Utility", "Add Inventory Utility", "Quantity:", suite::fn::AddLog};
        case UpdateKind::PriceCost: break;
    }
    if (st.CostMode == 1) return {"Cost Adjustment Utility", "Cost Adjustment Utility", "Cost:", suite::fn::CostLog};
    return {"Price Adjustment Utility", "Price Adjustment Utility", "Price:", suite::fn::PriceLog};
}

std::optional<Money> UpdateValue(std::string_view item) {
    return suite::ImportNumberValue(item, suite::NumberText::Plain);
}

std::optional<Money> QuantityValue(std::string_view item) { return suite::ImportNumberValue(item); }

std::optional<std::string> BeginUpdateRefusal(const std::array<int16_t, 2>& positions, std::string_view codeBoxText,
                                              bool fileOpen, int16_t fieldCount, int64_t fileBytes) {
    const char* const bothFields = "Both field locations must be identified!";
    if (positions[0] == 0 || positions[1] == 0) return bothFields;
    if (rt::Trim(std::string(codeBoxText)).empty()) return "Product Code is a required field.";
    if (!fileOpen) return "Must open external file before updating!";
    // Positions that no record reaches would leave the value unread (and write 0 for it), or every code
    // unread. An empty file is no record at all: its run reports 0 records (or fails on the heading line).
    if (fieldCount > 0 || fileBytes > 0) {
        if (positions[1] == positions[0] || positions[0] > fieldCount || positions[1] > fieldCount) return bothFields;
    }
    return std::nullopt;
}

namespace {

struct LogLine {
    std::string code;
    std::string outcome;
};

// After the outcome of a record whose batch's save on the server is not known.
constexpr const char* kNotKnownMark = " - save not known";

// The run's name in what a person is told of a batch in doubt ("Add Inventory"), and the key of its doubt.
std::string RunName(const UpdateTexts& texts) {
    std::string name = texts.caption;
    const std::string utility = " Utility";
    if (name.size() > utility.size() && name.compare(name.size() - utility.size(), utility.size(), utility) == 0)
        name.erase(name.size() - utility.size());
    return name;
}

// Adds the line that settles the earlier run's doubt to its log (where its records are marked), after a
// line of the date and time, the two in one append: whole or not at all. The reason, naming the log, when
// the log could not take them.
std::optional<std::string> NoteSettled(files::FileTable& files, const std::string& log, const std::string& line) {
    int n = 0;
    try {
        n = files.FreeFile();
        files.Open(log, files::Mode::Append, n, {.storeFile = true});  // the run's own log
        const rt::Date now = rt::Now();
        files.Print(n, {"Date/Time: " + rt::Format(now, "mm-dd-yyyy") + "  " + rt::Format(now, "hh:nn:ss") + "\r\n" +
                        line});
        files.Close(n);
    } catch (const rt::RuntimeError& e) {
        if (n != 0 && files.IsOpen(n)) Quietly([&] { files.Close(n); });
        return NotSavedText(log, e);
    }
    return std::nullopt;
}

// The box of a note of a settled doubt that its log could not take.
std::string NoteNotSavedText(const std::string& why) {
    return "The log of the earlier run was not given its note of what became of its batch: " + why;
}

}  // namespace

void SettleRunsInDoubt(IntegratorState& st) {
    // Each update run's doubt notes the answer in its log, as its next run would; the imports' doubts are
    // told alone.
    std::vector<suite::DoubtKind> kinds;
    IntegratorState modes;
    for (const auto& [kind, cost, subtract] : {std::tuple{UpdateKind::PriceCost, 0, 0}, {UpdateKind::PriceCost, 1, 0},
                                               {UpdateKind::ReplaceInventory, 0, 0}, {UpdateKind::AddInventory, 0, 0},
                                               {UpdateKind::AddInventory, 0, 1}}) {
        modes.CostMode = int16_t(cost);
        modes.SubtractMode = int16_t(subtract);
        const UpdateTexts texts = TextsFor(kind, modes);
        const std::string log = st.Station.DataPath + std::string(texts.logFile);
        kinds.push_back({"integrator " + RunName(texts), [log](const suite::WorkInDoubt& d, db::CommitFate fate) {
                             files::FileTable files;
                             const std::optional<std::string> failed = NoteSettled(files, log, suite::SettledText(d, fate));
                             return failed ? NoteNotSavedText(*failed) : std::string();
                         }});
    }
    kinds.push_back({"integrator import ", {}});
    suite::SettleKept(st, kMainCaption, kinds);
}

UpdateOutcome doupdate(IntegratorState& st, UpdateKind kind, const UpdateRequest& request, files::FileTable& files,
                       int fileNo, UpdateScreen& screen) {
    UpdateOutcome out;
    const UpdateTexts texts = TextsFor(kind, st);
    const bool cost = st.CostMode == 1;
    const bool subtract = st.SubtractMode == 1;
    const char* const field = kind == UpdateKind::PriceCost ? (cost ? "Current Cost" : "Standard Price") : "Inventory Qty";
    std::string code;  // the last code read, for the failure box
    std::optional<rt::RuntimeError> failure;
    // The log: its first line not written (nothing run), or its lines cut short (the records not listed).
    std::optional<rt::RuntimeError> headerFailure, logFailure;
    std::pair<std::string, std::string> unlogged;
    struct LogNotBegun {};

    // One record of the file: the product sought and its field written inside the batch's transaction
    // (an added quantity adds to the product's quantity as it stands then). A record's log line is
    // written once its batch is committed.
    class Updating final : public suite::FileBatch<UpdateOutcome> {
    public:
        Updating(files::FileTable& files, int fileNo, const UpdateRequest& request, UpdateKind kind, bool cost,
                 bool subtract, const char* field, UpdateOutcome& out, std::string& code, db::Recordset& rs,
                 int& logNo, UpdateScreen& screen, const std::string& log,
                 std::optional<rt::RuntimeError>& headerFailure)
            : FileBatch(files, fileNo, request.fieldCount, out), request_(request), kind_(kind), cost_(cost),
              subtract_(subtract), field_(field), out_(out), code_(code), rs_(rs), logNo_(logNo), screen_(screen),
              log_(log), headerFailure_(headerFailure) {}
        bool first() override {
            pending_.clear();
            moved_.clear();
            return FileBatch::first();
        }
        // The log begins anew, replacing the last run's whole only once its first line is written (a disk
        // that cannot take it keeps the last log); a run that goes on where one stopped adds to that one's
        // log instead, saying so. The records' lines are appended to it batch by batch, each batch's whole
        // or not at all.
        void begin(const suite::RunNote* goingOn) override {
            try {
                const rt::Date now = rt::Now();
                const std::string stamp = "Date/Time: " + rt::Format(now, "mm-dd-yyyy") + "  " + rt::Format(now, "hh:nn:ss");
                if (goingOn) {
                    // The words go in with the first batch's lines, in the same write: a run that goes on and
                    // stops again before a batch is saved adds nothing to the log.
                    files_.Open(log_, files::Mode::Append, logNo_, {.storeFile = true});
                    goingOnHeader_ = stamp + "\r\nGoing on from the run of " + goingOn->began +
                                     ", which stopped part way after " + std::to_string(goingOn->records) +
                                     (goingOn->records == 1 ? " record" : " records") +
                                     (goingOn->lastBatch.empty() ? std::string() : " (the last: " + goingOn->lastBatch + ")") +
                                     ": its lines end above, and those of its records not listed there were "
                                     "done all the same.";
                    return;
                }
                files_.Open(log_, files::Mode::Output, logNo_, {.replaceWhole = true, .storeFile = true});
                files_.Print(logNo_, {stamp});
                files_.Close(logNo_);
                files_.Open(log_, files::Mode::Append, logNo_, {.storeFile = true});
            } catch (const rt::RuntimeError& e) {
                if (files_.IsOpen(logNo_)) Quietly([&] { files_.Abandon(logNo_); });
                logNo_ = 0;
                headerFailure_ = e;
                throw LogNotBegun{};
            }
        }
        // An added quantity tells whether its batch was saved by a product it moved: its quantity before the
        // batch and after. A value set (a price, a cost, a replaced quantity) is the same set again: its batch
        // is done again, nothing twice.
        std::string proof() override {
            for (auto l = pending_.rbegin(); l != pending_.rend(); ++l) {
                const auto it = moved_.find(l->code);
                if (it != moved_.end() && it->second.first != it->second.second)
                    return l->code + "\t" + std::to_string(it->second.first.raw()) + "\t" +
                           std::to_string(it->second.second.raw());
            }
            return {};
        }
        std::optional<bool> holds(const std::string& proof) override {
            const size_t a = proof.find('\t'), b = proof.rfind('\t');
            if (a == std::string::npos || a == b) return false;  // the batch moved nothing: done again, nothing twice
            try {
                const Money before = Money::fromRaw(std::stoll(proof.substr(a + 1, b - a - 1)));
                const Money after = Money::fromRaw(std::stoll(proof.substr(b + 1)));
                rs_.Seek("=", {proof.substr(0, a)});
                if (rs_.NoMatch()) return std::nullopt;
                const Money now = rs_(field_).moneyOr(Money());
                if (now == after) return true;
                if (now == before) return false;
            } catch (const std::exception&) {
            }
            return std::nullopt;  // changed since by another station, or not read: not known
        }
        void step() override {
            std::string item;
            for (int k = 1; k <= request_.fieldCount; ++k) {
                std::string read = files_.InputText(fileNo_);
                if (k == request_.positions[0]) code_ = rt::Trim(read);
                else if (k == request_.positions[1]) item = std::move(read);
            }
            const bool prices = kind_ == UpdateKind::PriceCost;
            const std::optional<Money> value = prices ? UpdateValue(item) : QuantityValue(item);
            const bool numeric = value && (!prices || *value != Money::fromWhole(-1));
            const Money amount = value.value_or(Money());

            // A price, a cost or a replaced quantity does not depend on the product: it is written where
            // the product is found, in one statement. An added quantity is added to the product's as it
            // stands; a value that is no number leaves the product as it was.
            const bool adds = kind_ == UpdateKind::AddInventory;
            bool found = false;
            if (!code_.empty()) {
                if (numeric && !adds) {
                    found = rs_.SeekAndSet({code_}, {{field_, amount}});
                } else {
                    rs_.Seek("=", {code_});
                    found = !rs_.NoMatch();
                }
            }
            std::string outcome;
            if (found && numeric) {
                if (adds) {
                    const Money before = rs_(field_).moneyOr(Money());
                    const Money after = CheckedSum(before, amount, subtract_);
                    rs_.Edit();
                    rs_.Fields(field_).setValue(after);
                    rs_.Update();
                    const auto [it, added] = moved_.try_emplace(code_, before, after);
                    it->second.second = after;
                }
                ++out_.updated;
                switch (kind_) {
                    case UpdateKind::PriceCost: outcome = cost_ ? " - cost updated" : " - price updated"; break;
                    case UpdateKind::ReplaceInventory: outcome = " - inventory quantity updated"; break;
                    case UpdateKind::AddInventory:
                        outcome = std::string(subtract_ ? " - inventory quantity decreased by "
                                                        : " - inventory quantity increased by ") +
                                  rt::Str(amount);
                        break;
                }
            } else {
                ++out_.notMatched;
                if (!found) outcome = " - no matching record";
                else if (!prices) outcome = " - quantity field not a numeric";
                else outcome = cost_ ? " - cost field not a numeric" : " - price field not a numeric";
            }
            pending_.push_back({code_, std::move(outcome)});
        }
        void release() override { suite::DropEditQuietly(rs_); }
        std::string batchRecords() override {
            if (pending_.empty()) return {};
            if (pending_.size() == 1) return "the record " + pending_.front().code;
            return "the records " + pending_.front().code + " to " + pending_.back().code;
        }
        // The lines of the batch whose save is not known, each marked so: the log tells which records
        // to look for.
        void printNotKnown() {
            for (LogLine& l : pending_) l.outcome += kNotKnownMark;
            printCommitted();
        }
        bool between(bool) override {
            printCommitted();
            screen_.ShowCounts(out_.updated, out_.notMatched);
            if (logFailure) return false;  // the run stops where its log stops
            screen_.LetEventsRun();
            return true;
        }
        // The log lines of the records the last batch committed.
        // One Print of them all: the bytes of a Print per line (each code, its zone, its outcome and the line
        // end), in one write rather than a write per record, appended whole or not at all. A log that cannot
        // take them keeps the lines before, and the run keeps why and which records it does not list.
        void printCommitted() {
            if (pending_.empty()) return;
            if (logFailure) {
                unlogged.second = pending_.back().code;
                pending_.clear();
                return;
            }
            const std::pair<std::string, std::string> records{pending_.front().code, pending_.back().code};
            std::vector<files::PrintItem> items;
            items.reserve(pending_.size() * 4 + 1);
            if (!goingOnHeader_.empty()) items.emplace_back(goingOnHeader_);
            for (LogLine& l : pending_) {
                if (!items.empty()) items.emplace_back(std::string("\r\n"));
                items.emplace_back(std::move(l.code));
                items.emplace_back(files::kZone);
                items.emplace_back(std::move(l.outcome));
            }
            pending_.clear();
            try {
                files_.Print(logNo_, items);
                goingOnHeader_.clear();
            } catch (const rt::RuntimeError& e) {
                logFailure = e;
                unlogged = records;
            }
        }
        // The log's failure, and the first and last records done but not listed in it.
        std::optional<rt::RuntimeError> logFailure;
        std::pair<std::string, std::string> unlogged;

    private:
        const UpdateRequest& request_;
        const UpdateKind kind_;
        const bool cost_, subtract_;
        const char* const field_;
        UpdateOutcome& out_;
        std::string& code_;
        db::Recordset& rs_;
        int& logNo_;
        std::string goingOnHeader_;  // the log's words of the run gone on from, until the first lines go in
        UpdateScreen& screen_;
        const std::string& log_;
        std::optional<rt::RuntimeError>& headerFailure_;
        // The lines of the records saved since the last commit.
        std::vector<LogLine> pending_;
        // The quantities the batch moved: each product's before its first record of the batch, and after.
        std::map<std::string, std::pair<Money, Money>> moved_;
    };

    // A batch of the earlier run of this kind whose save was not known is asked about first; whatever
    // became of it, this run writes nothing (the person looks at the log before running again).
    const std::string runName = RunName(texts);
    const std::string logPath = st.Station.DataPath + std::string(texts.logFile);
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "integrator " + runName);
    const std::string advice = "look in " + files::ResolvePath(logPath) +
                               " for the records marked \"save not known\", then run again what is still to be done.";
    if (doubt.open()) {
        const suite::WorkInDoubt asked = doubt;
        db::CommitFate fate = db::CommitFate::NotKnown;
        suite::SettleBeforeBatches(doubt, texts.messageTitle, advice, &fate);
        // The log notes what the server said of the batch. A doubt whose store has moved is noted only once
        // the person ends it, and as ended: no server said whether the batch was saved. Such a note its log
        // cannot take keeps the doubt, to be ended again at the next run (no server's mark went with it).
        std::optional<std::string> failed;
        if (fate == db::CommitFate::Saved || fate == db::CommitFate::NotSaved) {
            failed = NoteSettled(files, logPath, suite::SettledText(doubt, fate));
        } else if (fate == db::CommitFate::Moved && !doubt.open() &&
                   !suite::KeptDoubt(st, "integrator " + runName).open()) {
            // (Ended, and so kept: a station's file that did not take the end keeps the doubt, asked again.)
            failed = NoteSettled(files, logPath, "The doubt of " + doubt.told +
                                                     " was ended: whether the server saved it is not known, and its "
                                                     "store has moved since.");
            if (failed) {
                doubt = asked;
                if (const auto notKept = suite::KeepDoubt(doubt)) suite::TellNotKept(*notKept, texts.messageTitle);
                *failed += "\r\rIts doubt is kept: it is asked about again at the next run.";
            }
        }
        if (failed) ui::MsgBox(NoteNotSavedText(*failed), ui::vbOKOnly + ui::vbExclamation, texts.messageTitle);
        Quietly([&] { files.Close(fileNo); });
        out.failed = true;
        return out;
    }

    {
        ui::Hourglass busy;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d;
        db::Recordset rs;
        int logNo = 0;
        try {
            const std::string products = st.Station.DataPath + std::string(suite::fn::Products);
            d = ws.OpenDatabase(products, true);
            rs = d.OpenRecordset("product1", db::dbOpenTable);

            // The log is begun by the steps, once the run knows whether it goes on where one stopped.
            out.logPath = files::ResolvePath(logPath);
            logNo = files.FreeFile();

            rs.setIndex(request.matchSku ? "SKU" : "Product Code");
            if (request.skipFirstLine) (void)files.LineInput(fileNo);
            Updating steps(files, fileNo, request, kind, cost, subtract, field, out, code, rs, logNo, screen, logPath,
                           headerFailure);
            suite::BatchForm form = RunBatchForm({d});
            form.doubt = &doubt;
            form.doubtTold = "the " + runName + " run";
            form.doubtAdvice = advice;
            form.noteTitle = texts.messageTitle;
            form.stopAdvice = "look in " + files::ResolvePath(logPath) +
                              " for the records it did, then run again only those still to be done.";
            const suite::BatchResult result = suite::RunBatches(form, steps);
            // The rows saved before a failure stay, and so do their log lines.
            if (result.notKnown) {
                steps.printNotKnown();
                out.failed = true;
            } else if (result.failure) {
                steps.printCommitted();
                failure = result.failure;
            } else if (result.outcome == suite::BatchOutcome::Failed) {
                out.failed = true;
            }
            if (steps.logFailure) {
                logFailure = steps.logFailure;
                unlogged = steps.unlogged;
            }
        } catch (const LogNotBegun&) {
        } catch (const rt::RuntimeError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = rt::RuntimeError(7);  // memory run out: the run's box, as any failure
        }
        Quietly([&] { rs.Close(); });
        Quietly([&] { d.Close(); });
        Quietly([&] { files.Close(fileNo); });
        if (logNo != 0) Quietly([&] { files.Close(logNo); });
    }
    screen.ShowCounts(out.updated, out.notMatched);
    if (failure) {
        out.failed = true;
        ShowRunErrorBox(failure->number(), failure->description(), "Product Code: ", code,
                        out.updated + out.notMatched + 1);
    }
    if (headerFailure) {
        out.failed = true;
        ui::MsgBox("The log of this run was not saved in " + out.logPath + ": " + files::Reason(*headerFailure, out.logPath) +
                       ".\r\rNothing was updated; the file keeps the log of the run before.",
                   ui::vbOKOnly + ui::vbExclamation, texts.messageTitle);
    } else if (logFailure) {
        out.failed = true;
        const bool one = unlogged.first == unlogged.second;
        const std::string records =
            one ? "The record " + unlogged.first + " was done (the product database keeps it) but is not in the log"
                : "The records " + unlogged.first + " to " + unlogged.second +
                      " were done (the product database keeps them) but are not in the log";
        ui::MsgBox("The log of this run was not saved whole in " + out.logPath + ": " + files::Reason(*logFailure, out.logPath) +
                       ".\r\rThe run stopped there.  " + records + "; the records before " + (one ? "it" : "them") +
                       " are.",
                   ui::vbOKOnly + ui::vbExclamation, texts.messageTitle);
    }
    return out;
}

std::string UpdateCompleted(const UpdateOutcome& outcome) {
    return rt::Str(outcome.updated) + " Records Updated.\r\rDetailed results available in log:  " + outcome.logPath;
}

}  // namespace integrator
