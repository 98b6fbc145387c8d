#include "register/sales/pastflow.h"

#include <cmath>
#include <exception>
#include <new>

#include "common/enums.h"
#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/customer.h"
#include "register/core/journal.h"
#include "register/core/messages.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/rights.h"
#include "register/core/totals.h"
#include "register/tender/recordsale.h"
#include "register/tender/translog.h"
#include "register/tender/voidsale.h"

namespace {

void Inform(const std::string& text, const std::string& title) {
    ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, title);
}

using suite::CloseQuietly;

// A refused or failed take-over, and a void whose posting failed: the number reloaded and the screen
// cleared (void kind and return flag 0 with it).
void ClearTakeOver(RegisterState& st, SalesScreen& screen) {
    FromDisk(st);
    NewTransaction(st, screen, 0);
}

// A modal window of the flow over the greyed touch keys.
template <class Open>
auto Greyed(SalesScreen& screen, Open open) {
    screen.greykeys(1);
    struct Back {
        SalesScreen& s;
        const int leaving = std::uncaught_exceptions();
        // Memory run out re-colouring the keys ends the work as any memory run out does (the door's box),
        // never the program; while another failure is on its way out, that one is told.
        ~Back() noexcept(false) {
            try {
                s.greykeys(0);
            } catch (const std::bad_alloc&) {
                if (std::uncaught_exceptions() == leaving) throw;
            }
        }
    } back{screen};
    return open();
}

// The past number asked for; false when the window was cancelled.
bool AskPastNumber(RegisterState& st, SalesScreen& screen, PastWindows& windows) {
    Greyed(screen, [&] { windows.TPast(); });
    return st.DialogExchange.DialogResult >= 0;
}

// An earlier void whose save was not known, asked about before the transaction to void is read (one the
// server saved reads as voided already). True when the void goes on; false when it was this very void,
// saved (the cashier is told, and the screen cleared), or the server cannot say yet.
bool EarlierVoidSettled(RegisterState& st, SalesScreen& screen) {
    const int block = st.Numbering.PastBlock, sequence = st.Numbering.PastSequence;
    switch (SettleVoidDoubt(st, block, sequence)) {
    case VoidDoubtSettled::None: return true;
    case VoidDoubtSettled::ThisVoid:
        Inform("Transaction " + TransNumber(block, sequence) + " Voided", RegisterTitle(st));
        NewTransaction(st, screen, 0);
        return false;
    case VoidDoubtSettled::NotKnown: break;
    }
    return false;
}

// Posts the void of the transaction taken over; after a failure nothing of it stays on the screen or in
// memory, and the last transaction is still the last one.
bool PostVoid(RegisterState& st, SalesScreen& screen) {
    ComputeTotals(st, screen, 0);
    st.DialogExchange.PostFailed = 0;
    if (VoidTransaction(st, screen) && st.DialogExchange.PostFailed == 0) return true;
    ClearTakeOver(st, screen);
    st.TransHeader.VoidMode = 0;
    return false;
}

// The past number, then its receipt; false when either was not there (the number cancelled, or no
// receipt kept: "Could not Find Past Transaction: ").
bool ShowPastReceipt(RegisterState& st, SalesScreen& screen, PastWindows& windows) {
    if (!AskPastNumber(st, screen, windows)) return false;
    if (Greyed(screen, [&] { return windows.PastReceipt(); }) != -1) return true;
    RegisterMessage(st, screen, RegisterMessageCode::PastNotFound);
    return false;
}

// The recalled open transaction's row read into TransHeader.RecalledRow (left empty when the row is gone:
// its recording then tells that another station completed it). False, after a box naming the transaction,
// when the open transactions cannot be read.
bool KeepRecalledRow(RegisterState& st, const std::string& number) {
    std::vector<std::pair<std::string, db::Variant>>& row = st.TransHeader.RecalledRow;
    row.clear();
    if (!OpenDb(st, DbNumber::OpenTran)) return false;
    db::Recordset& rs = st.DbHandles.OpenTran;
    try {
        rs.Seek("=", {number});
        if (!rs.NoMatch()) {
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const db::Field f = rs.Fields(i);
                row.emplace_back(f.Name(), f.Value());
            }
        }
        CloseQuietly(rs);
        return true;
    } catch (const rt::RuntimeError& e) {
        row.clear();
        CloseQuietly(rs);
        ui::MsgBox("Transaction " + rt::Trim(number) + " was not recalled: its open-transaction row could not be read.\n" +
                       e.description(),
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
        return false;
    }
}

}  // namespace

std::optional<PastNumber> ParsePastNumber(const std::string& text) {
    if (!rt::IsNumeric(text) || text.size() > 8) return std::nullopt;
    const double value = std::trunc(rt::Val(text));
    if (!(value >= 0 && value <= 999999)) return std::nullopt;
    const int n = static_cast<int>(value);
    PastNumber p;
    if (n >= 1000) {
        p.block = static_cast<int16_t>(n / 1000);
        p.sequence = static_cast<int16_t>(n % 1000);
    } else {
        p.sequence = static_cast<int16_t>(n);
    }
    return p;
}

