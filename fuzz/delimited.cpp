// The delimited files users bring to the imports: the field count of the first line, the records read
// as runs of that many items, the items of each line in memory, and the number rules of every item.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/delimited.h"
#include "fuzz/support.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/ansi.h"

namespace {

using fuzzsupport::Refusal;

void Number(const std::string& item) {
    std::optional<Money> v;
    // An overflow is the rule's refusal of a number beyond the amounts.
    Refusal([&] { v = suite::ImportNumberValue(item); }, {rt::err::kOverflow});
    if (v) {
        // A number keeps reading as itself when written plainly.
        std::optional<Money> again;
        Refusal([&] { again = suite::ImportNumberValue(v->toString()); }, {});
        FUZZ_CHECK(again && *again == *v, "a number did not read back as itself");
    }
    // The plain form (the updates' values) takes no more than the imported form, and reads the same.
    std::optional<Money> plain;
    Refusal([&] { plain = suite::ImportNumberValue(item, suite::NumberText::Plain); }, {rt::err::kOverflow});
    FUZZ_CHECK(!plain || (v && *v == *plain), "a plain number the imported form reads otherwise");
    const suite::FieldPosition p = suite::PositionFromBox(item);
    FUZZ_CHECK(p.position >= 0 && p.position <= 99, "a position outside 0 to 99");
    FUZZ_CHECK(p.position != 0 || p.text.empty(), "a box without a position keeps its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzsupport::ThePrompts().Clear();
    const std::string path = fuzzsupport::DataFolder() + "/import.txt";
    fuzzsupport::WriteBytes(path, bytes);

    int16_t count = 0, failed = 0;
    suite::fieldcount(path, "Import Utility", count, failed);
    FUZZ_CHECK(failed == 0 || failed == -1, "the count's failure flag is neither set nor clear");
    FUZZ_CHECK(failed != 0 || (count >= 0 && count < suite::kFieldCountLimit), "a field count outside 0 to 199");
    FUZZ_CHECK(failed != 0 || fuzzsupport::ThePrompts().boxes().empty(), "a successful count showed a box");
    if (failed) return 0;

    // Each line in memory, as the ASCII test reads it; every item through the number rule.
    files::FileTable t;
    Refusal(
        [&] {
            suite::OpenDelimited(t, path, 1);
            for (int lines = 0; !t.Eof(1) && lines < 2000; ++lines) {
                const std::string line = t.LineInput(1);
                const auto items = files::LineItems(line, 300, files::ItemForm::Delimited);
                FUZZ_CHECK(suite::CountLineItems(line, 300) == static_cast<int>(items.size()), "two counts of a line");
                for (const files::InputItem& item : items) {
                    FUZZ_CHECK(rt::IsValidUtf8(item.text), "an item is not UTF-8");
                    Number(item.text);
                }
            }
            t.Close(1);
        },
        {});

    // Records as runs of `count` items: only the end of the file stops them.
    if (count > 0) {
        Refusal(
            [&] {
                suite::OpenDelimited(t, path, 1);
                for (int records = 0; !t.Eof(1) && records < 2000; ++records)
                    for (int k = 0; k < count; ++k) (void)t.InputText(1);
                t.Close(1);
            },
            {rt::err::kInputPastEnd});
    }
    return 0;
}
