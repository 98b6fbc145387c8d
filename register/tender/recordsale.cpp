#include "register/tender/recordsale.h"

#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "common/enums.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "common/fieldhelpers.h"
#include "register/core/audit.h"
#include "register/core/customer.h"
#include "register/core/journal.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/totals.h"
#include "register/receipts/receiptstore.h"
#include "register/payments/drawers.h"
#include "register/tender/commission.h"
#include "register/tender/custtotals.h"
#include "register/tender/inventory.h"
#include "register/tender/openTran.h"
#include "register/tender/prodstats.h"
#include "register/tender/records.h"
#include "register/tender/sales.h"
#include "register/tender/tendersums.h"
#include "register/tender/translog.h"

namespace {

bool Failed(const RegisterState& st) { return st.DialogExchange.PostFailed == 1; }

// Negates a line's quantity for as long as it lives: put back on every way out, a thrown error included.
class NegatedQuantity {
public:
    NegatedQuantity(RegisterState& st, int line, bool active) : st_(st), line_(line), active_(active) {
        if (active_) st_.SaleLine.Quantity[line_] = -st_.SaleLine.Quantity[line_];
    }
    ~NegatedQuantity() {
        if (active_) st_.SaleLine.Quantity[line_] = -st_.SaleLine.Quantity[line_];
    }
    NegatedQuantity(const NegatedQuantity&) = delete;
    NegatedQuantity& operator=(const NegatedQuantity&) = delete;

private:
    RegisterState& st_;
    int line_;
    bool active_;
};

// The kit step works through the scratch line; the line number, code and quantity come back on every way
// out.
class KitLineKept {
public:
    KitLineKept(RegisterState& st, int line)
        : st_(st), line_(line), code_(st.SaleLine.ProductCode[line]), quantity_(st.SaleLine.Quantity[line]) {}
    ~KitLineKept() {
        st_.TransHeader.CurrentLine = static_cast<int16_t>(line_);
        st_.SaleLine.ProductCode[line_] = code_;
        st_.SaleLine.Quantity[line_] = quantity_;
    }
    KitLineKept(const KitLineKept&) = delete;
    KitLineKept& operator=(const KitLineKept&) = delete;
    const std::string& code() const { return code_; }
    const Money& quantity() const { return quantity_; }

private:
    RegisterState& st_;
    int line_;
    std::string code_;
    Money quantity_;
};

bool Open(RegisterState& st, PostingRun& run, int16_t number) { return OpenDb(st, number, &run.notes); }

void AddTo(Money& sum, const RegisterState& st, int line) {
    sum = RoundCents(sum + st.SaleLine.Price[line] * st.SaleLine.Quantity[line]);
}

// The tables a line adds a row to, opened at the first line that needs them, kept for the others and
// closed on every way out of the loop.
class LoopTables {
public:
    explicit LoopTables(RegisterState& st) : st_(st) {}
    ~LoopTables() {
        suite::CloseQuietly(st_.DbHandles.History);
        suite::CloseQuietly(st_.DbHandles.TaxExempt);
    }
    LoopTables(const LoopTables&) = delete;
    LoopTables& operator=(const LoopTables&) = delete;

