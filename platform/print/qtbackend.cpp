#include "platform/print/qtbackend.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/receiptdriver.h"
#include "platform/runtime/errors.h"

namespace prn {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw rt::RuntimeError(kPrinterError, "Printer error: " + what); }

QPageSize::PageSizeId PageId(int paperSize) {
    switch (paperSize) {
        case paper::kLegal: return QPageSize::Legal;
        case paper::kExecutive: return QPageSize::Executive;
        case paper::kA4: return QPageSize::A4;
        case paper::kA5: return QPageSize::A5;
        case paper::kEnvelope10: return QPageSize::Envelope10;
        default: return QPageSize::Letter;
    }
}

QColor ColorOf(std::uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

}  // namespace

QtBackend::QtBackend(std::string queue, std::string pdfPath, PdfJobs jobs)
    : queue_(std::move(queue)), pdfPath_(std::move(pdfPath)), pdfJobs_(jobs) {}

QtBackend::~QtBackend() { AbortDoc(); }

std::unique_ptr<QtBackend> QtBackend::ForQueue(const std::string& queue) {
    return std::unique_ptr<QtBackend>(new QtBackend(queue, "", PdfJobs::Replace));
}

std::unique_ptr<QtBackend> QtBackend::ForPdf(const std::string& path, PdfJobs jobs) {
    return std::unique_ptr<QtBackend>(new QtBackend("", path, jobs));
}

std::unique_ptr<Backend> QueueBackend(const PrinterInfo& info) {
    if (!info.outputFile.empty())
        return QtBackend::ForPdf(info.outputFile, info.replaceOutputFile ? PdfJobs::Number : PdfJobs::Keep);
    return QtBackend::ForQueue(info.QueueName());
}

std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<Printer>(QueueBackend, InstalledPrinters()); }

std::unique_ptr<Printer> MakeSystemPrinter(const dev::DeviceMap& map) {
    return std::make_unique<Printer>(ReceiptOrOther(std::make_shared<SystemRawSink>(), QueueBackend), InstalledPrinters(map));
}

void QtBackend::Configure(QPrinter& printer, const JobSettings& settings) const {
    if (!pdfPath_.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(QString::fromStdString(queue_));
    }
    printer.setFullPage(false);
    printer.setPageSize(QPageSize(PageId(settings.paperSize)));
    printer.setPageOrientation(settings.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!pdfPath_.empty()) {
        double m = kPdfMarginTwips / 20.0;
        printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Point);
    }
    printer.setCopyCount(settings.copies);
    printer.setDocName(QString::fromStdString(settings.title));
}

PageArea QtBackend::Area(const JobSettings& settings) const {
    if (areaKnown_ && areaFor_.paperSize == settings.paperSize && areaFor_.orientation == settings.orientation) return area_;
    QPrinter printer(QPrinter::HighResolution);
    Configure(printer, settings);
    QRectF r = printer.pageRect(QPrinter::Point);
    area_ = {r.width() * 20.0, r.height() * 20.0};
    areaFor_ = settings;
    areaKnown_ = true;
    return area_;
}

std::string QtBackend::NextPdfName() const {
    if (pdfJobs_ == PdfJobs::Replace || (pdfJobs_ == PdfJobs::Number && pdfWritten_ == 0)) return pdfPath_;
    auto free = [](const std::string& name) {
        std::error_code ec;
        return !std::filesystem::exists(name, ec) && !std::filesystem::exists(name + ".part", ec);
    };
    if (pdfJobs_ == PdfJobs::Keep && free(pdfPath_)) return pdfPath_;
    const std::filesystem::path chosen(pdfPath_);
    const std::string stem = (chosen.parent_path() / chosen.stem()).string();
    const std::string ext = chosen.extension().string();
    for (int n = 2;; ++n) {
        std::string name = stem + "-" + std::to_string(n) + ext;
        if (free(name)) return name;
    }
}

double QtBackend::Dev(double twips) const { return twips * printer_->resolution() / 1440.0; }

void QtBackend::StartDoc(const JobSettings& settings) {
    AbortDoc();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Configure(*printer_, settings);
    if (!pdfPath_.empty()) {
        jobPath_ = NextPdfName();
        partPath_ = jobPath_ + ".part";
        printer_->setOutputFileName(QString::fromStdString(partPath_));
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        printer_.reset();
        partPath_.clear();
        Fail(pdfPath_.empty() ? "the printer " + queue_ + " cannot be opened" : "the file " + jobPath_ + " cannot be written");
    }
}

