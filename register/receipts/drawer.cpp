#include "register/receipts/drawer.h"

#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/enums.h"
#include "register/receipts/printer.h"

namespace {

// The methods that print on the printer object; a failure aborts the job they print.
void PrintedMethod(RegisterState& st, StationDevices& devices, int method) {
    prn::Printer& p = StationPrinter(devices);
    prn::AbortOnFailure abort(p);
    switch (method) {
    case 3: {
        const std::string character = rt::AnsiChar(st.Settings.cell(SysDefCell::DrawerAscii));
        for (int i = 1; i <= st.Settings.cell(SysDefCell::DrawerTimes); ++i) p.Print(character);
        p.EndDoc();
        break;
    }
    case 14:
    case 15:
        // Before a tape receipt the characters stay in the document, which the receipt carries out.
        p.Print(method == 14 ? "~1" : "~2", prn::PrintEnd::Continue);
        if (st.DialogExchange.DialogResult != -12) p.EndDoc();
        break;
    case 18: p.Print(rt::AnsiChar(130), prn::PrintEnd::Continue); break;
    case 21:
    case 22: {
        int16_t kind = PrinterFontKind::Command;
        PrinterFont(st, devices, kind);
        p.Print(method == 21 ? "A" : "D");
        kind = PrinterFontKind::Device;
        PrinterFont(st, devices, kind);
        break;
    }
    default: break;
    }
}

// The methods that write to the receipt printer's port as a file (the others that reach the drawer through
// the receipt printer print on its object or send it a raw job).
bool ThroughPort(int method, int driver) {
    switch (method) {
    case 5: return driver != ReceiptPrinterDriver::EpsonTmT88 && driver != ReceiptPrinterDriver::StarSp212;
    case 6: return driver != ReceiptPrinterDriver::EpsonTmT88 && driver != ReceiptPrinterDriver::EpsonTmu200;
    case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 19: return true;
    default: return false;
    }
}

}  // namespace

void OpenDrawer(RegisterState& st, StationDevices& devices) {
    const int method = st.Settings.cell(SysDefCell::DrawerType);
    const int driver = st.Settings.cell(SysDefCell::PrinterDriver);
    const std::string CRLF = "\r\n";
    try {
        // The methods that reach the drawer through the receipt printer (its object, its queue, its port)
        // have no drawer behind a PDF file: they send nothing into the receipts' file and say why.
        const bool serial = method == 1 || method == 2 || method == 9;
        if (!serial && method != 0 && method != 4 && method != 20 && method <= 22 && devices.Printer) {
            if (PrintsIntoFile(*devices.Printer))
                throw rt::RuntimeError(prn::kPrinterError,
                                       "The drawer opens through the receipt printer, and the receipts go into a PDF file");
            // Nor has a page printer (a laser receipt's): the kick belongs to the drawer's own port or to
            // nothing, never to the page printer's queue.
            const std::string page = PagePrinterReached(st, devices, ThroughPort(method, driver));
            if (!page.empty())
                throw rt::RuntimeError(prn::kPrinterError,
                                       "The drawer opens through the receipt printer, and the receipts go to the page "
                                       "printer " + page);
        }
        switch (method) {
        case 1: devices.MSComm1.Output(std::string(13, '@')); break;
        case 2: {
            const std::string character(1, static_cast<char>(st.Settings.cell(SysDefCell::DrawerAscii)));
            for (int i = 1; i <= st.Settings.cell(SysDefCell::DrawerTimes); ++i) devices.MSComm1.Output(character);
            break;
        }
        case 3:
        case 14:
        case 15:
        case 18:
        case 21:
        case 22: PrintedMethod(st, devices, method); break;
        case 5:
            if (driver == ReceiptPrinterDriver::EpsonTmT88 || driver == ReceiptPrinterDriver::StarSp212) {
                RawPrint(st, devices, PrinterChars({0x07}));
            } else {
                WritePrinterPort(st, devices, PrinterChars({0x07}));
            }
            break;
        case 6:
            if (driver == ReceiptPrinterDriver::EpsonTmT88 || driver == ReceiptPrinterDriver::EpsonTmu200) {
                RawPrint(st, devices, PrinterChars({0x1B, 0x3D, 0x01, 0x1B, 0x70, 0x30, 0x32, 0xFA}));
            } else {
                WritePrinterPort(st, devices, PrinterChars({0x1B, 0x70, 0x00, 0x19, 0xFA}) + CRLF);
            }
            break;
        case 7: WritePrinterPort(st, devices, PrinterChars({0x01, 0x07, 0x07}) + CRLF); break;
        case 8: WritePrinterPort(st, devices, PrinterChars({0x01, 0x07, 0x07})); break;
        case 9: devices.MSComm1.Output(Bytes({0x01, 0x07, 0x07})); break;
        case 10: WritePrinterPort(st, devices, PrinterChars({0x1C})); break;
        case 11: WritePrinterPort(st, devices, PrinterChars({0x01, 0x07, 0x07, 0x0A, 0x0D})); break;
        case 12: WritePrinterPort(st, devices, PrinterChars({0x81, 0x80, 0x80}) + CRLF); break;
        case 13: WritePrinterPort(st, devices, PrinterChars({0x81, 0x80, 0x80})); break;
        case 16: WritePrinterPort(st, devices, PrinterChars({0x1B, 0x70, 0x00, 0x19, 0xFA}) + CRLF); break;
        case 17: WritePrinterPort(st, devices, PrinterChars({0x1B, 0x70, 0x00, 0x19, 0xFA})); break;
        case 19: WritePrinterPort(st, devices, st.DrawerOpenString); break;
        default: break;  // 0, 4, 20 and values above 22: nothing
        }
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox("Error Opening Cash Drawer. " + e.description() + ". (ERROR: " + rt::Str(e.number()) + ")",
                   ui::vbExclamation, RegisterTitle(st));
    }
}
