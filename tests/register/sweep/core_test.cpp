// The register's core under the files sweep: the past-transaction journal read back and marked (a void of
// the last sale), and the touch screen's settings read at start-up.
#include <fstream>

#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Lay;
using register_sweep::Station;

// A sale, then the recall menu's "void the last transaction": the journal read back (its notes
// reconciled first), the void's mark laid and written into the index.
const sweep::Flow kVoidLast{
    .name = "VoidLast",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            r.tender(person, "4.00");
            register_sweep::Recall(r, person, 4);
        },
    .boxes = {"Are you sure you want to VOID transaction:  000001", "Transaction 000001 Voided"},
    .done = {"Voided"},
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
};

SWEEP_FILES(kVoidLast, kTouchDefs);

}  // namespace
