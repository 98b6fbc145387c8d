#include "platform/print/receiptdriver.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <QImage>
#include <QPainter>

#include "platform/runtime/ansi.h"

namespace prn {
namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

std::string LowerTrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool IsControlFont(const Font& font) { return LowerTrim(font.name) == "control"; }

bool Printable(unsigned char b) { return b >= 0x20 && b != 0x7F; }

// The drawer kicks: drawer 1 or 2, the pulse in milliseconds.
std::string Kick(CommandSet commands, int drawer, int pulseMs) {
    if (commands == CommandSet::Star) {
        // Star line mode: ESC BEL n1 n2 "define drive pulse width for peripheral device #1" (n1 the
        // energising time, n2 the delay, in 10 ms), then BEL "drive peripheral device #1"; SUB "drive
        // peripheral device #2".
        if (drawer == 2) return Bytes({0x1A});
        return Bytes({ESC, 0x07, pulseMs / 10, 20, 0x07});
    }
    // ESC/POS: ESC p m t1 t2 "generate pulse" on connector pin m (0: drawer 1, 1: drawer 2), on for
    // t1 x 2 ms, off for t2 x 2 ms.
    return Bytes({ESC, 'p', drawer == 2 ? 1 : 0, pulseMs / 2, 250});
}

std::string Cut(CommandSet commands) {
    // Star line mode: ESC d 3 "feed to the cutting position and partial cut".
    if (commands == CommandSet::Star) return Bytes({ESC, 'd', 3});
    // ESC/POS: GS V 66 0 "select cut mode and cut paper", function B: feed to the cutting position
    // and partial cut.
    return Bytes({GS, 'V', 66, 0});
}

std::string ReverseFeed(CommandSet commands) {
    // Star line mode: ESC j n "reverse feed n/4 mm" (17: one line of 1/6 inch).
    if (commands == CommandSet::Star) return Bytes({ESC, 'j', 17});
    // ESC/POS: ESC e n "print and reverse feed n lines".
    return Bytes({ESC, 'e', 1});
}

// The pulse of the drawer kick that "~1" and "~2" and the character 130 give.
constexpr int kDefaultPulseMs = 50;

// The raster of a picture: its dots across and down at the printer's resolution, at most `maxDots`
// across, one bit a dot (1 black), rows of whole bytes.
struct Raster {
    int widthBytes = 0;
    int height = 0;
    std::string bits;
};

Raster RasterOf(const PictureItem& item, double dpi, int maxDots) {
    Raster r;
    const int offset = std::clamp(static_cast<int>(std::lround(item.x * dpi / 1440.0)), 0, maxDots - 1);
    int width = static_cast<int>(std::lround(item.width * dpi / 1440.0));
    int height = static_cast<int>(std::lround(item.height * dpi / 1440.0));
    if (width <= 0 || height <= 0 || item.image.isNull()) return r;
    if (offset + width > maxDots) {
        const int room = maxDots - offset;
        height = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * room / width)));
        width = room;
    }
    // Transparent parts print as the paper: the picture is laid on white first.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height), item.image);
    }
    const QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    const int dots = offset + width;
    r.widthBytes = (dots + 7) / 8;
    r.height = height;
    r.bits.assign(static_cast<size_t>(r.widthBytes) * static_cast<size_t>(height), '\0');
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] >= 128) continue;
            const int dot = offset + x;
            auto& byte = r.bits[static_cast<size_t>(y * r.widthBytes + dot / 8)];
            byte = static_cast<char>(static_cast<unsigned char>(byte) | (0x80 >> (dot % 8)));
        }
    }
    return r;
}

}  // namespace

ReceiptBackend::ReceiptBackend(std::shared_ptr<RawSink> sink, PrinterInfo info)
    : sink_(std::move(sink)), info_(std::move(info)) {}

PageArea ReceiptBackend::Area(const JobSettings& settings) const {
    if (settings.commands == CommandSet::PlainText) {
        // Text on the paper of the job (tractor forms, a page printer on a port).
        PageArea paper = PaperTwips(settings.paperSize);
        if (settings.orientation == kLandscape) std::swap(paper.width, paper.height);
        return paper;
    }
    // A roll: 72 mm printed across, no end.
    return {72 / 25.4 * 1440, 1e9};
}

ReceiptBackend::Face ReceiptBackend::FaceOf(const Font& font) {
    const std::string n = LowerTrim(font.name);
    if (n == "15 cpi") return Face::Cpi15;
    if (n == "16 cpi") return Face::Cpi16;
    if (n == "ank 12dot") return Face::Ank12;
    return Face::Standard;
}

