// The label program's flows under the files sweep (tests/support/sweep/sweep.h): its start-up, a label page
// saved, opened and printed, its settings written at the end, the company information shown; each write,
// sync, rename and close failed in turn with a full disk and a failing one, each read served an odd file.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/labels/sweep/pellum.h"
#include "tests/support/support.h"

namespace {

using labels_sweep::Lay;
using labels_sweep::Pellum;

namespace fs = std::filesystem;

// kdata.tvy as a person's earlier session left it: 2 labels a code by default, the dollar sign on.
constexpr const char* kSettings = "2,0,3,0,0,0,0,0,16711680,65535,0,1,0,0\r\n";

// An 80-up page of three labels, as the program writes one.
std::string JunePage() {
    std::string s = "80plxfile\r\n 0 \r\n 3 \r\n";
    s += "ABC-123\r\n*ABC-123*\r\nShirt, \"red\" size M\r\n12.50\r\n";
    s += "A1\r\n*A1*\r\nCaf\xe9 au lait\r\n1,000.00\r\n";
    s += "B-2\r\n*B-2*\r\nPlain top\r\n3.99\r\n";
    for (int i = 3; i < 80; ++i) s += "\r\n\r\n\r\n\r\n";
    return s;
}

void LayWith(sweep::Places& at, const std::string& name, const std::string& bytes) {
    fs::create_directories((at.program / name).parent_path());
    testsupport::WriteBytes((at.program / name).string(), bytes);
}

// kdata.tvy as the program writes it: fourteen values, the first the default quantity.
bool SettingsLine(const std::string& bytes, const std::string& quantity) {
    if (bytes.rfind(quantity + ",", 0) != 0 || bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") return false;
    int commas = 0;
    for (char c : bytes.substr(0, bytes.size() - 2)) {
        if (c == ',') ++commas;
        else if (c != '-' && (c < '0' || c > '9')) return false;
    }
    return commas == 13;
}

const sweep::Flow kPageSave{
    .name = "LabelPageSave",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            LayWith(at, "posdata/kdata.tvy", kSettings);
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            LabelEditorWindow* w = program.choose80();
            if (!w) return;
            Pellum::press(*w, "New");
            // The quantity typed: the page does not hang on the default the settings give.
            Pellum::store(*w, "ABC-123", "Shirt, \"red\" size M", "12.50", "2");
            Pellum::store(*w, "A1", "Caf\xc3\xa9 au lait", "1,000.00", "1");
            Pellum::press(*w, "Save");
            Pellum::exit(*w);
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("", (at.out / "june.v80").string()); },
};

const sweep::Flow kPageOpenPrint{
    .name = "LabelPageOpenPrint",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            LayWith(at, "posdata/kdata.tvy", kSettings);
            LayWith(at, "barcode/june.v80", JunePage());
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            LabelEditorWindow* w = program.choose80();
            if (!w) return;
            Pellum::press(*w, "Open");
            w->printsetup_Click();
            Pellum::press(*w, "Print");
            Pellum::exit(*w);
        },
    .answers =
        [](sweep::Places& at, sweep::Person& person) {
            person.choose("", (at.program / "barcode" / "june.v80").string());
            person.print(ui::PrinterChoice{"", 1, 1, (at.out / "june.pdf").string()});
        },
    .boxes = {"Do You Want To Clear All Labels?"},
    // A PDF holds the time it was made; the printer kept for the next start names the run's own PDF file.
    .varying = {"out/*.pdf", "app/posdata/printers.ini"},
};

const sweep::Flow kSettingsAtExit{
    .name = "LabelSettingsAtExit",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            LayWith(at, "posdata/kdata.tvy", kSettings);
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            LabelEditorWindow* w = program.choose30();
            if (!w) return;
            w->Editor().Qty_Click();
            Pellum::exit(*w);
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("", "5"); },
    // A damaged file, reported at the start, is written again once the person changes a setting: with the
    // values it gave and the usual settings for the rest.
    .allows = [](const std::string& what, const std::string& left, const std::string&) {
        return what == "app/posdata/kdata.tvy" && SettingsLine(left, "5");
    },
};

// A machine that prints labels alone: the program folder without its station folder, which the settings'
// write at the end makes.
const sweep::Flow kFreshStation{
    .name = "LabelFreshStation",
    .lay =
        [](sweep::Places& at) {
            fs::create_directories(at.program);
            fs::create_directories(at.root / "run");
            ::chmod((at.root / "run").c_str(), 0700);
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person, (at.root / "run").string());
            LabelEditorWindow* w = program.choose30();
            if (!w) return;
            Pellum::exit(*w);
        },
};

const sweep::Flow kCompanyInfo{
    .name = "LabelCompanyInfo",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            LayWith(at, "company.inf", "Baker's Hardware\r\n400 Mill Road\r\nSpringfield\r\n");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            LabelEditorWindow* w = program.choose30();
            if (!w) return;
            if (w->mnuinfo->isVisible()) w->mnuInfo_Click();
            Pellum::exit(*w);
        },
    .boxes = {"Baker's Hardware"},
    // Its lines are shown as they are: any text there is the company's.
    .freeText = {"app/company.inf"},
};

// The start-up on a machine with the whole suite: the network setup beside the program, so the station
// file says where the data is; Cancel/Exit in the print-media window ends the program without a write.
const sweep::Flow kStartup{
    .name = "LabelStartup",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            LayWith(at, "lanfix", "");
            LayWith(at, "posdata/kdata.tvy", kSettings);
            LayWith(at, "company.inf", "Baker's Hardware\r\n");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            if (program.up() && program.backdrop().PrintMedia()) program.backdrop().PrintMedia()->Command4_Click();
        },
};

SWEEP_FILES(kPageSave, kPageOpenPrint, kSettingsAtExit, kFreshStation, kCompanyInfo, kStartup);

}  // namespace
