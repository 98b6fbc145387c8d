#include "labels/pagefile.h"

#include "common/damagedfile.h"
#include "common/delimited.h"
#include "platform/files/filetable.h"
#include "platform/files/reading.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"

namespace labels {
namespace {

constexpr int kPageFileNo = 1;

// Whether a value goes into a line of Windows-1252 text as it is and comes back from it the same: no line
// break or other control character (a tab is text), and every character one of the code page's.
bool Plain(const std::string& value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
    return rt::FromAnsi(rt::ToAnsi(value)) == value;
}

// A value as one line of printable ASCII: every byte of its text that is "%", a control character or not
// ASCII as "%" and its two hexadecimal digits.
std::string Coded(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c < 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A coded line back into its value. A "%" without its two digits is no value: 13, naming the line.
std::string Decoded(const std::string& line, int64_t lineNumber) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        const int high = i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(line[i + 2]) : -1;
        if (low < 0)
            throw rt::RuntimeError(rt::err::kTypeMismatch,
                                   "Line " + std::to_string(lineNumber) +
                                       " of the page holds a \"%\" that two hexadecimal digits do not follow: the "
                                       "page is damaged there");
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The name of a label's value in a message.
const char* const kValueNames[] = {"bar code", "readable text", "top line", "price"};

// A page's values in the order they are written, label by label.
std::vector<const std::string*> ValuesOf(const std::vector<PageLabel>& labels, bool up80) {
    std::vector<const std::string*> values;
    for (const PageLabel& l : labels) {
        values.push_back(&l.Code);
        values.push_back(&l.ReadableText);
        values.push_back(&l.TopLine);
        if (up80) values.push_back(&l.Price);
    }
    return values;
}

}  // namespace

PageFileRead ReadPageFile(LabelState& st, const std::string& path, Sheet sheet, std::vector<PageLabel>& labels) {
    const SheetLayout& layout = LayoutOf(sheet);
    labels.assign(static_cast<size_t>(layout.labels), PageLabel{});
    LabelSettingsRecord& s = st.LabelSettings;
    files::FileTable t;
    const int n = kPageFileNo;
    PageFileRead r;
    // A database (the store's own file, or a copy of it) is no page: its rows would become labels, and the
    // page's name for the next Save.
    const auto openPage = [&] {
        t.Open(path, files::Mode::Input, n);
        if (suite::IsDatabaseFile(t.Handle(n)))
            throw rt::RuntimeError(rt::err::kPathFileAccess, suite::DatabaseNotTextText(path));
    };
    // The lines of the labels, each a value as it was written: a coded page's with its codes read.
    bool coded = false;
    int64_t lineNumber = 0;
    const auto value = [&] {
        std::string line = t.LineInput(n);
        ++lineNumber;
        return coded ? Decoded(line, lineNumber) : line;
    };
    try {
        if (sheet == Sheet::Up80) {
            // The header is judged and the labels read in one open: what was judged is what is read.
            openPage();
            const std::string first = t.InputText(n);
            coded = first == kHeader80Coded;
            if (first != kHeader80 && !coded) {
                t.Close(n);
                r.outcome = PageFileRead::Outcome::NotEightySheet;
                return r;
            }
            s.BarCodeSize = t.InputInt16(n);
            s.BarCodeType = t.InputInt16(n);
            lineNumber = 3;
            for (PageLabel& l : labels) {
                l.Code = value();
                l.ReadableText = value();
                l.TopLine = value();
                l.Price = value();
            }
        } else {
            openPage();
            const std::string first = t.InputText(n);
            coded = first == kHeader30Coded;
            const bool current = first == kHeader30 || coded;
            st.BarCodeName = current ? t.InputText(n) : first;
            s.BarCodeSize = t.InputInt16(n);
            s.BarCodeType = t.InputInt16(n);
            lineNumber = 4;
            for (PageLabel& l : labels) {
                if (current) {
                    l.Code = value();
                    l.ReadableText = value();
                    l.TopLine = value();
                } else {
                    l.Code = t.InputText(n);
                    l.ReadableText = t.InputText(n);
                    l.TopLine = t.InputText(n);
                }
            }
        }
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        if (e.number() == rt::err::kInputPastEnd) {
            r.outcome = PageFileRead::Outcome::CutShort;
        } else {
            r.outcome = PageFileRead::Outcome::Failed;
            r.errorNumber = e.number();
            r.errorDescription = e.description();
        }
    }
    return r;
}

void WritePageFile(const LabelState& st, const std::string& path, Sheet sheet, const std::vector<PageLabel>& labels) {
    const LabelSettingsRecord& s = st.LabelSettings;
    const bool up80 = sheet == Sheet::Up80;
    const std::vector<const std::string*> values = ValuesOf(labels, up80);
    bool coded = false;
    for (const std::string* v : values) coded = coded || !Plain(*v);
    // Every line within what the reader reads, and the whole page: else nothing is written.
    const size_t perLabel = up80 ? 4 : 3;
    const auto number = [](int16_t v) { return static_cast<int64_t>(std::to_string(v).size()) + (v < 0 ? 1 : 2) + 2; };
    const std::string header = up80 ? (coded ? kHeader80Coded : kHeader80) : (coded ? kHeader30Coded : kHeader30);
    int64_t length = static_cast<int64_t>(header.size()) + 2 +
                     number(s.BarCodeSize) + number(s.BarCodeType) +
                     (up80 ? 0 : static_cast<int64_t>(rt::ToAnsi(st.BarCodeName).size()) + 2);
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t bytes = coded ? Coded(*values[i]).size() : rt::ToAnsi(*values[i]).size();
        if (bytes > files::kItemLengthLimit)
            throw rt::RuntimeError(files::kItemTooLong,
                                   std::string("The ") + kValueNames[i % perLabel] + " of label " +
                                       std::to_string(i / perLabel + 1) + " takes " + files::ThousandsText(static_cast<int64_t>(bytes)) +
                                       " bytes, more than the " + files::ThousandsText(static_cast<int64_t>(files::kItemLengthLimit)) +
                                       " a label page holds for one value: the page was not saved");
        length += static_cast<int64_t>(bytes) + 2;
    }
    if (length > files::kWholeFileLimit)
        throw rt::RuntimeError(files::kFileTooLarge, "The labels of the page take " + files::ThousandsText(length) +
                                                         " bytes, more than the " + files::ThousandsText(files::kWholeFileLimit) +
                                                         " a label page holds: the page was not saved");
    files::FileTable t;
    const int n = kPageFileNo;
    files::OpenOptions o;
    o.replaceWhole = true;
    try {
        t.Open(path, files::Mode::Output, n, o);
        t.Print(n, {header});
        if (!up80) t.Print(n, {st.BarCodeName});
        t.Print(n, {s.BarCodeSize});
        t.Print(n, {s.BarCodeType});
        for (const std::string* v : values) t.Print(n, {coded ? Coded(*v) : *v});
        t.Close(n);
    } catch (const rt::RuntimeError&) {
        // What was written goes; a file that existed keeps what it had.
        if (t.IsOpen(n)) t.Abandon(n);
        throw;
    }
}

}  // namespace labels
