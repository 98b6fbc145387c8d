/*
 * Turns the records of an already open text file into new rows of a product or customer table.
 * Both public entry points hand Run a constant rule set, which names the database, the table, the
 * clean-up of the code and the function that fills a row. Run opens the database, leaves the
 * reading and writing to suite::ImportRecords, closes both ends and only then reports. The
 * remaining functions serve the import window: one supplies target captions, the other spots a
 * file of field names alone. Captions, row functions and number lists share one target order, 0 to
 * 9, so a change to one needs the same change in the others.
 */
#include "integrator/importrun.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "common/delimited.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"
#include "integrator/batch.h"
#include "integrator/startup.h"

namespace integrator {

namespace {

// Trims before cutting, so leading blanks do not use up the column's width: "  AB12 " with length
// 3 gives "AB1". A cut that falls just after an inner blank keeps that blank.
std::string Cut(std::string_view item, int length) { return rt::Left(rt::Trim(item), length); }

// One table's import: its database, where its rows go and how the ten items become field values.
struct TableRules {
    std::string_view database;
    const char* codeCaption;
    suite::ImportTable table;
};

void SetFields(suite::ImportRow& row, std::initializer_list<std::pair<const char*, db::Variant>> values) {
    for (const auto& [name, value] : values) row.set(name, value);
}

// Items 0 to 9 come in the order of the product captions, not in the order of the fields below.
// The tax code, type code, sales quantity and the two flags are not fed by the file: every
// imported product gets the same values for them.
void SetProductRow(suite::ImportRow& rs, const suite::ImportItems& it) {
    const std::string& description = it[1];
    // The untrimmed length decides. A description of 40 characters puts 1 to 25 in the first field
    // and 26 to 40 in the second; anything past 50 is dropped. The long branch does not trim,
    // which keeps the two halves adjoining.
    const bool longer = rt::Len(description) > 25;
    SetFields(rs, {
                      {"Product Code", Cut(it[0], 16)},
                      {"Description One", longer ? rt::Left(description, 25) : rt::Trim(description)},
                      {"Description Two", longer ? rt::Mid(description, 26, 25) : std::string()},
                      {"Standard Price", suite::ImportNumber(it[2])},
                      {"Current Cost", suite::ImportNumber(it[3])},
                      {"Inventory Qty", suite::ImportNumber(it[4])},
                      {"Vendor Code", Cut(it[7], 16)},
                      {"Open Text 1", Cut(it[8], 25)},
                      {"Open Number 1", suite::ImportNumber(it[9])},
                      {"SKU", Cut(it[5], 16)},
                      {"Open Indexed", rt::Left(rt::LTrim(it[6]), 16)},
                      {"Tax Code", int16_t(0)},
                      {"Type Code", int16_t(0)},
                      {"Standard Sales Qty", Money::fromWhole(1)},
                      {"serial number", false},
                      {"Food Stamp", false},
                  });
}

// Each text is cut to the width given beside it; only item 9 is read as a number, which is why
// OnlyFieldNames tests that one target for customers.
void SetCustomerRow(suite::ImportRow& rs, const suite::ImportItems& it) {
    SetFields(rs, {
                      {"Customer Code", Cut(it[0], 25)}, {"Last Name", Cut(it[1], 25)},
                      {"First Name", Cut(it[2], 15)},    {"Company", Cut(it[3], 30)},
                      {"Address", Cut(it[4], 30)},       {"City", Cut(it[5], 20)},
                      {"State", Cut(it[6], 5)},          {"Postal Code", Cut(it[7], 15)},
                      {"Phone", Cut(it[8], 20)},         {"Life Sales", suite::ImportNumber(it[9])},
                      {"Auto Tax Code", false},
                  });
}

// The code is cut to 16 characters here and again in SetProductRow. The two widths must agree, or
// a longer code would be one text as the key and another in the row.
const TableRules kProducts{suite::fn::Products, "Product Code: ",
                           {"product1", "Product Code", [](const std::string& item) { return Cut(item, 16); },
                            &SetProductRow}};
// The same pairing as for products, with 25 characters here and in SetCustomerRow.
const TableRules kCustomers{suite::fn::Customer, "Customer Code: ",
                            {"customer", "Customer Code", [](const std::string& item) { return Cut(item, 25); },
                             &SetCustomerRow}};

ImportOutcome Run(IntegratorState& st, const TableRules& rules, const ImportRequest& request, files::FileTable& files,
                  int fileNo, ImportScreen& screen) {
    ImportOutcome out;
    suite::ImportCounts counts;
    std::string code;  // the current record's code, for the failure box
    std::optional<rt::RuntimeError> failure;
    bool nothingToReplace = false;
    {
        // The block ends before any message box below, so the busy cursor is gone by the time the
        // user has to answer.
        ui::Hourglass busy;
        db::Database d;
        try {
            d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(rules.database), true);
            const suite::ImportRun run{rules.table,           request.positions, request.fieldCount,
                                 request.replace,       request.skipFirstLine, st.Station.MessageTitle,
                                 &suite::KeptDoubt(st, "integrator import " + std::string(rules.table.table)),
                                 "the import into " + std::string(rules.table.table)};
            const suite::ImportEnd end = suite::ImportRecords(d, run, files, fileNo, screen, counts, code);
            failure = end.failure;
            // A cancel or a Replace without rows is a failed run but carries no error, so it
            // leaves failure empty and the error box is not shown for it.
            out.failed = end.cancelled || end.nothingToReplace;
            nothingToReplace = end.nothingToReplace;
        } catch (const rt::RuntimeError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = rt::RuntimeError(7);  // memory run out: the run's box, as any failure
        }
        // Reached after success and after either caught failure, so the file number is given up
        // even when the database could not be opened.
        Quietly([&] { d.Close(); });
        Quietly([&] { files.Close(fileNo); });
    }
    // ImportRecords updates counts as it goes, so a run stopped by an error still shows how far it
    // came.
    out.imported = counts.imported;
    out.duplicates = counts.duplicates;
    screen.ShowCounts(out.imported, out.duplicates);
    if (nothingToReplace) ui::MsgBox(suite::kNoRowToReplace, ui::vbOKOnly + ui::vbCritical, "Importing");
    if (failure) {
        out.failed = true;
        // The records already counted, plus one, give the number of the one that failed: 12
        // imported and 3 duplicates point at record 16.
        ShowRunErrorBox(failure->number(), failure->description(), rules.codeCaption, code,
                        out.imported + out.duplicates + 1);
    }
    return out;
}

}  // namespace