    // Opens a database number's tables unless this loop opened them already.
    bool Open(PostingRun& run, int16_t number) {
        bool& opened = number == DbNumber::History ? history_ : exempt_;
        if (!opened && !::Open(st_, run, number)) return false;
        opened = true;
        return true;
    }

private:
    RegisterState& st_;
    bool history_ = false;
    bool exempt_ = false;
};

// A rental sold whose item was in when its line was entered, and which another station rented out since
// (the cashier was not asked to rent it again): told, and the sale is not recorded. Another line of this
// sale renting the same item is the cashier's own doing.
bool RentedOutMeanwhile(RegisterState& st, int line, suite::PostingNotes* notes) {
    const SaleLineRecord& l = st.SaleLine;
    if (l.LineFlags[line] & LineFlag::RentOutAgreed) return false;
    for (int i = 1; i < line; ++i)
        if (l.TypeCode[i] == LineType::Rental && l.ProductCode[i] == l.ProductCode[line]) return false;
    DbStepRule rule(st, "  (inventoryzero)", "In Sub inventoryzero.  (ERROR: ", notes);
    bool out = false;
    // The line's product, read as it stands inside this transaction (getproductshort).
    if (!rule.Step([&] { out = suite::NullToZero(st.DbHandles.Product1("Inventory Qty")).toMoney().isZero(); })) {
        st.DialogExchange.PostFailed = 1;
        return true;
    }
    if (!out) return false;
    notes->Keep({rt::RTrim(l.ProductCode[line]) + " was rented out at another station.  The sale was not recorded.",
                 ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false});
    st.DialogExchange.PostFailed = 1;
    return true;
}

// One line of either loop. False when the loop must stop.
bool PostLine(RegisterState& st, PostingRun& run, int line, bool subtract, LoopTables& tables) {
    suite::PostingNotes* notes = &run.notes;
    SaleLineRecord& l = st.SaleLine;
    TransTotalsRecord& t = st.TransTotals;
    const bool isVoid = st.TransHeader.VoidMode != 0;
    st.TransHeader.CurrentLine = static_cast<int16_t>(line);

    ProductSalesRecord ps;
    getproductshort(st, l.ProductCode[line], ps, notes);
    if (Failed(st)) return false;
    ChangeProductSales(st, ps, line, subtract);
    const int16_t type = l.TypeCode[line];
    // A stock line sold whose stock is a single write of its product's record: written with its figures,
    // in one save of the record (in the one database transaction of the recording either way).
    const bool stockLine = type != LineType::Service && type != LineType::Rental && type != LineType::Payment &&
                           type != LineType::GiftCertificate && type != LineType::SpecialCharge;
    const std::optional<Money> stock =
        stockLine && !subtract && st.CurrentProduct.KitOrCarryAlong != 1 ? StockAfterSale(st, line) : std::nullopt;
    putproductshort(st, ps, notes, stock);
    if (Failed(st)) return false;

    switch (type) {
    case LineType::Service:
        AddTo(t.ServiceSales, st, line);
        if (l.LineFlags[line] & LineFlag::SerialNumber) {
            if (!Open(st, run, DbNumber::SerialNo)) return false;
            putserialno(st, notes);
            if (Failed(st)) return false;
        }
        break;
    case LineType::Rental: {
        AddTo(t.RentalSales, st, line);
        if (isVoid) {
            // The item may have come back and gone out to another customer since: then the void leaves the
            // rental and the stock as they are.
            if (!Open(st, run, DbNumber::Customer)) return false;
            const bool held = RentHeldByAnother(st, notes);
            if (Failed(st)) return false;
            if (!held) {
                inventoryzero(st, notes);
                if (Failed(st)) return false;
            }
        } else {
            if (!subtract && RentedOutMeanwhile(st, line, notes)) return false;
            inventoryzero(st, notes);
            if (Failed(st)) return false;
        }
        if (!Open(st, run, DbNumber::Customer)) return false;
        putrent(st, notes);
        if (Failed(st)) return false;
        break;
    }
    case LineType::Payment: {
        AddTo(t.PaymentsTotal, st, line);
        if (!Open(st, run, DbNumber::Customer)) return false;
        const Money a = RoundCents(l.Price[line] * l.Quantity[line]);
        putreceive(st, subtract ? -a : a, Money(), notes);
        if (Failed(st)) return false;
        break;
    }
    case LineType::GiftCertificate:
        AddTo(t.GiftCertSales, st, line);
        if (subtract) l.SerialNumber[kScratchLine] = l.SerialNumber[line];
        if (!Open(st, run, DbNumber::Gift)) return false;
        putgift(st, subtract ? GiftPostMode::Redeem : GiftPostMode::Sell, notes);
        if (Failed(st)) return false;
        break;
    case LineType::SpecialCharge:
        AddTo(t.SpecialCharges, st, line);
        break;
    default:
        if (st.CurrentProduct.KitOrCarryAlong != 1 && !stock) {
            {
                NegatedQuantity negated(st, line, subtract);
                inventoryupdate(st, notes);
            }
            if (Failed(st)) return false;
        }
        if ((l.LineFlags[line] & LineFlag::Layaway) || st.TransHeader.Layaway == -1) {
            if (!Open(st, run, DbNumber::Customer)) return false;
            putlay(st, notes);
            if (Failed(st)) return false;
        }
        if (l.LineFlags[line] & LineFlag::SerialNumber) {
            if (!Open(st, run, DbNumber::SerialNo)) return false;
            putserialno(st, notes);
            if (Failed(st)) return false;
        }
        break;
    }

    // History of an identified customer.
    if (st.Settings.cell(SysDefCell::RecordCustomerHistory) != 0 && st.CurrentCustomer.Identified == -1) {
        NegatedQuantity negated(st, line, subtract);
        if (!tables.Open(run, DbNumber::History)) return false;
        puthistory(st, notes);
        if (Failed(st)) return false;
    }

    // A kit's components through the scratch line.
    if (type <= LineType::Service && st.CurrentProduct.KitOrCarryAlong == 1) {
        KitLineKept kept(st, line);
        st.TransHeader.CurrentLine = kScratchLine;
        if (Open(st, run, DbNumber::Kits)) putkit(st, kept.code(), subtract ? -kept.quantity() : kept.quantity(), notes);
        if (Failed(st)) return false;
    }

    if (type == LineType::SpecialCharge || type <= LineType::Rental) {
        const int16_t taxCode = l.TaxCode[line];
        if (taxCode != 0 && (taxCode == TaxCode::Exempt || st.TransHeader.ExemptSet != 0)) {
            if (!tables.Open(run, DbNumber::TaxExempt)) return false;
            puttaxX(st, notes);
            if (Failed(st)) return false;
        }
        const bool commission = subtract ? ps.CommissionCode != 0
                                         : l.Quantity[line] > Money() && ps.CommissionCode != 0;
        if (commission) {
            NegatedQuantity negated(st, line, subtract);
            if (!Open(st, run, DbNumber::Employee)) return false;
            getandputemploy(st, ps, notes);
            if (Failed(st)) return false;
        }
    }
    return true;
}

void PostLines(RegisterState& st, PostingRun& run, bool subtract) {
    TransTotalsRecord& t = st.TransTotals;
    t.ServiceSales = t.RentalSales = t.PaymentsTotal = t.GiftCertSales = t.SpecialCharges = Money();
    LoopTables tables(st);
    const int n = st.TransHeader.LineCount;
    for (int line = 1; line <= n; ++line)
        if (!PostLine(st, run, line, subtract, tables)) return;
    st.TransHeader.CurrentLine = static_cast<int16_t>(n + 1);
}

void ForgetUnidentifiedCustomer(RegisterState& st) {
    CurrentCustomerRecord& c = st.CurrentCustomer;
    if (c.Identified != 0) return;
    c.CustomerCode.clear();
    c.LastName.clear();
    c.FirstName.clear();
}

// Steps 5 and 6 of both chains: the customer's totals and the credit tender on account.
bool PostCustomer(RegisterState& st, PostingRun& run, bool subtract) {
    if (st.CurrentCustomer.Identified == -1) {
        if (!Open(st, run, DbNumber::Customer)) return false;
        getandputcust(st, &run.notes);
        if (Failed(st)) return false;
    }
    const Money credit = st.TenderState.Amount[TenderSlot::InHouseCredit];
    if (credit > Money()) {
        if (!Open(st, run, DbNumber::Customer)) return false;
        putreceive(st, Money(), subtract ? -credit : credit, &run.notes);
        if (Failed(st)) return false;
    }
    return true;
}

}  // namespace

