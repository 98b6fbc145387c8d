// The sales statistics a product keeps in product1 (day, month, year, life and consignment quantity and
// amount, date of last sale, last transaction), posted once per line of a recorded transaction:
//
//   ProductSalesRecord ps;
//   getproductshort(st, st.SaleLine.ProductCode[line], ps, &notes);   // stop when PostFailed is 1
//   ChangeProductSales(st, ps, line, isReturnOrVoid);
//   putproductshort(st, ps, &notes);                                 // stop when PostFailed is 1
//   ... the commission step of the same line reads ps.CommissionCode and ps.CommissionEmployee
//
// Both work on DbHandles.Product1 (products database open on "Product Code", as the register keeps it):
// getproductshort leaves the product's record in edit mode and putproductshort saves it. A failure sets
// DialogExchange.PostFailed to 1 and drops the edit. Inside the recording's database transaction pass
// `notes`: the boxes are kept there and shown by the caller after its rollback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/money.h"
#include "register/core/dbretry.h"
#include "register/core/state.h"

// The line's product's statistics and commission rule, loaded by getproductshort.
struct ProductSalesRecord {
    Money DaySales, MonthSales, YearSales, LifeSales, ConsignmentSales;
    Money DayQty, MonthQty, YearQty, LifeQty, ConsignmentQty;
    int16_t CommissionCode = 0;      // 0 to 2; any other stored value is held as 0
    std::string CommissionEmployee;  // the product's Employee ID when CommissionCode is 2, else empty
};

// Seeks `code` in product1, opens its record for editing and loads the statistics into `ps`; sets
// CurrentProduct.KitOrCarryAlong to 1 for a kit ("K", trimmed, any case), else 0. A product no longer in
// the table shows the changed-record warning.
void getproductshort(RegisterState& st, const std::string& code, ProductSalesRecord& ps,
                     suite::PostingNotes* notes = nullptr);

// The line's change of the figures: a = Quantity × Price of SaleLine `line` (four decimals), added for a
// sale, subtracted for a return or a void; each amount is rounded to cents after the change. Life
// figures only while settings cell 18 is 0, consignment figures only while cell 35 is not 0.
void ChangeProductSales(const RegisterState& st, ProductSalesRecord& ps, int line, bool subtract);

// Writes `ps` into the record getproductshort left in edit mode and saves it. A sale also writes today's
// date into "Date of Last Sale"; a sale and a return write Numbering.NumberText into "Last Transaction";
// a void changes neither. With `stock` (StockAfterSale), the line's stock ("Inventory Qty") is written in the
// same save.
void putproductshort(RegisterState& st, const ProductSalesRecord& ps, suite::PostingNotes* notes = nullptr,
                     std::optional<Money> stock = std::nullopt);
