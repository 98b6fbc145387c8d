// The customer manager's record operations: opening its own connection to customer.mdb, reading the
// record of CurrentCustomer.CustomerCode into the window's boxes, writing the boxes back (edit, or add
// when the code is not stored), checking a changed code, taking over the credit limit, and the two ways
// out (identify, release). Free of any window: the touch window (cstmrmngr.h) and a keyboard form hand
// their boxes in as CustomerBoxes and put the results back on screen.
//
//   CustomerRecord rec(st);
//   st.DialogExchange.PostFailed = 0;
//   if (rec.opencustomer()) rec.getcustrecs(boxes, history);
//   ...
//   if (!rec.IdentifyCustomer(boxes)) closeWindow();   // rollbackexit has run
//
// A failure is reported by its own box and by DialogExchange.PostFailed = 1; the callers then run
// rollbackexit. Message boxes carry the register's title (RegisterTitle).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "common/dbretry.h"
#include "platform/db/dao.h"
#include "register/core/state.h"

// What the window shows of one customer, box by box.
struct CustomerBoxes {
    std::string Code;        // Text1
    std::string LastName;    // Text2
    std::string FirstName;   // Text25
    std::string Company;     // Text3
    std::string Address;     // Text4
    std::string City;        // Text5
    std::string State;       // Text6
    std::string PostalCode;  // Text7
    std::string Phone;       // Text8
    std::string Message;     // Text9
    std::string TaxNumber;   // Text10
    std::string OpenText1;   // Text11
    std::string OpenText2;   // Text12
    std::string SortCode;    // Text15
    bool AutoTax = false;    // SSCheck1
    int TaxPosition = 9;     // Combo2: the tax code 0 to 8, 9 "Not Applicable", -1 no selection
    int PricePosition = 0;   // Combo1: 0 "S", 1 to 5 "A" to "E"
    std::string CreditText;  // Text18
};

// The six history lines (Label9(0) to (5)); line 0 reads "No History" for a customer not stored.
using CustomerHistory = std::array<std::string, 6>;

// The entry limit of a box, by its number (1 to 12, 15, 18, 25); 0 for a number without one.
int CustomerEntryLimit(int box);
// The first `limit` characters of a text (characters, not bytes).
std::string CutToLimit(const std::string& text, int limit);

// The list position of a stored price code: "A" to "E" in either case give 1 to 5, anything else 0.
int PricePositionOf(const std::string& stored);
// The price code written for a list position: "S" for 0, "A" to "E" for 1 to 5.
std::string PriceCodeOf(int position);

class CustomerRecord {
public:
    explicit CustomerRecord(RegisterState& st);

    // Opens the connection and the table "customer" on its index "Customer Code". A failing step shows
    // its box with Retry (the step again) and Cancel (DialogExchange.PostFailed = 1, false).
    bool opencustomer();
    // Reads the record of CurrentCustomer.CustomerCode: fills the boxes and the history lines and sets
    // NewCustomer (-1 when it is not stored; nothing is filled then). A database error in the seek or the
    // read is reported ("  (getcustrecs)" after the lock retries) and leaves PostFailed at 1: false.
    bool getcustrecs(CustomerBoxes& boxes, CustomerHistory& history);
    // Writes the boxes into the record of CurrentCustomer.CustomerCode, or adds one; then
    // CurrentCustomer.CustomerCode is the code written. Onto a record that getcustrecs read (or this
    // object wrote) only the fields whose value differs from what was stored then are written, over the
    // record as it stands now: another station's change to a field the cashier left alone stays. A tax-code list on "Not Applicable" or on nothing
    // clears AutoTax first. An empty code is refused with a box and nothing is written. A new code (letter
    // case aside) moves every row that carries the old one with the record, in one database transaction;
    // its boxes come after the rollback, and Retry after a lock writes it all again. False (PostFailed 1)
    // when nothing was written.
    bool updatecust(CustomerBoxes& boxes);

    enum class CodeCheck {
        Unchanged,  // the same code (letter case aside): nothing asked
        Restored,   // refused or answered No: boxes.Code holds the previous code again; focus to the code box
        Rekeyed,    // answered Yes: the record is stored under the new code
        Failed,     // a database step failed: the caller runs rollbackexit
    };
    // Checks the code box after it was left: cut to 25 characters, required, not another customer's code,
    // confirmed, then written at once.
    CodeCheck checkcode(CustomerBoxes& boxes);
    // The credit limit box left: a box left as it shows CreditHeld keeps it as it is (not as rounded for
    // the box); an amount in any form a window shows one (suite::ShownAmountOf) becomes CreditHeld and is
    // shown in the money format; any other text is refused with a box ("\"<typed>\" is not an amount, so
    // the credit limit stays <shown>.") and the box shows CreditHeld again (never 0). CreditHeld becomes
    // CurrentCustomer.CreditLimit.
    void leavecredit(std::string& creditText);
    // The credit limit a box's text gives, as leavecredit reads it (CreditHeld for a text it refuses).
    Money creditOf(const std::string& creditText) const;

    // The customer is no longer identified (the other members keep their values); lines that carried the
    // customer's tax code get their products' codes back. The caller closes the window.
    void rollbackexit();
    // OK after the leave checks: writes the record and hands the customer to the transaction. False when
    // the write failed; rollbackexit has run then.
    bool IdentifyCustomer(CustomerBoxes& boxes);
    // Cancel: writes the boxes as they stand and releases the customer (code and names emptied), also
    // when the write failed.
    void ReleaseCustomer(CustomerBoxes& boxes);

    int16_t NewCustomer = 0;   // -1 when getcustrecs found no record
    // The credit limit the box holds: the stored one as read by getcustrecs, the store's usual one for a
    // new customer, or the one last typed.
    Money CreditHeld;
    int16_t EntryAutoTax = 0;  // CurrentCustomer.AutoTaxCode when the window loaded
    db::Database CustomerDb;
    db::Recordset CustomerTable;

private:
    // The record's write under the rule of updatecust (boxes kept in `notes` when given). False when it
    // failed.
    bool writecust(CustomerBoxes& b, const std::string& oldCode, const std::string& newCode,
                   suite::PostingNotes* notes);
    // Puts the new code on every row of the other tables that carries the old one. False when it failed.
    bool movecode(const std::string& oldCode, const std::string& newCode, suite::PostingNotes& notes);
    void closeTable();
    void release();

    RegisterState& st_;
    // The record's fields as they were stored when read or last written here, by field name; empty for a
    // record never read (every field is then written).
    std::map<std::string, db::Variant, std::less<>> stored_;
    std::map<std::string, db::Variant, std::less<>> pending_;  // what the last write that held wrote
};
