// The Qt back end: a document drawn with QPainter on a QPrinter, sent to a CUPS queue or written as a
// PDF file that a person can open. A PDF page has no unprintable margin: its positions measure from the
// paper's edge (a queue's from the corner of what its printer can print).
//
// A PDF job is written under its final name followed by ".part" and renamed into place when the document
// ends, so a failed or cancelled job never leaves a damaged file behind and never replaces a good one.
// The job claims its name by creating that ".part" exclusively: a name whose file or ".part" exists is
// taken (another program's job being written into it, or one whose program was killed), so two programs
// printing into one chosen name never write the same file. The finished file is synced, renamed without
// replacing a file that appeared meanwhile (it then takes the next free name), and its folder synced.
//
// A file chosen in Print Setup takes every job printed until the next choice: the first job writes the
// chosen name (replacing the file the user agreed to replace, not one another program made since), each
// later one the first free name with "-2", "-3" ... before the extension, so that a run of jobs
// (statements one by one, label sheets) keeps them all. A file taken from stored settings (a register's
// receipt printer, a choice kept from an earlier run) replaces nothing, its first job included.
#pragma once

#include <memory>
#include <string>

#include "platform/devices/devicemap.h"
#include "platform/print/backend.h"

class QPainter;
class QPrinter;

namespace prn {

// What the jobs do with a PDF file's name.
enum class PdfJobs {
    Replace,  // each job writes the file anew
    Number,   // the first job writes the name, each later one the first free numbered name beside it
    Keep,     // each job writes the first free name of the name and the numbered names: none is replaced
};

class QtBackend : public Backend {
public:
    static std::unique_ptr<QtBackend> ForQueue(const std::string& queue);
    static std::unique_ptr<QtBackend> ForPdf(const std::string& path, PdfJobs jobs = PdfJobs::Replace);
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

private:
    // What identifies a file on disk: the chosen file the user agreed to replace.
    struct FileId {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long modified = 0;
        bool operator==(const FileId&) const = default;
    };
    static FileId IdOf(const std::string& path);

    QtBackend(std::string queue, std::string pdfPath, PdfJobs jobs);
    void Configure(QPrinter& printer, const JobSettings& settings) const;
    double Dev(double twips) const;
    // Claims the name the next PDF job is written under (jobPath_, with its ".part" created).
    void ClaimPdfName();
    // Puts the finished ".part" in place under jobPath_ (or the next free name) and syncs it.
    void PutPdfInPlace();
    // The chosen name with "-n" before its extension.
    std::string NumberedName(int n) const;

    std::string queue_;
    std::string pdfPath_;
    PdfJobs pdfJobs_;
    FileId consented_;     // the chosen file as it was when chosen
    int pdfWritten_ = 0;   // jobs written into the file's names
    std::string partPath_;
    std::string jobPath_;  // the open job's final name
    bool mayReplace_ = false;  // the open job may replace the chosen file (when it is still the one consented to)
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    // Asking a queue for its page is slow: the last answer is kept.
    mutable bool areaKnown_ = false;
    mutable JobSettings areaFor_;
    mutable PageArea area_;
};

// The back ends of the installed printers: each CUPS queue through QtBackend::ForQueue, a PDF file
// (PdfFilePrinter) through QtBackend::ForPdf with numbered jobs.
std::unique_ptr<Backend> QueueBackend(const struct PrinterInfo& info);

class Printer;
// The printer object of a program: the installed printers, the default one current.
std::unique_ptr<Printer> MakeSystemPrinter();
// The printer object of a station: the installed printers with the printers of its device map; a
// receipt printer (on a port, a raw queue, or marked so in the map) is driven by the receipt printer
// driver, every other queue by Qt.
std::unique_ptr<Printer> MakeSystemPrinter(const dev::DeviceMap& map);

}  // namespace prn
