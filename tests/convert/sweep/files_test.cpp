// The conversion's flows under the files sweep (tests/support/sweep/sweep.h): every old table it converts
// (the dBase files, the products' memo texts in their memo file) and SALES.TVY, read into the installed
// sample store through the program's window; each write, sync, rename and close failed in turn with a full
// disk and a failing one, each read served an odd file.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convert/mainform.h"
#include "platform/files/handle.h"
#include "platform/ui/keys.h"
#include "tests/convert/fixture.h"
#include "tests/support/store_template.h"
#include "tests/support/sweep/sweep.h"

// The older program still running on the old files: it holds one of them open, denying writes.
POS_TEST_CHILD(hold_old_file) {
    files::FileHandle held =
        files::FileHandle::Open(args.at(0), files::Access::Read, files::Share::DenyWrite, files::Create::MustExist);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    return 0;
}

namespace {

namespace fs = std::filesystem;
using converttest::Col;
using converttest::OldTable;

fs::path OldFolder(const sweep::Places& at) { return at.root / "old"; }

std::vector<std::string> Product(const std::map<int, std::string>& values) {
    std::vector<std::string> row(34);
    for (const auto& [pos, v] : values) row[static_cast<size_t>(pos - 1)] = v;
    return row;
}

// The products with their descriptions in a memo file (dBase III: 512-byte blocks, a text ends at 1A).
void LayProducts(const fs::path& old) {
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

void LayOld(sweep::Places& at, int files) {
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
void Convert(sweep::Places& at, const std::vector<int>& boxes) {
    ConvertState st;
    mainform w(st, at.program.string());
    if (!w.Form_Load()) return;
    w.Text1Box->setText(QString::fromStdString(OldFolder(at).string()));
    for (QCheckBox* box : w.Check1Box) box->setChecked(false);
    for (int b : boxes) w.Check1Box[static_cast<size_t>(b)]->setChecked(true);
    ui::Click(w.Command1);
    if (w.isVisible()) ui::Click(w.Command2);
}

const std::vector<std::string> kBoxes = {"WARNING!", "Product Records:", "It would be a good idea"};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// What the conversion's rules let a run leave that the clean run does not pass through: a table whose
// reading stops (its file cut short, a record that cannot be read) keeps the records converted before it,
// the results saying where, and a product whose memo text the memo file does not give is not converted
// (counted, the file named in the results), so a run again converts it whole. So each row left is one of
// the clean run's: never a product with another description.
bool ConvertedInPart(const std::string& what, const std::string& left, const std::string& clean) {
    if (what.find('|') == std::string::npos) return false;
    const std::vector<std::string> cleanRows = Lines(clean);
    for (const std::string& row : Lines(left))
        if (std::find(cleanRows.begin(), cleanRows.end(), row) == cleanRows.end()) return false;
    return true;
}

// One flow a table: each table is converted on its own, the others' results not hanging on it.
sweep::Flow TableFlow(const char* name, int files, std::initializer_list<int> boxes) {
    return sweep::Flow{
        .name = name,
        .lay = [files](sweep::Places& at) { LayOld(at, files); },
        .run = [boxes = std::vector<int>(boxes)](sweep::Places& at, sweep::Person&) {
            Convert(at, boxes);
        },
        .boxes = kBoxes,
        // The memo file's texts are the products' descriptions, whatever they say.
        .freeText = {"old/PRODUCTS.DBT"},
        .allows = ConvertedInPart,
    };
}

// The products and their memo texts.
const sweep::Flow kProductsFlow = TableFlow("ConvertProducts", kProducts, {1});
const sweep::Flow kCustomersFlow = TableFlow("ConvertCustomers", kCustomers, {3});
const sweep::Flow kEmployeesFlow = TableFlow("ConvertEmployees", kEmployees, {2});
// Layaways and receivables go with the customers' box; the customers were converted before (their old file
// is gone), so the layaways' and receivables' rows are the store's own customers'.
const sweep::Flow kLayawaysFlow = TableFlow("ConvertLayaways", kLayaways, {3, 5});
const sweep::Flow kReceivablesFlow = TableFlow("ConvertReceivables", kReceivables, {3, 4});
// The sales totals go in whole or not at all: nothing in between is allowed.
const sweep::Flow kSalesFlow = [] {
    sweep::Flow flow = TableFlow("ConvertSalesTotals", kSales, {0});
    flow.allows = {};
    return flow;
}();

// The old files as the older program leaves them while it still runs: held open, denying writes. They are
// read all the same.
const sweep::Flow kHeldByTheOldProgram{
    .name = "ConvertFilesTheOldProgramHolds",
    .lay = [](sweep::Places& at) { LayOld(at, kProducts); },
    .run =
        [](sweep::Places& at, sweep::Person&) {
            testsupport::Child holder("hold_old_file", {(OldFolder(at) / "PRODUCTS.DBF").string()});
            if (holder.readLine() != "held") return;
            Convert(at, {1});
            holder.writeLine("done");
            holder.wait();
        },
    .boxes = kBoxes,
    .freeText = {"old/PRODUCTS.DBT"},
    .allows = ConvertedInPart,
};

SWEEP_FILES(kProductsFlow, kCustomersFlow, kEmployeesFlow, kLayawaysFlow, kReceivablesFlow, kSalesFlow,
            kHeldByTheOldProgram);

}  // namespace
