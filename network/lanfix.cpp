// lanfix: the network setup. Each computer of a store runs it once to say whether it holds the data
// (SERVER) or where the server's data folder is (STATION); the other programs read that from the
// station file POSDATA/Sdata.tvy under their program folder at start-up. It reads no command line.
#include "common/programshell.h"
#include "network/net1.h"
#include "network/netsetup.h"
#include "store/startup.h"

int main(int argc, char** argv) {
    suite::ProgramShell shell(argc, argv, net::kTitle, store::SetUpSuite);
    NetworkState st;
    Net1 window(st, shell.ProgramFolder());
    if (!shell.Start([&] { return window.Form_Load(); })) return shell.ExitCode();
    return shell.Run();
}
