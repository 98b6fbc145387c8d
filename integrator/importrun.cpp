#include "integrator/importrun.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/delimited.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "integrator/batch.h"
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

// The records of the file: each one's code sought, and its row added when no row has it.
class Importing final : public suite::FileBatch<ImportOutcome> {
public:
    Importing(files::FileTable& files, int fileNo, const ImportRequest& request, const TableRules& rules,
              ImportOutcome& out, std::string& code, db::Recordset& rs, ImportScreen& screen)
        : FileBatch(files, fileNo, request.fieldCount, out), request_(request), rules_(rules), out_(out), code_(code),
          rs_(rs), screen_(screen) {
        // Which item feeds which target: the lowest target naming a position takes its item.
        targetOf_.fill(-1);
        for (int i = kImportTargets - 1; i >= 0; --i) {
            const int16_t p = request.positions[static_cast<size_t>(i)];
            if (p >= 1 && p <= 99) targetOf_[static_cast<size_t>(p)] = i;
        }
    }
    void step() override {
        std::array<std::string, kImportTargets> items;
        code_.clear();
        for (int k = 1; k <= request_.fieldCount; ++k) {
            std::string item = files_.InputText(fileNo_);
            const int target = k <= 99 ? targetOf_[static_cast<size_t>(k)] : -1;
            if (target < 0) continue;
            items[static_cast<size_t>(target)] = std::move(item);
            if (target == 0) code_ = rules_.code(items[0]);
        }
        rs_.Seek("=", {code_});
        if (rs_.NoMatch() && !rt::Trim(code_).empty()) {
            rs_.AddNew();
            for (auto& [name, value] : rules_.row(items)) rs_.Fields(name).setValue(value);
            rs_.Update();
            ++out_.imported;
        } else {
            ++out_.duplicates;
        }
    }
    void release() override { suite::DropEditQuietly(rs_); }
    bool between(bool) override {
        screen_.ShowCounts(out_.imported, out_.duplicates);
        screen_.LetEventsRun();
        return true;
    }

private:
    const ImportRequest& request_;
    const TableRules& rules_;
    ImportOutcome& out_;
    std::string& code_;
    db::Recordset& rs_;
    ImportScreen& screen_;
    std::array<int, 100> targetOf_;
};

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
        std::optional<db::TableReplacement> next;
        try {
            d = ws.OpenDatabase(st.Station.DataPath + std::string(rules.database), true);
            Importing steps(files, fileNo, request, rules, out, code, rs, screen);
            if (request.replace) {
                // The file's rows go into a copy of the table, batch by batch, and the copy takes the
                // table's place once every row is in: until then every station works with the table as
                // it was, and a failure or a kill leaves it so.
                next.emplace(d, rules.table);
                rs = next->OpenRecordset();
                rs.setIndex(rules.key);
                if (request.skipFirstLine) (void)files.LineInput(fileNo);
                const suite::BatchResult result = suite::RunBatches(suite::CopyBatchForm(st.Station.MessageTitle), steps);
                if (result.outcome == suite::BatchOutcome::Finished) {
                    rs.Close();
                    next->Switch();
                } else if (result.failure) {
                    failure = result.failure;
                } else {
                    out.failed = true;  // a lock cancelled: told
                }
            } else {
                rs = d.OpenRecordset(rules.table, db::dbOpenTable);
                rs.setIndex(rules.key);
                if (request.skipFirstLine) (void)files.LineInput(fileNo);
                // Merge: batches; the rows read before a failure stay.
                const suite::BatchResult result = suite::RunBatches(RunBatchForm(), steps);
                if (result.failure) failure = result.failure;
                else if (result.outcome == suite::BatchOutcome::Failed) out.failed = true;  // a lock cancelled
            }
        } catch (const rt::RuntimeError& e) {
            failure = e;
            Quietly([&] {
                if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            });
            if (ws.InTransaction()) Quietly([&] { ws.Rollback(); });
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
