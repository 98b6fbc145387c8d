#include "register/sales/startup.h"

#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>

#include "common/contextids.h"
#include "common/datafolder.h"
#include "common/filenames.h"
#include "common/stationname.h"
#include "common/workdoubt.h"
#include "platform/devices/serial.h"
#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"
#include "register/accounts/rentals.h"
#include "register/core/fatal.h"
#include "register/core/journal.h"
#include "register/core/names.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/rights.h"
#include "register/core/settingsfiles.h"
#include "register/payments/cardexchange.h"
#include "register/payments/cardfolder.h"
#include "register/payments/drawers.h"
#include "register/payments/regclose.h"
#include "register/receipts/pole.h"
#include "register/receipts/printerselect.h"
#include "register/sales/salesflows.h"
#include "register/tender/recordsale.h"

namespace {

std::string HeldFileText(std::string_view file) {
    return std::string(file) + " is in use by another station and was not read.";
}

// Steps 5 to 20: a failing statement is passed over. Memory run out is not: the start stops with its box
// (the program's start tells it), never going on half read.
void Skip(const std::function<void()>& f) {
    try {
        f();
    } catch (const RegisterStop&) {
        throw;
    } catch (const std::exception& e) {
        if (rt::NumberOf(e) == rt::err::kOutOfMemory) throw;
    }
}

// Steps 1 to 20: the station's files and settings. False when the program is to end; `unload` then says
// whether the screen is unloaded first.
bool ReadStation(RegisterState& s, SalesScreen& screen, const std::string& programFolder, StationDevices& devices,
                 TouchFileHealth& touchHealth, bool& unload) {
    unload = false;
    // 1.
    s.Station.AppPath = StationProgramFolder(programFolder);
    s.Station.MessageTitle = RegisterTitle(s);
    // 2.
    screen.SetMousePointer(SalesScreen::HourglassPointer);
    // 3.
    suite::GetStationName(s.Station);
    // 4. A station file that names no printer takes the printer object's current one.
    InStationFile(s, [&devices] { return devices.Printer ? devices.Printer->Current() : prn::PrinterInfo{}; });
    // 5, 6, 7. The data folder: a station without one ends the program (the message has been shown).
    if (!suite::FindDataFolder(s)) {
        unload = true;
        return false;
    }
    // 8. The transaction numbers: a failure here ends the program (the message has been shown).
    FromDisk(s);
    // 9. The products.
    s.DialogExchange.DialogResult = 0;
    Skip([&] {
        int16_t db = DbNumber::Products;
        OPENFILE(s, db);
    });
    if (s.DialogExchange.DialogResult == DbNumber::Cancelled) {
        unload = true;
        return false;
    }
    // 10. The keyboard build keeps no touch settings: touchdef.tvy is not read.
    if (s.Build == RegisterBuild::Touch) Skip([&] { gettouchdefs(s, touchHealth); });
    // 11. The settings cells: a shared file that cannot be read ends the program.
    bool cells = true;
    Skip([&] { cells = GetSystemDefaults(s, 0); });
    if (!cells) return false;
    // 12, 13. This station's drawer totals, its row made when it has none. A row that could not be read or
    // made (its box has been shown) ends the program: the register does not sell on drawer totals it does not
    // have, and a row made later would begin the day with other figures.
    bool drawer = false;
    Skip([&] {
        int16_t db = DbNumber::Drawers;
        OPENFILE(s, db);
        if (db == DbNumber::Cancelled) return;
        s.DialogExchange.PostFailed = 0;
        DrawerSave(s, DrawerMode::Load);
        drawer = s.DialogExchange.PostFailed == 0;
    });
    if (!drawer) {
        ui::MsgBox("This station's drawer totals could not be read or made in the store, so the register does not "
                   "start.  Start it again once the store can be written.",
                   ui::vbOKOnly + ui::vbCritical, RegisterTitle(s));
        unload = true;
        return false;
    }
    // The journal entries this station laid before a stop between a recording's commit and its journal
    // index: completed where the store holds the transaction, forgotten where it does not.
    Skip([&] { ReconcileJournal(s); });
    // Work whose save the server did not tell about when the register last ran (a paid out, a close, a
    // quick inventory change, a change of customer code) is asked about now, and what became of it told:
    // not only when the same work is entered again.
    Skip([&] {
        suite::SettleKept(s, RegisterTitle(s),
                          {{"drawer totals", {}}, CloseInDoubt(s), {"quick inventory", {}}, {"customer code ", {}},
                           TurnInInDoubt(), RecordingInDoubt()});
    });
    // 14, 15.
    Skip([&] { InFontsFile(s); });
    Skip([&] {
        suite::HelpInit(s.Help, s.Station.AppPath);
        suite::HelpWindowPos(s.Help, 374, 1, 650, 1023);
    });
    // 16, 17, 18.
    screen.RestoreWindow();
    s.Station.PlatformId = 2;
    screen.SetMousePointer(SalesScreen::HourglassPointer);
    // 19.
    if (s.Settings.cell(SysDefCell::DrawerType) == 19) Skip([&] { InOpenFile(s); });
    // 20. The card program named by the settings should be running.
    const int charge = s.Settings.cell(SysDefCell::ChargeProgram);
    if (charge != 0) {
        Skip([&] { InChargeFile(s); });
        WarnCardProgramNotRunning(s);
        // A card folder others can write is refused now, as at each sale, and nothing is done in it.
        RefuseCardFolder(CardExchangeFolder(s));
        // A crash during a card exchange leaves the request, card data and all, in the card folder.
        SweepCardExchangeFiles(s);
    }
    return true;
}

// Step 43: the previous day's sales not closed. True when the register goes on.
bool EndOfDayQuestion(RegisterState& s, SalesScreen& screen) {
    const int answer = ui::MsgBox(std::string("The system indicates that the previous day's sales have not been closed/cleared.") +
                                      "  Do you wish to close the register now?" + "\r\r" +
                                      "Press Yes to Close, No to Continue, or Cancel to Exit.",
                                  ui::vbYesNoCancel + ui::vbQuestion, RegisterTitle(s));
    if (answer == ui::vbYes) {
        if (CheckAuthorization(s, AuthFunction::CloseRegister, 0) == 0) {
            // The keyboard build greys nothing around the window.
            const bool touch = s.Build == RegisterBuild::Touch;
            if (touch) screen.greykeys(1);
            screen.OpenCloseRegisters();
            if (touch) screen.greykeys(0);
            if (s.Numbering.RegisterOpen != 0 && CheckAuthorization(s, AuthFunction::BypassCloseWarning, 1) != 0)
                return false;
            return true;
        }
        return CheckAuthorization(s, AuthFunction::BypassCloseWarning, 1) == 0;
    }
    if (answer == ui::vbNo) return CheckAuthorization(s, AuthFunction::BypassCloseWarning, 1) == 0;
    return false;
}

// Steps 21 to 43, each numbered in `step` as it starts. False when the program is to end (the screen has
// been unloaded).
bool StartWindow(RegisterState& s, SalesScreen& screen, StationDevices& devices, int& step) {
    // 21.
    step = 21;
    screen.ColourWindow();
    const bool touch = s.Build == RegisterBuild::Touch;
    // 22. Only the height is tested; the keyboard build starts on any screen (its layout fits it).
    step = 22;
    s.Station.ScreenHeight = screen.ScreenHeight();
    if (touch && s.Station.ScreenHeight <= 480) {
        ui::Beep();
        ui::MsgBox("Touch screen resolution must be at least 800 by 600.", ui::vbCritical, RegisterTitle(s));
        screen.SetMousePointer(SalesScreen::DefaultPointer);
        screen.Unload();
        return false;
    }
    // 23. The product keys (touch build only); Cancel on their open goes on without them.
    step = 23;
    if (touch) {
        int16_t db = DbNumber::PKeys;
        OPENFILE(s, db);
    }
    // 24. The keyboard build lays the window out in two passes around its showing: the first without the
    // on-screen customer display, the second with it when its preference is on.
    step = 24;
    screen.LayOutWindow();
    if (!touch) {
        if (s.StationSettings.MouseToolbar != 0) screen.RestoreMouseToolbar();
        step = 27;
        screen.ShowWindow();
        step = 24;
        screen.CheckCustomerDisplay(s.StationSettings.CustomerDisplayScreen() != 0);
        screen.sizeadjust();
    }
    // 25. Store files that stayed held by another station (the cashier answered Cancel) stop the start-up:
    // the register does not sell without its taxes and store texts. A tax file there that does not read
    // whole stops it too, after its own box: its sales would carry wrong taxes.
    step = 25;
    if (!TestTaxFile(s)) throw std::runtime_error(HeldFileText(suite::fn::Tax));
    switch (InTaxFile(s)) {
    case suite::TaxFileRead::Read: break;
    case suite::TaxFileRead::Held: throw std::runtime_error(HeldFileText(suite::fn::Tax));
    case suite::TaxFileRead::Unusable: throw RegisterStop("tax.tvy does not read whole");
    }
    if (!InMiscInfo(s)) throw std::runtime_error(HeldFileText(suite::fn::Misc));
    // 26. The quantity keypad, kept for the whole run.
    step = 26;
    screen.LoadQuantityKeypad();
    // 27. The keyboard build's window is shown already: its entry box takes the focus and the pointer
    // becomes the default one.
    step = 27;
    if (touch) {
        screen.ShowWindow();
    } else {
        screen.FocusEntryBox();
        screen.SetMousePointer(SalesScreen::DefaultPointer);
    }
    // 28. The customer selection, kept for the whole run; the product lookup chooser is made at each
    // showing and the tender window at its first.
    step = 28;
    screen.LoadCustomerSelection();
    // 29.
    step = 29;
    switch (s.Settings.cell(SysDefCell::QtyDecimals)) {
    case 1: s.Station.QuantityFormat = "########0 "; break;
    case 2: s.Station.QuantityFormat = "########0.0 "; break;
    case 3: s.Station.QuantityFormat = "########0.000 "; break;
    default: s.Station.QuantityFormat = "########0.00 "; break;
    }
    // 30, 31. The totals at zero in their formats.
    s.Station.MoneyFormat = s.Settings.cell(SysDefCell::NoDollarSigns) != 0 ? "########0.00" : "$########0.00";
    const std::string zero = rt::Format(Money(), s.Station.MoneyFormat);
    screen.ShowTotals({zero, zero, zero, "(Quantity Total: " + rt::Format(Money(), s.Station.QuantityFormat) + ")"});
    // 32. The lines' amount format.
    screen.SetRowMoneyFormat(RowMoneyFormat(s));
    // 33.
    step = 33;
    screen.updateproductbox();
    screen.updatetransbox();
    // 34, 35.
    step = 34;
    SetPriceLevelNames(s.Settings);
    SetTenderNames(s.TenderState);
    // 36. The receipt heading and footer lines only: held by another station, the register goes on without
    // them (each new transaction reads them again).
    step = 36;
    // A file there that does not read whole stops the start-up after its box: the receipts would go out
    // without the store's heading.
    s.SettingsHealth.CaptionsUnread = false;
    if (!suite::InInvoiceLines(s, RegisterRetryLimits(s), false,
                               "The register does not start until it is repaired: its receipts would go out "
                               "without the store's heading and footer lines."))
        ui::MsgBox(HeldFileText(suite::fn::Captions) + "\n\nReceipts are printed without their heading and "
                                                        "footer lines until it can be read.",
                   ui::vbExclamation, RegisterTitle(s));
    else if (s.SettingsHealth.CaptionsUnread)
        throw RegisterStop("captions.tvy does not read whole");
    // 37.
    step = 37;
    if (devices.Printer) SelectPrinter(s, *devices.Printer);
    // 38. The pole display's port.
    step = 38;
    const int poleType = s.Settings.cell(SysDefCell::PoleType);
    if (poleType != 0) {
        devices.MSComm2.SetCommPort(s.Settings.cell(SysDefCell::PolePort));
        const std::string settings = PoleSettingsText(s.Settings.cell(SysDefCell::PoleSettings));
        if (!settings.empty()) devices.MSComm2.SetSettings(settings);
        devices.MSComm2.Open();
    }
    // 39. Cleared, then the idle text.
    step = 39;
    screen.ShowOnPole(PoleKind::Clear, Money());
    if (poleType == PoleType::CD5220) devices.MSComm2.Output(std::string("\x1b\x5f\x00", 3));
    screen.ShowOnPole(PoleKind::Idle, Money());
    // 40. The cash drawer's port, for the drawer methods that send on it.
    step = 40;
    const int drawerType = s.Settings.cell(SysDefCell::DrawerType);
    if (drawerType == 1 || drawerType == 2 || drawerType == 9) {
        const std::string settings = DrawerSettingsText(s.Settings.cell(SysDefCell::DrawerBaud));
        devices.MSComm1.SetCommPort(s.Settings.cell(SysDefCell::DrawerPort));
        if (!settings.empty()) devices.MSComm1.SetSettings(settings);
        devices.MSComm1.Open();
    }
    screen.CloseSplash();
    // 41.
    step = 41;
    s.Numbering.LastSequence = -1;
    // 42. The cashier signs on when the settings ask for it; the sales screen is never usable without
    // that sign-on.
    step = 42;
    if (s.Settings.cell(SysDefCell::RequireCashierId) != 0 || s.Settings.cell(SysDefCell::LockBetweenTransactions) != 0 ||
        s.Settings.AuthLevels[0] != 0) {
        // The keyboard build greys nothing around the window.
        if (touch) screen.greykeys(1);
        const bool signedOn = screen.SignOn();
        if (touch) screen.greykeys(0);
        screen.updatetransbox();
        if (!signedOn) {
            screen.Unload();
            return false;
        }
    }
    // 43.
    step = 43;
    if (s.Numbering.NdataDate != DateText(rt::Today()) && s.Numbering.RegisterOpen != 0 &&
        s.Settings.cell(SysDefCell::NoCloseWarning) == 0) {
        if (!EndOfDayQuestion(s, screen)) {
            screen.Unload();
            return false;
        }
    }
    return true;
}

}  // namespace

