// The label program's batch from a purchase order under the stations sweep (tests/support/sweep/sweep.h):
// while the person answers its boxes and windows, another station deletes, changes or copies a row of the
// order or of its products; the program writes nothing to the store, and goes on from what it reads.

#include "tests/labels/sweep/pellum.h"
#include "platform/ui/keys.h"

namespace labels_stations {

using labels_sweep::Lay;
using labels_sweep::Pellum;

// The 30-up sheet, its printer a PDF file; Database > Automatic Printing, connected, labels from the
// sample's purchase order 100's quantities ordered (31 labels: a sheet printed, one label handed to the
// editor); Exit.
const sweep::Flow kLabelsFromPurchaseOrder{
    .name = "LabelsFromPurchaseOrder",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) { labels_sweep::AutomaticLabels(at, person, 1); },
    .answers =
        [](sweep::Places& at, sweep::Person& person) {
            person.print(ui::PrinterChoice{"", 1, 1, (at.out / "labels.pdf").string()});
            person.type("Enter the Purchase Order Number to Select", "100");
        },
    .boxes = {"The last 1 labels were placed on the current label page."},
};

SWEEP_STATIONS(kLabelsFromPurchaseOrder);

}  // namespace labels_stations
