// The printer object: a document printed at positions in twips (1440 to the inch) from the top-left
// corner of the printable area, with the current position (CurrentX, CurrentY), the current font,
// text, lines, pictures, pages and the document's end or cancellation.
//
// A document starts with the first thing printed and stays open until EndDoc (deliver) or KillDoc
// (throw away). When the back end fails, the job is aborted and the error passes to the caller: the
// next thing printed starts a new job and nothing of the failed one is delivered with it.
//
// Copies, orientation and paper size take effect when the next document starts.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/backend.h"
#include "platform/print/printers.h"

namespace prn {

// How Print ends: a new line (the position goes to the left edge of the next line) or continued
// (the position stays after the text, as with a trailing ";").
enum class PrintEnd { NewLine, Continue };

using BackendFactory = std::function<std::unique_ptr<Backend>(const PrinterInfo&)>;

class Printer {
public:
    // One fixed device (a PDF file, a recording): `info` is what DeviceName and Port report.
    explicit Printer(std::unique_ptr<Backend> backend, PrinterInfo info = {});
    // The installed printers, each reached through the factory; the current printer starts as the
    // default one. With no printers, with none the default and none chosen, or with a printer the factory
    // makes no back end for (a raw queue where pages are printed), printing raises error 482 saying which.
    Printer(BackendFactory factory, std::vector<PrinterInfo> printers);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // --- the printers
    const std::vector<PrinterInfo>& Printers() const { return printers_; }
    void SetPrinters(std::vector<PrinterInfo> printers) { printers_ = std::move(printers); }
    // Makes `info` the current printer. An open document is ended (delivered) first. When the printer's
    // back end cannot be made, the error passes to the caller and the current printer stays.
    void SetCurrent(const PrinterInfo& info);
    // Makes the default installed printer current again, as when the program started: none when none is
    // the default (printing then raises 482). An open document is ended first.
    void UseDefault();
    // Where the program's user chooses the printer or a PDF file ("File > Print Setup"): the 482 of a
    // program without a printer says to choose "Print to File (PDF)" there. "Print Setup" until set.
    void SetSetupPlace(std::string_view place) { setupPlace_ = std::string(place); }
    const std::string& SetupPlace() const { return setupPlace_; }
    const PrinterInfo& Current() const { return info_; }
    const std::string& DeviceName() const { return info_.deviceName; }
    const std::string& Port() const { return info_.port; }
    const std::string& DriverName() const { return info_.driverName; }

    // --- position
    double CurrentX() const { return x_; }
    double CurrentY() const { return y_; }
    void SetCurrentX(double x) { x_ = x; }
    void SetCurrentY(double y) { y_ = y; }

    // --- font
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font) { font_ = font; }
    const std::string& FontName() const { return font_.name; }
    void SetFontName(std::string_view name) { font_.name = std::string(name); }
    double FontSize() const { return font_.size; }
    void SetFontSize(double size);
    bool FontBold() const { return font_.bold; }
    void SetFontBold(bool on) { font_.bold = on; }
    bool FontItalic() const { return font_.italic; }
    void SetFontItalic(bool on) { font_.italic = on; }
    bool FontUnderline() const { return font_.underline; }
    void SetFontUnderline(bool on) { font_.underline = on; }

