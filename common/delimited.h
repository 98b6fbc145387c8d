// The comma-delimited text files that users bring to the data integrator and to the back office's
// product import: how they are opened, how many fields a record has (counted from the first record), the
// position boxes that map items to fields, and how an item reads as a number.
//
//   files::FileTable t;
//   suite::OpenDelimited(t, path, 1);
//   int16_t count = 0, failed = 0;
//   suite::fieldcount(t, 1, "Import Utility", count, failed);        // boxes shown on failure
//   if (failed) return;
//   while (!t.Eof(1)) for (int k = 1; k <= count; ++k) item = t.InputText(1);   // 62 in a short record
//
// Items follow Input # (platform/files) in its form for comma-separated text: an item ends at a comma or
// a line end, blanks round it are dropped, a quoted item keeps its commas, runs to its closing quote over
// line ends (a spreadsheet's cell of two lines, its line break kept) and reads a doubled quote as one
// ("Widget ""XL""" is Widget "XL"). Records are runs of `count` items whatever the line breaks; a line
// that is empty or holds only blanks is no part of any record, so the field count is that of the first
// record with an item, read the same way. A byte-order mark at the start is dropped, and the rest is
// read as UTF-8 when it is valid UTF-8, else as Windows-1252. A file that ends inside a quoted item is
// refused where that item is read (files::kQuoteNeverCloses, naming the line the quote opened on), and
// so is an item longer than files::kItemLengthLimit: neither takes the rest of the file into memory.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/money.h"

