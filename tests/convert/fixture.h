// The conversion on a temporary program folder: "app" with its posdata folder holding an empty store, an
// "old" folder for the older family's dBase files (written with the dBase test writer), scripted prompts,
// a fake of the window that records what the meter shows, and readers of the store's rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convert/convertrun.h"
#include "convert/state.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "store/maker.h"
#include "tests/convert/dbase/dbf_writer.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/table_rows.h"

namespace converttest {

// One field of an old table: C texts are padded with blanks, N numbers right-aligned, D dates as given.
struct Col {
    char type = 'C';
    int length = 10;
};

// An old table of `cols` (named F1, F2 ...), one record per row of values (a missing value is blank);
// a row whose first value is "*" is a deleted record and the rest are its fields.
inline dbftest::DbfFile OldTable(const std::vector<Col>& cols, const std::vector<std::vector<std::string>>& rows) {
    dbftest::DbfFile f;
    for (size_t i = 0; i < cols.size(); ++i)
        f.fields.push_back({"F" + std::to_string(i + 1), cols[i].type, cols[i].length});
    for (std::vector<std::string> row : rows) {
        std::string mark = " ";
        if (!row.empty() && row[0] == "*") {
            mark = "*";
            row.erase(row.begin());
        }
        std::string bytes = mark;
        for (size_t i = 0; i < cols.size(); ++i) {
            std::string v = i < row.size() ? row[i] : "";
            const auto n = static_cast<size_t>(cols[i].length);
            v = v.substr(0, n);
            bytes += cols[i].type == 'N' ? std::string(n - v.size(), ' ') + v : v + std::string(n - v.size(), ' ');
        }
        f.records.push_back(bytes);
    }
    return f;
}

// The old products file: 34 fields, position 2 (the description) 30 wide, position 11 (the promotional
// flag) `flagWidth` wide and position 12 (the date of last sale) 8 wide; each row gives positions from 1.
inline dbftest::DbfFile OldProducts(const std::vector<std::vector<std::string>>& rows, int flagWidth = 1) {
    std::vector<Col> cols(34, Col{'C', 12});
    cols[1].length = 30;
    cols[10].length = flagWidth;
    cols[11].length = 8;
    return OldTable(cols, rows);
}
inline dbftest::DbfFile OldCustomers(const std::vector<std::vector<std::string>>& rows) {
    return OldTable(std::vector<Col>(18, Col{'C', 16}), rows);
}
inline dbftest::DbfFile OldEmployees(const std::vector<std::vector<std::string>>& rows) {
    return OldTable(std::vector<Col>(22, Col{'C', 12}), rows);
}
inline dbftest::DbfFile OldLayaways(const std::vector<std::vector<std::string>>& rows) {
    return OldTable({{'C', 10}, {'C', 12}, {'C', 10}, {'C', 20}, {'D', 8}, {'N', 8}}, rows);
}
inline dbftest::DbfFile OldReceivables(const std::vector<std::vector<std::string>>& rows) {
    return OldTable({{'C', 10}, {'C', 12}, {'C', 8}, {'N', 10}, {'N', 10}, {'C', 12}}, rows);
}
// SALES.TVY: record n holds old value n.
inline dbftest::DbfFile OldSalesFile(const std::vector<std::string>& values) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& v : values) rows.push_back({v});
    return OldTable({{'N', 12}}, rows);
}

// The window as the run sees it: the boxes as a test sets them, and what the meter was asked to show.
class FakeScreen : public convert::ConvertScreen {
public:
    std::string text1, text2;
    bool check1[6] = {true, true, true, true, true, true};
    bool check2 = true;
    std::vector<std::string> meterTitles, meterMessages;
    std::vector<int32_t> bars;
    int hides = 0, eventRuns = 0;

    std::string Text1() override { return text1; }
    std::string Text2() override { return text2; }
    bool Check1(int index) override { return check1[index]; }
    bool Check2() override { return check2; }
    void ShowMeter(const std::string& title, const std::string& message) override {
        meterTitles.push_back(title);
        meterMessages.push_back(message);
    }
    void DrawMeter(int32_t percent) override { bars.push_back(percent); }
    void HideMeter() override { ++hides; }
    void LetEventsRun() override { ++eventRuns; }
};

inline const char* const kVerify =
    "It would be a good idea to print a copy of the Master Sales Report from both Volmere POS and Selvo 2000.  "
    "Compare these reports to make sure they match.  If using A/R, print out a copy of both A/R Summary reports "
    "and make  sure they also match.";
inline const char* const kWarning =
    "WARNING!\n\nExisting Selvo 2000 database records will be overwritten!\n\nContinue anyway?";
inline const char* const kNotFound =
    "    File Not Found!\n\nDatabase files were not found.  Enter the Drive and Path (For Example: C:\\POS) for the "
    "directory where your POS files are located.";

class ConvertTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string data = (tmp.path() / "app" / "posdata").string();
    std::string old = (tmp.path() / "old").string();
    ui::test::PromptScript prompts;
    ConvertState st;
    FakeScreen screen;

    void SetUp() override {
        store::RegisterWithLayer();
        std::filesystem::create_directories(old);
        testsupport::CopyStore(testsupport::StoreKind::Empty, app);
        screen.text1 = old;
        screen.text2 = data;
    }

    void write(const dbftest::DbfFile& f, const std::string& name) const { f.write(old + "/" + name); }

    // Only the tables checked among products, customers, employees, layaways, receivables, sales.
    void only(std::initializer_list<int> boxes) {
        for (bool& c : screen.check1) c = false;
        for (int b : boxes) screen.check1[b] = true;
    }

    // A whole run with Yes to the warning; the results text shown.
    std::string run() {
        prompts.ExpectBox(kWarning).title("CONVERT").icon(ui::Icon::Exclamation).buttons(ui::vbYesNo).answer(ui::vbYes);
        return finish();
    }
    // The end of a run: the results and the closing note; the results text.
    std::string finish() {
        prompts.ExpectBox().title("Conversion Results").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
        prompts.ExpectBox(kVerify).title("Verify Your Conversion").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
        const size_t before = prompts.shown().size();
        EXPECT_TRUE(convert::Command1_Click(st, screen));
        prompts.verify();
        for (size_t i = before; i < prompts.shown().size(); ++i)
            if (prompts.shown()[i].title == "Conversion Results") return prompts.shown()[i].text;
        return "<no results>";
    }

    db::Database open(const std::string& name) const {
        return db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + name);
    }

    // Every row of a table as field -> text, in the order of `order`.
    std::vector<std::map<std::string, std::string>> rows(const std::string& database, const std::string& table,
                                                         const std::string& order,
                                                         const std::vector<std::string>& fields) const {
        db::Database d = open(database);
        auto out = testsupport::TableRows(d, "SELECT * FROM [" + table + "] ORDER BY " + order, fields);
        d.Close();
        return out;
    }
    int64_t count(const std::string& database, const std::string& table) const {
        db::Database d = open(database);
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [" + table + "]", db::dbOpenSnapshot);
        const int64_t n = rs("n").toLong();
        d.Close();
        return n;
    }
};

}  // namespace converttest
