/*
 * Opens users' comma-separated files, checks their shape before an import, and turns their items
 * into numbers and field positions. The usual path is to open a file, which refuses databases,
 * count the fields of its first record with fieldcount, and pass that count with the highest
 * mapped position to ImportFileRefusal, which reads the file through before the run. The checks
 * read through files::ReadAgain, under a number of their own. Problems come back as text or are
 * shown in a box, and ImportNumberValue is the one number rule behind field-name detection,
 * imported values and position boxes.
 */
#include "common/delimited.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace suite {

namespace {

// Refuses the file just opened under `fileNo` when it is a database, on the open file itself.
void RefuseDatabase(files::FileTable& t, const std::string& path, int fileNo) {
    // The number is closed on both ways out by exception, a failed read and a refusal, so the
    // caller can use it again after catching the error.
    bool database = false;
    try {
        database = IsDatabaseFile(t.Handle(fileNo));
    } catch (...) {
        t.Close(fileNo);
        throw;
    }
    if (!database) return;
    t.Close(fileNo);
    throw rt::RuntimeError(rt::err::kPathFileAccess, DatabaseNotTextText(path));
}

}  // namespace

bool IsDatabaseFile(const files::FileHandle& file) {
    // The view covers just the bytes read, so an empty or very short file matches no header. The
    // lengths below are given explicitly because the first header ends in a zero byte that a plain
    // literal would lose.
    char head[16] = {};
    const size_t n = file.readAt(0, head, sizeof head);
    const std::string_view h(head, n);
    // A database's first page, a rollback journal's header, a write-ahead log's header.
    static constexpr std::string_view kDatabase("SQLite format 3\0", 16);
    static constexpr std::string_view kJournal("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    static constexpr std::string_view kLog("\x37\x7f\x06\x82", 4), kLogOther("\x37\x7f\x06\x83", 4);
    return h.starts_with(kDatabase) || h.starts_with(kJournal) || h.starts_with(kLog) || h.starts_with(kLogOther);
}

namespace {
// DatabaseNotTextText appends this ending and FieldCountFailed recognises the refusal by it, so
// both must go on using the same constant.
constexpr std::string_view kNotTextTail = " is a database, not a text file: it is not read.";
}

std::string DatabaseNotTextText(const std::string& path) {
    return path + std::string(kNotTextTail);
}

// Error 75 can have other causes, so the number alone does not decide: the description must also
// end in the database wording to be shown without the beep and the procedure's line.
void FieldCountFailed(const rt::RuntimeError& failure, const std::string& title) {
    // A database refused as text says so in its own words.
    if (failure.number() == rt::err::kPathFileAccess && failure.description().ends_with(kNotTextTail)) {
        ui::MsgBox(failure.description(), ui::vbOKOnly + ui::vbInformation, title);
        return;
    }
    ui::Beep();
    ui::MsgBox(failure.description() + "\nIn Sub numberoffields.  ERROR: " + rt::Str(failure.number()) + ")",
               ui::vbOKOnly + ui::vbInformation, title);
}

void OpenDelimited(files::FileTable& t, const std::string& path, int fileNo) {
    t.Open(path, files::Mode::Input, fileNo, kDelimitedReading);
    RefuseDatabase(t, path, fileNo);
}

void OpenDelimitedLines(files::FileTable& t, const std::string& path, int fileNo) {
    // These options differ from kDelimitedReading in the item form alone.
    t.Open(path, files::Mode::Input, fileNo,
           {.encoding = files::Encoding::UserText,
            .items = files::ItemForm::DelimitedLines,
            .unchanging = true,
            .maxLength = INT64_MAX});
    RefuseDatabase(t, path, fileNo);
}

int CountLineItems(std::string_view line, int limit) {
    // The limit must not be negative, since the cast would make it a huge count.
    return static_cast<int>(files::LineItems(line, static_cast<size_t>(limit), files::ItemForm::Delimited).size());
}

bool IsUtf16File(files::FileTable& t, int fileNo) {
    // Binary mode shows the raw bytes; the delimited reading would decode the text and drop a
    // mark.
    const files::ReadAgain again(t, fileNo, files::Mode::Binary);
    const std::string head = t.GetBytes(again.fileNo(), 1, 2);
    return head == "\xFF\xFE" || head == "\xFE\xFF";
}

int FirstRecordFields(files::FileTable& files, int fileNo) {
    const files::ReadAgain again(files, fileNo, files::Mode::Input, kDelimitedReading);
    const int n = again.fileNo();
    // Tested before the loop because the loop reads an item before it looks at any condition.
    if (files.Eof(n)) return 0;
    // Item by item, so that a record of no line ends is counted no further than the limit and never held
    // whole.
    int count = 0;
    // A pending comma means another item follows in the same record. For "a,b,c" it is set after a
    // and b and clear after c, which gives 3. A count that stops at kFieldCountLimit is refused by
    // fieldcount, so it need not be exact.
    do {
        (void)files.Input(n);
        ++count;
    } while (count < kFieldCountLimit && files.GetReadPoint(n).pendingComma);
    return count;
}

int FirstRecordFields(const std::string& path) {
    files::FileTable t;
    OpenDelimited(t, path, 1);
    return FirstRecordFields(t, 1);
}

// Success leaves `countFailed` untouched, so the caller must set it to 0 beforehand.
void fieldcount(files::FileTable& files, int fileNo, const std::string& title, int16_t& fieldCount,
                int16_t& countFailed) {
    int count = 0;
    std::optional<rt::RuntimeError> failure;
    try {
        // Asked before counting, so UTF-16 text gets its own message instead of a count made from
        // misread items.
        if (IsUtf16File(files, fileNo)) {
            ui::MsgBox(kUtf16Text, ui::vbOKOnly + ui::vbInformation, title);
            countFailed = -1;
            return;
        }
        count = FirstRecordFields(files, fileNo);
    } catch (const std::bad_alloc&) {
        failure = rt::RuntimeError(7);
    } catch (const rt::RuntimeError& e) {
        failure = e;
    }
    if (failure) {
        FieldCountFailed(*failure, title);
        countFailed = -1;
        return;
    }
    if (count >= kFieldCountLimit) {
        ui::MsgBox("Records to large or no line feed/carriage return", ui::vbOKOnly + ui::vbInformation, title);
        countFailed = -1;
        return;
    }
    // The cast cannot overflow, as the count is below 200 here.
    fieldCount = static_cast<int16_t>(count);
}

void fieldcount(const std::string& inputPath, const std::string& title, int16_t& fieldCount, int16_t& countFailed) {
    files::FileTable t;
    try {
        OpenDelimited(t, inputPath, 1);
    } catch (const std::bad_alloc&) {
        FieldCountFailed(rt::RuntimeError(7), title);
        countFailed = -1;
        return;
    } catch (const rt::RuntimeError& e) {
        FieldCountFailed(e, title);
        countFailed = -1;
        return;
    }
    // The open has succeeded, so the other overload handles and reports everything that fails from
    // here on.
    fieldcount(t, 1, title, fieldCount, countFailed);
}

// Positions 1, 4 and 7 with a field count of 5 give 4, because 7 lies beyond the record.
int16_t HighestPosition(std::span<const int16_t> positions, int16_t fieldCount) {
    int16_t highest = 0;
    for (const int16_t p : positions)
        if (p <= fieldCount && p > highest) highest = p;
    return highest;
}

// The text promises that nothing has changed, so it fits only failures met before the import
// writes.
std::string UnreadableImportFile(const rt::RuntimeError& e) {
    return "The import file cannot be read (error " + std::to_string(e.number()) + "): " + e.description() +
           "  Nothing has been changed.";
}

std::string ImportFileChanged(const std::string& changed) {
    return changed + "  Open it again to import it as it is now.  Nothing has been changed.";
}

std::optional<std::string> ImportFileRefusal(files::FileTable& files, int fileNo, int16_t fileFields,
                                             int16_t highestPosition, bool replace, bool skipFirstLine) {
    bool holdsRecord = true;
    try {
        const files::ReadAgain again(files, fileNo, files::Mode::Input, kDelimitedReading);
        const int n = again.fileNo();
        // The heading is skipped as one line, not as a run of items, and the end test keeps an
        // empty file from being read past its end.
        if (skipFirstLine && !files.Eof(n)) (void)files.LineInput(n);
        holdsRecord = !files.Eof(n);
    } catch (const std::bad_alloc&) {
        return UnreadableImportFile(rt::RuntimeError(7));
    } catch (const rt::RuntimeError& e) {
        // What the run would read cannot be read now: never waved through to the run.
        return UnreadableImportFile(e);
    }
    // Decided before the field counts are compared, so a Merge of an empty file is not refused for
    // having too few fields.
    if (!holdsRecord) {
        if (!replace) return std::nullopt;
        return "The import file holds no records.  Replacing the database with it would leave the table empty, so "
               "nothing has been changed.";
    }
    if (fileFields >= highestPosition) return RecordOutOfLine(files, fileNo, fileFields, skipFirstLine);
    // rt::Str puts a blank before the number, which is why the literals end without one: 1 field
    // with position 4 wanted reads "holds 1 field, but field 4".
    return "The first record of the import file holds" + rt::Str(fileFields) + (fileFields == 1 ? " field" : " fields") +
           ", but field" + rt::Str(highestPosition) +
           " is to be imported.  Check that the file's fields are separated by commas.  Nothing has been changed.";
}

std::optional<std::string> RecordOutOfLine(files::FileTable& files, int fileNo, int16_t fieldCount,
                                           bool skipFirstLine) {
    // The whole file is read here, before the run's question: seconds for a file of millions of lines.
    const ui::Hourglass busy;
    try {
        const files::ReadAgain again(files, fileNo, files::Mode::Input, kDelimitedReading);
        const int n = again.fileNo();
        if (skipFirstLine && !files.Eof(n)) (void)files.LineInput(n);
        // The test for a positive count is needed: with 0 the inner loop would read nothing and
        // the end of the file would never come.
        while (fieldCount > 0 && !files.Eof(n))
            for (int k = 1; k <= fieldCount; ++k) (void)files.RecordItem(n, k, fieldCount);
    } catch (const rt::RuntimeError& e) {
        // Other errors fall through to the empty result, so nothing returned does not prove that
        // the whole file was readable.
        if (e.number() == files::kRecordOutOfLine) return e.description() + "  Nothing has been changed.";
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::optional<std::string> ImportFileRefusal(const std::string& path, int16_t fileFields, int16_t highestPosition,
                                             bool replace, bool skipFirstLine) {
    files::FileTable t;
    try {
        OpenDelimited(t, path, 1);
    } catch (const rt::RuntimeError& e) {
        return UnreadableImportFile(e);
    }
    return ImportFileRefusal(t, 1, fileFields, highestPosition, replace, skipFirstLine);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits before the point: plain digits, or one to three digits followed by groups of a comma and
// three digits. Moves `i` past them and appends the digits to `digits`.
bool WholeDigits(std::string_view s, size_t& i, std::string& digits) {
    // No digits at all is accepted here so that ".5" can pass; the caller rejects a text with
    // digits on neither side of the point. After false, `i` and `digits` may be half advanced and
    // must not be used.
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) digits += s[i++];
    const size_t lead = i - start;
    if (i < s.size() && s[i] == ',') {
        if (lead == 0 || lead > 3) return false;
        while (i < s.size() && s[i] == ',') {
            // `i` stands on the comma, so the group needs i + 3 to exist: "1,25" fails here, and
            // "1,2500" fails on the next line for its fourth digit.
            if (i + 4 > s.size() || !IsDigit(s[i + 1]) || !IsDigit(s[i + 2]) || !IsDigit(s[i + 3])) return false;
            if (i + 4 < s.size() && IsDigit(s[i + 4])) return false;
            digits.append(s.substr(i + 1, 3));
            i += 4;
        }
    }
    return true;
}

}  // namespace

bool ReadsAsFieldNames(std::span<const std::string> items, std::span<const int16_t> positions,
                       std::initializer_list<size_t> targets) {
    int fed = 0;
    for (const size_t target : targets) {
        // Each target must be a valid index into `positions`, as it is not checked here.
        const int16_t p = positions[target];
        if (p < 1 || static_cast<size_t>(p) > items.size()) continue;
        const std::string text = rt::Trim(items[static_cast<size_t>(p) - 1]);
        if (text.empty()) return false;
        try {
            // With items "Code" and "Price", where the price field is fed from position 2, "Price"
            // is no number and the result is true; "9.95" there gives false.
            if (ImportNumberValue(text)) return false;
        } catch (const rt::RuntimeError&) {
            return false;  // a number beyond the amounts is a number still
        }
        ++fed;
    }
    return fed > 0;
}

std::optional<Money> ImportNumberValue(std::string_view text, NumberText form) {
    const std::string trimmed = rt::Trim(std::string(text));
    const std::string_view s = trimmed;
    size_t i = 0;
    bool negative = false;
    // The sign comes before the dollar sign: "-$5" is a number and "$-5" is not.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const bool plainText = form == NumberText::Plain;
    if (!plainText && i < s.size() && s[i] == '$') ++i;

    std::string whole;
    if (plainText) {
        while (i < s.size() && IsDigit(s[i])) whole += s[i++];
    } else if (!WholeDigits(s, i, whole)) {
        return std::nullopt;
    }
    std::string fraction;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) fraction += s[i++];
    }
    if (whole.empty() && fraction.empty()) return std::nullopt;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        if (i >= s.size() || !IsDigit(s[i])) return std::nullopt;
        while (i < s.size() && IsDigit(s[i])) {
            // Growth stops once the exponent reaches 100000, so it stays below a million and
            // cannot overflow, while the remaining digits are still consumed.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    // Anything left over, as the "a" of "12a", makes the whole text no number.
    if (i != s.size()) return std::nullopt;

    // Plain decimal text: the point moved by the exponent.
    std::string digits = whole + fraction;
    // `point` is where the decimal point falls within `digits`, and it may lie outside them.
    // "2.5e-2" gives digits 25 and point -1, built below as "0.025"; "1E3" gives digit 1 and point
    // 4, built as "1000".
    long point = static_cast<long>(whole.size()) + exponent;
    const size_t firstNonZero = digits.find_first_not_of('0');
    // Zero is settled before the size tests, so "0E999" is 0 and not an overflow.
    if (firstNonZero == std::string::npos) return Money();
    // Counts the whole-number digits without leading zeros: "1E25" has 26 and throws. This test
    // and the next also keep the zero padding below short, whatever the exponent.
    if (point - static_cast<long>(firstNonZero) > 20) throw rt::RuntimeError(rt::err::kOverflow);
    if (point < -10) return Money();  // below the fourth decimal's half
    std::string plain;
    if (point <= 0) {
        plain = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<long>(digits.size())) {
        plain = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        plain = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    std::optional<Money> value = Money::parse(plain);
    if (value && negative) value = -*value;
    return value;
}

// A text that is no number and a true 0 look alike here, so a caller that must tell them apart
// needs ImportNumberValue. An amount out of range still throws.
Money ImportNumber(std::string_view text) { return ImportNumberValue(text).value_or(Money()); }

FieldPosition PositionFromBox(std::string_view boxText) {
    FieldPosition out;
    // Blanks count towards the length, so " 5 " is emptied although it would read as 5. Each early
    // return hands back an empty text and position 0.
    if (rt::Len(std::string(boxText)) > 2) return out;
    const std::optional<Money> value = ImportNumberValue(boxText);
    if (!value) return out;
    // Rounded to a whole number, halves to the even one.
    const double whole = std::nearbyint(value->toDouble());
    // Tested after rounding: ".6" becomes 1 and is taken, ".5" goes to the even 0 and is refused.
    if (whole < 1 || whole > 99) return out;
    // The text stays as typed, so "05" remains in the box while the position is 5.
    out.text = std::string(boxText);
    out.position = static_cast<int16_t>(whole);
    return out;
}

}  // namespace suite