void postlines(RegisterState& st, PostingRun& run) { PostLines(st, run, false); }
void postreturnlines(RegisterState& st, PostingRun& run) { PostLines(st, run, true); }

void putdrawertotals(RegisterState& st, PostingRun& run) {
    if (!Open(st, run, DbNumber::Drawers)) return;
    DrawerSave(st, DrawerMode::Load, &run.notes, true);
    // A row that could not be read is not written back over.
    if (Failed(st)) return;
    std::array<Money, 13>& d = st.TenderState.DrawerTotals;
    const TenderStateRecord& ts = st.TenderState;
    const FoodStampTotalsRecord& fs = st.FoodStampTotals;
    const bool sale = st.TransHeader.SalesReturn == 0 && st.TransHeader.VoidMode == 0;
    if (sale) {
        d[0] = d[0] + ts.Amount[0] - ts.ChangeDue;
        for (int slot = 1; slot <= 10; ++slot) d[slot] = d[slot] + ts.Amount[slot];
        if (st.TransHeader.FoodStampMode != 0) d[11] = d[11] + fs.Received - fs.Returned;
    } else {
        for (int slot = 0; slot <= 10; ++slot) d[slot] = d[slot] - ts.Amount[slot];
        if (st.TransHeader.FoodStampMode != 0) d[11] = d[11] + fs.Returned - fs.Received;
    }
    // The table stays open from the load.
    DrawerSave(st, DrawerMode::Write, &run.notes);
}

