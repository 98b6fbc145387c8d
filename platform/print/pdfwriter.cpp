/*
 * Writes a PDF document straight to a QIODevice as it is drawn, holding only the current page's
 * drawing operators in memory. The drawing calls append operators to page_ and leave out state
 * changes the page already has; EndPage then compresses that text into a page object and starts
 * afresh. Objects are numbered by Reserve, may be written in another order, and have their byte
 * offsets noted by Begin for the cross-reference table. Fonts are gathered while text is drawn and
 * embedded at the end, cut down to the glyphs used. Finish must be the last call, since it writes
 * the fonts, the page tree and the table without which the file can't be opened normally.
 */
#include "platform/print/pdfwriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include <QIODevice>
#include <QPainterPath>
#include <QTransform>

namespace prn {

namespace {

constexpr double kPointsPerDot = 72.0 / PdfWriter::kDotsPerInch;

// Reads a big-endian number of a font table: the bytes 01 2C give 300. A position outside the
// table gives 0, so a missing or short table reads as zeros and callers need no length check of
// their own.
std::uint16_t Get16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
std::uint32_t Get32(const QByteArray& b, qsizetype at) {
    return (static_cast<std::uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}
void Add16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}
void Add32(std::string& s, std::uint32_t v) {
    Add16(s, v >> 16);
    Add16(s, v & 0xFFFF);
}

// Four hexadecimal digits of the low 16 bits: 0x20AC gives "20AC". Glyph numbers, text strings and
// the character map all rely on this fixed width.
void Hex4(std::string& s, unsigned v) {
    static const char kDigits[] = "0123456789ABCDEF";
    s.push_back(kDigits[(v >> 12) & 0xF]);
    s.push_back(kDigits[(v >> 8) & 0xF]);
    s.push_back(kDigits[(v >> 4) & 0xF]);
    s.push_back(kDigits[v & 0xF]);
}

// A text as a PDF text string: UTF-16 with its byte order mark, in hexadecimal.
std::string TextString(const std::string& utf8) {
    // "A€" becomes <FEFF004120AC>. A character beyond 16 bits is already two QChars here, so it
    // comes out as its surrogate pair. Hexadecimal also spares any escaping of brackets and
    // backslashes in the title.
    std::string s = "<FEFF";
    for (const QChar c : QString::fromStdString(utf8)) Hex4(s, c.unicode());
    return s + ">";
}

// A name of a PDF: its letters and digits kept.
std::string NameOf(const QString& family, const QString& style) {
    // "Liberation Sans" with "Bold" gives "LiberationSans-Bold". A space or a delimiter such as a
    // slash would end the name early in the PDF's syntax, so these are dropped.
    std::string name;
    for (const QChar c : family + "-" + style)
        if (c.isLetterOrNumber() && c.unicode() < 0x80) name.push_back(static_cast<char>(c.unicode()));
        else if (c == '-') name.push_back('-');
    return name.empty() ? std::string("Font") : name;
}

}  // namespace

// One font file to embed, shared by the fonts that differ from each other only in size. Text fills
// in the glyphs used; WriteFonts reads them once, at the end.
struct PdfWriter::FontFace {
    QRawFont raw;
    // Family, style name, weight and style joined by line breaks, without the size, so that two
    // sizes of a face find the same entry.
    std::string key;
    std::string name;
    bool trueType = false;
    // Starts with glyph 0, the missing-glyph shape, which a TrueType font is expected to have even
    // when no text drew it.
    std::set<quint32> used{0};
    std::map<quint32, std::u32string> characters;  // the first characters each glyph drew
    // Object numbers of the descriptor and the font program, 0 until WriteFonts reserves them.
    int descriptor = 0;
    int file = 0;
};

PdfWriter::PdfWriter(QIODevice& out, const QPageLayout& layout, const std::string& title) : out_(out) {
    const QRectF full = layout.fullRectPoints();
    // Drawing coordinates start at the printable area's corner, except in full-page mode, where
    // they start at the paper's own corner. The sizes here are in points, unlike the dots of the
    // drawing calls.
    const QRectF paint = layout.mode() == QPageLayout::FullPageMode ? full : layout.paintRectPoints();
    pageWidth_ = full.width();
    pageHeight_ = full.height();
    originX_ = paint.left();
    originY_ = paint.top();
    // Entry 0 stands for object 0, which the cross-reference table keeps as the head of its free
    // list. Real objects therefore start at 1, and an object's number is its index in offsets_.
    offsets_.push_back(0);
    // These four numbers are fixed first because pages refer to the page tree and the resources
    // long before either is written.
    catalogObject_ = Reserve();
    pagesObject_ = Reserve();
    resourcesObject_ = Reserve();
    infoObject_ = Reserve();
    // The second line is a comment of bytes above 127, which tells file transfer tools that the
    // file is binary.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    Begin(infoObject_);
    Put("<< /Title " + TextString(title) + " >>\nendobj\n");
    page_.reserve(64 * 1024);
}

PdfWriter::~PdfWriter() {
    // The smart pointer frees only the z_stream itself; zlib's inner buffers need deflateEnd. The
    // document is not completed here: that takes a call to Finish.
    if (zip_) deflateEnd(zip_.get());
}

// Gives out the next object number without writing anything. Each number reserved must get its
// Begin before Finish writes the table, or its entry would point at offset 0.
int PdfWriter::Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size()) - 1;
}

