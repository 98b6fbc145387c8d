// The splash window of both registers and the programs' entry point: it refuses a second register on
// the machine, then loads the sales window, whose start-up closes the splash.
#pragma once

#include <QLabel>
#include <memory>
#include <string>

#include "platform/devices/instance.h"
#include "platform/ui/form.h"
#include "register/sales/cr.h"

class imagefrm : public ui::Window {
public:
    // `lockFolder`: where the one-copy-per-station lock lives (by default the station's own folder under
    // the program folder: dev::InstanceLock::StationLockFolder).
    imagefrm(RegisterState& st, RegisterEnvironment env, std::string lockFolder = {});
    ~imagefrm() override;

    // Refuses a second copy ("Selvo POS Cash Register is already running.") and the keyboard register's
    // running beside it ("Selvo POS Cash Register is running."), shows the splash and runs the sales
    // window's start-up. True when the register is up; false when the program is to end.
    bool Form_Load();

    // The sales window once loaded.
    CR* register_window() { return cr_.get(); }

    // The name a register takes the machine's registers' lock under: "tamber" or "Selvo".
    static const char* ProgramName(RegisterBuild build);

    QLabel* Label1 = nullptr;  // "Selvo Point-of-Sale"
    QLabel* Label2 = nullptr;  // "for Windows"
    QLabel* Label3 = nullptr;  // "Selvo Cash Register"

private:
    RegisterState& st_;
    RegisterEnvironment env_;
    std::string lockFolder_;
    std::unique_ptr<dev::InstanceLock> lock_;
    std::unique_ptr<CR> cr_;
};

// The main of a register program (register/tamber.cpp, register/selvo.cpp): the program folder is the
// folder of the executable, every box is Qt's, and the splash of `build` runs the start-up on the data
// folder beside the program. Returns the program's exit code.
int RegisterMain(int argc, char** argv, RegisterBuild build);
