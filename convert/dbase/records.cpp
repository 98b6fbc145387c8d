// Records: reading by number, next or previous, splitting into field texts, and the date conversion.
#include <algorithm>
#include <cstring>

#include "convert/dbase/engine.h"
#include "convert/dbase/internal.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"

namespace dbase {

namespace {

// Reads records of an open table by number or relative to the slot's current record, cuts them
// into field texts, and measures how many records the file really holds. DBReadRecord takes the
// raw bytes from DBReadRaw, which moves CurrentRecord, then cuts them by the slot's field table
// and converts each piece from the table's code page. A filled date goes through DateMacro and
// DBMacroEval on the way, while ConvertDate checks and formats a date of eight digits. The reading
// functions start the engine if need be and then want a handle whose slot is open.
constexpr int kLongestRecord = 4096;

// The codes stand in upper case because the lookup folds only the caller's code before it
// compares.
struct DatePattern {
    const char* code;
    const char* pattern;
};

// "/" is the date separator; the month and weekday names are English.
constexpr DatePattern kDatePatterns[] = {
    {"A0", "yyyymmdd"},      {"A1", "mm dd, yyyy"}, {"A2", "dddd mm dd, yyyy"}, {"A3", "dddd mm dd"},
    {"A4", "mm dd"},         {"A5", "dd mm, yyyy"}, {"A6", "mm yyyy"},          {"A7", "mm/dd/yy"},
    {"A8", "mm dd, yyyy"},   {"A9", "yy/mm/dd"},    {"A10", "mm-dd-yyyy"},      {"A11", "yy mm dd"},
    {"A12", "dd/mm/yy"},     {"A13", "dd mm yy"},   {"A14", "dd-mm-yy"},        {"A15", "mmmm dd, yyyy"},
};

// Guards the std::stoi calls, which would throw on letters and accept a sign or leading blanks; an
// empty text does not count as digits.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string detail::ConvertDate(const Engine& db, std::string_view formatCode, std::string_view date) {
    const std::string code = formatCode.empty() ? db.Settings.DateFormat : std::string(formatCode);
    int year = 0, month = 0, day = 0;
    bool digits = true;
    if (!date.empty()) {
        const std::string d = rt::Trim(date);
        if (d.size() != 8) throw MacroFailure{status::kBadFieldLength};
        // Other characters are only noted here, so an unknown format code is reported ahead of a
        // bad date.
        digits = AllDigits(d);
        if (digits) {
            year = std::stoi(d.substr(0, 4));
            month = std::stoi(d.substr(4, 2));
            day = std::stoi(d.substr(6, 2));
        }
    } else {
        const rt::Date today = rt::Today();
        year = rt::Year(today), month = rt::Month(today), day = rt::Day(today);
    }
    const std::string upper = UpperBytes(code);
    const auto* found = std::find_if(std::begin(kDatePatterns), std::end(kDatePatterns),
                                     [&](const DatePattern& p) { return upper == p.code; });
    if (found == std::end(kDatePatterns)) throw MacroFailure{status::kBadDateFormat};
    if (!digits || year < 100 || month < 1 || month > 12 || day < 1) throw MacroFailure{status::kBadDate};
    const rt::Date value = rt::DateSerial(year, month, day);
    // A day the month does not have shows up as a changed month or day: 20230231 asks for 31
    // February, and a serial date that rolls over into March no longer matches month 2.
    if (rt::Month(value) != month || rt::Day(value) != day) throw MacroFailure{status::kBadDate};
    std::string text = rt::Format(value, found->pattern);
    // These two patterns are written with blanks, which become points at offsets 2 and 5: 5 March
    // 2024 under A13 goes from "05 03 24" to "05.03.24".
    if (code == "A11" || code == "A13") {
        if (text.size() >= 3) text[2] = '.';
        if (text.size() >= 6) text[5] = '.';
    }
    return text;
}

std::string DateMacro(int16_t handle, std::string_view formatCode, std::string_view date) {
    std::string body;
    body += '\xFE';
    body += '*';  // function code 42
    body += '\xFE';
    body += formatCode;
    body += '\xFD';
    body += date;
    body += '\xFF';
    body += '\xFF';
    // The length counts the five header bytes too, and goes out low byte first. With format A0 and
    // an eight-digit date the body is 3 + 2 + 1 + 8 + 2 = 16 bytes, so the length is 21, stored as
    // 15 00 in hex.
    const size_t length = 5 + body.size();
    std::string macro;
    macro += static_cast<char>(length & 0xFF);
    macro += static_cast<char>((length >> 8) & 0xFF);
    macro += 'C';
    macro += static_cast<char>(handle & 0xFF);
    macro += '\x01';
    return macro + body;
}

void DBReadRaw(Engine& db, int16_t handle, int16_t& status, int32_t& recordNumber, std::string& recordText) {
    try {
        if (!db.Settings.Started) DBStart(db);
        TableSlot* slot = detail::OpenSlot(db, handle, status);
        if (!slot) return;
        if (slot->Header.RecordLength <= 0) {
            status = status::kPoolInvalid;
            return;
        }
        // The fresh header brings the record length stated in the file, which may differ from the
        // sum of the field lengths set at opening, so the length is checked again below.
        if (slot->Refresh) detail::ReadHeaderAgain(*slot);
        const DbfHeader& h = slot->Header;
        int64_t target;
        // -1 asks for the previous record and 0 for the next; a newly opened table stands at 0, so
        // "next" gives record 1. The number is overwritten with the record read, so a caller
        // stepping on must set it back to 0 or -1 each time.
        if (recordNumber == -1) target = int64_t(slot->CurrentRecord) - 1;
        else if (recordNumber == 0) target = int64_t(slot->CurrentRecord) + 1;
        else target = recordNumber;
        if (target < 1 || target > int64_t(h.RecordCount)) {
            status = status::kBadRecordNumber;
            return;
        }
        if (h.RecordLength < 1 || h.RecordLength > kLongestRecord) {
            status = status::kPoolInvalid;
            return;
        }
        const auto length = static_cast<size_t>(h.RecordLength);
        // With a header of 97 bytes and records of 20, record 3 starts at 97 + 2 * 20 = 137 and
        // needs a file of at least 157 bytes. The 64-bit sum keeps large record numbers from
        // overflowing.
        const int64_t offset = int64_t(h.HeaderLength) + (target - 1) * int64_t(length);
        if (offset + int64_t(length) > detail::RetryLocked([&] { return slot->File.size(); })) {
            status = rt::err::kInputPastEnd;
            return;
        }
        // The record is prepared as blanks: what lies before the file's start (a header length below 0)
        // stays blank.
        std::string text(length, ' ');
        std::string buffer(length, '\0');
        const int64_t from = std::max<int64_t>(offset, 0);
        const auto skip = static_cast<size_t>(from - offset);
        // A record lying wholly before the file's start has nothing to read and is returned as
        // blanks.
        if (skip < length) {
            const size_t got = detail::RetryLocked([&] { return slot->File.readAt(from, buffer.data(), length - skip); });
            // A file cut short since its length was taken: the record is not there whole, and no part of it
            // is made up of blanks.
            if (got < length - skip) {
                status = rt::err::kInputPastEnd;
                return;
            }
            std::memcpy(text.data() + skip, buffer.data(), got);
        }
        // Position and results change only once the whole record is in, so a failed read leaves
        // the caller and the slot where they were.
        slot->CurrentRecord = static_cast<int32_t>(target);
        recordNumber = static_cast<int32_t>(target);
        recordText = std::move(text);
        status = 0;
    } catch (const rt::RuntimeError& e) {
        status = static_cast<int16_t>(e.number());
    }
}

void DBRecordsInFile(Engine& db, int16_t handle, int16_t& status, RecordsInFile& records) {
    try {
        if (!db.Settings.Started) DBStart(db);
        TableSlot* slot = detail::OpenSlot(db, handle, status);
        if (!slot) return;
        if (slot->Refresh) detail::ReadHeaderAgain(*slot);
        const DbfHeader& h = slot->Header;
        records = RecordsInFile{};
        records.counted = h.RecordCount;
        records.noRecordLength = h.RecordLength == 0;
        const int64_t size = detail::RetryLocked([&] { return slot->File.size(); });
        const int64_t body = size - h.HeaderLength;
        if (h.RecordLength > 0 && body > 0) {
            records.held = body / h.RecordLength;
            // Neither count is trusted alone: the header may promise more than the file holds, and
            // the file may carry bytes beyond the promised records.
            const int64_t whole = std::min<int64_t>(records.held, records.counted);
            records.whole = whole;
            const int64_t rest = body - whole * h.RecordLength;
            // With a 97-byte header, 20-byte records, 5 counted and a file of 164 bytes, the body
            // is 67: 3 whole records, a rest of 7, starting at 157. A negative header length can
            // put this start below 0, hence the test that follows.
            const int64_t start = size - rest;
            if (whole < records.counted && rest > 0 && start >= 0) {
                char mark = 0;
                const size_t got = detail::RetryLocked([&] { return slot->File.readAt(start, &mark, 1); });
                // A lone 1A byte is the end-of-file mark, not the beginning of a record.
                records.cut = got == 1 && !(rest == 1 && mark == '\x1a');
                records.cutDeleted = records.cut && mark == '*';
            }
        }
        status = 0;
    } catch (const rt::RuntimeError& e) {
        status = static_cast<int16_t>(e.number());
    }
}

void DBReadRecord(Engine& db, int16_t handle, int16_t& status, int16_t& fieldCount, std::vector<std::string>& fields,
                  int32_t& recordNumber) {
    if (!db.Settings.Started) DBStart(db);
    if (!detail::OpenSlot(db, handle, status)) return;
    std::string record;
    DBReadRaw(db, handle, status, recordNumber, record);
    if (status != 0) return;
    const TableSlot& slot = db.Slots[static_cast<size_t>(handle)];
    const int page = CodePageOfDriver(slot.Header.LanguageDriver);
    // Entry 0 takes the whole record and the fields count from 1, as in the slot's field table.
    fields.assign(static_cast<size_t>(std::max<int16_t>(slot.FieldCount, 0)) + 1, std::string());
    for (int16_t n = 1; n <= slot.FieldCount; ++n) {
        const FieldEntry& f = slot.Fields[static_cast<size_t>(n)];
        int16_t failure = 0;
        if (f.Position == 0 || f.Length == 0) failure = status::kBadFieldLength;
        else if (int64_t(record.size()) + 1 < int64_t(f.Position) + f.Length) failure = status::kRecordLengthMismatch;
        std::string value;
        if (!failure) {
            value = record.substr(static_cast<size_t>(f.Position - 1), static_cast<size_t>(f.Length));
            // Many writers leave a date empty as 00000000 or as zero bytes rather than blanks.
            if (f.Type == 'D' && (value == "00000000" || value == std::string(8, '\0'))) value = std::string(8, ' ');
            // A blank or partly blank date skips the conversion and is passed on as it stands.
            if (f.Type == 'D' && rt::Trim(value).size() == 8) {
                std::string converted;
                int16_t dateStatus = 0;
                DBMacroEval(db, dateStatus, DateMacro(handle, db.Settings.DateFormat, value), recordNumber, record, converted);
                // The date's own failures come through; any other (the date's bytes read as macro markers) is 138.
                if (dateStatus == status::kBadFieldLength || dateStatus == status::kBadDate || dateStatus == status::kBadDateFormat)
                    failure = dateStatus;
                else if (dateStatus)
                    failure = status::kMissingArgument;
                else value = std::move(converted);
            }
        }
        // The first bad field ends the reading: fieldCount names it, the earlier fields keep their
        // texts and the later ones stay empty. CurrentRecord has already moved, so a following
        // "next" goes on past this record.
        if (failure) {
            fieldCount = n;
            fields[0].clear();
            status = failure;
            return;
        }
        // Conversion comes after the cutting, because Position and Length count the file's own
        // bytes.
        fields[static_cast<size_t>(n)] = rt::FromCodePage(value, page);
    }
    fields[0] = rt::FromCodePage(record, page);
    fieldCount = slot.FieldCount;
    status = 0;
}

}  // namespace dbase
