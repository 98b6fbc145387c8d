// dBase tables as the conversion reads them: the header, the field descriptors and every record the file
// holds whole (whatever its header counts), with their field texts decoded from the header's code page,
// and the texts of their memo fields from the memo file.
//
// Input: a first byte that picks the open's mode (its low three bits: 0, 4, 8, 12, 48, 52, 16, 60),
// whether the date code is "A15" (bit 3) or the default, and whether a memo file follows (bit 4); then
// the table file's bytes. With a memo file, two bytes (little-endian) give the table's length, the
// table's bytes follow and the rest is the memo file, laid down as both PRODUCTS.DBT and PRODUCTS.FPT.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dbase/engine.h"
#include "fuzz/support.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/strings.h"

namespace {

bool OneOf(int16_t v, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (v == a) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    constexpr int16_t kModes[] = {0, 4, 8, 12, 48, 52, 16, 60};
    const int16_t mode = kModes[data[0] & 7];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string folder = fuzzsupport::DataFolder();
    const std::string path = folder + "/products.dbf";
    std::string_view memo;
    const bool withMemo = (data[0] & 16) != 0;
    if (withMemo) {
        if (bytes.size() < 2) return 0;
        const size_t length = static_cast<uint8_t>(bytes[0]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[1])) << 8);
        bytes.remove_prefix(2);
        memo = bytes.substr(std::min(length, bytes.size()));
        bytes = bytes.substr(0, std::min(length, bytes.size()));
    }
    fuzzsupport::WriteBytes(path, bytes);
    for (const char* name : {"/products.dbt", "/products.fpt"}) {
        if (withMemo) fuzzsupport::WriteBytes(folder + name, memo);
        else std::remove((folder + name).c_str());
    }

    dbase::Engine db;
    db.Machine.ShortDatePattern = "M/d/yyyy";
    int16_t unused = 0;
    if (data[0] & 8) dbase::DBSetConfig(db, "DATE", unused, "klingon");
    int16_t handle = 0, status = -1, level = 0;
    std::string name = path;
    dbase::DBOpen(db, handle, status, name, level, mode);
    FUZZ_CHECK(OneOf(status, {0, 110, 115, 116, 6}), "an open gave " + std::to_string(status));
    FUZZ_CHECK(handle == 1, "the first open took handle " + std::to_string(handle));
    // A refusal of the file's own bytes says why; a success says nothing.
    FUZZ_CHECK(OneOf(status, {110, 115, 116}) == !db.OpenProblem.empty(), "the open's problem: " + db.OpenProblem);
    FUZZ_CHECK(rt::IsValidUtf8(db.OpenProblem), "the open's problem is not UTF-8");
    if (status == 0) {
        FUZZ_CHECK(level == 3 || level == 4, "level " + std::to_string(level));
        int16_t memo = 0, fieldCount = 0, recordLength = 0;
        int32_t count = 0;
        std::string update;
        dbase::DBInfo(db, handle, status, level, memo, count, fieldCount, recordLength, update);
        FUZZ_CHECK(status == 0, "DBInfo of an open table gave " + std::to_string(status));
        const dbase::TableSlot& slot = db.Slots[1];
        dbase::RecordsInFile inFile;
        dbase::DBRecordsInFile(db, handle, status, inFile);
        FUZZ_CHECK(status == 0, "DBRecordsInFile of an open table gave " + std::to_string(status));
        // The count is unsigned: one of 0x80000000 or more is as large as it reads.
        FUZZ_CHECK(inFile.counted == int64_t(static_cast<uint32_t>(count)) && inFile.whole >= 0 &&
                       inFile.whole <= inFile.counted && inFile.whole <= inFile.held,
                   "the records in the file do not match the header's count");
        FUZZ_CHECK(inFile.noRecordLength == (slot.Header.RecordLength == 0), "a record length of 0 not told");
        FUZZ_CHECK(!inFile.cut || inFile.whole < inFile.counted, "a cut record past the header's count");
        // As far as the engine reads: the records that lie whole in the file, then 62 (or 113 past the count).
        for (int32_t n = 1;; ++n) {
            int32_t number = n;
            int16_t fields = 0;
            std::vector<std::string> texts;
            dbase::DBReadRecord(db, handle, status, fields, texts, number);
            FUZZ_CHECK(OneOf(status, {0, 62, 110, 113, 114, 118, 138, 146, 149}), "a read gave " + std::to_string(status));
            if (status == 118) break;
            if (status == 62 || status == 113) {
                FUZZ_CHECK(n == inFile.whole + 1, "reading stopped at record " + std::to_string(n) + " of " +
                                                      std::to_string(inFile.whole) + " whole in the file");
                FUZZ_CHECK((status == 113) == (inFile.whole == inFile.counted), "the wrong refusal at the end");
                break;
            }
            FUZZ_CHECK(n <= inFile.whole, "record " + std::to_string(n) + " read past the file's whole records");
            FUZZ_CHECK(number == n, "record " + std::to_string(n) + " came back as " + std::to_string(number));
            if (status != 0) continue;
            FUZZ_CHECK(fields == slot.FieldCount && texts.size() == size_t(fields) + 1, "the field texts do not match the fields");
            FUZZ_CHECK(rt::Len(texts[0]) == slot.Header.RecordLength, "the record text is not as long as the record");
            for (int16_t f = 1; f <= fields; ++f) {
                FUZZ_CHECK(rt::IsValidUtf8(texts[size_t(f)]), "a field text is not UTF-8");
                if (slot.Fields[size_t(f)].Type != 'D')
                    FUZZ_CHECK(rt::Len(texts[size_t(f)]) == slot.Fields[size_t(f)].Length, "a field text is not as long as its field");
                if (slot.Fields[size_t(f)].Type != 'M') continue;
                std::string memoText = "untouched";
                int16_t memoStatus = -1;
                dbase::DBReadMemo(db, handle, memoStatus, f, n, memoText);
                FUZZ_CHECK(OneOf(memoStatus, {0, 53, 113}), "a memo read gave " + std::to_string(memoStatus));
                FUZZ_CHECK(memoStatus != 53 || !withMemo, "the memo file that is there was not found");
                FUZZ_CHECK(memoStatus == 0 || memoText.empty(), "a memo that could not be read gave a text");
                FUZZ_CHECK(rt::IsValidUtf8(memoText) && rt::Len(memoText) <= (1 << 20), "a memo text out of bounds");
                FUZZ_CHECK(slot.CurrentRecord == n, "a memo read moved off its record");
            }
        }
        // Next and previous from the end and the start stay within the records.
        std::string raw;
        int32_t number = 0;
        dbase::DBReadRaw(db, handle, status, number, raw);
        FUZZ_CHECK(OneOf(status, {0, 62, 113, 118}), "the next record gave " + std::to_string(status));
        number = -1;
        dbase::DBReadRaw(db, handle, status, number, raw);
        FUZZ_CHECK(OneOf(status, {0, 62, 113, 118}), "the record before gave " + std::to_string(status));
    }
    // An open that failed once its file was open has freed the slot already; else the close frees it.
    const bool wasFreed = db.Slots[1].FileNumber == dbase::kClosedMark;
    dbase::DBClose(db, handle, status, 0);
    FUZZ_CHECK(status == (wasFreed ? 105 : 0), "the close gave " + std::to_string(status));
    FUZZ_CHECK(db.Slots[1].FileNumber == dbase::kClosedMark, "the close left the slot taken");
    return 0;
}
