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
    bool skipHeading = false;  // the file's first record is a heading line (FirstRecordIsHeading)
};

struct ProductImportOutcome {
    bool failed = false;
    int32_t imported = 0;
    int32_t duplicates = 0;
};

// Whether the first record of the file open as `fileNo` (read again from its start: what the run reads)
// is a heading line rather than a product: the number fields it feeds (price, cost, quantity, open number
// 1, at positions within `fieldCount`) are at least one, and every one of their items is text that is no
// number ("Price", "Qty"). False for a file that cannot be read now (ImportFileRefusal refuses it).
bool FirstRecordIsHeading(files::FileTable& files, int fileNo, const std::array<int16_t, kImportFields>& positions,
                          int16_t fieldCount);

// The sentence of the closing box that says a heading line was passed over.
inline constexpr const char* kHeadingSkipped = "The first record was a heading line and was not imported.";

// "Begin Import"'s checks in their order: the refusal's text (titled "Importing"), or nothing. A good
// field count is left in `fieldCount`.
std::optional<std::string> ImportRefusal(const std::array<int16_t, kImportFields>& positions,
                                         const std::string& fieldCountText, bool typeChosen, bool fileOpen,
                                         int16_t& fieldCount);

// The file open as `fileNo` checked before anything changes (suite::ImportFileRefusal), read again from
// its start: its first record counted as the integrator counts it, against the highest position that a
// record of `fieldCount` items feeds, and a UTF-16 file refused (suite::kUtf16Text); a file whose records
// past a heading line (`heading`) are none is a file of no record. Then a typed field count that differs
// from the items of the first record: records are runs of that many items, so every record would be
// shifted (kFieldCountDiffers). A file that cannot be read now is refused (suite::UnreadableImportFile).
// Titled "Importing". Nothing when the file fits.
std::optional<std::string> ImportFileRefusal(files::FileTable& files, int fileNo,
                                             const std::array<int16_t, kImportFields>& positions, int16_t fieldCount,
                                             bool replace, bool heading);

// The refusal of a typed field count that differs from the file's first record.
std::string FieldCountDiffers(int fileFields, int16_t typed);

// importproducts over the file open as `fileNo`, which is closed at the end either way. A failure shows
// the "Error" box with the record's product code and number, nothing held.
ProductImportOutcome importproducts(OfficeState& st, const ProductImportRequest& request, files::FileTable& files,
                                    int fileNo, ProductImportScreen& screen);

}  // namespace office
