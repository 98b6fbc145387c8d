/*
 * Maps key pages to table rows, reads one row into a KeyRow, tolerating unreadable fields, and
 * words the error box for failures on a page.
 */
#include "register/sales/keypages.h"

#include <new>

#include "common/fieldhelpers.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

// Page 0 takes 27 rows, so page 1 starts at 24 + 4 = 28, page 2 at 52 and page 24 at 580. The page
// is not checked against kLastKeyPage.
int KeyPageFirstRow(int page) { return page <= 0 ? 1 : 24 * page + 4; }

int KeyPageRowCount(int page) { return page <= 0 ? kPageKeys + kMainProductKeys : kPageKeys; }

std::optional<KeyRow> ReadKeyRow(RegisterState& st, int number) {
    db::Recordset& t = st.DbHandles.PKeys;
    try {
        t.Seek("=", {db::Variant(number)});
        if (t.NoMatch()) return std::nullopt;
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
    KeyRow row;
    // Each field on its own: a field that cannot be read leaves that part of the key as it was.
    try {
        // The label keeps its spaces, unlike the two trimmed fields below.
        row.Label = t("Key Label").textOr("");
    } catch (const rt::RuntimeError&) {
    }
    try {
        row.Icon = rt::Trim(suite::NullToText(t("icon")));
    } catch (const rt::RuntimeError&) {
    }
    try {
        row.ProductCode = rt::Trim(suite::NullToText(t("Product Code")));
    } catch (const rt::RuntimeError&) {
    }
    return row;
}

std::string KeyPageErrorText(const std::exception& e) {
    if (const auto* r = dynamic_cast<const rt::RuntimeError*>(&e))
        return r->description() + "\nError: " + std::to_string(r->number()) + " Occurred in Sub getpkeys.";
    // Running out of memory carries no number of its own, so it borrows the text of runtime error
    // 7.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return rt::RuntimeError::ErrorText(7) + "\nError: 7 Occurred in Sub getpkeys.";
    return std::string(e.what()) + "\nOccurred in Sub getpkeys.";
}
