// The grid's export round trip: a product's description as the store hands it (tests/support/roundtrip.h)
// exported to data.csv and read back as the imports read comma-delimited text: it comes back as it was,
// every other item of the file in its place, or the export refuses it naming its column and row and the
// name keeps what it held.
#include <gtest/gtest.h>

#include <filesystem>

#include "office/dbwindow/gridexport.h"
#include "platform/files/filetable.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/roundtrip.h"

namespace {

using roundtrip::Values;

class GridRoundTrips : public GridTest {
protected:
    roundtrip::Boxes boxes;
    std::string faults;
};

TEST_F(GridRoundTrips, ADescriptionExportedComesBackFromTheFile) {
    const std::string csv = data + "/data.csv";
    roundtrip::Trip trip;
    trip.name = "data.csv";
    // The column holds a description of its size, never 64 KB.
    trip.fields = {{"one", "Description One of row 1", {}, {"64 KB"}},
                   {"two", "Description One of row 2", {}, {"64 KB"}},
                   roundtrip::Kept("rest", "codes and prices")};
    trip.plain = {{"rest", "1001 8.99 1002 3.49"}};
    trip.files = {csv};
    trip.write = [&](const Values& v) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/products.mdb");
        d.Execute("UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = ?", {v.at("one"), "1001"});
        d.Execute("UPDATE [Product1] SET [Description One] = ? WHERE [Product Code] = ?", {v.at("two"), "1002"});
        db::Recordset rows = d.OpenRecordset(
            "SELECT [Product Code], [Description One], [Standard Price] FROM [Product1] WHERE [Product Code] IN (?, ?) "
            "ORDER BY [Product Code]",
            {"1001", "1002"}, db::dbOpenSnapshot);
        roundtrip::Outcome outcome;
        try {
            office::ExportGrid(rows.Clone(), {{0, "Product Code"}, {1, "Description One"}, {2, "Standard Price"}}, csv,
                               {});
        } catch (const rt::RuntimeError& e) {
            outcome = {true, e.description()};
        }
        rows.Close();
        d.Close();
        return outcome;
    };
    trip.read = [&] {
        files::FileTable t;
        t.Open(csv, files::Mode::Input, 1, {.items = files::ItemForm::Delimited});
        std::vector<std::vector<files::InputItem>> records;
        while (!t.Eof(1)) records.push_back(files::LineItems(t.LineInput(1), SIZE_MAX, files::ItemForm::Delimited));
        t.Close(1);
        if (records.size() != 3) return Values{{"rest", std::to_string(records.size()) + " records"}};
        return Values{{"one", records[1].at(1).text},
                      {"two", records[2].at(1).text},
                      {"rest", records[1].at(0).text + " " + records[1].at(2).text + " " + records[2].at(0).text + " " +
                                   records[2].at(2).text}};
    };
    EXPECT_TRUE((faults = roundtrip::Run(trip, [&] { std::filesystem::remove(csv); })).empty()) << faults;
}

}  // namespace
