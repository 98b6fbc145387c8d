// pellum: the label program. It lays out bar-code labels and prints them; it finds its data folder as
// the network setup (lanfix, when it lies beside it) says, and keeps its own settings in
// POSDATA/kdata.tvy under its program folder. It reads no command line.
#include "common/programshell.h"
#include "labels/backdrop.h"
#include "labels/settings.h"
#include "store/startup.h"

int main(int argc, char** argv) {
    suite::ProgramShell shell(argc, argv, labels::kMessageTitle, store::SetUpSuite);
    LabelState st;
    startup backdrop(st, shell.ProgramFolder());
    if (!shell.Start([&] { return backdrop.Form_Load(); })) return shell.ExitCode();
    return shell.Run();
}
