// Start-up, configuration, status texts and the small helpers of the dBase file engine.
#include <sys/resource.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <new>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/files/folders.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/waits.h"
#include "platform/ui/prompts.h"

namespace dbase {

namespace {

// Prepares the engine for use and holds the helpers its other parts share. DBSetConfig changes the
// settings, and DBStart fills what is still unset, allocates the slot table, settles the number of
// file handles and marks the engine started; later calls of it do nothing. Limits on slots and
// fields therefore belong before the start, since the table is not resized afterwards. The
// remaining functions turn codes into messages, map language drivers to code pages, validate
// handles and convert small texts and numbers.
constexpr char kUnexpected[] = "Unexpected Application Error";
constexpr char kHandlesText[] = "Couldn't allocate enough Windows file handles.";

// Does not return: after the message box it throws EngineStop, so the code after a call may rely
// on the failed condition being over.
[[noreturn]] void Fatal(const std::string& what) {
    ui::MsgBox(std::string(kUnexpected) + "\r\n" + what, ui::vbOKOnly + ui::vbExclamation, "Internal Error");
    throw EngineStop(what);
}

// The platform's grant of file handles: what is asked, up to the process's open-file limit.
int64_t SetHandleCount(const Engine& db, int64_t asked) {
    // Starting from the number asked means that an unlimited or unreadable process limit grants
    // the request in full. Asked for 40 under a limit of 256 it gives 40, under a limit of 20 it
    // gives 20.
    int64_t limit = asked;
    if (db.Machine.OpenFileLimit) {
        limit = *db.Machine.OpenFileLimit;
    } else {
        rlimit rl{};
        if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            limit = static_cast<int64_t>(rl.rlim_cur);
    }
    return std::min(asked, limit);
}

std::string ShortDatePattern(const Engine& db) {
    // A pattern set on the engine's Machine comes before the system locale, just as OpenFileLimit
    // comes before the process limit.
    if (db.Machine.ShortDatePattern) return *db.Machine.ShortDatePattern;
    return QLocale::system().dateFormat(QLocale::ShortFormat).toStdString();
}

// Keeps a configured 0 from being taken by DBStart as "not set" and replaced by the default of 10.
int16_t AtLeastOne(int16_t v) { return v < 1 ? int16_t(1) : v; }

struct CodeText {
    int code;
    const char* text;
};

// Codes not listed here get the runtime's own text in DBErrorText.
constexpr CodeText kTexts[] = {
    {0, "No errors detected"},
    {70, "Record or file locking error"},
    {100, "Internal error; no more file Handles"},
    {101, "Internal error; no more database pool storage space"},
    {102, "Invalid file name"},
    {103, "Invalid file or field type"},
    {104, "Invalid file Handle"},
    {105, "Invalid file mode for operation"},
    {106, "Invalid field name"},
    {107, "Invalid field(s) defined; none defined"},
    {108, "Invalid field(s) defined; field number too high"},
    {109, "Invalid field name; already in use"},
    {110, "Invalid field length"},
    {111, "Invalid number of decimal places"},
    {112, "Invalid record length; Record size is greater than 4096 bytes"},
    {113, "Invalid DBF record number or DBT sector number"},
    {114, "Invalid record length; doesn't match header"},
    {115, "Invalid file type; file is not a DBF"},
    {116, "Invalid field number; too high"},
    {117, "Invalid mode request"},
    {118, "Internal error; pool invalid"},
    {119, "Field Not found"},
    {120, "Invalid file type; file is not an NDX"},
    {121, "Invalid key expression; too long"},
    {122, "Key Not found"},
    {123, "End of index"},
    {124, "Invalid key name; duplicate keys not allowed"},
    {125, "Invalid key length; too long/short"},
    {132, "Quoataion mark missing from literal"},
    {133, "Invalid field or function"},
    {134, "Invalid operator"},
    {135, "Missing left parenthesis"},
    {136, "Missing right parenthesis"},
    {137, "Data type mismatch"},
    {138, "Missing function argument"},
    {139, "Expression macro corrupted"},
    {146, "Invalid date string"},
    {148, "Invalid date argument, must use YYYYMMDD format"},
    {149, "Invalid date format, must use A0 to A14"},
    {150, "Too many or no records requested for lock"},
    {152, "Unknown configuration parameter"},
    {153, "Invalid configuration definition"},
    {154, "Index lock error - file already locked or unlocked"},
    {155, "Index Corrupted"},
    {156, "Invalid Julian date in CALENDAR function"},
    {157, "Invalid Calendar date in JULIAN function"},
    {200, "Invalid cipher engine number"},
    {201, "Invalid cipher engine type"},
};

}  // namespace

void DBStart(Engine& db) {
    EngineSettings& s = db.Settings;
    if (s.Started) return;
    // Zero means "not set" and takes the default. A negative value passes this step and is raised
    // to 0 below, which for MaxDbfs ends in Fatal.
    if (s.MaxFlds == 0) s.MaxFlds = 256;
    if (s.MaxDbfs == 0) s.MaxDbfs = 10;
    if (s.MaxDbts == 0) s.MaxDbts = 10;
    if (s.MaxNdxs == 0) s.MaxNdxs = 10;
    if (s.MaxBufs == 0) s.MaxBufs = 120;
    s.MaxDbfs = std::max<int16_t>(s.MaxDbfs, 0);
    s.MaxDbts = std::max<int16_t>(s.MaxDbts, 0);
    s.MaxNdxs = std::max<int16_t>(s.MaxNdxs, 0);
    // The index buffers, memo slots and index slots are reserves that no operation reads or writes: they
    // are not allocated, so they cannot fall short.
    s.MaxFlds = std::min<int16_t>(s.MaxFlds, 256);
    // Each time memory runs out, the table is tried again with one slot fewer, so MaxDbfs ends as
    // the number really allocated.
    for (;; --s.MaxDbfs) {
        if (s.MaxDbfs <= 0) Fatal("Insufficient memory to create internal database buffers.");
        try {
            // One entry more than MaxDbfs, because handles count from 1 and OpenSlot refuses 0;
            // the field lists are sized the same way.
            std::vector<TableSlot> table(static_cast<size_t>(s.MaxDbfs) + 1);
            for (TableSlot& slot : table) slot.Fields.resize(static_cast<size_t>(std::max<int16_t>(s.MaxFlds, 0)) + 1);
            // The table is handed over only when complete; a failed attempt is released before the
            // next one and leaves db.Slots untouched.
            db.Slots = std::move(table);
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    // Added in 32 bits so that the sum can be compared with the 16-bit limit. The defaults give 10
    // + 10 + 10 = 30, which the default of 40 handles covers.
    const int32_t needed = int32_t(s.MaxNdxs) + s.MaxDbfs + s.MaxDbts;
    if (needed > INT16_MAX) Fatal(kHandlesText);  // the 16-bit sum overflows
    if (s.VbFiles < 1) s.VbFiles = 40;
    if (s.VbFiles < needed) s.VbFiles = needed;
    s.VbFiles = static_cast<int32_t>(SetHandleCount(db, s.VbFiles));
    // The grant may be lower than what was asked: with 30 needed and a process limit of 20, the
    // start fails here.
    if (s.VbFiles < needed || s.VbFiles <= 0) Fatal(kHandlesText);
    if (s.DateFormat.empty()) s.DateFormat = "A7";
    // A pattern such as "dd/MM/yyyy" sets this, "M/d/yy" does not.
    s.DayFirst = rt::UCase(rt::Trim(ShortDatePattern(db))).starts_with("D");
    // Set last, so a start that ended in Fatal is tried again by the next call.
    s.Started = true;
}

// Keys match in either case. An unknown key is ignored without an error and status is never
// touched, so the DELAY and RETRY that DBOpen sends have no effect.
void DBSetConfig(Engine& db, std::string_view key, int16_t& /*status*/, std::string_view value) {
    EngineSettings& s = db.Settings;
    const std::string k = rt::UCase(key);
    if (k == "MAXDBFS") {
        s.MaxDbfs = AtLeastOne(rt::CInt(rt::Val(value)));
    } else if (k == "MAXDBTS") {
        s.MaxDbts = AtLeastOne(rt::CInt(rt::Val(value)));
    } else if (k == "MAXNDXS") {
        s.MaxNdxs = AtLeastOne(rt::CInt(rt::Val(value)));
    } else if (k == "MAXBUFS") {
        s.MaxBufs = std::max<int16_t>(rt::CInt(rt::Val(value)), 120);
    } else if (k == "MAXFLDS") {
        const int16_t v = rt::CInt(rt::Val(value));
        // Below 1 gives 128 rather than 1, and anything above 256 is cut to 256.
        s.MaxFlds = v < 1 ? int16_t(128) : std::min<int16_t>(v, 256);
    } else if (k == "VBFILES") {
        // Uses the limits as they stand now, so those not yet set count as 0: with MaxDbfs 5 and
        // the others unset, a value of 3 becomes 5. DBStart raises the number again once its
        // defaults are in.
        const int32_t needed = int32_t(s.MaxDbfs) + s.MaxDbts + s.MaxNdxs;
        const int32_t asked = std::max(rt::CLng(rt::Val(value)), needed);
        s.VbFiles = static_cast<int32_t>(SetHandleCount(db, asked));
    } else if (k == "TEXTLIMIT") {
        (void)rt::Val(value);
    } else if (k == "CHARACTERS") {
        s.Ansi = rt::UCase(value) == "ANSI";
    } else if (k == "DATE") {
        const std::string v = rt::UCase(value);
        if (v == "DBASE") s.DateFormat = "A0";
        else if (v == "ANSI") s.DateFormat = "A11";
        else if (v == "FRENCH" || v == "BRITISH") s.DateFormat = "A12";
        else if (v == "ITALIAN") s.DateFormat = "A14";
        else if (v == "GERMAN") s.DateFormat = "A13";
        else s.DateFormat = "A7";  // AMERICAN and every other value
    }
}

std::string DBErrorText(int code) {
    std::string message;
    const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts), [&](const CodeText& t) { return t.code == code; });
    message = found != std::end(kTexts) ? found->text : rt::RuntimeError::ErrorText(code);
    return "Error " + std::to_string(code) + "\r\n" + message;
}

// Leaves the text alone and only clears the status; LockHook uses it for that.
void ZeroInt(std::string& /*text*/, int16_t& status) { status = 0; }

// Reads two bytes, low byte first, and takes a missing one as 0: the bytes 02 01 give 258, FF FF
// give -1, and an empty text gives 0.
int16_t StrToInt(std::string_view text) {
    const auto low = text.size() > 0 ? static_cast<uint8_t>(text[0]) : 0;
    const auto high = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

bool IsNumberText(std::string_view text) {
    double value;
    try {
        value = rt::Val(text);
    } catch (const rt::RuntimeError&) {
        return false;  // beyond a double: no number text
    }
    // Zero and negative values pass only if the text begins with the digit 0, which rules out "-5"
    // and also texts where Val finds no number and gives 0.
    if (value <= 0 && (text.empty() || text[0] != '0')) return false;
    // Comparing lengths shows whether Val used the whole text: "12" matches, while "12abc" has 5
    // characters against 2 and "007" has 3 against 1.
    return rt::Trim(text).size() == rt::CStr(value).size();
}

// An error during the lookup counts as "not there", so DBOpen reports such a path as file not
// found.
bool DBExists(std::string_view path) {
    try {
        return !files::Dir(path, files::DirKind::Files).empty();
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

int CodePageOfDriver(uint8_t languageDriver) {
    struct Driver { uint8_t id; int page; };
    static constexpr Driver kDrivers[] = {
        {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
        {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
        {0x14, 850},  {0x15, 437},  {0x16, 850},  {0x17, 865},   {0x18, 437},  {0x19, 437},  {0x1A, 850},
        {0x1B, 437},  {0x1C, 863},  {0x1D, 850},  {0x1F, 852},   {0x22, 852},  {0x23, 852},  {0x24, 860},
        {0x25, 850},  {0x26, 866},  {0x37, 850},  {0x40, 852},   {0x50, 874},  {0x57, 1252}, {0x58, 1252},
        {0x59, 1252}, {0x64, 852},  {0x65, 866},  {0x66, 865},   {0x67, 861},  {0x6A, 737},  {0x6B, 857},
        {0x6C, 863},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256},  {0x86, 737},  {0x87, 852},  {0x88, 857},
        {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253},
        {0xCC, 1257},
    };
    for (const Driver& d : kDrivers)
        if (d.id == languageDriver) return d.page;
    // Drivers outside the table, 0 among them, are read as code page 437.
    return 437;
}

namespace detail {

// Below the retry limit it waits once and clears the status; at the limit it returns at once and
// leaves the status as it was, so the caller can tell the two apart.
void LockHook(int16_t& status, int waitsSoFar) {
    if (waitsSoFar >= kLockRetries) return;
    rt::RegisterWait();
    std::string scratch;
    ZeroInt(scratch, status);
}

int16_t SlotCount(const Engine& db) {
    // Entry 0 is not counted. Before the start the table is empty and the count is 0, which makes
    // every handle invalid.
    return db.Slots.empty() ? int16_t(0) : static_cast<int16_t>(db.Slots.size() - 1);
}

TableSlot* OpenSlot(Engine& db, int16_t handle, int16_t& status) {
    if (handle < 1 || handle > SlotCount(db)) {
        status = status::kBadHandle;
        return nullptr;
    }
    TableSlot& slot = db.Slots[static_cast<size_t>(handle)];
    // Both tests are needed: a slot whose opening failed before the file was open keeps its file
    // number without having a file. On success the status is left unchanged.
    if (slot.FileNumber == kClosedMark || !slot.File.isOpen()) {
        status = status::kNotOpen;
        return nullptr;
    }
    return &slot;
}

std::string NumberText(double value) {
    // Infinity and NaN have no number text and are raised as an overflow error.
    if (!std::isfinite(value)) throw rt::RuntimeError(rt::err::kOverflow);
    return rt::CStr(value);
}

// Changes only a to z, byte by byte; bytes above 127 stay as they are, whatever the code page or
// locale. LowerBytes does the same the other way.
std::string UpperBytes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerBytes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace detail

}  // namespace dbase
