// The rows of the look-up list `LookUp` in its five modes, read a page at a time, and its Delete
// Transaction. No window here: the list (lookup.h) shows what these read.
//
//   LookupRows rows(st, st.DialogExchange.LookupMode, st.DialogExchange.LookupResult);   // throws
//   list.setSource(&rows);                  // ui::BoundList reads rows.Page(...) as rows come into view
//   LookupBoxes b = rows.Boxes(list.BoundText());   // the five boxes of the selected row
//
// Modes: -1 customers by code, -2 by last name, 1 by company (those whose field begins with the search
// text, case ignored, null fields left out), -7 gift certificates not redeemed, -8 open transactions.
// The search text is bound, never put into the SQL.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/ui/boundsource.h"
#include "register/core/state.h"

// What a mode lists.
struct LookupModeForm {
    int16_t Mode;
    const char* Caption;    // the window's caption
    std::string_view File;  // in the data folder
    const char* Table;
    const char* ListField;  // shown
    const char* KeyField;   // handed back; the list's order is the list field, then the key
    std::array<const char*, 5> BoxFields;    // nullptr: box hidden
    std::array<const char*, 5> BoxCaptions;  // box 4 of the customer modes: MiscText.OpenText1Caption
};
// The form of a mode (its captions, table and fields); an unknown mode is taken as the customer-code mode.
const LookupModeForm& LookupFormOf(int16_t mode);
bool IsCustomerLookup(int16_t mode);

using LookupBoxes = std::array<std::string, 5>;
// Every field of a row as the list read it, by name.
using ShownFields = std::vector<std::pair<std::string, db::Variant>>;

class LookupRows : public ui::BoundSource {
public:
    // Opens the mode's database (database errors thrown).
    LookupRows(RegisterState& st, int16_t mode, std::string searchText);

    std::vector<ui::BoundRow> Page(const ui::BoundRow* after, int count) override;
    std::vector<ui::BoundRow> Before(const ui::BoundRow* before, int count) override;
    std::vector<ui::BoundRow> From(const std::string& shown, int count) override;
    // The five boxes of the row whose key is `key` (by value, bound); nullopt when there is none. The
    // gift certificates' face value comes in the station's money format.
    std::optional<LookupBoxes> Boxes(const std::string& key);
    // The row of `key` as the last Boxes read it, every field; nullopt when that read was of another key
    // or found nothing.
    std::optional<ShownFields> Shown(const std::string& key) const;
    const LookupModeForm& form() const { return form_; }

private:
    std::vector<ui::BoundRow> Read(const ui::BoundRow* edge, const std::string* from, bool backwards, int count);
    RegisterState& st_;
    const LookupModeForm& form_;
    std::string search_;
    db::Database db_;
    std::string shownKey_;
    std::optional<ShownFields> shown_;
};

// The bounds of a case-ignoring prefix match on a NOCASE text index: a text begins with `prefix` exactly
// when it is at or after the first and before the second.
std::pair<std::string, std::string> PrefixBounds(const std::string& prefix);

// Delete Transaction of the open-transaction mode for `key`, whose row the list showed as `shown`: asks
// "Are you sure you want to close/delete tranaction: <key>" (Yes, No, Cancel); on Yes deletes the OpenTran
// row of that number (a row already gone counts as deleted) and logs it " (Open/Close)", in one database
// transaction. Inside it the row is compared with `shown`, and the transaction's place in the journal with
// the place read before the question: one that another station changed since the list read it is kept, and
// told ("Open transaction <key> was changed at another station.  It was not deleted."), as is one another
// station stored again meanwhile (putWO). Stops at the first failed step (its own box has been shown);
// Numbering.NumberText is always put back. True when the row is gone and logged.
bool DeleteOpenTransaction(RegisterState& st, const std::string& key, const ShownFields& shown);
