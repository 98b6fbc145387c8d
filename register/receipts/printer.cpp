/*
 * Sends output to the station's receipt printer and decides its fonts, commands and cuts from
 * numbered settings cells and the printer model. Text goes through the printer object; command
 * bytes go through RawPrint or WritePrinterPort, which add them to a print the object is holding
 * when both lead to the same destination. PrinterFont hands the object its command set before it
 * picks a font, so CutPaper and PrintLogo call it ahead of the text it applies to. PrintLogo
 * leaves the body font set for the receipt that follows. The devices and the register state are
 * the caller's and are shared by these functions.
 */
#include "register/receipts/printer.h"

#include <algorithm>

#include "platform/ui/picturefile.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/print/printers.h"
#include "platform/print/raw.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/enums.h"
#include "register/receipts/lookups.h"

namespace {


// Loads one picture; a missing file or one that is no picture gives a null image.
QImage LoadPicture(const std::string& path) {
    // A picture that cannot be read is no error for the receipt: the null image is what
    // LoadReceiptLogos tests to switch the logo off.
    try {
        return ui::ReadPicture(files::ResolvePath(path));
    } catch (const rt::RuntimeError&) {
        return QImage();
    }
}

}  // namespace

// The codes become characters here and RawPrint and WritePrinterPort turn them back into bytes
// with ToAnsi, so the result is meant for those or for the printer object's text, not for writing
// out as it is.
std::string PrinterChars(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += rt::AnsiChar(c);
    return s;
}

// The order of the tests decides. Tractor-fed receipts win over any model, and the Star test must
// come before the ESC/POS one because both use row 2. Row 2 with cell 154 at 1 gives Star, row 2
// with it at 0 gives ESC/POS, row 5 gives ESC/POS whatever cell 154 holds, and row 4 gives plain
// text.
prn::CommandSet ReceiptCommandSet(const RegisterState& st) {
    const int driver = Cell(st, SysDefCell::PrinterDriver);
    if (Cell(st, SysDefCell::DefaultReceiptType) == 1) return prn::CommandSet::PlainText;
    if (driver == ReceiptPrinterDriver::EpsonTmT88 && Cell(st, SysDefCell::StarTsp) == 1) return prn::CommandSet::Star;
    if (driver == ReceiptPrinterDriver::EpsonTmT88 || driver == ReceiptPrinterDriver::EpsonTmu200)
        return prn::CommandSet::EscPos;
    return prn::CommandSet::PlainText;
}

// The reference holds until GiveStationPrinter puts another object in its place, which destroys
// this one; take it again after such a change.
prn::Printer& StationPrinter(StationDevices& devices) {
    if (!devices.Printer) throw rt::RuntimeError(prn::kPrinterError);
    return *devices.Printer;
}

// Takes ownership and destroys the previous printer object. A null `printer` is accepted and
// leaves the station without one, after which StationPrinter throws.
void GiveStationPrinter(StationDevices& devices, std::unique_ptr<prn::Printer> printer) {
    devices.Printer = std::move(printer);
    if (devices.Printer) devices.Printer->SetSetupPlace(kSelectPrinterPlace);
}

bool PrintsIntoFile(const prn::Printer& printer) { return !printer.Current().outputFile.empty(); }

std::string PagePrinterReached(const RegisterState& st, const StationDevices& devices, bool throughPort) {
    if (!devices.Printer) return "";
    const prn::PrinterInfo& current = devices.Printer->Current();
    if (!throughPort) return prn::IsPagePrinter(current) ? current.deviceName : "";
    const std::vector<prn::PrinterInfo>& printers = devices.Printer->Printers();
    const auto target = prn::PortDestination(devices.Map, printers, st.StationSettings.PrinterPort);
    // No destination, or a destination that is not a queue, cannot lead to a page printer, so the
    // answer is empty.
    if (!target || target->kind != dev::PortTarget::Kind::Queue) return "";
    // The current printer is tried before the list, so when two page printers share one
    // destination the name given is that of the one in use.
    if (prn::IsPagePrinter(current) && prn::PrinterDestination(current) == *target) return current.deviceName;
    for (const prn::PrinterInfo& p : printers) {
        if (prn::IsPagePrinter(p) && prn::PrinterDestination(p) == *target) return p.deviceName;
    }
    return "";
}

// The first reason is kept because later failures often follow from it. An empty reason does not
// take the place, so the next failure with a text still fills it.
void NotePrintFailure(RegisterState& st, const std::string& reason) {
    st.DialogExchange.DialogResult = 1;
    if (st.DialogExchange.PrintError.empty()) st.DialogExchange.PrintError = reason;
}