// After the first short write nothing more is sent and the failure is kept for Finish to report,
// so callers need not check each call. written_ counts the bytes sent and is the source of the
// offsets in the table, so all output has to pass through here.
void PdfWriter::Put(const char* s, size_t n) {
    if (failed_) return;
    if (out_.write(s, static_cast<qint64>(n)) != static_cast<qint64>(n)) failed_ = true;
    written_ += n;
}
void PdfWriter::Put(const std::string& s) { Put(s.data(), s.size()); }

// Notes where the object starts, then opens it. The caller closes it with endobj before the next
// Begin, as objects can't be nested.
void PdfWriter::Begin(int object) {
    offsets_[static_cast<size_t>(object)] = written_;
    Put(std::to_string(object) + " 0 obj\n");
}

// The data compressed into deflated_, by the one compressor of the document (made once, reset for each
// stream: a page's compression takes no memory of its own).
const std::string& PdfWriter::Deflated(const char* data, size_t size) {
    if (!zip_) {
        zip_ = std::make_unique<z_stream>();
        if (deflateInit(zip_.get(), kCompression) != Z_OK) {
            // Dropped again so that the destructor does not call deflateEnd on a stream that was
            // never set up.
            zip_.reset();
            throw std::bad_alloc();
        }
    } else {
        deflateReset(zip_.get());
    }
    // With room for the worst case, a single deflate call with Z_FINISH can take the whole input
    // and reach the end of the stream; any other result is treated as an error.
    const size_t bound = deflateBound(zip_.get(), static_cast<uLong>(size));
    if (deflated_.size() < bound) deflated_.resize(bound);
    zip_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zip_->avail_in = static_cast<uInt>(size);
    zip_->next_out = reinterpret_cast<Bytef*>(deflated_.data());
    zip_->avail_out = static_cast<uInt>(deflated_.size());
    if (deflate(zip_.get(), Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
    // The buffer grows but never shrinks, so its size says nothing about the current stream.
    // Callers must take deflatedSize_ bytes, and use them before the next call overwrites them.
    deflatedSize_ = deflated_.size() - zip_->avail_out;
    return deflated_;
}

void PdfWriter::StreamObject(int object, const std::string& dictionary, const std::string& data, bool compress) {
    // Compressed before the object is opened, because the dictionary in front of the data has to
    // state the final length.
    if (compress) Deflated(data.data(), data.size());
    const char* bytes = compress ? deflated_.data() : data.data();
    const size_t size = compress ? deflatedSize_ : data.size();
    Begin(object);
    Put("<< " + dictionary + (compress ? " /Filter /FlateDecode" : "") + " /Length " + std::to_string(size) +
        " >>\nstream\n");
    Put(bytes, size);
    Put("\nendstream\nendobj\n");
}

void PdfWriter::Number(double v) {
    // Hundredths of a dot: finer than any printer's.
    char buf[32];
    // Rounded once, as a whole number, so that a carry works out: 2.999 becomes 300 hundredths and
    // prints as "3 ". 3.05 gives whole 3 and part 5, printed "3.05 ", and 3.5 drops its last zero.
    // The trailing space lets callers append the next operand or operator directly.
    const long long hundredths = std::llround(v * 100);
    const long long whole = hundredths / 100;
    long long part = std::llabs(hundredths % 100);
    char* p = buf;
    // A whole part of 0 has no sign of its own: -0.26 would otherwise print as 0.26.
    if (hundredths < 0 && whole == 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, whole).ptr;
    if (part != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + part / 10);
        if (part % 10 != 0) *p++ = static_cast<char>('0' + part % 10);
    }
    *p++ = ' ';
    page_.append(buf, static_cast<size_t>(p - buf));
}

// Returns the index of a raw font, adding it on first sight. This index is the face number in a
// Glyph and the number in the page's /F names, so entries are never moved or removed. Fonts are
// told apart with their size, faces without it.
int PdfWriter::Face(const QRawFont& raw) {
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].raw == raw) return static_cast<int>(i);
    const std::string key = (raw.familyName() + "\n" + raw.styleName() + "\n" + QString::number(raw.weight()) + "\n" +
                             QString::number(static_cast<int>(raw.style())))
                                .toStdString();
    int face = -1;
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->key == key) face = static_cast<int>(i);
    if (face < 0) {
        auto f = std::make_unique<FontFace>();
        f->raw = raw;
        f->key = key;
        f->name = NameOf(raw.familyName(), raw.styleName());
        // Only a font with these TrueType tables can go through FontProgram. Others, such as those
        // with PostScript outlines, are drawn as filled paths instead.
        f->trueType = !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty() &&
                      !raw.fontTable("head").isEmpty() && !raw.fontTable("maxp").isEmpty();
        faces_.push_back(std::move(f));
        face = static_cast<int>(faces_.size()) - 1;
    }
    PdfFont font;
    font.raw = raw;
    font.face = face;
    font.size = raw.pixelSize();
    font.outlines = !faces_[static_cast<size_t>(face)]->trueType || font.size <= 0;
    // A font drawn as paths gets no number, since WriteFonts skips it and the number would never
    // be written.
    font.object = font.outlines ? 0 : Reserve();
    Synthesized(raw, font);
    fonts_.push_back(std::move(font));
    return static_cast<int>(fonts_.size()) - 1;
}

