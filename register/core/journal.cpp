#include "register/core/journal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/files/retry.h"
#include "platform/files/values.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"
#include "register/core/numbering.h"

namespace {

using files::Access;
using files::Create;
using files::FileHandle;
using files::Share;

constexpr int kIndexRecords = 1000;
constexpr int kTenderSlots = 12;
constexpr int kFoodStampItems = 9;

// The hourglass while the journal works; the register's pointer (RegisterPointer) at every end.
class BusyPointer {
public:
    explicit BusyPointer(const RegisterState& st) : st_(st) { ui::SetMousePointer(ui::vbHourglass); }
    ~BusyPointer() { ui::SetMousePointer(RegisterPointer(st_)); }

private:
    const RegisterState& st_;
};

// ---- writing ------------------------------------------------------------------------------------------

class RecordWriter {
public:
    void Number(const files::Value& v) { Line(files::PrintNumberText(v)); }
    void Int(int16_t v) { Number(files::Value(static_cast<int>(v))); }
    void Amount(Money v) { Number(files::Value(v)); }
    // A text item is one line: line breaks inside it become blanks.
    void Text(const std::string& s) {
        std::string t = s;
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        Line(t);
    }
    std::string take() { return std::move(out_); }

private:
    void Line(const std::string& utf8) {
        out_ += rt::ToAnsi(utf8);
        out_ += "\r\n";
    }
    std::string out_;
};

const std::vector<Money FoodStampTotalsRecord::*>& FoodStampItems() {
    using F = FoodStampTotalsRecord;
    static const std::vector<Money F::*> items = {&F::Returned, &F::Received, &F::Qualified,
                                                  &F::Tax1,     &F::Tax2,     &F::Tax3,
                                                  &F::Taxable1, &F::Taxable2, &F::Taxable3};
    return items;
}

// The lines of one journal record (CR LF after each), with the stored flag given.
std::string RecordText(const RegisterState& st, int16_t stored) {
    const TransHeaderRecord& th = st.TransHeader;
    RecordWriter w;
    const int lines = std::clamp<int>(th.LineCount, 0, kMaxLines);
    w.Int(static_cast<int16_t>(lines));
    w.Int(th.SalesReturn);
    w.Int(th.VoidMode);
    w.Int(stored);
    w.Int(th.FoodStampMode);
    w.Int(th.NontaxableSet);
    w.Int(th.ExemptSet);
    w.Amount(th.ManualTax1);
    w.Amount(th.ManualTax2);
    w.Amount(th.ManualTax3);
    w.Int(th.Layaway);
    w.Int(st.CurrentCustomer.Identified);
    w.Text(st.CurrentCustomer.CustomerCode);
    w.Text(st.Cashier.EmployeeId);
    w.Amount(th.TransDollarDiscount);
    w.Number(files::Value(th.TransPercentDiscount));
    w.Amount(st.TenderState.Amount[0] - st.TenderState.ChangeDue);
    for (int i = 1; i < kTenderSlots; ++i) w.Amount(st.TenderState.Amount[static_cast<size_t>(i)]);
    const SaleLineRecord& sl = st.SaleLine;
    for (int i = 1; i <= lines; ++i) {
        const auto s = static_cast<size_t>(i);
        w.Text(sl.ProductCode[s]);
        w.Text(sl.DescriptionOne[s]);
        w.Int(sl.TaxCode[s]);
        w.Text(sl.SalesUnit[s]);
        w.Amount(sl.Price[s]);
        w.Int(sl.PriceLevel[s]);
        w.Amount(sl.DollarDiscount[s]);
        w.Number(files::Value(sl.PercentDiscount[s]));
        w.Amount(sl.Quantity[s]);
        w.Text(sl.DescriptionTwo[s]);
        w.Text(sl.SerialNumber[s]);
        w.Int(sl.LineFlags[s]);
        w.Int(sl.TypeCode[s]);
    }
    if (th.FoodStampMode != 0) {
        for (Money FoodStampTotalsRecord::*item : FoodStampItems()) w.Amount(st.FoodStampTotals.*item);
    }
    return w.take();
}

// ---- reading ------------------------------------------------------------------------------------------

struct BadRecord {};

// Lines of the journal file from a byte offset on, read a piece at a time.
class LineReader {
public:
    LineReader(const FileHandle& h, int64_t offset) : h_(h), offset_(offset) {}