void recordsale(RegisterState& st, PostingRun& run) {
    ForgetUnidentifiedCustomer(st);
    postlines(st, run);
    if (Failed(st)) return;
    putsales(st, run.notes);
    if (Failed(st)) return;
    puttransactionlog(st, TransLogKind::Transaction, &run.notes);
    if (Failed(st)) return;
    if (!PostCustomer(st, run, false)) return;
    run.auditEvents.push_back(AuditEvent::SaleRecorded);
    const int count = st.TenderState.GiftCertCount;
    for (int i = 0; i < count; ++i) {
        st.SaleLine.SerialNumber[kScratchLine] =
            static_cast<size_t>(i) < run.giftCertNumbers.size() ? run.giftCertNumbers[static_cast<size_t>(i)] : std::string();
        if (!Open(st, run, DbNumber::Gift)) return;
        putgift(st, GiftPostMode::Redeem, &run.notes);
        if (Failed(st)) return;
    }
    putdrawertotals(st, run);
}

void controlreturning(RegisterState& st, PostingRun& run) {
    ForgetUnidentifiedCustomer(st);
    postreturnlines(st, run);
    if (Failed(st)) return;
    putreturnsales(st, run.notes);
    if (Failed(st)) return;
    puttransactionlog(st, TransLogKind::Transaction, &run.notes);
    if (Failed(st)) return;
    // A return taken over from a past sale leaves its mark beside its row: the sale is not voided after it.
    if (st.TransHeader.VoidMode == 0 && !st.TransHeader.ReturnOf.empty()) {
        puttransactionlog(st, TransLogKind::Returned, &run.notes);
        if (Failed(st)) return;
    }
    if (!PostCustomer(st, run, true)) return;
    const int16_t voidMode = st.TransHeader.VoidMode;
    if (voidMode == 0) run.auditEvents.push_back(AuditEvent::SalesReturn);
    if (st.TenderState.Amount[TenderSlot::GiftCertificate] > Money() && voidMode != 0) {
        if (!Open(st, run, DbNumber::Gift)) return;
        putgift(st, GiftPostMode::VoidRedemptions, &run.notes);
        if (Failed(st)) return;
    }
    if (voidMode != 3 || run.adjustDrawer) putdrawertotals(st, run);
}

bool checkvoided(RegisterState& st, const std::string& number, bool forVoid, suite::PostingNotes& notes) {
    DbStepRule rule(st, "  (checkvoided)", "In Sub checkvoided.  ERROR: ", &notes);
    bool voided = false;
    if (!rule.Step([&] { voided = VoidLogged(st, number); })) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    if (!voided) return true;
    notes.Keep({"Transaction " + number + " was voided at another station.  " +
                    (forVoid ? "It was not voided again." : "The return was not recorded."),
                ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false});
    st.DialogExchange.PostFailed = 1;
    return false;
}

std::string ReturnedText(const std::string& number, const std::vector<std::string>& returns) {
    std::string as;
    for (size_t i = 0; i < returns.size(); ++i)
        as += (i == 0 ? "" : i + 1 == returns.size() ? " and " : ", ") + returns[i];
    return "Transaction " + number + " was returned as " + as + " and cannot be voided.";
}

bool checkreturned(RegisterState& st, const std::string& number, suite::PostingNotes& notes) {
    DbStepRule rule(st, "  (checkreturned)", "In Sub checkreturned.  ERROR: ", &notes);
    std::vector<std::string> returns;
    if (!rule.Step([&] { returns = ReturnsLogged(st, number); })) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    if (returns.empty()) return true;
    notes.Keep({ReturnedText(number, returns), ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false});
    st.DialogExchange.PostFailed = 1;
    return false;
}