// The raw font carries the weight and style asked for; its file's tables say what the file is. Qt slants a
// face asked italic (or oblique) whose file is not italic, and emboldens a face asked bold whose file is not
// bold, lighter than bold and of proportional width, as FreeType tells them (the OS/2 table's selection
// bits, an old font's header's style bits).
void PdfWriter::Synthesized(const QRawFont& raw, PdfFont& font) {
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    bool fileBold = false, fileItalic = false;
    if (os2.size() >= 64) {
        // The selection bits: 0x201 joins italic (bit 0) and oblique (bit 9), 0x20 is bold.
        const std::uint16_t selection = Get16(os2, 62);
        fileItalic = (selection & 0x201) != 0;
        fileBold = (selection & 0x20) != 0;
    } else if (head.size() >= 46) {
        const std::uint16_t style = Get16(head, 44);
        fileBold = (style & 1) != 0;
        fileItalic = (style & 2) != 0;
    } else {
        return;  // a file without these tables: Qt draws it as it is
    }
    font.slanted = raw.style() != QFont::StyleNormal && !fileItalic;
    const bool fixedPitch = Get32(raw.fontTable("post"), 12) != 0;
    // The number at offset 4 of the OS/2 table is the file's own weight, where 700 is bold. A
    // semi-bold file of 600 asked bold is thickened; one of 700 or more is left alone.
    if (raw.weight() >= QFont::Bold && !fileBold && os2.size() >= 6 && Get16(os2, 4) < 700 && !fixedPitch) {
        // The width of the stroke drawn round each glyph, half the font's line thickness. Without
        // a thickness, a font of 18 pixels takes 1 and gets a stroke of 0.5. The stroke lies half
        // outside the outline, so a stem grows by that width in all.
        const double thickness = raw.lineThickness() > 0 ? raw.lineThickness() : raw.pixelSize() / 18;
        font.emboldened = std::max(0.01, thickness / 2);
    }
}

void PdfWriter::Characters(int font, quint32 glyph, const std::u32string& characters) {
    // emplace keeps an entry that exists, so a glyph keeps the first characters it was given.
    // Called before the Text that draws the glyph, this lets one glyph stand for several
    // characters, where Text alone would record a single one.
    if (glyph == 0 || characters.empty()) return;
    faces_[static_cast<size_t>(fonts_[static_cast<size_t>(font)].face)]->characters.emplace(glyph, characters);
}

// Closes an open text object. Path and picture operators are not allowed between BT and ET, so
// each method that emits them comes through here first.
void PdfWriter::EndText() {
    if (!inText_) return;
    page_ += "ET\n";
    inText_ = false;
}

// Sets colour and width for the next stroke, writing only what differs from the page's current
// state. The lowest byte of rgb is red: 0x0000FF gives "1 0 0 RG". It must come before the path is
// begun, as these operators may not stand between a path and its painting.
void PdfWriter::SetStroke(std::uint32_t rgb, double width) {
    EndText();
    if (rgb != stroke_) {
        stroke_ = rgb;
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "%.3g %.3g %.3g RG\n", (rgb & 0xFF) / 255.0,
                                    ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
        page_.append(buf, static_cast<size_t>(n));
    }
    if (width != strokeWidth_) {
        strokeWidth_ = width;
        Number(width);
        page_ += "w\n";
    }
}

