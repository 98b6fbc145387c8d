// The grid window of a table under the files sweep: its export, its backup and rollback, its print into a
// PDF file, its preferences and the widths of its columns.
#include "office/dbwindow/dbmain.h"
#include "office/core/settings.h"
#include "office/dbwindow/gridprefs.h"
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

DBMain& Grid(QDialog& d) { return static_cast<DBMain&>(d); }

// The sample store with the grid's preferences as the grid window writes them when it closes: that write
// then changes nothing the export's box could be blamed for.
void LayWithGridPreferences(sweep::Places& at) {
    Lay(at);
    OfficeState st;
    st.Station.AppPath = at.program.string();
    office::GridDefaults(st.GridPrefs);
    office::OutGridDefs(st);
}

// File > Export Data of the Product 1 table (data.csv in the data folder).
const sweep::Flow kGridExport{
    .name = "GridExport",
    .lay = LayWithGridPreferences,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) { Grid(d).filearray_Click(6); });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .boxes = {"Data has been exported to"},
    .done = {"Data has been exported to"},
};

// File > Backup Database Table of the Customer table, then File > Rollback (the grid's preferences laid as
// the window writes them when it closes, as for the export).
const sweep::Flow kGridBackup{
    .name = "GridBackupAndRollback",
    .lay = LayWithGridPreferences,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                Grid(d).filearray_Click(4);
                Grid(d).filearray_Click(5);
            });
            o.choose("&File/&Open Database Table", "&Customer");
        },
    .boxes = {"Backup Successful.", "will be replaced by the one previously backed up", "Rollback Successful."},
    .done = {"Backup Successful.", "Rollback Successful."},
};

// File > Print Setup of the grid window answered with a PDF file, then File > Print.
const sweep::Flow kGridPrint{
    .name = "GridPrint",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                Grid(d).filearray_Click(0);
                Grid(d).filearray_Click(2);
            });
            o.choose("&File/&Open Database Table", "&Vendor");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.print(ui::PrinterChoice{"", 1, 1, (at.out / "grid.pdf").string()}); },
    // The printer chosen is kept for the next opening of a table, and it names the run's own folder.
    .varying = {"out/grid*.pdf", "app/posdata/printers.ini"},
};

// Preferences > Screen Preferences changed and saved, Format > Remember Column Widths ticked; the table
// opened again, a column dragged to a width of its own, and the window closed; the office ends.
const sweep::Flow kGridPreferences{
    .name = "GridPreferencesAndWidths",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("gridpref", [](QDialog& d) {
                auto& w = static_cast<gridpref&>(d);
                w.Check1->setChecked(false);  // no gridlines on the screen (the sample station shows them)
                w.Command1_Click();
            });
            person.window("DBMain", [](QDialog& d) {
                Grid(d).viewarray_Click(0);
                if (!Grid(d).formatarray[9]->isChecked()) Grid(d).formatarray[9]->trigger();
            });
            o.choose("&File/&Open Database Table", "&Product 1");
            person.window("DBMain", [](QDialog& d) {
                DBMain& g = Grid(d);
                // Where the person drags its edge to: the same width when the work is done again.
                g.TDBGrid1->setColumnWidth(1, 190);
                g.ColResize(1);
            });
            o.choose("&File/&Open Database Table", "&Product 1");
            o.exit();
        },
};

SWEEP_FILES(kGridExport, kGridBackup, kGridPrint, kGridPreferences);

}  // namespace
