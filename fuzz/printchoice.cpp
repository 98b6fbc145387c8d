// The Print Setups' kept choices, printers.ini, over any bytes.
//
// Input: the file's bytes.
// What must hold: no exception leaves the reader; taking a choice up does not change the file; the printer
// taken up is the default, an installed printer, the printer the file names that is gone since (whose jobs
// fail naming it), or the PDF file the file names (whose jobs replace nothing); kept again, the choice reads
// back as the same printer and the other Print Setups' lines stay.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/printchoice.h"
#include "common/suitestate.h"
#include "fuzz/support.h"
#include "platform/print/printers.h"
#include "platform/print/recording.h"

namespace {

std::unique_ptr<prn::Printer> Installed() {
    static const std::vector<prn::PrinterInfo> list = {{"Office", "ipp://office", "", true},
                                                       {"Laser", "ipp://laser", "", false}};
    auto rec = std::make_shared<prn::Recording>();
    return std::make_unique<prn::Printer>(
        [rec](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> {
            return std::make_unique<prn::RecordingBackend>(rec);
        },
        list);
}

// The lines of the file that belong to another Print Setup than the office's (a remark, "#...", is none's).
std::string Others(const std::string& bytes) {
    std::string out;
    for (const std::string& line : suite::PrinterChoiceLines(bytes))
        if (!line.empty() && line[0] != '#' && line.rfind("office.", 0) != 0) out += line + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    // A file that cannot be taken up is told in a box.
    fuzzsupport::ThePrompts().Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    suite::SuiteState st;
    fuzzsupport::OnTheFolders(st);
    const std::string path = fuzzsupport::DataFolder() + "/printers.ini";
    fuzzsupport::WriteBytes(path, bytes);

    auto printer = Installed();
    fuzzsupport::Refusal([&] { suite::TakeUpPrinterChoice(st, *printer, suite::kOfficePrintSetup); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "taking the choice up changed printers.ini");
    const prn::PrinterInfo taken = printer->Current();
    if (taken.outputFile.empty()) {
        // An installed printer, or one the file names that is gone since: its jobs fail naming it, never going
        // to the default printer.
        const bool installed = taken.deviceName == "Office" || taken.deviceName == "Laser";
        FUZZ_CHECK(installed || (taken == prn::GonePrinter(taken.deviceName) && !taken.deviceName.empty() &&
                                 bytes.find("office.device=" + taken.deviceName) != std::string::npos),
                   "neither an installed printer nor the gone one the file names");
    } else {
        FUZZ_CHECK(!taken.replaceOutputFile, "a kept file's jobs would replace it");
        FUZZ_CHECK(bytes.find(taken.outputFile) != std::string::npos, "a file the choices do not name");
    }

    bool kept = false;
    fuzzsupport::Refusal([&] { kept = suite::KeepPrinterChoice(st, *printer, suite::kOfficePrintSetup); }, {});
    FUZZ_CHECK(kept, "the choice could not be kept");
    const std::string after = fuzzsupport::ReadBytes(path);
    FUZZ_CHECK(Others(after) == Others(bytes), "another Print Setup's line changed");
    auto again = Installed();
    fuzzsupport::Refusal([&] { suite::TakeUpPrinterChoice(st, *again, suite::kOfficePrintSetup); }, {});
    FUZZ_CHECK(again->Current().deviceName == taken.deviceName && again->Current().outputFile == taken.outputFile,
               "the kept choice reads back as another printer");
    return 0;
}
