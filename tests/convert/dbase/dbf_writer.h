// A small writer of dBase table files for the tests: every byte it lays down is set here, field by field,
// so a test's fixture shows what the file holds. Bad headers are made by overriding what the writer would
// compute (header length, record count, record length, terminator).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace dbftest {

struct Field {
    std::string name;  // up to 10 bytes; padded with zeros
    char type = 'C';
    int length = 1;    // one byte in the descriptor: 0 to 255
    int decimals = 0;
    int flags = 0;     // byte 18, Visual FoxPro's field flags (01 a hidden system field)
};

struct DbfFile {
    uint8_t version = 3;
    uint8_t year = 97, month = 1, day = 31;  // the date of last update
    uint8_t languageDriver = 0;
    std::vector<Field> fields;
    std::vector<std::string> records;      // each with its deletion mark (" " or "*") first
    std::optional<int32_t> recordCount;    // written in place of the number of records
    std::optional<int16_t> headerLength;   // in place of 32 + 32 per field + the terminator's length
    std::optional<int16_t> recordLength;   // in place of 1 + the field lengths
    std::string terminator = "\r";
    bool endOfFileMark = true;             // 0x1A after the last record

    static void Put(std::string& b, size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    std::string bytes() const {
        int sum = 1;
        for (const Field& f : fields) sum += f.length;
        std::string h(32, '\0');
        h[0] = static_cast<char>(version);
        h[1] = static_cast<char>(year);
        h[2] = static_cast<char>(month);
        h[3] = static_cast<char>(day);
        Put(h, 4, static_cast<uint32_t>(recordCount.value_or(static_cast<int32_t>(records.size()))), 4);
        Put(h, 8, static_cast<uint16_t>(headerLength.value_or(static_cast<int16_t>(32 + 32 * fields.size() + terminator.size()))), 2);
        Put(h, 10, static_cast<uint16_t>(recordLength.value_or(static_cast<int16_t>(sum))), 2);
        h[29] = static_cast<char>(languageDriver);
        std::string out = h;
        for (const Field& f : fields) {
            std::string d(32, '\0');
            d.replace(0, f.name.size(), f.name);
            d[11] = f.type;
            d[16] = static_cast<char>(f.length);
            d[17] = static_cast<char>(f.decimals);
            d[18] = static_cast<char>(f.flags);
            out += d;
        }
        out += terminator;
        for (const std::string& r : records) out += r;
        if (endOfFileMark) out += '\x1a';
        return out;
    }

    void write(const std::string& path) const { testsupport::WriteBytes(path, bytes()); }
};

// A number as `bytes` bytes, little-endian (LE) or big-endian (BE), for table and memo file headers.
inline std::string LE(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string BE(uint32_t v, int bytes) {
    std::string s = LE(v, bytes);
    return std::string(s.rbegin(), s.rend());
}

// A live record and a deleted one, from the fields' bytes run together.
inline std::string Live(const std::string& fields) { return " " + fields; }
inline std::string Deleted(const std::string& fields) { return "*" + fields; }

// The table most tests read: a name C(10), an amount N(10,2) and a date D.
inline DbfFile Products() {
    DbfFile f;
    f.fields = {{"NAME", 'C', 10}, {"PRICE", 'N', 10, 2}, {"SOLD", 'D', 8}};
    f.records = {Live("Widget         12.5019970131"), Deleted("Gadget          3.0019961225"),
                 Live("Sprocket     1234.50        ")};
    return f;
}

}  // namespace dbftest