std::optional<int16_t> RecallPress(RegisterState& st, int button) {
    static constexpr int16_t kResults[8] = {RecallChoice::RecallOpen,      RecallChoice::ReprintLast,
                                            RecallChoice::PastReceipt,     RecallChoice::VoidRestoreLast,
                                            RecallChoice::VoidLast,        RecallChoice::VoidPast,
                                            RecallChoice::ReturnPast,      -1};
    if (button < 0 || button > 7) return std::nullopt;
    if ((button == 3 || button == 4) && st.Numbering.LastSequence == -1) return std::nullopt;
    const bool losesLines = button == 0 || (button >= 3 && button <= 6);
    if (losesLines && st.TransHeader.LineCount > 0 &&
        ui::MsgBox("Current Transaction will be Lost.  Proceed Anyway?", ui::vbYesNo, RegisterTitle(st)) != ui::vbYes)
        return int16_t{-1};
    static constexpr int16_t kRights[7] = {0, 0, 0, AuthFunction::VoidLast, AuthFunction::VoidLast,
                                           AuthFunction::VoidPast, AuthFunction::SalesReturn};
    if (button >= 3 && button <= 6 && CheckAuthorization(st, kRights[button], 0) != 0) return std::nullopt;
    return kResults[button];
}

void checkrecall(RegisterState& st) {
    int16_t& result = st.DialogExchange.DialogResult;
    CurrentCustomerRecord& c = st.CurrentCustomer;
    if (c.Identified == -1) {
        if (!OpenDb(st, DbNumber::Customer)) {
            result = -1;
            return;
        }
        db::Recordset& rs = st.DbHandles.Customer;
        rs = st.DbHandles.CustomerDb.OpenRecordset("customer", db::dbOpenTable);
        rs.setIndex("Customer Code");
        rs.Seek("=", {c.CustomerCode});
        if (rs.NoMatch()) {
            Inform("Cannot proceed.  The customer originally identified"
                   " is no longer in the customer database.  Customer Code: " +
                       c.CustomerCode,
                   RegisterTitle(st));
            result = -1;
            CloseQuietly(rs);
            return;
        }
        c.FirstName = suite::NullToText(rs("First Name"));
        c.LastName = suite::NullToText(rs("Last Name"));
        CloseQuietly(rs);
    }
    db::Recordset& p = st.DbHandles.Product1;
    if (p.Index() != "Product Code") p.setIndex("Product Code");
    for (int i = 1; i <= st.TransHeader.LineCount; ++i) {
        const std::string& code = st.SaleLine.ProductCode[static_cast<size_t>(i)];
        p.Seek("=", {code});
        if (p.NoMatch()) {
            Inform("Cannot proceed.  A product in the transaction"
                   " is no longer in the product database.  Product Code: " +
                       code,
                   RegisterTitle(st));
            result = -1;
            return;
        }
    }
}

void restorepast(RegisterState& st, SalesScreen& screen) {
    for (int i = 1; i <= st.TransHeader.LineCount; ++i) {
        st.TransHeader.CurrentLine = static_cast<int16_t>(i);
        screen.ShowLine();
    }
    ComputeTotals(st, screen, 0);
    screen.updatetransbox();
    screen.updateproductbox();
}

void commonpast(RegisterState& st, SalesScreen& screen) {
    const int16_t voidKind = st.TransHeader.VoidMode;
    const int16_t returnFlag = st.TransHeader.SalesReturn;
    int16_t& result = st.DialogExchange.DialogResult;
    // A lost link to the store offers Retry, which reads the transaction again from the start.
    for (bool again = true; again;) {
        again = false;
        NewTransaction(st, screen, 0);
        try {
            result = 0;
            TFILE(st, 0, voidKind != 0);
            if (result == -1) {
                RegisterMessage(st, screen, RegisterMessageCode::PastNotFound);
                ClearTakeOver(st, screen);
                return;
            }
            int16_t journalVoid = st.TransHeader.VoidMode;
            int16_t operationVoid = voidKind;
            if (result == -2) journalVoid = operationVoid = 1;
            if ((journalVoid != 0 || st.TransHeader.SalesReturn != 0) && (operationVoid != 0 || returnFlag != 0)) {
                Inform("Cannot void a previously voided transaction, and cannot return a return transaction.  "
                       "(May process as a regular sales transaction.)",
                       "Transaction Already Returned / Voided");
                result = -1;
                ClearTakeOver(st, screen);
                return;
            }
            if (voidKind != 0 && st.TransHeader.Stored != 0) {
                Inform("Cannot void an Open Transaction.  (Recall the open transaction and delete it.)",
                       RegisterTitle(st));
                result = -1;
                ClearTakeOver(st, screen);
                return;
            }
            // A sale returned (whole or in part) is not voided: the return paid it back once. Asked again
            // inside the void's transaction.
            if (voidKind != 0) {
                const std::string number = TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence);
                const std::vector<std::string> returns = ReturnsLogged(st, number);
                if (!returns.empty()) {
                    ui::MsgBox(ReturnedText(number, returns), ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
                    result = -1;
                    ClearTakeOver(st, screen);
                    return;
                }
            }
            result = 0;
            checkrecall(st);
            if (result == -1) {
                ClearTakeOver(st, screen);
                return;
            }
            st.TransHeader.VoidMode = voidKind;
            if (returnFlag != 0) {
                st.TransHeader.SalesReturn = returnFlag;
                // Its recording asks the store again whether the sale was voided meanwhile.
                st.TransHeader.ReturnOf = TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence);
            }
            if (voidKind != 0) return;
            if (st.CurrentCustomer.Identified != 0 && OpenDb(st, DbNumber::Customer)) getcustomer(st);
            restorepast(st, screen);
            result = 0;
        } catch (const rt::RuntimeError& e) {
            // Half a transaction must never stay to be voided or recorded.
            again = ErrorBoxOrRetry(st, static_cast<int16_t>(e.number()), e.description());
            if (again) continue;
            result = -1;
            ClearTakeOver(st, screen);
        }
    }
}