bool checkcredit(RegisterState& st, suite::PostingNotes& notes) {
    const Money credit = st.TenderState.Amount[TenderSlot::InHouseCredit];
    CurrentCustomerRecord& c = st.CurrentCustomer;
    if (credit <= Money() || c.Identified == 0 || st.TransHeader.SalesReturn != 0 ||
        st.TransHeader.VoidMode != 0 || st.Settings.cell(SysDefCell::UseCreditLimit) != 1)
        return true;
    if (!OpenDb(st, DbNumber::Customer, &notes)) return false;
    DbStepRule rule(st, "  (checkcredit)", "In Sub checkcredit.  ERROR: ", &notes);
    Money balance, limit;
    bool found = false;
    if (!rule.Step([&] {
            db::Recordset rs = st.DbHandles.CustomerDb.OpenRecordset("customer", db::dbOpenTable, db::dbReadOnly);
            rs.setIndex("Customer Code");
            rs.SeekRow("=", {c.CustomerCode});
            found = !rs.NoMatch();
            if (found) limit = suite::NullToZero(rs("Credit Limit")).toMoney();
            rs.Close();
            balance = AccountBalance(st, c.CustomerCode);
        })) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    // A customer deleted meanwhile keeps the limit the look had.
    if (!found) limit = c.CreditLimit;
    c.Balance = balance;
    c.CreditLimit = limit;
    if (balance + credit <= limit) return true;
    Money available = limit - balance;
    if (available.isNegative()) available = Money();
    notes.Keep({"Transaction exceeds authorized credit limit.  Credit currently available is " + rt::Format(available, st.Station.MoneyFormat) +
                    ".",
                ui::vbOKOnly + ui::vbCritical, RegisterTitle(st), false, false});
    st.DialogExchange.PostFailed = 1;
    return false;
}

suite::TransactionForm RecordingForm(const RegisterState& st, int otherFlags, bool otherBeep) {
    suite::TransactionForm form;
    form.title = RegisterTitle(st);
    // A failing BeginTrans holds nothing: whatever its error, Retry and Cancel.
    form.beginTag = "  (BeginTrans)";
    form.anyBeginErrorOffersRetry = true;
    form.stepTag = form.commitTag = "  (CommitTrans)";
    form.other = suite::OtherErrorBox::Text;
    form.otherFlags = otherFlags;
    form.otherBeep = otherBeep;
    return form;
}

bool PrepareRecording(RegisterState& st) {
    st.DialogExchange.PostFailed = 0;
    // The products database stays open across the transaction, as the register keeps it; an earlier open
    // whose box was answered Cancel may have left it open without its tables, which open again here.
    const DbHandlesRecord& h = st.DbHandles;
    const bool open = h.ProductsDb.isOpen() && h.Product1.isOpen() && h.Product2.isOpen();
    if (!open && !OpenDb(st, DbNumber::Products)) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }
    return true;
}