std::string StationProgramFolder(const std::string& programFolder) {
    std::string app = programFolder;
    if (!app.empty() && (app.back() == '\\' || app.back() == '/') && app.size() > 1) app.pop_back();
    return app;
}

std::string RowMoneyFormat(const RegisterState& st) {
    return st.Build == RegisterBuild::Keyboard && st.Station.ScreenHeight <= 480 ? "#########.00 " : "#########.00  ";
}

std::string StartUpStepName(int step) {
    switch (step) {
    case 21: return "colours of the sales screen";
    case 22: return "screen size";
    case 23: return "product keys (pkeys.mdb)";
    case 24: return "layout of the sales screen";
    case 25: return "tax and store texts";
    case 26: return "quantity keypad";
    case 27: return "showing the sales screen";
    case 28: return "customer selection";
    case 29: case 30: case 31: case 32: case 33: return "information boxes";
    case 34: case 35: return "names of price levels and tenders";
    case 36: return "invoice lines";
    case 37: return "receipt printer";
    case 38: case 39: return "pole display";
    case 40: return "cash drawer port";
    case 41: return "transaction numbers";
    case 42: return "cashier sign-on";
    case 43: return "end-of-day check";
    default: return "start-up";
    }
}

StartUpOutcome RegisterStartUp(RegisterState& s, SalesScreen& screen, const std::string& programFolder,
                               StationDevices& devices, TouchFileHealth& touchHealth) {
    try {
        bool unload = false;
        if (!ReadStation(s, screen, programFolder, devices, touchHealth, unload)) {
            screen.SetMousePointer(SalesScreen::DefaultPointer);
            if (unload) screen.Unload();
            return {};
        }
    } catch (const RegisterStop&) {
        screen.SetMousePointer(SalesScreen::DefaultPointer);
        return {};
    }
    int step = 21;
    // A step that fails: its box (a held register lock and a serial port taken have their own), then the
    // screen unloads.
    auto fail = [&](const std::string& text) {
        screen.SetMousePointer(SalesScreen::DefaultPointer);
        if (!text.empty()) ui::MsgBox(text, ui::vbCritical, RegisterTitle(s));
        screen.Unload();
        return StartUpOutcome{false, step};
    };
    auto stepFailed = [&](const std::string& why) {
        return "The register could not start: step " + std::to_string(step) + " (" + StartUpStepName(step) +
               ") failed.\n" + why;
    };
    try {
        if (!StartWindow(s, screen, devices, step)) return {};
        return {true, 0};
    } catch (const RegisterStop&) {
        return fail("");
    } catch (const rt::RuntimeError& e) {
        if (e.number() == rt::err::kPermissionDenied || e.number() == dev::serr::kCannotOpen) {
            screen.SetMousePointer(SalesScreen::DefaultPointer);
            ui::MsgBox(e.number() == rt::err::kPermissionDenied
                           ? "Selvo Cash Register, Selvo Office, or Code Name: Vixel is already running!  That program "
                             "must be terminated before this one may be started.  "
                           : std::string("It appears that both the Pole Display and Cash Drawer may have been assigned "
                                         "to the ") +
                                 "same serial port (or another application is using an assigned serial port).  " +
                                 "Correct the settings in Selvo Office's 'Equipment Setup' and then restart.",
                       ui::vbExclamation, RegisterTitle(s));
            screen.Unload();
            return {false, step};
        }
        return fail(stepFailed(rt::WithNumber(e)));
    } catch (const std::exception& e) {
        return fail(stepFailed(rt::NumberOf(e) ? rt::WithNumber(rt::RuntimeError(rt::NumberOf(e), rt::DescriptionOf(e)))
                                               : std::string(e.what())));
    }
}