    std::string Next() {
        for (;;) {
            const size_t end = buf_.find('\n', at_);
            if (end != std::string::npos) {
                std::string line = buf_.substr(at_, end - at_);
                at_ = end + 1;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return rt::FromAnsi(line);
            }
            if (eof_) throw BadRecord{};
            buf_.erase(0, at_);
            at_ = 0;
            char chunk[65536];
            const size_t got = h_.readAt(offset_, chunk, sizeof chunk);
            offset_ += static_cast<int64_t>(got);
            if (got < sizeof chunk) eof_ = true;
            buf_.append(chunk, got);
        }
    }
    double Number() {
        const std::optional<double> v = files::ParseNumber(Next());
        if (!v) throw BadRecord{};
        return *v;
    }
    // A percent a single holds (up to about 3.4E+38); past it the record is damaged.
    float Single() {
        const double v = Number();
        if (std::fabs(v) > std::numeric_limits<float>::max()) throw BadRecord{};
        return static_cast<float>(v);
    }
    int16_t Int() {
        const double v = Number();
        if (v < -32768 || v > 32767) throw BadRecord{};
        return static_cast<int16_t>(v);
    }
    // An amount outside the transaction limits was never written by a register: the record is damaged.
    Money Amount() {
        const std::string line = Next();
        std::optional<Money> m;
        try {
            m = Money::parse(line);
            if (!m) {
                const std::optional<double> v = files::ParseNumber(line);
                if (v && std::fabs(*v) < 1e12) m = Money::fromDouble(*v);
            }
        } catch (const rt::RuntimeError&) {  // beyond the type
        }
        if (!m || *m < kLowestAmount || *m > kHighestAmount) throw BadRecord{};
        return *m;
    }

private:
    const FileHandle& h_;
    int64_t offset_;
    std::string buf_;
    size_t at_ = 0;
    bool eof_ = false;
};

void ReadRecord(RegisterState& st, LineReader& in, bool forVoid) {
    TransHeaderRecord& th = st.TransHeader;
    const int16_t lines = in.Int();
    if (lines < 0 || lines > kMaxLines) throw BadRecord{};
    th.LineCount = lines;
    th.SalesReturn = in.Int();
    th.VoidMode = in.Int();
    th.Stored = in.Int();
    th.FoodStampMode = in.Int();
    th.NontaxableSet = in.Int();
    th.ExemptSet = in.Int();
    th.ManualTax1 = in.Amount();
    th.ManualTax2 = in.Amount();
    th.ManualTax3 = in.Amount();
    th.Layaway = in.Int();
    st.CurrentCustomer.Identified = in.Int();
    st.CurrentCustomer.CustomerCode = in.Next();
    th.CommissionId = in.Next();
    th.TransDollarDiscount = in.Amount();
    th.TransPercentDiscount = in.Single();
    for (int i = 0; i < kTenderSlots; ++i) st.TenderState.Amount[static_cast<size_t>(i)] = in.Amount();
    SaleLineRecord& sl = st.SaleLine;
    for (int i = 1; i <= lines; ++i) {
        const auto s = static_cast<size_t>(i);
        sl.ProductCode[s] = in.Next();
        sl.DescriptionOne[s] = in.Next();
        sl.TaxCode[s] = in.Int();
        sl.SalesUnit[s] = in.Next();
        sl.Price[s] = in.Amount();
        sl.PriceLevel[s] = in.Int();
        sl.DollarDiscount[s] = in.Amount();
        sl.PercentDiscount[s] = in.Number();
        sl.Quantity[s] = in.Amount();
        sl.DescriptionTwo[s] = in.Next();
        sl.SerialNumber[s] = in.Next();
        sl.LineFlags[s] = in.Int();
        sl.TypeCode[s] = in.Int();
    }
    if (th.FoodStampMode != 0 && forVoid) {
        for (Money FoodStampTotalsRecord::*item : FoodStampItems()) st.FoodStampTotals.*item = in.Amount();
    }
}

int32_t GetInt32(const FileHandle& h, int64_t offset) {
    unsigned char b[4] = {0, 0, 0, 0};
    h.readAt(offset, reinterpret_cast<char*>(b), 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

std::string Int32Bytes(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

std::string ReasonFor(const rt::RuntimeError& e, const std::string& path);
std::string IndexProblem(const FileHandle& x);

// A block's index as the journal holds it while it reads or points a record: denying every other opener.
FileHandle OpenIndex(const std::string& ndxPath, Access access) {
    return FileHandle::Open(ndxPath, access, Share::Exclusive, Create::MustExist);
}

void ReadJournal(RegisterState& st, bool forVoid) {
    NumberingRecord& n = st.Numbering;
    const int slot = JournalSlot(n.PastSequence);
    if (n.PastSequence < 0 || n.PastSequence > 999) {
        st.DialogExchange.DialogResult = -1;
        return;
    }
    const std::string tvyPath = st.Station.DataPath + suite::JournalFile(n.PastBlock);
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(n.PastBlock);
    const std::string cannot = "The transaction cannot be recalled from the journal.";
    std::string opening = tvyPath;  // the file whose open or read failed
    try {
        FileHandle tvy, ndx;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            opening = tvyPath;
            FileHandle t = FileHandle::Open(tvyPath, Access::Read, Share::Exclusive, Create::MustExist);
            FileHandle x;
            try {
                opening = ndxPath;
                x = OpenIndex(ndxPath, Access::Read);
            } catch (const rt::RuntimeError& e) {
                if (e.number() != rt::err::kFileNotFound) throw;  // no index: nothing journalled
            }
            tvy = std::move(t);
            ndx = std::move(x);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            st.DialogExchange.DialogResult = -1;
            return;
        }
        if (ndx.isOpen()) {
            opening = ndxPath;
            if (const std::string problem = IndexProblem(ndx); !problem.empty()) {
                suite::ReportDamagedFile(ndxPath, problem, cannot, RegisterTitle(st));
                st.DialogExchange.DialogResult = -1;
                return;
            }
        }
        const int32_t at = ndx.isOpen() ? GetInt32(ndx, static_cast<int64_t>(slot - 1) * 4) : 0;
        opening = tvyPath;
        if (at > 0 && at >= tvy.size()) {
            // The index points past the journal's end: the journal was cut short or saved over.
            suite::ReportDamagedFile(tvyPath,
                                     "the record of transaction " + TransNumber(n.PastBlock, n.PastSequence) +
                                         " lies past its end (at byte " + std::to_string(at) + " of " +
                                         std::to_string(tvy.size()) + ")",
                                     cannot, RegisterTitle(st));
            st.DialogExchange.DialogResult = -1;
            return;
        }
        if (at <= 0) {
            st.DialogExchange.DialogResult = at < 0 ? -2 : -1;
            return;
        }
        LineReader in(tvy, at - 1);
        ReadRecord(st, in, forVoid);
        st.TransHeader.RecalledPlace = at;
    } catch (const rt::RuntimeError& e) {
        // No journal: nothing journalled in the block, which the caller tells.
        if (e.number() != rt::err::kFileNotFound)
            suite::ReportUnusableFile(opening, e.number(), ReasonFor(e, opening), cannot, RegisterTitle(st));
        st.DialogExchange.DialogResult = -1;
    } catch (const BadRecord&) {
        suite::ReportDamagedFile(suite::JournalFile(n.PastBlock),
                                 "the record of transaction " +
                                     TransNumber(n.PastBlock, n.PastSequence) +
                                     " cannot be read",
                                 "The transaction cannot be recalled from the journal.", RegisterTitle(st));
        st.DialogExchange.DialogResult = -1;
    }
}

// The cashier's warning when a recorded or stored transaction could not be journalled.
void JournalWriteFailed(RegisterState& st, int block, const std::string& failure) {
    st.DialogExchange.DialogResult = -1;
    ui::MsgBox("Transaction " + TransNumber(block, st.Numbering.Sequence) +
                   " could not be written to the past-transaction journal:\n" + failure +
                   "\n\nIt has been recorded, but it cannot be reprinted, voided or returned from the journal.",
               ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
}

// Appends a record at the end of a journal file held by the caller; gives its 1-based position. The
// record is on disk before anything points at it; one that could not be written whole is cut off again.
int32_t AppendRecord(FileHandle& tvy, const std::string& record) {
    const int64_t length = tvy.size();
    if (length + 1 > INT32_MAX) throw rt::RuntimeError(rt::err::kDiskFull, "The journal file is full");
    try {
        tvy.writeAt(length, record);
        tvy.sync();
    } catch (...) {
        try {
            tvy.truncate(length);
        } catch (...) {
        }
        throw;
    }
    return static_cast<int32_t>(length + 1);
}

// What an error of the file layer says of `path`, without the path in front when it begins with it.
std::string ReasonFor(const rt::RuntimeError& e, const std::string& path) {
    try {
        return files::Reason(e, files::ResolvePath(path));
    } catch (const rt::RuntimeError&) {
        return e.description();
    }
}

// ---- the station's notes of entries laid --------------------------------------------------------------
// One line per entry, CR LF: kind, block, sequence, the index record before, the index record after, the
// number in double quotes and the day (ISO), separated by commas.

std::string NotesPath(const RegisterState& st) {
    return st.Station.DataPath + suite::JournalNotes(st.Station.ComputerName);
}

std::string NoteLine(const JournalEntryRecord& e) {
    return std::to_string(e.Kind) + "," + std::to_string(e.Block) + "," + std::to_string(e.Sequence) + "," +
           std::to_string(e.Before) + "," + std::to_string(e.Value) + ",\"" + e.Number + "\"," + e.Day + "\r\n";
}

std::optional<long long> WholeNumber(std::string_view text, long long low, long long high) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

// The entries of a notes file; a line that is not one (a file cut short by a stop) is passed over, and so
// is a last line without its line end: a line appended is whole only with it (a day cut short may still
// read as a day).
std::vector<JournalEntryRecord> ParseNotes(const std::string& bytes) {
    std::vector<JournalEntryRecord> out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> items;
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            items.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        if (items.size() != 7) continue;
        const auto kind = WholeNumber(items[0], JournalEntryRecord::Recorded, JournalEntryRecord::Voided);
        const auto block = WholeNumber(items[1], 0, 999);
        const auto sequence = WholeNumber(items[2], 0, 999);
        const auto before = WholeNumber(items[3], INT32_MIN, INT32_MAX);
        const auto value = WholeNumber(items[4], INT32_MIN, INT32_MAX);
        const std::string& number = items[5];
        if (!kind || !block || !sequence || !before || !value || number.size() < 2 || number.front() != '"' ||
            number.back() != '"' || !rt::FromIso(items[6]))
            continue;
        JournalEntryRecord e;
        e.Kind = static_cast<int16_t>(*kind);
        e.Block = static_cast<int16_t>(*block);
        e.Sequence = static_cast<int16_t>(*sequence);
        e.Before = static_cast<int32_t>(*before);
        e.Value = static_cast<int32_t>(*value);
        e.Number = number.substr(1, number.size() - 2);
        e.Day = items[6];
        out.push_back(e);
    }
    return out;
}

bool Same(const JournalEntryRecord& a, const JournalEntryRecord& b) {
    return a.Kind == b.Kind && a.Block == b.Block && a.Sequence == b.Sequence && a.Before == b.Before &&
           a.Value == b.Value && a.Number == b.Number;
}

// The lines of a notes file that `keep` keeps, then `add`.
std::string KeptNotes(const std::string& bytes, const std::function<bool(const JournalEntryRecord&)>& keep,
                      const std::string& add) {
    std::string kept;
    for (const JournalEntryRecord& e : ParseNotes(bytes))
        if (keep(e)) kept += NoteLine(e);
    return kept + add;
}

// Rewrites the notes with what `keep` keeps of them, then `add`: read and replaced under one hold of the
// file. Notes that come to nothing are emptied in place under that hold (no other program has the file
// open: the hold is refused while one has, and denies any other opener); the file stays for the next
// entry, whose name then opens without a search of the folder. Should the emptying be lost in a stop,
// the entries found again are settled again to the same end. A file that is not there holds no entry.
// A notes file that cannot be read or written is told, naming it, with `consequence`; it keeps what it
// had.
void ChangeNotes(RegisterState& st, const std::function<bool(const JournalEntryRecord&)>& keep, const std::string& add,
                 const std::string& consequence) {
    const std::string path = NotesPath(st);
    try {
        if (!add.empty()) {
            // A kept file whose lines all stay (the usual case: emptied in place after the last entry) takes
            // the new line at its end, under the hold, and is synced before this returns: no file is made
            // and no name changes. Crash-safety: the lines there are not written over, and an append that
            // fails part way is cut back (FileHandle::append); a stop before its sync leaves at most a line
            // without its line end, which the notes pass over (ParseNotes), and the entry it was to note had
            // not been committed: the note is laid before the store's transaction begins, and the commit
            // comes only after this sync. The file's name was made durable when the file was made (UpdateFile
            // syncs its folder), and is not changed here.
            if (FileHandle notes = files::OpenIfThere(path, Access::ReadWrite, Share::Exclusive); notes.isOpen()) {
                const std::string bytes = notes.readAll();
                const std::string kept = KeptNotes(bytes, keep, add);
                if (kept.size() == bytes.size() + add.size() && kept.compare(0, bytes.size(), bytes) == 0) {
                    notes.append(add);
                    return;
                }
            }
            // A line to take out (an older note of the same number), or no file: the notes are made again
            // whole beside the file and put in its place. Never empty afterwards: a missing file reads as
            // empty and is made.
            files::UpdateFile(path, [&](const std::string& bytes) { return KeptNotes(bytes, keep, add); });
            return;
        }
        FileHandle notes = FileHandle::Open(path, Access::ReadWrite, Share::Exclusive, Create::MustExist);
        const std::string bytes = notes.readAll();
        const std::string kept = KeptNotes(bytes, keep, add);
        if (kept.empty()) {
            if (!bytes.empty()) notes.truncate(0);
        } else if (kept != bytes) {
            files::ReplaceThrough(notes.path(), kept);
        }
    } catch (const rt::RuntimeError& e) {
        if (add.empty() && e.number() == rt::err::kFileNotFound) return;
        suite::ReportUnsavedFile(path, e.number(), ReasonFor(e, path), consequence, RegisterTitle(st));
    }
}

// What becomes of an entry whose note could not be changed: the next start-up settles it again.
constexpr const char* kSettledAtStart = "The register settles the journal's entries it notes there when it next starts.";

// Notes an entry in place of an older one for the same number: a number journalled again was not
// recorded the time before (or was, and this entry supersedes it).
void NoteEntry(RegisterState& st, const JournalEntryRecord& e) {
    ChangeNotes(st, [&](const JournalEntryRecord& old) { return old.Block != e.Block || old.Sequence != e.Sequence; },
                NoteLine(e),
                "Transaction " + TransNumber(e.Block, e.Sequence) +
                    " goes on and is journalled once it is recorded; should the register stop before then, it "
                    "may be missing from the journal.");
}

void ForgetEntry(RegisterState& st, const JournalEntryRecord& e) {
    ChangeNotes(st, [&](const JournalEntryRecord& old) { return !Same(old, e); }, {}, kSettledAtStart);
}

// Why an index could not be written, naming it: "<index>: <reason> (Error <n>)".
std::string IndexFailure(const std::string& ndxPath, const rt::RuntimeError& err) {
    return suite::ShownPath(ndxPath) + ": " + ReasonFor(err, ndxPath) + " (Error " + std::to_string(err.number()) + ")";
}

std::string IndexHeld(const std::string& ndxPath) {
    return suite::ShownPath(ndxPath) + " was in use by another station.";
}

// What is wrong with an open index ("" when nothing): an index is its records and nothing else, each a
// place in the journal, 0 (none) or -1 (voided); a file of another length or with another record (cut,
// saved over, random bytes) is not read or written by position.
std::string IndexProblem(const FileHandle& x) {
    const int64_t size = x.size();
    if (size != kIndexRecords * 4)
        return "it holds " + std::to_string(size) + " bytes where a journal index holds " + std::to_string(kIndexRecords * 4);
    std::string records(static_cast<size_t>(size), '\0');
    if (x.readAt(0, records.data(), records.size()) != records.size()) return "it could not be read whole";
    const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
    for (int r = 0; r < kIndexRecords; ++r) {
        // Little-endian, as the compiler reads it in one load.
        const unsigned char* b = bytes + static_cast<size_t>(r) * 4;
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
        if (v < -1) return "its record " + std::to_string(r + 1) + " holds " + std::to_string(v);
    }
    return {};
}

// Writes an index record under the journal's own hold of the index. `onlyWhile`: written only while the
// record holds that value. True when settled (written, or nothing to write); else `failure` says why.
bool WriteIndexRecord(RegisterState& st, int block, int sequence, int32_t value, std::optional<int32_t> onlyWhile,
                      std::string& failure) {
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    try {
        FileHandle x;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            x = OpenIndex(ndxPath, Access::ReadWrite);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            failure = IndexHeld(ndxPath);
            return false;
        }
        // A damaged index is left as it is, and at start-up the person is told.
        const std::string problem = IndexProblem(x);
        if (!problem.empty()) {
            failure = suite::ShownPath(ndxPath) + " is damaged: " + problem + ".";
            if (onlyWhile)
                suite::ReportDamagedFile(ndxPath, problem,
                                         "Transaction " + TransNumber(block, sequence) +
                                             " stays noted to be pointed at in the journal when the index can be "
                                             "written.",
                                         RegisterTitle(st));
            return false;
        }
        const int64_t at = static_cast<int64_t>(JournalSlot(sequence) - 1) * 4;
        if (!onlyWhile || GetInt32(x, at) == *onlyWhile) x.writeAt(at, Int32Bytes(value));
        x.close();
        return true;
    } catch (const rt::RuntimeError& err) {
        // At start-up a block whose files are gone has nothing left to point.
        if (onlyWhile && err.number() == rt::err::kFileNotFound) return true;
        failure = IndexFailure(ndxPath, err);
        return false;
    }
}

// Whether the store holds the entry's transaction: its transaction-log row from this station (of the day
// the entry was laid or later), or for a stored transaction its open-transaction row.
bool StoreHolds(RegisterState& st, const JournalEntryRecord& e) {
    const bool stored = e.Kind == JournalEntryRecord::Stored;
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(
        st.Station.DataPath + std::string(stored ? suite::fn::OpenTran : suite::fn::TransactionLog));
    db::Recordset rs =
        stored ? d.OpenRecordset("SELECT COUNT(*) AS n FROM [OpenTran] WHERE [Transaction Number] = ?", {e.Number},
                                 db::dbOpenSnapshot)
               : d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ? AND "
                                 "[Computer Name] = ? AND [Transaction Date] >= ?",
                                 {e.Number, st.Station.ComputerName, *rt::FromIso(e.Day)}, db::dbOpenSnapshot);
    const bool held = rs("n").toLong() > 0;
    rs.Close();
    d.Close();
    return held;
}

// Opens a block's journal file and index, each denying every other opener (a station holding them is
// waited for under the file form of the lock-retry rule), the index filled with zeros when new. False
// after Cancel in that rule's box. An index that is damaged (emptied under a journal that holds records
// among them: its pointers are gone) is left as it is and refused with 75, its text naming it.
bool OpenJournalFiles(RegisterState& st, int block, FileHandle& tvy, FileHandle& ndx) {
    const std::string tvyPath = st.Station.DataPath + suite::JournalFile(block);
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
        FileHandle x = FileHandle::Open(ndxPath, Access::ReadWrite, Share::Exclusive, Create::IfMissing);
        FileHandle t = FileHandle::Open(tvyPath, Access::ReadWrite, Share::Exclusive, Create::IfMissing);
        ndx = std::move(x);
        tvy = std::move(t);
    });
    if (opened == suite::RetryOutcome::Cancelled) return false;
    if (ndx.size() == 0 && (ndx.made() || tvy.size() == 0)) ndx.writeAt(0, std::string(kIndexRecords * 4, '\0'));
    if (const std::string problem = IndexProblem(ndx); !problem.empty())
        throw rt::RuntimeError(rt::err::kPathFileAccess, suite::ShownPath(ndxPath) + " is damaged: " + problem + ".");
    return true;
}

