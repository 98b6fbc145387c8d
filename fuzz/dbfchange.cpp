// A dBase table that changes while the conversion reads it: cut short, written over in place, grown, or
// saved over (another file renamed onto its name) after a given record.
//
// Input: a first byte whose low two bits pick the change (0 cut, 1 written over, 2 grown, 3 saved over); a
// byte that gives the record after which it comes (0: before the first); two bytes (little-endian) that
// give the table's length; the table's bytes; then the change's bytes (the new contents, or what is
// appended; for a cut, their count modulo the table's length + 1 is the new length).
// What must hold: nothing is thrown; every read ends in a status of the engine or the platform, never a
// crash or a hang; a record read whole is as long as the table's records and its field texts are UTF-8 and
// as long as their fields; the close frees the slot.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

void Change(int kind, const std::string& path, const std::string& table, const std::string& other) {
    switch (kind) {
        case 0: {
            const size_t length = other.size() % (table.size() + 1);
            if (::truncate(path.c_str(), static_cast<off_t>(length)) != 0) fuzzsupport::Fail("truncate failed");
            break;
        }
        case 1: {
            std::string over = table;
            std::copy_n(other.begin(), std::min(other.size(), over.size()), over.begin());
            FILE* f = std::fopen(path.c_str(), "r+b");
            if (!f) fuzzsupport::Fail("the table could not be opened to write over it");
            std::fwrite(over.data(), 1, over.size(), f);
            std::fclose(f);
            break;
        }
        case 2: {
            FILE* f = std::fopen(path.c_str(), "ab");
            if (!f) fuzzsupport::Fail("the table could not be opened to grow it");
            std::fwrite(other.data(), 1, other.size(), f);
            std::fclose(f);
            break;
        }
        default: {
            const std::string aside = path + ".new";
            fuzzsupport::WriteBytes(aside, other);
            if (std::rename(aside.c_str(), path.c_str()) != 0) fuzzsupport::Fail("the rename failed");
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    fuzzsupport::ClearDataFolder();
    const int kind = data[0] & 3;
    const int after = data[1];
    const size_t length = data[2] | (static_cast<size_t>(data[3]) << 8);
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::string table(rest.substr(0, std::min(length, rest.size())));
    const std::string other(rest.substr(std::min(length, rest.size())));
    const std::string path = fuzzsupport::DataFolder() + "/products.dbf";
    fuzzsupport::WriteBytes(path, table);

    dbase::Engine db;
    int16_t handle = 0, status = -1, level = 0;
    std::string name = path;
    dbase::DBOpen(db, handle, status, name, level, 0);
    if (status == 0) {
        const dbase::TableSlot& slot = db.Slots[1];
        if (after == 0) Change(kind, path, table, other);
        for (int32_t n = 1; n <= 100000; ++n) {
            int32_t number = n;
            int16_t fields = 0;
            std::vector<std::string> texts;
            dbase::DBReadRecord(db, handle, status, fields, texts, number);
            FUZZ_CHECK(status >= 0, "a read gave " + std::to_string(status));
            if (n == after) Change(kind, path, table, other);
            if (status == 118 || status == 62 || status == 113) break;
            if (status != 0) {
                FUZZ_CHECK(OneOf(status, {110, 114, 138, 146, 149}) || status > 200 || status < 100,
                           "a read gave " + std::to_string(status));
                if (status != 110 && status != 114 && status != 138 && status != 146 && status != 149) break;
                continue;
            }
            FUZZ_CHECK(fields == slot.FieldCount && texts.size() == size_t(fields) + 1,
                       "the field texts do not match the fields");
            FUZZ_CHECK(rt::Len(texts[0]) == slot.Header.RecordLength, "the record text is not as long as the record");
            for (int16_t f = 1; f <= fields; ++f) {
                FUZZ_CHECK(rt::IsValidUtf8(texts[size_t(f)]), "a field text is not UTF-8");
                if (slot.Fields[size_t(f)].Type != 'D' && slot.Fields[size_t(f)].Type != 'M')
                    FUZZ_CHECK(rt::Len(texts[size_t(f)]) == slot.Fields[size_t(f)].Length,
                               "a field text is not as long as its field");
            }
        }
    }
    const bool wasFreed = db.Slots[1].FileNumber == dbase::kClosedMark;
    dbase::DBClose(db, handle, status, 0);
    FUZZ_CHECK(status == (wasFreed ? 105 : 0), "the close gave " + std::to_string(status));
    return 0;
}
