#include "common/importrecords.h"

#include <new>
#include <utility>

#include "common/transactionbatches.h"
#include "platform/ui/prompts.h"

namespace suite {

ImportScreen::~ImportScreen() = default;

void ImportRow::set(const char* field, const db::Variant& value) {
    // Found again where a row names another field at this place (a name is a literal of its caller).
    if (next_ == fields_.size())
        fields_.emplace_back(field, rs_.Fields(field));
    else if (fields_[next_].first != field)
        fields_[next_] = {field, rs_.Fields(field)};
    fields_[next_++].second.setValue(value);
}

namespace {

// The records of the file: each one's code sought, and its row added when no row has it.
class Importing final : public FileBatch<ImportCounts> {
public:
    Importing(files::FileTable& files, int fileNo, const ImportRun& run, ImportCounts& counts, std::string& code,
              db::Recordset& rs, ImportScreen& screen)
        : FileBatch(files, fileNo, run.fieldCount, counts), run_(run), counts_(counts), code_(code), rs_(rs),
          row_(rs), screen_(screen) {
        targetOf_.fill(-1);
        for (int i = kImportTargets - 1; i >= 0; --i) {
            const int16_t p = run.positions[static_cast<size_t>(i)];
            if (p >= 1 && p <= 99) targetOf_[static_cast<size_t>(p)] = i;
        }
    }
    void step() override {
        ImportItems items;
        code_.clear();
        for (int k = 1; k <= fieldCount_; ++k) {
            std::string item = files_.InputText(fileNo_);
            const int target = k <= 99 ? targetOf_[static_cast<size_t>(k)] : -1;
            if (target < 0) continue;
            items[static_cast<size_t>(target)] = std::move(item);
            if (target == 0) code_ = run_.table.code(items[0]);
        }
        rs_.Seek("=", {code_});
        if (rs_.NoMatch() && !code_.empty()) {
            rs_.AddNew();
            row_.start();
            run_.table.setRow(row_, items);
            rs_.Update();
            ++counts_.imported;
        } else {
            ++counts_.duplicates;
        }
    }
    // Every value a row gets here is written in its stored form: the rows go in as a whole.
    bool first() override {
        rs_.AddInBulk();
        code_.clear();  // a batch whose first record cannot be read names no record's code
        return FileBatch::first();
    }
    void release() override { DropEditQuietly(rs_); }
    bool between(bool) override {
        screen_.ShowCounts(counts_.imported, counts_.duplicates);
        screen_.LetEventsRun();
        return true;
    }

private:
    const ImportRun& run_;
    ImportCounts& counts_;
    std::string& code_;
    db::Recordset& rs_;
    ImportRow row_;
    ImportScreen& screen_;
    std::array<int, 100> targetOf_;
};

}  // namespace

ImportEnd ImportRecords(db::Database& database, const ImportRun& run, files::FileTable& files, int fileNo,
                        ImportScreen& screen, ImportCounts& counts, std::string& code) {
    ImportEnd end;
    db::Recordset rs;
    std::optional<db::TableReplacement> next;
    std::optional<rt::RuntimeError> thrown;
    try {
        Importing steps(files, fileNo, run, counts, code, rs, screen);
        BatchForm form;
        if (run.replace) {
            // The copy no other station reads: a lock gets the Retry/Cancel box, any other error ends the
            // run with the rows before it in the copy, which goes.
            next.emplace(database, run.table.table);
            rs = next->OpenRecordset();
            form = CopyBatchForm(run.lockTitle);
        } else {
            rs = database.OpenRecordset(run.table.table, db::dbOpenTable);
            form.transaction = TransactionForm::Tagged("Error", "", OtherErrorBox::Text, ui::vbOKOnly + ui::vbExclamation);
            form.keepRowsBeforeAFailure = true;
            form.doubt = run.doubt;
            form.doubtTold = run.doubtTold;
            form.doubtAdvice = "look for the file's records in the table, then run again what is still to be done.";
        }
        form.interval = 0.4;
        if (database.HeldExclusively()) form.exclusive = {database};
        rs.setIndex(run.table.key);
        if (run.skipFirstLine) (void)files.LineInput(fileNo);
        const BatchResult result = RunBatches(form, steps);
        if (result.failure) {
            end.failure = result.failure;
        } else if (result.outcome != BatchOutcome::Finished) {
            end.cancelled = true;  // a lock cancelled: told
        } else if (next && counts.imported == 0) {
            end.nothingToReplace = true;  // an import never empties the table
        } else if (next) {
            // The table is replaced only by the whole file as it was opened: one cut short or written to
            // under the run ends it here, the table as it was.
            files.CheckUnchanged(fileNo);
            rs.Close();
            next->Switch();
        }
    } catch (const rt::RuntimeError& e) {
        thrown = e;
    } catch (const std::bad_alloc&) {
        thrown = rt::RuntimeError(7);  // memory run out: the run's box, as any failure
    }
    if (thrown) {
        end.failure = thrown;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        try {
            if (ws.InTransaction()) ws.Rollback();
        } catch (const rt::RuntimeError&) {
        }
    }
    CloseQuietly(rs);
    next.reset();
    return end;
}

}  // namespace suite
