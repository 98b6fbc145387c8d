// Reading records: by number, next and previous, field texts, dates, refresh mode and code pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "convert/dbase/engine.h"
#include "platform/files/handle.h"
#include "platform/files/seam.h"
#include "tests/convert/dbase/fixture.h"

namespace {

using dbftest::DbfFile;
using dbftest::EngineTest;
using dbftest::Live;

// Adds a raw read that hands back the record number as the engine leaves it, so that a test can
// see which record a relative request reached.
class RecordTest : public EngineTest {
protected:
    // The number goes to DBReadRaw by reference: 0 asks for the next record and -1 for the
    // previous one. After a successful read it is the number of the record read; after a failed
    // one it is still the request, as the -1, 4 and 0 in the test below show.
    int32_t Raw(int16_t handle, int32_t number, int16_t* status, std::string* text = nullptr) {
        std::string t;
        dbase::DBReadRaw(db, handle, *status, number, t);
        if (text) *text = t;
        return number;
    }
};

// The steps depend on one another, because next and previous count from the slot's current record.
// That starts at 0, becomes 1 and then 3, stays 3 through the failed reads of 4 and of the next
// record, and becomes 2 by the step back.
TEST_F(RecordTest, RecordNumbersNextAndPrevious) {
    const auto o = Table(dbftest::Products());
    ASSERT_EQ(o.status, 0);
    int16_t status = -1;
    EXPECT_EQ(Raw(o.handle, -1, &status), -1);
    EXPECT_EQ(status, 113) << "the record before the first, right after the open";
    EXPECT_EQ(Raw(o.handle, 0, &status), 1);
    EXPECT_EQ(status, 0) << "0 as the first read gives record 1";
    EXPECT_EQ(Raw(o.handle, 3, &status), 3);
    EXPECT_EQ(Raw(o.handle, 4, &status), 4);
    EXPECT_EQ(status, 113);
    EXPECT_EQ(db.Slots[1].CurrentRecord, 3) << "a failed read keeps the current record";
    EXPECT_EQ(Raw(o.handle, 0, &status), 0);
    EXPECT_EQ(status, 113) << "no record after the last";
    EXPECT_EQ(Raw(o.handle, -1, &status), 2);
    EXPECT_EQ(status, 0);
    // Of the negative numbers, -1 is a step back; -2 is not two steps but a bad record number.
    Raw(o.handle, -2, &status);
    EXPECT_EQ(status, 113);
    EXPECT_EQ(db.Slots[1].CurrentRecord, 2);
    // Handle 9 is within the range of the slots but has no open table, which gives 105; handle 0
    // is no handle at all, which gives 104.
    Raw(9, 1, &status);
    EXPECT_EQ(status, 105);
    Raw(0, 1, &status);
    EXPECT_EQ(status, 104);
}

// Element 0 holds the whole record as stored, with its deletion mark in front: 1 + 10 + 10 + 8 =
// 29 characters. The fields follow from element 1, so three fields give four texts. The date is
// put into display form in its own element, while element 0 keeps 19970131.
TEST_F(RecordTest, FieldTextsAsStoredWithDatesInDisplayForm) {
    const auto o = Table(dbftest::Products());
    auto r = ReadRecord(o.handle, 1);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.fieldCount, 3);
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[0], " Widget         12.5019970131");
    EXPECT_EQ(r.fields[1], "Widget    ");
    EXPECT_EQ(r.fields[2], "     12.50");
    EXPECT_EQ(r.fields[3], "01/31/97");

    r = ReadRecord(o.handle, 2);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.fields[0], "*Gadget          3.0019961225") << "a deleted record reads like any other";
    EXPECT_EQ(r.fields[3], "12/25/96");

    r = ReadRecord(o.handle, 3);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.fields[3], "        ") << "an empty date stays blank";
}

