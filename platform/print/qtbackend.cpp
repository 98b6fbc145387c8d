#include "platform/print/qtbackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextLayout>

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
constexpr int kDotsPerInch = PdfWriter::kDotsPerInch;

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
    glyphFonts_.clear();  // the fonts as this document draws them
    doc_ = std::make_unique<PdfWriter>(*out_, layout, settings.title);
}

// The device the document's fonts are resolved for: its resolution is the document's.
static const QImage& FontDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = static_cast<int>(std::lround(kDotsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QtBackend::GlyphFont& QtBackend::GlyphFontFor(const Font& font) {
    for (GlyphFont& g : glyphFonts_)
        if (g.font == font) return g;
    if (glyphFonts_.size() >= 8) glyphFonts_.erase(glyphFonts_.begin());
    // The font as the document's device draws it (its resolution), and its glyphs.
    QFont qfont(ToQFont(font), &FontDevice());
    qfont.setUnderline(false);  // drawn as a bar of its own
    const QRawFont raw = QRawFont::fromFont(qfont);
    glyphFonts_.push_back(GlyphFont{font, raw, qfont, raw.isValid() ? doc_->Face(raw) : -1,
                                    raw.isValid() ? raw.ascent() : QFontMetricsF(qfont, &FontDevice()).ascent(), {}, {}});
    return glyphFonts_.back();
}

PdfWriter::Glyph QtBackend::GlyphOf(GlyphFont& g, char32_t c) {
    QChar pair[2];
    int n = 1;
    if (QChar::requiresSurrogates(c)) {
        pair[0] = QChar(QChar::highSurrogate(c));
        pair[1] = QChar(QChar::lowSurrogate(c));
        n = 2;
    } else {
        pair[0] = QChar(static_cast<char16_t>(c));
    }
    quint32 glyph = 0;
    int count = 1;
    if (g.face >= 0 && g.raw.glyphIndexesForChars(pair, n, &glyph, &count) && count == 1 && glyph != 0) {
        QPointF advance;
        g.raw.advancesForGlyphIndexes(&glyph, &advance, 1);
        return {g.face, glyph, advance.x(), c};
    }
    // A character the font has no glyph for: from the font Qt's layout of it takes (another font that has it,
    // or the font's own "missing" glyph).
    QTextLayout layout(QString(pair, n), g.qfont, &FontDevice());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.isEmpty() || !run.rawFont().isValid()) continue;
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
        double advance = 0;
        for (const QPointF& a : advances) advance += a.x();
        return {doc_->Face(run.rawFont()), glyphs.front(), advance, c};
    }
    return {g.face >= 0 ? g.face : 0, 0, 0, c};
}

std::vector<PdfWriter::Glyph> QtBackend::ClusterOf(GlyphFont& g, const std::u32string& cluster) {
    const QString text = QString::fromUcs4(cluster.data(), static_cast<qsizetype>(cluster.size()));
    QTextLayout layout(text, g.qfont, &FontDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<PdfWriter::Glyph> glyphs;
    if (!line.isValid()) return glyphs;
    // Each glyph with the character of the cluster it stands for in its face; the characters no glyph stands
    // for (a letter and its mark drawn as one glyph) go with the first glyph that stands for none, or the first.
    double pen = 0;
    std::vector<std::u32string> drawn;
    std::u32string left = cluster;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        if (!raw.isValid()) continue;
        const int face = doc_->Face(raw);
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
        for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k) {
            std::u32string characters;
            for (size_t at = 0; at < left.size(); ++at) {
                const QString one = QString::fromUcs4(&left[at], 1);
                quint32 glyph = 0;
                int count = 1;
                if (raw.glyphIndexesForChars(one.constData(), static_cast<int>(one.size()), &glyph, &count) &&
                    glyph == indexes[k]) {
                    characters.push_back(left[at]);
                    left.erase(at, 1);
                    break;
                }
            }
            drawn.push_back(characters);
            const double advance = k < advances.size() ? advances[k].x() : 0;
            glyphs.push_back({face, indexes[k], advance, 0, positions[k].x() - pen, positions[k].y() - line.ascent()});
            pen += advance;
        }
    }
    if (!left.empty() && !glyphs.empty()) {
        size_t at = 0;
        while (at < drawn.size() && !drawn[at].empty()) ++at;
        if (at == drawn.size()) at = 0;
        drawn[at] = drawn[at].empty() ? left : drawn[at] + left;
    }
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (drawn[k].empty()) continue;
        glyphs[k].character = drawn[k].front();
        if (drawn[k].size() > 1) doc_->Characters(glyphs[k].face, glyphs[k].glyph, drawn[k]);
    }
    // The pen goes on from the cluster's end as Qt's does.
    if (!glyphs.empty()) glyphs.back().advance += line.horizontalAdvance() - pen;
    return glyphs;
}

