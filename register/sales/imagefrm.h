// The splash window of the touch register and the program's entry point: it refuses a second copy on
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
    // `lockFolder`: where the one-copy-per-machine lock lives (the machine's lock folder by default).
    imagefrm(RegisterState& st, RegisterEnvironment env, std::string lockFolder = dev::InstanceLock::LockFolder());
    ~imagefrm() override;

    // Refuses a second copy ("Selvo POS Cash Register is already running.") and the keyboard register's
    // running beside it ("Selvo POS Cash Register is running."), shows the splash and runs the sales
    // window's start-up. True when the register is up; false when the program is to end.
    bool Form_Load();

    // The sales window once loaded.
    CR* register_window() { return cr_.get(); }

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
