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

// The labels of the ten targets ("Product Code:" ... in product mode, "Customer Code" ... in customer mode).
const std::array<const char*, kImportTargets>& TargetLabels(int16_t importMode);

}  // namespace integrator
