/*
 * Moves a composed receipt out of RegisterState into its two resting places. While the transaction
 * is being recorded, FileComposedReceipt reads ReceiptToFile and has putreceipt write that group's
 * text to the Receipt table; a failure there is signalled through DialogExchange.PostFailed.
 * Afterwards KeepLastReceipt writes the waiting lines to the station's last-receipt file, or
 * DropLastReceipt discards them. Both of these reset ReceiptToFile, so the filing has to come
 * before them.
 */
#include "register/receipts/receiptstore.h"

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/files/filetable.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/files/values.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/dbretry.h"
#include "register/receipts/reprint.h"

// Gives a reference into the state, so assigning through it replaces the group's text. A value
// outside the enum's three falls to the Printer80 text.
std::string& GroupReceiptText(RegisterState& st, ReceiptGroup group) {
    switch (group) {
        case ReceiptGroup::Printer40: return st.ReceiptText.Printer40;
        case ReceiptGroup::Printer55: return st.ReceiptText.Printer55;
        case ReceiptGroup::Printer80: break;
    }
    return st.ReceiptText.Printer80;
}

std::string LastReceiptPath(const RegisterState& st) { return suite::StationFilePath(st, suite::fn::LastReceipt); }

namespace {

// The lines of a receipt as the file keeps them: a line break inside a line (CR LF, CR or LF) ends one.
std::vector<std::string> FileLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        size_t at = 0;
        // Each pass adds one piece, so an empty line still gives one empty entry, and a break at
        // the very end gives an empty last one: "a\n" becomes "a" and "".
        for (;;) {
            const size_t end = line.find_first_of("\r\n", at);
            out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
            // CR LF counts as one break: in "a\r\nb" the CR is at 1, so `at` goes to 2 and then to
            // 3, the "b". The size check comes first for a line that ends in CR.
            if (line[end] == '\r' && at < line.size() && line[at] == '\n') ++at;
        }
    }
    return out;
}

}  // namespace

std::string ReceiptTextOf(const std::vector<std::string>& lines) {
    std::string text;
    // {"A", "B\nC"} gives "A\r\nB\r\nC\r\n"; no lines at all give an empty text.
    for (const std::string& line : FileLines(lines)) text += line + "\r\n";
    return text;
}

void WriteLastReceipt(RegisterState& st, const std::vector<std::string>& lines, int16_t layout) {
    const std::vector<std::string> kept = FileLines(lines);
    // Every line is checked before the file is touched: a refused one leaves the receipt before whole.
    for (const std::string& line : kept) files::KeptText(line, "receipt line \"" + rt::Trim(line) + "\"");
    files::FileTable t;
    const int n = t.FreeFile();
    try {
        // The register's own writer of its last receipt.
        t.Open(LastReceiptPath(st), files::Mode::Output, n, {.replaceWhole = true, .storeFile = true});
        for (const std::string& line : kept) t.PrintLine(n, line);
        t.Close(n);
    } catch (...) {
        t.CloseAll();
        throw;
    }
    // Reached only once the file is written and closed, so after a failure the layout kept is
    // still that of the receipt before.
    KeepLastReceiptLayout(st, layout);
}

void KeepLastReceipt(RegisterState& st) {
    st.ReceiptToFile = 0;  // filed with the transaction
    auto& keep = st.LastReceiptToKeep;
    if (!keep.pending) return;
    // Cleared before the write, so a receipt that could not be kept is not tried again by a later
    // call.
    keep.pending = false;
    const std::vector<std::string> lines = std::move(keep.lines);
    keep.lines.clear();
    try {
        WriteLastReceipt(st, lines, keep.layout);
    } catch (const rt::RuntimeError& e) {
        const std::string kept = files::ResolvePath(LastReceiptPath(st));
        ui::MsgBox("The receipt of this transaction was not kept as the last receipt in " + kept + ":\n\n" +
                       files::Reason(e, kept) + "\n\nPrint Last Receipt prints the receipt kept before it.",
                   ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
    }
}

void DropLastReceipt(RegisterState& st) {
    st.ReceiptToFile = 0;
    st.LastReceiptToKeep.pending = false;
    st.LastReceiptToKeep.lines.clear();
}

void putreceipt(RegisterState& st, ReceiptGroup group, suite::PostingNotes* notes) {
    const std::string number = std::to_string(static_cast<int>(group));
    const std::string title = suite::BoxTitle(st);
    DbHandlesRecord& h = st.DbHandles;
    auto tell = [&](std::string text, int flags) {
        if (notes) notes->Keep({std::move(text), flags, title, false, false});
        else ui::MsgBox(text, flags, title);
    };
    // Every error fails the posting; only these two codes also bring the repair advice.
    auto failed = [&](int error) {
        st.DialogExchange.PostFailed = 1;
        if (error == db::err::kOutOfHandles || error == db::err::kDatabaseDamaged)
            tell("Repair the RECEIPT.MDB database in Selvo Office.", ui::vbInformation);
    };

    try {
        h.ReceiptDb = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::Receipt));
        h.Receipt = h.ReceiptDb.OpenRecordset("Receipt", db::dbOpenTable);
        h.Receipt.setIndex("Transaction");
    } catch (const rt::RuntimeError& e) {
        tell(suite::DbErrorText(e.description(), "In Sub putreceipt-" + number + ".  (ERROR: ", e.number(), true),
             ui::vbOKOnly + ui::vbInformation);
        failed(e.number());
        return;
    }

    DbStepRule rule(st, "  (putreceipt" + number + ")", "In Sub putreceipt-" + number + ".   (ERROR: ", notes);
    suite::DbStepRule::Form form;
    form.countWaitedLocks = true;
    rule.setForm(form);
    db::Recordset& rs = h.Receipt;
    const std::string& key = st.Numbering.NumberText;
    const bool ok = rule.Step([&] {
        // The step may run again after a lock error. An edit left open by the run before is
        // cancelled first, and the seek is made afresh, so each run chooses between adding and
        // editing by the table as it then stands.
        if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
        rs.Seek("=", {key});
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.Fields("Transaction").setValue(key);
            rs.Fields("Date").setValue(rt::Today());
        } else {
            rs.Edit();
        }
        rs.Fields("Receipt").setValue(GroupReceiptText(st, group));
        rs.Update();
    });
    try {
        // Clean-up only: an error here is swallowed, so that the step's own result decides whether
        // the posting failed.
        if (!ok && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
        rs.Close();
    } catch (...) {
    }
    if (!ok) failed(rule.failedError());
}

void FileComposedReceipt(RegisterState& st, suite::PostingNotes& notes) {
    // ReceiptToFile holds the group's number itself, so 55 files the Printer55 text; the 0 left by
    // KeepLastReceipt or DropLastReceipt files nothing.
    switch (st.ReceiptToFile) {
        case static_cast<int16_t>(ReceiptGroup::Printer40): return putreceipt(st, ReceiptGroup::Printer40, &notes);
        case static_cast<int16_t>(ReceiptGroup::Printer55): return putreceipt(st, ReceiptGroup::Printer55, &notes);
        case static_cast<int16_t>(ReceiptGroup::Printer80): return putreceipt(st, ReceiptGroup::Printer80, &notes);
        default: return;
    }
}
