// The settings readers of the suite core and the register over any bytes: tax.tvy, misc32.tvy,
// captions.tvy, Fonts.tvy, charge.tvy, open.txt, the station file Sdata.tvy, touchdef.tvy, and the data
// integrator's report options rdiopts.tvy.
//
// Input: a first byte that picks the file, then the file's bytes.
// What must hold: no exception leaves a reader; a file that exists with content is never changed by its
// read; a file read as damaged is not written back (Sdata.tvy, touchdef.tvy); the station file's shared
// reader counts the items it read, and the register reports the file exactly when that read stops short
// of a file with content; a file read whole is written back so that it reads again as the same
// settings; what is read is within its type's range.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settingsfiles.h"
#include "common/stationfile.h"
#include "fuzz/support.h"
#include "integrator/comparerun.h"
#include "platform/files/values.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "register/core/settingsfiles.h"
#include "register/sales/touchdefs.h"

namespace {

using fuzzsupport::Refusal;

const char* const kFiles[] = {"tax.tvy", "misc32.tvy", "captions.tvy", "Fonts.tvy",
                              "charge.tvy", "open.txt", "Sdata.tvy", "touchdef.tvy", "rdiopts.tvy"};

prn::PrinterInfo TestPrinter() { return {"Receipts", "usb://receipts", "", true}; }

void Prepare(RegisterState& st) {
    fuzzsupport::OnTheFolders(st);
    st.ProgramTitle = "Register";
}

bool Finite(float f) { return std::isfinite(f); }

void CheckStationSettings(const StationSettingsRecord& s) {
    FUZZ_CHECK(fuzzsupport::InCalendar(s.RentalDue), "a rental due date outside the calendar");
    FUZZ_CHECK(rt::IsValidUtf8(s.ServerPath) && rt::IsValidUtf8(s.PrinterDevice) && rt::IsValidUtf8(s.PrinterPort),
               "a station text is not UTF-8");
}

// A date as the file holds it (to the second: Write # writes no fraction of one).
bool SameToTheSecond(const rt::Date& a, const rt::Date& b) { return files::WriteItemText(a) == files::WriteItemText(b); }

bool SameStation(const StationSettingsRecord& a, const StationSettingsRecord& b) {
    return a.ServerMode == b.ServerMode && a.ServerPath == b.ServerPath && a.RetryCount == b.RetryCount &&
           a.TextColour == b.TextColour && a.BoxBackColour == b.BoxBackColour && a.BoxTextColour == b.BoxTextColour &&
           a.FocusColour == b.FocusColour && SameToTheSecond(a.RentalDue, b.RentalDue) && a.RentalTime == b.RentalTime &&
           a.RentalKeep == b.RentalKeep && a.CustomerDisplayBackColour == b.CustomerDisplayBackColour &&
           a.CustomerDisplayTextColour == b.CustomerDisplayTextColour &&
           a.CustomerDisplayFrameColour == b.CustomerDisplayFrameColour && a.Layout800 == b.Layout800 &&
           a.MouseToolbar == b.MouseToolbar && a.PrinterDevice == b.PrinterDevice &&
           a.PrinterPort == b.PrinterPort;
}

void StationFile(const std::string& path, const std::string& bytes) {
    auto& prompts = fuzzsupport::ThePrompts();
    RegisterState st;
    Prepare(st);
    Refusal([&] { InStationFile(st, TestPrinter); }, {});
    CheckStationSettings(st.StationSettings);
    const bool reported = prompts.Shown("Sdata.tvy is damaged");
    FUZZ_CHECK(reported == st.SettingsHealth.StationFileUnreadable, "damage and its report disagree");
    if (bytes.empty()) FUZZ_CHECK(!reported, "an empty station file was reported damaged");
    // The reader that every program shares counts the items it read; the register reports a short read
    // of a file with content, and only that.
    StationSettingsRecord direct;
    const suite::StationFileRead read = suite::ReadStationFile(path, direct);
    FUZZ_CHECK(read.Items >= 0 && read.Items <= suite::kStationItems, "an item count outside the record");
    FUZZ_CHECK(read.Complete() == (read.Error == 0), "a short read without its error, or an error on a whole one");
    FUZZ_CHECK(reported == (!read.Complete() && read.HadContent), "the reader's count and the register's report disagree");
    CheckStationSettings(direct);
    if (read.Complete()) FUZZ_CHECK(SameStation(direct, st.StationSettings), "the shared reader reads otherwise");
    // The shutdown's write.
    st.Numbering.JournalBlocks = 3;
    Refusal([&] { OutStationFile(st); }, {});
    const std::string written = fuzzsupport::ReadBytes(path);
    if (reported) {
        FUZZ_CHECK(written == bytes, "a damaged station file was written back");
        return;
    }
    // What was written reads back as the same settings, with no report.
    prompts.Clear();
    RegisterState again;
    Prepare(again);
    Refusal([&] { InStationFile(again, TestPrinter); }, {});
    FUZZ_CHECK(prompts.boxes().empty(), "the station file written back reads as damaged");
    // Everything reads back as it was, a text holding a double quote included (Write # doubles it).
    FUZZ_CHECK(SameStation(st.StationSettings, again.StationSettings), "the station file written back reads otherwise");
}

void TouchFile(const std::string& path, const std::string& bytes) {
    auto& prompts = fuzzsupport::ThePrompts();
    RegisterState st;
    Prepare(st);
    TouchFileHealth health;
    Refusal([&] { gettouchdefs(st, health); }, {});
    FUZZ_CHECK(health.Damaged == prompts.Shown("touchdef.tvy is damaged"), "damage and its report disagree");
    Refusal([&] { puttouchdefs(st, health); }, {});
    const std::string written = fuzzsupport::ReadBytes(path);
    if (health.Damaged || bytes.empty()) {
        if (!bytes.empty()) FUZZ_CHECK(written == bytes, "a damaged touch settings file was written back");
        return;
    }
    prompts.Clear();
    RegisterState again;
    Prepare(again);
    TouchFileHealth h2;
    Refusal([&] { gettouchdefs(again, h2); }, {});
    FUZZ_CHECK(!h2.Damaged && prompts.boxes().empty(), "the touch settings written back read as damaged");
    FUZZ_CHECK(TouchDefsText(st.TouchSettings) == TouchDefsText(again.TouchSettings),
               "the touch settings written back read otherwise");
}

void StoreAndStationFiles(unsigned which, const std::string& path, const std::string& bytes) {
    RegisterState st;
    Prepare(st);
    Refusal(
        [&] {
            switch (which) {
            case 0:
                TestTaxFile(st);
                InTaxFile(st);
                break;
            case 1: InMiscInfo(st); break;
            case 2: InInvoiceLines(st); break;
            case 3: suite::InFontsFile(st); break;
            case 4: suite::InChargeFile(st); break;
            default: suite::InOpenFile(st); break;
            }
        },
        {});
    if (!bytes.empty()) FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "a read changed the file");
    const auto& t = st.TaxTable;
    FUZZ_CHECK(Finite(t.Rate1) && Finite(t.Rate2) && Finite(t.Rate3), "a tax rate is no number");
    FUZZ_CHECK(st.FontSettings.FontSize == 0 || (st.FontSettings.FontSize >= 2 && st.FontSettings.FontSize <= 20),
               "a font size outside 2 to 20");
    FUZZ_CHECK(st.DrawerOpenString.size() <= 12, "more than six drawer codes");
    for (const std::string& c : st.Settings.Captions) FUZZ_CHECK(rt::IsValidUtf8(c), "a caption is not UTF-8");
    if (which == 0) {
        // The tax setup as read writes and reads back as itself.
        const std::string again = fuzzsupport::DataFolder() + "/tax.tvy";
        Refusal([&] { suite::WriteTaxFile(again, st.TaxTable); }, {});
        RegisterState back;
        Prepare(back);
        Refusal([&] { InTaxFile(back); }, {});
        const auto& b = back.TaxTable;
        FUZZ_CHECK(b.Rate1 == t.Rate1 && b.Rate2 == t.Rate2 && b.Rate3 == t.Rate3 && b.Name1 == t.Name1 &&
                       b.Name2 == t.Name2 && b.Name3 == t.Name3 && b.Limit1 == t.Limit1 && b.Limit2 == t.Limit2 &&
                       b.Limit3 == t.Limit3 && b.On1 == t.On1 && b.On2 == t.On2 && b.On3 == t.On3 &&
                       b.Rounding1 == t.Rounding1 && b.Method2 == t.Method2 && b.DiscountTaxSet == t.DiscountTaxSet,
                   "the tax setup as read does not write and read back as itself");
    }
}

