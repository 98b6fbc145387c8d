// The customer of the transaction: loading the CurrentCustomer record, the customer's notes and the
// account balance, from customer.mdb (database 4).
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/money.h"
#include "register/core/state.h"

// Loads the record of CurrentCustomer.CustomerCode from table customer (database 4 open). A code no
// longer there drops the identification (Identified 0, code ""); the other fields keep their values.
// With settings cell 32 at 1 the balance is loaded too.
void getcustomer(RegisterState& st);

// Copies the customer's "Notes" into `notes` (putnotes writes them); a code not in the table reads
// nothing. Locked rows follow the database form of the lock-retry rule, tagged "  (getandputnotes)"; a
// failure sets DialogExchange.PostFailed to 1.
void getnotes(RegisterState& st, std::string& notes);

// The notes window's write: `notes` over the "Notes" of CurrentCustomer.CustomerCode in one transaction,
// made only while the record is there and still holds `asRead` (the notes as the window read them, Null
// read as ""), which is decided again on the row as it stands inside the transaction. A record deleted or
// notes changed at another station since the read write nothing and are told in a box naming the customer
// (NotesChangedText, NotesDeletedText). Locks follow the transaction's lock-retry form, tagged
// "  (getandputnotes)"; a failure sets DialogExchange.PostFailed to 1. Expects the customer database open.
enum class NotesWrite { Written, ChangedElsewhere, DeletedElsewhere, Failed };
NotesWrite putnotes(RegisterState& st, const std::string& asRead, const std::string& notes);
std::string NotesChangedText(const std::string& code);
std::string NotesDeletedText(const std::string& code);

// The account balance of CurrentCustomer.CustomerCode: the charges less the payments of its rows in
// table receive (0 when it has none). Opens database 4.
Money getbalance(RegisterState& st);

// The same sum read on the open customer database, as the store stands now; errors thrown (no box: it
// is also read inside a recording's transaction).
Money AccountBalance(RegisterState& st, const std::string& code);

// A row of an account taken into its balance: the charge added, the payment taken off. A balance beyond
// what an amount holds throws rt::RuntimeError 6 (overflow): run over, it would read as a small amount or
// one of the other sign.
Money AddAccountRow(Money balance, Money charge, Money payment);
