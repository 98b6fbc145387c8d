// The settings files from the writer's side: any values a window box or the store may hand a writer,
// written, then read back by the reader of the program that reads the file (a register reads what the back
// office and the network setup wrote).
//
// Input: a first byte that picks the file (tax.tvy, misc32.tvy, captions.tvy, charge.tvy, Fonts.tvy,
// Sdata.tvy, Monitor.tvy, QBVendor.tvy, doubts.tvy), then its text values separated by the byte FF (which
// UTF-8 never holds); a value not given is empty.
// What must hold: no exception but the writer's refusal (files::kTextNotKept, naming the field) leaves a
// writer or a reader; a refused value leaves the file byte for byte as it was; a value written reads back
// as it was (or as the reader's own rule makes it: a place cut to its length, a caption trimmed and ended
// by ":", a name trimmed), and every other value stays in its place.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/monitorfile.h"
#include "common/settingsfiles.h"
#include "common/settingswriters.h"
#include "common/stationfile.h"
#include "common/workdoubt.h"
#include "fuzz/support.h"
#include "office/core/settings.h"
#include "platform/files/values.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace {

using Texts = std::vector<std::string>;

suite::RetryLimits Limits() { return {4, 3, 0, 0}; }

// Writes `values` (after the plain ones, so that a refusal has a file to leave as it was) and reads them
// back; `expect` gives what the reader makes of a value written in place i.
void Trip(const std::string& file, const Texts& values, size_t count, const std::function<void(const Texts&)>& write,
          const std::function<Texts()>& read,
          const std::function<std::string(size_t, const std::string&)>& expect) {
    Texts plain;
    for (size_t i = 0; i < count; ++i) plain.push_back("Plain" + std::to_string(i + 1));
    Texts given = values;
    given.resize(count);
    std::optional<int> refused = fuzzsupport::Refusal([&] { write(plain); }, {});
    FUZZ_CHECK(!refused, "the plain values were refused");
    const std::string before = fuzzsupport::ReadBytes(file);
    fuzzsupport::ThePrompts().Clear();
    try {
        write(given);
    } catch (const rt::RuntimeError& e) {
        FUZZ_CHECK(e.number() == files::kTextNotKept, "a writer failed with " + std::to_string(e.number()));
        FUZZ_CHECK(e.description().rfind("the ", 0) == 0, "a refusal that names no field: " + e.description());
        FUZZ_CHECK(fuzzsupport::ReadBytes(file) == before, "a refused value changed the file");
        return;
    }
    const Texts back = read();
    FUZZ_CHECK(back.size() == count, "the reader gave another number of values");
    for (size_t i = 0; i < count; ++i)
        FUZZ_CHECK(back[i] == expect(i, given[i]), "value " + std::to_string(i + 1) + " did not come back");
}

// Writers that tell in a box rather than throw: a box that names a field is the refusal.
void Boxed(bool written) {
    if (written) return;
    const auto& boxes = fuzzsupport::ThePrompts().boxes();
    const std::string told = boxes.empty() ? std::string() : boxes.back();
    const size_t at = told.find("was not saved: the ");
    if (at == std::string::npos) fuzzsupport::Fail("a writer said no without naming a field: " + told);
    throw rt::RuntimeError(files::kTextNotKept, told.substr(at + 15));
}