void WriteJournal(RegisterState& st) {
    NumberingRecord& n = st.Numbering;
    const int block = st.TransHeader.Recalled != 0 ? n.PastBlock : n.Block;
    const int slot = JournalSlot(n.Sequence);
    const std::string record = JournalRecordText(st);
    std::string failure;
    try {
        FileHandle tvy, ndx;
        if (!OpenJournalFiles(st, block, tvy, ndx)) {
            failure = "The journal files were in use by another station.";
        } else {
            const int32_t position = AppendRecord(tvy, record);
            ndx.writeAt(static_cast<int64_t>(slot - 1) * 4, Int32Bytes(position));
            ndx.close();
            tvy.close();
        }
    } catch (const rt::RuntimeError& e) {
        failure = e.description() + " (Error " + std::to_string(e.number()) + ")";
    }
    if (!failure.empty()) JournalWriteFailed(st, block, failure);
}

}  // namespace

int JournalSlot(int sequence) { return sequence == 0 ? kIndexRecords : sequence; }

std::string JournalRecordText(const RegisterState& st) { return RecordText(st, st.TransHeader.Stored); }


void TFILE(RegisterState& st, int16_t mode, bool forVoid) {
    BusyPointer busy(st);
    if (mode == 0) {
        ReconcileJournal(st);
        ReadJournal(st, forVoid);
        return;
    }
    // The entry laid for this transaction before its recording is completed; otherwise it is written
    // whole now.
    JournalEntryRecord& laid = st.LaidJournal;
    const int block = st.TransHeader.Recalled != 0 ? st.Numbering.PastBlock : st.Numbering.Block;
    if (laid.Kind == JournalEntryRecord::None || laid.Block != block || laid.Sequence != st.Numbering.Sequence) {
        WriteJournal(st);
        return;
    }
    const JournalEntryRecord entry = laid;
    laid = JournalEntryRecord{};
    std::string failure = entry.Failure;
    std::string why;
    if (failure.empty() && !CompleteJournal(st, entry, why)) failure = "The journal index could not be written: " + why;
    if (!failure.empty()) JournalWriteFailed(st, block, failure);
}

