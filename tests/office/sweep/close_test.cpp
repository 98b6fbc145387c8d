// The period closes with their archives, the accounting export and the utilities that write, under the
// files sweep.
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

// Utilities > Close Month > Archive as November: the month's totals archived, then cleared.
const sweep::Flow kCloseMonth{
    .name = "CloseMonth",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities/Close &Month", "Archive as &November");
        },
    .boxes = {"Are you sure you want to close the month?", "Monthly Sales Totals Cleared."},
    .done = {"Monthly Sales Totals Cleared."},
};

// Utilities > Close Month > Close Month Without Archiving.
const sweep::Flow kCloseMonthUnarchived{
    .name = "CloseMonthWithoutArchiving",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities/Close &Month", "&Close Month Without Archiving");
        },
    .boxes = {"Are you sure you want to close the month?", "Monthly Sales Totals Cleared."},
    .done = {"Monthly Sales Totals Cleared."},
};

// Utilities > Close Year: the year's archive at the name the person chose, then the totals cleared.
const sweep::Flow kCloseYear{
    .name = "CloseYear",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "Close &Year");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("", (at.out / "year2026.mdb").string()); },
    .boxes = {"Are you sure you want to close the year?", "the month should be closed prior to closing the Year",
              "Month and Annual Sales Totals Cleared."},
    .done = {"Month and Annual Sales Totals Cleared."},
};

// Utilities > Create QuickBooks Import File into out/qb121326.iif.
const sweep::Flow kAccountingExport{
    .name = "AccountingExport",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "Create &QuickBooks Import File");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("", (at.out / "qb121326.iif").string()); },
    .boxes = {"qb121326.iif has been created."},
    .done = {"has been created."},
};

SWEEP_FILES(kCloseMonth, kCloseMonthUnarchived, kCloseYear, kAccountingExport);
SWEEP_STATIONS(kCloseMonth, kCloseYear, kAccountingExport);
SWEEP_MEMORY(kCloseMonth, kAccountingExport);

}  // namespace
