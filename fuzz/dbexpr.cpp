// The dBase engine's expression macros and its arithmetic evaluator.
//
// Input: a first byte; when it is even the rest is arithmetic text for DBEvaluate, else the rest is the
// body of a macro (after the length, type, handle and count bytes, which the harness puts in front: the
// count is the first byte divided by 2) evaluated against a record of an open three-field table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/dbase/engine.h"
#include "fuzz/support.h"
#include "platform/runtime/errors.h"

namespace {

// The table the macros' field references read: C(10), N(10,2), D.
const std::string kTable = std::string(
    "\x03\x61\x01\x1f\x01\x00\x00\x00\x81\x00\x1d\x00", 12) + std::string(20, '\0') +
    std::string("NAME\0\0\0\0\0\0\0C\0\0\0\0\x0a\0", 18) + std::string(14, '\0') +
    std::string("PRICE\0\0\0\0\0\0N\0\0\0\0\x0a\x02", 18) + std::string(14, '\0') +
    std::string("SOLD\0\0\0\0\0\0\0D\0\0\0\0\x08\0", 18) + std::string(14, '\0') +
    "\r Widget         12.5019970131\x1a";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        const auto refused = fuzzsupport::Refusal(
            [&] {
                const double v = dbase::DBEvaluate(rest);
                FUZZ_CHECK(std::isfinite(v), "DBEvaluate gave no finite number");
            },
            {5, 6, 11, 13, 134, 142});
        (void)refused;
        return 0;
    }
    if (rest.size() + 5 > 0xFFFF) return 0;
    static dbase::Engine db;
    static int16_t handle = 0;
    if (handle == 0) {
        const std::string path = fuzzsupport::DataFolder() + "/macro.dbf";
        fuzzsupport::WriteBytes(path, kTable);
        int16_t status = -1, level = 0;
        std::string name = path;
        db.Machine.ShortDatePattern = "M/d/yyyy";
        dbase::DBOpen(db, handle, status, name, level, 8);
        FUZZ_CHECK(status == 0, "the macros' table did not open");
    }
    const size_t length = rest.size() + 5;
    std::string macro;
    macro += static_cast<char>(length & 0xFF);
    macro += static_cast<char>(length >> 8);
    macro += 'C';
    macro += static_cast<char>(handle);
    macro += static_cast<char>(data[0] / 2);
    macro += rest;
    int16_t status = 0;
    std::string result = "untouched";
    dbase::DBMacroEval(db, status, macro, 1, " Widget         12.5019970131", result);
    const int allowed[] = {0, 106, 110, 134, 138, 146, 149, 156, 157};
    FUZZ_CHECK(std::find(std::begin(allowed), std::end(allowed), status) != std::end(allowed),
               "a macro gave " + std::to_string(status));
    if (status != 0) FUZZ_CHECK(result == "untouched", "a failed macro set its result");
    return 0;
}