// Draws a run of glyphs from x along the baseline, always in black. Glyphs of fonts that can't be
// embedded become paths one by one; the others are gathered into strings. x moves on by the
// advances the caller gave, while dx and dy shift a single glyph without moving those after it.
void PdfWriter::Text(double x, double baseline, const Glyph* glyphs, size_t count) {
    size_t i = 0;
    while (i < count) {
        PdfFont& font = fonts_[static_cast<size_t>(glyphs[i].face)];
        if (font.outlines) {
            EndText();
            if (fill_ != 0) {
                fill_ = 0;
                page_ += "0 g\n";
            }
            if (font.emboldened > 0) SetStroke(0, font.emboldened);
            Outlines(font, glyphs[i].glyph, x + glyphs[i].dx, baseline + glyphs[i].dy);
            x += glyphs[i].advance;
            ++i;
            continue;
        }
        FontFace& face = *faces_[static_cast<size_t>(font.face)];
        if (!inText_) {
            if (fill_ != 0) {
                fill_ = 0;
                page_ += "0 g\n";
            }
            page_ += "BT\n";
            inText_ = true;
            // Makes the next test select a font in the new text object. The render mode is not
            // reset, since it outlasts ET as part of the page's state.
            textFont_ = -1;
        }
        if (textFont_ != glyphs[i].face) {
            textFont_ = glyphs[i].face;
            page_ += "/F" + std::to_string(textFont_) + " ";
            Number(font.size);
            page_ += "Tf\n";
        }
        // An emboldened face: its outlines filled and stroked in the text's colour.
        const int render = font.emboldened > 0 ? 2 : 0;
        if (render == 2) {
            // The same state as SetStroke keeps, changed here by hand because SetStroke would
            // close the text object. Colour and line width may be set inside one.
            if (stroke_ != 0) {
                stroke_ = 0;
                page_ += "0 G\n";
            }
            if (strokeWidth_ != font.emboldened) {
                strokeWidth_ = font.emboldened;
                Number(font.emboldened);
                page_ += "w\n";
            }
        }
        if (textRender_ != render) {
            textRender_ = render;
            page_ += render == 2 ? "2 Tr\n" : "0 Tr\n";
        }
        // The page's vertical axis runs downwards, so the -1 turns the glyphs, which are drawn
        // upwards, the right way up. With the third number as shear, a point at height h above the
        // baseline moves right by h times the slant.
        page_ += "1 0 ";
        Number(font.slanted ? kSynthesizedSlant : 0);  // a slanted face's shear
        page_ += "-1 ";
        Number(x + glyphs[i].dx);
        Number(baseline + glyphs[i].dy);
        page_ += "Tm <";
        // The glyphs go on in the one string while each starts where the one before ends by its width.
        double pen = x + glyphs[i].dx;
        const double dy = glyphs[i].dy;
        // The first glyph always passes the test, as pen starts at its own position, so each round
        // of the outer loop gets further. A later glyph that is kerned, raised or in another font
        // ends the string, and the outer loop sets a new position for it.
        for (; i < count && glyphs[i].face == textFont_; ++i) {
            const Glyph& g = glyphs[i];
            // 0.005 is half of the smallest step Number writes, so a smaller difference would not
            // show in a new position either.
            if (std::abs(x + g.dx - pen) > 0.005 || g.dy != dy) break;
            Hex4(page_, g.glyph);
            // -1 marks a glyph this font has not drawn yet. WriteFonts lists the others, so a
            // width of 0 still counts as used.
            if (g.glyph >= font.widths.size()) font.widths.resize(g.glyph + 1, -1);
            if (font.widths[g.glyph] < 0) {
                // The glyph's own advance in its face: where a reader's pen goes after it.
                QPointF advance;
                if (!font.raw.advancesForGlyphIndexes(&g.glyph, &advance, 1)) advance = QPointF(g.advance, 0);
                // PDF widths are thousandths of the font size: an advance of 6 at size 12 gives
                // 500. The same value moves pen below, which keeps this reckoning in step with the
                // reader's.
                font.widths[g.glyph] = advance.x() * 1000 / font.size;
                face.used.insert(g.glyph);
                // Leaves an entry from Characters as it is, since emplace does not replace.
                if (g.character != 0 && g.glyph != 0) face.characters.emplace(g.glyph, std::u32string(1, g.character));
            }
            pen += font.widths[g.glyph] * font.size / 1000;
            x += g.advance;
        }
        page_ += "> Tj\n";
    }
}

