// The small settings files that the programs read at start-up. The station's own files lie in
// Station.AppPath + "\POSDATA\": Fonts.tvy, charge.tvy and open.txt (Sdata.tvy has common/stationfile.h). The store's lie in the data folder and are held
// exclusively while read: tax.tvy, misc32.tvy and captions.tvy.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <string>
#include <string_view>

#include "common/lockretry.h"
#include "common/suitestate.h"
#include "platform/files/filetable.h"

namespace suite {


// Whether a read error means the file holds what it should not: it ends early (62), an item is not of
// its kind (13) or out of range (6).
bool IsDamage(int number);
// Writes a whole settings file anew through `write`, opened with `share`; on a failure the file keeps
// what it had and the error goes on.
using FileBody = std::function<void(files::FileTable& t, int n)>;
void ReplaceFile(const std::string& path, files::Share share, const FileBody& write);

// What is wrong with a settings file of the data folder or a copy of one, by the rules its readers keep,
// "" when nothing is: "it is empty", "it ends before its 18 items (at item 3)", "item 4 is not of its kind",
// "it holds more than its 17 items", "it is 29000 bytes long instead of 30000", "its marker is missing",
// or the file layer's error. `name` is the file's name in the data folder (tax.tvy, misc32.tvy, captions.tvy,
// Sdata.tvy, sysdef.tvy, Localdef.tvy are judged; any other gives ""). For a copy judged before it is kept
// (a backup's).
std::string SettingsFileProblem(std::string_view name, const std::string& path);

// Reads the 18 items of tax.tvy in file order, each straight into its place, so that a file that ends
// early or holds an item of the wrong kind leaves the items before it read; `itemsRead` counts them.
void ReadTaxItems(files::FileTable& f, int n, TaxTableRecord& t);
void ReadTaxItems(files::FileTable& f, int n, TaxTableRecord& t, int& itemsRead);

// The tax setup as a new store has it: tax 1 named "Sales Tax", everything else 0, every tax off.
TaxTableRecord DefaultTaxTable();
// The readers of the store files below return false only when the file stayed held by another station
// and the box was answered Cancel (the reader then goes on as it does after a failed read); callers that
// cannot do without the file stop there. A file there that does not read whole (damaged, cut, empty, no
// plain file, a read that fails) is told in a box that names it, taken in no part, and left as it is.
//
// Creates tax.tvy with the defaults when it is missing; a creation that fails is told and leaves no file.
// Whether a file there reads whole is InTaxFile's to tell.
bool TestTaxFile(SuiteState& st, const RetryLimits& limits);
// The same, and a file there that does not read whole is told with `damaged` as what follows.
bool TestTaxFile(SuiteState& st, const RetryLimits& limits, const std::string* damaged);
// Reads tax.tvy into TaxTable: Read (a missing file too, which leaves every tax as it was: off at
// start-up); Held when it stayed held and the box was answered Cancel; Unusable when it is there but does
// not read whole, told in its box, the taxes left as they were: no sale is to be made on them. Then: a tax
// switched off gets rate 0, and a tax switched on without a name is "Tax One", "Tax Two" or "Tax Three".
enum class TaxFileRead { Read, Held, Unusable };
TaxFileRead InTaxFile(SuiteState& st, const RetryLimits& limits);
// Reads misc32.tvy into MiscText: the captions end in ":" ("Open Text 1:", "Open Text 2:" and
// "User defined:" when empty), the common city, state and zip are cut to 20, 5 and 15 characters.
bool InMiscInfo(SuiteState& st, const RetryLimits& limits);
// Reads the nine lines of captions.tvy into Settings.Captions 1 to 9.
bool InInvoiceLines(SuiteState& st, const RetryLimits& limits);
// The same, but the lines that the file does not give (a missing file, a short one) keep what they held,
// as the back office's receipt setup reads it.
bool InInvoiceLines(SuiteState& st, const RetryLimits& limits, bool keepUnread);
// The registers' read: a file there that does not give its nine lines whole is told with `unreadConsequence`
// (once while it stays so: SettingsHealth.CaptionsUnread) and the lines in effect stay.
bool InInvoiceLines(SuiteState& st, const RetryLimits& limits, bool keepUnread, const std::string& unreadConsequence);
// Reads Fonts.tvy: "Courier New" and size 12 where the file is not there, names no font or gives a size out
// of 2 to 20. One there that does not read whole is told (naming it and why) and taken in no part.
void InFontsFile(SuiteState& st);
// Reads charge.tvy into ChargeSettings.
void InChargeFile(SuiteState& st);
// Appends to DrawerOpenString the characters whose codes open.txt holds (up to six).
void InOpenFile(SuiteState& st);

// The ten texts of misc32.tvy in file order, each with the field a refusal names ("Common City").
std::array<std::pair<const char*, const std::string*>, 10> MiscTexts(const MiscTextRecord& m);

// Writers of the store's files, for a new or sample store and the setup windows. Each file is replaced
// whole; a text its line cannot keep (a line break, a character Windows-1252 has not) is refused with
// files::kTextNotKept, naming its field, and the file keeps what it had.
void WriteTaxFile(const std::string& path, const TaxTableRecord& tax);
// The bytes WriteTaxFile writes: every item on a line of its own, numbers in their printed form (" 7.25 "),
// names as they stand (files::kTextNotKept for a name its line cannot keep).
std::string TaxFileBytes(const TaxTableRecord& tax);
void WriteMiscFile(const std::string& path, const MiscTextRecord& misc);
void WriteCaptionsFile(const std::string& path, const std::array<std::string, 10>& captions);
// charge.tvy of a station, replaced whole: its sixteen lines, the processor index at line 5 (the readers
// of the registers skip it), the three numbers in their printed form.
void WriteChargeFile(const std::string& path, const ChargeSettingsRecord& charge, const std::string& processorIndex);

}  // namespace suite
