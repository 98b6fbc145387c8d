// The register's flows under the files sweep (tests/support/sweep/sweep.h): each write, sync, rename and
// close failed in turn with a full disk and a failing one, each read served an odd file.
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Lay;
using register_sweep::Station;

const sweep::Flow kSale{
    .name = "Sale",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            r.tender(person, "4.00");
        },
    .allows = register_sweep::AuditLogHistory,
};

SWEEP_FILES(kSale);
SWEEP_STATIONS(kSale);
SWEEP_MEMORY(register_sweep::UnderMemory(kSale));

}  // namespace
