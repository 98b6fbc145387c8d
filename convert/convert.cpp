// convert: moves a store's data from the older product family's dBase files into the store, once, the day
// the store switches over. The user types both folders; nothing is read before Begin Conversion. It reads
// no command line.
#include "common/programshell.h"
#include "convert/convertrun.h"
#include "convert/mainform.h"
#include "store/startup.h"

int main(int argc, char** argv) {
    suite::ProgramShell shell(argc, argv, convert::kCaption, store::SetUpSuite);
    ConvertState st;
    mainform window(st, shell.ProgramFolder());
    if (!shell.Start([&] { return window.Form_Load(); })) return shell.ExitCode();
    return shell.Run();
}