void QtBackend::DrawText(const TextItem& item) {
    if (!doc_) Fail("no document is open");
    GlyphFont& g = GlyphFontFor(item.font);
    if (g.face < 0) Fail("the font " + item.font.name + " cannot be drawn");
    // Each character as its glyph, set at its advance: a report's thousands of cells are neither shaped one
    // by one nor drawn a character at a time (only a letter with combining marks is shaped). Control characters are commands for receipt printers; on a
    // page they would print as boxes.
    textGlyphs_.clear();
    const auto add = [&](char32_t c) {
        if (c < 0x20 || c == 0x7F) return;
        auto it = g.glyphs.find(c);
        if (it == g.glyphs.end()) it = g.glyphs.emplace(c, GlyphOf(g, c)).first;
        textGlyphs_.push_back(it->second);
    };
    const bool ascii = std::all_of(item.text.begin(), item.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (const char c : item.text) add(static_cast<char32_t>(c));
    } else {
        // A letter followed by combining marks is shaped together, so that each mark sits where Qt puts it
        // (over its letter, not after it); every other character is its glyph at its advance.
        const auto isMark = [](char32_t c) {
            const QChar::Category category = QChar::category(c);
            return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                   category == QChar::Mark_Enclosing;
        };
        const QList<uint> text = QString::fromStdString(item.text).toUcs4();
        for (qsizetype i = 0; i < text.size();) {
            qsizetype end = i + 1;
            while (end < text.size() && isMark(text[end])) ++end;
            if (end == i + 1) {
                add(text[i++]);
                continue;
            }
            std::u32string cluster;
            for (; i < end; ++i)
                if (text[i] >= 0x20 && text[i] != 0x7F) cluster.push_back(text[i]);
            auto it = g.clusters.find(cluster);
            if (it == g.clusters.end()) it = g.clusters.emplace(cluster, ClusterOf(g, cluster)).first;
            textGlyphs_.insert(textGlyphs_.end(), it->second.begin(), it->second.end());
        }
    }
    if (textGlyphs_.empty()) return;
    const double x = Dev(item.x), baseline = Dev(item.y) + g.ascent;
    doc_->Text(x, baseline, textGlyphs_.data(), textGlyphs_.size());
    if (item.font.underline) {
        double width = 0;
        for (const PdfWriter::Glyph& glyph : textGlyphs_) width += glyph.advance;
        const double thickness = std::max(1.0, g.raw.lineThickness());
        doc_->Fill(x, baseline + g.raw.underlinePosition() - thickness / 2, width, thickness, 0);
    }
}

void QtBackend::DrawLine(const LineItem& item) {
    if (!doc_) Fail("no document is open");
    // One unit of line width is a dot of a 300-dots-to-the-inch printer.
    const double width = Dev(item.drawWidth * 1440.0 / 300.0);
    const std::uint32_t color = item.color & 0xFFFFFF;
    const QRectF rect = QRectF(QPointF(Dev(item.x1), Dev(item.y1)), QPointF(Dev(item.x2), Dev(item.y2))).normalized();
    switch (item.style) {
        case LineStyle::Line: doc_->Line(Dev(item.x1), Dev(item.y1), Dev(item.x2), Dev(item.y2), width, color); break;
        case LineStyle::Box: doc_->Box(rect.x(), rect.y(), rect.width(), rect.height(), width, color); break;
        case LineStyle::FilledBox: doc_->Fill(rect.x(), rect.y(), rect.width(), rect.height(), color); break;
    }
}

void QtBackend::DrawPicture(const PictureItem& item) {
    if (!doc_) Fail("no document is open");
    doc_->Picture(Dev(item.x), Dev(item.y), Dev(item.width), Dev(item.height), item.image);
}

void QtBackend::DrawBarCode(const BarCodeItem& item) {
    if (!doc_) Fail("no document is open");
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
            doc_->Fill(bar.x(), bar.y(), bar.width(), bar.height(), 0);
        }
        offset += w;
    }
}

void QtBackend::NewPage() {
    if (!doc_) Fail("no document is open");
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
    doc_->NewPage();
}

void QtBackend::EndDoc() {
    if (!doc_) Fail("no document is open");
    const bool ended = doc_->Finish();
    doc_.reset();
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
    // A queue's job is cancelled first: what the painter still writes as it ends goes nowhere.
    queueJob_.reset();
    doc_.reset();
    out_.reset();
    DropPart();
}

}  // namespace prn
