// The inventory comparison (docompare): a count file (a code or SKU and a counted quantity per record)
// against the Inventory Qty of product1, written as the report InvReprt.txt in the data folder:
//
//   Date/Time: 03-15-2002  14:05:09
//    
//   INVENTORY COMPARISON - The first column represents ...
//    
//   A1                    5.00     4.00          section 1: matched items (the two quantities)
//   Records printed: 1
//   ...The following records exist in the External database but not in the Product database:
//   ...The following records exist in the Product database but not in the External database:
//
// Section 2 (the file's unmatched records) comes with ReportChoices.Scope 0 and 1, section 3 (the
// products the file never matched) with Scope 0. The products matched in section 1 are kept in memory by
// their Product Code: the comparison writes nothing to product1. products.mdb and invdata.mdb are opened
// for exclusive use for the run; section 1's pairs go through the scratch table working (in its "Item
// Number" order), committed in batches. A failure lets go of the databases and then shows the box
// ("Error", with the last code and the record's number in its section).
//
// The report options live in rdiopts.tvy: three lines, " 0 ", " 1 ", " 2 " (scope, show-equal, marker).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "integrator/state.h"
#include "platform/devices/desktop.h"
#include "platform/files/filetable.h"
#include "platform/runtime/money.h"

namespace integrator {

// Reads rdiopts.tvy: the values read in order until the first failure (a value not read keeps what it
// held), then each value outside its range set to 0. No message.
void InReportOptions(IntegratorState& st);
// Replaces rdiopts.tvy with the three values; a failure is quiet.
void OutReportOptions(const IntegratorState& st);

// Which of the report's counters a step shows: Label6, Label7, Label11.
enum class CompareStep { Matched = 1, ExternalOnly = 2, ProductsOnly = 3 };

// What the comparison asks of its window.
class CompareScreen {
public:
    virtual ~CompareScreen();
    // A step begins (Label5 or Label10 enabled for steps 2 and 3).
    virtual void BeginStep(CompareStep step) = 0;
    // The step's counter: the rows written so far.
    virtual void ShowRowCount(CompareStep step, int32_t rows) = 0;
    // Let pending window events run (the store is not held by a transaction then).
    virtual void LetEventsRun() = 0;
};

struct CompareRequest {
    std::array<int16_t, 2> positions{};  // 0 the code, 1 the quantity
    int16_t fieldCount = 0;
    bool matchSku = false;       // Check2
    bool skipFirstLine = false;  // Check1
};

// The report's lines. A value placed at a column starts there; when the text before it reaches that
// column, the line ends and the value starts at that column of the next line. A quantity is formatted
// with the quantity mask and set right in 9 characters; a wider one keeps every digit and grows to the
// left from its right edge, its widened first column being where it is placed.
std::string QuantityField(Money quantity, std::string_view qtyFormat);
// `text`, then each quantity placed in its field: `firstColumn` is the field's column at its normal width.
std::string ReportRow(std::string_view text, Money first, std::string_view qtyFormat);
std::string ReportRow(std::string_view text, Money first, Money second, std::string_view qtyFormat);
// "Records printed: " and the count left in 9 characters (a longer count keeps every digit).
std::string RecordsPrinted(int64_t rows);

// Make Report's checks in their order; the message to show (critical icon), or nothing. `fileBytes` is
// the open file's length (a file that holds data but whose first record counts no field, or fewer than a
// position, cannot feed the positions).
std::optional<std::string> BeginCompareRefusal(const std::array<int16_t, 2>& positions, std::string_view codeBoxText,
                                               bool fileOpen, int16_t fieldCount, int64_t fileBytes);

// The run over the external file open as `fileNo` in `files`; every file is closed at the end. False
// after a failure, whose box has been shown.
bool docompare(IntegratorState& st, const CompareRequest& request, files::FileTable& files, int fileNo,
               CompareScreen& screen);

// The report's full path, and the question asked when it is written.
std::string ReportPath(const IntegratorState& st);
std::string ReportQuestion(const IntegratorState& st);
// Yes to the question: the report in the desktop's text viewer; a message when it cannot be shown.
void ShowReport(const IntegratorState& st, const dev::FileOpener& opener);

}  // namespace integrator