// A stored date of 8 characters is turned into display form, and a failure there ends the reading
// of the record with the status of the date conversion. Texts with a blank at either end count as
// shorter and pass through unchanged.
TEST_F(RecordTest, ABadDateFailsTheWholeRecordAndAnEmptyOneIsBlank) {
    struct Case { const char* stored; int16_t status; const char* text; } cases[] = {
        {"19970231", 146, ""}, {"19971301", 146, ""}, {"1997AB31", 146, ""}, {"19970100", 146, ""},
        {"00000000", 0, "        "},                        // many writers' empty date
        {"\0\0\0\0\0\0\0\0", 0, "        "},
        {"1997013 ", 0, "1997013 "}, {" 1997013", 0, " 1997013"},  // not 8 characters long: as it is
        {"\0\xFE\x09|1997", 138, ""},  // bytes that the date macro reads as a reference to a field it lacks
        {"1997\xFD\x31\xFF\xFF", 110, ""},  // and as a separator and closing marks: the date is "1997"
    };
    for (const auto& c : cases) {
        DbfFile f;
        f.fields = {{"CODE", 'C', 2}, {"SOLD", 'D', 8}};
        // The length 8 is given because some of the stored dates contain zero bytes, at which a
        // plain C string would end.
        f.records = {Live(std::string("AB") + std::string(c.stored, 8))};
        const auto o = Table(f, 0, "dates.dbf");
        auto r = ReadRecord(o.handle, 1);
        r.fields = {"untouched"};
        r = ReadRecord(o.handle, 1);
        EXPECT_EQ(r.status, c.status) << c.stored;
        if (c.status) {
            // On failure the count is the number of the field that failed. CODE, read before it,
            // keeps its text, while element 0, the whole record, is left empty.
            EXPECT_EQ(r.fieldCount, 2) << "the field that failed";
            ASSERT_EQ(r.fields.size(), 3u);
            EXPECT_EQ(r.fields[0], "") << c.stored;
            EXPECT_EQ(r.fields[1], "AB") << c.stored;
        } else {
            EXPECT_EQ(r.fields[2], c.text) << c.stored;
        }
        Close(o.handle);
    }
}

// The engine is called directly, with the outputs filled beforehand, since what must show is what
// a failed read leaves in them. Record 7 of 3 fails before any field is read, so even the field
// count stays 9, unlike a bad date, which fails midway.
TEST_F(RecordTest, AReadThatFailsLeavesTheFieldTextsAsTheyWere) {
    const auto o = Table(dbftest::Products());
    dbftest::Read r;
    r.fields = {"kept"};
    r.fieldCount = 9;
    r.number = 7;
    dbase::DBReadRecord(db, o.handle, r.status, r.fieldCount, r.fields, r.number);
    EXPECT_EQ(r.status, 113);
    EXPECT_EQ(r.fieldCount, 9);
    EXPECT_EQ(r.fields, std::vector<std::string>{"kept"});
}