void QtBackend::DrawText(const TextItem& item) {
    if (!painter_) Fail("no document is open");
    QFont f = ToQFont(item.font);
    painter_->setFont(f);
    painter_->setPen(Qt::black);
    QFontMetricsF m(f, printer_.get());
    // Control characters are commands for receipt printers; on a page they would print as boxes.
    QString text = QString::fromStdString(item.text);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (!text.isEmpty()) painter_->drawText(QPointF(Dev(item.x), Dev(item.y) + m.ascent()), text);
}

void QtBackend::DrawLine(const LineItem& item) {
    if (!painter_) Fail("no document is open");
    // One unit of line width is a dot of a 300-dots-to-the-inch printer.
    QPen pen(ColorOf(item.color));
    pen.setWidthF(Dev(item.drawWidth * 1440.0 / 300.0));
    painter_->setPen(pen);
    QRectF rect(QPointF(Dev(item.x1), Dev(item.y1)), QPointF(Dev(item.x2), Dev(item.y2)));
    switch (item.style) {
        case LineStyle::Line: painter_->drawLine(rect.topLeft(), rect.bottomRight()); break;
        case LineStyle::Box:
            painter_->setBrush(Qt::NoBrush);
            painter_->drawRect(rect.normalized());
            break;
        case LineStyle::FilledBox: painter_->fillRect(rect.normalized(), ColorOf(item.color)); break;
    }
}

void QtBackend::DrawPicture(const PictureItem& item) {
    if (!painter_) Fail("no document is open");
    painter_->drawImage(QRectF(Dev(item.x), Dev(item.y), Dev(item.width), Dev(item.height)), item.image);
}

void QtBackend::DrawBarCode(const BarCodeItem& item) {
    if (!painter_) Fail("no document is open");
    int modules = 0;
    for (int w : item.elements) modules += w;
    if (modules <= 0) return;
    const bool across = item.direction == 0 || item.direction == 1;
    const bool reversed = item.direction == 1 || item.direction == 3;
    const double length = across ? item.width : item.height;
    const double module = length / modules;
    // Each bar is filled from its start edge to the next element's, both rounded to device dots, so that
    // bars and spaces keep their widths whatever the rectangle's fraction of a dot.
    auto edge = [&](int offset) {
        double along = offset * module;
        if (reversed) along = length - along;
        return std::round(Dev((across ? item.x : item.y) + along));
    };
    const double left = std::round(Dev(item.x)), top = std::round(Dev(item.y));
    const double right = std::round(Dev(item.x + item.width)), bottom = std::round(Dev(item.y + item.height));
    int offset = 0;
    for (size_t i = 0; i < item.elements.size(); ++i) {
        const int w = item.elements[i];
        if (i % 2 == 0) {
            double a = edge(offset), b = edge(offset + w);
            if (a > b) std::swap(a, b);
            QRectF bar = across ? QRectF(QPointF(a, top), QPointF(b, bottom)) : QRectF(QPointF(left, a), QPointF(right, b));
            painter_->fillRect(bar, Qt::black);
        }
        offset += w;
    }
}

void QtBackend::NewPage() {
    if (!painter_) Fail("no document is open");
    if (!printer_->newPage()) Fail("a new page could not be started");
}

void QtBackend::EndDoc() {
    if (!painter_) Fail("no document is open");
    bool ok = painter_->end();
    painter_.reset();
    printer_.reset();
    if (!ok) {
        if (!partPath_.empty()) std::remove(partPath_.c_str());
        partPath_.clear();
        Fail("the document could not be finished");
    }
    if (!partPath_.empty()) {
        std::error_code ec;
        std::filesystem::rename(partPath_, jobPath_, ec);
        if (ec) {
            std::remove(partPath_.c_str());
            partPath_.clear();
            Fail("the file " + jobPath_ + " cannot be written");
        }
        partPath_.clear();
        ++pdfWritten_;
    }
}

void QtBackend::AbortDoc() noexcept {
    if (painter_) {
        if (printer_ && pdfPath_.empty()) printer_->abort();
        if (painter_->isActive()) painter_->end();
        painter_.reset();
    }
    printer_.reset();
    if (!partPath_.empty()) {
        std::remove(partPath_.c_str());
        partPath_.clear();
    }
}

}  // namespace prn
