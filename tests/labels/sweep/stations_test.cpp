// The label program's batch from a purchase order under the stations sweep (tests/support/sweep/sweep.h):
// while the person answers its boxes and windows, another station deletes, changes or copies a row of the
// order or of its products; the program writes nothing to the store, and goes on from what it reads.
#include <QApplication>

#include "labels/selvodata.h"
#include "tests/labels/sweep/pellum.h"
#include "platform/ui/keys.h"

namespace labels_stations {

using labels_sweep::Lay;
using labels_sweep::Pellum;

selvodata* Automatic() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "selvodata" && top->isVisible()) return static_cast<selvodata*>(top);
    return nullptr;
}

// The 30-up sheet, its printer a PDF file; Database > Automatic Printing, connected, labels from the
// sample's purchase order 100's quantities ordered (31 labels: a sheet printed, one label handed to the
// editor); Exit.
const sweep::Flow kLabelsFromPurchaseOrder{
    .name = "LabelsFromPurchaseOrder",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            LabelEditorWindow* w = program.choose30();
            if (!w) return;
            w->printsetup_Click();
            w->selvodb->actions().at(0)->trigger();
            selvodata* a = Automatic();
            if (!a) throw std::logic_error("Automatic Printing shows no window");
            a->Check1->setValue(1);
            ui::Click(a->SSOption1[1]);
            ui::Click(a->Command1);
            Pellum::exit(*w);
        },
    .answers =
        [](sweep::Places& at, sweep::Person& person) {
            person.print(ui::PrinterChoice{"", 1, 1, (at.out / "labels.pdf").string()});
            person.type("Enter the Purchase Order Number to Select", "100");
        },
    .boxes = {"The last 1 labels were placed on the current label page."},
};

SWEEP_STATIONS(kLabelsFromPurchaseOrder);

}  // namespace labels_stations
