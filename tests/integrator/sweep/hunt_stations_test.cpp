// The data integrator's price update matched by SKU under the stations sweep (tests/support/sweep/sweep.h):
// while the person answers the run's boxes and windows, the office edits the same product (another station
// deletes, changes or copies a row the run has read by then); the price goes onto the product as it stands
// then, and every other change stays.
#include <QDialog>

#include "integrator/updatewin.h"
#include "tests/integrator/sweep/mervane.h"

namespace integrator_sku_stations {

using integrator_sweep::Bring;
using integrator_sweep::BroughtFile;
using integrator_sweep::Mervane;
using integrator_sweep::TypePositions;

// Price Update with "match by SKU" ticked: the notebook (1002) found by its SKU 012345678905 gets 3.89; an
// SKU no product has changes nothing.
const sweep::Flow kPriceUpdateBySku{
    .name = "PriceUpdateBySku",
    .lay =
        [](sweep::Places& at) {
            integrator_sweep::Lay(at);
            Bring(at, "update.csv", "012345678905,3.89\r\n999999999999,1.00\r\n");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person);
            if (!m.up()) return;
            person.choose("", BroughtFile(at, "update.csv"));
            person.window("costprice", [](QDialog& d) {
                auto& w = static_cast<costprice&>(d);
                w.Command1_Click(0);
                TypePositions(w.Text1, {"1", "2"}, [&](int i) { w.Text1_LostFocus(i); });
                w.Check2->setChecked(true);
                w.Command1_Click(1);
            });
            m.main->mprice_Click();
        },
    .boxes = {"BACKUP", "This update procedure will alter", "Records Updated."},
    .done = {"Records Updated."},
    .setFields = {"product1|Standard Price"},
};

SWEEP_STATIONS(kPriceUpdateBySku);

}  // namespace integrator_sku_stations
