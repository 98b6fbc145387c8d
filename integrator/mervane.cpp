// mervane: the data integrator. Tests and imports product and customer text files and exports the
// customers' addresses, on the data of this machine: the posdata folder beside the program. It reads no
// command line.
#include "common/programshell.h"
#include "integrator/mainwin.h"
#include "integrator/startup.h"
#include "store/startup.h"

int main(int argc, char** argv) {
    suite::ProgramShell shell(argc, argv, integrator::kMainCaption, store::SetUpSuite);
    IntegratorState st;
    Main window(st, shell.ProgramFolder());
    if (!shell.Start([&] { return window.Form_Load(); })) return shell.ExitCode();
    return shell.Run();
}
