// The import of a delimited file's records as new rows of a table, shared by the back office's product
// import and the integrator's product and customer imports: each record, as a run of the field count's
// items, becomes a new row; a record whose code is empty or already in the table counts as a duplicate.
//
// Merge adds the new rows to the table in batches (RunBatches); the rows of batches committed before a
// failure stay. Replace writes the file's rows into a copy of the table in batches (db::TableReplacement)
// and switches the copy in once every row is in: until then every station works with the table as it was,
// and a failure or a kill leaves it so, as does a file none of whose records gives a row. Window events run between batches only, never while the store is
// held; a database opened exclusively is let go before a lock box (RunBatches).
//
//   suite::ImportCounts counts;
//   std::string code;  // the record under way, for the failure box
//   const suite::ImportEnd end = suite::ImportRecords(d, run, files, fileNo, screen, counts, code);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/workdoubt.h"
#include "platform/db/dao.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"

namespace suite {

inline constexpr int kImportTargets = 10;
using ImportItems = std::array<std::string, kImportTargets>;

// What an import asks of its window between batches.
class ImportScreen {
public:
    virtual ~ImportScreen();
    // The counts so far (Label6 and Label7).
    virtual void ShowCounts(int32_t imported, int32_t duplicates) = 0;
    // Pending window events run (the store is not held by a transaction then).
    virtual void LetEventsRun() = 0;
};

// The new row of a record (the recordset is in AddNew): its fields' values, each field named in the same
// order for every row and found by its name once for the run.
class ImportRow {
public:
    explicit ImportRow(db::Recordset& rs) : rs_(rs) {}
    void set(const char* field, const db::Variant& value);
    // Before the first field of each row.
    void start() { next_ = 0; }

private:
    db::Recordset& rs_;
    std::vector<std::pair<const char*, db::Field>> fields_;
    size_t next_ = 0;
};

// The table an import fills and how a record becomes its row.
struct ImportTable {
    const char* table;
    const char* key;  // the index the code is sought in
    // The code of a record from the item of target 0.
    std::string (*code)(const std::string& item);
    // The fields of a new row from the items; items[i] is empty when target i is not fed.
    void (*setRow)(ImportRow& row, const ImportItems& items);
};

struct ImportRun {
    const ImportTable& table;
    // Which item feeds which target: 1 to 99, 0 for a target not fed; the lowest target naming a
    // position takes its item.
    const std::array<int16_t, kImportTargets>& positions;
    int16_t fieldCount = 0;
    bool replace = false;
    bool skipFirstLine = false;
    // The title of a Replace's lock box.
    std::string lockTitle;
    // A Merge's doubt (RunBatches): a batch whose save is not known is kept there as `doubtTold` and its
    // records, and the next Merge of the table asks about it first, tells and adds nothing.
    WorkInDoubt* doubt = nullptr;
    std::string doubtTold;
};

struct ImportCounts {
    int32_t imported = 0;
    int32_t duplicates = 0;
};

struct ImportEnd {
    // A lock box answered Cancel: told already, the batches before stay (for Replace, in the copy that
    // went).
    bool cancelled = false;
    // A Replace whose records gave no row (every code empty): the copy went and the table is as it was;
    // the caller shows kNoRowToReplace.
    bool nothingToReplace = false;
    // The error that ended the run, for the run's own box (with `code` and the record's number).
    std::optional<rt::RuntimeError> failure;
};

// The box of a Replace that would leave its table empty (critical icon, titled "Importing").
inline constexpr const char* kNoRowToReplace =
    "No record of the import file has a code, and replacing the database with none would leave the table "
    "empty.  Nothing has been changed.";

// The run over the file open as `fileNo` into `database` (opened by the caller, exclusively or not): every
// error is handed back, nothing held and no box shown for it. The file stays open.
ImportEnd ImportRecords(db::Database& database, const ImportRun& run, files::FileTable& files, int fileNo,
                        ImportScreen& screen, ImportCounts& counts, std::string& code);

}  // namespace suite
