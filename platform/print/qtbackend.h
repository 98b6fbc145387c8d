// The Qt back end: a document drawn with QPainter on a QPrinter, sent to a CUPS queue or written as a
// PDF file that a person can open. A PDF is written beside its final name and renamed into place
// when the document ends, so a failed or cancelled job never leaves a damaged file behind and never
// replaces a good one.
#pragma once

#include <memory>
#include <string>

#include "platform/devices/devicemap.h"
#include "platform/print/backend.h"

class QPainter;
class QPrinter;

namespace prn {

class QtBackend : public Backend {
public:
    static std::unique_ptr<QtBackend> ForQueue(const std::string& queue);
    static std::unique_ptr<QtBackend> ForPdf(const std::string& path);
    ~QtBackend() override;

    PageArea Area(const JobSettings& settings) const override;
    void StartDoc(const JobSettings& settings) override;
    void DrawText(const TextItem& item) override;
    void DrawLine(const LineItem& item) override;
    void DrawPicture(const PictureItem& item) override;
    void DrawBarCode(const BarCodeItem& item) override;
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;

    // The margin of a PDF page on every side, in twips.
    static constexpr double kPdfMarginTwips = 360;

private:
    QtBackend(std::string queue, std::string pdfPath);
    void Configure(QPrinter& printer, const JobSettings& settings) const;
    double Dev(double twips) const;

    std::string queue_;
    std::string pdfPath_;
    std::string partPath_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    // Asking a queue for its page is slow: the last answer is kept.
    mutable bool areaKnown_ = false;
    mutable JobSettings areaFor_;
    mutable PageArea area_;
};

// The back ends of the installed printers: each CUPS queue through QtBackend::ForQueue.
std::unique_ptr<Backend> QueueBackend(const struct PrinterInfo& info);

class Printer;
// The printer object of a program: the installed printers, the default one current.
std::unique_ptr<Printer> MakeSystemPrinter();
// The printer object of a station: the installed printers with the printers of its device map; a
// receipt printer (on a port, a raw queue, or marked so in the map) is driven by the receipt printer
// driver, every other queue by Qt.
std::unique_ptr<Printer> MakeSystemPrinter(const dev::DeviceMap& map);

}  // namespace prn
