// Files by number, as the procedures use them: a table of the files one program has open, with the
// sequential (Input #, Line Input #, Write #, Print #), binary and random-access statements over them.
// Text is Windows-1252 on disk and UTF-8 in memory.
//
//   files::FileTable t;
//   int n = t.FreeFile();
//   t.Open(dataPath + "tax.tvy", files::Mode::Input, n, {.share = files::Share::Exclusive});
//   Money rate = t.InputMoney(n);
//   t.Close(n);
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/handle.h"
#include "platform/files/reading.h"
#include "platform/files/values.h"

namespace files {

// The longest item (and record, or line) that Input # and Line Input # read, in bytes: far above any
// cell a spreadsheet writes (32,767 characters), so that a quote that never closes, or a file of no line
// ends, is refused before it is held in memory.
inline constexpr size_t kItemLengthLimit = 1024 * 1024;
// The errors of a file whose items do not fit their form; each message names the line where the item
// (or record) begins.
inline constexpr int kQuoteNeverCloses = 515;  // the delimited forms: the file ends inside a quoted item
inline constexpr int kItemTooLong = 516;       // an item, record or line longer than kItemLengthLimit
// (517 and 518 are reading.h's: a file past its bound, a file changed under its read; 521 values.h's, a text
// a file of the suite's own cannot keep.)
// The delimited forms read as records of a number of items each, one record a line: a line that ends
// before its record's last item, or goes on past it (FileTable::RecordItem).
inline constexpr int kRecordOutOfLine = 519;
// The delimited forms: a zero byte amid a line's text (a line of nothing but zero bytes is no record, and
// zero bytes after the last line end the file): no text holds one, so the file is damaged there or is
// Unicode text saved without its mark.
inline constexpr int kZeroByteInText = 520;

enum class Mode { Input, Output, Append, Binary, Random };

enum class Encoding {
    Ansi,      // Windows-1252 (the suite's own files)
    // A file a user brought: a UTF-8 byte-order mark at its start is dropped, and the rest is UTF-8 when
    // it is valid UTF-8, else Windows-1252 (as rt::FromUserText).
    UserText,
};

// How Input # reads the items of a file.
enum class ItemForm {
    Statement,  // as the suite's own files hold them (Write #)
    // Comma-separated text as spreadsheets write it: a quoted item runs to its closing quote over line
    // ends (CR LF, LF or CR), which stay in its text, and a doubled quote inside it is one quote of its
    // text; a file that ends before the closing quote is kQuoteNeverCloses. Line Input # reads a whole
    // record (its line ends inside quotes kept, the one that ends it dropped). A line that is empty or
    // holds only blanks (or zero bytes) holds no item: Input # and Line Input # pass over it, and Eof is
    // true when only such lines remain. A DOS end-of-file mark (1A) or zero bytes after the last line end the file: the
    // run of end marks, line ends and blanks that closes a file is no record from its first mark on.
    Delimited,
    // As Delimited, but a line that is empty or holds only blanks is a line of its own (the ASCII test,
    // which reports it where it stands).
    DelimitedLines,
};

struct OpenOptions {
    // Binary and Random: read and write when not given (read only when the file allows no more).
    // Sequential modes take theirs from the mode.
    std::optional<Access> access = std::nullopt;
    Share share = Share::Default;
    int recordLength = 128;  // Random: bytes per record
    Encoding encoding = Encoding::Ansi;
    ItemForm items = ItemForm::Statement;  // Input
    // Output: everything is written to a temporary file beside the file, which Close puts in the file's
    // place in one rename; until then (and after a failed write, or Abandon) the file keeps what it had.
    // The sharing request holds the file itself while the new contents are written; a name that holds
    // nothing is left holding nothing until Close puts the new file there whole.
    bool replaceWhole = false;
    // Output, Append, and Binary or Random that may write: the store's own writer of one of its files (a
    // settings file, its state, a log). Every other open that may make or write a file, an output at a name
    // a user chose or typed above all, is refused (75) at a name of the store's own files (files/access.h),
    // there yet or not, before anything is opened or made.
    bool storeFile = false;
    // Output, Binary and Random: the file is made afresh for its owner alone (Create::Afresh), never
    // opened through what held its name; 58 when the name cannot be freed.
    bool afresh = false;
    // Input: a file that must not change while it is read (a user's file that a run imports). Its length
    // and time of change are taken at the open, and each read of the file's next piece, its end included,
    // finds them so: a file cut short, written to or grown meanwhile ends the statement with
    // kFileChanged, naming the file and what became of it.
    bool unchanging = false;
    // Input: the longest file opened (kFileTooLarge at the open past it, naming the file and its length):
    // the suite's own files and the settings a user keeps are small, and a file grown huge (a sparse file of
    // 64 GB) is refused rather than read to its end. A user's file that a run reads record by record (an
    // import) may be of any length: each of its items and records is bounded.
    int64_t maxLength = kWholeFileLimit;
};

// Print # list items besides values: Tab(n) moves to column n (to a new line first when past it),
// Spc(n) writes n blanks, kSemi joins items, kZone moves to the next 14-column zone. A list that ends
// in kSemi or kZone does not end its line.
struct Tab { int column; };
struct Spc { int count; };
enum class Sep { Semicolon, Zone };
inline constexpr Sep kSemi = Sep::Semicolon;
inline constexpr Sep kZone = Sep::Zone;

class PrintItem {
public:
    enum class Kind { Value, Tab, Spc, Semicolon, Zone };
    template <class T>
    PrintItem(T v) : kind_(Kind::Value), value_(std::move(v)) {}
    PrintItem(Tab t) : kind_(Kind::Tab), n_(t.column) {}
    PrintItem(Spc s) : kind_(Kind::Spc), n_(s.count) {}
    PrintItem(Sep s) : kind_(s == Sep::Semicolon ? Kind::Semicolon : Kind::Zone) {}