std::string Caption(const std::string& text, const char* empty) {
    std::string c = rt::Trim(text);
    if (c.empty()) c = empty;
    if (c.back() != ':') c += ':';
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ThePrompts().Clear();
    fuzzsupport::ClearDataFolder();
    const auto [which, rest] = fuzzsupport::Choose(data, size, 9);
    Texts values;
    for (size_t at = 0;;) {
        const size_t end = rest.find('\xff', at);
        values.emplace_back(rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    const std::string folder = fuzzsupport::DataFolder() + "/";
    const auto same = [](size_t, const std::string& v) { return v; };
    const auto fresh = [] {
        suite::SuiteState st;
        fuzzsupport::OnTheFolders(st);
        return st;
    };
    switch (which) {
        case 0:
            Trip(folder + "tax.tvy", values, 3,
                 [&](const Texts& v) {
                     TaxTableRecord t = suite::DefaultTaxTable();
                     t.Name1 = v[0], t.Name2 = v[1], t.Name3 = v[2];
                     t.On1 = t.On2 = t.On3 = 1;
                     suite::WriteTaxFile(folder + "tax.tvy", t);
                 },
                 [&] {
                     suite::SuiteState st = fresh();
                     suite::InTaxFile(st, Limits());
                     return Texts{st.TaxTable.Name1, st.TaxTable.Name2, st.TaxTable.Name3};
                 },
                 [](size_t i, const std::string& v) {
                     const char* unnamed[] = {"Tax One", "Tax Two", "Tax Three"};
                     return rt::Trim(v).empty() ? std::string(unnamed[i]) : v;
                 });
            break;
        case 1:
            Trip(folder + "misc32.tvy", values, 10,
                 [&](const Texts& v) {
                     suite::SuiteState st = fresh();
                     MiscTextRecord was, now;
                     now.CommonCity = v[0], now.CommonState = v[1], now.CommonZip = v[2];
                     now.OpenText1Caption = v[3], now.OpenText2Caption = v[4];
                     now.PoleLine1 = v[5], now.PoleLine2 = v[6];
                     now.UserTender1 = v[7], now.UserTender2 = v[8], now.UserTender3 = v[9];
                     // As an office that read other texts (FF, which no value holds): every value is one it
                     // changed, so each is written.
                     for (std::string* t : {&was.CommonCity, &was.CommonState, &was.CommonZip, &was.OpenText1Caption,
                                            &was.OpenText2Caption, &was.PoleLine1, &was.PoleLine2, &was.UserTender1,
                                            &was.UserTender2, &was.UserTender3})
                         *t = "\xff";
                     Boxed(suite::UpdateMiscFile(st, Limits(), was, now, "", "Office") ==
                           suite::WriteOutcome::Written);
                 },
                 [&] {
                     suite::SuiteState st = fresh();
                     suite::InMiscInfo(st, Limits());
                     const auto& m = st.MiscText;
                     return Texts{m.CommonCity, m.CommonState, m.CommonZip,   m.OpenText1Caption, m.OpenText2Caption,
                                  m.PoleLine1,  m.PoleLine2,   m.UserTender1, m.UserTender2,      m.UserTender3};
                 },
                 [](size_t i, const std::string& v) {
                     switch (i) {
                         case 0: return rt::Left(v, 20);
                         case 1: return rt::Left(v, 5);
                         case 2: return rt::Left(v, 15);
                         case 3: return Caption(v, "Open Text 1:");
                         case 4: return Caption(v, "Open Text 2:");
                         case 5:
                         case 6: return v;
                         default: return Caption(v, "User defined:");
                     }
                 });
            break;
        case 2:
            Trip(folder + "captions.tvy", values, 9,
                 [&](const Texts& v) {
                     std::array<std::string, 10> lines{};
                     for (size_t i = 0; i < 9; ++i) lines[i + 1] = v[i];
                     suite::WriteCaptionsFile(folder + "captions.tvy", lines);
                 },
                 [&] {
                     suite::SuiteState st = fresh();
                     suite::InInvoiceLines(st, Limits());
                     return Texts(st.Settings.Captions.begin() + 1, st.Settings.Captions.end());
                 },
                 same);
            break;
        case 3:
            Trip(folder + "charge.tvy", values, 12,
                 [&](const Texts& v) {
                     ChargeSettingsRecord c;
                     c.SlipPrinter = v[0], c.SlipPort = v[1], c.ProgramFolder = v[2], c.BaseName = v[3];
                     c.ProcessorCode = v[4], c.MerchantNumber = v[5], c.ResultText = v[6];
                     for (size_t i = 0; i < 5; ++i) c.SlipHeadings[i] = v[7 + i];
                     c.SlipCopies = 2;
                     suite::WriteChargeFile(folder + "charge.tvy", c, "1");
                 },
                 [&] {
                     suite::SuiteState st = fresh();
                     suite::InChargeFile(st);
                     const auto& c = st.ChargeSettings;
                     Texts out{c.SlipPrinter, c.SlipPort, c.ProgramFolder, c.BaseName,
                               c.ProcessorCode, c.MerchantNumber, c.ResultText};
                     out.insert(out.end(), c.SlipHeadings.begin(), c.SlipHeadings.end());
                     return out;
                 },
                 [](size_t i, const std::string& v) { return i == 6 ? rt::UCase(rt::Trim(v)) : v; });
            break;
        case 4:
            Trip(folder + "Fonts.tvy", values, 1,
                 [&](const Texts& v) {
                     suite::SuiteState st = fresh();
                     FontSettingsRecord was{"\xff", 10}, now{v[0], 10};
                     Boxed(suite::UpdateFontsFile(st, was, now, "Office") == suite::WriteOutcome::Written);
                 },
                 [&] {
                     suite::SuiteState st = fresh();
                     suite::InFontsFile(st);
                     return Texts{st.FontSettings.FontName};
                 },
                 [](size_t, const std::string& v) {
                     const std::string t = rt::Trim(v);
                     return t.empty() ? std::string("Courier New") : t;
                 });
            break;
        case 5:
            Trip(folder + "Sdata.tvy", values, 3,
                 [&](const Texts& v) {
                     StationSettingsRecord was, now;
                     was.ServerPath = was.PrinterDevice = was.PrinterPort = "\xff";  // every value changed here
                     now.ServerPath = v[0], now.PrinterDevice = v[1], now.PrinterPort = v[2];
                     suite::UpdateStationFile(folder + "Sdata.tvy", was, now);
                 },
                 [&] {
                     StationSettingsRecord s;
                     const bool whole = suite::ReadStationFile(folder + "Sdata.tvy", s).Complete();
                     FUZZ_CHECK(whole, "the station file written does not read whole");
                     return Texts{s.ServerPath, s.PrinterDevice, s.PrinterPort};
                 },
                 same);
            break;
        case 6:
            Trip(folder + "Monitor.tvy", values, 1,
                 [&](const Texts& v) {
                     suite::MonitorFile m;
                     m.MessageText = v[0];
                     suite::WriteMonitorFile(folder + "Monitor.tvy", m);
                 },
                 [&] {
                     suite::MonitorFile m;
                     FUZZ_CHECK(suite::ReadMonitorFile(folder + "Monitor.tvy", m), "Monitor.tvy does not read");
                     return Texts{m.MessageText};
                 },
                 [](size_t, const std::string& v) { return rt::LTrim(v); });
            break;
        case 7:
            Trip(folder + "QBVendor.tvy", values, 3,
                 [&](const Texts& v) {
                     OfficeState st;
                     fuzzsupport::OnTheFolders(st);
                     st.Saved.QBVendorNames = {"\xff", "\xff", "\xff"};  // every name changed here
                     st.QBVendorNames = {v[0], v[1], v[2]};
                     Boxed(office::OutQBVendor(st));
                 },
                 [&] {
                     OfficeState st;
                     fuzzsupport::OnTheFolders(st);
                     office::InQBVendor(st);
                     return Texts{st.QBVendorNames.Tax1Vendor, st.QBVendorNames.Tax2Vendor,
                                  st.QBVendorNames.Tax3Vendor};
                 },
                 same);
            break;
        default:
            Trip(folder + "doubts.tvy", values, 3,
                 [&](const Texts& v) {
                     suite::SuiteState st = fresh();
                     suite::WorkInDoubt& d = suite::KeptDoubt(st, "paid out");
                     d.commit.mark = "mark";
                     d.told = v[0], d.what = v[1], d.advice = v[2];
                     if (const auto why = suite::KeepDoubt(d)) fuzzsupport::Fail("a doubt was not kept: " + *why);
                 },
                 [&] {
                     suite::SuiteState st = fresh();
                     const suite::WorkInDoubt& d = suite::KeptDoubt(st, "paid out");
                     return Texts{d.told, d.what, d.advice};
                 },
                 same);
            break;
    }
    return 0;
}
