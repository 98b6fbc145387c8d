// The label program's page files (".v80" and ".plx", also the older headerless 30-up layout) over any
// bytes.
//
// Input: the first byte picks the reader (even: the 80-up editor's, odd: the 30-up editor's); the rest is
// the file.
// What must hold: the reader never throws and never changes the file; the page keeps its 80 or 30
// labels; only the 80-up reader refuses a file as not its own, and then reads nothing; a failure carries
// its error number; what a read gives (the whole page, or the labels of a file cut short), written back,
// reads again whole as the same labels.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "labels/pagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    const fuzzsupport::Split in = fuzzsupport::Choose(data, size, 2);
    const labels::Sheet sheet = in.choice == 0 ? labels::Sheet::Up80 : labels::Sheet::Up30;
    const size_t count = sheet == labels::Sheet::Up80 ? 80 : 30;
    const std::string bytes(in.rest);
    const std::string path = fuzzsupport::DataFolder() + "/page.file";
    fuzzsupport::WriteBytes(path, bytes);

    using Outcome = labels::PageFileRead::Outcome;
    LabelState st;
    fuzzsupport::OnTheFolders(st);
    std::vector<labels::PageLabel> page(3);
    labels::PageFileRead r;
    fuzzsupport::Refusal([&] { r = labels::ReadPageFile(st, path, sheet, page); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading a page file changed it");
    FUZZ_CHECK(page.size() == count, "the page lost or gained labels");
    FUZZ_CHECK(r.outcome != Outcome::NotEightySheet || sheet == labels::Sheet::Up80,
               "the 30-up reader refused a file as not its own");
    if (r.outcome == Outcome::NotEightySheet || r.outcome == Outcome::Failed) {
        bool blank = true;
        for (const labels::PageLabel& l : page)
            blank = blank && l.Code.empty() && l.ReadableText.empty() && l.TopLine.empty() && l.Price.empty();
        FUZZ_CHECK(r.outcome == Outcome::Failed || blank, "a refused file left labels");
        FUZZ_CHECK(r.outcome != Outcome::Failed || r.errorNumber != 0, "a failure without its number");
        return 0;
    }
    if (sheet == labels::Sheet::Up30) {
        for (labels::PageLabel& l : page) FUZZ_CHECK(l.Price.empty(), "a 30-up label with a price");
    }

    // Written back with the usual header, the labels read again whole.
    LabelState out;
    fuzzsupport::OnTheFolders(out);
    out.BarCodeName = "Code 3 of 9";
    const std::string again = fuzzsupport::DataFolder() + "/again.file";
    fuzzsupport::Refusal([&] { labels::WritePageFile(out, again, sheet, page); }, {});
    std::vector<labels::PageLabel> reread;
    labels::PageFileRead r2;
    fuzzsupport::Refusal([&] { r2 = labels::ReadPageFile(out, again, sheet, reread); }, {});
    FUZZ_CHECK(r2.outcome == Outcome::Read, "a page written back does not read whole");
    for (size_t i = 0; i < count; ++i) {
        const labels::PageLabel& a = page[i];
        const labels::PageLabel& b = reread[i];
        FUZZ_CHECK(a.Code == b.Code && a.ReadableText == b.ReadableText && a.TopLine == b.TopLine && a.Price == b.Price,
                   "a label written back reads as another");
    }
    return 0;
}
