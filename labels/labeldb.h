// The label program's access to the products and purchase orders of the data folder. Both databases
// are opened shared and read-only, and stay open until the next open replaces them: an open products
// database keeps the data integrator's exclusive runs out meanwhile, as any station's open does.
//
//   if (OpenProducts(st)) {                       // "Open Database Error" and the connection off if not
//       std::string line = code;
//       GetLabelProduct(st, line);                // "did not find", or the label's first line
//   }
#pragma once

#include <string>

#include "labels/state.h"
#include "platform/db/variant.h"

namespace labels {

inline constexpr const char* kOpenDatabaseError = "Open Database Error";
inline constexpr const char* kNotFound = "did not find";

// Opens products.mdb of the data folder and its table product1 on the index "Product Code" into
// LabelDb. On any failure: the error's description, "  Error: " and its number (a blank before a
// number that is not negative) titled "Open Database Error", ProductDbConnected 0, and false.
bool OpenProducts(LabelState& st);

// Opens PO.mdb of the data folder: the rows of LabelDb.PONumber (compared ignoring case; empty for every
// row, in "PO Number" order) into LabelDb.PORecordset. On a failure the same message as OpenProducts
// and false; the caller closes its window.
bool OpenPO(LabelState& st);

// The labels a row asks for, from a purchase order's "Quantity Ordered" or "Quantity Received" or a
// product's "Bar Code Labels": a value below 0 or above 5000 (or Null) counts as 0, any other is rounded
// to a whole number, a half to the even one.
int POLabelCount(const db::Variant& quantity);

// Looks `code` up in product1 (exactly as given) and leaves in it the label's first line; may set
// LabelDb.LabelSecondLine. A code not found gives "did not find" and an empty second line. Expects
// OpenProducts to have succeeded.
void GetLabelProduct(LabelState& st, std::string& code);

// The current product's texts for a label: "Description One" with its blanks trimmed, and "Standard
// Price" (Null as 0) formatted with LabelState.PriceFormat.
std::string ProductDescription(const db::Recordset& product);
std::string ProductPriceText(const LabelState& st, const db::Recordset& product);

// A text field's value: "" for Null, else the value's text as it is, blanks kept.
std::string NullToTextRaw(const db::Variant& value);

// The openers' message for an error: its description, "  Error: " and the number with its leading blank.
std::string OpenErrorText(const std::string& description, int number);

}  // namespace labels