std::string ReceiptBackend::FaceCommand(Face face) const {
    if (commands_ == CommandSet::Star) {
        // Star line mode: ESC M "select 12 dot pitch" (the ANK font, about 17 characters to the inch
        // at 203 dots), ESC P "select 15 dot pitch" (about 13.5).
        return face == Face::Cpi15 ? Bytes({ESC, 'P'}) : Bytes({ESC, 'M'});
    }
    // ESC/POS: ESC M n "select character font": font A (n = 0, 12 x 24, 15 characters to the inch at
    // 180 dots) or font B (n = 1, the smaller one).
    return Bytes({ESC, 'M', face == Face::Cpi16 ? 1 : 0});
}

FontMeasure ReceiptBackend::MeasureFont(const Font& font) const {
    const double pitch = DevicePitchTwips(font.name);
    FontMeasure m;
    m.ascent = kLineTwips * 0.8;
    m.lineHeight = kLineTwips;
    m.columnWidth = pitch > 0 ? pitch : kStandardPitchTwips;
    return m;
}

int ReceiptBackend::Cells(const Font& font, std::string_view utf8) const {
    if (commands_ != CommandSet::PlainText && IsControlFont(font)) return 0;
    const std::string bytes = rt::ToAnsi(utf8);
    int cells = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x82 && info_.options.char130 != dev::Translation::None) continue;
        if (b == '~' && i + 1 < bytes.size() && (bytes[i + 1] == '1' || bytes[i + 1] == '2') &&
            info_.options.tilde == dev::Translation::Drawer) {
            ++i;
            continue;
        }
        if (Printable(b)) ++cells;
    }
    return cells;
}

double ReceiptBackend::TextWidth(const Font& font, std::string_view utf8) const {
    return Cells(font, utf8) * MeasureFont(font).columnWidth;
}

void ReceiptBackend::StartDoc(const JobSettings& settings) {
    AbortDoc();
    job_ = settings;
    commands_ = settings.commands;
    face_ = Face::Standard;
    paperY_ = 0;
    fedY_ = 0;
    lineOpen_ = false;
    column_ = 0;
    lineHasText_ = false;
    open_ = true;
    switch (commands_) {
    case CommandSet::EscPos:
        // ESC @ "initialize printer"; ESC t 16 "select character code table": WPC1252.
        out_ = Bytes({ESC, '@', ESC, 't', 16});
        break;
    case CommandSet::Star:
        // ESC @ "initialize"; ESC GS t 32 "select code page": Windows code page 1252.
        out_ = Bytes({ESC, '@', ESC, GS, 't', 32});
        break;
    case CommandSet::PlainText: break;
    }
}

void ReceiptBackend::FeedTo(double y) {
    const long lines = std::lround((y - paperY_) / kLineTwips);
    const char* end = commands_ == CommandSet::PlainText ? "\r\n" : "\n";
    for (long i = 0; i < lines; ++i) out_ += end;
    if (lines > 0) paperY_ += static_cast<double>(lines) * kLineTwips;
}

void ReceiptBackend::OpenLine(double y) {
    if (lineOpen_ && std::fabs(y - lineY_) < kLineTwips / 2) return;
    if (lineOpen_) EndLine();
    FeedTo(y);
    lineOpen_ = true;
    lineY_ = y;
    column_ = 0;
    lineHasText_ = false;
}

void ReceiptBackend::EndLine() {
    if (!lineOpen_) return;
    // A line that held only commands (the control font, a translated character) feeds nothing: the
    // paper stays where it was, and the lines after it follow without a gap.
    if (lineHasText_) out_ += commands_ == CommandSet::PlainText ? "\r\n" : "\n";
    paperY_ += kLineTwips;
    lineOpen_ = false;
    column_ = 0;
    lineHasText_ = false;
}

void ReceiptBackend::Translate(dev::Translation t, int drawer) {
    // A plain-text printer has no commands of its own: what its translation sends is ESC/POS.
    const CommandSet commands = commands_ == CommandSet::Star ? CommandSet::Star : CommandSet::EscPos;
    switch (t) {
    case dev::Translation::Cut: out_ += Cut(commands); break;
    case dev::Translation::Drawer: out_ += Kick(commands, drawer, kDefaultPulseMs); break;
    case dev::Translation::ReverseFeed: out_ += ReverseFeed(commands); break;
    case dev::Translation::None: break;
    }
}

void ReceiptBackend::DrawText(const TextItem& item) {
    OpenLine(item.y);
    if (commands_ != CommandSet::PlainText && IsControlFont(item.font)) {
        for (char c : item.text) {
            if (c == 'P') out_ += Cut(commands_);
            else if (c == 'A') out_ += Kick(commands_, 1, 50);
            else if (c == 'D') out_ += Kick(commands_, 1, 250);
        }
        if (item.newline) EndLine();
        return;
    }
    if (commands_ != CommandSet::PlainText) {
        const Face face = FaceOf(item.font);
        if (face != face_) {
            out_ += FaceCommand(face);
            face_ = face;
        }
    }
    const long target = std::lround(item.x / MeasureFont(item.font).columnWidth);
    if (target > column_) {
        out_.append(static_cast<size_t>(target - column_), ' ');
        column_ = static_cast<int>(target);
        lineHasText_ = true;
    }
    const std::string bytes = rt::ToAnsi(item.text);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x82 && info_.options.char130 != dev::Translation::None) {
            Translate(info_.options.char130, 1);
            continue;
        }
        if (b == '~' && i + 1 < bytes.size() && (bytes[i + 1] == '1' || bytes[i + 1] == '2') &&
            info_.options.tilde == dev::Translation::Drawer) {
            Translate(dev::Translation::Drawer, bytes[i + 1] - '0');
            ++i;
            continue;
        }
        out_.push_back(static_cast<char>(b));
        lineHasText_ = true;
        if (Printable(b)) ++column_;
    }
    if (item.newline) EndLine();
}