// Appends a glyph as a path, for fonts that are not embedded. A glyph with no outline, such as a
// space, adds nothing.
void PdfWriter::Outlines(const PdfFont& font, quint32 glyph, double x, double baseline) {
    QPainterPath path = font.raw.pathForGlyph(glyph);
    // Qt's glyph paths have the vertical axis downwards, with points above the baseline negative.
    // The shear therefore has the opposite sign to the one in Text and leans the same way, to the
    // right.
    if (font.slanted) path = QTransform(1, 0, -kSynthesizedSlant, 1, 0, 0).map(path);
    path.translate(x, baseline);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // A new contour closes the one before it; the last is closed by the h in front of the
            // painting operator.
            if (i > 0) page_ += "h\n";
            Number(e.x), Number(e.y), page_ += "m\n";
        } else if (e.isLineTo()) {
            Number(e.x), Number(e.y), page_ += "l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt keeps a curve as three elements in a row, two control points and the end point,
            // which is the order the c operator takes. The index then skips the two already used.
            for (int k = 0; k < 3; ++k) Number(path.elementAt(i + k).x), Number(path.elementAt(i + k).y);
            page_ += "c\n";
            i += 2;
        }
    }
    // B fills and strokes, giving the thickened shape with the stroke Text has set; f only fills.
    // All contours are painted together, so that the holes of letters stay open.
    if (path.elementCount() > 0) page_ += font.emboldened > 0 ? "h B\n" : "h f\n";
}

void PdfWriter::Line(double x1, double y1, double x2, double y2, double width, std::uint32_t rgb) {
    SetStroke(rgb, width);
    Number(x1), Number(y1), page_ += "m ";
    Number(x2), Number(y2), page_ += "l S\n";
}

// The stroke is centred on the rectangle's edges, so half of the width falls outside it.
void PdfWriter::Box(double x, double y, double w, double h, double width, std::uint32_t rgb) {
    SetStroke(rgb, width);
    Number(x), Number(y), Number(w), Number(h), page_ += "re S\n";
}

void PdfWriter::Fill(double x, double y, double w, double h, std::uint32_t rgb) {
    // A path can't be drawn inside a text object. The colour is remembered in fill_, which Text
    // checks to return to black.
    EndText();
    if (rgb != fill_) {
        fill_ = rgb;
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "%.3g %.3g %.3g rg\n", (rgb & 0xFF) / 255.0,
                                    ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
        page_.append(buf, static_cast<size_t>(n));
    }
    Number(x), Number(y), Number(w), Number(h), page_ += "re f\n";
}

void PdfWriter::Picture(double x, double y, double w, double h, const QImage& image) {
    if (image.isNull() || w == 0 || h == 0) return;
    EndText();
    int name = 0;
    // A picture drawn again, on this page or another, reuses the object written the first time. A
    // cache key belongs to the image's contents in Qt: copies share it, and changing the image
    // gives a new one.
    if (auto it = images_.find(image.cacheKey()); it != images_.end()) {
        name = it->second;
    } else {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        std::string pixels;
        pixels.reserve(static_cast<size_t>(rgb.width()) * 3 * static_cast<size_t>(rgb.height()));
        // Copied row by row because QImage pads rows to a multiple of four bytes, and PDF rows
        // have no such padding: 5 pixels take 15 bytes here but 16 in the image.
        for (int r = 0; r < rgb.height(); ++r)
            pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(r)), static_cast<size_t>(rgb.width()) * 3);
        std::string mask;
        if (image.hasAlphaChannel()) {
            const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
            std::string a;
            for (int r = 0; r < alpha.height(); ++r)
                a.append(reinterpret_cast<const char*>(alpha.constScanLine(r)), static_cast<size_t>(alpha.width()));
            // PDF keeps transparency in a separate grey image, which the picture's dictionary
            // names by number. Both objects can go out in the middle of a page because the page's
            // own operators are still waiting in page_.
            const int maskObject = Reserve();
            StreamObject(maskObject,
                         "/Type /XObject /Subtype /Image /Width " + std::to_string(alpha.width()) + " /Height " +
                             std::to_string(alpha.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                         a, true);
            mask = " /SMask " + std::to_string(maskObject) + " 0 R";
        }
        const int object = Reserve();
        StreamObject(object,
                     "/Type /XObject /Subtype /Image /Width " + std::to_string(rgb.width()) + " /Height " +
                         std::to_string(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + mask,
                     pixels, true);
        name = static_cast<int>(imageObjects_.size());
        images_.emplace(image.cacheKey(), name);
        imageObjects_.push_back(object);
    }
    // The image's first row at its top: the unit square turned over onto the rectangle.
    page_ += "q ";
    // The unit square's top edge lands at y and its bottom edge at y + h, as the page's axis runs
    // downwards. The q and Q around it keep this matrix from the drawing that follows.
    Number(w), page_ += "0 0 ", Number(-h), Number(x), Number(y + h);
    page_ += "cm /Im" + std::to_string(name) + " Do Q\n";
}

