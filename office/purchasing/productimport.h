// The product import of the window `import`: records of a delimited file, as runs of the field count's
// items, become new rows of product1. A record whose code is empty or already in the table is a
// duplicate.
//
// Replace writes the file's rows into a copy of the table in short batches (db::TableReplacement) and
// switches the copy in once every row is in: until then the registers go on selling from the table as it
// was, and a failure (its box shows after the copy is gone) or a kill leaves the table with its rows. Merge
// adds them in batches; rows saved before a failure stay. Window events run between batches
// (suite::ImportRecords).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/importrecords.h"
#include "office/core/state.h"
#include "platform/files/filetable.h"

namespace office {

inline constexpr int kImportFields = suite::kImportTargets;

// What the run asks of the window: the counts (format "######") and the window's events between batches.
using ProductImportScreen = suite::ImportScreen;

struct ProductImportRequest {
    std::array<int16_t, kImportFields> positions{};  // 1 to 99, 0: the field is not imported
    int16_t fieldCount = 0;
    bool replace = false;
};

struct ProductImportOutcome {
    bool failed = false;
    int32_t imported = 0;
    int32_t duplicates = 0;
};

// "Begin Import"'s checks in their order: the refusal's text (titled "Importing"), or nothing. A good
// field count is left in `fieldCount`.
std::optional<std::string> ImportRefusal(const std::array<int16_t, kImportFields>& positions,
                                         const std::string& fieldCountText, bool typeChosen, bool fileOpen,
                                         int16_t& fieldCount);

// The file checked before anything changes (suite::ImportFileRefusal): its first record counted as the
// integrator counts it, against the highest position that a record of `fieldCount` items feeds, and a
// UTF-16 file refused (suite::kUtf16Text); titled "Importing". Nothing when the file fits, or cannot be
// read now (the run reports that).
std::optional<std::string> ImportFileRefusal(const std::string& path,
                                             const std::array<int16_t, kImportFields>& positions, int16_t fieldCount,
                                             bool replace);

// importproducts over the file open as `fileNo`, which is closed at the end either way. A failure shows
// the "Error" box with the record's product code and number, nothing held.
ProductImportOutcome importproducts(OfficeState& st, const ProductImportRequest& request, files::FileTable& files,
                                    int fileNo, ProductImportScreen& screen);

}  // namespace office