namespace suite {

// A first record of this many items or more is refused: the record is too large, or the file has no line
// ends and reads as one line.
inline constexpr int kFieldCountLimit = 200;

// How a user's delimited file is read (OpenDelimited), for a file read again (files::ReadAgain).
inline constexpr files::OpenOptions kDelimitedReading{.encoding = files::Encoding::UserText,
                                                      .items = files::ItemForm::Delimited,
                                                      .unchanging = true,
                                                      .maxLength = INT64_MAX};

// Opens a user's delimited file for reading under `fileNo` (the file layer's errors: 53 missing, 75 not
// a plain file ...), watched against change (files::OpenOptions::unchanging): a file cut short, written to
// or grown while a run reads it ends the run with files::kFileChanged. A DOS end-of-file mark or zero
// bytes after its last line end the file. A database (the store's own file, a copy, a backup or an archive
// of it, or a journal of one) is never read as text: refused with 75 and DatabaseNotTextText, the file
// closed. Its rows would reach whatever the reader shows or imports (the employees' password hashes among
// them), and an import's Replace would fill a table of the store with its pages.
void OpenDelimited(files::FileTable& t, const std::string& path, int fileNo);
// The same file for reading record by record (Line Input #), its empty lines included (the ASCII test).
void OpenDelimitedLines(files::FileTable& t, const std::string& path, int fileNo);
// "<path> is a database, not a text file: it is not read."
std::string DatabaseNotTextText(const std::string& path);
// Whether an open file begins as a database or a database's journal does.
bool IsDatabaseFile(const files::FileHandle& file);

// The checks below read the file a run is to read: the file open as `fileNo` in `files`, read again from
// its start under a number of its own (files::ReadAgain), never its name again, so a file saved over or
// moved away after its open is checked as the run will read it.

// The field count of a file: the items of its first record that is not blank (0 for a file of none),
// read in memory, so no file beside the input is written. On failure shows the message, titled
// `title`, and sets `countFailed` to -1, leaving `fieldCount` as it was:
// - 200 items or more: "Records to large or no line feed/carriage return" (information icon);
// - a file that begins with a UTF-16 byte-order mark (a spreadsheet's "Unicode text"), whose items
//   cannot be read: kUtf16Text (information icon);
// - a database (OpenDelimited): DatabaseNotTextText (information icon);
// - any failure of the file (a quote that never closes, files::kQuoteNeverCloses, and an item beyond
//   files::kItemLengthLimit among them; memory that runs out is error 7): a beep, then the failure's
//   description, a line feed, "In Sub numberoffields.  ERROR: ", the number with its leading blank and ")"
//   (information icon).
void fieldcount(files::FileTable& files, int fileNo, const std::string& title, int16_t& fieldCount,
                int16_t& countFailed);
// The same for a file opened here by its path (and closed again); a file that cannot be opened is a
// failure of the file.
// The box of a failure of the file (the third above).
void FieldCountFailed(const rt::RuntimeError& failure, const std::string& title);
void fieldcount(const std::string& inputPath, const std::string& title, int16_t& fieldCount, int16_t& countFailed);

// Whether the file begins with a UTF-16 byte-order mark (either order); the file layer's errors.
bool IsUtf16File(files::FileTable& files, int fileNo);
inline constexpr const char* kUtf16Text =
    "This file is Unicode (UTF-16) text, which cannot be read here.  Save it as comma-delimited text (CSV) and "
    "open it again.";

// The items of the file's first record that is not blank, no more than kFieldCountLimit (0 for a file
// of none); the file layer's errors.
int FirstRecordFields(files::FileTable& files, int fileNo);
int FirstRecordFields(const std::string& path);

// The highest of the positions (0 for a target not fed) that a record of `fieldCount` items feeds;
// a position beyond the record feeds nothing.
int16_t HighestPosition(std::span<const int16_t> positions, int16_t fieldCount);

// An import's file checked before anything changes; the refusal to show (critical icon, titled
// "Importing"), or nothing:
// - a file that cannot be read now (UnreadableImportFile): never waved through to the run;
// - a Replace whose file holds no record (nothing, or only blank lines, past its heading line when
//   `skipFirstLine`): the table would be left empty;
// - a file holding a record whose first record (`fileFields` items, as counted) is shorter than
//   `highestPosition`: a tab-separated file, for one, holds one field a record, and its items would land
//   in the wrong fields;
// - a line whose items do not make one record of `fileFields` items (RecordOutOfLine).
// A Merge of a file that holds no record goes on (it adds nothing).
std::optional<std::string> ImportFileRefusal(files::FileTable& files, int fileNo, int16_t fileFields,
                                             int16_t highestPosition, bool replace, bool skipFirstLine);
// The same for a file opened here by its path.
std::optional<std::string> ImportFileRefusal(const std::string& path, int16_t fileFields, int16_t highestPosition,
                                             bool replace, bool skipFirstLine);
// The first line of the file open as `fileNo` (read again from its start, past a heading line when
// `skipFirstLine`) whose items do not make one record of `fieldCount` items (files::kRecordOutOfLine): its
// refusal ("Line N of the file holds 3 items, fewer than the 5 of each record: ...  Nothing has been
// changed."), so that no run reads one line's items as another record's and stops half done; nothing when
// every line makes its record. A file that cannot be read otherwise is left to the other checks and the run.
// The pointer is the hourglass while it reads.
std::optional<std::string> RecordOutOfLine(files::FileTable& files, int fileNo, int16_t fieldCount,
                                           bool skipFirstLine);

// The refusal of an import file that cannot be read: the failure's text and number, "Nothing has been
// changed."
std::string UnreadableImportFile(const rt::RuntimeError& e);

// The refusal of an import file that is no longer what was opened (FileTable::ChangedSinceOpen's
// sentence): to be opened again.
std::string ImportFileChanged(const std::string& changed);

// The number of items of one line (without its line end), counting no further than `limit`; an empty
// line has one.
int CountLineItems(std::string_view line, int limit);

// The number rule of imported items. A number is: blanks round it, an optional sign, an optional "$",
// digits whose commas stand only between groups of three ("1,250" but not "1,25" or "1,2,3"), at most
// one point, an optional exponent ("1E3", "2.5e-2"); at least one digit. Such a text is the number it
// shows, rounded to four decimals (ties to even): "$1,250.00" is 1250. Nothing for any other text
// ("(5)", "5-", "12a", "&H10"). A number beyond the amounts' range throws rt::RuntimeError 6.
// NumberText::Plain takes neither the "$" nor the commas: "1,234.50" and "$5" are no number there.
enum class NumberText { Imported, Plain };
std::optional<Money> ImportNumberValue(std::string_view text, NumberText form = NumberText::Imported);
// The value, or 0 for a text that is not a number.
Money ImportNumber(std::string_view text);

// Whether a record reads as a line of field names: each of the number fields `targets` fed from it (by the
// 1-based `positions`, a position past `items` feeding nothing) holds a text that is no number, and at least
// one is fed. An empty text, or a number (one beyond the amounts' range too), says it is a record.
bool ReadsAsFieldNames(std::span<const std::string> items, std::span<const int16_t> positions,
                       std::initializer_list<size_t> targets);

// A position box that loses the focus: a text longer than 2 characters is emptied; a text that reads as
// a number whose value rounded to a whole number (halves to even) is 1 to 99 gives that position and
// keeps its text; anything else empties the box and gives 0.
struct FieldPosition {
    std::string text;  // what the box holds afterwards
    int16_t position = 0;
};
FieldPosition PositionFromBox(std::string_view boxText);

}  // namespace suite
