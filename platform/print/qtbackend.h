// The Qt back end: a document made as a PDF (PdfWriter, its pages written as they end), written into a file that a person can open or
// handed to a CUPS queue. A PDF page has no unprintable margin: its positions measure from the paper's
// edge (a queue's from the corner of what its printer can print).
//
// A print is done only when its file or its queue took the whole job; anything less throws 482 with the
// reason, and nothing of the job is left behind:
// - A PDF job is written under its final name followed by ".part", made by the one creating helper
//   (files::CreatedFile: exclusively, never through a link, the store's mode) and written through its
//   descriptor: no name is opened again. In a folder users other than the store's can write (a shared
//   folder, /tmp), where a ".part" of theirs put there first would send the job elsewhere, it is written
//   under the file layer's own temporary name, which no one can foresee, and a ".part" there claims
//   nothing. A name of the store's own files is refused before anything is made ("Printer error: <file>
//   is one of the store's own files: ...").
//   Every write, the sync and the close are checked; a job that did not reach its file whole (a full
//   disk) removes its ".part" and says "the job was not printed into the file … (no space left on
//   device)". A whole file is renamed into place and its folder synced. The job claims its name by
//   creating that ".part": a name whose file or ".part" exists is taken (another program's job being
//   written into it, or one whose program was killed), so two programs printing into one chosen name
//   never write the same file. The finished file is renamed without replacing a file that appeared
//   meanwhile (it then takes the next free name). The chosen name held by anything but a plain file when
//   the job starts (a link, a FIFO, a folder: another user's, in a shared folder) is refused, nothing
//   written, and the job's error says so; it is never sent to a numbered name unsaid.
// - A queue job goes to the queue named, and only to it, through the print system (QueueJob): the job is
//   made on the queue when the document starts, and the document goes to it as its pages are made, never
//   held whole in memory; a job that fails or is aborted is cancelled on the queue. A queue that refuses the
//   job or is no longer installed is an error naming it, never another queue.
//
// A file chosen in Print Setup takes every job printed until the next choice: the first job writes the
// chosen name (replacing the file the user agreed to replace, not one another program made since), each
// later one the first free name with "-2", "-3" ... before the extension, so that a run of jobs
// (statements one by one, label sheets) keeps them all. A file taken from stored settings (a register's
// receipt printer, a choice kept from an earlier run) replaces nothing, its first job included.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QRawFont>

#include "platform/devices/devicemap.h"
#include "platform/files/create.h"
#include "platform/print/backend.h"
#include "platform/print/pdfwriter.h"

class QIODevice;
class QPageLayout;
class QPrinter;

namespace prn {

class QueueJob;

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
    // For tests: the room left for print files on the disk, shared by every PDF job of the program; a write
    // past it fails as a full disk's does (no space left on device). Below 0: no limit (the default).
    static void SetRoomForTests(long long bytes);
    // For tests: run when a PDF job has created its ".part" (given its path), before anything is written into
    // it: where another user's rename or link falls. Empty to remove.
    static void SetAfterClaimForTests(std::function<void(const std::string& part)> hook);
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
    // The plain file a path names now (never through a link): the chosen file the user agreed to replace.
    static std::optional<files::FileKey> KeyOf(const std::string& path);

    QtBackend(std::string queue, std::string pdfPath, PdfJobs jobs);
    void Configure(QPrinter& printer, const JobSettings& settings) const;
    double Dev(double twips) const;
    // The page of a job to the queue: its paper and the margins its printer cannot print.
    QPageLayout QueueLayout(const JobSettings& settings) const;
    // Claims the name the next PDF job is written under (jobPath_, with its ".part" created and open).
    void ClaimPdfName();
    // Checks that the ".part" was written whole, puts it in place under jobPath_ (or the next free name)
    // and syncs it with its folder, through the file layer (CreatedFile::commitAs).
    void PutPdfInPlace();
    // Lets go of the ".part": closed, and removed while its name is still the file this job made.
    void DropPart() noexcept;
    [[noreturn]] void FailWrite(int error);
    // The chosen name with "-n" before its extension.
    std::string NumberedName(int n) const;

    std::string queue_;
    std::string pdfPath_;
    PdfJobs pdfJobs_;
    std::optional<files::FileKey> consented_;  // the chosen file as it was when chosen
    int pdfWritten_ = 0;   // jobs written into the file's names
    std::string partPath_;  // the job's temporary file
    bool sharedFolder_ = false;  // the job's folder is one users other than the store's can write
    dev_t partDevice_ = 0;  // the ".part" this job created
    ino_t partInode_ = 0;
    std::unique_ptr<files::CreatedFile> partFile_;  // the ".part" until it is committed
    std::string jobPath_;  // the open job's final name
    bool mayReplace_ = false;  // the open job may replace the chosen file (when it is still the one consented to)
    JobSettings job_;
    std::unique_ptr<QueueJob> queueJob_;  // a queue's job, its document sent as it is made
    std::unique_ptr<QIODevice> out_;  // the ".part" (a PDF job) or what goes to the queue's job
    std::unique_ptr<PdfWriter> doc_;  // the open document
    // The fonts of this document as it draws them (at its resolution), each with the glyph and advance of
    // every character met (from the font that has it: another one for a character the font lacks).
    struct GlyphFont {
        Font font;
        QRawFont raw;
        QFont qfont;
        int face = 0;
        double ascent = 0;
        std::unordered_map<char32_t, PdfWriter::Glyph> glyphs;
        // Letters with their combining marks, as Qt's shaping sets them.
        std::unordered_map<std::u32string, std::vector<PdfWriter::Glyph>> clusters;
    };
    GlyphFont& GlyphFontFor(const Font& font);
    PdfWriter::Glyph GlyphOf(GlyphFont& font, char32_t c);
    // The glyphs of a letter and the marks that go with it, each where Qt's shaping puts it.
    std::vector<PdfWriter::Glyph> ClusterOf(GlyphFont& font, const std::u32string& cluster);
    std::vector<GlyphFont> glyphFonts_;
    std::vector<PdfWriter::Glyph> textGlyphs_;  // the text being drawn
    // Asking a queue for its page is slow: the last answer is kept.
    mutable bool areaKnown_ = false;
    mutable JobSettings areaFor_;
    mutable PageArea area_;
};

// The back ends of the installed printers: each CUPS queue through QtBackend::ForQueue, a PDF file
// (PdfFilePrinter) through QtBackend::ForPdf with numbered jobs; none for a raw queue (a receipt printer),
// which takes no page: the printer object then fails each job saying so.
std::unique_ptr<Backend> QueueBackend(const struct PrinterInfo& info);

class Printer;
// The printer object of a program: the installed printers, the default one current.
std::unique_ptr<Printer> MakeSystemPrinter();
// The printer object of a station: the installed printers with the printers of its device map; a
// receipt printer (on a port, a raw queue, or marked so in the map) is driven by the receipt printer
// driver, every other queue by Qt.
std::unique_ptr<Printer> MakeSystemPrinter(const dev::DeviceMap& map);

}  // namespace prn
