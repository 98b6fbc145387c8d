#include "register/core/journal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/files/handle.h"
#include "platform/files/values.h"
#include "platform/runtime/ansi.h"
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

void ReadJournal(RegisterState& st, bool forVoid) {
    NumberingRecord& n = st.Numbering;
    const int slot = JournalSlot(n.PastSequence);
    if (n.PastSequence < 0 || n.PastSequence > 999) {
        st.DialogExchange.DialogResult = -1;
        return;
    }
    const std::string tvyPath = st.Station.DataPath + suite::JournalFile(n.PastBlock);
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(n.PastBlock);
    try {
        FileHandle tvy, ndx;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            FileHandle t = FileHandle::Open(tvyPath, Access::Read, Share::Exclusive, Create::MustExist);
            FileHandle x;
            try {
                x = FileHandle::Open(ndxPath, Access::Read, Share::Exclusive, Create::MustExist);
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
        const int32_t at = ndx.isOpen() ? GetInt32(ndx, static_cast<int64_t>(slot - 1) * 4) : 0;
        if (at <= 0 || at >= tvy.size()) {
            st.DialogExchange.DialogResult = at < 0 ? -2 : -1;
            return;
        }
        LineReader in(tvy, at - 1);
        ReadRecord(st, in, forVoid);
    } catch (const rt::RuntimeError&) {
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

void WriteJournal(RegisterState& st) {
    NumberingRecord& n = st.Numbering;
    const int block = st.TransHeader.Recalled != 0 ? n.PastBlock : n.Block;
    const int slot = JournalSlot(n.Sequence);
    const std::string tvyPath = st.Station.DataPath + suite::JournalFile(block);
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    const std::string record = JournalRecordText(st);
    std::string failure;
    try {
        FileHandle tvy, ndx;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            FileHandle x = FileHandle::Open(ndxPath, Access::ReadWrite, Share::Exclusive, Create::IfMissing);
            FileHandle t = FileHandle::Open(tvyPath, Access::ReadWrite, Share::Exclusive, Create::IfMissing);
            ndx = std::move(x);
            tvy = std::move(t);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            failure = "The journal files were in use by another station.";
        } else {
            if (ndx.size() == 0) ndx.writeAt(0, std::string(kIndexRecords * 4, '\0'));
            const int64_t length = tvy.size();
            if (length + 1 > INT32_MAX) throw rt::RuntimeError(rt::err::kDiskFull, "The journal file is full");
            // The record is on disk before the index points at it, so that a slot never names half a
            // record; a record that could not be written whole is cut off again.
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
            ndx.writeAt(static_cast<int64_t>(slot - 1) * 4, Int32Bytes(static_cast<int32_t>(length + 1)));
            ndx.close();
            tvy.close();
        }
    } catch (const rt::RuntimeError& e) {
        failure = e.description() + " (Error " + std::to_string(e.number()) + ")";
    }
    if (!failure.empty()) {
        st.DialogExchange.DialogResult = -1;
        ui::MsgBox("Transaction " + TransNumber(block, n.Sequence) +
                       " could not be written to the past-transaction journal:\n" + failure +
                       "\n\nIt has been recorded, but it cannot be reprinted, voided or returned from the journal.",
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
    }
}

}  // namespace

int JournalSlot(int sequence) { return sequence == 0 ? kIndexRecords : sequence; }

std::string JournalRecordText(const RegisterState& st) {
    const TransHeaderRecord& th = st.TransHeader;
    RecordWriter w;
    const int lines = std::clamp<int>(th.LineCount, 0, kMaxLines);
    w.Int(static_cast<int16_t>(lines));
    w.Int(th.SalesReturn);
    w.Int(th.VoidMode);
    w.Int(th.Stored);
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

void TFILE(RegisterState& st, int16_t mode, bool forVoid) {
    BusyPointer busy(st);
    if (mode == 0)
        ReadJournal(st, forVoid);
    else
        WriteJournal(st);
}

bool MarkJournalVoided(RegisterState& st, int block, int sequence) {
    const std::string ndxPath = st.Station.DataPath + suite::JournalIndex(block);
    try {
        // Opened without a sharing request, but a journal read or write of another station holds the
        // index exclusively for a moment: wait for it as the journal itself does.
        FileHandle x;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (TFILE)", [&] {
            x = FileHandle::Open(ndxPath, Access::Write, Share::Default, Create::MustExist);
        });
        if (opened == suite::RetryOutcome::Cancelled) return false;
        x.writeAt(static_cast<int64_t>(JournalSlot(sequence) - 1) * 4, Int32Bytes(-1));
        x.close();
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}
