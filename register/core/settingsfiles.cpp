#include "register/core/settingsfiles.h"

#include <filesystem>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/files/filetable.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "register/core/lockretry.h"

namespace {

// Size of a file on disk; -1 when it does not exist or cannot be reached.
int64_t FileSize(const std::string& path) {
    try {
        std::error_code ec;
        const auto size = std::filesystem::file_size(files::ResolvePath(path), ec);
        return ec ? -1 : static_cast<int64_t>(size);
    } catch (const rt::RuntimeError&) {
        return -1;
    }
}

}  // namespace

prn::PrinterInfo DefaultPrinterInfo() {
    auto p = prn::DefaultPrinter(prn::InstalledPrinters());
    return p ? *p : prn::PrinterInfo{};
}

void DefaultColors(RegisterState& st) {
    auto& s = st.StationSettings;
    s.TextColour = static_cast<int32_t>(ui::RGB(0, 0, 255));
    s.BoxBackColour = static_cast<int32_t>(ui::RGB(0, 0, 255));
    s.BoxTextColour = static_cast<int32_t>(ui::RGB(255, 255, 255));
    s.FocusColour = static_cast<int32_t>(ui::RGB(255, 255, 0));
    s.CustomerDisplayBackColour = static_cast<int32_t>(ui::RGB(0, 0, 0));
    s.CustomerDisplayTextColour = static_cast<int32_t>(ui::RGB(0, 255, 0));
    s.CustomerDisplayFrameColour = static_cast<int32_t>(ui::RGB(155, 0, 0));
}

void InStationFile(RegisterState& st, const CurrentPrinterFn& currentPrinter) {
    const std::string path = suite::StationFilePath(st, suite::fn::StationSettings);
    auto& s = st.StationSettings;
    files::FileTable t;
    const int n = 1;
    try {
        t.Open(path, files::Mode::Input, n);
        s.ServerMode = t.InputInt16(n);
        s.ServerPath = t.InputText(n);
        s.RetryCount = t.InputInt32(n);
        s.TextColour = t.InputInt32(n);
        s.BoxBackColour = t.InputInt32(n);
        s.BoxTextColour = t.InputInt32(n);
        s.FocusColour = t.InputInt32(n);
        s.RentalDue = t.InputDate(n);
        s.RentalTime = t.InputInt16(n);
        s.RentalKeep = t.InputInt16(n);
        s.CustomerDisplayBackColour = t.InputInt32(n);
        s.CustomerDisplayTextColour = t.InputInt32(n);
        s.CustomerDisplayFrameColour = t.InputInt32(n);
        s.Layout800 = t.InputInt16(n);
        s.MouseToolbar = t.InputInt16(n);
        s.PrinterDevice = t.InputText(n);
        s.PrinterPort = t.InputText(n);
        t.Close(n);
        st.SettingsHealth.StationFileUnreadable = false;
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        s.ServerMode = 1;
        s.RetryCount = 3;
        DefaultColors(st);
        const prn::PrinterInfo printer = currentPrinter ? currentPrinter() : prn::PrinterInfo{};
        s.PrinterDevice = printer.deviceName;
        s.PrinterPort = printer.port;
        // A station file that exists with content is kept: the server path in it must not be lost by
        // writing the defaults over it at shutdown.
        if (FileSize(path) > 0) {
            st.SettingsHealth.StationFileUnreadable = true;
            std::string problem = e.number() == rt::err::kInputPastEnd ? "it ends before its 17 items"
                                  : suite::IsDamage(e.number())              ? "an item is not of its kind"
                                                                      : e.description();
            suite::ReportUnusableFile(path, e.number(), problem,
                              "The register runs with default station settings and will not write this file "
                              "back.",
                              RegisterTitle(st));
        }
    }
}

void WriteStationFile(const std::string& path, const StationSettingsRecord& s) {
    suite::ReplaceFile(path, files::Share::Default, [&](files::FileTable& t, int n) {
        const std::vector<files::Value> items = {
            s.ServerMode,  s.ServerPath,   s.RetryCount, s.TextColour, s.BoxBackColour, s.BoxTextColour,
            s.FocusColour, s.RentalDue,    s.RentalTime, s.RentalKeep, s.CustomerDisplayBackColour,
            s.CustomerDisplayTextColour,   s.CustomerDisplayFrameColour, s.Layout800, s.MouseToolbar,
            s.PrinterDevice, s.PrinterPort,
        };
        for (const auto& item : items) t.Write(n, {item});
    });
}

void OutStationFile(RegisterState& st) {
    if (st.Numbering.JournalBlocks == 0) return;
    if (st.SettingsHealth.StationFileUnreadable) return;
    try {
        WriteStationFile(suite::StationFilePath(st, suite::fn::StationSettings), st.StationSettings);
    } catch (const rt::RuntimeError&) {
        // Nothing written; the file keeps what it had.
    }
}

bool GetSystemDefaults(RegisterState& st, int16_t mode) {
    return suite::GetSystemDefaults(st, RegisterRetryLimits(st), mode);
}

bool TestTaxFile(RegisterState& st) { return suite::TestTaxFile(st, RegisterRetryLimits(st)); }

bool InTaxFile(RegisterState& st) {
    const bool read = suite::InTaxFile(st, RegisterRetryLimits(st));
    const auto& tax = st.TaxTable;
    st.WindowHints.TaxLabelsEnabled = !(tax.On1 == 0 && tax.On2 == 0 && tax.On3 == 0);
    return read;
}

bool InMiscInfo(RegisterState& st) {
    const bool read = suite::InMiscInfo(st, RegisterRetryLimits(st));
    const std::string* labels[3] = {&st.MiscText.UserTender1, &st.MiscText.UserTender2, &st.MiscText.UserTender3};
    for (int i = 0; i < 3; ++i)
        st.TenderState.Names[static_cast<size_t>(TenderSlot::UserDefined1 + i)] =
            rt::UCase(rt::Left(*labels[i], rt::Len(*labels[i]) - 1));
    return read;
}

bool InInvoiceLines(RegisterState& st) { return suite::InInvoiceLines(st, RegisterRetryLimits(st)); }
