#include "common/printchoice.h"

#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/files/folders.h"
#include "platform/print/printers.h"
#include "platform/runtime/errors.h"

namespace suite {
namespace {

// The value of "key.name=value" in the file's lines; "" when there is none.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view key, std::string_view name) {
    const std::string prefix = std::string(key) + "." + std::string(name) + "=";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
}

}  // namespace

std::vector<std::string> PrinterChoiceLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

namespace {
const char* const kNoChoicesLine = "# no printer is kept for this station";
}  // namespace

std::string PrinterChoicesPath(const SuiteState& st) { return StationFilePath(st, fn::PrinterChoices); }

void TakeUpPrinterChoice(const SuiteState& st, prn::Printer& printer, const PrintSetupPlace& setup) {
    printer.SetSetupPlace(setup.place);
    const std::string path = PrinterChoicesPath(st);
    // A file that cannot be read, or not whole, gives no choice: the program prints on its default printer,
    // and says so naming the file (a choice cut short would print into another file than the one chosen).
    const auto untaken = [&](int error, const std::string& problem) {
        ReportUnusableFile(path, error, problem,
                           "The printer chosen in " + std::string(setup.place) +
                               " is not taken up: the printing goes to the default printer until a printer is "
                               "chosen there again.",
                           BoxTitle(st));
    };
    std::vector<std::string> lines;
    try {
        if (!files::FileExists(path)) return;
        const std::string bytes =
            files::FileHandle::Open(path, files::Access::Read, files::Share::Default, files::Create::MustExist).readAll();
        // The writer never leaves it empty (a station without choices keeps a heading line alone).
        if (bytes.empty()) return untaken(0, "it is empty");
        if (bytes.find('\0') != std::string::npos) return untaken(0, "it holds a zero byte");
        if (!bytes.empty() && bytes.back() != '\n')
            return untaken(0, "its last line is cut short (it ends without its line break)");
        lines = PrinterChoiceLines(bytes);
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] != '#' && lines[i].find('=') == std::string::npos)
                return untaken(0, "its line " + std::to_string(i + 1) + " is no choice (a name, \"=\" and a value)");
    } catch (const rt::RuntimeError& e) {
        return untaken(e.number(), e.description());
    }
    const std::string device = ValueOf(lines, setup.key, "device");
    const std::string file = ValueOf(lines, setup.key, "file");
    try {
        // A name that no line could have kept (a line end in it) is no choice.
        if (device == prn::kPdfFileDevice && !file.empty() && file.find('\r') == std::string::npos) {
            printer.SetCurrent(prn::PdfFilePrinter(file, false));
            return;
        }
        for (const prn::PrinterInfo& p : printer.Printers()) {
            if (!device.empty() && p.deviceName == device) {
                printer.SetCurrent(p);
                return;
            }
        }
        // A chosen printer deleted since: its jobs fail naming it, never going to the default one.
        if (!device.empty() && device != prn::kPdfFileDevice && device.find('\r') == std::string::npos)
            printer.SetCurrent(prn::GonePrinter(device));
    } catch (const rt::RuntimeError&) {
        // A printer that cannot be reached: the default one stays.
    }
}

bool KeepPrinterChoice(const SuiteState& st, const prn::Printer& printer, const PrintSetupPlace& setup) {
    const prn::PrinterInfo& current = printer.Current();
    std::vector<std::string> mine;
    if (current.outputFile.find_first_of("\r\n") != std::string::npos) {
        // A name no line can hold is not kept.
    } else if (!current.outputFile.empty()) {
        mine = {std::string(setup.key) + ".device=" + prn::kPdfFileDevice, std::string(setup.key) + ".file=" + current.outputFile};
    } else if (!current.deviceName.empty() && !current.isDefault) {
        mine = {std::string(setup.key) + ".device=" + current.deviceName};
    }
    const std::string prefix = std::string(setup.key) + ".";
    try {
        if (mine.empty() && !files::FileExists(PrinterChoicesPath(st))) return true;
        files::UpdateFile(PrinterChoicesPath(st), [&](const std::string& bytes) {
            std::string out;
            for (const std::string& line : PrinterChoiceLines(bytes))
                if (!line.empty() && line.rfind(prefix, 0) != 0) out += line + "\r\n";
            for (const std::string& line : mine) out += line + "\r\n";
            // Never empty: an empty file is one cut to nothing, which the reader refuses.
            if (out.empty()) out = std::string(kNoChoicesLine) + "\r\n";
            return out;
        });
    } catch (const rt::RuntimeError& e) {
        ReportUnsavedFile(PrinterChoicesPath(st), e.number(), e.description(),
                          "The printer chosen in " + std::string(setup.place) +
                              " is not kept: the next start prints on the printer it had before.",
                          BoxTitle(st));
        return false;
    }
    return true;
}

}  // namespace suite
