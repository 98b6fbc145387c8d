// The conversion as a flow of the sweeps meets it: the installed sample store in the program folder, the
// older family's files in a folder of their own beside it (the products always, with their memo texts), and
// the program's window started as its main starts it, worked as a person works it.
#pragma once

#include <QCheckBox>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convert/mainform.h"
#include "platform/ui/keys.h"
#include "tests/convert/fixture.h"
#include "tests/support/store_template.h"
#include "tests/support/sweep/sweep.h"

namespace convert_sweep {

namespace fs = std::filesystem;
using converttest::Col;
using converttest::OldTable;

inline fs::path OldFolder(const sweep::Places& at) { return at.root / "old"; }

inline std::vector<std::string> Product(const std::map<int, std::string>& values) {
    std::vector<std::string> row(34);
    for (const auto& [pos, v] : values) row[static_cast<size_t>(pos - 1)] = v;
    return row;
}

// The products with their descriptions in a memo file (dBase III: 512-byte blocks, a text ends at 1A).
inline void LayProducts(const fs::path& old) {
    std::vector<Col> cols(34, Col{'C', 12});
    cols[1] = {'M', 10};
    cols[11] = {'D', 8};
    dbftest::DbfFile products = OldTable(cols, {Product({{1, "OLD100"}, {2, "         1"}, {5, "12"}, {6, "12.50"}, {12, "19970131"}}),
                                                 Product({{1, "OLD200"}, {2, "         2"}, {5, "3"}, {6, "$1,250.00"}}),
                                                 Product({{1, "OLD300"}, {2, "          "}, {6, "0.99"}})});
    products.version = 0x83;
    products.write((old / "PRODUCTS.DBF").string());
    std::string memos(512, '\0');
    memos[0] = 3;  // the next free block
    std::string block = "Oak shelf, 3 ft, \"finished\"\x1a";
    block.resize(512, '\0');
    memos += block;
    block = "Pine \"rustic\" bench\x1a";
    block.resize(512, '\0');
    memos += block;
    testsupport::WriteBytes((old / "PRODUCTS.DBT").string(), memos);
}

// The old tables as the older family kept them, their files by name; a flow lays those of its table (the
// products file is always there: the old folder is found by it).
enum OldFile { kProducts = 1, kCustomers = 2, kEmployees = 4, kLayaways = 8, kReceivables = 16, kSales = 32 };

inline void LayOld(sweep::Places& at, int files) {
    testsupport::CopyStore(testsupport::StoreKind::Installed, at.program);
    const fs::path old = OldFolder(at);
    fs::create_directories(old);
    LayProducts(old);
    if (files & kCustomers)
        converttest::OldCustomers({{"OLDSMITH", "Smith", "Smith Co", "1 Elm St", "Springfield", "IL", "62701", "555-0100"}})
            .write((old / "CUSTOMER.DBF").string());
    if (files & kEmployees)
        converttest::OldEmployees({{"Ames", "Al", "OLDAL", "", "2", "5", "0"}}).write((old / "EMPLOYEE.DBF").string());
    if (files & kLayaways)
        converttest::OldLayaways({{"C1001", "Smith", "OLD100", "Oak shelf", "19970131", "1"}})
            .write((old / "LAYAWAY.DBF").string());
    if (files & kReceivables)
        converttest::OldReceivables({{"C1001", "Smith", "19970105", "0", "25.00", "INV 1"}})
            .write((old / "RECEIVE.DBF").string());
    if (files & kSales) {
        std::vector<std::string> sales;
        for (int n = 1; n <= 87; ++n) sales.push_back(std::to_string(100 + n) + ".25");
        converttest::OldSalesFile(sales).write((old / "SALES.TVY").string());
    }
}

// The program as its main starts it, the old folder typed, the boxes of the tables to convert (0 sales,
// 1 products, 2 employees, 3 customers, 4 receivables, 5 layaways) checked alone, Begin Conversion.
inline void Convert(sweep::Places& at, const std::vector<int>& boxes) {
    ConvertState st;
    mainform w(st, at.program.string());
    if (!w.Form_Load()) return;
    w.Text1Box->setText(QString::fromStdString(OldFolder(at).string()));
    for (QCheckBox* box : w.Check1Box) box->setChecked(false);
    for (int b : boxes) w.Check1Box[static_cast<size_t>(b)]->setChecked(true);
    ui::Click(w.Command1);
    if (w.isVisible()) ui::Click(w.Command2);
}

inline const std::vector<std::string> kBoxes = {"WARNING!", "Product Records:", "It would be a good idea"};

}  // namespace convert_sweep
