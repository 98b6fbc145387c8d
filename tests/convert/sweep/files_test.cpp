// The conversion's flows under the files sweep (tests/support/sweep/sweep.h): every old table it converts
// (the dBase files, the products' memo texts in their memo file) and SALES.TVY, read into the installed
// sample store through the program's window; each write, sync, rename and close failed in turn with a full
// disk and a failing one, each read served an odd file.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/handle.h"
#include "tests/convert/sweep/convert.h"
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

using convert_sweep::Convert;
using convert_sweep::kBoxes;
using convert_sweep::kProducts;
using convert_sweep::kCustomers;
using convert_sweep::kEmployees;
using convert_sweep::kLayaways;
using convert_sweep::kReceivables;
using convert_sweep::kSales;
using convert_sweep::LayOld;
using convert_sweep::OldFolder;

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
