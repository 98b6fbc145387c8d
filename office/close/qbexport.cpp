#include "office/close/qbexport.h"

#include <vector>

#include "common/enums.h"
#include "common/fieldhelpers.h"
#include "common/transaction.h"
#include "common/workdoubt.h"
#include "office/close/openall.h"
#include "platform/db/db_errors.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

constexpr const char* kQBFileTitle = "Quickbooks Import File";
const std::string kQBMarksWork = "accounting export marks";

std::string WithoutFinalColon(std::string name) {
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

// The record's date as the register handed it over (mm-dd-yyyy); the store keeps it as a date.
std::string QBDateText(const db::Variant& v) {
    if (v.IsNull()) return "";
    if (v.kind() == db::VarKind::Date) return rt::Format(v.toDate(), "mm-dd-yyyy");
    return rt::Trim(v.toText());
}

}  // namespace

std::array<QBAccount, 19> QBAccounts(const OfficeState& st) {
    const std::string pos = "POS";
    return {{
        {"Sales", "Sales", pos},
        {"Services Income", "Services Income", pos},
        {"Rental Income", "Rental Income", pos},
        {"Special Charges", "Special Charges", pos},
        {"Sales Tax1", "Sales Tax Payable", st.QBVendorNames.Tax1Vendor},
        {"Sales Tax2", "Sales Tax Payable", st.QBVendorNames.Tax2Vendor},
        {"Sales Tax3", "Sales Tax Payable", st.QBVendorNames.Tax3Vendor},
        {"Cash", "Cash", pos},
        {"Checks", "Checks", pos},
        {"Visa", "Visa", pos},
        {"MasterCard", "Mastercard", pos},
        {"Amex", "AMEX", pos},
        {"Novus", "Novus", pos},
        {"User Defined1", WithoutFinalColon(st.MiscText.UserTender1), pos},
        {"User Defined2", WithoutFinalColon(st.MiscText.UserTender2), pos},
        {"User Defined3", WithoutFinalColon(st.MiscText.UserTender3), pos},
        {"Accounts Receivable", "Accounts Receivable", pos},
        {"Gift Certificates", "Gift Certificates Payable", pos},
        {"Food Stamps", "Food Stamps", pos},
    }};
}

std::string QBItem(const std::string& text, const std::string& field) {
    (void)files::KeptText(text, field, files::Keeps::DelimitedLine);
    if (text.find_first_of(",\"") == std::string::npos) return text;
    return "\"" + rt::Replace(text, "\"", "\"\"") + "\"";
}

std::string QBAmountText(Money amount) { return rt::Str(amount) + " "; }

void QBCreate(OfficeState& st) { QBCreate(st, [] {}); }

suite::DoubtKind QBMarksInDoubt() { return {kQBMarksWork, {}}; }

