#include "labels/sheetprint.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace labels {
namespace {

constexpr int kCutLength = 47;

// Where a label's bars go, in twips before the offsets.
struct LabelBox {
    int left;
    double top;
    double width;
    int height;
};

LabelBox BoxOf(Sheet sheet, int i) {
    if (sheet == Sheet::Up30) {
        static constexpr std::array<int, 3> kLeft = {90, 4095, 8095};
        return {kLeft[static_cast<size_t>(i % 3)], 720.0 + 1440.0 * (i / 3), 2.4 * 1440, 720};
    }
    return {400 + 2970 * (i % 4), 760.0 + 720.0 * (i / 4), 1.6 * 1440, 290};
}

double TopLinePoints(Sheet sheet, const std::string& topLine) {
    const int64_t n = rt::Len(topLine);
    if (sheet == Sheet::Up80) return n <= 25 ? 6 : 5;
    if (n <= 27) return 10;
    if (n <= 37) return 8;
    return 6;
}

// The printer's font size as a whole number of points (a half to the even one).
double SavedSize(const prn::Printer& printer) { return std::nearbyint(printer.FontSize()); }

// One run of the sheet, from the bar-code size on. Throws what the printer or the control throws; the
// caller's AbortOnFailure aborts the job then. `saved` holds the size to set back once it was read.
void PrintOnce(const LabelState& st, prn::Printer& printer, Barcod& control, std::vector<PageLabel>& labels,
               Sheet sheet, PrintRoute route, const std::string& priceFormat, std::optional<double>& saved) {
    const double h = st.LabelSettings.HorizontalOffset;
    const double v = st.LabelSettings.VerticalOffset;
    const bool cut = route == PrintRoute::Automatic || sheet == Sheet::Up30;
    // The sheet is one page whatever the printer's printable area: a lower line past it is clipped by the
    // paper, never moved onto a sheet of its own.
    struct OnePage {
        prn::Printer& printer;
        bool was;
        ~OnePage() { printer.SetPageBreaks(was); }
    } onePage{printer, printer.PageBreaks()};
    printer.SetPageBreaks(false);
    control.SetNumber(2, st.LabelSettings.BarCodeSize);
    printer.SetScaleMode(1);
    control.SetNumber(8, printer.ScaleMode());
    if (sheet == Sheet::Up80) saved = SavedSize(printer);
    // An empty text at the corner begins the document and its page.
    printer.SetCurrentX(0);
    printer.SetCurrentY(0);
    printer.Print("");
    for (size_t i = 0; i < labels.size(); ++i) {
        PageLabel& label = labels[i];
        if (label.Code.empty()) continue;
        const LabelBox box = BoxOf(sheet, static_cast<int>(i));
        control.Caption = label.Code;
        control.SetNumber(7, h + box.left);
        control.SetNumber(9, v + box.top);
        control.SetNumber(10, box.width);
        control.SetNumber(6, box.height);
        control.Draw(printer);  // number 5
        if (sheet == Sheet::Up30) saved = SavedSize(printer);
        if (cut && rt::Len(label.TopLine) > kCutLength) label.TopLine = rt::Left(label.TopLine, kCutLength);
        const int left = control.Number(7);
        const int top = control.Number(9);
        const int height = control.Number(6);
        printer.SetFontSize(TopLinePoints(sheet, label.TopLine));
        printer.SetCurrentX(left);
        printer.SetCurrentY(top - (sheet == Sheet::Up30 ? 230 : 140));
        printer.Print(label.TopLine);
        printer.SetFontSize(*saved);
        if (sheet == Sheet::Up30) {
            printer.SetCurrentX(left);
            printer.SetCurrentY(top + height + 90);
            printer.Print(label.ReadableText);
        } else {
            printer.SetCurrentX(left);
            printer.SetCurrentY(top + height);
            printer.SetFontSize(6);
            printer.Print(label.ReadableText);
            printer.SetCurrentX(left + 1640);
            printer.SetCurrentY(top + height);
            printer.Print(label.Price.empty() ? std::string() : PricePreview(label.Price, priceFormat));
        }
    }
    if (sheet == Sheet::Up80) printer.SetFontSize(*saved);
    printer.EndDoc();
}

}  // namespace

std::string PrintErrorText(Sheet sheet, const std::string& description, int number) {
    return description + " in " + LayoutOf(sheet).printMethod + ". (ERROR: " + rt::Str(number) + ")";
}

SheetResult PrintSheet(LabelState& st, prn::Printer& printer, Barcod& control, std::vector<PageLabel>& labels,
                       Sheet sheet, PrintRoute route, const std::string& priceFormat) {
    bool any = false;
    for (const PageLabel& l : labels) any = any || !l.Code.empty();
    if (!any) {
        ui::MsgBox(kBlankPageText, route == PrintRoute::Editor ? ui::vbOKOnly : ui::vbOKOnly + ui::vbExclamation,
                   kBlankPageTitle);
        return SheetResult::Blank;
    }
    ui::SetMousePointer(ui::vbHourglass);
    for (;;) {
        std::optional<double> saved;
        try {
            prn::AbortOnFailure abort(printer);
            PrintOnce(st, printer, control, labels, sheet, route, priceFormat, saved);
            ui::SetMousePointer(ui::vbDefault);
            return SheetResult::Printed;
        } catch (const rt::RuntimeError& e) {
            // The job is aborted by now. The font size goes back where the sheet found it; a size that
            // cannot be set is left as it is.
            if (saved) {
                try {
                    printer.SetFontSize(*saved);
                } catch (const rt::RuntimeError&) {
                }
            }
            ui::SetMousePointer(ui::vbDefault);
            const std::string text = PrintErrorText(sheet, e.description(), e.number());
            if (route == PrintRoute::Editor) {
                ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, kPrintErrorTitle);
                return SheetResult::Failed;
            }
            if (ui::MsgBox(text, ui::vbRetryCancel, kPrintErrorTitle) != ui::vbRetry) return SheetResult::Failed;
            // Retry: the aborted job is gone, so the whole sheet goes again as a new job.
            ui::SetMousePointer(ui::vbHourglass);
        }
    }
}

}  // namespace labels
