// The register's core under the files sweep: the past-transaction journal read back and marked (a void of
// the last sale), and the touch screen's settings read at start-up.
#include <fstream>

#include "register/sales/tpast.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Lay;
using register_sweep::LaySale;
using register_sweep::Station;

// A sale made before (laid), then the recall menu's "void a past transaction" given its number: the
// journal read back (its notes reconciled first), the void's mark laid and written into the index.
const sweep::Flow kVoidPast{
    .name = "VoidPast",
    .lay = LaySale,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("TPast", [](QDialog& d) {
                auto& w = static_cast<TPast&>(d);
                ui::TypeText(w.Text1, "1");
                ui::SendKey(w.Text1, ui::vbKeyReturn);
            });
            register_sweep::Recall(r, person, 5);
        },
    .boxes = {"Should current drawer totals be adjusted", "Transaction 000001 Voided"},
    .allows = register_sweep::AuditLogHistory,
};

// The touch screen's settings of an earlier session, read at start-up and written again at the end.
void LayTouchDefs(sweep::Places& at) {
    Lay(at);
    std::ofstream(at.data / "touchdef.tvy", std::ios::binary)
        << "16744576\r\n12632256\r\n8454016\r\n16777088\r\n1\r\n0\r\n0\r\n0\r\n";
}

const sweep::Flow kTouchDefs{
    .name = "TouchDefs",
    .lay = LayTouchDefs,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            r.tender(person, "4.00");
        },
    .allows = register_sweep::AuditLogHistory,
};

SWEEP_FILES(kVoidPast, kTouchDefs);
SWEEP_STATIONS(kVoidPast);

}  // namespace
