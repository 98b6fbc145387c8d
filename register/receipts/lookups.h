// The look-ups and the centring that every receipt layout shares (the tape, tractor-fed and laser receipts,
// as text and in print): the components of a kit listed under its line, a line at list price with the
// savings it adds up to, and the column at which a text is centred.
//
//   for (const KitComponentLine& c : KitBlock(st, line)) print(c.DescriptionOne, c.Quantity);
//   Money list = ListAmount(st, line, listTotal);      // in a list-price format, for each line printed
//   if (auto s = SavingsFigures(listTotal, st.TransTotals.SaleTotal)) ... s->ListPrice, s->YouSaved
//
// The look-ups hand their results back through the scratch line kScratchLine of SaleLine, which nothing
// keeps between calls: ProductCode (the component's code, or the code SavingsLine looks up),
// DescriptionOne and Quantity (a component's, from KitLines), Price, DollarDiscount and PercentDiscount
// (the product's "List Price", "Standard Price" and "List Discount", from SavingsLine).
//
// They read DbHandles.Kits (database 2) and DbHandles.Product1 (database 1), both on the index "Product
// Code". None traps errors or shows a message: a database error (a table that is not open, a field that
// cannot be read) passes to the receipt that called, whose own error handling reports it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/money.h"
#include "register/core/state.h"

// What IsKitShown returns when the kit's components are not to be listed.
inline constexpr std::string_view kNotOneKit = "Not one";

// "" when the components of kit `code` (the code as in the transaction line) are to be listed: its row in
// Kits has "Show Kit" not 0 and the transaction is not a sales return; the table is then left on that
// row. Otherwise "Not one", and the kits table is closed. Expects the kits table open.
std::string IsKitShown(RegisterState& st, const std::string& code);

// Component `n` (1 to 16) of the kit row IsKitShown left current: true when it is to be listed, with its
// code (trimmed, in capitals), its "Description One" and its quantity per kit in the scratch line. False
// for an empty component, a code not in the product table, and a rental, payment on account or gift
// certificate; the kits table stays open so that the caller goes on with the next number. Above 16:
// false, and the kits table is closed. Expects the products table open.
bool KitLines(RegisterState& st, int16_t n);

// The list-price data of the product whose code is in the scratch line's ProductCode: "List Price" into
// Price, "Standard Price" into DollarDiscount, "List Discount" into PercentDiscount. A product no longer
// in the table (deleted since the line was rung up) reads as 0 in all three. Expects the products table
// open.
void SavingsLine(RegisterState& st);

// The 1-based column at which to start printing `text` so that it is centred on a line of `width`
// columns: half the length rounded halves to even, then width / 2 - half + 1 in single precision rounded
// halves to even. 0 or below for a text longer than the line; a print column below 1 counts as 1.
int16_t CenterColumn(std::string_view text, int16_t width);

// One component line of a kit block: what the layout prints, with the receipt's quantity mask, under the
// kit's line. The quantity is per kit, not multiplied by the line's quantity.
struct KitComponentLine {
    std::string DescriptionOne;
    Money Quantity;
};

// The components to list under line `line`, after its own text and notes. Only a product or service line
// marked as a kit has a block: the kits database is opened (OPENFILE 2, with its failure box), and the
// components are those IsKitShown and KitLines 1 to 16 give; the kits table is closed again before the
// return. Any other line: none, and nothing is opened.
std::vector<KitComponentLine> KitBlock(RegisterState& st, int line);

// The list amount of line `line` for a list-price format, rounded to cents and added to `listTotal`
// (0 at the start of the receipt). A payment on account or gift certificate lists at its amount. Another
// line lists at quantity x "List Price" when that is above its amount; otherwise, with a list discount d
// strictly between 0 and 1 (a whole percentage above 1 is taken as d / 100), at quantity x "Standard
// Price" / (1 - d) when that is above its amount; otherwise at its amount. A line whose amount is below
// 0 (a return) lists as the same line sold, with the sign turned. Looks the product up through SavingsLine.
Money ListAmount(RegisterState& st, int line, Money& listTotal);

// The savings summary of a list-price format: LIST PRICE (the list total), YOUR PRICE (the sale total)
// and YOU SAVED (their difference). Nothing when the list total does not exceed the sale total; the
// layout prints the three only when its list-price-summary option is on.
struct SavingsSummary {
    Money ListPrice;
    Money YourPrice;
    Money YouSaved;
};
std::optional<SavingsSummary> SavingsFigures(Money listTotal, Money saleTotal);
