#include "integrator/exportrun.h"

#include <optional>

#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "integrator/startup.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"

namespace integrator {

ExportScreen::~ExportScreen() = default;

std::string ExportLine(const db::Recordset& customers) {
    static const char* const kFields[] = {"Customer Code", "First Name", "Last Name", "Company",  "Address",
                                          "City",          "State",      "Postal Code", "Sort Code"};
    std::string line;
    for (const char* name : kFields) {
        if (!line.empty()) line += ',';
        line += '"' + rt::Replace(rt::Trim(suite::NullToText(customers(name))), "\"", "\"\"") + '"';
    }
    return line;
}

int32_t ExportCustomers(IntegratorState& st, ExportScreen& screen) {
    int32_t record = 1;
    int32_t shown = 0;
    std::optional<rt::RuntimeError> failure;
    {
        files::FileTable t;
        db::Database d;
        db::Recordset rs;
        try {
            // Replaced whole, never written through a link planted at the name.
            t.Open(st.ExportPath, files::Mode::Output, 1, {.replaceWhole = true});
            d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Customer), true);
            rs = d.OpenRecordset("customer", db::dbOpenTable);
            rs.setIndex("Customer Code");
            rt::Pacer pacer;
            Quietly([&] { rs.MoveFirst(); });  // an empty table has no first row
            for (; !rs.Eof(); rs.MoveNext()) {
                t.Print(1, {ExportLine(rs)});
                shown = record++;
                if (pacer.Due()) {
                    screen.ShowRecordNumber(shown);
                    screen.LetEventsRun();
                }
            }
        } catch (const rt::RuntimeError& e) {
            failure = e;
        }
        // The file is put in place at its close: a close that fails is the export's failure.
        try {
            t.CloseAll();
        } catch (const rt::RuntimeError& e) {
            if (!failure) failure = e;
        }
        Quietly([&] { rs.Close(); });
        Quietly([&] { d.Close(); });
    }
    screen.ShowRecordNumber(shown);
    if (failure) {
        st.CountFailed = -1;
        ShowErrorBox(failure->number(), failure->description());
    } else {
        st.CountFailed = 0;
    }
    return shown;
}

std::string ExportCompleted(const IntegratorState& st, int32_t count) {
    return st.ExportPath + " Completed.  Total Records Exported:  " + std::to_string(count);
}

}  // namespace integrator