void ReceiptBackend::DrawLine(const LineItem&) {}

void ReceiptBackend::DrawPicture(const PictureItem& item) {
    if (commands_ == CommandSet::PlainText) return;
    if (lineOpen_) EndLine();
    FeedTo(item.y);
    const bool star = commands_ == CommandSet::Star;
    // ESC/POS printers: 180 dots to the inch, 512 across 72 mm; Star: 203 dots, 576 across.
    const double dpi = star ? 203 : 180;
    const Raster r = RasterOf(item, dpi, star ? 576 : 512);
    if (r.height == 0) return;
    if (star) {
        // Star raster mode: ESC * r A "enter raster mode", b n1 n2 d1...dk "transfer raster data"
        // (one row of n1 + 256 n2 bytes), ESC * r B "quit raster mode".
        out_ += Bytes({ESC, '*', 'r', 'A'});
        for (int y = 0; y < r.height; ++y) {
            out_ += Bytes({'b', r.widthBytes % 256, r.widthBytes / 256});
            out_.append(r.bits, static_cast<size_t>(y * r.widthBytes), static_cast<size_t>(r.widthBytes));
        }
        out_ += Bytes({ESC, '*', 'r', 'B'});
    } else {
        // ESC/POS: GS v 0 m xL xH yL yH d1...dk "print raster bit image" (m = 0: normal size).
        out_ += Bytes({GS, 'v', '0', 0, r.widthBytes % 256, r.widthBytes / 256, r.height % 256, r.height / 256});
        out_ += r.bits;
    }
    paperY_ = std::max(paperY_, item.y) + r.height * 1440.0 / dpi;
}

void ReceiptBackend::NewPage() {
    if (lineOpen_) EndLine();
    // A page printer's form feed; a roll has no pages.
    if (commands_ == CommandSet::PlainText) out_ += '\f';
    paperY_ = 0;
    fedY_ = 0;
}

void ReceiptBackend::Feed(double y) { fedY_ = std::max(fedY_, y); }

void ReceiptBackend::EndDoc() {
    if (!open_) return;
    // Empty lines printed after the last text (a receipt's closing blank line) reach the paper; a line
    // left open (printed without its line end) goes out as it is, since the receipts end documents in
    // the middle of a receipt.
    if (fedY_ > paperY_ + kLineTwips / 2) {
        if (lineOpen_) EndLine();
        FeedTo(fedY_);
    }
    if (info_.options.feedAtEnd && commands_ != CommandSet::PlainText) out_ += '\n';
    std::string bytes;
    for (int i = 0; i < std::max(1, job_.copies); ++i) bytes += out_;
    out_.clear();
    open_ = false;
    Deliver(std::move(bytes), job_.title);
}

void ReceiptBackend::Deliver(std::string bytes, const std::string& title) {
    if (bytes.empty()) return;
    if (held_) {
        if (heldBytes_.empty()) heldTitle_ = title;
        heldBytes_ += bytes;
        return;
    }
    Send(bytes, title);
}

void ReceiptBackend::Send(const std::string& bytes, const std::string& title) {
    if (!info_.deviceFile.empty()) sink_->WriteToDevice(info_.deviceFile, bytes);
    else RawPrint(*sink_, info_.QueueName(), bytes, title);
}

void ReceiptBackend::Hold(bool on) {
    held_ = on;
    heldBytes_.clear();
}

void ReceiptBackend::SendHeld() {
    if (heldBytes_.empty()) return;
    const std::string bytes = std::move(heldBytes_);
    heldBytes_.clear();
    Send(bytes, heldTitle_);
}

void ReceiptBackend::SendRaw(std::string_view bytes, const std::string& title) { Deliver(std::string(bytes), title); }

void ReceiptBackend::AbortDoc() noexcept {
    out_.clear();
    open_ = false;
    lineOpen_ = false;
}

BackendFactory ReceiptOrOther(std::shared_ptr<RawSink> sink, BackendFactory other) {
    return [sink = std::move(sink), other = std::move(other)](const PrinterInfo& info) -> std::unique_ptr<Backend> {
        if (UsesReceiptDriver(info)) return std::make_unique<ReceiptBackend>(sink, info);
        return other(info);
    };
}

}  // namespace prn
