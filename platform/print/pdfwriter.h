// A PDF document written as its pages are made: each page's drawing goes out compressed when the page
// ends, and only what the document's end needs is kept (an offset for each object, the fonts' glyphs). The
// back end draws its texts, lines, boxes, pictures and bars with it in device dots (DotsPerInch) from the
// top-left corner of the page's printable area.
//
// A text is a run of glyphs of one face at one size, set at the advances of its glyphs: a cell of a report
// is one text operation of the page, not one per character; a glyph the shaping moved (a combining mark over
// its letter) starts an operation of its own where it goes. The fonts are embedded as TrueType programs
// holding the glyphs the document used, with each glyph's characters, so that the text can be searched and
// copied. A face that has no TrueType outlines (a font of PostScript outlines) is drawn as the glyphs'
// outlines filled.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPageLayout>
#include <QRawFont>

class QIODevice;
struct z_stream_s;

namespace prn {

class PdfWriter {
public:
    static constexpr int kDotsPerInch = 1200;
    // The compression of the pages' drawing (zlib's levels): the fastest. A report's pages are a few
    // operations repeated, which it packs nearly as tightly as the slower levels.
    static constexpr int kCompression = 1;

    // The document on `out` (written as it is made, never read), its pages of `layout`: the drawing's origin
    // is the corner of the layout's printable area.
    PdfWriter(QIODevice& out, const QPageLayout& layout, const std::string& title);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // A glyph of a text: its face's index (Face), its glyph, its advance in dots (how far the next glyph
    // goes), the characters it draws (UTF-32), and where it is drawn from the point the advances before it
    // reach (a combining mark placed over its letter by the shaping; 0, 0 for a glyph set at its advance).
    struct Glyph {
        int face = 0;
        quint32 glyph = 0;
        double advance = 0;
        char32_t character = 0;
        double dx = 0, dy = 0;
    };
    // The slant Qt gives a face drawn italic from its upright file, as the text matrix's shear.
    static constexpr double kSynthesizedSlant = 0.3;
    // The index of a face at its size (as the device draws it), added when it is new. A face asked bold or
    // italic whose file is neither (the font has no such file) is drawn as Qt draws it: emboldened (its
    // outlines filled and stroked, widened by half its line's thickness) and slanted by a shear.
    int Face(const QRawFont& font);
    const QRawFont& RawFont(int face) const { return fonts_[static_cast<size_t>(face)].raw; }
    // The characters a glyph of a face draws when it draws more than one (a letter and its marks drawn as
    // one glyph), for searching and copying; a glyph keeps the characters it was first given.
    void Characters(int face, quint32 glyph, const std::u32string& characters);

    // The glyphs set on the baseline from x, each at the end of the advance of the one before (moved by its
    // dx, dy): one text operation while each glyph stands where the one before ends.
    void Text(double x, double baseline, const Glyph* glyphs, size_t count);
    void Line(double x1, double y1, double x2, double y2, double width, std::uint32_t rgb);
    void Box(double x, double y, double w, double h, double width, std::uint32_t rgb);
    void Fill(double x, double y, double w, double h, std::uint32_t rgb);
    void Picture(double x, double y, double w, double h, const QImage& image);

    // Ends the page and starts the next.
    void NewPage();
    // Ends the last page and the document. False when a write into `out` failed on the way.
    bool Finish();
    int Pages() const { return static_cast<int>(pageObjects_.size()) + 1; }

private:
    struct FontFace;  // a face's program, shared by its sizes
    struct PdfFont {
        QRawFont raw;
        int face = 0;
        int object = 0;  // the Type 0 font's object
        double size = 0;  // in dots
        std::vector<double> widths;  // by glyph, thousandths of the size; below 0 for a glyph not used
        bool outlines = false;  // drawn as filled outlines
        double emboldened = 0;  // the stroke's width of a face emboldened by Qt (0: not)
        bool slanted = false;   // slanted by Qt
    };
    // Whether the face asked for is drawn emboldened or slanted from a file that is neither bold nor italic.
    static void Synthesized(const QRawFont& raw, PdfFont& font);

    int Reserve();
    void Begin(int object);
    void Put(const std::string& s);
    void Put(const char* s, size_t n);
    const std::string& Deflated(const char* data, size_t size);
    void StreamObject(int object, const std::string& dictionary, const std::string& data, bool compress);
    void EndPage();
    void EndText();
    void SetStroke(std::uint32_t rgb, double width);
    void Number(double v);
    void Outlines(const PdfFont& font, quint32 glyph, double x, double baseline);
    void WriteFonts();
    std::string FontProgram(FontFace& face);

    QIODevice& out_;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    std::vector<std::uint64_t> offsets_;  // by object number; 0: not written yet
    std::vector<int> pageObjects_;
    int pagesObject_ = 0, resourcesObject_ = 0, infoObject_ = 0, catalogObject_ = 0;
    double pageWidth_ = 0, pageHeight_ = 0;  // points
    double originX_ = 0, originY_ = 0;       // points, the printable area's corner from the top-left
    std::string page_;                       // the page's drawing
    std::unique_ptr<z_stream_s> zip_;
    std::string deflated_;
    size_t deflatedSize_ = 0;
    // What the page's drawing has set: in a text object, its face, fill colour, stroke colour and width.
    bool inText_ = false;
    int textFont_ = -1;
    int textRender_ = 0;  // the text's render mode: 0 filled, 2 filled and stroked
    std::uint32_t fill_ = 0, stroke_ = 0;
    double strokeWidth_ = -1;
    std::vector<PdfFont> fonts_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::unordered_map<qint64, int> images_;  // an image's cache key -> its name's number
    std::vector<int> imageObjects_;            // by name number
};

}  // namespace prn