JournalEntryRecord LayJournal(RegisterState& st, int16_t kind, const std::string& number) {
    const NumberingRecord& n = st.Numbering;
    JournalEntryRecord e;
    e.Kind = kind;
    e.Block = st.TransHeader.Recalled != 0 ? n.PastBlock : n.Block;
    e.Sequence = n.Sequence;
    e.Number = number;
    e.Day = rt::ToIso(rt::Today());
    const std::string record = RecordText(st, kind == JournalEntryRecord::Stored ? 1 : 0);
    try {
        FileHandle tvy, ndx;
        if (!OpenJournalFiles(st, e.Block, tvy, ndx)) {
            e.Failure = "The journal files were in use by another station.";
            return e;
        }
        e.Before = GetInt32(ndx, static_cast<int64_t>(JournalSlot(e.Sequence) - 1) * 4);
        e.Value = AppendRecord(tvy, record);
        // The end the record made: the file is held exclusively, nothing else wrote after it.
        e.End = static_cast<int64_t>(e.Value) - 1 + static_cast<int64_t>(record.size());
        ndx.close();
        tvy.close();
    } catch (const rt::RuntimeError& err) {
        e.Failure = err.description() + " (Error " + std::to_string(err.number()) + ")";
        return e;
    }
    // Without its note the entry is still completed after the commit; only a stop in between would leave
    // the sale unjournalled, as before notes were kept. Memory run out noting it ends the recording before it
    // begins: the record laid goes again.
    try {
        NoteEntry(st, e);
    } catch (...) {
        try {
            DropJournal(st, e);
        } catch (const std::exception&) {
            // A record left unreferenced does no harm: the index never points at it.
        }
        throw;
    }
    return e;
}

