#include "platform/print/qtbackend.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/files/handle.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/raw.h"
#include "platform/print/receiptdriver.h"
#include "platform/runtime/errors.h"

namespace prn {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw rt::RuntimeError(kPrinterError, "Printer error: " + what); }

// Why a file could not be written, in words: a folder that is not there is named.
std::string Reason(const std::string& path, int error) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

[[noreturn]] void FailFile(const std::string& path, int error) {
    Fail("the file " + path + " cannot be written (" + Reason(path, error) + ")");
}

// The resolution the pages are drawn at, in dots to the inch.
constexpr int kDotsPerInch = 1200;

long long g_room = -1;  // for tests: bytes the disk still takes for print files (below 0: no limit)
std::function<void(const std::string&)> g_afterClaim;  // for tests

// A PDF job's ".part", written through the descriptor of the file the creating helper made. Every write is
// checked; the first failure is kept here and by the file (Qt's PDF writer goes on past a failed write and
// reports nothing), and fails every later write, so the job is known to be short.
class PartFile : public QIODevice {
public:
    explicit PartFile(files::CreatedFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int error() const { return error_; }
    bool isSequential() const override { return true; }
    // Writes what is gathered; false after a failure.
    bool flush() {
        if (error_ == 0 && !gathered_.empty()) {
            put(gathered_.data(), static_cast<qint64>(gathered_.size()));
            gathered_.clear();
        }
        return error_ == 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The PDF writer's many small writes are gathered and written a few hundred kilobytes at a time.
    qint64 writeData(const char* data, qint64 length) override {
        if (error_ != 0) return -1;
        if (gathered_.size() + static_cast<size_t>(length) > kGathered && !flush()) return -1;
        if (static_cast<size_t>(length) >= kGathered) return put(data, length) ? length : -1;
        gathered_.append(data, static_cast<size_t>(length));
        return length;
    }

private:
    static constexpr size_t kGathered = 256 * 1024;
    bool put(const char* data, qint64 length) {
        qint64 done = 0;
        while (done < length) {
            size_t want = static_cast<size_t>(length - done);
            if (g_room >= 0 && static_cast<long long>(want) > g_room) want = static_cast<size_t>(g_room);
            const ssize_t n = want == 0 ? -1 : ::write(file_.fd(), data + done, want);
            if (want == 0) errno = ENOSPC;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                file_.fail(error_, "write");
                return false;
            }
            if (g_room >= 0) g_room -= n;
            done += n;
        }
        return true;
    }

    files::CreatedFile& file_;
    int error_ = 0;
    std::string gathered_;
};

// A queue job's document, sent to the queue as the PDF writer makes it (QueueJob): nothing of it is held
// but the bytes gathered for the next send. The first failure is kept, and fails every later write (Qt's PDF
// writer goes on past a failed write and reports nothing).
class QueueDevice : public QIODevice {
public:
    explicit QueueDevice(QueueJob& job) : job_(job) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    const std::optional<rt::RuntimeError>& failure() const { return failure_; }
    // Sends what is gathered; false after a failure.
    bool flush() {
        if (failure_) return false;
        try {
            job_.write(gathered_);
            gathered_.clear();
        } catch (const rt::RuntimeError& e) {
            failure_ = e;
        } catch (const std::bad_alloc&) {
            failure_ = OutOfMemory();
        }
        return !failure_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (failure_) return -1;
        try {
            gathered_.append(data, static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            failure_ = OutOfMemory();
            return -1;
        }
        if (gathered_.size() >= kGathered && !flush()) return -1;
        return length;
    }

private:
    static constexpr size_t kGathered = 256 * 1024;
    QueueJob& job_;
    std::string gathered_;
    std::optional<rt::RuntimeError> failure_;
};

// Qt's PDF writer ends every page by taking two buffers of 10 MB (its chunk of a stream) and freeing them
// again. With the allocator's own sliding bounds, the first free raises its mapping bound to just that size,
// so later buffers come from the top of the heap, and their two frees together pass the trimming bound (twice
// the mapping bound): each page grows the heap by 20 MB and gives it back, rebuilding the page tables of the
// whole span. That alone cost more than a millisecond a page, most of a print of thousands of pages. The
// bounds are fixed once, in the program's first document, at the highest values the allocator slides them
// to by itself (32 MB, and twice that for trimming): the buffers are then taken from the heap's free top
// and left there. Only pages touched stay resident; a free top beyond 64 MB is still given back.
void KeepPageBuffers() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Something stands at the name that is not a plain file (a link, dangling or not, a FIFO, a folder).
bool IsNoPlainFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Whether users other than the store's can make names in the folder of a file's path.
bool OthersMayWrite(const std::string& path) {
    try {
        return files::Folder::OfFile(path).othersMayWrite();
    } catch (const rt::RuntimeError&) {
        return false;  // the creation names what is wrong with the folder
    }
}

// The last part of a path: the name in its folder.
std::string NameOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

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
    : queue_(std::move(queue)), pdfPath_(std::move(pdfPath)), pdfJobs_(jobs), consented_(KeyOf(pdfPath_)) {}

std::optional<files::FileKey> QtBackend::KeyOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return files::FileKey{st.st_dev, st.st_ino,
                          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

QtBackend::~QtBackend() { AbortDoc(); }

std::unique_ptr<QtBackend> QtBackend::ForQueue(const std::string& queue) {
    return std::unique_ptr<QtBackend>(new QtBackend(queue, "", PdfJobs::Replace));
}

std::unique_ptr<QtBackend> QtBackend::ForPdf(const std::string& path, PdfJobs jobs) {
    return std::unique_ptr<QtBackend>(new QtBackend("", path, jobs));
}

void QtBackend::SetRoomForTests(long long bytes) { g_room = bytes; }
void QtBackend::SetAfterClaimForTests(std::function<void(const std::string&)> hook) { g_afterClaim = std::move(hook); }

std::unique_ptr<Backend> QueueBackend(const PrinterInfo& info) {
    if (!info.outputFile.empty())
        return QtBackend::ForPdf(info.outputFile, info.replaceOutputFile ? PdfJobs::Number : PdfJobs::Keep);
    // A page's PDF sent to a queue without a driver would reach the printer as it is (a receipt printer
    // printing the PDF's bytes as text): such a queue gets no back end here, and its jobs fail saying so.
    if (IsRawQueue(info)) return nullptr;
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
    // A PDF page has no unprintable margin: its area is the whole paper.
    if (!pdfPath_.empty()) printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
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

QPageLayout QtBackend::QueueLayout(const JobSettings& settings) const {
    QPrinter printer(QPrinter::HighResolution);
    Configure(printer, settings);
    return printer.pageLayout();
}

std::string QtBackend::NumberedName(int n) const {
    const std::filesystem::path chosen(pdfPath_);
    return (chosen.parent_path() / chosen.stem()).string() + "-" + std::to_string(n) + chosen.extension().string();
}

void QtBackend::ClaimPdfName() {
    // The chosen name first, where a job may take it: every job with Replace, the first with Number, and
    // with Keep while no file has it. Then the numbered names from 2.
    const bool chosenFirst = pdfJobs_ != PdfJobs::Number || pdfWritten_ == 0;
    const bool replacing = pdfJobs_ == PdfJobs::Replace || (pdfJobs_ == PdfJobs::Number && pdfWritten_ == 0);
    for (int n = chosenFirst ? 1 : 2; n < 100000; ++n) {
        const std::string name = n == 1 ? pdfPath_ : NumberedName(n);
        const bool mayReplace = n == 1 && replacing;
        // One of the store's own files: said once, before anything is made, whether the job would replace
        // it or go beside it.
        if (const std::string why = files::OutputRefusal(name); !why.empty()) Fail(why);
        // The name the person chose, held by anything but a plain file (a link, a FIFO, a folder another
        // user put there): refused, as the file layer refuses it, never sent to a numbered name unsaid.
        if (n == 1 && IsNoPlainFile(name))
            Fail("the file " + name + " cannot be written: a link or another kind of name holds it, and nothing was "
                 "written there");
        if (!mayReplace && Exists(name)) continue;
        const std::string part = name + ".part";
        // A folder that is not there is named as such.
        const std::string folder = std::filesystem::path(part).parent_path().string();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) FailFile(name, ENOENT);
        // In a folder users other than the store's can write, a name they can foresee is theirs to take
        // first (a ".part" of his would send the job to another name): there the job is written under the
        // file layer's own temporary name, and a ".part" found there claims nothing.
        sharedFolder_ = OthersMayWrite(name);
        std::unique_ptr<files::CreatedFile> file;
        try {
            // Made with the store's files' mode whatever the umask (a receipt or a report is the store's
            // business), written through its descriptor only, and put under its name by the file layer.
            file = std::make_unique<files::CreatedFile>(files::CreatedFile::At(
                name, {.way = mayReplace ? files::Way::ReplaceWhole : files::Way::NewWhole,
                       .temporaryName = sharedFolder_ ? std::string() : NameOf(part)}));
        } catch (const rt::RuntimeError& e) {
            // Another job is being written under this name, or the name was taken (by a file, a link ...).
            if (e.number() == rt::err::kFileAlreadyExists) continue;
            Fail("the file " + name + " cannot be written (" + e.description() + ")");
        }
        struct stat st;
        if (::fstat(file->fd(), &st) != 0) FailFile(name, errno);
        partDevice_ = st.st_dev;
        partInode_ = st.st_ino;
        partPath_ = file->temporaryPath();
        partFile_ = std::move(file);
        jobPath_ = name;
        mayReplace_ = mayReplace;
        if (g_afterClaim) g_afterClaim(partPath_);
        return;
    }
    Fail("no free name is left beside the file " + pdfPath_);
}

void QtBackend::DropPart() noexcept {
    // Only the file this job made: a name someone else put there meanwhile is theirs.
    if (partFile_) {
        partFile_->abandon();
        partFile_.reset();
    }
    partPath_.clear();
}

void QtBackend::FailWrite(int error) {
    const std::string name = jobPath_;
    DropPart();
    Fail("the job was not printed into the file " + name + " (" + Reason(name, error) + ")");
}

void QtBackend::PutPdfInPlace() {
    static_cast<PartFile*>(out_.get())->flush();
    const int error = static_cast<PartFile*>(out_.get())->error();
    out_.reset();
    if (error != 0) FailWrite(error);
    // The ".part" must still hold the file written: another user may have put his own in its place.
    struct stat st;
    if (::lstat(partPath_.c_str(), &st) != 0 || st.st_dev != partDevice_ || st.st_ino != partInode_) {
        const std::string name = jobPath_;
        DropPart();
        Fail("the job was not printed into the file " + name + " (its temporary file was replaced while it was written)");
    }
    // Synced, closed, put in place and synced with its folder by the file layer. The chosen file is replaced
    // only while it is the one the user agreed to replace (or none is there); a name taken meanwhile by
    // anything else is left as it was, and the job takes the next free name no other job has claimed.
    for (int n = 2;;) {
        bool placed = false;
        try {
            placed = partFile_->commitAs(NameOf(jobPath_), mayReplace_ && jobPath_ == pdfPath_ ? consented_ : std::nullopt);
        } catch (const rt::RuntimeError& e) {
            const std::string name = jobPath_;
            DropPart();
            Fail("the job was not printed into the file " + name + " (" +
                 (e.number() == rt::err::kDiskFull ? Reason(name, ENOSPC) : e.description()) + ")");
        }
        if (placed) break;
        do {
            if (n >= 100000) {
                DropPart();
                Fail("no free name is left beside the file " + pdfPath_);
            }
            jobPath_ = NumberedName(n++);
        } while (Exists(jobPath_) || (!sharedFolder_ && Exists(jobPath_ + ".part")));
    }
    partFile_.reset();
    partPath_.clear();
    // A later job that replaces (Replace) replaces the file this one wrote.
    if (jobPath_ == pdfPath_) consented_ = KeyOf(pdfPath_);
}

double QtBackend::Dev(double twips) const { return twips * kDotsPerInch / 1440.0; }

void QtBackend::StartDoc(const JobSettings& settings) {
    AbortDoc();
    job_ = settings;
    QPageLayout layout;
    if (!pdfPath_.empty()) {
        // A PDF page has no unprintable margin: its area is the whole paper.
        layout = QPageLayout(QPageSize(PageId(settings.paperSize)),
                             settings.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        ClaimPdfName();
        out_ = std::make_unique<PartFile>(*partFile_);
    } else {
        layout = QueueLayout(settings);
        // The job is made on the queue now, and its document goes to it page by page: a queue that refuses
        // the job says so before any page is made, and no document is held whole in memory.
        queueJob_ = std::make_unique<QueueJob>(queue_, settings.title, "application/pdf",
                                               std::vector<JobOption>{{"copies", std::to_string(std::max(1, settings.copies))},
                                                                      {"print-scaling", "none"}});
        out_ = std::make_unique<QueueDevice>(*queueJob_);
    }
    KeepPageBuffers();
    pdf_ = std::make_unique<QPdfWriter>(out_.get());
    pdf_->setResolution(kDotsPerInch);
    pdf_->setPageLayout(layout);
    pdf_->setTitle(QString::fromStdString(settings.title));
    painter_ = std::make_unique<QPainter>();
    textFont_.reset();
    glyphFonts_.clear();  // the fonts as this document's device draws them
    if (!painter_->begin(pdf_.get())) {
        painter_.reset();
        pdf_.reset();
        if (pdfPath_.empty()) {
            out_.reset();
            queueJob_.reset();
            Fail("the printer " + queue_ + " cannot be opened");
        }
        const int error = static_cast<PartFile*>(out_.get())->error();
        out_.reset();
        FailWrite(error != 0 ? error : EIO);
    }
}

QtBackend::GlyphFont& QtBackend::GlyphFontFor(const Font& font) {
    for (GlyphFont& g : glyphFonts_)
        if (g.font == font) return g;
    if (glyphFonts_.size() >= 8) glyphFonts_.erase(glyphFonts_.begin());
    // The font as the document's device draws it (its resolution), and its glyphs.
    glyphFonts_.push_back(GlyphFont{font, QRawFont::fromFont(QFont(ToQFont(font), pdf_.get())), {}});
    return glyphFonts_.back();
}

void QtBackend::FlushGlyphs() {
    if (pendingGlyphs_.empty()) return;
    QGlyphRun run;
    run.setRawFont(pendingFont_);
    run.setGlyphIndexes(pendingGlyphs_);
    run.setPositions(pendingPositions_);
    pendingGlyphs_.clear();
    pendingPositions_.clear();
    painter_->setPen(Qt::black);
    painter_->drawGlyphRun(QPointF(0, 0), run);
}

void QtBackend::DrawText(const TextItem& item) {
    if (!painter_) Fail("no document is open");
    // Control characters are commands for receipt printers; on a page they would print as boxes.
    QString text = QString::fromStdString(item.text);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (text.isEmpty()) return;
    // The texts of a run in one font are drawn together as the glyphs of their characters, each at its
    // place: a report's thousands of cells are neither shaped one by one nor written into the document as
    // a text object each. A text with a character the font has no glyph for (drawn from another font) or
    // underlined is drawn on its own, as Qt lays it out.
    if (!item.font.underline) {
        GlyphFont& g = GlyphFontFor(item.font);
        if (g.raw.isValid()) {
            const qsizetype start = pendingGlyphs_.size();
            if (start > 0 && !(pendingFont_ == g.raw)) {
                FlushGlyphs();
                return DrawText(item);
            }
            double x = Dev(item.x);
            const double baseline = Dev(item.y) + g.raw.ascent();
            bool whole = true;
            for (const char32_t c : text.toUcs4()) {
                auto it = g.glyphs.find(c);
                if (it == g.glyphs.end()) {
                    QChar pair[2];
                    int n = 0;
                    if (QChar::requiresSurrogates(c)) {
                        pair[0] = QChar(QChar::highSurrogate(c));
                        pair[1] = QChar(QChar::lowSurrogate(c));
                        n = 2;
                    } else {
                        pair[0] = QChar(static_cast<char16_t>(c));
                        n = 1;
                    }
                    quint32 glyph = 0;
                    int count = 1;
                    if (!g.raw.glyphIndexesForChars(pair, n, &glyph, &count) || count != 1) glyph = 0;
                    QPointF advance;
                    if (glyph != 0) g.raw.advancesForGlyphIndexes(&glyph, &advance, 1);
                    it = g.glyphs.emplace(c, std::make_pair(glyph, advance.x())).first;
                }
                if (it->second.first == 0) {
                    whole = false;
                    break;
                }
                pendingGlyphs_.append(it->second.first);
                pendingPositions_.append(QPointF(x, baseline));
                x += it->second.second;
            }
            if (whole) {
                pendingFont_ = g.raw;
                return;
            }
            pendingGlyphs_.resize(start);
            pendingPositions_.resize(start);
        }
    }
    FlushGlyphs();
    // The font is looked up once for a run of texts in it, and set again only when it changes.
    if (!textFont_ || *textFont_ != item.font) {
        const QFont f = ToQFont(item.font);
        painter_->setFont(f);
        textAscent_ = QFontMetricsF(f, pdf_.get()).ascent();
        textFont_ = item.font;
    }
    painter_->setPen(Qt::black);
    painter_->drawText(QPointF(Dev(item.x), Dev(item.y) + textAscent_), text);
}

void QtBackend::DrawLine(const LineItem& item) {
    if (!painter_) Fail("no document is open");
    FlushGlyphs();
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
    FlushGlyphs();
    painter_->drawImage(QRectF(Dev(item.x), Dev(item.y), Dev(item.width), Dev(item.height)), item.image);
}

void QtBackend::DrawBarCode(const BarCodeItem& item) {
    if (!painter_) Fail("no document is open");
    FlushGlyphs();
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
    FlushGlyphs();
    // A document its file or queue no longer takes ends at the page, not after the last one is made.
    if (!pdfPath_.empty()) {
        if (const int error = static_cast<PartFile*>(out_.get())->error()) {
            AbortDoc();
            FailWrite(error);
        }
    } else if (const auto& failure = static_cast<QueueDevice*>(out_.get())->failure()) {
        const rt::RuntimeError why = *failure;
        AbortDoc();
        throw why;
    }
    if (!pdf_->newPage()) Fail("a new page could not be started");
}

void QtBackend::EndDoc() {
    if (!painter_) Fail("no document is open");
    FlushGlyphs();
    const bool ended = painter_->end();
    painter_.reset();
    pdf_.reset();
    if (!pdfPath_.empty()) {
        if (!ended && static_cast<PartFile*>(out_.get())->error() == 0) {
            out_.reset();
            FailWrite(EIO);
        }
        PutPdfInPlace();
        ++pdfWritten_;
        return;
    }
    auto* device = static_cast<QueueDevice*>(out_.get());
    const bool sent = device->flush();
    const std::optional<rt::RuntimeError> failure = device->failure();
    out_.reset();
    std::unique_ptr<QueueJob> job = std::move(queueJob_);
    if (failure) throw *failure;  // the job is cancelled on its queue as it goes
    if (!sent || !ended) Fail("the document could not be finished");
    job->finish();
}

void QtBackend::AbortDoc() noexcept {
    pendingGlyphs_.clear();
    pendingPositions_.clear();
    // A queue's job is cancelled first: what the painter still writes as it ends goes nowhere.
    queueJob_.reset();
    if (painter_) {
        if (painter_->isActive()) painter_->end();
        painter_.reset();
    }
    pdf_.reset();
    out_.reset();
    DropPart();
}

}  // namespace prn
