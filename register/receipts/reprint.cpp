#include "register/receipts/reprint.h"

#include <QCoreApplication>
#include <array>
#include <optional>
#include <string>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"
#include "register/receipts/laser.h"
#include "register/receipts/printer.h"
#include "register/receipts/printerselect.h"

namespace {

namespace C = SysDefCell;


// The lines in one document of the text-only driver rows (0 and 3); 0 for the rows that take the whole
// text as one document.
int ChunkSize(const RegisterState& st) {
    switch (Cell(st, C::PrinterDriver)) {
        case 0: return 20;
        case 3: return 50;
        default: return 0;
    }
}

// The document so far goes to the printer; the next one begins with an empty line at the left edge. A PDF
// file takes the text whole.
void BreakDocument(prn::Printer& p) {
    if (PrintsIntoFile(p)) return;
    p.EndDoc();
    p.Print();
    p.SetCurrentX(0);
}

// Whether the open of a kept file failed for want of the file: none has been kept yet.
bool NoneKept(const rt::RuntimeError& e) {
    return e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound;
}

// One of the two kept files, open for reading line by line; closed when it goes.
class KeptFile {
public:
    explicit KeptFile(const std::string& path) : n_(t_.FreeFile()) { t_.Open(path, files::Mode::Input, n_); }
    bool AtEnd() { return t_.Eof(n_); }
    std::string Line() { return t_.LineInput(n_); }

private:
    files::FileTable t_;
    int n_;
};

void PrintTape(RegisterState& st, StationDevices& devices, prn::Printer& p, KeptFile& file) {
    prn::OneJob receipt(&p);  // the receipt and its cut as one job
    std::string line;
    if (!file.AtEnd()) line = file.Line();  // the file's blank first line
    for (size_t c = 1; c <= 4; ++c) {
        if (!file.AtEnd()) line = file.Line();
        st.Settings.Captions[c] = rt::Trim(line);
    }
    PrintLogo(st, devices);
    const int chunk = ChunkSize(st);
    int count = 0;
    while (!file.AtEnd()) {
        p.Print(file.Line());
        if (chunk > 0 && ++count >= chunk) {
            BreakDocument(p);
            count = 0;
        }
    }
    for (int i = 0; i < Cell(st, C::TapeAdvance); ++i) p.Print(" ");
    p.EndDoc();
    QCoreApplication::processEvents();
    CutPaper(st, devices);
    receipt.Send();
}

void PrintTractor(RegisterState& st, StationDevices& devices, prn::Printer& p, KeptFile& file) {
    int count = 0;
    while (!file.AtEnd()) {
        p.Print(file.Line());
        if (++count >= 20 && !PrintsIntoFile(p)) {
            p.EndDoc();
            p.Print(" ");
            p.SetCurrentX(0);
            count = 0;
        }
    }
    p.EndDoc();
    const int advance = Cell(st, C::TractorAdvance);
    if (advance > 0) {
        for (int i = 0; i < advance; ++i) p.Print(" ");
        p.EndDoc();
    }
    if (Cell(st, C::TractorReverse) > 1) {
        ui::MsgBox("Remove receipt then press ENTER to reverse paper.", ui::vbOKOnly, RegisterTitle(st));
        ReversePaper(st, devices);
    }
}

void PrintPages(RegisterState& st, StationDevices& devices, prn::Printer& p, KeptFile& file) {
    for (size_t c = 1; c <= 4; ++c)
        if (!file.AtEnd()) st.Settings.Captions[c] = rt::Trim(file.Line());
    PrintHeading(st, devices);
    int page = 1;
    while (!file.AtEnd()) {
        p.Print(file.Line());
        if (2 * p.TextHeight("TH") > p.ScaleHeight() - p.ScaleTop() - p.CurrentY()) {
            p.NewPage();
            ++page;
            PrintHeading(st, devices);
            for (int i = 0; i < 3; ++i) p.Print(" ");
            p.Print(" Page: " + std::to_string(page) + " ");
            p.Print(std::string(79, '-'));
            p.Print(" ");
        }
    }
}

}  // namespace