void QBCreate(OfficeState& st, const std::function<void()>& beforeMarking) {
    // An earlier file whose marks the server did not tell about is asked about first. Marked, its days are
    // in that file alone (the next file leaves them out): nothing is created now, so that a file under the
    // same name never takes their place unimported. Not marked, this file writes them again.
    suite::WorkInDoubt& doubt = suite::KeptDoubt(st, kQBMarksWork);
    if (doubt.open()) {
        const std::string earlier = doubt.what;
        switch (suite::SettleDoubt(doubt, kQBFileTitle)) {
        case db::CommitFate::NotKnown:
        case db::CommitFate::Moved: return;
        case db::CommitFate::Saved:
            ui::MsgBox(suite::SettledText(doubt, db::CommitFate::Saved) + " " + earlier +
                           " holds those days, and the next file leaves them out: import it before creating the file "
                           "again under its name. Nothing was created now.",
                       ui::vbOKOnly + ui::vbExclamation, kQBFileTitle);
            return;
        case db::CommitFate::NotSaved:
            ui::MsgBox(suite::SettledText(doubt, db::CommitFate::NotSaved) + " Its days are written again now: import "
                           "only one of the two files.",
                       ui::vbOKOnly + ui::vbExclamation, kQBFileTitle);
            break;
        }
    }
    ui::SetMousePointer(ui::vbHourglass);
    const std::array<QBAccount, 19> accounts = QBAccounts(st);
    const bool separateTenders = st.Settings.Cells[SysDefCell::SeparateQbTenders] != 0;
    OfficeDbRecord& h = st.OfficeDb;
    files::FileTable file;
    bool written = false;
    bool placed = false;  // the file stands whole under its name
    int notMarked = 0;
    int n = 0;
    try {
        n = file.FreeFile();
        // Replaced whole, never written through a link planted at the name.
        file.Open(st.FormArgs.QBFilePath, files::Mode::Output, n, {.replaceWhole = true});
        OpenAll(st, OpenMode::QBImport);
        // A table without a row: the file is put in place empty (an earlier export under the name would
        // otherwise be imported again), then said.
        bool empty = false;
        try {
            h.Table.MoveFirst();
        } catch (const rt::RuntimeError& e) {
            if (e.number() != db::err::kNoCurrentRecord) throw;
            empty = true;
        }
        if (empty) {
            file.Close(n);
            CloseOfficeDb(st);
            ui::SetMousePointer(ui::vbDefault);
            ui::MsgBox("QBImport Database is Empty", ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
            return;
        }
        // The rows read, by bookmark: only they are marked afterwards.
        std::vector<std::string> visited;
        for (; !h.Table.Eof(); h.Table.MoveNext()) {
            visited.push_back(h.Table.Bookmark());
            const db::Variant exported = h.Table("Exported");
            if (exported.IsNull() || rt::UCase(exported.toText()) == "E") continue;
            const std::string date = QBDateText(h.Table("Date"));
            if (date.empty()) continue;
            std::array<Money, 19> amounts{};
            for (size_t j = 0; j < amounts.size(); ++j)
                amounts[j] = suite::NullToZero(h.Table(accounts[j].field)).toMoney();
            if (!separateTenders) {
                // Amounts 9 to 16 (Checks to User Defined3) go to Cash, amount 8.
                for (size_t j = 8; j <= 15; ++j) {
                    amounts[7] = amounts[7] + amounts[j];
                    amounts[j] = Money();
                }
            }
            bool any = false;
            for (const Money& a : amounts) any = any || a != Money();
            if (!any) continue;
            file.Print(n, {std::string("!TRNS,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT")});
            file.Print(n, {std::string("!SPL,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT")});
            bool first = true;
            for (size_t j = 0; j < amounts.size(); ++j) {
                if (amounts[j] == Money()) continue;
                const std::string of = std::string(" of ") + accounts[j].field;
                file.Print(n, {std::string(first ? "TRNS" : "SPL") + ",GENERAL," + QBItem(date, "date" + of) + "," +
                               QBItem(accounts[j].account, "account" + of) + "," +
                               QBItem(accounts[j].name, "name" + of) + "," + QBAmountText(amounts[j])});
                first = false;
            }
            file.Print(n, {std::string("ENDTRNS,,,,,")});
            written = true;
        }
        file.Close(n);
        placed = true;
        beforeMarking();
        // Each row read is marked only while it still holds what was read for the file: one that another
        // station changed or deleted since (a new day may have taken a deleted row's place) is not marked,
        // and told. The marks are one transaction: a failure leaves every row as the file found it, so the
        // next export writes the same rows again rather than only those after the failure.
        suite::TransactionForm form =
            suite::TransactionForm::Tagged(kQBFileTitle, "", suite::OtherErrorBox::Text, ui::vbOKOnly + ui::vbExclamation);
        form.anyBeginErrorOffersRetry = true;
        suite::PostingNotes notes;
        std::string markFailure;
        const std::string path = st.FormArgs.QBFilePath;
        doubt.advice = "look at " + path + " before creating the file again: it holds those days.";
        const suite::TransactionOutcome marked = suite::RunTransaction(
            form, notes, doubt, {path, "the marks of the days written to " + path + " as exported"},
            [] { return true; },
            [&] {
                notMarked = 0;
                for (const std::string& bookmark : visited) {
                    try {
                        h.Table.setBookmark(bookmark);
                        h.Table.Edit();
                        h.Table.Fields("Exported").setValue(db::Variant(std::string("E")));
                        h.Table.Update();
                    } catch (const rt::RuntimeError& e) {
                        if (h.Table.EditMode() != db::dbEditNone) h.Table.CancelUpdate();
                        if (e.number() != db::err::kRecordDeleted) {
                            markFailure = e.description() + " " + std::to_string(e.number());
                            return false;
                        }
                        ++notMarked;
                    }
                }
                return true;
            },
            [&] {
                if (h.Table.isOpen() && h.Table.EditMode() != db::dbEditNone) h.Table.CancelUpdate();
            });
        if (marked == suite::TransactionOutcome::NotKnown) {
            // Kept in doubt (its 3720 told): the next creation asks the server first.
            CloseOfficeDb(st);
            ui::SetMousePointer(ui::vbDefault);
            ui::MsgBox(path + " has been created; whether its records were marked as exported is not known. Keep "
                              "it: creating the file again asks the server first.",
                       ui::vbOKOnly + ui::vbExclamation, kQBFileTitle);
            return;
        }
        if (marked != suite::TransactionOutcome::Succeeded) {
            CloseOfficeDb(st);
            ui::SetMousePointer(ui::vbDefault);
            ui::MsgBox(st.FormArgs.QBFilePath + " has been created, but its records could not be marked as exported" +
                           (markFailure.empty() ? std::string(".") : ": " + markFailure) +
                           "\r\rCreating the file again writes the same records again: import only one of the two files.",
                       ui::vbOKOnly + ui::vbExclamation, kQBFileTitle);
            return;
        }
        CloseOfficeDb(st);
        ui::SetMousePointer(ui::vbDefault);
    } catch (const rt::RuntimeError& e) {
        // A file not written whole is not put in place: one that stood there keeps what it had.
        if (n > 0 && file.IsOpen(n)) file.Abandon(n);
        CloseOfficeDb(st);
        ui::SetMousePointer(ui::vbDefault);
        const std::string error = e.description() + " " + std::to_string(e.number());
        if (placed)
            ui::MsgBox(st.FormArgs.QBFilePath + " has been created, but its records could not be marked as exported: " +
                           error + "\r\rCreating the file again writes the same records again: import only one of "
                           "the two files.",
                       ui::vbOKOnly + ui::vbExclamation, kQBFileTitle);
        else
            ui::MsgBox("Error in QBCreate. Error:  " + error + "\r\r" + st.FormArgs.QBFilePath +
                           " was not created; a file that stood there keeps what it had.",
                       ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
        return;
    } catch (...) {
        // A failure no box here tells (memory run out): nothing half written is put in place, and the
        // tables go back to the registers before the failure is told.
        if (n > 0 && file.IsOpen(n)) file.Abandon(n);
        CloseOfficeDb(st);
        ui::SetMousePointer(ui::vbDefault);
        throw;
    }
    if (written)
        ui::MsgBox(st.FormArgs.QBFilePath + " has been created.", ui::vbOKOnly + ui::vbInformation, kQBFileTitle);
    else
        ui::MsgBox("No Records Written, Quickbooks Import File is Empty", ui::vbOKOnly + ui::vbCritical, kQBFileTitle);
    if (notMarked > 0)
        ui::MsgBox(notMarked == 1 ? std::string("1 QuickBooks Import Data record read for the file was changed or deleted at "
                                                "another station before it was marked as exported; it was not marked.")
                                  : std::to_string(notMarked) +
                                        " QuickBooks Import Data records read for the file were changed or deleted at "
                                        "another station before they were marked as exported; they were not marked.",
                   ui::vbOKOnly + ui::vbExclamation, kQBFileTitle);
}

}  // namespace office