    Kind kind() const { return kind_; }
    const Value& value() const { return value_; }
    int n() const { return n_; }

private:
    Kind kind_;
    Value value_;
    int n_ = 0;
};

// Get/Put position: a 1-based byte position (Binary) or record number (Random); kHere is where the last
// statement left off.
inline constexpr int64_t kHere = 0;

class FileTable {
public:
    FileTable();
    // Closes every file; a whole-file replacement not yet closed is dropped (the file keeps what it had).
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // The lowest file number not in use (1 to 255); 67 when all are.
    int FreeFile() const;
    // 55 when the number is in use, 52 when it is outside 1 to 511, and the errors of FileHandle::Open.
    void Open(std::string_view path, Mode mode, int fileNo, const OpenOptions& options = {},
              seam::Site site = seam::Site::current());
    // Opens a file already open here (`of`) once more under `fileNo`, for reading from its start with a
    // position of its own (Input, or Binary read only): the same open file, its name never opened again,
    // so that what a check reads is what the run reading `of` reads. An unchanging file is watched
    // against what it was when `of` was opened.
    void OpenAgain(int of, int fileNo, Mode mode, const OpenOptions& options = {});
    // Whether the file open as `fileNo` for input is still the file its name held when it was opened, as
    // it was then (its length and time of change): nothing when it is, else a sentence that says what
    // became of it ("… has been moved, deleted or saved over since it was opened."), for a run that is to
    // read it to refuse before anything changes.
    std::optional<std::string> ChangedSinceOpen(int fileNo);
    // An unchanging file open for input, as it was when opened: kFileChanged when it is not (a run's last
    // look before its work is put in place).
    void CheckUnchanged(int fileNo);
    // Closes the file (a whole-file replacement takes the file's place here). 52 when it is not open. A
    // file the open made at a name that held nothing (Output, Append, Binary, Random) and that a failed
    // write left empty goes again, here or when the table goes: a write that failed leaves no empty file.
    void Close(int fileNo);
    // Closes a whole-file replacement without putting it in place.
    void Abandon(int fileNo);
    // Closes every open file. Called while an exception is being handled (a catch's clean-up) or unwinds, it
    // puts no whole-file replacement in place: its writer left it part way, and the file keeps what it had.
    void CloseAll();
    bool IsOpen(int fileNo) const;

    bool Eof(int fileNo);
    int64_t Lof(int fileNo);
    // The next position: byte (1-based) or record number for Random.
    int64_t Seek(int fileNo);
    void Seek(int fileNo, int64_t position);
    // Random: the last record read or written; Binary: the last byte; sequential: the byte position / 128.
    int64_t Loc(int fileNo);
    // Where the next Input # of a sequential file reads, with the item that a comma ending the last one
    // left pending: a file put back at a read point (a run reading a batch of records again) reads on as
    // it did from there, which a Seek to the position alone does not.
    struct ReadPoint {
        int64_t position = 1;
        bool pendingComma = false;
    };
    ReadPoint GetReadPoint(int fileNo);
    void SetReadPoint(int fileNo, const ReadPoint& point);

    // Write #: the items in their quoted-list form, separated by commas, and CR LF; a quote inside a text
    // is doubled, so that Input # reads the text back as it was. A text that Input # could not read back
    // (a line end in it, a character Windows-1252 has not) is refused with kTextNotKept naming its field
    // (KeptText), and nothing of the list is written.
    void Write(int fileNo, std::initializer_list<Value> items) { Write(fileNo, std::vector<Value>(items)); }
    void Write(int fileNo, const std::vector<Value>& items);
    // One value on a line of its own, for a file of one value a line that is read back by Line Input # or
    // Input #: the bytes of files::LineBytes (a text that the line cannot keep refused with kTextNotKept,
    // naming its field, and nothing written).
    void PrintLine(int fileNo, const Value& value);
    // Print #: the items in their print form, then CR LF unless the list ends in kSemi or kZone.
    void Print(int fileNo, std::initializer_list<PrintItem> items) { Print(fileNo, std::vector<PrintItem>(items)); }
    void Print(int fileNo, const std::vector<PrintItem>& items);