std::string WithPrintFailure(const RegisterState& st, const std::string& text) {
    const std::string& reason = st.DialogExchange.PrintError;
    return reason.empty() ? text : text + "\n\n" + reason;
}

void PrinterFont(RegisterState& st, StationDevices& devices, int16_t& kind) {
    const int driver = Cell(st, SysDefCell::PrinterDriver);
    // Both names compared below are eight characters long in capitals, so "Star TSP143" is cut and
    // raised to "STAR TSP" and matches.
    const std::string model = rt::UCase(rt::Left(st.StationSettings.PrinterDevice, 8));
    // Changed before the switch, so the receipt kind runs the device case in this same call, and
    // the caller sees through the reference which font it got.
    if (kind == PrinterFontKind::Receipt &&
        ((model == "EPSON TM" && (driver == ReceiptPrinterDriver::EpsonTmT88 || driver == ReceiptPrinterDriver::EpsonTmu200)) ||
         (model == "STAR TSP" && driver == ReceiptPrinterDriver::EpsonTmT88)))
        kind = PrinterFontKind::Device;
    prn::Printer& p = StationPrinter(devices);
    // Handed over at each font change, so a driver setting changed since the last call is taken up
    // before more text is printed.
    p.SetCommands(ReceiptCommandSet(st));
    switch (kind) {
    case PrinterFontKind::Receipt:
        p.SetFont(prn::Font{st.FontSettings.FontName, static_cast<double>(st.FontSettings.FontSize)});
        break;
    case PrinterFontKind::Heading: p.SetFont(prn::Font{"Times New Roman", 12}); break;
    case PrinterFontKind::Fixed: p.SetFont(prn::Font{"Courier New", 10}); break;
    case PrinterFontKind::Device:
        p.SetFontSize(10.0);
        // Star has to be asked first: it shares row 2 with the Epson below and would otherwise get
        // that model's font. With a row other than 2 or 5 only the size changes and the font name
        // stays.
        if (driver == ReceiptPrinterDriver::EpsonTmT88 && Cell(st, SysDefCell::StarTsp) == 1) {
            p.SetFontName("ANK 12dot");
        } else if (driver == ReceiptPrinterDriver::EpsonTmT88) {
            p.SetFontName("15 cpi");
        } else if (driver == ReceiptPrinterDriver::EpsonTmu200) {
            p.SetFontName("16 cpi");
        }
        break;
    case PrinterFontKind::Command:
        p.SetFontSize(10.0);
        p.SetFontName("control");
        break;
    default: p.SetFont(prn::Font{}); break;
    }
}

namespace {

// Bytes for `target` join the print the receipt printer holds when they go where its jobs go.
bool JoinsHeldPrint(const StationDevices& devices, const dev::PortTarget& target) {
    // All conditions are needed: a held print to join, a printer that takes raw bytes into its
    // job, and the same destination. Bytes for another destination must not end up inside this
    // print.
    const prn::Printer* p = devices.Printer.get();
    return p && p->Holding() && p->JoinsJobs() && prn::PrinterDestination(p->Current()) == target;
}

}  // namespace

void RawPrint(RegisterState&, StationDevices& devices, const std::string& text) {
    try {
        // Tried first, so that bytes belonging to a held print go into its job and not out
        // separately ahead of it.
        if (devices.Printer && JoinsHeldPrint(devices, prn::PrinterDestination(devices.Printer->Current()))) {
            devices.Printer->SendRaw(rt::ToAnsi(text));
            return;
        }
        // A printer on a port is no CUPS queue: its bytes go to its device file.
        if (devices.Printer && !devices.Printer->Current().deviceFile.empty()) {
            devices.RawSink->WriteToDevice(devices.Printer->Current().deviceFile, rt::ToAnsi(text));
            return;
        }
        // Without a printer object the queue name is empty and the raw print call is still made
        // with it.
        const std::string queue = devices.Printer ? devices.Printer->Current().QueueName() : std::string();
        prn::RawPrint(*devices.RawSink, queue, rt::ToAnsi(text), "RECEIPT");
    } catch (const rt::RuntimeError&) {
        // The failure stops here and the caller is not told, so a raw cut that fails does not
        // reach CutPaper's own message.
        ui::MsgBox("Printer Error!");
    }
}

