#include "register/receipts/laser.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/enums.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"
#include "register/receipts/lookups.h"
#include "register/receipts/printer.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/tapereceipt.h"

namespace {

namespace C = SysDefCell;


// The page printer as the laser receipt's sink: each line one print operation, a page check after the
// lines that ask for one, and a page head on every new page.
class PageSink : public ReceiptSink {
public:
    PageSink(RegisterState& st, StationDevices& devices, prn::Printer& printer, double lineHeight)
        : st_(st), devices_(devices), p_(printer), lineHeight_(lineHeight) {}

    // A copy starts on page 1 with its items to come.
    void StartCopy() {
        page_ = 1;
        itemsDone_ = false;
        heads_.clear();
    }

    void Line(const ReceiptLine& line) override {
        if (line.itemsDone) itemsDone_ = true;
        if (line.columnHead && page_ == 1) heads_.push_back(line);
        Print(line);
        if (line.pageCheck) PageCheck();
    }
    void Statement(const std::function<void()>& statement) override {
        if (RetryFileStatement(st_, "  (Sub: Print80)", statement) == suite::RetryOutcome::Cancelled)
            throw CompositionCancelled{};
    }
    void ColumnHeadsDone() override {}  // the page check, not the heads, ends a page

private:
    void Print(const ReceiptLine& line) {
        if (line.rule && Cell(st_, C::LaserLineFormat) != 0) {
            // A solid rule across the printable area at the line's height, then a blank line.
            const double x = p_.CurrentX(), y = p_.CurrentY();
            p_.Line(x, y, p_.ScaleWidth(), y, prn::LineStyle::Line, 0);
            p_.SetCurrentX(x);
            p_.SetCurrentY(y);
            p_.Print(" ");
            return;
        }
        PrintReceiptLine(p_, line);
    }

    // A new page when less than two line heights of room are left.
    void PageCheck() {
        const double room = std::round(p_.ScaleHeight() - p_.ScaleTop() - p_.CurrentY());
        if (2 * lineHeight_ > room) NewPage();
    }

    void NewPage() {
        p_.NewPage();
        ++page_;
        PrintHeading(st_, devices_);
        for (int i = 0; i < 3; ++i) p_.Print(" ");
        p_.Print("   #" + st_.Numbering.NumberText + " -- Page: " + std::to_string(page_));
        p_.Print("   DATE: " + rt::Format(rt::Today(), "Medium Date") + "   ", prn::PrintEnd::Continue);
        p_.Tab(61);
        p_.Print("TIME: " + ReceiptMediumTime(st_.TransHeader.RecordTime));
        // The column-head block: its rule, then the heads and the rule again while items remain.
        if (heads_.empty()) return;
        Print(heads_.front());
        if (itemsDone_) {
            p_.Print(" ");
            return;
        }
        for (size_t i = 1; i < heads_.size(); ++i) Print(heads_[i]);
    }

    RegisterState& st_;
    StationDevices& devices_;
    prn::Printer& p_;
    double lineHeight_;
    int page_ = 1;
    bool itemsDone_ = false;
    std::vector<ReceiptLine> heads_;  // the first page's column-head block
};

}  // namespace

void File80(RegisterState& st, StationDevices& devices) {
    ReceiptFileSink sink(st, ReceiptGroup::Printer80);
    sink.FileReceipt(devices, [&] { ComposeTapeReceipt(st, sink, kFiledLaser); }, false);
}

void PrintHeading(RegisterState& st, StationDevices& devices) {
    prn::Printer& p = StationPrinter(devices);
    auto& cap = st.Settings.Captions;
    for (size_t c = 1; c <= 4; ++c)
        if (cap[c].empty()) cap[c] = " ";

    // A printer failure aborts the job. On a later page that job holds the pages before, so no heading
    // may be tried again: it would start a new job without them, as if the receipt had printed.
    const bool pagesBefore = p.DocumentOpen();
    auto passOnWhenJobLost = [&] {
        if (pagesBefore && !p.DocumentOpen()) throw;
    };

    bool retryStandard = true;  // a failing standard heading is printed once more, unless the logo failed
    if (Cell(st, C::LaserLogo) != 0) {
        try {
            LoadReceiptLogos(st);
            if (!st.ReceiptLogos.Picture1.isNull()) p.PaintPicture(st.ReceiptLogos.Picture1, 0, 0);
        } catch (const rt::RuntimeError&) {
            passOnWhenJobLost();
            retryStandard = false;
        }
    }
    auto font = [&](int16_t kind) { PrinterFont(st, devices, kind); };
    auto standard = [&] {
        font(PrinterFontKind::Receipt);
        for (size_t c = 1; c <= 4; ++c) {
            p.Tab(CenterColumn(cap[c], 80));
            p.Print(cap[c]);
        }
    };

    if (Cell(st, C::LaserHeadingFont) != 0) {
        try {
            font(PrinterFontKind::Heading);
            p.SetFontBold(false);
            p.Print(" ");
            for (size_t c = 1; c <= 4; ++c) {
                p.SetFontSize(c == 1 ? 16 : 12);
                p.SetFontBold(true);
                p.SetCurrentX((p.ScaleWidth() - p.TextWidth(cap[c])) / 2);
                p.Print(cap[c]);
            }
            font(PrinterFontKind::Receipt);
            p.SetFontBold(false);
        } catch (const rt::RuntimeError&) {
            passOnWhenJobLost();
            // The station prints the standard heading from now on, until the settings are read again.
            font(PrinterFontKind::Receipt);
            p.SetFontBold(false);
            st.Settings.Cells[C::LaserHeadingFont] = 0;
            standard();
        }
        return;
    }
    if (!retryStandard) return standard();
    try {
        standard();
    } catch (const rt::RuntimeError&) {
        passOnWhenJobLost();
        standard();
    }
}

void Print80(RegisterState& st, StationDevices& devices) {
    st.ReceiptKind = Cell(st, C::LaserInvoiceDefault) != 0 && st.TenderState.ChangeDue == Money()
                         ? ReceiptKinds::Invoice
                         : ReceiptKinds::Receipt;
    try {
        prn::Printer& p = StationPrinter(devices);
        int16_t receiptFont = PrinterFontKind::Receipt;
        PrinterFont(st, devices, receiptFont);
        // The line height of the page check, measured once in the receipt font that every page returns to.
        PageSink sink(st, devices, p, p.TextHeight("TH"));
        int copiesLeft = Cell(st, C::LaserCopies);
        for (;;) {
            sink.StartCopy();
            PrintHeading(st, devices);
            ComposeTapeReceipt(st, sink, kPrintedLaser);
            p.EndDoc();
            if (--copiesLeft <= 0) break;
            if (Cell(st, C::LaserPause) != 0 &&
                ui::MsgBox("Print Another Receipt?", ui::vbYesNo, "Mutiple Receipts") != ui::vbYes)
                break;
        }
        st.DialogExchange.DialogResult = 0;
    } catch (const CompositionCancelled&) {
        AbandonPrint(st, devices);
    } catch (const rt::RuntimeError& e) {
        AbandonPrint(st, devices, e.description());
    }
}
