// The update runs of the three update windows (costprice, replaceInv, AddInv): records of the open
// external file, as runs of the field count's items, name a product by "Product Code" (or "SKU") and
// carry a new price, cost or inventory quantity. Each matched product gets its one field written; every
// record gets a line in the run's log (pricelog.txt, costlog.txt, Invlog.txt, Addlog.txt or Sublog.txt
// in the data folder, created anew: its first line replaces the last run's log whole, then each batch's
// lines are appended whole or not at all):
//
//   Date/Time: 03-15-2002  14:05:09
//   A1            - price updated
//   ZZ9           - no matching record
//
// The code is padded to the next 14-character print zone. products.mdb is opened for exclusive use for
// the whole run (so a run fails at once while another program has it open, and the log is left as it
// was). Rows are committed in batches (each as long as the pacer allows, 50 ms) and the log lines of a
// batch are written once it is committed (a batch whose save on the server is not known: marked " - save
// not known", and the next run of the same kind asks the server about it, tells, notes the answer in that
// log and writes nothing); window events run only between batches. A failure keeps every
// row saved before it, lets go of the database, and then shows the box ("Error", with the record's code
// and number). A log the disk cannot take runs nothing (its first line) or stops the run after the batch
// it could not list, and its own box names the log and the records done that it does not list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "integrator/state.h"
#include "platform/files/filetable.h"
#include "platform/runtime/money.h"

namespace integrator {

// The three windows of one shape; the price and cost window and the add and subtract window take their
// mode from IntegratorState.CostMode and IntegratorState.SubtractMode.
enum class UpdateKind { PriceCost, ReplaceInventory, AddInventory };

// What differs between the windows and their modes.
struct UpdateTexts {
    std::string caption;       // the window's caption
    std::string messageTitle;  // stored as Station.MessageTitle at load
    std::string valueLabel;    // Label1(1)
    std::string_view logFile;  // in the data folder
};
UpdateTexts TextsFor(UpdateKind kind, const IntegratorState& st);

// What a run asks of its window.
class UpdateScreen {
public:
    virtual ~UpdateScreen();
    // Label6 and Label7: records updated and records not matched so far.
    virtual void ShowCounts(int32_t updated, int32_t notMatched) = 0;
    // Let pending window events run (the store is not held by a transaction then).
    virtual void LetEventsRun() = 0;
};

struct UpdateRequest {
    std::array<int16_t, 2> positions{};  // 0 the code, 1 the value; 1 to 99
    int16_t fieldCount = 0;
    bool matchSku = false;       // Check2
    bool skipFirstLine = false;  // Check1
};

struct UpdateOutcome {
    bool failed = false;
    int32_t updated = 0;
    int32_t notMatched = 0;
    std::string logPath;  // the log's full path (as the data folder names it)
};

// At the program's start-up: the update runs' and the imports' batches left in doubt are asked about and
// told (suite::SettleKept), an update run's answer noted in its log as its next run would.
void SettleRunsInDoubt(IntegratorState& st);

// The value of a record's item: a plain decimal number (blanks round it, an optional sign, digits with
// at most one point, an optional exponent), rounded to four decimals ties to even. Nothing for any other
// text: "", "abc", "1,234.50", "$5", "&H10". A number beyond the money range throws rt::RuntimeError 6.
std::optional<Money> UpdateValue(std::string_view item);
// The quantity of a record's item (the inventory updates, the comparison, the combining of duplicates):
// the import's number rule, so a spreadsheet's formatted "1,234" is 1234. Nothing for a text that is no
// number: "", "abc", and counts in a European form ("12,50", "1,23", "1.234,56", "2 000"). The inventory
// updates log such a quantity as not numeric and leave the product as it was; the comparison and the
// combining take it as 0. A number beyond the money range throws rt::RuntimeError 6.
std::optional<Money> QuantityValue(std::string_view item);

// Begin Update's checks before its question, in their order; the message to show (stop icon), or
// nothing. `codeBoxText` is Text1(0)'s text; `fileBytes` the open file's length (a file that holds data
// but whose first record counts no field, or fewer than a position, cannot feed the positions).
std::optional<std::string> BeginUpdateRefusal(const std::array<int16_t, 2>& positions, std::string_view codeBoxText,
                                              bool fileOpen, int16_t fieldCount, int64_t fileBytes);

// The question asked before a run.
inline constexpr const char* kUpdateQuestion =
    "This update procedure will alter the existing product database.  Are you sure you wish to continue?";

// The run over the external file open as `fileNo` in `files`, which is closed at the end either way.
UpdateOutcome doupdate(IntegratorState& st, UpdateKind kind, const UpdateRequest& request, files::FileTable& files,
                       int fileNo, UpdateScreen& screen);

// The message of a completed run: the count with its sign column, " Records Updated.", two carriage
// returns, "Detailed results available in log:  " and the log's path.
std::string UpdateCompleted(const UpdateOutcome& outcome);

}  // namespace integrator
