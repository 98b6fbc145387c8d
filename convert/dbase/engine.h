// The dBase file engine: reads the older product family's dBase III and IV tables (".DBF"), and the tables
// of the neighbouring formats that lay their records out the same way: dBase 7, FoxPro 2 and Visual
// FoxPro (TableFormatOf), with their memo files.
//
//   dbase::Engine& db = st.Dbf;                    // one engine per ConvertState, started by its first call
//   int16_t handle = 0, status = 0, level = 0, fieldCount = 0;
//   std::string path = oldFolder + "\\products";   // comes back as ...\PRODUCTS.DBF
//   dbase::DBOpen(db, handle, status, path, level, 4);
//   std::vector<std::string> fields;
//   for (int32_t n = 1; status == 0 && n <= count; ++n) dbase::DBReadRecord(db, handle, status, fieldCount, fields, n);
//   dbase::DBClose(db, handle, status, 0);          // also after a failed open: it frees the slot
//   if (status) ui::MsgBox(dbase::DBErrorText(status));
//
// What a caller must know:
// - Every table operation takes a handle (a slot of the table of open tables, 1 to MAXDBFS) and sets a
//   status: 0 for success, else one of the engine's codes (DBErrorText) or a run-time error number of the
//   platform passed through (53 file not found, 58 file exists, 6 overflow, ...). Nothing is thrown to the
//   caller but EngineStop, after a fatal start-up failure.
// - Record texts and macros are byte strings, one character per byte of the file. The field texts that
//   DBReadRecord hands out are UTF-8, decoded from the code page that the table header's language-driver
//   byte names (437 when it names none the platform holds); a byte is one character either way.
// - Paths are Windows paths; every file is found through the path resolver, so the capitals that DBOpen
//   puts into a path find a file of any spelling.
// - A file held by another program (run-time error 70) is tried again after a random wait of 1,001 to
//   21,000 microseconds, at most ten times; then the status is 70.
// - The field descriptors end at the 0D that follows the last of them; the records begin at the header
//   length that the header states, which may leave room after the descriptors (Visual FoxPro's 263-byte
//   backlink, a writer's padding). An open that fails on the file's own bytes says why in OpenProblem.
// - A memo field's text is read from the table's memo file by DBReadMemo; DBReadRecord hands out the
//   field's stored reference.
// - The engine writes nothing: every table and memo file is opened for reading alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/handle.h"

namespace dbase {

// Status codes the engine sets itself.
namespace status {
inline constexpr int16_t kNoErrors = 0;
inline constexpr int16_t kLocked = 70;
inline constexpr int16_t kNoFileHandles = 100;
inline constexpr int16_t kNoSlot = 101;
inline constexpr int16_t kBadFieldType = 103;
inline constexpr int16_t kBadHandle = 104;
inline constexpr int16_t kNotOpen = 105;
inline constexpr int16_t kBadFieldName = 106;
inline constexpr int16_t kBadFieldLength = 110;
inline constexpr int16_t kBadRecordNumber = 113;
inline constexpr int16_t kRecordLengthMismatch = 114;
inline constexpr int16_t kNotDbf = 115;
inline constexpr int16_t kTooManyFields = 116;
inline constexpr int16_t kBadMode = 117;
inline constexpr int16_t kPoolInvalid = 118;
inline constexpr int16_t kBadOperator = 134;
inline constexpr int16_t kMissingArgument = 138;
inline constexpr int16_t kMacroCorrupted = 139;
inline constexpr int16_t kBadDate = 146;
inline constexpr int16_t kBadDateFormat = 149;
inline constexpr int16_t kBadJulian = 156;
inline constexpr int16_t kBadCalendar = 157;
}  // namespace status

// The file number of a free slot.
inline constexpr int16_t kClosedMark = -1;

// The first 32 bytes of a table file (little-endian, signed).
struct DbfHeader {
    static constexpr size_t kSize = 32;

    uint8_t Version = 0;  // one that TableFormatOf knows, for a table whose fields are read
    uint8_t UpdateYear = 0, UpdateMonth = 0, UpdateDay = 0;
    uint32_t RecordCount = 0;  // unsigned: a count of 0x80000000 or more is as large as it reads
    int16_t HeaderLength = 0;
    int16_t RecordLength = 0;
    std::array<uint8_t, 2> Reserved{};
    uint8_t IncompleteTransaction = 0;
    uint8_t Encryption = 0;
    std::array<uint8_t, 12> MultiUser{};
    uint8_t ProductionIndex = 0;
    uint8_t LanguageDriver = 0;
    std::array<uint8_t, 2> Reserved2{};

