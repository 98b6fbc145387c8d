// The delimited files users bring to the imports: the field count of the first record, the records
// read as runs of that many items, each record read whole (quoted items over their line ends) and its
// items in memory, which are the items Input # reads, the import's checks of the file, and the number
// rules of every item.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    FUZZ_CHECK(failed != 0 || count == suite::FirstRecordFields(path), "the field count is not the first record's");
    if (failed) return 0;

    // Each record in memory, as the ASCII test and the field count read it; every item through the number
    // rule. The records' items are the items Input # reads from the file, one after the other. A file that
    // ends inside a quoted item, or holds an item beyond the bound, is refused where that item is read.
    files::FileTable t;
    // A block refused part-way leaves its file open: each block opens #1 afresh.
    auto openAfresh = [&] {
        t.CloseAll();
        suite::OpenDelimited(t, path, 1);
    };
    std::vector<std::string> fromRecords, fromInput;
    bool whole = true;
    bool read = false;    // every record read (none refused)
    bool inLine = true;   // every record holds the first record's `count` items
    Refusal(
        [&] {
            openAfresh();
            int records = 0;
            for (; !t.Eof(1) && records < 2000; ++records) {
                const std::string line = t.LineInput(1);
                const auto items = files::LineItems(line, 300, files::ItemForm::Delimited);
                FUZZ_CHECK(suite::CountLineItems(line, 300) == static_cast<int>(items.size()), "two counts of a line");
                whole = whole && items.size() < 300;
                inLine = inLine && items.size() == static_cast<size_t>(count);
                for (const files::InputItem& item : items) {
                    FUZZ_CHECK(rt::IsValidUtf8(item.text), "an item is not UTF-8");
                    Number(item.text);
                    fromRecords.push_back(files::ItemToText(item));
                }
            }
            whole = whole && records < 2000;
            t.Close(1);
            read = true;
        },
        {files::kQuoteNeverCloses, files::kItemTooLong, files::kZeroByteInText});
    if (whole && read) {
        // As many items, no more (Eof is already true before the empty item after a last comma).
        Refusal(
            [&] {
                openAfresh();
                for (size_t n = 0; n < fromRecords.size(); ++n) fromInput.push_back(t.InputText(1));
                FUZZ_CHECK(t.Eof(1), "Input # reads items the records do not hold");
                t.Close(1);
            },
            {});
        FUZZ_CHECK(fromRecords.size() == fromInput.size(), "the records hold items Input # does not read");
        for (size_t i = 0; i < fromRecords.size(); ++i)
            FUZZ_CHECK(fromRecords[i] == fromInput[i], "a record's item is not the one Input # reads");
    }

    // The import's checks read the file without a box; a Replace of a file with a record is refused only
    // for a position beyond its first record, or for a line that does not make one record (a Merge too).
    // Through the run's own open file (read again from its start) they say what they say by the file's
    // name, and leave the run's reading where it was.
    t.CloseAll();
    suite::OpenDelimited(t, path, 1);
    for (const bool replace : {false, true})
        for (const bool skip : {false, true}) {
            const auto refusal = suite::ImportFileRefusal(path, count, static_cast<int16_t>(count + 1), replace, skip);
            const auto fits = suite::ImportFileRefusal(path, count, count, replace, skip);
            // A line of fewer or more items than the first record's is refused, in a Merge as in a Replace.
            const bool outOfLine = fits && fits->starts_with("Line ") && fits->find(" of each record") != std::string::npos;
            FUZZ_CHECK(!fits || replace || outOfLine, "a Merge of a fitting file is refused");
            FUZZ_CHECK(!fits || outOfLine || refusal == fits, "a fitting file refused for its fields");
            if (!skip && whole && read && count > 0)
                FUZZ_CHECK(outOfLine == !inLine, inLine ? "records that line up refused as out of line"
                                                        : "a line of fewer or more items went through");
            FUZZ_CHECK(skip || count == 0 || refusal, "a position beyond the first record went through");
            FUZZ_CHECK(suite::ImportFileRefusal(t, 1, count, count, replace, skip) == fits,
                       "the open file's checks differ from its name's");
        }
    FUZZ_CHECK(t.GetReadPoint(1).position == 1 || t.GetReadPoint(1).position == 4, "a check moved the run's reading");
    FUZZ_CHECK(!t.IsOpen(2), "a check left its own reading open");
    t.CloseAll();
    FUZZ_CHECK(fuzzsupport::ThePrompts().boxes().empty(), "the import's checks showed a box");

    // Records as runs of `count` items: only the end of the file stops them.
    if (count > 0) {
        Refusal(
            [&] {
                openAfresh();
                for (int records = 0; !t.Eof(1) && records < 2000; ++records)
                    for (int k = 0; k < count; ++k) (void)t.InputText(1);
                t.Close(1);
            },
            {rt::err::kInputPastEnd, files::kQuoteNeverCloses, files::kItemTooLong, files::kZeroByteInText});
        t.CloseAll();
    }
    return 0;
}