// Files whose header counts more records than they hold: only the records that lie whole in the file are
// read; the next one is past the end (62), whether the file ends at a record's end or inside it.
TEST_F(RecordTest, OnlyRecordsWholeInTheFileAreRead) {
    // The last four values are what DBRecordsInFile must report: the whole records, whether a
    // further one is begun, and whether that one is marked deleted.
    struct Case {
        const char* what;
        std::optional<int32_t> counted;  // in the header, in place of the records written
        // A record takes 29 bytes. Cutting 10 leaves 19 bytes of record 3; cutting 29 + 10 takes
        // all of record 3 and leaves 19 bytes of record 2, whose deletion mark comes first and so
        // is still there; cutting 28 leaves one byte of record 3. The cases that cut have no end
        // mark, as it would be the first byte to go.
        size_t cutBytes;                  // taken off the end of the file
        // A lone 1A behind the last whole record is not taken for the start of a further one, even
        // when the header counts more.
        bool endOfFileMark;
        int32_t whole;
        bool cut, cutDeleted;
    } cases[] = {
        {"all there", std::nullopt, 0, true, 3, false, false},
        {"all there, without the end mark", std::nullopt, 0, false, 3, false, false},
        {"five counted, three and the end mark", 5, 0, true, 3, false, false},
        {"two billion counted", 0x7FFFFFFF, 0, false, 3, false, false},
        {"the last record cut inside", std::nullopt, 10, false, 2, true, false},
        {"the deleted second record cut inside", std::nullopt, 29 + 10, false, 1, true, true},
        {"only the first byte of record 3", std::nullopt, 28, false, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbfFile f = dbftest::Products();
        f.recordCount = c.counted;
        f.endOfFileMark = c.endOfFileMark;
        std::string bytes = f.bytes();
        bytes.resize(bytes.size() - c.cutBytes);
        testsupport::WriteBytes(dir / "short.dbf", bytes);
        const auto o = Open(dir / "short.dbf", 0);
        // A header that counts too many records does not stop the open, not even one that counts
        // two billion.
        ASSERT_EQ(o.status, 0);

        dbase::RecordsInFile inFile;
        int16_t status = -1;
        dbase::DBRecordsInFile(db, o.handle, status, inFile);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(inFile.counted, c.counted.value_or(3));
        EXPECT_EQ(inFile.whole, c.whole);
        EXPECT_EQ(inFile.cut, c.cut);
        EXPECT_EQ(inFile.cutDeleted, c.cutDeleted);

        EXPECT_EQ(ReadRecord(o.handle, c.whole).status, 0);
        const auto past = ReadRecord(o.handle, c.whole + 1);
        // 62 is for a record that the header counts but the file does not hold, 113 for one beyond
        // the count. With record 3 cut, reading 3 gives 62; with all three there, reading 4 gives
        // 113.
        EXPECT_EQ(past.status, c.whole < inFile.counted ? 62 : 113);
        EXPECT_EQ(db.Slots[static_cast<size_t>(o.handle)].CurrentRecord, c.whole) << "a failed read keeps the current record";
        // The same end must be met by stepping: 0 asks for the record after the current one, which
        // is the last whole one.
        int32_t next = 0;
        std::string text;
        dbase::DBReadRaw(db, o.handle, status, next, text);
        EXPECT_EQ(status, c.whole < inFile.counted ? 62 : 113);
        Close(o.handle);
    }
}

// A file cut short after its length was taken (another program truncating it while the conversion reads
// it): the record it no longer holds is not read, never made up of blanks where its bytes were.
TEST_F(RecordTest, ARecordCutFromTheFileWhileItIsReadIsNotRead) {
    // Cuts the file at the very offset that is about to be read, so that the read finds nothing
    // there although the length known to the engine still covers it.
    class CutAtRead : public files::seam::Watcher {
    public:
        explicit CutAtRead(std::string path) : path_(std::move(path)) {}
        int at(files::seam::Event event, const std::string& path, int64_t offset, const files::seam::Site&) override {
            // Reads at offset 0 are spared, as cutting there would empty the whole file, header
            // included.
            if (event == files::seam::Event::Read && path == path_ && offset > 0) (void)::truncate(path.c_str(), offset);
            return 0;
        }

    private:
        std::string path_;
    };
    const auto o = Table(dbftest::Products());
    ASSERT_EQ(o.status, 0);
    // The watcher compares paths as text, so it needs the resolved form; a link in the path of the
    // test directory would otherwise keep it from matching. It is set up after the open, which
    // therefore sees the full file.
    CutAtRead cut(std::filesystem::canonical(dir / "products.dbf").string());
    files::seam::Watch(&cut);
    const auto r = ReadRecord(o.handle, 2);
    // The watcher is a local object, so it is taken out before it goes out of scope, and before
    // the table is closed.
    files::seam::Watch(nullptr);
    EXPECT_EQ(r.status, 62);
    EXPECT_EQ(db.Slots[static_cast<size_t>(o.handle)].CurrentRecord, 0) << "a failed read keeps the current record";
    Close(o.handle);
}

TEST_F(RecordTest, TheHeaderOfACodePage437TableDecodesItsBytes) {
    // One stored byte, 0x82, shows which code page was chosen: it is an e with acute accent in
    // 437, a low quotation mark in Windows-1252 and a Cyrillic letter in 866.
    struct Case { uint8_t driver; const char* name; } cases[] = {
        {0x00, "Caf\u00e9      "},  // no driver named: 437
        {0x01, "Caf\u00e9      "},
        {0x57, "Caf\u201a      "},  // Windows-1252: 0x82 is a low quotation mark
        {0x26, "Caf\u0412      "},  // 866
    };
    for (const auto& c : cases) {
        DbfFile f;
        f.languageDriver = c.driver;
        f.fields = {{"NAME", 'C', 10}};
        f.records = {Live("Caf\x82      ")};
        const auto o = Table(f, 0, "cp.dbf");
        const auto r = ReadRecord(o.handle, 1);
        EXPECT_EQ(r.status, 0);
        // The driver is a uint8_t, which a stream would print as a character; the cast prints its
        // number.
        EXPECT_EQ(r.fields[1], c.name) << int(c.driver);
        Close(o.handle);
    }
}

// Mode 4 is refresh mode. There the record length stored in the header counts, not the one
// computed from the fields. With 25 the first two fields still fit, ending at byte 21, but the
// date needs bytes 21 to 28, so the read stops at field 3 with 114 and keeps the texts before it.
TEST_F(RecordTest, RefreshModeTakesTheStoredRecordLength) {
    DbfFile f = dbftest::Products();
    f.recordLength = 25;  // the fields need 29
    const auto o = Table(f, 4);
    const auto r = ReadRecord(o.handle, 1);
    EXPECT_EQ(r.status, 114);
    EXPECT_EQ(r.fieldCount, 3) << "the date field reaches past the end";
    EXPECT_EQ(r.fields[2], "     12.50");

    const auto fixed = Table(f, 0, "fixed.dbf");  // without refresh the computed length stays
    EXPECT_EQ(ReadRecord(fixed.handle, 1).status, 0);

    // A stored length that is too large fails with 118 at the read.
    f.recordLength = 4097;
    const auto big = Table(f, 4, "big.dbf");
    EXPECT_EQ(ReadRecord(big.handle, 1).status, 118);
}

// Another station appends a record and raises the count while the table is open.
POS_TEST_CHILD(AppendRecord) {
    const std::string path = args.at(0);
    auto file = files::FileHandle::Open(path, files::Access::ReadWrite, files::Share::Shared, files::Create::MustExist);
    const int64_t size = file.size();
    // The last byte of the file is the end mark. The new record of 29 bytes starts there and
    // brings its own mark behind it.
    file.writeAt(size - 1, " Doohickey       7.7519970201\x1a");  // over the end-of-file mark
    // The header holds the record count in four bytes from offset 4, low byte first. It is raised
    // after the record is written, so a reader never sees a count that promises a record not yet
    // there.
    file.writeAt(4, std::string("\x04\x00\x00\x00", 4));
    file.close();
    return 0;
}

// Two handles on one file, refreshing (4) and not (16), tell whether the count is taken anew or
// kept from the open.
TEST_F(RecordTest, RefreshModeReadsWhatAnotherProcessAppended) {
    const auto refreshing = Table(dbftest::Products(), 4);  // the default sharing denies nothing
    const auto fixed = Open(dir / "products.dbf", 16);
    ASSERT_EQ(refreshing.status, 0);
    ASSERT_EQ(fixed.status, 0);
    // Record 4 is not there yet, so the later success can come from the other process alone.
    EXPECT_EQ(ReadRecord(refreshing.handle, 4).status, 113);

    testsupport::Child child("AppendRecord", {dir / "products.dbf"});
    ASSERT_EQ(child.wait(), 0);

    EXPECT_EQ(InfoOf(refreshing.handle).recordCount, 4) << "DBInfo in refresh mode";
    const auto r = ReadRecord(refreshing.handle, 4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.fields[1], "Doohickey ");
    EXPECT_EQ(r.fields[3], "02/01/97");
    EXPECT_EQ(ReadRecord(fixed.handle, 4).status, 113) << "without refresh the count of the open stays";
}

// The sixteen date codes for 31 January 1997.
TEST_F(RecordTest, DateCodes) {
    // A15 is the code that writes the month's name; the others give it as a number. A code may be
    // in small letters, but a13 then puts blanks where A13 puts dots.
    struct Case { const char* code; const char* text; } cases[] = {
        {"A0", "19970131"},          {"A1", "01 31, 1997"},  {"A2", "Friday 01 31, 1997"}, {"A3", "Friday 01 31"},
        {"A4", "01 31"},             {"A5", "31 01, 1997"},  {"A6", "01 1997"},            {"A7", "01/31/97"},
        {"A8", "01 31, 1997"},       {"A9", "97/01/31"},     {"A10", "01-31-1997"},        {"A11", "97.01.31"},
        {"A12", "31/01/97"},         {"A13", "31.01.97"},    {"A14", "31-01-97"},          {"A15", "January 31, 1997"},
        {"a15", "January 31, 1997"}, {"a13", "31 01 97"},  // the dots only for the code in capitals
    };
    for (const auto& c : cases) {
        int16_t status = -1;
        std::string result = "untouched";
        dbase::DBMacroEval(db, status, dbase::DateMacro(0, c.code, "19970131"), 1, "", result);
        EXPECT_EQ(status, 0) << c.code;
        EXPECT_EQ(result, c.text) << c.code;
    }
    // The order of the checks shows in the status: a date that is not 8 characters long gives 110
    // even with an unknown code, and an unknown code gives 149. A failure leaves the caller's
    // result as it was.
    struct Failure { const char* code; const char* date; int16_t status; } failures[] = {
        {"A16", "19970131", 149}, {"B7", "19970131", 149}, {"A7", "1997013", 110}, {"A7", "19970132", 146},
        {"A16", "1997", 110},  // the length before the code
    };
    for (const auto& f : failures) {
        int16_t status = 0;
        std::string result = "untouched";
        dbase::DBMacroEval(db, status, dbase::DateMacro(0, f.code, f.date), 1, "", result);
        EXPECT_EQ(status, f.status) << f.code << " " << f.date;
        EXPECT_EQ(result, "untouched");
    }
}

TEST_F(RecordTest, TheDateKeywordChangesHowDateFieldsRead) {
    int16_t status = 0;
    // GERMAN selects code A13, so the date reads 31.01.97 where the default A7 gives 01/31/97.
    dbase::DBSetConfig(db, "DATE", status, "GERMAN");
    const auto o = Table(dbftest::Products());
    EXPECT_EQ(ReadRecord(o.handle, 1).fields[3], "31.01.97");
}

}  // namespace
