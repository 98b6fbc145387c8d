// The label program's batch from the products' "Bar Code Labels" counts under the stations sweep
// (tests/support/sweep/sweep.h): while the person answers its boxes and windows, another station deletes,
// changes or copies a product row; the program writes nothing to the store and goes on from what it reads.

#include "platform/ui/keys.h"
#include "tests/labels/sweep/pellum.h"

namespace labels_product_stations {

using labels_sweep::Lay;
using labels_sweep::Pellum;

// The 30-up sheet, its printer a PDF file; Database > Automatic Printing, connected, labels from the
// products' Bar Code Labels counts (the sample's 7 labels, placed on the label page); Exit.
const sweep::Flow kLabelsFromProducts{
    .name = "LabelsFromProducts",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) { labels_sweep::AutomaticLabels(at, person, 3); },
    .answers =
        [](sweep::Places& at, sweep::Person& person) {
            person.print(ui::PrinterChoice{"", 1, 1, (at.out / "labels.pdf").string()});
        },
    .boxes = {"The last 7 labels were placed on the current label page."},
};

SWEEP_STATIONS(kLabelsFromProducts);

}  // namespace labels_product_stations