void WritePrinterPort(RegisterState& st, StationDevices& devices, const std::string& text) {
    // Gives the reference below something lasting to bind to when the station has no printer
    // object.
    static const std::vector<prn::PrinterInfo> none;
    const std::vector<prn::PrinterInfo>& printers = devices.Printer ? devices.Printer->Printers() : none;
    const auto target = prn::PortDestination(devices.Map, printers, st.StationSettings.PrinterPort);
    // Without a known destination nothing can be joined, and the port write below is left to deal
    // with the port name.
    if (target && JoinsHeldPrint(devices, *target)) return devices.Printer->SendRaw(rt::ToAnsi(text));
    prn::WritePort(*devices.RawSink, devices.Map, printers, st.StationSettings.PrinterPort, rt::ToAnsi(text));
}

void CutPaper(RegisterState& st, StationDevices& devices) {
    const int method = Cell(st, SysDefCell::CutCommand);
    if (method == 0) return;
    // No paper to cut in a file, and none that takes a cut on a page printer.
    if (devices.Printer && (PrintsIntoFile(*devices.Printer) || prn::IsPagePrinter(devices.Printer->Current()))) return;
    const std::string CRLF = "\r\n";
    try {
        // Raw routes: a job of their own, the printer object untouched.
        switch (method) {
        case 5: RawPrint(st, devices, PrinterChars({0x1B, 0x50, 0x00})); return;
        case 6: RawPrint(st, devices, PrinterChars({0x1B, 0x50, 0x01})); return;
        case 8: RawPrint(st, devices, PrinterChars({0x1B, 0x69})); return;
        case 11: RawPrint(st, devices, PrinterChars({0x1B, 0x3D, 0x01, 0x1D, 0x56, 0x00})); return;
        case 12: RawPrint(st, devices, PrinterChars({0x1B, 0x64, 0x00})); return;
        case 13: RawPrint(st, devices, PrinterChars({0x1B, 0x64, 0x01})); return;
        default: break;
        }
        // Port-file routes.
        switch (method) {
        // Port routes add CR LF to the command and then go on to the driver part. Method 1 writes
        // 1B 69 0D 0A to the port, then prints a blank line and ends the document.
        case 1: WritePrinterPort(st, devices, PrinterChars({0x1B, 0x69}) + CRLF); break;
        case 2: WritePrinterPort(st, devices, PrinterChars({0x1B, 0x6D}) + CRLF); break;
        case 9: WritePrinterPort(st, devices, PrinterChars({0x1B, 0x64, 0x00}) + CRLF); break;
        case 10: WritePrinterPort(st, devices, PrinterChars({0x1B, 0x64, 0x01}) + CRLF); break;
        default: break;
        }
        // Driver routes, and the blank line that ends every route but the raw ones.
        prn::Printer& p = StationPrinter(devices);
        // Declared inside the try, so a failure aborts the print while the block is being left,
        // before the message box opens.
        prn::AbortOnFailure abort(p);
        switch (method) {
        case 3: p.Print(PrinterChars({0x1B}) + "P0"); break;
        case 4: p.Print(PrinterChars({0x1B}) + "P1"); break;
        case 7:
            p.Print(" ");
            p.Print(rt::AnsiChar(130));
            break;
        case 14: {
            // A variable is needed because PrinterFont takes the kind by reference. The "P" must
            // be printed in the command font, and the device font is set again before the closing
            // blank line.
            int16_t kind = PrinterFontKind::Command;
            PrinterFont(st, devices, kind);
            p.Print("P");
            kind = PrinterFontKind::Device;
            PrinterFont(st, devices, kind);
            break;
        }
        default: break;
        }
        p.Print(" ");
        p.EndDoc();
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + "\nIn Sub CutPaper.  (ERROR: " + std::to_string(e.number()) + ")",
                   ui::vbInformation, "Paper Cutting Error");
    }
}

void ReversePaper(RegisterState& st, StationDevices& devices) {
    if (Cell(st, SysDefCell::PrintReceipts) == 0 || Cell(st, SysDefCell::DefaultReceiptType) != 1) return;
    const int v = Cell(st, SysDefCell::TractorReverse);
    if (v == 0 || v == 1) return;
    // The setting carries both the count and the kind of step. A value of 5 gives 4 steps of the
    // byte command, and 105 gives 4 steps of character 130. At 101 the count is 0, so no step is
    // printed.
    const int count = v <= 100 ? v - 1 : v - 101;
    if (devices.Printer && (PrintsIntoFile(*devices.Printer) || prn::IsPagePrinter(devices.Printer->Current())))
        return;  // no paper to feed back
    try {
        prn::Printer& p = StationPrinter(devices);
        prn::AbortOnFailure abort(p);
        const std::string step = v > 101 ? rt::AnsiChar(130) : PrinterChars({0x1B, 0x6A, 0x24});
        for (int i = 0; i < count; ++i) p.Print(step, prn::PrintEnd::Continue);
        p.EndDoc();
    } catch (const rt::RuntimeError&) {
        ui::MsgBox("An error occurred while attempting to reverse the paper.  This printer may not support reverse "
                   "line feeds.",
                   ui::vbOKOnly, "Printer Error");
    }
}

