// The data integrator's runs through its scratch table (working), under the stations sweep
// (tests/support/sweep/sweep.h): the count compared with the products, and the scanner's file made into
// quantities, while the office and the registers work on the same store (another station deletes, changes
// or copies a row the run has read by then); the run keeps that work or tells it.
#include "tests/integrator/sweep/mervane.h"

namespace integrator_scratch_stations {

using integrator_sweep::Bring;

// The sample store, and the file the person brings.
std::function<void(sweep::Places&)> LayWith(std::string name, std::string bytes) {
    return [name, bytes](sweep::Places& at) {
        integrator_sweep::Lay(at);
        Bring(at, name, bytes);
    };
}

// Inventory > Compare: products counted other than they stand, one not among the products; the report
// made and not looked at now.
const sweep::Flow kCompare{
    .name = "Compare",
    .lay = LayWith("count.csv", "1001,24\r\n1002,58\r\n7777,3\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { integrator_sweep::Compare(at, p, "count.csv"); },
    .answers = [](sweep::Places&, sweep::Person& p) { p.answer("Do you want to see it now?", ui::vbNo); },
    .boxes = {"BACKUP", "Your Inventory Report is available in:"},
    .done = {"Your Inventory Report is available in:"},
};

// ASCII Utility > Create Quantity Fields: one scan a unit (1001 twice).
const sweep::Flow kCreateQuantities{
    .name = "CreateQuantities",
    .lay = LayWith("scans.txt", "1001\r\n1002\r\n1001\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { integrator_sweep::Quantities(at, p, 1, "makeqty"); },
    .boxes = {"BACKUP", "counts.txt Completed."},
    .done = {"counts.txt Completed."},
};

// ASCII Utility > Combine Duplicate Records: each code's quantities added up.
const sweep::Flow kCombineQuantities{
    .name = "CombineQuantities",
    .lay = LayWith("scans.txt", "1001,2\r\n1002,5\r\n1001,3.5\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { integrator_sweep::Quantities(at, p, 2, "combnqty"); },
    .boxes = {"BACKUP", "counts.txt Completed."},
    .done = {"counts.txt Completed."},
};

SWEEP_STATIONS(kCompare, kCreateQuantities, kCombineQuantities);

}  // namespace integrator_scratch_stations
