// The conversion run: the driver that finds the old files, opens the store's tables and walks every old
// record (OpenTargets, ConvertAll, ConvertTable), the per-table converters, the rules that turn an old
// field text into a value, the meter's arithmetic and the results.
//
//   ConvertState st;
//   if (!convert::Command1_Click(st, window)) return;   // the referential-integrity refusal: window stays
//   // otherwise the results and "Verify Your Conversion" have been shown: the program ends
//
// What a caller must know:
// - Every window the run needs is reached through ConvertScreen; nothing here includes a widget.
// - Rows go in through the batch runner's short transactions, committed every quarter second (or every
//   kBatchRows records) and at each table's end, so a run that stops keeps what it wrote: each commit
//   waits for the disk, and other stations' writes wait no longer for ours. Window events run at their
//   own pace, at most every 50 ms, as records are converted (a batch may be open). No box is shown while a transaction is
//   open; a lock gives Retry/Cancel for its batch. The 118 sales rows go in one transaction: all or none.
// - A field the store refuses (a value its field cannot hold) is left at the new row's default without a
//   message; a record counts as converted only when its main row (product1, customer, employee, layaway,
//   receive) was stored. A record whose field the engine cannot read is counted as not converted, and so is
//   one whose memo text the memo file does not give (left whole for a run again, the file named); a record
//   that cannot be read at all ends its table, and the results say where. Only the records that lie whole
//   in the file are read: a file that ends before the records its header counts ends its table there, a
//   record that its end cuts short counts as not converted, and the results say so. The sales totals go in
//   whole or not at all: a SALES.TVY whose header counts values the file does not hold (or none, or
//   records of no length), a value it counts that cannot be read or is no amount, changes no row, and the
//   results say why; a file that honestly holds fewer than 87 values leaves the rest at 0.
// - Texts are cut to their field's size; numbers read the import's rule first ("$1,250.00" is 1250), then
//   the leading number of the text; dates are read from YYYYMMDD with their four-digit year.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/state.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace convert {

inline constexpr const char* kCaption = "Selvo 2000 Conversion Routines";
inline constexpr int kBatchRows = 5000;
inline constexpr double kBatchSeconds = 0.25;

// What the run asks of the window mainform and of the meter window METER.
class ConvertScreen {
public:
    virtual ~ConvertScreen();
    virtual std::string Text1() = 0;        // the old folder as typed
    virtual std::string Text2() = 0;        // the store's folder as typed
    virtual bool Check1(int index) = 0;     // the table boxes, 0 to 5
    virtual bool Check2() = 0;              // the version box: checked for ".DBF"
    // METER: its caption and Label1 set and the window shown; the bar drawn `percent` wide with its
    // " n%" text; the window unloaded.
    virtual void ShowMeter(const std::string& title, const std::string& message) = 0;
    virtual void DrawMeter(int32_t percent) = 0;
    virtual void HideMeter() = 0;
    // Lets pending window events run (a batch of rows may be open: nothing may show a box or write).
    virtual void LetEventsRun() = 0;
};

// The conversion rules, on an element of FieldText.
std::string TextRule(std::string_view element);                // trimmed
double NumberRule(std::string_view element);                   // the import's number, else the leading number
Money MoneyRule(std::string_view element);                     // throws 6 beyond the amounts' range
int16_t WholeRule(std::string_view element);                   // halves to even; 0 outside 16 bits
std::optional<rt::Date> DateRule(std::string_view element);    // exactly eight characters YYYYMMDD
std::string UpperRule(std::string_view element);

// The meter: MeterShow does nothing unless 1 <= total <= 2,000,000,000; MeterUpdate draws the bar only
// when its whole percent (at least 1) changes.
void MeterShow(ConvertState& st, ConvertScreen& screen, const std::string& title, const std::string& message,
               int32_t total);
void MeterUpdate(ConvertState& st, ConvertScreen& screen, int32_t n);
void MeterHide(ConvertState& st, ConvertScreen& screen);

// Begin Conversion: false when the referential-integrity refusal was shown (the window stays open);
// true after the run and its two closing messages (the window unloads and the program ends).
bool Command1_Click(ConvertState& st, ConvertScreen& screen);

// The finding, the warning and the tables in order.
void ConvertAll(ConvertState& st, ConvertScreen& screen);

// The results message, lines joined by a line feed.
std::string ResultsText(const ConvertState& st);

// Where the old files and the store are proposed when the window opens: "c:\pos", and the data folder
// under the program's folder.
std::string DefaultOldFolder();
std::string DefaultNewFolder(const std::string& programFolder);

}  // namespace convert