    // --- output
    // Prints the text (UTF-8) at the current position. A line feed in the text starts a new line.
    // A line that would pass the bottom of the page goes to the top of a new page.
    void Print(std::string_view text = {}, PrintEnd end = PrintEnd::NewLine);
    // Moves to character column n (1-based, columns of the current font's average character width);
    // when the position is already past it, to column n of the next line.
    void Tab(int n);
    double TextWidth(std::string_view text) const;
    // The height of one printed line of the current font (more lines: a line feed in the text).
    double TextHeight(std::string_view text = "X") const;
    // A line from (x1, y1) to (x2, y2), or a box (filled or not) with those corners. The position
    // moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, LineStyle style = LineStyle::Line, std::uint32_t color = 0);
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }
    // A picture at (x, y); a width or height below 0 takes the picture's own size (its pixels at its
    // own resolution, 96 to the inch when it has none).
    void PaintPicture(const QImage& picture, double x, double y, double width = -1, double height = -1);
    // A bar code's bars in its rectangle (BarCodeItem); the position does not move.
    void DrawBarCode(const BarCodeItem& item);
    void NewPage();
    void EndDoc();
    void KillDoc();

    // Whether a line that would pass the bottom of the printable area starts a new page (the default), or is
    // printed where it was placed, the paper clipping what passes its edge: a sheet placed by positions
    // (labels) stays one sheet on a printer whose printable area ends above the last row's lines.
    bool PageBreaks() const { return pageBreaks_; }
    void SetPageBreaks(bool on) { pageBreaks_ = on; }

    // --- several documents as one job
    // While held, the documents ended on a printer whose back end joins them (a receipt printer's) and the
    // raw bytes given to SendRaw are kept, in the order they came, and SendHeld ends the open document and
    // delivers them as one job:
    // a receipt, its paper cut and the drawer kick before it leave together, and no other station's job on
    // the queue falls between them. Holds nest; SendHeld delivers everything kept so far, for the outer
    // holds too, and its failure passes to the caller (what was kept is then gone). LetGo ends one hold;
    // the last throws away what was not sent (a print left by its failure). A printer made current while
    // held first delivers what the one before kept. A printer that joins nothing prints each document at
    // its end, held or not.
    void Hold();
    void SendHeld();
    void LetGo() noexcept;
    bool Holding() const { return holds_ > 0; }
    bool JoinsJobs() const { return backend_ && backend_->JoinsJobs(); }
    // Raw bytes (Windows-1252) for a printer that joins jobs: kept while held, else a job of their own.
    void SendRaw(std::string_view bytes, const std::string& title = "RECEIPT");

    // The page being printed (1 before the first).
    int Page() const { return page_; }
    bool DocumentOpen() const { return open_; }

    // --- job settings
    int Copies() const { return settings_.copies; }
    void SetCopies(int n);
    int Orientation() const { return settings_.orientation; }
    void SetOrientation(int o);
    int PaperSize() const { return settings_.paperSize; }
    void SetPaperSize(int size) { settings_.paperSize = size; }
    // The receipt printer's commands, fixed for a document when it starts (the receipt printer driver
    // heeds them; other back ends print text only).
    CommandSet Commands() const { return settings_.commands; }
    void SetCommands(CommandSet commands) { settings_.commands = commands; }
    const std::string& DocumentTitle() const { return settings_.title; }
    void SetDocumentTitle(std::string_view title) { settings_.title = std::string(title); }

    // The printable area in twips for the current settings; its top-left corner is (0, 0).
    double ScaleWidth() const;
    double ScaleHeight() const;
    double ScaleLeft() const { return 0; }
    double ScaleTop() const { return 0; }
    // Positions are always twips (scale mode 1); setting another mode raises 380.
    int ScaleMode() const { return 1; }
    void SetScaleMode(int mode);

    Backend* backend() const { return backend_.get(); }

private:
    [[noreturn]] void NoPrinter() const;
    void EnsureDoc();
    void PrintSegment(std::string_view text, bool newline);
    // Runs one back-end step; a failure aborts the job and passes on.
    template <typename F>
    void Step(F&& f);
    void AbortJob() noexcept;
    void ResetPosition();

    BackendFactory factory_;
    std::vector<PrinterInfo> printers_;
    std::string setupPlace_ = "Print Setup";
    PrinterInfo info_;
    std::unique_ptr<Backend> backend_;
    JobSettings settings_;
    JobSettings docSettings_;  // the settings the open document started with
    Font font_;
    double x_ = 0, y_ = 0;
    int drawWidth_ = 1;
    int page_ = 1;
    bool open_ = false;
    bool pageHasOutput_ = false;
    bool pageBreaks_ = true;
    int holds_ = 0;
};

// For tests: the back-end step (a text, a line, a new page, the document's end ..., counted over every
// printer of the program from now on) whose allocation fails as memory that ran out does; 0 for none. The
// step fails as any step does: the job aborted, 482 (OutOfMemory) passed on.
void SetAllocationFailureForTests(int step);

// Holds the printer's jobs for one print (Printer::Hold) while it lives; Send delivers them as one job.
// Left without Send (a print ended by its failure), what was kept is thrown away with the last hold.
class OneJob {
public:
    explicit OneJob(Printer* printer) : printer_(printer) {
        if (printer_) printer_->Hold();
    }
    ~OneJob() {
        if (printer_) printer_->LetGo();
    }
    OneJob(const OneJob&) = delete;
    OneJob& operator=(const OneJob&) = delete;
    void Send() {
        if (printer_) printer_->SendHeld();
    }

private:
    Printer* printer_;
};

// Held by a print procedure: when the procedure is left by an exception (its error trap), the open
// document is aborted, so that a half-printed job is never glued onto the next one. A procedure that
// returns normally leaves the document as it is (some deliberately leave it open for the next).
class AbortOnFailure {
public:
    explicit AbortOnFailure(Printer& printer) : printer_(printer), exceptions_(std::uncaught_exceptions()) {}
    ~AbortOnFailure() {
        if (std::uncaught_exceptions() > exceptions_) printer_.KillDoc();
    }
    AbortOnFailure(const AbortOnFailure&) = delete;
    AbortOnFailure& operator=(const AbortOnFailure&) = delete;

private:
    Printer& printer_;
    int exceptions_;
};

}  // namespace prn
