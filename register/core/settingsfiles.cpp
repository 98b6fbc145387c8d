#include "register/core/settingsfiles.h"

#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/stationfile.h"
#include "platform/files/filetable.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "register/core/lockretry.h"

void DefaultColors(RegisterState& st) { suite::DefaultColors(st.StationSettings, suite::kRegisterItem13); }

void InStationFile(RegisterState& st, const CurrentPrinterFn& currentPrinter) {
    const std::string path = suite::StationFilePath(st, suite::fn::StationSettings);
    auto& s = st.StationSettings;
    const suite::StationFileRead read = suite::ReadStationFile(path, s);
    st.SettingsHealth.StationFileUnreadable = false;
    if (read.Complete()) {
        st.StationSettingsAsRead = s;
        return;
    }
    s.ServerMode = 1;
    s.RetryCount = 3;
    DefaultColors(st);
    const prn::PrinterInfo printer = currentPrinter ? currentPrinter() : prn::PrinterInfo{};
    s.PrinterDevice = printer.deviceName;
    s.PrinterPort = printer.port;
    // A station file that exists with content is kept: the server path in it must not be lost by
    // writing the defaults over it at shutdown.
    if (read.HadContent) {
        st.SettingsHealth.StationFileUnreadable = true;
        suite::ReportUnusableFile(path, read.Error, suite::StationFileProblem(read),
                                 "The register runs with default station settings and will not write this file "
                                 "back.",
                                 RegisterTitle(st));
    } else if (read.Error == rt::err::kInputPastEnd) {
        // There, but empty: nothing of it to keep, and not a station without its file either.
        suite::ReportDamagedFile(path, "it is empty",
                                 "The register runs with default station settings, and writes them into it when it "
                                 "ends.",
                                 RegisterTitle(st));
    }
    st.StationSettingsAsRead = s;
}

void OutStationFile(RegisterState& st) {
    if (st.Numbering.JournalBlocks == 0) return;
    if (st.SettingsHealth.StationFileUnreadable) return;
    const std::string path = suite::StationFilePath(st, suite::fn::StationSettings);
    try {
        // Only what this run changed goes over the file as it stands: the network setup may have saved
        // the data path while the register ran.
        suite::UpdateStationFile(path, st.StationSettingsAsRead, st.StationSettings);
    } catch (const rt::RuntimeError& e) {
        // Nothing written (a full disk, a folder gone): the file keeps what it had, and the user hears so.
        suite::ReportUnsavedFile(path, e.number(), e.description(),
                                 "The station settings of this session were not kept.", RegisterTitle(st));
    }
}

bool GetSystemDefaults(RegisterState& st, int16_t mode) {
    return suite::GetSystemDefaults(st, RegisterRetryLimits(st), mode);
}

bool TestTaxFile(RegisterState& st) { return suite::TestTaxFile(st, RegisterRetryLimits(st)); }

suite::TaxFileRead InTaxFile(RegisterState& st) {
    const suite::TaxFileRead read = suite::InTaxFile(st, RegisterRetryLimits(st));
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

bool StartingCashKnown(RegisterState& st) {
    if (!st.SettingsHealth.MiscUnread) return true;
    return InMiscInfo(st) && !st.SettingsHealth.MiscUnread;
}

bool InInvoiceLines(RegisterState& st) { return suite::InInvoiceLines(st, RegisterRetryLimits(st)); }