// The integrator's report options: read without changing the file, every value in its range, and the
// options written back read again as themselves.
void ReportOptionsFile(const std::string& path, const std::string& bytes) {
    IntegratorState st;
    st.Station.DataPath = fuzzsupport::DataFolder() + "/";
    Refusal([&] { integrator::InReportOptions(st); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "a read changed the report options");
    const ReportChoices& o = st.ReportOptions;
    FUZZ_CHECK(o.Scope >= 0 && o.Scope <= 2 && o.ShowEqual >= 0 && o.ShowEqual <= 1 && o.MarkerField >= 0 &&
                   o.MarkerField <= 2,
               "a report option outside its range");
    Refusal([&] { integrator::OutReportOptions(st); }, {});
    IntegratorState back;
    back.Station.DataPath = st.Station.DataPath;
    Refusal([&] { integrator::InReportOptions(back); }, {});
    FUZZ_CHECK(back.ReportOptions.Scope == o.Scope && back.ReportOptions.ShowEqual == o.ShowEqual &&
                   back.ReportOptions.MarkerField == o.MarkerField,
               "the report options written back read otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    const auto [which, rest] = fuzzsupport::Choose(data, size, 9);
    const std::string bytes(rest);
    fuzzsupport::ClearDataFolder();
    const std::string path = fuzzsupport::DataFolder() + "/" + kFiles[which];
    fuzzsupport::WriteBytes(path, bytes);
    fuzzsupport::ThePrompts().Clear();
    if (which == 6)
        StationFile(path, bytes);
    else if (which == 7)
        TouchFile(path, bytes);
    else if (which == 8)
        ReportOptionsFile(path, bytes);
    else
        StoreAndStationFiles(which, path, bytes);
    return 0;
}