void PdfWriter::EndPage() {
    EndText();
    // Dots from the printable area's top-left corner, to points from the paper's bottom-left corner.
    char head[160];
    // The negative scale turns the axis over: a y of 0 lands at pageHeight_ - originY_ points, the
    // top of the printable area, and larger values lie lower. It goes in front of everything
    // drawn, so the other methods can work in dots. 2 J gives lines square ends that reach past
    // their end points, and 0 j gives pointed corners.
    const int n = std::snprintf(head, sizeof head, "%.6g 0 0 %.6g %.6g %.6g cm 2 J 0 j\n", kPointsPerDot,
                                -kPointsPerDot, originX_, pageHeight_ - originY_);
    page_.insert(0, head, static_cast<size_t>(n));
    const int contents = Reserve();
    StreamObject(contents, "", page_, true);
    const int pageObject = Reserve();
    Begin(pageObject);
    char box[96];
    std::snprintf(box, sizeof box, "[0 0 %.6g %.6g]", pageWidth_, pageHeight_);
    Put("<< /Type /Page /Parent " + std::to_string(pagesObject_) + " 0 R /MediaBox " + box + " /Resources " +
        std::to_string(resourcesObject_) + " 0 R /Contents " + std::to_string(contents) + " 0 R >>\nendobj\n");
    pageObjects_.push_back(pageObject);
    page_.clear();
    // Each page starts from the PDF defaults, black and plain filled text, so the remembered state
    // has to go back too, or a needed operator would be left out. The width of -1 matches no real
    // one and makes the first stroke set its own.
    inText_ = false;
    textFont_ = -1;
    textRender_ = 0;
    fill_ = 0;
    stroke_ = 0;
    strokeWidth_ = -1;
}

// Ends the current page. The next one exists only once it is ended in turn, which Finish does for
// the last.
void PdfWriter::NewPage() { EndPage(); }

// The face's TrueType program with the outlines of the glyphs used only (every other glyph empty), so
// that a document of a few texts does not carry the whole font.
std::string PdfWriter::FontProgram(FontFace& face) {
    const QByteArray head = face.raw.fontTable("head");
    const QByteArray loca = face.raw.fontTable("loca");
    const QByteArray glyf = face.raw.fontTable("glyf");
    const bool longLoca = Get16(head, 50) != 0;
    const int glyphs = Get16(face.raw.fontTable("maxp"), 4);
    const auto where = [&](int g) -> std::uint32_t {
        if (g < 0 || g > glyphs) return 0;
        // The short form of loca stores half of each offset, so an entry of 150 means byte 300.
        // The table has one entry more than there are glyphs, which is why g may equal the glyph
        // count: a glyph ends where the next begins.
        return longLoca ? Get32(loca, g * 4) : 2u * Get16(loca, g * 2);
    };
    // A composite glyph's parts are glyphs of their own.
    std::vector<quint32> pending(face.used.begin(), face.used.end());
    std::set<quint32> keep;
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        // Each glyph is taken up once, which also ends the search when composites refer to each
        // other in a circle.
        if (g >= static_cast<quint32>(glyphs) || !keep.insert(g).second) continue;
        const std::uint32_t start = where(static_cast<int>(g)), end = where(static_cast<int>(g) + 1);
        if (end <= start || static_cast<qsizetype>(end) > glyf.size()) continue;
        // A glyph starts with its contour count, and a negative count marks a composite. Its part
        // records follow the 10-byte header.
        if (static_cast<std::int16_t>(Get16(glyf, start)) >= 0) continue;
        qsizetype at = start + 10;
        for (;;) {
            const std::uint16_t flags = Get16(glyf, at);
            pending.push_back(Get16(glyf, at + 2));
            // A part has flags and a glyph number, 4 bytes, then two offsets of one or two bytes
            // each, then a scale of 2, 4 or 8 bytes if its flag is set. Flags 0x29 give 4 + 4 + 2,
            // so the next part is 10 bytes on. Bit 0x20 says that another part follows.
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8) at += 2;
            else if (flags & 0x40) at += 4;
            else if (flags & 0x80) at += 8;
            if (!(flags & 0x20) || at >= static_cast<qsizetype>(end)) break;
        }
    }
    std::string newGlyf, newLoca;
    // Glyphs left out get the same offset as their successor, which means empty. None are
    // renumbered, so the glyph numbers already written in the pages, and the hmtx table copied as
    // it is, still fit.
    for (int g = 0; g < glyphs; ++g) {
        Add32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
        if (!keep.count(static_cast<quint32>(g))) continue;
        const std::uint32_t start = where(g), end = where(g + 1);
        if (end > start && static_cast<qsizetype>(end) <= glyf.size()) newGlyf.append(glyf.constData() + start, end - start);
        while (newGlyf.size() % 4) newGlyf.push_back('\0');
    }
    Add32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    std::string newHead = head.toStdString();
    // The new loca holds whole 32-bit offsets whatever the original had, so the header's format
    // field must say so.
    if (newHead.size() >= 54) {
        newHead[8] = newHead[9] = newHead[10] = newHead[11] = '\0';  // checkSumAdjustment
        newHead[50] = '\0';
        newHead[51] = '\1';  // long offsets
    }
    std::vector<std::pair<std::string, std::string>> tables;
    // In ascending order of tag, as the table directory requires. Tables the font does not have
    // are left out and not counted.
    for (const char* tag : {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name",
                            "post", "prep"}) {
        std::string data;
        if (!std::strcmp(tag, "glyf")) data = newGlyf;
        else if (!std::strcmp(tag, "loca")) data = newLoca;
        else if (!std::strcmp(tag, "head")) data = newHead;
        else data = face.raw.fontTable(tag).toStdString();
        if (!data.empty()) tables.emplace_back(tag, std::move(data));
    }
    const auto count = static_cast<std::uint32_t>(tables.size());
    // The directory's search fields, from the largest power of two within the count. For 13
    // tables: power 8 and log 3, so 128, 3 and 208 - 128 = 80.
    std::uint32_t power = 1, log = 0;
    while (power * 2 <= count) power *= 2, ++log;
    std::string out;
    Add32(out, 0x00010000);
    Add16(out, count);
    Add16(out, power * 16);
    Add16(out, log);
    Add16(out, count * 16 - power * 16);
    // The first table comes after the 12-byte header and a 16-byte record for each table, at byte
    // 220 for 13 tables.
    std::uint32_t offset = 12 + 16 * count;
    std::string body;
    for (auto& [tag, data] : tables) {
        // Taken before the padding: the directory states the true length, while offsets and
        // checksums go by the padded data. The checksum adds up big-endian 32-bit words and is
        // meant to wrap round.
        const std::uint32_t length = static_cast<std::uint32_t>(data.size());
        while (data.size() % 4) data.push_back('\0');
        std::uint32_t sum = 0;
        for (size_t i = 0; i < data.size(); i += 4)
            sum += (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 24) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 16) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 2])) << 8) |
                   static_cast<unsigned char>(data[i + 3]);
        out += tag;
        Add32(out, sum);
        Add32(out, offset);
        Add32(out, length);
        offset += static_cast<std::uint32_t>(data.size());
        body += data;
    }
    return out + body;
}