JournalEntryRecord LayVoidMark(RegisterState& st, int block, int sequence, const std::string& number) {
    JournalEntryRecord e;
    e.Kind = JournalEntryRecord::Voided;
    e.Block = static_cast<int16_t>(block);
    e.Sequence = static_cast<int16_t>(sequence);
    e.Value = -1;
    e.Number = number;
    e.Day = rt::ToIso(rt::Today());
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    try {
        // Opened without a sharing request, but another station's journal read or write holds the index
        // exclusively for a moment: waited for as the journal itself waits.
        FileHandle x;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            x = FileHandle::Open(ndxPath, Access::Read, Share::Default, Create::MustExist);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            e.Failure = "The journal index was in use by another station.";
            return e;
        }
        if (const std::string problem = IndexProblem(x); !problem.empty()) {
            e.Failure = suite::ShownPath(ndxPath) + " is damaged: " + problem + ".";
            return e;
        }
        e.Before = GetInt32(x, static_cast<int64_t>(JournalSlot(sequence) - 1) * 4);
    } catch (const rt::RuntimeError& err) {
        e.Failure = IndexFailure(ndxPath, err);
        return e;
    }
    NoteEntry(st, e);
    return e;
}

bool CompleteJournal(RegisterState& st, const JournalEntryRecord& entry, std::string& failure) {
    // A void's mark goes through MarkJournalVoided (no sharing request, as the void posting opens it).
    const bool written = entry.Kind == JournalEntryRecord::Voided
                             ? MarkJournalVoided(st, entry.Block, entry.Sequence, failure)
                             : WriteIndexRecord(st, entry.Block, entry.Sequence, entry.Value, std::nullopt, failure);
    if (!written) return false;
    ForgetEntry(st, entry);
    return true;
}