ImportOutcome doimportproduct(IntegratorState& st, const ImportRequest& request, files::FileTable& files, int fileNo,
                              ImportScreen& screen) {
    return Run(st, kProducts, request, files, fileNo, screen);
}

ImportOutcome doimportcustomer(IntegratorState& st, const ImportRequest& request, files::FileTable& files, int fileNo,
                               ImportScreen& screen) {
    return Run(st, kCustomers, request, files, fileNo, screen);
}

bool OnlyFieldNames(files::FileTable& files, int fileNo, const ImportRequest& request, int16_t importMode) {
    std::vector<std::string> items;
    try {
        const files::ReadAgain again(files, fileNo, files::Mode::Input, suite::kDelimitedReading);
        const int n = again.fileNo();
        while (static_cast<int>(items.size()) < request.fieldCount && !files.Eof(n)) items.push_back(files.InputText(n));
        // Fewer items than the field count means no whole record; items left over mean more than
        // one. With a field count of 5, a file of 4 items or of 6 gives false, and only exactly 5
        // go on to the name test.
        if (static_cast<int>(items.size()) < request.fieldCount || !files.Eof(n)) return false;
    } catch (const rt::RuntimeError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Open number 1 of a customer; price, cost, inventory quantity and open number 1 of a product.
    return importMode == 1 ? suite::ReadsAsFieldNames(items, request.positions, {9})
                           : suite::ReadsAsFieldNames(items, request.positions, {2, 3, 4, 9});
}

// The arrays are static, so the returned reference stays valid for the whole program. Any mode
// other than 1 gets the product captions.
const std::array<const char*, kImportTargets>& TargetLabels(int16_t importMode) {
    static const std::array<const char*, kImportTargets> products{
        "Product Code:", "Description:", "Price:", "Cost:", "Inventory Qty:",
        "SKU:", "Open Indexed:", "Vendor Code:", "Open Text 1:", "Open Number 1:"};
    static const std::array<const char*, kImportTargets> customers{
        "Customer Code", "Last Name", "First Name", "Company/Add 1", "Address Line 2",
        "City", "State", "Postal Code", "Phone", "Life Sales"};
    return importMode == 1 ? customers : products;
}

}  // namespace integrator
