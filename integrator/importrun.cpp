#include "integrator/importrun.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/writecopy.h"
#include "common/delimited.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "integrator/startup.h"

namespace integrator {

ImportScreen::~ImportScreen() = default;

namespace {

std::string Cut(std::string_view item, int length) { return rt::Left(rt::Trim(item), length); }

// One table's import: where its rows go and how the ten items become field values.
struct TableRules {
    std::string_view database;
    const char* table;
    const char* key;
    const char* codeCaption;
    // The row of a record, field by field in the order they are set; items[i] is empty when target i is
    // not fed.
    std::vector<std::pair<const char*, db::Variant>> (*row)(const std::array<std::string, kImportTargets>& items);
    std::string (*code)(const std::string& item);
};

std::vector<std::pair<const char*, db::Variant>> ProductRow(const std::array<std::string, kImportTargets>& it) {
    const std::string& description = it[1];
    const bool longer = rt::Len(description) > 25;
    return {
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
    };
}

std::vector<std::pair<const char*, db::Variant>> CustomerRow(const std::array<std::string, kImportTargets>& it) {
    return {
        {"Customer Code", Cut(it[0], 25)}, {"Last Name", Cut(it[1], 25)},  {"First Name", Cut(it[2], 15)},
        {"Company", Cut(it[3], 30)},       {"Address", Cut(it[4], 30)},    {"City", Cut(it[5], 20)},
        {"State", Cut(it[6], 5)},          {"Postal Code", Cut(it[7], 15)}, {"Phone", Cut(it[8], 20)},
        {"Life Sales", suite::ImportNumber(it[9])}, {"Auto Tax Code", false},
    };
}

const TableRules kProducts{suite::fn::Products, "product1", "Product Code", "Product Code: ",
                           &ProductRow, [](const std::string& item) { return Cut(item, 16); }};
const TableRules kCustomers{suite::fn::Customer, "customer", "Customer Code", "Customer Code: ", &CustomerRow,
                            [](const std::string& item) { return Cut(item, 25); }};

ImportOutcome Run(IntegratorState& st, const TableRules& rules, const ImportRequest& request, files::FileTable& files,
                  int fileNo, ImportScreen& screen) {
    ImportOutcome out;
    std::string code;  // the current record's code, for the failure box
    std::optional<rt::RuntimeError> failure;
    {
        ui::Hourglass busy;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d;
        db::Recordset rs;
        // Which item feeds which target: the lowest target naming a position takes its item.
        std::array<int, 100> targetOf;
        targetOf.fill(-1);
        for (int i = kImportTargets - 1; i >= 0; --i) {
            const int16_t p = request.positions[static_cast<size_t>(i)];
            if (p >= 1 && p <= 99) targetOf[static_cast<size_t>(p)] = i;
        }
        // One record of the file: a new row, or counted as a duplicate. True when it added a row.
        auto oneRecord = [&] {
            std::array<std::string, kImportTargets> items;
            code.clear();
            for (int k = 1; k <= request.fieldCount; ++k) {
                std::string item = files.InputText(fileNo);
                const int target = k <= 99 ? targetOf[static_cast<size_t>(k)] : -1;
                if (target < 0) continue;
                items[static_cast<size_t>(target)] = std::move(item);
                if (target == 0) code = rules.code(items[0]);
            }
            rs.Seek("=", {code});
            if (rs.NoMatch() && !rt::Trim(code).empty()) {
                rs.AddNew();
                for (auto& [name, value] : rules.row(items)) rs.Fields(name).setValue(value);
                rs.Update();
                ++out.imported;
                return true;
            }
            ++out.duplicates;
            return false;
        };
        std::optional<db::TableReplacement> next;
        try {
            d = ws.OpenDatabase(st.Station.DataPath + std::string(rules.database), true);
            if (request.replace) {
                // The file's rows go into a copy of the table, batch by batch, and the copy takes the
                // table's place once every row is in: until then every station works with the table as
                // it was, and a failure or a kill leaves it so.
                next.emplace(d, rules.table);
                rs = next->OpenRecordset();
                rs.setIndex(rules.key);
                if (request.skipFirstLine) (void)files.LineInput(fileNo);
                const suite::TransactionForm form = suite::TransactionForm::Tagged(
                    st.Station.MessageTitle, "", suite::OtherErrorBox::None, suite::box::kNotice);
                if (suite::WriteCopyInBatches(
                        form, [&] { return !files.Eof(fileNo); }, [&] { (void)oneRecord(); },
                        [&] {
                            screen.ShowCounts(out.imported, out.duplicates);
                            screen.LetEventsRun();
                        },
                        failure)) {
                    rs.Close();
                    next->Switch();
                } else {
                    out.failed = true;
                }
            } else {
                rs = d.OpenRecordset(rules.table, db::dbOpenTable);
                rs.setIndex(rules.key);
                ws.BeginTrans();
                if (request.skipFirstLine) (void)files.LineInput(fileNo);
                rt::Pacer pacer;
                int batch = 0;
                while (!files.Eof(fileNo)) {
                    if (oneRecord()) ++batch;
                    // A batch is committed, then the window may run its events.
                    if (batch >= kBatchRows || pacer.Due()) {
                        ws.CommitTrans();
                        batch = 0;
                        screen.ShowCounts(out.imported, out.duplicates);
                        screen.LetEventsRun();
                        ws.BeginTrans();
                    }
                }
                ws.CommitTrans();
            }
        } catch (const rt::RuntimeError& e) {
            failure = e;
            // Merge keeps the rows read before the failure; Replace keeps the table as it was.
            if (ws.InTransaction()) {
                if (request.replace) Quietly([&] { ws.Rollback(); });
                else Quietly([&] { ws.CommitTrans(); });
                if (ws.InTransaction()) Quietly([&] { ws.Rollback(); });
            }
        }
        Quietly([&] { rs.Close(); });
        next.reset();
        Quietly([&] { d.Close(); });
        Quietly([&] { files.Close(fileNo); });
    }
    screen.ShowCounts(out.imported, out.duplicates);
    if (failure) {
        out.failed = true;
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