void DropJournal(RegisterState& st, const JournalEntryRecord& entry) {
    if (entry.Kind == JournalEntryRecord::None) return;
    if (!entry.Failure.empty()) {
        // Laid for nothing, and not laid at that: the journal's files may not stand as they stood, and the
        // person hears why (a void's mark tells its own failure).
        if (entry.Kind != JournalEntryRecord::Voided)
            ui::MsgBox("The past-transaction journal could not be written:\n" + entry.Failure +
                           "\n\nTransactions recorded while it cannot be written cannot be reprinted, voided or "
                           "returned from the journal.",
                       ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
        return;
    }
    if (entry.Claimed) {
        std::string failure;
        if (!WriteIndexRecord(st, entry.Block, entry.Sequence, entry.ClaimedFrom, entry.Value, failure))
            ui::MsgBox("Transaction " + TransNumber(entry.Block, entry.Sequence) +
                           " was not stored, but the past-transaction journal could not be set back:\n" + failure +
                           "\n\nRecalled now, it shows the lines that were not stored.",
                       ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
    }
    // A record laid for nothing is cut off again while it is still the journal's last; the journal is
    // not waited for (a record left unreferenced does no harm).
    if (entry.Kind != JournalEntryRecord::Voided) {
        try {
            FileHandle tvy = FileHandle::Open(st.Station.DataPath + suite::JournalFile(entry.Block), Access::ReadWrite,
                                              Share::Exclusive, Create::MustExist);
            if (tvy.size() == entry.End) tvy.truncate(entry.Value - 1);
            tvy.close();
        } catch (const rt::RuntimeError&) {
        }
    }
    ForgetEntry(st, entry);
}

void ReconcileJournal(RegisterState& st) {
    const std::string path = NotesPath(st);
    std::vector<JournalEntryRecord> entries;
    try {
        if (!files::FileExists(path)) return;
        entries = ParseNotes(files::FileHandle::Open(path, Access::Read, Share::Exclusive, Create::MustExist).readAll());
    } catch (const rt::RuntimeError& e) {
        // Held by this station's other program for a moment, or gone: read again at the next journal read.
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPermissionDenied) return;
        suite::ReportUnusableFile(path, e.number(), ReasonFor(e, path),
                                  "The journal's entries it notes are settled once it can be read.", RegisterTitle(st));
        return;
    }
    if (entries.empty()) return;
    std::vector<JournalEntryRecord> settled;
    for (const JournalEntryRecord& e : entries) {
        std::optional<bool> held;
        try {
            held = StoreHolds(st, e);
        } catch (const rt::RuntimeError&) {
        }
        if (!held) continue;  // asked again at the next start
        // The index record takes the entry's value only while it holds what it held when the entry was laid.
        // One that cannot be written now stays noted for the next start.
        std::string failure;
        if (*held && !WriteIndexRecord(st, e.Block, e.Sequence, e.Value, e.Before, failure)) continue;
        settled.push_back(e);
    }
    if (settled.empty()) return;
    ChangeNotes(
        st,
        [&](const JournalEntryRecord& e) {
            return std::none_of(settled.begin(), settled.end(), [&](const JournalEntryRecord& done) { return Same(done, e); });
        },
        {}, kSettledAtStart);
}

bool MarkJournalVoided(RegisterState& st, int block, int sequence, std::string& failure) {
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    try {
        // Opened without a sharing request, but a journal read or write of another station holds the
        // index exclusively for a moment: wait for it as the journal itself does.
        FileHandle x;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            x = FileHandle::Open(ndxPath, Access::ReadWrite, Share::Default, Create::MustExist);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            failure = IndexHeld(ndxPath);
            return false;
        }
        if (const std::string problem = IndexProblem(x); !problem.empty()) {
            failure = suite::ShownPath(ndxPath) + " is damaged: " + problem + ".";
            return false;
        }
        x.writeAt(static_cast<int64_t>(JournalSlot(sequence) - 1) * 4, Int32Bytes(-1));
        x.close();
        return true;
    } catch (const rt::RuntimeError& err) {
        failure = IndexFailure(ndxPath, err);
        return false;
    }
}

