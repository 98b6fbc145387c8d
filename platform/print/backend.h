// What the printer object draws on. A back end receives a document as positioned items in twips
// (1440 to the inch) from the top-left corner of the printable area, page by page, and either
// delivers it (EndDoc) or throws it away (AbortDoc). Back ends: a Qt printer (a CUPS queue or a PDF
// file), a recording for tests, and a receipt printer driven by its own commands (receiptdriver.h).
//
// A back end reports any failure by throwing rt::RuntimeError; the printer object then aborts the
// job, so nothing printed before the failure is glued onto the next job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "platform/print/font.h"
#include "platform/runtime/errors.h"

namespace prn {

inline constexpr int kPrinterError = 482;

// The error of a job whose making ran out of memory (a document too large for what the program may take):
// the job is aborted like any failed one, and the program goes on.
inline rt::RuntimeError OutOfMemory() {
    return rt::RuntimeError(kPrinterError, "Printer error: the memory ran out while the job was made; nothing of it "
                                           "was printed");
}

// Paper sizes by the object model's numbers.
namespace paper {
inline constexpr int kLetter = 1;
inline constexpr int kLegal = 5;
inline constexpr int kExecutive = 7;
inline constexpr int kA4 = 9;
inline constexpr int kA5 = 11;
inline constexpr int kEnvelope10 = 20;
}  // namespace paper

inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

// The commands a receipt printer understands; only the receipt printer driver heeds them.
enum class CommandSet {
    PlainText,  // text and CR LF, no commands (generic text-only printers, tractor-fed paper)
    EscPos,     // the Epson TM printers' commands
    Star,       // the Star printers' own commands (line mode)
};

struct JobSettings {
    int copies = 1;
    int orientation = kPortrait;
    int paperSize = paper::kLetter;
    std::string title = "Document";
    CommandSet commands = CommandSet::PlainText;
};

// The printable area of a page, in twips.
struct PageArea {
    double width = 0;
    double height = 0;
};

// The whole paper of a paper size in twips (portrait); letter for a size it does not know.
PageArea PaperTwips(int paperSize);

struct TextItem {
    double x = 0, y = 0;  // top-left of the text cell
    std::string text;     // UTF-8
    Font font;
    double ascent = 0;    // of the font, in twips
    double width = 0;     // of the text, in twips
    bool newline = false; // the line ends after the text (else the next text continues it)
};

enum class LineStyle { Line, Box, FilledBox };

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    LineStyle style = LineStyle::Line;
    std::uint32_t color = 0;  // red + 256 * green + 65536 * blue
    int drawWidth = 1;
};

struct PictureItem {
    double x = 0, y = 0, width = 0, height = 0;
    QImage image;
};

// A bar code: its bars across the rectangle (x, y, width, height), the narrowest element as wide as the
// rectangle's length divided by the symbol's modules. `elements` are the widths in modules, bars and
// spaces alternating, a bar first, from the symbol's start to its end; empty when there are no bars.
struct BarCodeItem {
    double x = 0, y = 0, width = 0, height = 0;
    int direction = 0;           // 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top
    std::string data;            // what the bars encode (UTF-8)
    std::vector<int> elements;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The printable area for these settings.
    virtual PageArea Area(const JobSettings& settings) const = 0;

    virtual void StartDoc(const JobSettings& settings) = 0;
    virtual void DrawText(const TextItem& item) = 0;
    virtual void DrawLine(const LineItem& item) = 0;
    virtual void DrawPicture(const PictureItem& item) = 0;
    virtual void DrawBarCode(const BarCodeItem& item) = 0;
    // Ends the current page and starts the next.
    virtual void NewPage() = 0;
    // Ends the document and delivers it.
    virtual void EndDoc() = 0;
    // Throws away the document being built; must not fail.
    virtual void AbortDoc() noexcept = 0;
    // An empty line was printed: the position went down to `y` with nothing drawn. A back end that feeds
    // its paper line by line feeds it, at the latest when the document ends.
    virtual void Feed(double /*y*/) {}

    // Several documents as one job (a receipt, its paper cut, the drawer kick before it), so that no other
    // job on the queue falls between them. A back end that joins documents keeps, while it is held, each
    // ended document and the raw bytes given to SendRaw in the order they came, and SendHeld delivers what
    // it keeps as one job (nothing when it keeps nothing). Held off, what it keeps is thrown away. A back end
    // that joins nothing (a page printer, a PDF file) delivers each document at its end.
    virtual bool JoinsJobs() const { return false; }
    virtual void Hold(bool /*on*/) {}
    virtual void SendHeld() {}
    // Bytes for the printer as they are: kept while held, else delivered as a job of their own now.
    virtual void SendRaw(std::string_view /*bytes*/, const std::string& /*title*/) {}

    // Measures; a back end with fonts of its own (a receipt printer) may give its own.
    virtual FontMeasure MeasureFont(const Font& font) const { return Measure(font); }
    virtual double TextWidth(const Font& font, std::string_view utf8) const { return MeasureWidth(font, utf8); }
};

}  // namespace prn
