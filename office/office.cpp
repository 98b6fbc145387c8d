// office: the back office. It finds the data folder as the registers do, logs the employee in when
// password protection is on, and serves the store's setup from its menus. It reads no command line.
#include "common/programshell.h"
#include "office/shell/main.h"
#include "store/maker.h"

int main(int argc, char** argv) {
    suite::ProgramShell shell(argc, argv, "Selvo Office", store::RegisterWithLayer);
    OfficeState st;
    st.Station.AppPath = shell.ProgramFolder();
    Main window(st);
    if (!window.Form_Load()) return 0;
    return shell.Run();
}