    // From the first 32 bytes of `bytes` (missing bytes count as zero), and back.
    static DbfHeader FromBytes(std::string_view bytes);
    std::string ToBytes() const;
};

// How a table's memo texts are kept in its memo file.
enum class MemoForm : uint8_t {
    Dbt512,    // NAME.DBT of 512-byte blocks after a 512-byte header; a text ends at 1A
    DbtSized,  // NAME.DBT whose header gives its block size (bytes 20-21); a text's block begins FF FF 08 00
               // and gives the text's length (with those 8 bytes) in its next 4; any other block is no text
    Fpt,       // NAME.FPT: block size big-endian at bytes 6-7; a block gives its type (1 text) and length
               // big-endian in its first 8 bytes
};

// How a table format lays out its field descriptors, told by the header's version byte.
struct TableFormat {
    int DescriptorsAt;       // the offset of the first descriptor: 32, or 68 after dBase 7's driver name
    int DescriptorSize;      // 32, or 48 for dBase 7
    int NameLength;          // 10, or 32 for dBase 7
    int TypeAt, LengthAt, DecimalsAt;  // within a descriptor: 11, 16, 17, or 32, 33, 34 for dBase 7
    bool FoxFlags;           // byte 18 of a descriptor holds flags; 01 marks a hidden system field
    bool BinaryMemo;         // a memo field holds its block number as 4 bytes, little-endian
    MemoForm Memo;
};

// The format of a version byte: dBase III (03, 83), dBase IV (43, 63, 8B, CB), dBase 7 (04, 8C), FoxPro 2
// with memo (F5), Visual FoxPro (30, 31, 32); nullptr for any other byte (dBase II's 02 among them).
const TableFormat* TableFormatOf(uint8_t version);

// One field of an open table; fields are numbered from 1.
struct FieldEntry {
    char Type = 0;         // C N F L D M
    std::string Name;      // the name bytes of the descriptor (10, or 32 for dBase 7), padding included
    int16_t Length = 0;
    int16_t Decimals = 0;
    int16_t Position = 0;  // 1-based in the record text; the first field starts at 2, after the deletion mark
};

// One entry of the table of open tables.
struct TableSlot {
    DbfHeader Header;
    int16_t FileNumber = kClosedMark;  // the engine's own number of the file; kClosedMark when free
    bool Refresh = false;              // the header is read again before every read, DBInfo and close
    int16_t Mode = 0;
    std::string Path;                  // as normalised by DBOpen
    int16_t Level = 0;                 // 3 or 4
    int16_t FieldCount = 0;
    int32_t CurrentRecord = 0;         // 0 after open, then the last record read
    bool Locking = false;              // modes 16 and above
    files::FileHandle File;            // open from the open to the close
    std::vector<FieldEntry> Fields;    // index 0 unused; entries past FieldCount are left from earlier opens
    const TableFormat* Format = nullptr;  // set by an open that read the fields
    // The memo file, opened by the first DBReadMemo that needs it and kept to the close.
    files::FileHandle MemoFile;
    bool MemoLooked = false;           // the memo file was looked for (and is open when it was there)
    int64_t MemoBlockSize = 0;
    // Why the last memo read failed on the memo file's bytes ("block 3 holds no memo ..."); empty when its
    // status says all. A memo file refused whole (empty, a header that lies about its block size or about
    // the blocks it holds) says why here for every later read, and none of its memos is read.
    std::string MemoProblem;
    bool MemoRefused = false;
};

// The engine's settings; zero until set, and the defaults given by DBStart.
struct EngineSettings {
    int16_t MaxDbfs = 0;   // table slots
    int16_t MaxDbts = 0;   // memo-file slots (counted for file handles only)
    int16_t MaxNdxs = 0;   // index slots (counted for file handles only)
    int16_t MaxFlds = 0;   // most fields a table may declare
    int16_t MaxBufs = 0;   // index buffers (not allocated: no operation uses them)
    int32_t VbFiles = 0;   // file handles granted
    std::string DateFormat;  // "A0" to "A15"
    bool Ansi = false;       // set by CHARACTERS ANSI; nothing consults it
    bool DayFirst = false;   // the short-date pattern begins with the day
    bool Started = false;
};

// What the engine asks of the machine at start-up; tests set these in place of the machine's answers.
struct EngineMachine {
    std::optional<std::string> ShortDatePattern;  // unset: the system locale's short-date pattern
    std::optional<int64_t> OpenFileLimit;         // unset: the process's open-file limit
};

struct Engine {
    EngineSettings Settings;
    std::vector<TableSlot> Slots;  // 0 to MAXDBFS, made by DBStart; slot 0 is never handed out
    EngineMachine Machine;
    // Why the last DBOpen refused the file's own bytes, in words for a person ("the file ends inside its
    // header"); empty after an open that succeeded and after a failure its status says all of (a
    // missing file, a lock, a bad mode).
    std::string OpenProblem;
};

// A fatal start-up failure: its box ("Internal Error") has been shown and the program must end at once,
// closing nothing first.
class EngineStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Start-up, configuration and helpers.
void DBStart(Engine& db);
// Sets one setting (the key in any case); `status` is not touched. A value outside its whole-number range
// throws rt::RuntimeError 6 to the caller.
void DBSetConfig(Engine& db, std::string_view key, int16_t& status, std::string_view value);
// "Error <code>", CR LF and the code's message (the platform's text for a code the engine does not know).
std::string DBErrorText(int code);
// The lock-retry hook: clears the status.
void ZeroInt(std::string& text, int16_t& status);
// The first two bytes of a text as a 16-bit little-endian number (a missing byte counts as zero).
int16_t StrToInt(std::string_view text);
// True when the text, blanks round it aside, is exactly the number text of its leading number (12, 0, 7.25;
// not -5, 7.250, 0012, 1E3 or 12A).
bool IsNumberText(std::string_view text);
// True when a directory search for the path (wildcards allowed) finds an ordinary file.
bool DBExists(std::string_view path);

// Tables. The mode is the action 0 (open), plus 4 for refresh, 8 for read-only and a sharing choice (0 default,
// 16 shared, 32 deny write, 48 exclusive); every open is for reading alone, the read-only bit set or not. The
// actions that create a table (1 new, 2 create or replace) and open its header alone (3) are refused with
// 117, as any mode outside the set: the conversion only reads.
void DBOpen(Engine& db, int16_t& handle, int16_t& status, std::string& path, int16_t& level, int16_t mode);
void DBInfo(Engine& db, int16_t handle, int16_t& status, int16_t& level, int16_t& memo, int32_t& recordCount,
            int16_t& fieldCount, int16_t& recordLength, std::string& lastUpdate);
void DBClose(Engine& db, int16_t handle, int16_t& status, int16_t closeOption);

// Records. A record number of -1 asks for the record before the current one, 0 for the one after it.
// A record that does not lie whole in the file (one that its header counts past the end of a file cut
// short) is not read: 62, input past end of file, and the current record stays.
void DBReadRaw(Engine& db, int16_t handle, int16_t& status, int32_t& recordNumber, std::string& recordText);
// `fields` becomes elements 0 (the whole record) to the field count, as UTF-8 texts; a date field in the
// date code's form, or 8 blanks for an empty date (blanks, 00000000 or zero bytes as stored).
void DBReadRecord(Engine& db, int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<std::string>& fields,
                  int32_t& recordNumber);

// The text of memo field `field` of record `recordNumber`, read from the table's memo file and decoded
// from the table's code page: empty for an empty reference (blanks or 0). Fails (the text empty) with 53
// when the memo file is not there, 113 when the reference lies outside it, its block is not a text or the
// file's end cuts its text short (a text of the first form without its 1A, one shorter than its stated
// length: half a text is none), 103 for a field that is not a memo field, and the statuses of DBReadRaw. A
// block of a .DBT that gives its block size is a text only when it begins FF FF 08 00. No memo is read from
// a memo file refused whole (113): an empty one, one whose header gives blocks of 0 bytes or a block size
// that puts a marked block inside the header's own block, and one that ends before the last block its
// header counts as written. The slot's
// MemoProblem says why in words for a person after a failure on the memo file's own bytes.
void DBReadMemo(Engine& db, int16_t handle, int16_t& status, int16_t field, int32_t recordNumber, std::string& text);
// The memo file of an open table: its path with the extension ".DBT", or ".FPT" for the FoxPro formats.
std::string MemoPath(const TableSlot& slot);

// How many of the records that a table's header counts its file holds.
struct RecordsInFile {
    int64_t counted = 0;       // the header's record count, read unsigned (0 to 4,294,967,295)
    int64_t whole = 0;         // records 1 to this lie whole in the file: at most `counted`
    bool cut = false;          // record whole + 1 begins in the file, whose end cuts it short
    bool cutDeleted = false;   // that record's deletion mark is "*"
    // The whole records of the header's record length that the file holds after its header, whatever
    // the count says (a count of 0 with records behind it).
    int64_t held = 0;
    bool noRecordLength = false;  // the header gives the records a length of 0: none can be read
};
// In refresh mode from the header as the file holds it now. The end-of-file mark (1A) that may follow
// the last record is no record.
void DBRecordsInFile(Engine& db, int16_t handle, int16_t& status, RecordsInFile& records);

// Expression macros and arithmetic (bytes in, bytes out). DBEvaluate throws rt::RuntimeError (142, 11,
// 134, 6, 13, 5) for a text it cannot compute.
void DBMacroEval(Engine& db, int16_t& status, std::string_view macro, int32_t recordNumber,
                 std::string_view recordText, std::string& result);
double DBEvaluate(std::string_view text);

// The one-function date macro that DBReadRecord hands DBMacroEval for a date field.
std::string DateMacro(int16_t handle, std::string_view formatCode, std::string_view date);

// The code page that a header's language-driver byte names: 437 when it names none that the platform holds.
int CodePageOfDriver(uint8_t languageDriver);

}  // namespace dbase
