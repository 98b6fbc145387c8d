#include "office/purchasing/productimport.h"

#include <functional>
#include <optional>
#include <utility>

#include "common/delimited.h"
#include "common/filenames.h"
#include "common/transactionbatches.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

std::optional<std::string> ImportRefusal(const std::array<int16_t, kImportFields>& positions,
                                         const std::string& fieldCountText, bool typeChosen, bool fileOpen,
                                         int16_t& fieldCount) {
    bool any = false;
    for (const int16_t p : positions) any = any || p != 0;
    if (!any) return "No import fields have been selected!";
    std::optional<Money> count;
    try {
        count = suite::ImportNumberValue(fieldCountText);
    } catch (const rt::RuntimeError&) {
        count.reset();
    }
    if (!count || count->wholePart() < 1 || count->wholePart() > 99)
        return "The total number of fields in each import record must be between 1 and 99!";
    if (!typeChosen) return "Must identify Type of Import!";
    if (!fileOpen) return "Must open import file before importing!";
    fieldCount = static_cast<int16_t>(count->wholePart());
    return std::nullopt;
}

namespace {

void Silently(const std::function<void()>& step) {
    try {
        step();
    } catch (const rt::RuntimeError&) {
    }
}

void SetImportedRow(db::Recordset& rs, const std::array<std::string, kImportFields>& it) {
    const std::string& description = it[1];
    const bool longer = rt::Len(description) > 25;
    const std::pair<const char*, db::Variant> values[] = {
        {"Product Code", rt::Trim(it[0])},
        {"Description One", longer ? rt::Left(description, 25) : rt::Trim(description)},
        {"Description Two", longer ? rt::Mid(description, 26, 25) : std::string()},
        {"Standard Price", suite::ImportNumber(it[2])},
        {"Current Cost", suite::ImportNumber(it[3])},
        {"Inventory Qty", suite::ImportNumber(it[4])},
        {"Vendor Code", rt::Trim(it[7])},
        {"Open Text 1", rt::Trim(it[8])},
        {"Open Number 1", suite::ImportNumber(it[9])},
        {"SKU", rt::Trim(it[5])},
        {"Open Indexed", rt::LTrim(it[6])},
        {"Tax Code", int16_t(0)},
        {"Type Code", int16_t(0)},
        {"Standard Sales Qty", Money::fromWhole(1)},
        {"serial number", false},
        {"Food Stamp", false},
    };
    for (const auto& [name, value] : values) rs.Fields(name).setValue(value);
}

}  // namespace

ProductImportOutcome importproducts(OfficeState& st, const ProductImportRequest& request, files::FileTable& files,
                                    int fileNo, ProductImportScreen& screen) {
    ProductImportOutcome out;
    std::string code;
    std::optional<rt::RuntimeError> failure;

    // The records of the file: each one's code sought, and its row added when no product has it.
    class Importing final : public suite::FileBatch<ProductImportOutcome> {
    public:
        Importing(files::FileTable& files, int fileNo, const ProductImportRequest& request, ProductImportOutcome& out,
                  std::string& code, db::Recordset& rs, ProductImportScreen& screen)
            : FileBatch(files, fileNo, request.fieldCount, out), request_(request), out_(out), code_(code), rs_(rs),
              screen_(screen) {
            // Which item feeds which field: the lowest box naming a position takes its item.
            fieldOf_.fill(-1);
            for (int i = kImportFields - 1; i >= 0; --i) {
                const int16_t p = request.positions[static_cast<size_t>(i)];
                if (p >= 1 && p <= 99) fieldOf_[static_cast<size_t>(p)] = i;
            }
        }
        void step() override {
            std::array<std::string, kImportFields> items;
            code_.clear();
            for (int k = 1; k <= request_.fieldCount; ++k) {
                std::string item = files_.InputText(fileNo_);
                const int field = fieldOf_[static_cast<size_t>(k)];
                if (field < 0) continue;
                items[static_cast<size_t>(field)] = std::move(item);
                if (field == 0) code_ = rt::Trim(items[0]);
            }
            rs_.Seek("=", {code_});
            if (rs_.NoMatch() && !code_.empty()) {
                rs_.AddNew();
                SetImportedRow(rs_, items);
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
        const ProductImportRequest& request_;
        ProductImportOutcome& out_;
        std::string& code_;
        db::Recordset& rs_;
        ProductImportScreen& screen_;
        std::array<int, 100> fieldOf_;
    };

    {
        ui::Hourglass busy;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database d;
        db::Recordset rs;
        std::optional<db::TableReplacement> next;
        try {
            d = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::Products));
            Importing steps(files, fileNo, request, out, code, rs, screen);
            if (request.replace) {
                // The file's rows go into a copy of product1, batch by batch, and the copy takes product1's
                // place once every row is in: until then the registers sell from product1 as it was, and a
                // failure or a kill leaves it so.
                next.emplace(d, "product1");
                rs = next->OpenRecordset();
                rs.setIndex("Product Code");
                const suite::BatchResult result =
                    suite::RunBatches(suite::CopyBatchForm(st.Station.MessageTitle), steps);
                if (result.outcome == suite::BatchOutcome::Finished) {
                    rs.Close();
                    next->Switch();
                } else if (result.failure) {
                    failure = result.failure;
                } else {
                    out.failed = true;  // a lock cancelled: told
                }
            } else {
                rs = d.OpenRecordset("product1", db::dbOpenTable);
                rs.setIndex("Product Code");
                // Merge: batches, the rows read before a failure kept.
                suite::BatchForm form;
                form.transaction = suite::TransactionForm::Tagged("Error", "", suite::OtherErrorBox::Text,
                                                                  ui::vbOKOnly + ui::vbExclamation);
                form.keepRowsBeforeAFailure = true;
                const suite::BatchResult result = suite::RunBatches(form, steps);
                if (result.failure) throw *result.failure;
                if (result.outcome == suite::BatchOutcome::Failed) out.failed = true;  // a lock cancelled: told
            }
        } catch (const rt::RuntimeError& e) {
            failure = e;
            Silently([&] {
                if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            });
        }
        Silently([&] { rs.Close(); });
        next.reset();
        Silently([&] { d.Close(); });
        Silently([&] { files.Close(fileNo); });
    }
    screen.ShowCounts(out.imported, out.duplicates);
    if (failure) {
        out.failed = true;
        ui::MsgBox(failure->description() + "\rError - " + rt::Str(failure->number()) + "\r\rProduct Code: " + code +
                       "\rRecord Number: " + std::to_string(out.imported + out.duplicates + 1),
                   ui::vbOKOnly + ui::vbExclamation, "Error");
    }
    return out;
}

}  // namespace office