void RecallOpenTransaction(RegisterState& st, SalesScreen& screen, const std::string& number) {
    NumberingRecord& n = st.Numbering;
    n.NumberText = number;
    n.Sequence = static_cast<int16_t>(rt::Val(rt::Right(number, 3)));
    n.Block = static_cast<int16_t>(rt::Val(rt::Left(number, 3)));
    n.PastSequence = n.Sequence;
    n.PastBlock = n.Block;
    commonpast(st, screen);
    if (st.DialogExchange.DialogResult != 0) return;
    // Its open-transaction row as it stands now, every field: its storing and recording go on only while the
    // row still holds them (putWO).
    if (!KeepRecalledRow(st, number)) {
        st.DialogExchange.DialogResult = -1;
        ClearTakeOver(st, screen);
        return;
    }
    st.TransHeader.Recalled = 1;
}

void AfterRecall(RegisterState& st, SalesScreen& screen, PastWindows& windows, int16_t choice) {
    TransHeaderRecord& h = st.TransHeader;
    NumberingRecord& n = st.Numbering;
    switch (choice) {
    case RecallChoice::RecallOpen: {
        st.DialogExchange.LookupResult.clear();
        st.DialogExchange.LookupMode = -8;
        const std::string number = Greyed(screen, [&] { return windows.OpenTransactionList(); });
        if (number.empty()) return;
        RecallOpenTransaction(st, screen, number);
        break;
    }
    case RecallChoice::ReprintLast:
        windows.ReprintLast();
        break;
    case RecallChoice::PastReceipt:
        if (!ShowPastReceipt(st, screen, windows)) return;
        break;
    case RecallChoice::VoidRestoreLast:
    case RecallChoice::VoidLast: {
        if (n.LastSequence == -1) return;
        h.VoidMode = choice == RecallChoice::VoidRestoreLast ? 2 : 1;
        if (ui::MsgBox("Are you sure you want to VOID transaction:  " + TransNumber(n.LastBlock, n.LastSequence),
                       ui::vbYesNoCancel + ui::vbQuestion, RegisterTitle(st)) != ui::vbYes) {
            h.VoidMode = 0;
            return;
        }
        n.PastSequence = n.LastSequence;
        n.PastBlock = n.LastBlock;
        h.SalesReturn = 0;
        if (!EarlierVoidSettled(st, screen)) {
            h.VoidMode = 0;
            if (!st.VoidDoubt.open()) n.LastSequence = -1;  // voided
            return;
        }
        commonpast(st, screen);
        if (st.DialogExchange.DialogResult == -1) {
            h.VoidMode = 0;
            return;
        }
        if (!PostVoid(st, screen)) return;
        n.LastSequence = -1;
        if (choice == RecallChoice::VoidLast) return;
        h.VoidMode = 0;
        restorepast(st, screen);
        break;
    }
    case RecallChoice::VoidPast:
        if (!AskPastNumber(st, screen, windows)) return;
        if (!EarlierVoidSettled(st, screen)) {
            h.VoidMode = 0;
            return;
        }
        h.VoidMode = 3;
        h.SalesReturn = 0;
        commonpast(st, screen);
        if (st.DialogExchange.DialogResult == -1) {
            h.VoidMode = 0;
            return;
        }
        if (!PostVoid(st, screen)) return;
        break;
    case RecallChoice::ReturnPast:
        if (!AskPastNumber(st, screen, windows)) return;
        h.SalesReturn = -1;
        commonpast(st, screen);
        break;
    default:
        break;
    }
    screen.updatetransbox();
}

void RecallKey(RegisterState& st, SalesScreen& screen, PastWindows& windows) {
    st.DialogExchange.DialogResult = 0;
    Greyed(screen, [&] { windows.Recall(); });
    AfterRecall(st, screen, windows, st.DialogExchange.DialogResult);
}

void ViewPastReceipts(RegisterState& st, SalesScreen& screen, PastWindows& windows) {
    st.DialogExchange.DialogResult = 0;
    ShowPastReceipt(st, screen, windows);
}
