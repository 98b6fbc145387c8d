// The product and customer import's runs (doimportproduct, doimportcustomer): records of the open
// import file, as runs of the field count's items, become new rows of product1 (products.mdb) or
// customer (customer.mdb). A record whose code is empty or already in the table counts as a duplicate.
//
// The database is opened for exclusive use for the whole run. Merge commits its rows in batches (when
// the pacer says so) and lets window events run only between batches; rows of batches committed before a
// failure stay. Replace writes the file's rows into a copy of the table in
// batches (db::TableReplacement) and switches the copy in once every row is in: the table keeps its
// former rows until then, and for good after a failure or a kill, while other stations go on using it.
// The database is let go before any box shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "integrator/state.h"
#include "platform/files/filetable.h"

namespace integrator {

// What a run asks of the import window.
class ImportScreen {
public:
    virtual ~ImportScreen();
    // Label6 and Label7: the counts so far.
    virtual void ShowCounts(int32_t imported, int32_t duplicates) = 0;
    // Let pending window events run (the store is not held by a transaction then).
    virtual void LetEventsRun() = 0;
};

inline constexpr int kImportTargets = 10;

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