    // Input #: one item (62 at the end of the file). Items end at a comma or a line end, blanks round
    // them are skipped; a quoted item ends at its closing quote (or at the line's end), two quotes inside
    // it standing for one, and what follows up to the next comma or line end is dropped. ItemForm::Delimited and DelimitedLines: see there.
    // An item longer than kItemLengthLimit is kItemTooLong, and an allocation that fails is error 7
    // ("Out of memory"), for Line Input # as well.
    InputItem Input(int fileNo);
    std::string InputText(int fileNo) { return ItemToText(Input(fileNo)); }
    // Item `item` (1 to `items`) of a record of a file whose records are lines of `items` items, as
    // InputText reads it: kRecordOutOfLine, naming the line, when the line ends before the record's last
    // item (a line of fewer items) or goes on past it (a line of more), so that the items of one line are
    // never read as another record's. A quoted item's line ends are its own text, as ever.
    std::string RecordItem(int fileNo, int item, int items);
    int16_t InputInt16(int fileNo) { return ItemToInt16(Input(fileNo)); }
    int32_t InputInt32(int fileNo) { return ItemToInt32(Input(fileNo)); }
    Money InputMoney(int fileNo) { return ItemToMoney(Input(fileNo)); }
    double InputDouble(int fileNo) { return ItemToDouble(Input(fileNo)); }
    float InputSingle(int fileNo) { return ItemToSingle(Input(fileNo)); }
    rt::Date InputDate(int fileNo) { return ItemToDate(Input(fileNo)); }
    bool InputBool(int fileNo) { return ItemToBool(Input(fileNo)); }
    // Line Input #: the line without its end (CR LF, LF or CR); 62 at the end of the file. In the
    // delimited forms the line is a record's, its quoted items over their line ends.
    std::string LineInput(int fileNo);

    // Binary and random access; values little-endian. A read past the end gives zeros and sets Eof.
    uint8_t GetByte(int fileNo, int64_t position = kHere);
    int16_t GetInt16(int fileNo, int64_t position = kHere);
    int32_t GetInt32(int fileNo, int64_t position = kHere);
    float GetSingle(int fileNo, int64_t position = kHere);
    double GetDouble(int fileNo, int64_t position = kHere);
    Money GetMoney(int fileNo, int64_t position = kHere);  // 64-bit count of ten-thousandths
    // A fixed-length text of `length` bytes, as UTF-8.
    std::string GetText(int fileNo, int64_t position, int length);
    std::string GetBytes(int fileNo, int64_t position, int length);

    void PutByte(int fileNo, int64_t position, uint8_t value);
    void PutInt16(int fileNo, int64_t position, int16_t value);
    void PutInt32(int fileNo, int64_t position, int32_t value);
    void PutSingle(int fileNo, int64_t position, float value);
    void PutDouble(int fileNo, int64_t position, double value);
    void PutMoney(int fileNo, int64_t position, Money value);
    // A text of `length` bytes, cut or filled with blanks; length -1 writes the text's own length.
    void PutText(int fileNo, int64_t position, std::string_view utf8, int length = -1);
    void PutBytes(int fileNo, int64_t position, std::string_view bytes);

    // The open behind a number (for its path, or a test of its sharing).
    const FileHandle& Handle(int fileNo);

private:
    struct Entry;
    static void StartInput(Entry& e, const OpenOptions& options, const Entry* judged);
    Entry& Get(int fileNo);
    Entry& GetSequential(int fileNo, bool writing);
    Entry& GetPositioned(int fileNo);
    int64_t Offset(Entry& e, int64_t position, size_t length);
    std::string ReadRaw(int fileNo, int64_t position, size_t length);
    void WriteRaw(int fileNo, int64_t position, std::string_view bytes);
    void Emit(Entry& e, std::string_view bytes);
    void Finish(int fileNo, bool commit);
    std::string ReadLine(Entry& e);

    std::map<int, std::unique_ptr<Entry>> open_;
};

// A file open in a table, read again from its start under a free number of the same table
// (FileTable::OpenAgain), closed when this goes: a check that reads what the run will read.
class ReadAgain {
public:
    ReadAgain(FileTable& table, int of, Mode mode, const OpenOptions& options = {});
    ~ReadAgain();
    ReadAgain(const ReadAgain&) = delete;
    ReadAgain& operator=(const ReadAgain&) = delete;
    FileTable& table() const { return table_; }
    int fileNo() const { return fileNo_; }

private:
    FileTable& table_;
    int fileNo_;
};

// The items of one line of text (UTF-8, without its line end) as Input # reads them from a file holding
// that line and its line end, at most `limit` of them: "a, \"b,c\" ,d" gives a, b,c and d; an empty line
// gives one empty item (in either form), a line ending in a comma an empty last item. In the delimited
// forms the line may be a record that Line Input # read, its quoted items holding line ends.
std::vector<InputItem> LineItems(std::string_view line, size_t limit = SIZE_MAX,
                                 ItemForm form = ItemForm::Statement);

}  // namespace files