void PrintLogo(RegisterState& st, StationDevices& devices) {
    const int driver = Cell(st, SysDefCell::PrinterDriver);
    const int standardHeading = Cell(st, SysDefCell::TapeStandardHeadingFont);
    prn::Printer& p = StationPrinter(devices);
    // Loading can clear this cell after it was tested here, which is why the image itself is
    // checked as well.
    if (Cell(st, SysDefCell::TapeLogo) == 1 && driver == ReceiptPrinterDriver::EpsonTmT88) {
        // The logo is loaded at its first use when the tender window has not loaded it yet. Only a
        // picture that is loaded is printed: a cell turned on again after the picture failed (a new
        // transaction reads the settings again) prints the heading without it.
        LoadReceiptLogos(st);
        const QImage& logo = st.ReceiptLogos.Picture2;
        if (!logo.isNull()) {
            int16_t kind = PrinterFontKind::Heading;
            PrinterFont(st, devices, kind);
            p.PaintPicture(logo, p.CurrentX(), p.CurrentY());
            for (int i = 0; i < Cell(st, SysDefCell::LogoAdvance); ++i) p.Print();
        }
    }
    // Row 2 takes the heading font while the standard heading cell is 0 and the device font
    // otherwise; row 5 takes the device font; other rows keep the receipt font.
    int16_t heading = PrinterFontKind::Receipt;
    if (driver == ReceiptPrinterDriver::EpsonTmT88 && standardHeading == 0) {
        heading = PrinterFontKind::Heading;
    } else if (driver == ReceiptPrinterDriver::EpsonTmT88 || driver == ReceiptPrinterDriver::EpsonTmu200) {
        heading = PrinterFontKind::Device;
    }
    PrinterFont(st, devices, heading);
    int width = 41;
    // The width is in characters: 39 unless cell TapeWidth42 is 1, then 41, or 45 for a Star whose
    // heading uses the device font.
    if (Cell(st, SysDefCell::TapeWidth42) != 1) {
        width = 39;
    } else if (Cell(st, SysDefCell::StarTsp) == 1 && driver == ReceiptPrinterDriver::EpsonTmT88 && standardHeading == 1) {
        width = 45;
    }
    for (int i = 1; i <= 4; ++i) {
        const std::string& line = st.Settings.Captions[static_cast<size_t>(i)];
        // An empty caption is skipped altogether and leaves no blank line in the heading.
        if (line.empty()) continue;
        // A centring column below 1 is raised to 1, so a caption too wide for the line starts at
        // the left edge.
        p.Tab(std::max<int>(1, CenterColumn(line, static_cast<int16_t>(width))));
        p.Print(line);
    }
    int16_t body = driver == ReceiptPrinterDriver::EpsonTmT88 || driver == ReceiptPrinterDriver::EpsonTmu200
                       ? PrinterFontKind::Device
                       : PrinterFontKind::Receipt;
    PrinterFont(st, devices, body);
}

void LoadReceiptLogos(RegisterState& st) {
    ReceiptLogosRecord& logos = st.ReceiptLogos;
    if (logos.Loaded) return;
    // Set before the loading, so a picture that failed is not tried again on every receipt.
    logos.Loaded = true;
    if (Cell(st, SysDefCell::LaserLogo) != 0) {
        logos.Picture1 = LoadPicture(st.Station.RootPath + "\\images\\logo.bmp");
        // Cleared in the settings held in memory, so later tests of the cell see the logo as off.
        if (logos.Picture1.isNull()) st.Settings.Cells[SysDefCell::LaserLogo] = 0;
    }
    if (Cell(st, SysDefCell::TapeLogo) != 0) {
        logos.Picture2 = LoadPicture(st.Station.RootPath + "\\images\\poslogo.bmp");
        if (logos.Picture2.isNull()) st.Settings.Cells[SysDefCell::TapeLogo] = 0;
    }
}
