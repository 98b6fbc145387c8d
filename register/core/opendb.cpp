#include "register/core/opendb.h"

#include <functional>

#include "common/filenames.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"

namespace {

struct NumberedTable {
    const char* table;
    const char* index;  // nullptr: no index
    db::Recordset DbHandlesRecord::*handle;
};

struct NumberedDatabase {
    std::string_view file;
    db::Database DbHandlesRecord::*database;
    std::vector<NumberedTable> tables;
};

const NumberedDatabase& Numbered(int number) {
    using H = DbHandlesRecord;
    namespace fn = suite::fn;
    static const std::vector<NumberedDatabase> databases = {
        {fn::Products, &H::ProductsDb, {{"product1", "Product Code", &H::Product1}, {"product2", "Product Code", &H::Product2}}},
        {fn::Kits, &H::KitsDb, {{"Kits", "Product Code", &H::Kits}}},
        {fn::Gift, &H::GiftDb, {}},
        {fn::Customer, &H::CustomerDb, {}},
        {fn::History, &H::HistoryDb, {{"History", nullptr, &H::History}}},
        {fn::SerialNo, &H::SerialNoDb, {}},
        {fn::TaxExempt, &H::TaxExmptDb, {{"taxexempt", nullptr, &H::TaxExempt}}},
        {fn::Employee, &H::EmployeeDb, {{"employee", "Employee ID", &H::Employee}}},
        {fn::OpenTran, &H::OpenTranDb, {{"OpenTran", "Transaction Number", &H::OpenTran}}},
        {fn::Drawers, &H::DrawersDb, {{"Drawers", "Computer Name", &H::Drawers}}},
        {fn::QBImport, &H::QBImportDb, {{"QBImport", nullptr, &H::QBImport}}},
        {fn::PKeys, &H::PKeysDb, {{"Programmable Key Matrix", "Number", &H::PKeys}}},
    };
    return databases.at(static_cast<size_t>(number - 1));
}

}  // namespace

std::string DbPath(const RegisterState& st, int16_t number) {
    if (number == DbNumber::PKeys) return st.Station.AppPath + "\\posdata\\" + std::string(suite::fn::PKeys);
    return st.Station.DataPath + std::string(Numbered(number).file);
}

std::string OpenFailureText(const std::string& description, int number) {
    std::string text = description + "\rError: " + std::to_string(number) + " Occurred in Sub OPENFILE.";
    if (number == db::err::kPathNotValid || number == db::err::kFileNotFound)
        text += "\n\nUse Selvo's Network Setup Program to establish the Path to the Server/Data Files.";
    return text;
}

void OPENFILE(RegisterState& st, int16_t& number, suite::PostingNotes* notes) {
    if (number < DbNumber::Products || number > DbNumber::PKeys) return;
    // The product keys are the touch build's alone: the keyboard build knows no number 12.
    if (number == DbNumber::PKeys && st.Build == RegisterBuild::Keyboard) return;
    const NumberedDatabase& entry = Numbered(number);
    DbHandlesRecord& h = st.DbHandles;

    // Runs one step; on failure the box offers Retry (the step again) and Cancel.
    auto step = [&](const std::function<void()>& fn) {
        for (;;) {
            try {
                fn();
                return true;
            } catch (const rt::RuntimeError& e) {
                const std::string text = OpenFailureText(e.description(), e.number());
                const int flags = ui::vbRetryCancel + ui::vbCritical;
                if (notes) {
                    notes->Keep({text, flags, RegisterTitle(st), true, true});
                } else {
                    ui::Beep();
                    if (ui::MsgBox(text, flags, RegisterTitle(st)) == ui::vbRetry) continue;
                }
                number = DbNumber::Cancelled;
                st.DialogExchange.DialogResult = DbNumber::Cancelled;
                st.DialogExchange.PostFailed = 1;
                return false;
            }
        }
    };

    // Opening a number again replaces its handles: none of the old ones stays behind a failed step.
    for (const NumberedTable& t : entry.tables) h.*t.handle = db::Recordset();
    const std::string path = DbPath(st, number);
    // A database still open on the same file is kept: the posting opens its numbers again for every line,
    // and only the tables need to be fresh.
    db::Database database = h.*entry.database;
    if (!database.isOpen() || database.Name() != path) {
        if (!step([&] { database = db::DBEngine::Workspaces(0).OpenDatabase(path); })) return;
        h.*entry.database = database;
    }
    for (const NumberedTable& t : entry.tables) {
        db::Recordset rs;
        if (!step([&] { rs = database.OpenRecordset(t.table, db::dbOpenTable); })) return;
        h.*t.handle = rs;
        if (t.index && !step([&] { rs.setIndex(t.index); })) return;
    }
}

bool OpenDb(RegisterState& st, int16_t number, suite::PostingNotes* notes) {
    int16_t n = number;
    OPENFILE(st, n, notes);
    return n == number;
}

void CloseAll(RegisterState& st) {
    DbHandlesRecord& h = st.DbHandles;
    auto quietly = [](auto& handle) {
        try {
            if (handle.isOpen()) handle.Close();
        } catch (...) {
        }
    };
    // The products database stays open: it is open again at once, so no other program could have it in
    // between, and opening it afresh would only cost the open. Its tables open afresh, as before.
    quietly(h.Product1);
    quietly(h.Product2);
    for (db::Database* d : {&h.KitsDb, &h.GiftDb, &h.CustomerDb, &h.HistoryDb, &h.SerialNoDb,
                            &h.TaxExmptDb, &h.EmployeeDb, &h.OpenTranDb, &h.DrawersDb, &h.ReceiptDb, &h.TActionDb,
                            &h.SalesDb})
        quietly(*d);
    int16_t products = DbNumber::Products;
    OPENFILE(st, products);
}
