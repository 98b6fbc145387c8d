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
        const std::string value = rt::Trim(suite::NullToText(customers(name)));
        // A value a reader of the file could not take back (a zero byte, a character Windows-1252 has not)
        // ends the export naming it; its line ends stay inside its quotes, as delimited readers read them.
        (void)files::KeptText(value, std::string(name) + " of customer " + rt::Trim(suite::NullToText(customers("Customer Code"))),
                              files::Keeps::DelimitedItem);
        line += '"' + rt::Replace(value, "\"", "\"\"") + '"';
    }
    return line;
}

int32_t ExportCustomers(IntegratorState& st, ExportScreen& screen) {
    int32_t record = 1;
    int32_t shown = 0;
    std::optional<rt::RuntimeError> failure;
    bool fileFailed = false;
    {
        files::FileTable t;
        db::Database d;
        db::Recordset rs;
        try {
            // Replaced whole, never written through a link planted at the name; put in place at its close,
            // once every line is written: an export that fails on the way leaves what the name held.
            OutputStep([&] { t.Open(st.ExportPath, files::Mode::Output, 1, {.replaceWhole = true}); });
            d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Customer), true);
            rs = d.OpenRecordset("customer", db::dbOpenTable);
            rs.setIndex("Customer Code");
            rt::Pacer pacer;
            Quietly([&] { rs.MoveFirst(); });  // an empty table has no first row
            for (; !rs.Eof(); rs.MoveNext()) {
                const std::string line = ExportLine(rs);
                OutputStep([&] { t.Print(1, {line}); });
                shown = record++;
                if (pacer.Due()) {
                    screen.ShowRecordNumber(shown);
                    screen.LetEventsRun();
                }
            }
            OutputStep([&] { t.Close(1); });
        } catch (const OutputNotSaved& e) {
            failure = e.error;
            fileFailed = true;
        } catch (const rt::RuntimeError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = rt::RuntimeError(7);  // memory run out: the export's box, as any failure
        }
        if (t.IsOpen(1)) Quietly([&] { t.Abandon(1); });
        Quietly([&] { rs.Close(); });
        Quietly([&] { d.Close(); });
    }
    screen.ShowRecordNumber(shown);
    if (failure) {
        st.CountFailed = -1;
        ShowErrorBox(failure->number(), fileFailed ? NotSavedText(st.ExportPath, *failure) : failure->description());
    } else {
        st.CountFailed = 0;
    }
    return shown;
}

std::string ExportCompleted(const IntegratorState& st, int32_t count) {
    return st.ExportPath + " Completed.  Total Records Exported:  " + std::to_string(count);
}

}  // namespace integrator
