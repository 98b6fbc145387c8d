// Round trips of what the back office writes for its own next run and for the accounting program: the QB
// vendor names of the preferences (QBVendor.tvy, read back at the next start) and the accounting export,
// read as a program that takes comma-delimited text reads it (a quoted item is one item, its quotes
// doubled). Each value comes back as it was and every other one in its place, or the writer refuses it
// naming its field and the file keeps its bytes (tests/support/roundtrip.h).
#include <filesystem>

#include "common/enums.h"
#include "office/close/qbexport.h"
#include "office/core/settings.h"
#include "platform/files/filetable.h"
#include "platform/runtime/strings.h"
#include "tests/office/close/fixture.h"
#include "tests/support/roundtrip.h"

namespace {

using roundtrip::Values;

class OfficeRoundTrips : public CloseTest {
protected:
    roundtrip::Boxes boxes;
    std::string faults;
    std::string run(const roundtrip::Trip& trip, const std::function<void()>& fresh) {
        return faults = roundtrip::Run(trip, fresh);
    }
};

TEST_F(OfficeRoundTrips, QuickBooksVendorNamesToTheNextStart) {
    roundtrip::Trip trip;
    trip.name = "QBVendor.tvy";
    trip.fields = {{"1", "QB Tax1 Vendor"}, {"2", "QB Tax2 Vendor"}, {"3", "QB Tax3 Vendor"}};
    trip.files = {file("QBVendor.tvy")};
    trip.write = [&](const Values& v) {
        st.QBVendorNames = {v.at("1"), v.at("2"), v.at("3")};
        const bool written = office::OutQBVendor(st);
        return roundtrip::Outcome{!written, boxes.told()};
    };
    trip.read = [&] {
        OfficeState next;
        Prepare(next);
        office::InQBVendor(next);
        return Values{{"1", next.QBVendorNames.Tax1Vendor},
                      {"2", next.QBVendorNames.Tax2Vendor},
                      {"3", next.QBVendorNames.Tax3Vendor}};
    };
    EXPECT_TRUE(run(trip, [&] {
        std::filesystem::remove(file("QBVendor.tvy"));
        st.Saved.QBVendorNames = {};
        (void)boxes.told();
    }).empty()) << faults;
}

TEST_F(OfficeRoundTrips, TheAccountingExportKeepsEachNameOneItem) {
    // The names come from the preferences as this office holds them: the vendors' and the user tenders'.
    const std::string path = (tmp.path() / "qb031526.iif").string();
    st.FormArgs.QBFilePath = path;
    st.Settings.Cells[SysDefCell::SeparateQbTenders] = 1;
    roundtrip::Trip trip;
    trip.name = "accounting export";
    trip.fields = {{"tax1", "name of Sales Tax1"},     {"tax2", "name of Sales Tax2"},
                   {"tax3", "name of Sales Tax3"},     {"user1", "account of User Defined1"},
                   {"user2", "account of User Defined2"}, {"user3", "account of User Defined3"},
                   roundtrip::Kept("amounts", "amounts")};
    trip.plain = {{"amounts", "-6 | .01 | .02 | .03 | 1 | 2 | 3"}};
    trip.files = {path};
    trip.write = [&](const Values& v) {
        st.QBVendorNames = {v.at("tax1"), v.at("tax2"), v.at("tax3")};
        st.MiscText.UserTender1 = v.at("user1");
        st.MiscText.UserTender2 = v.at("user2");
        st.MiscText.UserTender3 = v.at("user3");
        exec("QBImport.mdb", "UPDATE [QBImport] SET [Exported] = ?", {db::Variant(std::string())});
        office::QBCreate(st);
        const std::string told = boxes.told();
        return roundtrip::Outcome{told.find(" has been created.") == std::string::npos, told};
    };
    trip.read = [&] {
        // Record by record, each record's items as a comma-delimited reader takes them.
        files::FileTable t;
        t.Open(path, files::Mode::Input, 1, {.items = files::ItemForm::Delimited});
        std::vector<std::vector<files::InputItem>> records;
        while (!t.Eof(1)) records.push_back(files::LineItems(t.LineInput(1), SIZE_MAX, files::ItemForm::Delimited));
        t.Close(1);
        Values out;
        const char* keys[] = {"", "tax1", "tax2", "tax3", "user1", "user2", "user3"};
        std::string amounts;
        // Two heading records, then Sales and the six amounts of the day, then the end of the block.
        for (size_t r = 2; r < records.size() && r < 9; ++r) {
            const auto& items = records[r];
            if (items.size() != 6) return Values{{"amounts", "a record of " + std::to_string(items.size()) + " items"}};
            // The vendors are the taxes' names (NAME), the user tenders' names their accounts (ACCNT).
            if (r > 2) out[keys[r - 2]] = items[r < 6 ? 4 : 3].text;
            amounts += (amounts.empty() ? "" : " | ") + rt::Trim(items[5].text);
        }
        out["amounts"] = amounts;
        return out;
    };
    exec("QBImport.mdb", "INSERT INTO [QBImport] ([Date], [Sales], [Sales Tax1], [Sales Tax2], [Sales Tax3], "
                         "[User Defined1], [User Defined2], [User Defined3], [Exported]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {db::Variant(rt::DateSerial(2026, 3, 15)), db::Variant(Money::fromCents(-600)),
          db::Variant(Money::fromCents(1)), db::Variant(Money::fromCents(2)), db::Variant(Money::fromCents(3)),
          db::Variant(Money::fromCents(100)), db::Variant(Money::fromCents(200)), db::Variant(Money::fromCents(300)),
          db::Variant(std::string())});
    EXPECT_TRUE(run(trip, [&] {
        std::filesystem::remove(path);
        (void)boxes.told();
    }).empty()) << faults;
}

}  // namespace
