// Sequential files as the settings readers take them: Input # into each kind of variable and Line
// Input #, over any bytes.
//
// Input: a first byte n, then n % 8 + 1 bytes that give the kinds read in turn (text, 16-bit, 32-bit,
// money, double, single, date, boolean, a whole line), then the file's bytes. The reads go round the
// plan until the end of the file or the first refusal, as a reader stops at its first failure.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "platform/files/filetable.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace {

using fuzzsupport::Refusal;

// Reads one item of the kind; false at the end of the file or at a refusal.
bool ReadOne(files::FileTable& t, unsigned kind) {
    constexpr int n = 1;
    const auto refused = Refusal(
        [&] {
            switch (kind % 9) {
            case 0: {
                const std::string s = t.InputText(n);
                FUZZ_CHECK(rt::IsValidUtf8(s), "an item's text is not UTF-8");
                break;
            }
            case 1: (void)t.InputInt16(n); break;
            case 2: (void)t.InputInt32(n); break;
            case 3: (void)t.InputMoney(n); break;
            case 4: {
                const double d = t.InputDouble(n);
                FUZZ_CHECK(std::isfinite(d), "a double read is no number");
                break;
            }
            case 5: {
                const float f = t.InputSingle(n);
                FUZZ_CHECK(std::isfinite(f), "a single read is beyond a single's range");
                break;
            }
            case 6: {
                const rt::Date d = t.InputDate(n);
                FUZZ_CHECK(fuzzsupport::InCalendar(d), "a date read outside the calendar: " + std::to_string(d.serial));
                break;
            }
            case 7: (void)t.InputBool(n); break;
            default: {
                const std::string line = t.LineInput(n);
                FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line holds its line end");
                break;
            }
            }
        },
        {rt::err::kInputPastEnd, rt::err::kTypeMismatch, rt::err::kOverflow});
    return !refused;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t planLength = data[0] % 8 + 1;
    if (size < 1 + planLength) return 0;
    const uint8_t* plan = data + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + planLength, size - 1 - planLength);

    const std::string path = fuzzsupport::DataFolder() + "/items.tvy";
    fuzzsupport::WriteBytes(path, bytes);
    files::FileTable t;
    t.Open(path, files::Mode::Input, 1, {.share = files::Share::Exclusive});
    for (size_t i = 0; i < 100000; ++i) {
        if (!ReadOne(t, plan[i % planLength])) break;
        if (t.Eof(1)) break;
    }
    t.Close(1);
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading changed the file");
    return 0;
}
