// The customer address export (ExportCustomers): every row of customer (customer.mdb), in the order of
// its "Customer Code" index, as one line of nine quoted values ("Customer Code", "First Name", "Last
// Name", "Company", "Address", "City", "State", "Postal Code", "Sort Code") in IntegratorState.ExportPath,
// which is replaced. A double quote inside a value is written doubled. The database is opened for
// exclusive use and let go before a box shows; a failure keeps the lines written before it.
#pragma once

#include <cstdint>
#include <string>

#include "integrator/state.h"
#include "platform/db/dao.h"

namespace integrator {

// What the export asks of its window, expfrm.
class ExportScreen {
public:
    virtual ~ExportScreen();
    // Label13: the number of the customer being written.
    virtual void ShowRecordNumber(int32_t number) = 0;
    virtual void LetEventsRun() = 0;
};

// One line of the file for the current row, without its line end.
std::string ExportLine(const db::Recordset& customers);

// Writes the file; sets CountFailed to 0, or to -1 after a failure, whose box ("Error") has been shown.
// Returns the number of the last customer written.
int32_t ExportCustomers(IntegratorState& st, ExportScreen& screen);

// The completion message: the path, " Completed.  Total Records Exported:  " and the count.
std::string ExportCompleted(const IntegratorState& st, int32_t count);

}  // namespace integrator
