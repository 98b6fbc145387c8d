// The receipt printer driver: a back end for a receipt printer on a raw CUPS queue or a port, which
// turns the printed lines, device fonts and control characters into the printer's own bytes and
// sends each document as one raw job (a CUPS queue) or one write (a port's device file); while the
// printer object holds a print, the documents and raw bytes of that print go out together as one.
//
// The commands come from the job's CommandSet, fixed when the document starts:
// - EscPos and Star: the printer is initialised and switched to its Windows-1252 code page; the
//   device fonts ("15 cpi", "16 cpi", "ANK 12dot") select the model's font of that pitch, every other
//   font the standard one; a text in the "control" font is a command ("P" cuts the paper, "A" and "D"
//   kick the drawer with a 50 ms and a 250 ms pulse) and its line end feeds nothing; a picture is
//   printed as a raster image in black and white, at most the printable width.
// - PlainText: text and CR LF only; fonts change nothing and the "control" letters print as text.
// Text goes out as its Windows-1252 bytes unchanged, every control byte included; a column is a
// character cell of the current font's pitch and placing text at column n writes blanks. The printer's
// own options (dev::ReceiptOptions) say what the character 130 and "~1"/"~2" do. A document end feeds
// the empty lines printed last and adds nothing else (with "feed at end", one line feed on EscPos and
// Star); an aborted document sends nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/print/backend.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/raw.h"

namespace prn {

class ReceiptBackend : public Backend {
public:
    // `info` says where the jobs go (its device file, else its queue) and its options.
    ReceiptBackend(std::shared_ptr<RawSink> sink, PrinterInfo info);

    PageArea Area(const JobSettings& settings) const override;
    void StartDoc(const JobSettings& settings) override;
    void DrawText(const TextItem& item) override;
    // A receipt printer in line mode draws no lines or boxes: nothing is sent.
    void DrawLine(const LineItem& item) override;
    void DrawPicture(const PictureItem& item) override;
    // A receipt printer prints no bar codes.
    void DrawBarCode(const BarCodeItem&) override {}
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;
    // The empty lines printed last in a document are fed when it ends.
    void Feed(double y) override;
    // The documents of one print and the raw bytes between them go to the printer as one job.
    bool JoinsJobs() const override { return true; }
    void Hold(bool on) override;
    void SendHeld() override;
    void SendRaw(std::string_view bytes, const std::string& title) override;

    // Character cells: every font is one line high; its width is its pitch.
    FontMeasure MeasureFont(const Font& font) const override;
    double TextWidth(const Font& font, std::string_view utf8) const override;

    // One line of every font (6 lines to the inch) and the standard font's pitch (15 characters to the inch).
    static constexpr double kLineTwips = 240;
    static constexpr double kStandardPitchTwips = 96;

private:
    enum class Face { Standard, Cpi15, Cpi16, Ank12 };
    void OpenLine(double y);
    void EndLine();
    void FeedTo(double y);
    void Translate(dev::Translation t, int drawer);
    // Kept while held, else one job (a queue) or one write (a port's device file) now.
    void Deliver(std::string bytes, const std::string& title);
    void Send(const std::string& bytes, const std::string& title);
    std::string FaceCommand(Face face) const;
    static Face FaceOf(const Font& font);
    int Cells(const Font& font, std::string_view utf8) const;

    std::shared_ptr<RawSink> sink_;
    PrinterInfo info_;
    CommandSet commands_ = CommandSet::PlainText;
    JobSettings job_;
    std::string out_;
    bool open_ = false;
    Face face_ = Face::Standard;
    // The paper: the top of the next line the printer will print, in the document's twips, and the
    // line being built (its place in the document, the column reached, whether it holds text).
    double paperY_ = 0;
    double fedY_ = 0;  // below the last empty line printed
    bool lineOpen_ = false;
    double lineY_ = 0;
    int column_ = 0;
    bool lineHasText_ = false;
    // The print being held: its bytes so far and the title of its first piece.
    bool held_ = false;
    std::string heldBytes_;
    std::string heldTitle_;
};

// The back end of a printer: the receipt printer driver (with `sink`) for a printer that
// UsesReceiptDriver, `other` for any other printer.
BackendFactory ReceiptOrOther(std::shared_ptr<RawSink> sink, BackendFactory other);

}  // namespace prn
