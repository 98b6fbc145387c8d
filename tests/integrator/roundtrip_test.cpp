// Round trips of the data integrator's own files: a customer's address values exported (Export Addresses)
// and a code of a scan file written to the quantities' file, each read back as comma-delimited text is read
// (the imports' and the update's reader). Each value comes back as it was (the export trims its values),
// every other one in its place, or the run refuses it naming it and the name keeps what it held
// (tests/support/roundtrip.h).
#include <gtest/gtest.h>

#include <filesystem>

#include "common/delimited.h"
#include "integrator/exportrun.h"
#include "integrator/qtyrun.h"
#include "platform/files/filetable.h"
#include "platform/runtime/strings.h"
#include "tests/integrator/fixture.h"
#include "tests/support/roundtrip.h"

namespace {

using roundtrip::Values;

// The records of a comma-delimited file, each record's items as the delimited reader takes them.
std::vector<std::vector<std::string>> DelimitedRecords(const std::string& path) {
    files::FileTable t;
    t.Open(path, files::Mode::Input, 1, {.items = files::ItemForm::Delimited});
    std::vector<std::vector<std::string>> records;
    while (!t.Eof(1)) {
        std::vector<std::string> items;
        for (const files::InputItem& item : files::LineItems(t.LineInput(1), SIZE_MAX, files::ItemForm::Delimited))
            items.push_back(item.text);
        records.push_back(items);
    }
    t.Close(1);
    return records;
}

class IntegratorRoundTrips : public IntegratorTest {
protected:
    roundtrip::Boxes boxes;
    std::string faults;
};

TEST_F(IntegratorRoundTrips, AnAddressExportedComesBackFromTheFile) {
    struct Screen : integrator::ExportScreen {
        void ShowRecordNumber(int32_t) override {}
        void LetEventsRun() override {}
    } screen;
    static const char* const kFields[] = {"First Name", "Last Name", "Company", "Address",
                                          "City",       "State",     "Postal Code", "Sort Code"};
    static const size_t kSizes[] = {15, 25, 30, 30, 20, 5, 15, 5};
    st.ExportPath = tmp / "addresses.csv";
    roundtrip::Trip trip;
    trip.name = "Export Addresses";
    // The customer's columns hold values of their sizes; the export trims each value.
    for (size_t i = 0; i < 8; ++i) {
        roundtrip::Field f{kFields[i], std::string(kFields[i]) + " of customer C1",
                           [](const std::string& v) { return rt::Trim(v); }};
        f.longest = kSizes[i];
        trip.fields.push_back(f);
        trip.plain[kFields[i]] = "P" + std::to_string(i + 1);
    }
    trip.fields.push_back(roundtrip::Kept("second", "second customer's line"));
    trip.plain["second"] = "C2|Bo|Smith";
    trip.files = {st.ExportPath};
    trip.write = [&](const Values& v) {
        db::Database d = open("customer.mdb");
        d.Execute("DELETE FROM [customer]");
        std::vector<db::Variant> values = {"C1"};
        for (const char* f : kFields) values.emplace_back(v.at(f));
        d.Execute("INSERT INTO [customer] ([Customer Code], [First Name], [Last Name], [Company], [Address], [City], "
                  "[State], [Postal Code], [Sort Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  values);
        d.Execute("INSERT INTO [customer] ([Customer Code], [First Name], [Last Name]) VALUES (?, ?, ?)",
                  {"C2", "Bo", "Smith"});
        d.Close();
        integrator::ExportCustomers(st, screen);
        return roundtrip::Outcome{st.CountFailed != 0, boxes.told()};
    };
    trip.read = [&] {
        const auto records = DelimitedRecords(st.ExportPath);
        if (records.size() != 2 || records[0].size() != 9 || records[1].size() != 9)
            return Values{{"second", std::to_string(records.size()) + " records"}};
        Values out;
        for (size_t i = 0; i < 8; ++i) out[kFields[i]] = records[0][i + 1];
        out["second"] = records[1][0] + "|" + records[1][1] + "|" + records[1][2];
        return out;
    };
    EXPECT_TRUE((faults = roundtrip::Run(trip, [&] { std::filesystem::remove(st.ExportPath); })).empty()) << faults;
}

TEST_F(IntegratorRoundTrips, AScannedCodeComesBackFromTheQuantitiesFile) {
    struct Screen : integrator::QtyScreen {
        void ShowGathered(int32_t) override {}
        void ShowWritten(int32_t) override {}
        void LetEventsRun() override {}
    } screen;
    const std::string output = tmp / "qty.txt";
    roundtrip::Trip trip;
    trip.name = "quantities' file";
    // A scan file's code, as the delimited reader took it from the file (trimmed); a zero byte never comes
    // from it (the reader refuses such a file).
    // The working table's codes are of its column's size, never 64 KB.
    trip.fields = {{"code", "Item Number", [](const std::string& v) { return rt::Trim(v); }, {"zero byte", "64 KB"}},
                   roundtrip::Kept("rest", "quantities")};
    trip.plain = {{"code", "A"}, {"rest", "2.5|zz|1"}};
    trip.files = {output};
    trip.write = [&](const Values& v) {
        // The code quoted as a spreadsheet writes it, beside a code that sorts after it.
        const std::string scans = "\"" + rt::Replace(v.at("code"), "\"", "\"\"") + "\",2.5\r\nzz,1\r\n";
        const std::string path = file("scans.txt", scans);
        integrator::QtyRequest r;
        suite::fieldcount(path, "Utility", r.fieldCount, st.CountFailed);
        r.positions = {1, 2};
        r.outputPath = output;
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        const bool ok = integrator::docombine(st, r, t, 1, screen);
        return roundtrip::Outcome{!ok, boxes.told()};
    };
    trip.read = [&] {
        const auto records = DelimitedRecords(output);
        if (records.size() != 2 || records[0].size() != 2 || records[1].size() != 2)
            return Values{{"rest", std::to_string(records.size()) + " records"}};
        return Values{{"code", records[0][0]}, {"rest", records[0][1] + "|" + records[1][0] + "|" + records[1][1]}};
    };
    EXPECT_TRUE((faults = roundtrip::Run(trip, [&] { std::filesystem::remove(output); })).empty()) << faults;
}

}  // namespace
