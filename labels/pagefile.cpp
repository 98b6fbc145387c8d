#include "labels/pagefile.h"

#include "common/delimited.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"

namespace labels {
namespace {

constexpr int kPageFileNo = 1;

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
    try {
        if (sheet == Sheet::Up80) {
            // The header is judged and the labels read in one open: what was judged is what is read.
            openPage();
            const std::string first = t.InputText(n);
            if (first != kHeader80) {
                t.Close(n);
                r.outcome = PageFileRead::Outcome::NotEightySheet;
                return r;
            }
            s.BarCodeSize = t.InputInt16(n);
            s.BarCodeType = t.InputInt16(n);
            for (PageLabel& l : labels) {
                l.Code = t.LineInput(n);
                l.ReadableText = t.LineInput(n);
                l.TopLine = t.LineInput(n);
                l.Price = t.LineInput(n);
            }
        } else {
            openPage();
            const std::string first = t.InputText(n);
            const bool current = first == kHeader30;
            st.BarCodeName = current ? t.InputText(n) : first;
            s.BarCodeSize = t.InputInt16(n);
            s.BarCodeType = t.InputInt16(n);
            for (PageLabel& l : labels) {
                if (current) {
                    l.Code = t.LineInput(n);
                    l.ReadableText = t.LineInput(n);
                    l.TopLine = t.LineInput(n);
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
    files::FileTable t;
    const int n = kPageFileNo;
    files::OpenOptions o;
    o.replaceWhole = true;
    try {
        t.Open(path, files::Mode::Output, n, o);
        const bool up80 = sheet == Sheet::Up80;
        t.Print(n, {up80 ? kHeader80 : kHeader30});
        if (!up80) t.Print(n, {st.BarCodeName});
        t.Print(n, {s.BarCodeSize});
        t.Print(n, {s.BarCodeType});
        for (const PageLabel& l : labels) {
            t.Print(n, {l.Code});
            t.Print(n, {l.ReadableText});
            t.Print(n, {l.TopLine});
            if (up80) t.Print(n, {l.Price});
        }
        t.Close(n);
    } catch (const rt::RuntimeError&) {
        // What was written goes; a file that existed keeps what it had.
        if (t.IsOpen(n)) t.Abandon(n);
        throw;
    }
}

}  // namespace labels
