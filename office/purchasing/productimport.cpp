/*
 * Checks a delimited file and the user's column choices, then turns the file's records into
 * product1 rows. ImportRefusal judges the request and yields the field count that the later calls
 * need. FirstRecordIsHeading then supplies the heading flag that ImportFileRefusal takes.
 * importproducts hands the table description and SetImportedRow to suite::ImportRecords, and keeps
 * a failure until the database and the file are closed before showing it.
 */
#include "office/purchasing/productimport.h"

#include <new>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
    // The range is tested before the narrowing to int16_t below, so a huge typed number cannot
    // wrap into it. 1 and 99 pass, 0 and 100 are refused, and text that could not be read has left
    // `count` empty.
    if (!count || count->wholePart() < 1 || count->wholePart() > 99)
        return "The total number of fields in each import record must be between 1 and 99!";
    if (!typeChosen) return "Must identify Type of Import!";
    if (!fileOpen) return "Must open import file before importing!";
    // Written only once every check has passed, so a refusal leaves the caller's value alone.
    fieldCount = static_cast<int16_t>(count->wholePart());
    return std::nullopt;
}

std::string FieldCountDiffers(int fileFields, int16_t typed) {
    // A count that reaches kFieldCountLimit is told as "or more". rt::Str puts a space before a
    // number that is not negative, which is why the texts around it have none.
    const std::string held = fileFields >= suite::kFieldCountLimit ? rt::Str(suite::kFieldCountLimit) + " or more fields"
                                                                   : rt::Str(fileFields) + (fileFields == 1 ? " field" : " fields");
    return "The first record of the import file holds" + held + ", but the number of fields in each record is given "
           "as" + rt::Str(typed) + ".  Type the number of fields the file's records hold.  Nothing has been changed.";
}

std::optional<std::string> ImportFileRefusal(files::FileTable& files, int fileNo,
                                             const std::array<int16_t, kImportFields>& positions, int16_t fieldCount,
                                             bool replace, bool heading) {
    int16_t fields = 0;
    try {
        if (suite::IsUtf16File(files, fileNo)) return suite::kUtf16Text;
        fields = static_cast<int16_t>(suite::FirstRecordFields(files, fileNo));
    } catch (const std::bad_alloc&) {
        // Memory running out is told as runtime error 7, so the user gets the same kind of refusal
        // as for a read error.
        return suite::UnreadableImportFile(rt::RuntimeError(7));
    } catch (const rt::RuntimeError& e) {
        return suite::UnreadableImportFile(e);
    }
    if (auto refusal = suite::ImportFileRefusal(files, fileNo, fields, suite::HighestPosition(positions, fieldCount),
                                                replace, heading))
        return refusal;
    // A count of 0 is not compared, the shared checks above having let it pass. With 5 items in
    // the file's records and 6 typed, the first record would swallow the first item of the second.
    if (fields != 0 && fields != fieldCount) return FieldCountDiffers(fields, fieldCount);
    return std::nullopt;
}

bool FirstRecordIsHeading(files::FileTable& files, int fileNo, const std::array<int16_t, kImportFields>& positions,
                          int16_t fieldCount) {
    std::vector<files::InputItem> items;
    try {
        const files::ReadAgain again(files, fileNo, files::Mode::Input,
                                     suite::kDelimitedReading);
        if (files.Eof(again.fileNo())) return false;
        // The clamp to 0 matters: a negative count cast to size_t would become an enormous one.
        items = files::LineItems(files.LineInput(again.fileNo()), static_cast<size_t>(std::max<int16_t>(fieldCount, 0)),
                                 files::ItemForm::Delimited);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const rt::RuntimeError&) {
        return false;  // the file's checks refuse it
    }
    // Price, cost, inventory quantity and open number 1; a position past the file's fields feeds nothing.
    std::vector<std::string> texts;
    for (size_t i = 0; i < items.size() && static_cast<int>(i) < fieldCount; ++i)
        texts.push_back(files::ItemToText(items[i]));
    // The indexes are the targets that SetImportedRow passes through ImportNumber. A number target
    // added there belongs in this list too.
    return suite::ReadsAsFieldNames(texts, positions, {2, 3, 4, 9});
}

namespace {

// Used for the closing steps, so that a close that fails neither replaces the failure already
// caught nor keeps the next close from running.
void Silently(const std::function<void()>& step) {
    try {
        step();
    } catch (const rt::RuntimeError&) {
    }
}

// Fills one new row. `it` is indexed by import target, in the order of the request's positions,
// not by column of the file.
void SetImportedRow(suite::ImportRow& row, const suite::ImportItems& it) {
    const std::string& description = it[1];
    // A description of 40 characters gives 25 to the first field and 15 to the second. One of 60
    // loses its last 10. Only a description that fits in 25 is trimmed.
    const bool longer = rt::Len(description) > 25;
    // The last five entries do not come from the file: every imported product starts with tax and
    // type code 0, a sales quantity of 1 and both flags off.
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
    for (const auto& [name, value] : values) row.set(name, value);
}

// The key function trims an item just as SetImportedRow trims the product code, so a code is
// compared in the form in which it is stored.
const suite::ImportTable kProducts{"product1", "Product Code",
                                   [](const std::string& item) { return rt::Trim(item); }, &SetImportedRow};

}  // namespace

ProductImportOutcome importproducts(OfficeState& st, const ProductImportRequest& request, files::FileTable& files,
                                    int fileNo, ProductImportScreen& screen) {
    ProductImportOutcome out;
    suite::ImportCounts counts;
    std::string code;
    std::optional<rt::RuntimeError> failure;
    bool nothingToReplace = false;
    {
        // The inner block ends the hourglass before a message box below can open.
        ui::Hourglass busy;
        db::Database d;
        try {
            d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Products));
            const suite::ImportRun run{kProducts, request.positions, request.fieldCount, request.replace,
                                       request.skipHeading, st.Station.MessageTitle,
                                       &suite::KeptDoubt(st, "office product import"), "the import into product1"};
            const suite::ImportEnd end = suite::ImportRecords(d, run, files, fileNo, screen, counts, code);
            failure = end.failure;
            // A cancelled run, or a replace with no row to put in, counts as failed without an
            // error of its own.
            out.failed = end.cancelled || end.nothingToReplace;
            nothingToReplace = end.nothingToReplace;
        } catch (const rt::RuntimeError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = rt::RuntimeError(7);  // memory run out: the run's box, as any failure
        }
        // Both are closed whatever happened above, so neither the database nor the file is held
        // while a box waits for the user.
        Silently([&] { d.Close(); });
        Silently([&] { files.Close(fileNo); });
    }
    out.imported = counts.imported;
    out.duplicates = counts.duplicates;
    screen.ShowCounts(out.imported, out.duplicates);
    if (nothingToReplace) ui::MsgBox(suite::kNoRowToReplace, ui::vbOKOnly + ui::vbCritical, "Importing");
    if (failure) {
        out.failed = true;
        // The record named is the one after the last counted: with 10 imported and 2 duplicates
        // the box says 13.
        ui::MsgBox(failure->description() + "\rError - " + rt::Str(failure->number()) + "\r\rProduct Code: " + code +
                       "\rRecord Number: " + std::to_string(out.imported + out.duplicates + 1),
                   ui::vbOKOnly + ui::vbExclamation, "Error");
    }
    return out;
}

}  // namespace office