void RollbackRecording(RegisterState& st) {
    DbHandlesRecord& h = st.DbHandles;
    for (db::Recordset* rs : {&h.Product1, &h.Product2}) {
        try {
            if (rs->isOpen() && rs->EditMode() != db::dbEditNone) rs->CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
    }
    db::Workspace ws = db::DBEngine::Workspaces(0);
    try {
        if (ws.InTransaction()) ws.Rollback();
    } catch (const rt::RuntimeError&) {
    }
    // The sales table the posting holds from the other stations goes with it, however the posting ended (a
    // failed step lets it go itself; memory run out does not reach that step).
    CloseSales(st);
}

namespace {

// What the transaction would be journalled as, its change worked out from its tenders as OK does: the same
// text means the same transaction, lines, customer and tenders.
std::string Fingerprint(RegisterState& st) {
    const Money kept = st.TenderState.ChangeDue;
    st.TenderState.ChangeDue = ChangeFor(st);
    std::string text = JournalRecordText(st);
    st.TenderState.ChangeDue = kept;
    return text;
}

// The records that make the transaction on screen, from the register's state into a kept doubt or back.
template <typename From, typename To>
void CopySale(const From& from, To& to) {
    to.SaleLine = from.SaleLine;
    to.TransHeader = from.TransHeader;
    to.TransTotals = from.TransTotals;
    to.TenderState = from.TenderState;
    to.FoodStampTotals = from.FoodStampTotals;
    to.CurrentCustomer = from.CurrentCustomer;
}

// A recording or storing whose commit's fate the server did not tell: the transaction as it was committed,
// its journal entry (left noted) and audit events, kept with the commit for the next recording to ask about.
void KeepDoubt(RegisterState& st, const std::vector<int16_t>& auditEvents) {
    RecordingDoubtRecord& d = st.RecordingDoubt;
    d.Work.what = Fingerprint(st);
    d.Journal = st.LaidJournal;
    d.AuditEvents = auditEvents;
    CopySale(st, d);
    st.LaidJournal = JournalEntryRecord{};
    // The station's file keeps it as it stands (its failure was told as the run ended).
    (void)suite::KeepDoubt(d.Work);
}

// The work of a recording or storing about to run, its doubt kept in the station's file under the
// transaction's number (noted ahead of the commit), so that a register started again before the server
// said asks about it and tells the cashier (RecordingInDoubt), whatever the transaction was: a sale, a
// payment on account, a layaway payment.
suite::Work RecordingWork(RegisterState& st, bool storing) {
    const std::string number =
        rt::Trim(st.LaidJournal.Number.empty() ? st.Numbering.NumberText : st.LaidJournal.Number);
    if (!st.RecordingDoubt.open()) {
        const suite::WorkInDoubt& kept = suite::KeptDoubt(st, kRecordingWork + number);
        st.RecordingDoubt.Work.keptIn = kept.keptIn;
        st.RecordingDoubt.Work.key = kept.key;
    }
    return {Fingerprint(st), (storing ? "the storing of transaction " : "transaction ") + number};
}

}  // namespace

suite::DoubtKind RecordingInDoubt() { return {kRecordingWork, {}}; }

RecordingDoubtOutcome SettleRecordingDoubt(RegisterState& st) {
    if (!st.RecordingDoubt.open()) return RecordingDoubtOutcome::None;
    const std::string now = Fingerprint(st);
    switch (suite::SettleDoubt(st.RecordingDoubt.Work, RegisterTitle(st))) {
    case db::CommitFate::NotKnown:
        st.DialogExchange.PostFailed = 1;
        return RecordingDoubtOutcome::NotKnown;
    case db::CommitFate::Moved:
        // Its store moved: nothing is recorded now; a doubt the cashier ended lets its journal entry go.
        if (!st.RecordingDoubt.open()) {
            DropJournal(st, st.RecordingDoubt.Journal);
            st.RecordingDoubt = RecordingDoubtRecord{};
        }
        st.DialogExchange.PostFailed = 1;
        return RecordingDoubtOutcome::NotKnown;
    case db::CommitFate::NotSaved:
        DropJournal(st, st.RecordingDoubt.Journal);
        st.RecordingDoubt = RecordingDoubtRecord{};
        return RecordingDoubtOutcome::None;
    case db::CommitFate::Saved: break;
    }
    // Saved: the transaction goes on as it was saved, whatever was changed since.
    const RecordingDoubtRecord d = std::move(st.RecordingDoubt);
    st.RecordingDoubt = RecordingDoubtRecord{};
    const bool stored = d.Journal.Kind == JournalEntryRecord::Stored;
    if (d.Cleared) {
        // It left the screen meanwhile: journalled now, and the cashier told; the transaction on screen is
        // another one, recorded or stored as asked.
        const std::string number = TransNumber(d.Journal.Block, d.Journal.Sequence);
        std::string failure;
        const bool journalled = CompleteJournal(st, d.Journal, failure);
        for (int16_t event : d.AuditEvents) AuditLog(st, event);
        ui::MsgBox("Transaction " + number + (stored ? " was stored" : " was recorded") +
                       " before the connection to the server broke, though it was cleared from the screen." +
                       (journalled ? "" : " The journal index could not be marked yet (" + failure +
                                              "); the register marks it when it next starts."),
                   ui::vbOKOnly + ui::vbInformation, RegisterTitle(st));
        return RecordingDoubtOutcome::None;
    }
    CopySale(d, st);
    st.LaidJournal = d.Journal;
    for (int16_t event : d.AuditEvents) AuditLog(st, event);
    if (now != d.Work.what) {
        const std::string number = rt::Trim(st.Numbering.NumberText);
        ui::MsgBox(stored ? "Transaction " + number +
                                " was stored as it stood when the connection to the server broke. It stays stored "
                                "as it was then; the changes made to it since were not stored."
                          : "Transaction " + number +
                                " was recorded as it stood when the connection to the server broke. It stays "
                                "recorded as it was then; the changes made to it since were not recorded.",
                   ui::vbOKOnly + ui::vbInformation, RegisterTitle(st));
    }
    return stored ? RecordingDoubtOutcome::Stored : RecordingDoubtOutcome::Recorded;
}

bool PostRecording(RegisterState& st, PostingRun& run) {
    // The journal record is laid before the store is taken, as the posting will leave the transaction
    // (an unidentified customer's code forgotten); the commit makes it count (TFILE 1 points the index at
    // it), a rollback drops it.
    ForgetUnidentifiedCustomer(st);
    st.LaidJournal = LayJournal(st, JournalEntryRecord::Recorded, TransactionLogNumber(st, TransLogKind::Transaction));
    // An error no step traps (a failed commit among them): a lock offers Retry; any other error beeps and
    // shows its text.
    // Memory run out (an exception that escapes the run) leaves the transaction rolled back by the run's guard
    // and nothing recorded: the journal record laid for it goes as on any failure.
    struct DroppedOnException {
        RegisterState& st;
        const int leaving = std::uncaught_exceptions();
        ~DroppedOnException() {
            if (std::uncaught_exceptions() <= leaving) return;
            st.DialogExchange.PostFailed = 1;
            try {
                DropJournal(st, st.LaidJournal);
            } catch (const std::exception&) {
                // A record left unreferenced does no harm: the index never points at it.
            }
            st.LaidJournal = JournalEntryRecord{};
        }
    };
    suite::TransactionOutcome outcome;
    {
        const DroppedOnException dropped{st};
        outcome = suite::RunTransaction(
            RecordingForm(st, suite::box::kNotice, true), run.notes, st.RecordingDoubt.Work, RecordingWork(st, false),
            [&] {
                run.auditEvents.clear();
                return PrepareRecording(st);
            },
            [&] {
                // The take-over's and the tender's answers, asked again of the store as it stands now.
                const TransHeaderRecord& h = st.TransHeader;
                if (h.VoidMode == 0 && h.SalesReturn != 0 && !h.ReturnOf.empty() &&
                    !checkvoided(st, h.ReturnOf, false, run.notes))
                    return false;
                if (!checkcredit(st, run.notes)) return false;
                if (st.TransHeader.VoidMode == 0 && st.TransHeader.SalesReturn == 0)
                    recordsale(st, run);
                else
                    controlreturning(st, run);
                // A recalled open transaction leaves the open list in the same transaction.
                if (!Failed(st) && st.TransHeader.Recalled != 0 && Open(st, run, DbNumber::OpenTran))
                    putWO(st, OpenTranMode::CloseRecorded, &run.notes, SeenPlace(st));
                // Its receipt's row in the receipt store with it: a receipt that cannot be filed leaves the
                // transaction not recorded.
                if (!Failed(st)) FileComposedReceipt(st, run.notes);
                return !Failed(st);
            },
            [&] { RollbackRecording(st); });
    }
    if (outcome != suite::TransactionOutcome::Succeeded) {
        st.DialogExchange.PostFailed = 1;
        // Whether the store saved it is not known: its entry stays noted, and the next recording or storing
        // of the transaction asks the server first.
        if (outcome == suite::TransactionOutcome::NotKnown) KeepDoubt(st, run.auditEvents);
        else DropJournal(st, st.LaidJournal);
        st.LaidJournal = JournalEntryRecord{};
        return false;
    }
    try {
        for (int16_t event : run.auditEvents) AuditLog(st, event);
    } catch (const std::bad_alloc&) {
        run.afterSaved = std::current_exception();
    }
    run.auditEvents.clear();
    return true;
}

bool PostStored(RegisterState& st) {
    suite::TransactionForm form = RecordingForm(st, suite::box::kFailure, false);
    form.stepTag = form.commitTag = "";
    suite::PostingNotes notes;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, st.RecordingDoubt.Work, RecordingWork(st, true), [&] { return PrepareRecording(st); },
        [&] {
            if (OpenDb(st, DbNumber::OpenTran, &notes)) putWO(st, OpenTranMode::Store, &notes, SeenPlace(st));
            if (!Failed(st)) FileComposedReceipt(st, notes);
            return !Failed(st);
        },
        [&] { RollbackRecording(st); });
    if (outcome == suite::TransactionOutcome::Succeeded) return true;
    st.DialogExchange.PostFailed = 1;
    if (outcome == suite::TransactionOutcome::NotKnown) KeepDoubt(st, {});
    return false;
}
