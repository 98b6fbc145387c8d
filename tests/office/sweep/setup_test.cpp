// The office on a station with its own device file (POSDATA/platform.ini, the ports and printers of
// the machine), under the files sweep: the office's printer is made from it when the first report prints.
#include "tests/office/sweep/office.h"
#include "tests/support/support.h"

namespace {

using office_sweep::Lay;

// The station's device file names its ports, and the Print Setup of an earlier run kept "Print to File
// (PDF)" into out/kept.pdf: the master sales report goes there, the printer made with the file's map.
const sweep::Flow kDeviceFile{
    .name = "MasterSalesReportWithDeviceFile",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            testsupport::WriteBytes((at.data / "platform.ini").string(),
                                    "# this machine's ports\n[ports]\nCOM1 = /dev/ttyS0\nLPT1 = /dev/lp0\n");
            office_sweep::KeepPdfChoice(at);
        },
    .run = office_sweep::PrintMasterSalesReport,
    // The kept choice names the run's own folder.
    .varying = {"out/kept*.pdf", "app/posdata/printers.ini"},
};

SWEEP_FILES(kDeviceFile);

}  // namespace
