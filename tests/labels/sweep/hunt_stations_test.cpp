// The label program's batch from the products' "Bar Code Labels" counts under the stations sweep
// (tests/support/sweep/sweep.h): while the person answers its boxes and windows, another station deletes,
// changes or copies a product row; the program writes nothing to the store and goes on from what it reads.
#include <QApplication>

#include "labels/selvodata.h"
#include "platform/ui/keys.h"
#include "tests/labels/sweep/pellum.h"

namespace labels_product_stations {

using labels_sweep::Lay;
using labels_sweep::Pellum;

selvodata* AutomaticWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "selvodata" && top->isVisible()) return static_cast<selvodata*>(top);
    return nullptr;
}

// The 30-up sheet, its printer a PDF file; Database > Automatic Printing, connected, labels from the
// products' Bar Code Labels counts (the sample's 7 labels, placed on the label page); Exit.
const sweep::Flow kLabelsFromProducts{
    .name = "LabelsFromProducts",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Pellum program(at, person);
            LabelEditorWindow* w = program.choose30();
            if (!w) return;
            w->printsetup_Click();
            w->selvodb->actions().at(0)->trigger();
            selvodata* a = AutomaticWindow();
            if (!a) throw std::logic_error("Automatic Printing shows no window");
            a->Check1->setValue(1);
            ui::Click(a->SSOption1[3]);
            ui::Click(a->Command1);
            Pellum::exit(*w);
        },
    .answers =
        [](sweep::Places& at, sweep::Person& person) {
            person.print(ui::PrinterChoice{"", 1, 1, (at.out / "labels.pdf").string()});
        },
    .boxes = {"The last 7 labels were placed on the current label page."},
};

SWEEP_STATIONS(kLabelsFromProducts);

}  // namespace labels_product_stations
