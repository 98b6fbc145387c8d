#include "register/receipts/receiptstore.h"

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/files/filetable.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/dbretry.h"
#include "register/receipts/reprint.h"

std::string& GroupReceiptText(RegisterState& st, ReceiptGroup group) {
    switch (group) {
        case ReceiptGroup::Printer40: return st.ReceiptText.Printer40;
        case ReceiptGroup::Printer55: return st.ReceiptText.Printer55;
        case ReceiptGroup::Printer80: break;
    }
    return st.ReceiptText.Printer80;
}

std::string LastReceiptPath(const RegisterState& st) { return suite::StationFilePath(st, suite::fn::LastReceipt); }

void LoadTempReceipt(RegisterState& st, ReceiptGroup group) {
    std::string& text = GroupReceiptText(st, group);
    text.clear();
    files::FileTable t;
    const int n = t.FreeFile();
    t.Open(LastReceiptPath(st), files::Mode::Input, n);
    while (!t.Eof(n)) text += t.LineInput(n) + "\r\n";
    t.Close(n);
}

std::string ReceiptTextOf(const std::string& bytes) {
    // Line by line as Line Input # reads them (CR LF, CR or LF ends a line), each followed by CR LF.
    std::string text;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", at);
        text += rt::FromAnsi(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at)) + "\r\n";
        if (end == std::string::npos) break;
        at = end + 1;
        if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return text;
}

void KeepLastReceipt(RegisterState& st) {
    auto& keep = st.LastReceiptToKeep;
    if (!keep.pending) return;
    keep.pending = false;
    const std::string path = LastReceiptPath(st);
    files::FileTable t;
    const int n = t.FreeFile();
    try {
        files::OpenOptions whole;
        whole.replaceWhole = true;
        whole.storeFile = true;  // the register's own writer of its last receipt
        t.Open(path, files::Mode::Output, n, whole);
        for (const std::string& line : keep.lines) t.Print(n, {line});
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        keep.lines.clear();
        const std::string kept = files::ResolvePath(path);
        ui::MsgBox("The receipt of this transaction was not kept as the last receipt in " + kept + ":\n\n" +
                       files::Reason(e, kept) + "\n\nPrint Last Receipt prints the receipt kept before it.",
                   ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
        return;
    }
    keep.lines.clear();
    KeepLastReceiptLayout(st, keep.layout);
}

void DropLastReceipt(RegisterState& st) {
    st.LastReceiptToKeep.pending = false;
    st.LastReceiptToKeep.lines.clear();
}

void putreceipt(RegisterState& st, ReceiptGroup group) {
    const std::string number = std::to_string(static_cast<int>(group));
    const std::string title = suite::BoxTitle(st);
    DbHandlesRecord& h = st.DbHandles;
    auto repairAfter = [&](int error) {
        if (error == db::err::kOutOfHandles || error == db::err::kDatabaseDamaged)
            ui::MsgBox("Repair the RECEIPT.MDB database in Selvo Office.", ui::vbInformation, title);
    };

    try {
        h.ReceiptDb = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::Receipt));
        h.Receipt = h.ReceiptDb.OpenRecordset("Receipt", db::dbOpenTable);
        h.Receipt.setIndex("Transaction");
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(suite::DbErrorText(e.description(), "In Sub putreceipt-" + number + ".  (ERROR: ", e.number(), true),
                   ui::vbOKOnly + ui::vbInformation, title);
        repairAfter(e.number());
        return;
    }

    DbStepRule rule(st, "  (putreceipt" + number + ")", "In Sub putreceipt-" + number + ".   (ERROR: ");
    suite::DbStepRule::Form form;
    form.countWaitedLocks = true;
    rule.setForm(form);
    db::Recordset& rs = h.Receipt;
    const std::string& key = st.Numbering.NumberText;
    const bool ok = rule.Step([&] {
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
        if (!ok && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
        rs.Close();
    } catch (...) {
    }
    if (!ok) repairAfter(rule.failedError());
}
