// office: the back office. It finds the data folder as the registers do, logs the employee in when
// password protection is on, and serves the store's setup from its menus. It reads no command line.
#include "common/programshell.h"
#include "office/main/main.h"
#include "store/startup.h"

int main(int argc, char** argv) {
    suite::ProgramShell shell(argc, argv, "Selvo Office", store::SetUpSuite);
    OfficeState st;
    st.Station.AppPath = shell.ProgramFolder();
    Main window(st);
    if (!shell.Start([&] { return window.Form_Load(); })) return shell.ExitCode();
    // The menus already work during the splash's pause at the first activation: an Exit chosen then has
    // closed the window before the event loop starts, and the loop would wait on with no window.
    if (window.Ended()) return 0;
    return shell.Run();
}
