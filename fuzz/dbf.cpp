// dBase tables as the conversion reads them: the header, the field descriptors and every record the file
// holds whole (whatever its header counts), with their field texts decoded from the header's code page.
//
// Input: a first byte that picks the open's mode (its low three bits: 0, 4, 8, 12, 3, 52, 16, 60), and
// whether the date code is "A15" (bit 3) or the default; then the table file's bytes.
#include <algorithm>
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
    constexpr int16_t kModes[] = {0, 4, 8, 12, 3, 52, 16, 60};
    const int16_t mode = kModes[data[0] & 7];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = fuzzsupport::DataFolder() + "/products.dbf";
    fuzzsupport::WriteBytes(path, bytes);

    dbase::Engine db;
    db.Machine.ShortDatePattern = "M/d/yyyy";
    int16_t unused = 0;
    if (data[0] & 8) dbase::DBSetConfig(db, "DATE", unused, "klingon");
    int16_t handle = 0, status = -1, level = 0;
    std::string name = path;
    dbase::DBOpen(db, handle, status, name, level, mode);
    FUZZ_CHECK(OneOf(status, {0, 110, 115, 116, 6}), "an open gave " + std::to_string(status));
    FUZZ_CHECK(handle == 1, "the first open took handle " + std::to_string(handle));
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
        FUZZ_CHECK(inFile.counted == std::max(count, 0) && inFile.whole >= 0 && inFile.whole <= inFile.counted,
                   "the records in the file do not match the header's count");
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
