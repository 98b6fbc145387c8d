// Round trips of the shared settings files: each writer is handed, field by field, what a box or the store
// hands it (tests/support/roundtrip.h), and the file is read back by the reader of the program that reads
// it (a register reads what the back office and the network setup wrote): every value comes back as it
// was, every other value stays in its place, or the writer refuses the value naming its field and the
// file keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/filenames.h"
#include "common/monitorfile.h"
#include "common/settingsfiles.h"
#include "common/settingswriters.h"
#include "common/stationfile.h"
#include "common/workdoubt.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "tests/common/fixture.h"
#include "tests/support/roundtrip.h"

namespace {

using roundtrip::Outcome;
using roundtrip::Values;

// Each test fills a Trip with fields, files, a write and a read, then hands it to run(). The write
// and read lambdas capture the test's locals by reference, which holds because run() finishes
// before the test body ends.
class RoundTrips : public ::testing::Test {
protected:
    SuiteFolders folders;
    roundtrip::Boxes boxes;
    // A fresh data folder, and the boxes of the last write forgotten.
    void fresh() {
        // The whole folder goes, not just the file under test, so a read can't pick up what an
        // earlier write left behind.
        std::filesystem::remove_all(folders.data);
        std::filesystem::create_directories(folders.data);
        (void)boxes.told();
    }
    // A writer that throws refused the value when it throws kTextNotKept; the caller's box shows the text.
    template <class Write>
    static Outcome Thrown(Write write) {
        // Every rt::RuntimeError turns into a refused Outcome carrying its description, whatever
        // its number. An exception of another type isn't caught here and leaves the write.
        try {
            write();
            return {};
        } catch (const rt::RuntimeError& e) {
            return {true, e.description()};
        }
    }
    // A writer that tells in a box: refused when it showed one.
    Outcome Boxed(bool written) { return {!written, boxes.told()}; }
    // Holds the last run's report, so that EXPECT_TRUE(run(trip).empty()) << faults_ can print the
    // text after the temporary it tested is gone.
    std::string faults_;
    // An empty result means that no fault was found. fresh() is passed as a callback because the
    // trip needs a clean folder more than once, not only at the start of the test.
    std::string run(const roundtrip::Trip& trip) { return faults_ = roundtrip::Run(trip, [this] { fresh(); }); }
};

// Works out the caption expected from the register's reader: "  Size " gives "Size:", "Size:"
// stays as it is, and a blank text gives the fallback. The fallback must not be empty, since
// back() needs at least one character.
std::string Caption(const std::string& text, const char* empty) {
    std::string c = rt::Trim(text);
    if (c.empty()) c = empty;
    if (c.back() != ':') c += ':';
    return c;
}

// The three names are the values under test. Rate and limit are fixed in the write and read back
// beside them, so a name that pushed later values out of place would show up as a wrong rate or
// limit.
TEST_F(RoundTrips, TaxNamesFromTheTaxSetupToTheRegister) {
    roundtrip::Trip trip;
    trip.name = "tax.tvy";
    trip.fields = {{"1", "name of Tax One"}, {"2", "name of Tax Two"}, {"3", "name of Tax Three"}};
    trip.files = {folders.dataFile("tax.tvy")};
    trip.write = [&](const Values& v) {
        // Starting from the defaults leaves the members not set below at values the writer would
        // normally meet.
        TaxTableRecord t = suite::DefaultTaxTable();
        t.Name1 = v.at("1");
        t.Name2 = v.at("2");
        t.Name3 = v.at("3");
        t.On1 = t.On2 = t.On3 = 1;
        // 7.25 has an exact binary form, so the float comes back as the same text with no rounding
        // to allow for.
        t.Rate1 = 7.25f;
        t.Limit3 = Money::fromCents(1234);
        return Thrown([&] { suite::WriteTaxFile(folders.dataFile("tax.tvy"), t); });
    };
    trip.read = [&] {
        // A new SuiteState for each read: whatever it holds after InTaxFile is a default or came
        // from the file, never something left over from the write.
        suite::SuiteState reg;
        folders.prepare(reg);
        suite::InTaxFile(reg, StationLimits(reg));
        return Values{{"1", reg.TaxTable.Name1}, {"2", reg.TaxTable.Name2}, {"3", reg.TaxTable.Name3},
                      {"rate", rt::Str(reg.TaxTable.Rate1)}, {"limit", reg.TaxTable.Limit3.toString()}};
    };
    // These two are added as kept fields under the keys that read returns. The write takes nothing
    // from them, as it sets both numbers itself.
    trip.fields.push_back(roundtrip::Kept("rate", "rate"));
    trip.fields.push_back(roundtrip::Kept("limit", "limit"));
    // The texts must match the formatting used in read: rt::Str puts a blank before a positive
    // number, hence " 7.25", and 1234 cents print as "12.34".
    trip.plain = {{"rate", " 7.25"}, {"limit", "12.34"}};
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

TEST_F(RoundTrips, StoreTextsFromThePreferencesToTheRegister) {
    // The back office's writer keeps what it read and changed; the register reads the places cut to the
    // lengths it shows, the captions trimmed and ending in ":".
    roundtrip::Trip trip;
    trip.name = "misc32.tvy";
    // A field's third member turns the value written into the value expected back. With cut(20), a
    // city of 25 characters is expected as its first 20; a field without one is expected
    // unchanged.
    const auto cut = [](int n) { return [n](const std::string& v) { return rt::Left(v, n); }; };
    const auto caption = [](const char* empty) { return [empty](const std::string& v) { return Caption(v, empty); }; };
    trip.fields = {{"city", "Common City", cut(20)},
                   {"state", "Common State", cut(5)},
                   {"zip", "Common Zip", cut(15)},
                   {"open1", "Customer Open1 Caption", caption("Open Text 1:")},
                   {"open2", "Customer Open2 Caption", caption("Open Text 2:")},
                   {"pole1", "Pole Display Line 1"},
                   {"pole2", "Pole Display Line 2"},
                   {"tender1", "User Defined Tender 1", caption("User defined:")},
                   {"tender2", "User Defined Tender 2", caption("User defined:")},
                   {"tender3", "User Defined Tender 3", caption("User defined:")}};
    trip.files = {folders.dataFile("misc32.tvy")};
    trip.write = [&](const Values& v) {
        suite::SuiteState office;
        folders.prepare(office);
        // The writer gets the record before and after the edit. Here the one before is a default
        // record, so the values set below stand as the user's changes.
        MiscTextRecord was;
        MiscTextRecord now;
        now.DrawerCash = Money::fromCents(15000);
        now.CommonCity = v.at("city");
        now.CommonState = v.at("state");
        now.CommonZip = v.at("zip");
        now.OpenText1Caption = v.at("open1");
        now.OpenText2Caption = v.at("open2");
        now.PoleLine1 = v.at("pole1");
        now.PoleLine2 = v.at("pole2");
        now.UserTender1 = v.at("tender1");
        now.UserTender2 = v.at("tender2");
        now.UserTender3 = v.at("tender3");
        // The update runs while Boxed's argument is being worked out, so a box it shows is already
        // recorded when Boxed collects the texts.
        return Boxed(suite::UpdateMiscFile(office, StationLimits(office), was, now, "", "Office") ==
                     suite::WriteOutcome::Written);
    };
    trip.read = [&] {
        suite::SuiteState reg;
        folders.prepare(reg);
        suite::InMiscInfo(reg, StationLimits(reg));
        const auto& m = reg.MiscText;
        return Values{{"city", m.CommonCity},       {"state", m.CommonState},       {"zip", m.CommonZip},
                      {"open1", m.OpenText1Caption}, {"open2", m.OpenText2Caption}, {"pole1", m.PoleLine1},
                      {"pole2", m.PoleLine2},        {"tender1", m.UserTender1},    {"tender2", m.UserTender2},
                      {"tender3", m.UserTender3},    {"cash", m.DrawerCash.toString()}};
    };
    trip.fields.push_back(roundtrip::Kept("cash", "drawer cash"));
    // 15000 cents print as "150": toString leaves out the decimals of a whole amount.
    trip.plain = {{"cash", "150"}};
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

TEST_F(RoundTrips, ReceiptCaptionsToTheRegister) {
    roundtrip::Trip trip;
    trip.name = "captions.tvy";
    // The keys are the line numbers "1" to "9", and the write and the read both build them the
    // same way; a key that differed would make at() throw.
    for (int i = 1; i <= 9; ++i) trip.fields.push_back({std::to_string(i), "receipt caption line " + std::to_string(i)});
    trip.files = {folders.dataFile("captions.tvy")};
    trip.write = [&](const Values& v) {
        // Ten slots for nine lines: the lines count from 1, as they do in Settings.Captions, and
        // slot 0 stays empty.
        std::array<std::string, 10> lines{};
        for (size_t i = 1; i <= 9; ++i) lines[i] = v.at(std::to_string(i));
        return Thrown([&] { suite::WriteCaptionsFile(folders.dataFile("captions.tvy"), lines); });
    };
    trip.read = [&] {
        suite::SuiteState reg;
        folders.prepare(reg);
        suite::InInvoiceLines(reg, StationLimits(reg));
        Values out;
        for (size_t i = 1; i <= 9; ++i) out[std::to_string(i)] = reg.Settings.Captions[i];
        return out;
    };
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

// The approval text is expected trimmed and in upper case, so " Approved " should come back as
// "APPROVED". The other texts must come back exactly as they were written.
TEST_F(RoundTrips, CardSettingsToTheRegister) {
    roundtrip::Trip trip;
    trip.name = "charge.tvy";
    trip.fields = {{"printer", "Charge Slip Printer"},
                   {"port", "charge slip printer's port"},
                   {"folder", "Path to Charge Program"},
                   {"base", "name of the card program's files"},
                   {"code", "processor's code"},
                   {"merchant", "merchant number"},
                   {"result", "approval text", [](const std::string& v) { return rt::UCase(rt::Trim(v)); }}};
    for (int i = 1; i <= 5; ++i) trip.fields.push_back({"head" + std::to_string(i), "Comment Line " + std::to_string(i)});
    trip.files = {folders.dataFile("charge.tvy")};
    trip.write = [&](const Values& v) {
        ChargeSettingsRecord c;
        c.SlipPrinter = v.at("printer");
        c.SlipPort = v.at("port");
        c.ProgramFolder = v.at("folder");
        c.BaseName = v.at("base");
        c.ProcessorCode = v.at("code");
        c.MerchantNumber = v.at("merchant");
        c.ResultText = v.at("result");
        // The keys count from 1 and the array from 0: "head1" goes to SlipHeadings[0] and "head5"
        // to SlipHeadings[4]. The read makes the same shift.
        for (size_t i = 0; i < 5; ++i) c.SlipHeadings[i] = v.at("head" + std::to_string(i + 1));
        c.SlipCopies = 2;
        c.ResultTest = 1;
        c.SlipMasking = 1;
        return Thrown([&] { suite::WriteChargeFile(folders.dataFile("charge.tvy"), c, "3"); });
    };
    trip.read = [&] {
        suite::SuiteState reg;
        folders.prepare(reg);
        suite::InChargeFile(reg);
        const auto& c = reg.ChargeSettings;
        // The three numbers are joined into one text, so a single kept field checks them all: 2, 1
        // and 1 give "2,1,1".
        Values out{{"printer", c.SlipPrinter}, {"port", c.SlipPort},       {"folder", c.ProgramFolder},
                   {"base", c.BaseName},       {"code", c.ProcessorCode},  {"merchant", c.MerchantNumber},
                   {"result", c.ResultText},
                   {"numbers", std::to_string(c.SlipCopies) + "," + std::to_string(c.ResultTest) + "," +
                                   std::to_string(c.SlipMasking)}};
        for (size_t i = 0; i < 5; ++i) out["head" + std::to_string(i + 1)] = c.SlipHeadings[i];
        return out;
    };
    // "APPROVED" is already trimmed and in upper case, so the field's own rule leaves it
    // unchanged.
    trip.plain = {{"result", "APPROVED"}, {"numbers", "2,1,1"}};
    trip.fields.push_back(roundtrip::Kept("numbers", "copies, test and masking"));
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

TEST_F(RoundTrips, TheStationsFontFromTheOfficeToTheRegister) {
    // A font name comes from the font dialog: any family the machine has, in any script.
    roundtrip::Trip trip;
    trip.name = "Fonts.tvy";
    trip.fields = {{"name", "font name", [](const std::string& v) { return rt::Trim(v); }}};
    trip.files = {folders.dataFile("Fonts.tvy")};
    trip.write = [&](const Values& v) {
        suite::SuiteState office;
        folders.prepare(office);
        FontSettingsRecord was;
        // The size is fixed at 14 while the name varies. It reads back as " 14", with the blank
        // that rt::Str puts before a positive number.
        FontSettingsRecord now{v.at("name"), 14};
        return Boxed(suite::UpdateFontsFile(office, was, now, "Office") == suite::WriteOutcome::Written);
    };
    trip.read = [&] {
        suite::SuiteState reg;
        folders.prepare(reg);
        suite::InFontsFile(reg);
        return Values{{"name", reg.FontSettings.FontName}, {"size", rt::Str(reg.FontSettings.FontSize)}};
    };
    trip.plain = {{"size", " 14"}};
    trip.fields.push_back(roundtrip::Kept("size", "font size"));
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

TEST_F(RoundTrips, TheStationFileFromTheNetworkSetupToTheRegister) {
    // The data path is what the network setup's box holds; the printer's device and port, what the
    // system's printer list names.
    roundtrip::Trip trip;
    trip.name = "Sdata.tvy";
    trip.fields = {{"path", "path to the data files"}, {"device", "receipt printer"}, {"port", "receipt printer's port"}};
    const std::string path = folders.dataFile("Sdata.tvy");
    trip.files = {path};
    trip.write = [&](const Values& v) {
        // The record as read stays at its defaults, so the members set in the other one are what
        // the update has to bring into the file.
        StationSettingsRecord asRead;
        StationSettingsRecord now;
        now.ServerMode = 1;
        now.RetryCount = 7;
        now.RentalDue = rt::DateSerial(2026, 12, 13);
        now.ServerPath = v.at("path");
        now.PrinterDevice = v.at("device");
        now.PrinterPort = v.at("port");
        return Thrown([&] { suite::UpdateStationFile(path, asRead, now); });
    };
    trip.read = [&] {
        StationSettingsRecord s;
        const suite::StationFileRead r = suite::ReadStationFile(path, s);
        // The retry count is given only when the reader reports the file complete. Otherwise the
        // text can't equal "7", so a file that is only partly readable fails the trip even if the
        // three texts came through.
        return Values{{"path", s.ServerPath},
                      {"device", s.PrinterDevice},
                      {"port", s.PrinterPort},
                      {"whole", r.Complete() ? std::to_string(s.RetryCount) : "not read whole"}};
    };
    trip.plain = {{"whole", "7"}};
    trip.fields.push_back(roundtrip::Kept("whole", "retry count"));
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

TEST_F(RoundTrips, TheCustomerDisplaysMessage) {
    roundtrip::Trip trip;
    trip.name = "Monitor.tvy";
    // Only leading blanks are expected to go: "  Hello " comes back as "Hello ", with its trailing
    // blank kept.
    trip.fields = {{"message", "welcome message", [](const std::string& v) { return rt::LTrim(v); }}};
    const std::string path = folders.dataFile("Monitor.tvy");
    trip.files = {path};
    trip.write = [&](const Values& v) {
        suite::MonitorFile m;
        m.MessageText = v.at("message");
        m.SlideInterval = 4;
        return Thrown([&] { suite::WriteMonitorFile(path, m); });
    };
    trip.read = [&] {
        suite::MonitorFile m;
        const bool read = suite::ReadMonitorFile(path, m);
        // A failed read gives "not read" in place of the interval, so it can't pass for a good
        // one, even when the message under test is empty and the record's own text is empty too.
        return Values{{"message", m.MessageText}, {"interval", read ? std::to_string(m.SlideInterval) : "not read"}};
    };
    trip.plain = {{"interval", "4"}};
    trip.fields.push_back(roundtrip::Kept("interval", "slide interval"));
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

TEST_F(RoundTrips, AWorkInDoubtFromOneProgramToTheNext) {
    // What a doubt keeps comes from the run: the person's words for the work, a customer's name in them.
    roundtrip::Trip trip;
    trip.name = "doubts.tvy";
    trip.fields = {{"told", "work as told"}, {"what", "work"}, {"advice", "advice"}};
    trip.files = {folders.dataFile(std::string(suite::fn::Doubts))};
    trip.write = [&](const Values& v) {
        suite::SuiteState st1;
        folders.prepare(st1);
        // A reference, so the texts set below go into the doubt that st1 holds, and KeepDoubt must
        // be called before st1 goes out of scope at the end of the write.
        suite::WorkInDoubt& d = suite::KeptDoubt(st1, "paid out");
        d.commit.mark = "mark-1";
        d.commit.store = "store.db";
        d.told = v.at("told");
        d.what = v.at("what");
        d.advice = v.at("advice");
        const auto why = suite::KeepDoubt(d);
        // KeepDoubt returns a text only when it could not keep the doubt. That text becomes the
        // refusal's message, and no text means the doubt was written.
        return Outcome{why.has_value(), why.value_or("")};
    };
    trip.read = [&] {
        suite::SuiteState st2;
        folders.prepare(st2);
        // The second state stands for the next program. It has to ask under the same name, "paid
        // out", to get the doubt that the first one kept.
        const suite::WorkInDoubt& d = suite::KeptDoubt(st2, "paid out");
        return Values{{"told", d.told}, {"what", d.what}, {"advice", d.advice}, {"mark", d.commit.mark}};
    };
    // The mark is the same in every write, so its return shows that the commit's details survive
    // whatever the three texts contain.
    trip.plain = {{"mark", "mark-1"}};
    trip.fields.push_back(roundtrip::Kept("mark", "mark"));
    EXPECT_TRUE(run(trip).empty()) << faults_;
}

}  // namespace
