/*
 * Opens the product and purchase order databases and turns product rows into label text. The
 * openers keep their handles in st.LabelDb, and GetLabelProduct later seeks in that shared product
 * table, so OpenProducts has to succeed first. A found row stays the table's current one, and
 * ProductDescription and ProductPriceText read their fields from it. Runtime errors while opening
 * end in a message box and a false result; those of a look-up pass to the caller.
 */
#include "labels/labeldb.h"

#include <cmath>
#include <exception>

#include "common/damagedfile.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace labels {
namespace {

// The database's path in the layer's description is shown as it lies on this machine.
void ShowOpenError(const rt::RuntimeError& e, const std::string& path) {
    std::string description = e.description();
    if (const size_t at = description.find(path); at != std::string::npos)
        description.replace(at, path.size(), suite::ShownPath(path));
    ui::MsgBox(OpenErrorText(description, e.number()), ui::vbCritical, kOpenDatabaseError);
}

}  // namespace

// Number 3024 ends the text with "  Error:  3024" and -5 with "  Error: -5": the extra blank
// stands where a minus sign would.
std::string OpenErrorText(const std::string& description, int number) {
    return description + "  Error: " + (number >= 0 ? " " : "") + std::to_string(number);
}

std::string NullToTextRaw(const db::Variant& value) { return value.IsNull() ? std::string() : value.toText(); }

// Works on local handles and stores them only once every step has succeeded, so a failure leaves
// the earlier table and database in LabelDb.
bool OpenProducts(LabelState& st) {
    const std::string path = suite::DataFilePath(st, suite::fn::Products);
    try {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(path, false, true);
        // Seek and an index need a table-type recordset.
        db::Recordset table = d.OpenRecordset("product1", db::dbOpenTable, db::dbReadOnly);
        table.setIndex("Product Code");
        st.LabelDb.ProductTable = table;
        st.LabelDb.Products = d;
        return true;
    } catch (const rt::RuntimeError& e) {
        ShowOpenError(e, path);
        // At 0 the editor's Text1_LostFocus makes no look-ups.
        st.LabelSettings.ProductDbConnected = 0;
        return false;
    }
}

bool OpenPO(LabelState& st) {
    const std::string path = suite::DataFilePath(st, suite::fn::PO);
    try {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(path, false, true);
        db::Recordset rows;
        if (!st.LabelDb.PONumber.empty()) {
            // The number is bound, never joined into the text; text compares ignore case.
            rows = d.OpenRecordset("SELECT * FROM [PO] WHERE [PO Number] = ?", {st.LabelDb.PONumber},
                                   db::dbOpenSnapshot);
        } else {
            rows = d.OpenRecordset("po", db::dbOpenTable, db::dbReadOnly);
            // The index gives the whole table its order; the query above names no order.
            rows.setIndex("PO Number");
        }
        st.LabelDb.PORecordset = rows;
        st.LabelDb.PODatabase = d;
        return true;
    } catch (const rt::RuntimeError& e) {
        ShowOpenError(e, path);
        return false;
    }
}

std::string ProductDescription(const db::Recordset& product) {
    return rt::Trim(NullToTextRaw(product.Fields("Description One").Value()));
}

std::string ProductPriceText(const LabelState& st, const db::Recordset& product) {
    return rt::Format(suite::NullToZero(product.Fields("Standard Price").Value()).toMoney(), st.PriceFormat);
}

int POLabelCount(const db::Variant& quantity) {
    const Money q = suite::NullToZero(quantity).toMoney();
    // The range is tested before the rounding: 5000.0001 gives 0, while 2.5 gives 2 and 3.5 gives
    // 4.
    if (q < Money() || q > Money::fromWhole(5000)) return 0;
    // A count of ten-thousandths is exact in a double, and nearbyint rounds a half to the even number.
    return static_cast<int>(std::nearbyint(q.toDouble()));
}

void GetLabelProduct(LabelState& st, std::string& code) {
    db::Recordset& t = st.LabelDb.ProductTable;
    t.Seek("=", {code});
    if (t.NoMatch()) {
        code = kNotFound;
        st.LabelDb.LabelSecondLine.clear();
        return;
    }
    const int16_t mode = st.LabelSettings.ContentMode;
    if (mode == 3) {
        code.clear();
        return;
    }
    // A mode outside 0 to 3 leaves the code itself as the label's line.
    if (mode < 0 || mode > 3) return;
    const std::string description = ProductDescription(t);
    const std::string priceText = ProductPriceText(st, t);
    // With the texts "5.00" and "BOLT", mode 0 gives "5.00     BOLT", mode 1 "BOLT" and mode 2
    // "5.00".
    if (st.PrintMedia == 1) {
        // One line on the 30-up sheet.
        code = mode == 0 ? priceText + "     " + description : mode == 1 ? description : priceText;
        return;
    }
    // Other media split the texts: mode 0 fills both lines, mode 1 leaves the second empty, mode 2
    // the first.
    code = mode == 2 ? std::string() : description;
    st.LabelDb.LabelSecondLine = mode == 1 ? std::string() : priceText;
}

}  // namespace labels
