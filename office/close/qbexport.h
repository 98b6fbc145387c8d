// The accounting program's import file (IIF): one general-journal transaction for every QBImport day row
// not exported before, then exactly those rows marked "E".
//
// Each block: "!TRNS,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT", "!SPL,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT", one row per
// non-zero amount in the order of the fields ("TRNS" for the first, "SPL" after: "GENERAL", the date
// text, the account, the name, the amount as Str gives it and one blank), then "ENDTRNS,,,,,"; lines end
// in CR LF. With settings cell 49 at 0 the non-cash tenders (Checks to User Defined3) are booked to Cash.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/workdoubt.h"
#include "office/core/state.h"

namespace office {

// Writes FormArgs.QBFilePath (created or emptied) from QBImport.mdb, marks the rows it read, and says how
// it went: "<path> has been created." or "No Records Written, Quickbooks Import File is Empty" (title
// "Quickbooks Import File"), "QBImport Database is Empty" for a table without rows, or "Error in QBCreate.
// Error:  <text> <number>". A row another station adds while the export runs is left for the next one.
void QBCreate(OfficeState& st);

// Marks whose save the server did not tell about (3720) are kept in doubt (QBMarksInDoubt), and the file
// is kept: the next QBCreate asks the server first. Saved, it tells that the earlier file holds those days
// and creates nothing; not saved, it tells so and writes them again.
suite::DoubtKind QBMarksInDoubt();

// The same, with `beforeMarking` run between the file written and the rows marked (the moment another
// station's close may add a row).
void QBCreate(OfficeState& st, const std::function<void()>& beforeMarking);

// The account (ACCNT) and name (NAME) of amounts 1 to 19, the user tenders' names without a final ":".
struct QBAccount {
    const char* field;
    std::string account;
    std::string name;
};
std::array<QBAccount, 19> QBAccounts(const OfficeState& st);

// A date, account or name as the file writes it: as it stands, or in quotes (a quote inside doubled) when
// it holds a comma or a quote, so that a reader of comma-delimited text takes it as one item. A line end, a
// zero byte or a character Windows-1252 has not is refused (files::kTextNotKept, naming `field`): the file's lines are
// its records.
std::string QBItem(const std::string& text, const std::string& field);

// An amount as the file writes it: "-12.5 ", " 150 ", " .25 ".
std::string QBAmountText(Money amount);

}  // namespace office
