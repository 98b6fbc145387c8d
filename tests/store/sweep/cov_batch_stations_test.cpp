// The store maker under the stations sweep (tests/support/sweep/sweep.h): makestore --sample lays the
// sample store's rows in a work folder of its own, which no station opens, and puts the store in place
// whole; the registers and the office meet it only from then on, when the person reads that it is laid.
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"
#include "store/makestorerun.h"
#include "tests/support/sweep/sweep.h"

namespace store_stations {

const sweep::Flow kMakeSample{
    .name = "MakeSample",
    .lay = [](sweep::Places&) {},
    .run =
        [](sweep::Places& at, sweep::Person&) {
            // What makestore tells on its output reaches the person as a box, the way a window's would.
            std::ostringstream out, err;
            store::RunMakestore({"--sample", at.data.string()}, out, err);
            if (!out.str().empty()) ui::MsgBox(out.str(), ui::vbOKOnly + ui::vbInformation, "makestore");
            if (!err.str().empty()) ui::MsgBox(err.str(), ui::vbOKOnly + ui::vbExclamation, "makestore");
        },
    .boxes = {"Sample store laid in"},
    .done = {"laid in"},
    // The employees' passwords are salted hashes, a salt of their own each time one is made.
    .varyingValues = {R"(\$argon2id\$[^']*)"},
};

SWEEP_STATIONS(kMakeSample);

}  // namespace store_stations