// Writes the embedded faces, then a font object for each size of them, then the resources all
// pages share. It runs after the last page, when the used glyphs, widths and pictures are all
// known.
void PdfWriter::WriteFonts() {
    std::string fontList;
    for (size_t i = 0; i < faces_.size(); ++i) {
        FontFace& face = *faces_[i];
        if (!face.trueType) continue;
        const QByteArray head = face.raw.fontTable("head");
        const double unitsPerEm = std::max<std::uint16_t>(1, Get16(head, 18));
        const auto scaled = [&](qsizetype at) {
            // Font units to thousandths of the em: 1500 in a font of 2048 units gives 732. The
            // lower bound of 1 above avoids a division by zero.
            return std::to_string(std::lround(static_cast<std::int16_t>(Get16(head, at)) * 1000 / unitsPerEm));
        };
        const std::string program = FontProgram(face);
        face.file = Reserve();
        StreamObject(face.file, "/Length1 " + std::to_string(program.size()), program, true);
        // A subset's name starts with six capitals of its own.
        std::string tag;
        // The number written in base 26, lowest digit first: face 0 with 5 glyphs gives "FAAAAA".
        // The descriptor and both font dictionaries below must carry this same name.
        for (size_t k = 0, v = i * 7919 + face.used.size(); k < 6; ++k, v /= 26) tag.push_back(static_cast<char>('A' + v % 26));
        face.name = tag + "+" + face.name;
        const double em = face.raw.unitsPerEm() > 0 ? face.raw.unitsPerEm() : 1000;
        const double size = face.raw.pixelSize() > 0 ? face.raw.pixelSize() : 1;
        const auto inThousandths = [&](double pixels) { return std::to_string(std::lround(pixels * 1000 / size)); };
        (void)em;
        face.descriptor = Reserve();
        Begin(face.descriptor);
        Put("<< /Type /FontDescriptor /FontName /" + face.name + " /Flags " +
            std::string(face.raw.style() == QFont::StyleNormal ? "32" : "96") + " /FontBBox [" + scaled(36) + " " +
            scaled(38) + " " + scaled(40) + " " + scaled(42) + "] /ItalicAngle " +
            std::string(face.raw.style() == QFont::StyleNormal ? "0" : "-12") + " /Ascent " +
            inThousandths(face.raw.ascent()) + " /Descent -" + inThousandths(face.raw.descent()) + " /CapHeight " +
            inThousandths(face.raw.capHeight()) + " /StemV 80 /FontFile2 " + std::to_string(face.file) +
            " 0 R >>\nendobj\n");
        // The characters of its glyphs, for searching and copying.
        std::string cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<std::pair<quint32, std::u32string>> chars(face.characters.begin(), face.characters.end());
        // A bfchar block may hold at most 100 entries, so 250 glyphs go out as blocks of 100, 100
        // and 50.
        for (size_t at = 0; at < chars.size(); at += 100) {
            const size_t n = std::min<size_t>(100, chars.size() - at);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (size_t k = at; k < at + n; ++k) {
                cmap += "<";
                Hex4(cmap, chars[k].first);
                cmap += "> <";
                for (const char32_t c : chars[k].second) {
                    // The map's targets are UTF-16, so U+1F600 is written as D83DDE00.
                    if (c >= 0x10000) {
                        Hex4(cmap, QChar::highSurrogate(c));
                        Hex4(cmap, QChar::lowSurrogate(c));
                    } else {
                        Hex4(cmap, static_cast<unsigned>(c));
                    }
                }
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const int toUnicode = Reserve();
        StreamObject(toUnicode, "", cmap, true);
        // Sizes of one face share its program, descriptor and character map, but each has a width
        // list of its own, measured at that size.
        for (size_t f = 0; f < fonts_.size(); ++f) {
            const PdfFont& font = fonts_[f];
            if (font.face != static_cast<int>(i) || font.outlines) continue;
            std::string widths = "[";
            for (size_t g = 0; g < font.widths.size(); ++g) {
                const double w = font.widths[g];
                if (w < 0) continue;
                char buf[48];
                // A glyph number followed by its width, as in "36 [500.000] ". Glyphs not listed
                // would have the default width /DW of 0, so each glyph drawn has to appear here.
                const int n = std::snprintf(buf, sizeof buf, "%zu [%.3f] ", g, w);
                widths.append(buf, static_cast<size_t>(n));
            }
            widths += "]";
            const int cid = Reserve();
            Begin(cid);
            Put("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.name +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                std::to_string(face.descriptor) + " 0 R /CIDToGIDMap /Identity /DW 0 /W " + widths + " >>\nendobj\n");
            Begin(font.object);
            Put("<< /Type /Font /Subtype /Type0 /BaseFont /" + face.name + " /Encoding /Identity-H /DescendantFonts [" +
                std::to_string(cid) + " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>\nendobj\n");
            fontList += "/F" + std::to_string(f) + " " + std::to_string(font.object) + " 0 R ";
        }
    }
    std::string images;
    for (size_t n = 0; n < imageObjects_.size(); ++n)
        images += "/Im" + std::to_string(n) + " " + std::to_string(imageObjects_[n]) + " 0 R ";
    Begin(resourcesObject_);
    Put("<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " + fontList + ">> /XObject << " + images +
        ">> >>\nendobj\n");
}

bool PdfWriter::Finish() {
    // Ends the page being drawn even if nothing is on it, so a document has at least one page, and
    // a NewPage after the last drawing leaves a blank one.
    EndPage();
    WriteFonts();
    Begin(pagesObject_);
    Put("<< /Type /Pages /Count " + std::to_string(pageObjects_.size()) + " /Kids [");
    std::string kids;
    for (size_t i = 0; i < pageObjects_.size(); ++i) {
        kids += std::to_string(pageObjects_[i]) + " 0 R ";
        // Sent in pieces of about 64 KB, so that a document of very many pages does not build the
        // whole list in memory.
        if (kids.size() > 64 * 1024) {
            Put(kids);
            kids.clear();
        }
    }
    Put(kids + "] >>\nendobj\n");
    Begin(catalogObject_);
    Put("<< /Type /Catalog /Pages " + std::to_string(pagesObject_) + " 0 R >>\nendobj\n");
    // Taken before the table is written, as startxref must give the byte where the table begins.
    const std::uint64_t xref = written_;
    Put("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
    std::string entries;
    for (size_t i = 1; i < offsets_.size(); ++i) {
        char buf[24];
        // Each entry must be exactly 20 bytes, because readers find object n by multiplication.
        // The space before the line break is part of that.
        std::snprintf(buf, sizeof buf, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
        entries += buf;
        if (entries.size() > 64 * 1024) {
            Put(entries);
            entries.clear();
        }
    }
    Put(entries);
    Put("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(catalogObject_) +
        " 0 R /Info " + std::to_string(infoObject_) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    // False if any write of the whole document fell short, the constructor's included.
    return !failed_;
}

}  // namespace prn
