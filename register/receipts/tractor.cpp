#include "register/receipts/tractor.h"

#include "common/enums.h"
#include "platform/print/printer.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"
#include "register/receipts/printer.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/tapereceipt.h"

namespace {

namespace C = SysDefCell;

// The form's lines of the page handling (perforation, closing, fill and advance lines) hold one blank.
ReceiptLine BlankLine(bool counted = false) {
    ReceiptLine line;
    line.items.push_back({1, " "});
    line.counted = counted;
    return line;
}


// Continuous paper never skips perforations: cell 98 goes off in memory.
void ClearSkipOnContinuousPaper(RegisterState& st) {
    if (Cell(st, C::TractorPaper) == 3) st.Settings.Cells[static_cast<size_t>(C::TractorSkipPerf)] = 0;
}

TractorForm NewForm(const RegisterState& st) {
    return TractorForm(Cell(st, C::TractorPaper), Cell(st, C::TractorSkipPerf) != 0);
}

// The last-receipt file with the form lines: the perforation lines after the line step that reaches
// one, and the closing line and the fill at the end.
class TractorFileSink : public ReceiptFileSink {
public:
    explicit TractorFileSink(RegisterState& st) : ReceiptFileSink(st, ReceiptGroup::Printer55), form_(NewForm(st)) {}

    void Line(const ReceiptLine& line) override {
        ReceiptFileSink::Line(line);
        if (!line.counted) {
            form_.HeadingLine();
            return;
        }
        if (form_.Step()) {
            ReceiptFileSink::Line(BlankLine());
            ReceiptFileSink::Line(BlankLine());
        }
    }
    // After the footer: nothing more at a perforation; else the closing line, then the fill.
    void EndReceipt() {
        if (form_.AtPerforation()) return;
        Line(BlankLine(true));
        if (form_.AtPerforation()) return;
        const int fill = form_.FillLines(Cell(st_, C::TractorAdvance));
        for (int i = 0; i < fill; ++i) ReceiptFileSink::Line(BlankLine());
    }

private:
    TractorForm form_;
};

// The receipt printer as the printed receipt's sink: each line one print operation; the form lines as
// in the file; the job ended after every 11th line step or fill line (the flush step), the next job
// opening with a blank line.
class TractorPrinterSink : public ReceiptSink {
public:
    TractorPrinterSink(RegisterState& st, prn::Printer& printer) : st_(st), p_(printer), form_(NewForm(st)) {}

    void Line(const ReceiptLine& line) override {
        PrintReceiptLine(p_, line);
        if (!line.counted) {
            form_.HeadingLine();
            return;
        }
        if (form_.Step()) {
            PrintReceiptLine(p_, BlankLine());
            PrintReceiptLine(p_, BlankLine());
        }
        FlushStep();
    }
    void Statement(const std::function<void()>& statement) override {
        if (RetryFileStatement(st_, "  (Sub: Print55)", statement) == suite::RetryOutcome::Cancelled)
            throw CompositionCancelled{};
    }
    void ColumnHeadsDone() override {}

    void StartCopy() {
        form_ = NewForm(st_);
        flushed_ = 0;
    }
    // After the footer: at a perforation the job ends there; else the closing line, then the fill, each
    // fill line with its flush step, and the job's end.
    void EndCopy() {
        if (!form_.AtPerforation()) {
            Line(BlankLine(true));
            if (!form_.AtPerforation()) {
                const int fill = form_.FillLines(Cell(st_, C::TractorAdvance));
                for (int i = 0; i < fill; ++i) {
                    PrintReceiptLine(p_, BlankLine());
                    FlushStep();
                }
                p_.EndDoc();
                return;
            }
        }
        p_.EndDoc();
        p_.SetCurrentX(0);
    }

private:
    // The short jobs that move a tractor's paper; a PDF file takes the receipt whole.
    void FlushStep() {
        if (PrintsIntoFile(p_)) return;
        if (++flushed_ <= 10) return;
        flushed_ = 0;
        p_.EndDoc();
        PrintReceiptLine(p_, BlankLine());
        p_.SetCurrentX(0);
    }

    RegisterState& st_;
    prn::Printer& p_;
    TractorForm form_;
    int flushed_ = 0;
};

}  // namespace

bool TractorForm::Step() {
    ++counter_;
    const int length = formLength();
    if (length == 0) return false;  // continuous paper, or no known form: the counter only grows
    if (skip_) {
        if (counter_ > length - 3) {
            counter_ = 0;
            return true;
        }
    } else if (counter_ > length) {
        counter_ = 1;
    }
    return false;
}

int TractorForm::FillLines(int advance) const {
    if (paper_ == 3) return advance;
    const int length = formLength();
    return counter_ < length ? length - counter_ : 0;
}

int TractorForm::formLength() const {
    switch (paper_) {
        case 0: return 66;
        case 1: return 33;
        case 2: return 42;
        default: return 0;
    }
}

void File55(RegisterState& st, StationDevices& devices) {
    ClearSkipOnContinuousPaper(st);
    TractorFileSink sink(st);
    sink.FileReceipt(devices, [&] {
        ComposeTapeReceipt(st, sink, kFiledTractor);
        sink.EndReceipt();
    });
}

void Print55(RegisterState& st, StationDevices& devices) {
    st.ReceiptKind = Cell(st, C::TractorInvoiceDefault) != 0 && st.TenderState.ChangeDue == Money()
                         ? ReceiptKinds::Invoice
                         : ReceiptKinds::Receipt;
    ClearSkipOnContinuousPaper(st);
    try {
        prn::Printer& p = StationPrinter(devices);
        int16_t font = PrinterFontKind::Receipt;
        PrinterFont(st, devices, font);
        TractorPrinterSink sink(st, p);
        int copiesLeft = st.ReceiptCopies;
        for (;;) {
            sink.StartCopy();
            ComposeTapeReceipt(st, sink, kPrintedTractor);
            sink.EndCopy();
            if (--copiesLeft <= 0) break;
            if (Cell(st, C::TractorPause) != 0 &&
                ui::MsgBox("Print Another Receipt?", ui::vbOKCancel + ui::vbQuestion, "Mutiple Receipts") != ui::vbOK)
                break;
        }
        const int advance = Cell(st, C::TractorAdvance);
        if (Cell(st, C::TractorPaper) != 3 && advance > 0) {
            for (int i = 0; i < advance; ++i) PrintReceiptLine(p, BlankLine());
            p.EndDoc();
        }
        st.DialogExchange.DialogResult = 0;
    } catch (const CompositionCancelled&) {
        AbandonPrint(st, devices);
    } catch (const rt::RuntimeError& e) {
        AbandonPrint(st, devices, e.description());
    }
}
