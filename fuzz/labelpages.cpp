// The label program's page files (".v80" and ".plx", also the older headerless 30-up layout and the coded
// form of a page whose values hold line breaks or characters Windows-1252 lacks) over any bytes, and the
// page's writer over any values.
//
// Input: the first byte picks the sheet (even: the 80-up editor's, odd: the 30-up editor's) and what the
// rest is: a file for the reader (first byte 0 or 1 modulo 4), or the values a window box or the database
// hands the writer (2 or 3 modulo 4), separated by the byte 1E, that fill the labels' fields in the order
// they are written (code, readable text, top line and, on 80-up sheets, price of each label).
// What must hold: the reader never throws and never changes the file; the page keeps its 80 or 30
// labels; only the 80-up reader refuses a file as not its own, and then reads nothing; a failure carries
// its error number; what a read gives (the whole page, or the labels of a file cut short), written back,
// reads again whole as the same labels. The writer either refuses a page longer than the reader reads
// before anything is written, or writes one that reads back whole with every value equal, in the form
// stored pages have when every value is a plain ASCII text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "labels/pagefile.h"
#include "platform/files/filetable.h"
#include "platform/files/reading.h"

namespace {

using Outcome = labels::PageFileRead::Outcome;

void ExpectSame(const std::vector<labels::PageLabel>& a, const std::vector<labels::PageLabel>& b, const char* what) {
    FUZZ_CHECK(a.size() == b.size(), what);
    for (size_t i = 0; i < a.size(); ++i)
        FUZZ_CHECK(a[i].Code == b[i].Code && a[i].ReadableText == b[i].ReadableText && a[i].TopLine == b[i].TopLine &&
                       a[i].Price == b[i].Price,
                   what);
}

// Writes `page` and reads it again: refused whole, or read back equal. True when it was written.
bool WrittenAndReadBack(labels::Sheet sheet, const std::vector<labels::PageLabel>& page, const std::string& path) {
    LabelState out;
    fuzzsupport::OnTheFolders(out);
    out.BarCodeName = "Code 3 of 9";
    const std::string before = "before";
    fuzzsupport::WriteBytes(path, before);
    if (fuzzsupport::Refusal([&] { labels::WritePageFile(out, path, sheet, page); },
                             {files::kItemTooLong, files::kFileTooLarge})) {
        FUZZ_CHECK(fuzzsupport::ReadBytes(path) == before, "a refused page changed the file");
        return false;
    }
    std::vector<labels::PageLabel> reread;
    labels::PageFileRead r;
    fuzzsupport::Refusal([&] { r = labels::ReadPageFile(out, path, sheet, reread); }, {});
    FUZZ_CHECK(r.outcome == Outcome::Read, "a page written does not read whole");
    ExpectSame(reread, page, "a value written reads back as another, or moved");
    return true;
}

void FromValues(labels::Sheet sheet, std::string_view rest) {
    const size_t count = sheet == labels::Sheet::Up80 ? 80 : 30;
    std::vector<labels::PageLabel> page(count);
    std::vector<std::string*> fields;
    for (labels::PageLabel& l : page) {
        fields.insert(fields.end(), {&l.Code, &l.ReadableText, &l.TopLine});
        if (sheet == labels::Sheet::Up80) fields.push_back(&l.Price);
    }
    bool ascii = true;
    size_t field = 0;
    for (const char c : rest) {
        if (c == '\x1e') {
            if (++field == fields.size()) break;
            continue;
        }
        ascii = ascii && ((c >= 0x20 && c < 0x7F) || c == '\t');
        *fields[field] += c;
    }
    const std::string path = fuzzsupport::DataFolder() + "/written.file";
    if (!WrittenAndReadBack(sheet, page, path)) return;
    const std::string plain = sheet == labels::Sheet::Up80 ? "80plxfile\r\n" : "newplxfile\r\n";
    if (ascii) FUZZ_CHECK(fuzzsupport::ReadBytes(path).rfind(plain, 0) == 0, "a page of plain values lost its stored form");
}

void FromFile(labels::Sheet sheet, std::string_view rest) {
    const size_t count = sheet == labels::Sheet::Up80 ? 80 : 30;
    const std::string bytes(rest);
    const std::string path = fuzzsupport::DataFolder() + "/page.file";
    fuzzsupport::WriteBytes(path, bytes);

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
        return;
    }
    if (sheet == labels::Sheet::Up30) {
        for (labels::PageLabel& l : page) FUZZ_CHECK(l.Price.empty(), "a 30-up label with a price");
    }
    // Written back with the usual header, the labels read again whole (or the page is refused whole: the
    // codes of values full of control characters take three bytes for one).
    WrittenAndReadBack(sheet, page, fuzzsupport::DataFolder() + "/again.file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    const fuzzsupport::Split in = fuzzsupport::Choose(data, size, 4);
    const labels::Sheet sheet = in.choice % 2 == 0 ? labels::Sheet::Up80 : labels::Sheet::Up30;
    if (in.choice < 2) FromFile(sheet, in.rest);
    else FromValues(sheet, in.rest);
    return 0;
}
