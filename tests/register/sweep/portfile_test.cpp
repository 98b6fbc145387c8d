// A register whose receipt printer sits on a port that leads to a plain file (a station's platform.ini names
// the printer and its device file): the register set up as its main sets it up, with the system's printers
// and raw sink, and the sale's receipt appended to the file. Under the files sweep each of that append's
// steps fails in turn, and the folder that holds the file is run shared, a link planted at its name.
#include <QDialog>
#include <QLineEdit>
#include <regex>

#include "common/filenames.h"
#include "common/enums.h"
#include "common/stationfile.h"
#include "tests/register/sweep/station.h"
#include "tests/support/support.h"

namespace {

constexpr const char* kPrinter = "EPSON TM-T88V";

void LayPortPrinter(sweep::Places& at) {
    register_sweep::Lay(at);
    const std::filesystem::path posdata = at.program / "posdata";
    testsupport::WriteBytes(posdata / "platform.ini",
                            std::string("[printers]\r\n") + kPrinter + " = LPT1:, " + (at.out / "receipts.prn").string() +
                                ", 130=cut\r\n");
    const std::string station = (posdata / std::string(suite::fn::StationSettings)).string();
    StationSettingsRecord s;
    suite::ReadStationFile(station, s);
    s.PrinterDevice = kPrinter;
    s.PrinterPort = "LPT1:";
    suite::WriteStationFile(station, s);
    testsupport::WriteBytes(at.out / "receipts.prn", "EARLIER RECEIPT\r\n");
    // This station prints receipts, on tape (its own settings cells 140 and 100, a byte each at its place).
    for (const std::string_view name : {suite::fn::SysDef, suite::fn::LocalDef}) {
        std::string cells = testsupport::ReadBytes(posdata / std::string(name));
        cells[SysDefCell::PrintReceipts - 1] = 1;
        cells[SysDefCell::DefaultReceiptType - 1] = 0;
        testsupport::WriteBytes(posdata / std::string(name), cells);
    }
}

// The sales window as the program's main makes it: no printer or raw sink of the test's.
class PortStation {
public:
    PortStation(sweep::Places& at, sweep::Person& person)
        : screens_({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}}) {
        SetRegisterBuild(st, RegisterBuild::Touch);
        person.window("password", [](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText("CASH");
            w.Text2->setText("1234");
            w.FirstEnterPending = 0;
            w.Command1_Click();
        });
        RegisterEnvironment env;
        env.ProgramFolder = at.program.string();
        cr = std::make_unique<CR>(st, env);
        up_ = cr->Form_Load();
    }
    ~PortStation() {
        if (cr) cr->Form_Unload();
    }
    PortStation(const PortStation&) = delete;
    PortStation& operator=(const PortStation&) = delete;
    bool up() const { return up_; }

    RegisterState st;
    std::unique_ptr<CR> cr;

private:
    ui::ScopedScreens screens_;
    bool up_ = false;
};

const sweep::Flow kSaleOnAPortFile{
    .name = "SaleReceiptIntoAPortFile",
    .lay = LayPortPrinter,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            PortStation r(at, person);
            if (!r.up()) return;
            r.cr->Text1->setFocus();
            r.cr->Text1->clear();
            ui::TypeText(r.cr->Text1, "1002");
            ui::SendKey(r.cr->Text1, ui::vbKeyReturn);
            person.window("Tender", [](QDialog& d) {
                auto& t = static_cast<Tender&>(d);
                t.Text1[0]->setFocus();
                t.Text1[0]->setText("4.00");
                t.Text1[1]->setFocus();
                t.command1_Click();
            });
            ui::SendKey(r.cr->Text1, ui::vbKeyF8);
        },
    // platform.ini names the run's own folder: never written, only read.
    .varying = {"app/posdata/platform.ini"},
    // ... and what it holds is what the station's keeper wrote there: a shorter one (cut at a line, or
    // empty) names another device or none, which the print's own box tells.
    .chosen = {"app/posdata/platform.ini"},
    // The receipt's date and time are those of the run: a receipt is the clean run's when the rest of it is.
    // The file is the printer's paper: a receipt printed before a recording that failed stays printed, and
    // the sale rung again from a fresh start prints its own after it (the register that goes on prints it
    // once; a new one does not know it was printed).
    .allows = register_sweep::WithAuditLog(
        [](const std::string& what, const std::string& left, const std::string& clean) {
            if (what != "out/receipts.prn") return false;
            static const std::regex stamp("DATE: [^ ]+ +TIME: [0-9:]+ [AP]M");
            const std::string l = std::regex_replace(left, stamp, "DATE TIME");
            const std::string c = std::regex_replace(clean, stamp, "DATE TIME");
            static const std::string earlier = "EARLIER RECEIPT\r\n";
            const std::string receipt = c.starts_with(earlier) ? c.substr(earlier.size()) : std::string();
            return l == c || (!receipt.empty() && l == c + receipt);
        }),
};

SWEEP_FILES(kSaleOnAPortFile);

}  // namespace
