// The conversion under the stations sweep (tests/support/sweep/sweep.h): while the person reads the
// conversion's warning and its results, the registers and the office work on the same store (another
// station deletes, changes or copies a row the conversion has read by then), and the conversion keeps that
// work or tells it.
#include "tests/convert/sweep/convert.h"

namespace convert_stations {

using convert_sweep::Convert;
using convert_sweep::LayOld;

// The old products (new rows, their memo texts their descriptions) and the old sales totals (each row's
// "Current" set to the old figure whatever it held), converted in one run: Yes to the warning, the results
// read.
const sweep::Flow kProductsAndSalesTotals{
    .name = "ConvertProductsAndSalesTotals",
    .lay = [](sweep::Places& at) { LayOld(at, convert_sweep::kProducts | convert_sweep::kSales); },
    .run = [](sweep::Places& at, sweep::Person&) { Convert(at, {0, 1}); },
    .boxes = convert_sweep::kBoxes,
    // The products' count tells them converted.
    .done = {"Product Records:  3 records converted"},
    .freeText = {"old/PRODUCTS.DBT"},
    .setFields = {"sales|Current"},
};

SWEEP_STATIONS(kProductsAndSalesTotals);

}  // namespace convert_stations
