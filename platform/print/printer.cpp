#include "platform/print/printer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/runtime/errors.h"

namespace prn {
namespace {

[[noreturn]] void InvalidProperty() { throw rt::RuntimeError(380, "Invalid property value"); }

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

}  // namespace

PageArea PaperTwips(int paperSize) {
    switch (paperSize) {
        case paper::kLegal: return {12240, 20160};
        case paper::kExecutive: return {10440, 15120};
        case paper::kA4: return {11906, 16838};
        case paper::kA5: return {8391, 11906};
        case paper::kEnvelope10: return {5940, 13680};
        default: return {12240, 15840};
    }
}

Printer::Printer(std::unique_ptr<Backend> backend, PrinterInfo info)
    : info_(std::move(info)), backend_(std::move(backend)) {}

Printer::Printer(BackendFactory factory, std::vector<PrinterInfo> printers)
    : factory_(std::move(factory)), printers_(std::move(printers)) {
    if (auto def = DefaultPrinter(printers_)) {
        info_ = *def;
        if (factory_) backend_ = factory_(info_);
    }
}

Printer::~Printer() {
    // A document still open when the program ends goes out, as it would have at the program's end.
    if (open_) {
        try {
            EndDoc();
        } catch (...) {
        }
    }
}

void Printer::SetCurrent(const PrinterInfo& info) {
    if (open_) EndDoc();
    // The new printer's back end first: when it cannot be made, the current printer stays as it was.
    std::unique_ptr<Backend> backend = factory_ ? factory_(info) : nullptr;
    if (factory_ && holds_ > 0) {
        if (backend_) {
            backend_->SendHeld();
            backend_->Hold(false);
        }
        if (backend) backend->Hold(true);
    }
    info_ = info;
    if (factory_) backend_ = std::move(backend);
}

void Printer::UseDefault() {
    if (!factory_) return;  // one fixed device: it stays
    if (auto def = DefaultPrinter(printers_)) {
        SetCurrent(*def);
        return;
    }
    if (open_) EndDoc();
    if (backend_ && holds_ > 0) {
        backend_->SendHeld();
        backend_->Hold(false);
    }
    backend_.reset();
    info_ = PrinterInfo{};
}

void Printer::Hold() {
    if (holds_++ == 0 && backend_) backend_->Hold(true);
}

void Printer::SendHeld() {
    if (holds_ == 0 || !backend_) return;
    if (open_) EndDoc();
    try {
        backend_->SendHeld();
    } catch (const rt::RuntimeError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    } catch (const std::exception& e) {
        throw rt::RuntimeError(kPrinterError, std::string("Printer error: ") + e.what());
    }
}

void Printer::LetGo() noexcept {
    if (holds_ == 0) return;
    if (--holds_ == 0 && backend_) backend_->Hold(false);
}

void Printer::SendRaw(std::string_view bytes, const std::string& title) {
    if (!backend_) NoPrinter();
    backend_->SendRaw(bytes, title);
}

void Printer::SetFontSize(double size) {
    if (!(size > 0) || size > 2048) InvalidProperty();
    font_.size = size;
}

void Printer::SetCopies(int n) {
    if (n < 1 || n > 9999) InvalidProperty();
    settings_.copies = n;
}

void Printer::SetOrientation(int o) {
    if (o != kPortrait && o != kLandscape) InvalidProperty();
    settings_.orientation = o;
}

void Printer::SetScaleMode(int mode) {
    if (mode != 1) InvalidProperty();
}

double Printer::ScaleWidth() const {
    if (!backend_) return 0;
    return backend_->Area(open_ ? docSettings_ : settings_).width;
}

double Printer::ScaleHeight() const {
    if (!backend_) return 0;
    return backend_->Area(open_ ? docSettings_ : settings_).height;
}

void Printer::ResetPosition() {
    x_ = 0;
    y_ = 0;
    page_ = 1;
    pageHasOutput_ = false;
}

void Printer::AbortJob() noexcept {
    if (backend_) backend_->AbortDoc();
    open_ = false;
    ResetPosition();
}

namespace {
int g_allocationFailsAt = 0;  // for tests: the back-end step whose allocation fails (0: none)
}  // namespace

void SetAllocationFailureForTests(int step) { g_allocationFailsAt = step; }

template <typename F>
void Printer::Step(F&& f) {
    try {
        if (g_allocationFailsAt > 0 && --g_allocationFailsAt == 0) throw std::bad_alloc();
        f();
    } catch (const rt::RuntimeError&) {
        AbortJob();
        throw;
    } catch (const std::bad_alloc&) {
        AbortJob();
        throw OutOfMemory();
    } catch (const std::exception& e) {
        AbortJob();
        throw rt::RuntimeError(kPrinterError, std::string("Printer error: ") + e.what());
    }
}

void Printer::NoPrinter() const {
    // A raw queue (a receipt printer) made current where only pages are printed: nothing goes to it.
    if (!info_.deviceName.empty() && IsRawQueue(info_))
        throw rt::RuntimeError(kPrinterError, "Printer error: the printer " + info_.deviceName +
                                                  " is a receipt printer (a queue without a driver) and prints no "
                                                  "pages. Choose a page printer in " + setupPlace_ + ".");
    // Printers there are, but none is the default and none was chosen: no job goes to one nobody chose.
    if (info_.deviceName.empty() && !printers_.empty())
        throw rt::RuntimeError(kPrinterError, "Printer error: no printer is chosen and none is the default. Choose a "
                                              "printer in " + setupPlace_ + ".");
    throw rt::RuntimeError(kPrinterError, "Printer error: no printer is installed. To print into a PDF file instead, "
                                          "choose \"Print to File (PDF)\" in " + setupPlace_ + ".");
}

void Printer::EnsureDoc() {
    if (!backend_) NoPrinter();
    if (open_) return;
    docSettings_ = settings_;
    page_ = 1;
    pageHasOutput_ = false;
    Step([&] { backend_->StartDoc(docSettings_); });
    open_ = true;
}

void Printer::Print(std::string_view text, PrintEnd end) {
    auto lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        PrintSegment(lines[i], !last || end == PrintEnd::NewLine);
    }
}

