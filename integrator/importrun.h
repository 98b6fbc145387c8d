// The product and customer import's runs (doimportproduct, doimportcustomer): records of the open
// import file, as runs of the field count's items, become new rows of product1 (products.mdb) or
// customer (customer.mdb). A record whose code is empty or already in the table counts as a duplicate.
//
// The database is opened for exclusive use for the whole run (suite::ImportRecords: Merge in batches,
// Replace through a copy of the table); it is let go before any box shows, a lock box included.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/importrecords.h"
#include "integrator/state.h"
#include "platform/files/filetable.h"

namespace integrator {

// What a run asks of the import window.
using ImportScreen = suite::ImportScreen;

inline constexpr int kImportTargets = suite::kImportTargets;

struct ImportRequest {
    std::array<int16_t, kImportTargets> positions{};  // 1 to 99, 0 for a target not fed
    int16_t fieldCount = 0;
    bool replace = false;        // Option1(0); else merge
    bool skipFirstLine = false;  // Check1
};

struct ImportOutcome {
    bool failed = false;
    int32_t imported = 0;
    int32_t duplicates = 0;
};

// The run of IntegratorState.ImportMode over the import file open as `fileNo` in `files`, which is
// closed at the end either way. A failure shows its box ("Error", with the record's code and number).
ImportOutcome doimportproduct(IntegratorState& st, const ImportRequest& request, files::FileTable& files, int fileNo,
                              ImportScreen& screen);
ImportOutcome doimportcustomer(IntegratorState& st, const ImportRequest& request, files::FileTable& files, int fileNo,
                               ImportScreen& screen);

// Whether the file open as `fileNo` holds one record alone (a run of the field count's items, read again
// from the start: files::ReadAgain) that reads as the names of its fields rather than as a record: every
// number target it feeds (a product's price, cost, quantity and open number 1; a customer's life sales)
// holds a text that is no number, and it feeds one at least. A file that cannot be read gives false (the run
// tells it).
bool OnlyFieldNames(files::FileTable& files, int fileNo, const ImportRequest& request, int16_t importMode);
// The refusal of a Replace whose file holds nothing but such a line, unmarked as a heading (critical icon,
// titled "Importing").
inline constexpr const char* kOnlyFieldNames =
    "The import file holds one line alone, and it reads as the names of its fields, not as a record: none of "
    "its number fields holds a number.  Replacing the database with it would leave the table without its "
    "records, so nothing has been changed.";

// The labels of the ten targets ("Product Code:" ... in product mode, "Customer Code" ... in customer mode).
const std::array<const char*, kImportTargets>& TargetLabels(int16_t importMode);

}  // namespace integrator