RecalledPlace CheckRecalledPlace(RegisterState& st, int block, int sequence, int32_t seen, JournalEntryRecord* claim,
                                 std::string& failure) {
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    const bool claiming = claim && claim->Kind == JournalEntryRecord::Stored && claim->Failure.empty() &&
                          claim->Block == block && claim->Sequence == sequence;
    try {
        FileHandle x;
        try {
            // Quietly: no box while the store is held.
            const suite::RetryLimits limits = RegisterRetryLimits(st);
            int64_t count = 0;
            files::RetryWhileInUse(
                count, limits.fileConflicts,
                [&] {
                    x = OpenIndex(ndxPath, claiming ? Access::ReadWrite : Access::Read);
                },
                limits.minWait, limits.maxWait);
        } catch (const rt::RuntimeError& e) {
            if (e.number() == rt::err::kPermissionDenied) {
                failure = IndexHeld(ndxPath);
                return RecalledPlace::Unknown;
            }
            // A block without an index has nothing journalled: as read before, unless a storing laid its
            // entry there (the index was made with it, and is gone since).
            if ((e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound) && !claiming)
                return seen == 0 ? RecalledPlace::Same : RecalledPlace::Changed;
            throw;
        }
        if (const std::string problem = IndexProblem(x); !problem.empty()) {
            failure = suite::ShownPath(ndxPath) + " is damaged: " + problem + ".";
            return RecalledPlace::Unknown;
        }
        const int64_t at = static_cast<int64_t>(JournalSlot(sequence) - 1) * 4;
        const int32_t now = GetInt32(x, at);
        // An attempt of this storing that was rolled back for a retry left the index pointing at its entry.
        if (claiming && claim->Claimed && now == claim->Value) return RecalledPlace::Same;
        if (now != seen) return RecalledPlace::Changed;
        if (claiming) {
            x.writeAt(at, Int32Bytes(claim->Value));
            claim->Claimed = true;
            claim->ClaimedFrom = seen;
        }
        x.close();
        return RecalledPlace::Same;
    } catch (const rt::RuntimeError& err) {
        failure = IndexFailure(ndxPath, err);
        return RecalledPlace::Unknown;
    }
}

std::optional<int32_t> JournalPlace(RegisterState& st, int block, int sequence, std::string& failure) {
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    try {
        FileHandle x;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            x = OpenIndex(ndxPath, Access::Read);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            failure = IndexHeld(ndxPath);
            return std::nullopt;
        }
        if (const std::string problem = IndexProblem(x); !problem.empty()) {
            failure = suite::ShownPath(ndxPath) + " is damaged: " + problem + ".";
            return std::nullopt;
        }
        return GetInt32(x, static_cast<int64_t>(JournalSlot(sequence) - 1) * 4);
    } catch (const rt::RuntimeError& err) {
        // No index (nor its folder): nothing journalled in the block.
        if (err.number() == rt::err::kFileNotFound || err.number() == rt::err::kPathNotFound) return 0;
        failure = IndexFailure(ndxPath, err);
        return std::nullopt;
    }
}
