// The register's start-up as a procedure on the state and the sales screen: the numbered steps from the
// program folder to the end-of-day check. The sales window's Form_Load makes the station's devices (ports
// for the program folder, the printer object) and forwards here; the windows the steps open (the sales
// window itself, the splash, the sign-on) are the screen's.
//
//   const StartUpOutcome up = RegisterStartUp(st, screen, programFolder, devices, touchHealth);
//   if (!up.Up) return;    // the program ends; what it told the cashier has been shown
#pragma once

#include <string>

#include "register/core/salesscreen.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/sales/touchdefs.h"

struct StartUpOutcome {
    // The register is up and waits for the first entry; false: the program is to end (the screen has
    // been unloaded where the sequence says so).
    bool Up = false;
    // The step from 21 on that stopped it (0 when none did).
    int FailedStep = 0;
};

// The program folder as the station keeps it: without one trailing separator.
std::string StationProgramFolder(const std::string& programFolder);

// The format of the lines' amounts (CR.RowMoneyFormat): "#########.00  " with two trailing blanks; in the
// keyboard build on a screen 480 pixels high or less (Station.ScreenHeight) "#########.00 " with one.
std::string RowMoneyFormat(const RegisterState& st);

// The name the start-up's failure box gives a step from 21 on ("quantity keypad" for step 26).
std::string StartUpStepName(int step);

// Steps 1 to 43: the station's files and settings (a failing read from step 5 to 20 passed over, the data
// folder, the numbering file, the products and the shared settings ending the program), the sales screen
// laid out and shown, the formats, names and receipt lines, the printer, the pole display's and the cash
// drawer's ports, the cashier's sign-on where the settings ask for it, and the question about a day not
// closed. A step from 21 on that fails is named in a box (a held register lock and a serial port taken
// have their own) and the screen unloads. The keyboard build (st.Build) reads no touch settings, opens
// no product keys, starts on a screen of any size, shows its window before the tax and store texts (laid
// out once before and once after it shows) and greys nothing around the sign-on and the close of the
// registers.
StartUpOutcome RegisterStartUp(RegisterState& st, SalesScreen& screen, const std::string& programFolder,
                               StationDevices& devices, TouchFileHealth& touchHealth);