void Printer::PrintSegment(std::string_view text, bool newline) {
    EnsureDoc();
    FontMeasure m = backend_->MeasureFont(font_);
    if (pageBreaks_ && y_ > 0 && y_ + m.lineHeight > ScaleHeight()) {
        Step([&] { backend_->NewPage(); });
        ++page_;
        y_ = 0;
        pageHasOutput_ = false;
    }
    double width = 0;
    if (!text.empty()) {
        TextItem item;
        item.x = x_;
        item.y = y_;
        item.text = std::string(text);
        item.font = font_;
        item.ascent = m.ascent;
        item.width = width = backend_->TextWidth(font_, text);
        item.newline = newline;
        Step([&] { backend_->DrawText(item); });
        pageHasOutput_ = true;
    }
    if (newline) {
        x_ = 0;
        y_ += m.lineHeight;
        if (text.empty()) Step([&] { backend_->Feed(y_); });
    } else {
        x_ += width;
    }
}

void Printer::Tab(int n) {
    if (n < 1) n = 1;
    FontMeasure m = backend_ ? backend_->MeasureFont(font_) : Measure(font_);
    double target = (n - 1) * m.columnWidth;
    if (x_ > target + 0.5) y_ += m.lineHeight;
    x_ = target;
}

double Printer::TextWidth(std::string_view text) const {
    double widest = 0;
    for (auto line : SplitLines(text))
        widest = std::max(widest, backend_ ? backend_->TextWidth(font_, line) : MeasureWidth(font_, line));
    return widest;
}

double Printer::TextHeight(std::string_view text) const {
    FontMeasure m = backend_ ? backend_->MeasureFont(font_) : Measure(font_);
    return m.lineHeight * static_cast<double>(SplitLines(text).size());
}

void Printer::Line(double x1, double y1, double x2, double y2, LineStyle style, std::uint32_t color) {
    EnsureDoc();
    LineItem item{x1, y1, x2, y2, style, color, drawWidth_};
    Step([&] { backend_->DrawLine(item); });
    pageHasOutput_ = true;
    x_ = x2;
    y_ = y2;
}

void Printer::PaintPicture(const QImage& picture, double x, double y, double width, double height) {
    if (picture.isNull()) throw rt::RuntimeError(481, "Invalid picture");
    EnsureDoc();
    // Resolutions are whole dots to the inch; images store them as dots to the metre.
    auto dpi = [](int dotsPerMeter) { return dotsPerMeter > 0 ? std::max(1.0, std::round(dotsPerMeter * 0.0254)) : 96.0; };
    PictureItem item;
    item.x = x;
    item.y = y;
    item.width = width >= 0 ? width : picture.width() * 1440.0 / dpi(picture.dotsPerMeterX());
    item.height = height >= 0 ? height : picture.height() * 1440.0 / dpi(picture.dotsPerMeterY());
    item.image = picture;
    Step([&] { backend_->DrawPicture(item); });
    pageHasOutput_ = true;
}

void Printer::DrawBarCode(const BarCodeItem& item) {
    EnsureDoc();
    Step([&] { backend_->DrawBarCode(item); });
    pageHasOutput_ = true;
}

void Printer::NewPage() {
    EnsureDoc();
    Step([&] { backend_->NewPage(); });
    ++page_;
    x_ = 0;
    y_ = 0;
    pageHasOutput_ = false;
}

void Printer::EndDoc() {
    if (!open_) return;
    Step([&] { backend_->EndDoc(); });
    open_ = false;
    ResetPosition();
}

void Printer::KillDoc() {
    if (!open_) return;
    AbortJob();
}

}  // namespace prn