void ShowNotPrinted(const RegisterState& st, const std::string& what, const std::string& reason) {
    if (reason.empty()) return;
    ui::MsgBox(what + " was not printed.\n\n" + reason, ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
}

int16_t LastReceiptLayout(const RegisterState& st) {
    if (st.LastReceiptLayout >= 0) return st.LastReceiptLayout;
    try {
        const std::string path = suite::StationFilePath(st, suite::fn::LastReceiptLayout);
        if (files::FileExists(path)) {
            files::FileTable t;
            const int n = t.FreeFile();
            t.Open(path, files::Mode::Input, n);
            const std::string line = t.Eof(n) ? std::string() : t.LineInput(n);
            t.Close(n);
            if (line == "0" || line == "1" || line == "2") return static_cast<int16_t>(line[0] - '0');
        }
    } catch (const rt::RuntimeError&) {
        // Unreadable: the station's own type, as before any receipt was kept.
    }
    return static_cast<int16_t>(st.Settings.cell(SysDefCell::DefaultReceiptType));
}

void KeepLastReceiptLayout(RegisterState& st, int16_t layout) {
    st.LastReceiptLayout = layout;
    const std::string path = suite::StationFilePath(st, suite::fn::LastReceiptLayout);
    files::FileTable t;
    const int n = t.FreeFile();
    try {
        t.Open(path, files::Mode::Output, n, {.replaceWhole = true, .storeFile = true});
        t.Print(n, {std::to_string(layout)});
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        try {
            files::Kill(path);
        } catch (const rt::RuntimeError&) {
        }
        const std::string kept = files::ResolvePath(path);
        ui::MsgBox("The layout of the last receipt was not kept in " + kept + ":\n\n" + files::Reason(e, kept) +
                       "\n\nUntil the register starts again Print Last Receipt prints the receipt in its own layout; "
                       "after that, in the station's receipt printer type.",
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
    }
}

void PrintTempReceipt(RegisterState& st, StationDevices& devices, int16_t& layout) {
    ShowNotPrinted(st, kLastReceipt, PrintTempReceiptQuietly(st, devices, layout));
}

std::string PrintTempReceiptQuietly(RegisterState& st, StationDevices& devices, int16_t& layout) {
    std::array<std::string, 4> heading;
    for (size_t c = 1; c <= 4; ++c) heading[c - 1] = st.Settings.Captions[c];
    auto restoreHeading = [&] {
        for (size_t c = 1; c <= 4; ++c) st.Settings.Captions[c] = heading[c - 1];
    };
    std::string failure;
    try {
        int16_t font = PrinterFontKind::Receipt;
        PrinterFont(st, devices, font);
        prn::Printer& p = StationPrinter(devices);
        ui::SetMousePointer(ui::vbHourglass);
        std::optional<KeptFile> file;
        try {
            file.emplace(suite::StationFilePath(st, suite::fn::LastReceipt));
        } catch (const rt::RuntimeError& e) {
            if (NoneKept(e)) throw rt::RuntimeError(rt::err::kFileNotFound, "No receipt has been kept on this station yet.");
            throw;  // a kept file that cannot be read is told as its error names it
        }
        switch (layout) {
            case ReceiptPrinterType::Tape: PrintTape(st, devices, p, *file); break;
            case ReceiptPrinterType::Tractor: PrintTractor(st, devices, p, *file); break;
            case ReceiptPrinterType::Page: PrintPages(st, devices, p, *file); break;
            default: break;
        }
        restoreHeading();
        p.EndDoc();
    } catch (const rt::RuntimeError& e) {
        // A document left open would go out glued onto the next job.
        if (devices.Printer) devices.Printer->KillDoc();
        restoreHeading();
        failure = e.description();
    }
    ui::SetMousePointer(RegisterPointer(st));
    return failure;
}

void PrintSlip(RegisterState& st, StationDevices& devices) {
    ShowNotPrinted(st, kLastSlip, PrintSlipQuietly(st, devices));
}

std::string PrintSlipQuietly(RegisterState& st, StationDevices& devices) {
    try {
        int16_t font = PrinterFontKind::Receipt;
        PrinterFont(st, devices, font);
    } catch (const rt::RuntimeError&) {
        // The slip goes out in the font the printer has.
    }
    const int chunk = ChunkSize(st);
    ui::SetMousePointer(ui::vbHourglass);
    std::string failure;
    try {
        std::optional<KeptFile> file;
        try {
            file.emplace(suite::StationFilePath(st, suite::fn::LastSlip));
        } catch (const rt::RuntimeError& e) {
            if (NoneKept(e)) throw rt::RuntimeError(rt::err::kFileNotFound, "No charge slip has been kept on this station yet.");
            throw;  // a kept file that cannot be read is told as its error names it
        }
        prn::Printer& p = StationPrinter(devices);
        if (st.ChargeSettings.SlipPrinter != "Default to Receipt Printer") {
            for (const prn::PrinterInfo& info : p.Printers()) {
                if (info.deviceName != st.ChargeSettings.SlipPrinter || info.port != st.ChargeSettings.SlipPort)
                    continue;
                try {
                    p.SetCurrent(info);
                } catch (const rt::RuntimeError&) {
                    // A slip printer that cannot be reached leaves the slip on the receipt printer.
                }
                break;
            }
        }
        QCoreApplication::processEvents();
        prn::OneJob slip(&p);  // the slip and its cut as one job
        try {
            int count = 0;
            for (;;) {
                std::string line;
                try {
                    if (file->AtEnd()) break;
                    line = file->Line();
                } catch (const rt::RuntimeError&) {
                    break;  // a file that cannot be read further ends the slip's lines
                }
                p.Print(line.empty() ? " " : line);
                if (chunk > 0 && ++count >= chunk) {
                    BreakDocument(p);
                    count = 0;
                }
            }
            for (int i = 0; i < Cell(st, C::TapeAdvance); ++i) p.Print(" ");
            p.EndDoc();
        } catch (const rt::RuntimeError&) {
            // Nothing more of the slip is printed, and no cut ends it.
            p.KillDoc();
            throw;
        }
        QCoreApplication::processEvents();
        CutPaper(st, devices);
        slip.Send();
    } catch (const rt::RuntimeError& e) {
        // A slip file that cannot be opened, no printer, or a slip thrown away: said once the printer is back.
        failure = e.description();
    }
    if (devices.Printer) {
        try {
            SelectPrinter(st, *devices.Printer);
        } catch (const rt::RuntimeError&) {
            // The current printer stays.
        }
    }
    ui::SetMousePointer(ui::vbDefault);
    return failure;
}
