#include "register/sales/cr.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>

#include "common/contextids.h"
#include "common/datafolder.h"
#include "common/filenames.h"
#include "common/posboth.h"
#include "common/stationname.h"
#include "platform/devices/devicemap.h"
#include "platform/files/folders.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "register/core/fatal.h"
#include "register/core/names.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/rights.h"
#include "register/core/settingsfiles.h"
#include "register/core/signon.h"
#include "register/payments/drawers.h"
#include "register/receipts/pole.h"
#include "register/receipts/printerselect.h"
#include "register/sales/crqty.h"
#include "register/sales/keypages.h"
#include "register/sales/saleslayout.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }


QLabel* MakeLabel(QWidget* parent, const std::string& text, int left, int top, int width, int height,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(Q(text), parent);
    l->setAlignment(align);
    ui::Move(*l, left, top, width, height);
    return l;
}

std::string HeldFileText(std::string_view file) {
    return std::string(file) + " is in use by another station and was not read.";
}

}  // namespace

std::string StartUpStepName(int step) {
    switch (step) {
    case 21: return "colours of the sales screen";
    case 22: return "screen size";
    case 23: return "product keys (pkeys.mdb)";
    case 24: return "layout of the sales screen";
    case 25: return "tax and store texts";
    case 26: return "quantity keypad";
    case 27: return "showing the sales screen";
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

std::string SalesWindowCaption(rt::Date day) {
    return "Selvo\u00ae POS Cash Register    (" + rt::Format(day, "d mmm yyyy") + ")";
}

CR::CR(RegisterState& st, RegisterEnvironment env, QWidget* parent)
    : ui::MainWindow(parent), st_(st), env_(std::move(env)), layout_(MakeSalesLayout(st)) {
    setObjectName("CR");
    devices_ = std::make_unique<StationDevices>();
    build();
}

CR::~CR() = default;

// ---- the window's controls -----------------------------------------------------------------------------

void CR::build() {
    Body = new QWidget(this);
    setCentralWidget(Body);
    ui::Resize(*this, 12000, 8600);

    // The entry box and the banner beside it.
    Text1 = new QLineEdit(Body);
    Text1->setObjectName("Text1");
    QFont big = Text1->font();
    big.setPointSize(14);
    Text1->setFont(big);
    ui::Move(*Text1, 160, 690, 4200, 420);
    Image2 = new QLabel(Body);
    ui::Move(*Image2, 4440, 690, 420, 420);
    Image2->hide();
    Label25 = MakeLabel(Body, "", 4920, 690, 5000, 420);
    QFont bannerFont = Label25->font();
    bannerFont.setPointSize(12);
    bannerFont.setBold(true);
    Label25->setFont(bannerFont);
    Image1 = new QLabel(Body);
    ui::Move(*Image1, 10000, 690, 420, 420);
    Image1->hide();

    ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };
    ui::On(Text1).KeyDown = [this](int& KeyCode, int Shift) { Text1_KeyDown(KeyCode, Shift); };
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    Text1->installEventFilter(this);

    Grid1 = new ui::TextGrid(Body);
    Grid1->setObjectName("Grid1");
    Grid1->setCols(6);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Line rows are as low as the layout makes them (about 15 pixels with a keypad shown).
    QFont gridFont = Grid1->font();
    gridFont.setPointSize(8);
    Grid1->setFont(gridFont);
    Grid1->verticalHeader()->setMinimumSectionSize(1);
    Grid1->setFocusPolicy(Qt::NoFocus);
    Grid1->Click = [this] { Grid1_Click(); };

    // The line box, the transaction box and the totals.
    SSFrame1 = new ui::Frame3D("", Body);
    SSFrame2 = new ui::Frame3D("", Body);
    SSFrame3 = new ui::Frame3D("", Body);
    const int labelW = 1300, valueW = 1900, rowH = 240;
    auto fixed = [&](ui::Frame3D* f, const char* text, int row) {
        return MakeLabel(f, text, 90, 120 + row * rowH, labelW, rowH);
    };
    auto value = [&](ui::Frame3D* f, int row) { return MakeLabel(f, "", 90 + labelW, 120 + row * rowH, valueW, rowH); };
    Label10 = fixed(SSFrame1, "Price:", 0);
    Label15 = value(SSFrame1, 0);
    Label11 = fixed(SSFrame1, "Tax Code:", 1);
    Label17 = value(SSFrame1, 1);
    Label12 = fixed(SSFrame1, "Unit:", 2);
    Label18 = value(SSFrame1, 2);
    Label13 = fixed(SSFrame1, "Layaway:", 3);
    Label19 = value(SSFrame1, 3);
    Label14 = fixed(SSFrame1, "Discount:", 4);
    Label20 = value(SSFrame1, 4);
    Label26 = MakeLabel(SSFrame1, "", 2700, 120, 500, rowH);

    Label16 = MakeLabel(SSFrame2, "Last Transaction #: ", 90, 120, 1900, rowH);
    Label1 = MakeLabel(SSFrame2, "", 2000, 120, 1300, rowH);
    Label8 = fixed(SSFrame2, "Cstmr:", 1);
    Label21 = value(SSFrame2, 1);
    Label9 = fixed(SSFrame2, "Discount:", 2);
    Label22 = value(SSFrame2, 2);
    Label24 = fixed(SSFrame2, "Tax:", 3);
    Label23 = value(SSFrame2, 3);

    // The totals frame is narrower than the other two: its amounts end inside it.
    const int amountW = kTotalsFrameWidth - 2 * 90 - labelW;
    Label3 = fixed(SSFrame3, "Subtotal:", 0);
    Label2 = MakeLabel(SSFrame3, "", 90 + labelW, 120, amountW, rowH, Qt::AlignRight | Qt::AlignVCenter);
    Label4 = fixed(SSFrame3, "Tax:", 1);
    Label6 = MakeLabel(SSFrame3, "", 90 + labelW, 120 + rowH, amountW, rowH, Qt::AlignRight | Qt::AlignVCenter);
    Label5 = fixed(SSFrame3, "Total:", 2);
    label7 = MakeLabel(SSFrame3, "", 90 + labelW, 120 + 2 * rowH, amountW, rowH, Qt::AlignRight | Qt::AlignVCenter);
    QFont totalFont = label7->font();
    totalFont.setBold(true);
    label7->setFont(totalFont);
    Label5->setFont(totalFont);
    Label30 = MakeLabel(SSFrame3, "", 90, 120 + 4 * rowH, labelW + amountW, rowH, Qt::AlignRight | Qt::AlignVCenter);
    for (ui::Frame3D* f : {SSFrame1, SSFrame2, SSFrame3}) f->setFocusPolicy(Qt::NoFocus);

    // The "Printing...." notice.
    Frame1 = new ui::Frame3D("", Body);
    ui::Move(*Frame1, 4710, 2760, 3108, 1596);
    Label27 = MakeLabel(Frame1, "Printing....", 300, 600, 2500, 400, Qt::AlignCenter);
    QFont printingFont("MS Sans Serif", 12);
    Label27->setFont(printingFont);
    Frame1->hide();

    // The build's own controls: key panels, button bar.
    layout_->build(*this);

    // The menu items the information boxes keep.
    const std::pair<int, const char*> options[] = {{6, "Sales &Return"}, {7, "Return Commission &ID"},
                                                   {9, "Transaction &Layaway"}};
    for (auto [i, text] : options) {
        mnuoptionarray[static_cast<size_t>(i)] = new QAction(text, this);
        mnuoptionarray[static_cast<size_t>(i)]->setCheckable(i != 7);
    }
    const std::pair<int, const char*> views[] = {{4, "Product I&nformation (Next)"},
                                                 {5, "&Product Information (Always)"},
                                                 {9, "Customer Lay&aways"},
                                                 {10, "Customer Account &Transactions"},
                                                 {11, "Customer &Rented"}};
    for (auto [i, text] : views) menuviewarray[static_cast<size_t>(i)] = new QAction(text, this);
    menuviewarray[4]->setCheckable(true);
    menuviewarray[5]->setCheckable(true);

    displayWatch_ = std::make_unique<ui::DisplayWatch>([this] { SysInfo1_DisplayChanged(); });
}

// ---- start-up -------------------------------------------------------------------------------------------

bool CR::Form_Load() {
    RegisterState& s = st_;
    failedStep_ = 0;
    auto unloadAndEnd = [this] {
        Form_Unload();
        return false;
    };
    // Steps 5 to 20: a failing statement is passed over.
    auto skip = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const RegisterStop&) {
            throw;
        } catch (const std::exception&) {
        }
    };

    // 1. The program folder, without one trailing separator.
    std::string app = env_.ProgramFolder;
    if (!app.empty() && (app.back() == '\\' || app.back() == '/') && app.size() > 1) app.pop_back();
    s.Station.AppPath = app;
    s.Station.MessageTitle = RegisterTitle(s);
    devices_ = std::make_unique<StationDevices>(dev::DeviceMap::ForProgramFolder(app));
    // 2.
    ui::SetMousePointer(ui::vbHourglass);
    // 3.
    suite::GetStationName(s.Station);
    // 4. The printer object first: a station file that names no printer takes the current one.
    try {
        devices_->Printer = env_.MakePrinter ? env_.MakePrinter() : prn::MakeSystemPrinter();
    } catch (const std::exception&) {
        devices_->Printer.reset();
    }
    InStationFile(s, [this] {
        return devices_->Printer ? devices_->Printer->Current() : prn::PrinterInfo{};
    });
    try {
        // 5, 6, 7. The data folder: a station without one ends the program (the message has been shown).
        if (!suite::FindDataFolder(s)) {
            ui::SetMousePointer(ui::vbDefault);
            return unloadAndEnd();
        }
        // 8. The transaction numbers: a failure here ends the program (the message has been shown).
        FromDisk(s);
        // 9. The products.
        s.DialogExchange.DialogResult = 0;
        skip([&] {
            int16_t db = DbNumber::Products;
            OPENFILE(s, db);
        });
        if (s.DialogExchange.DialogResult == DbNumber::Cancelled) {
            ui::SetMousePointer(ui::vbDefault);
            return unloadAndEnd();
        }
        // 10.
        skip([&] { gettouchdefs(s, TouchHealth); });
        // 11. The settings cells: a shared file that cannot be read ends the program.
        bool cells = true;
        skip([&] { cells = GetSystemDefaults(s, 0); });
        if (!cells) {
            ui::SetMousePointer(ui::vbDefault);
            return false;
        }
        // 12, 13. This station's drawer totals.
        skip([&] {
            int16_t db = DbNumber::Drawers;
            OPENFILE(s, db);
            if (db != DbNumber::Cancelled) DrawerSave(s, DrawerMode::Load);
        });
        // 14, 15.
        skip([&] { InFontsFile(s); });
        skip([&] {
            suite::HelpInit(s.Help, s.Station.AppPath);
            suite::HelpWindowPos(s.Help, 374, 1, 650, 1023);
        });
        // 16, 17, 18.
        setWindowState(Qt::WindowNoState);
        s.Station.PlatformId = 2;
        ui::SetMousePointer(ui::vbHourglass);
        // 19.
        if (s.Settings.cell(SysDefCell::DrawerType) == 19) skip([&] { InOpenFile(s); });
        // 20.
        const int charge = s.Settings.cell(SysDefCell::ChargeProgram);
        if (charge != 0) {
            skip([&] { InChargeFile(s); });
            if (charge == 1) {
                skip([&] {
                    if (files::FileLen(s.ChargeSettings.ProgramFolder + "Sys.PCC") > 0) {
                        ui::Beep();
                        ui::MsgBox("PC-Charge is not running.", ui::vbInformation, "Warning!");
                    }
                });
            } else if (charge == 3) {
                int64_t len = 0;
                skip([&] { len = files::FileLen(s.ChargeSettings.ProgramFolder + "mcup.txt"); });
                if (len <= 0) {
                    ui::Beep();
                    ui::MsgBox("MultiCharge is not running.", ui::vbInformation, "Warning!");
                }
            }
        }
    } catch (const RegisterStop&) {
        ui::SetMousePointer(ui::vbDefault);
        return false;
    }
    return startUpWindow();
}

bool CR::startUpWindow() {
    RegisterState& s = st_;
    int step = 21;
    try {
        // 21.
        Frame1->hide();
        setcolors(0);
        // 22. Only the height is tested.
        step = 22;
        s.Station.ScreenHeight = static_cast<int32_t>(std::lround(static_cast<double>(ui::ScreenHeight()) / ui::kTwipsPerPixel));
        if (s.Station.ScreenHeight <= 480) {
            ui::Beep();
            ui::MsgBox("Touch screen resolution must be at least 800 by 600.", ui::vbCritical, RegisterTitle(st_));
            ui::SetMousePointer(ui::vbDefault);
            Form_Unload();
            return false;
        }
        // 23. The product keys; Cancel on their open goes on without them.
        step = 23;
        {
            int16_t db = DbNumber::PKeys;
            OPENFILE(s, db);
        }
        // 24.
        step = 24;
        sizeadjust();
        suite::CenterForm(static_cast<QWidget&>(*this));
        Text1->clear();
        placeframes();
        // 25. Store files that stayed held by another station (the cashier answered Cancel) stop the
        // start-up: the register does not sell without its taxes and store texts.
        step = 25;
        if (!TestTaxFile(s) || !InTaxFile(s)) throw std::runtime_error(HeldFileText(suite::fn::Tax));
        if (!InMiscInfo(s)) throw std::runtime_error(HeldFileText(suite::fn::Misc));
        // 26. The quantity keypad, kept for the whole run.
        step = 26;
        LoadCRQty(s, this);
        // 27.
        step = 27;
        show();
        ui::DoEvents();
        // Shown (and framed, or once framed), the window's outer size (and its place on a small screen)
        // of step 24 is set again with its frame, so that it fits the screen and keeps its size when the
        // layout changes.
        placeOnFrame_ = true;
        placeWhenFramed();
        Text1->setFocus();
        ui::SetMousePointer(ui::vbDefault);
        setCursor(s.TouchSettings.MousePointer == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
        // 28: the customer selection, the product lookup chooser and the tender window join with theirs.
        // 29.
        step = 29;
        switch (s.Settings.cell(SysDefCell::QtyDecimals)) {
        case 1: s.Station.QuantityFormat = "########0 "; break;
        case 2: s.Station.QuantityFormat = "########0.0 "; break;
        case 3: s.Station.QuantityFormat = "########0.000 "; break;
        default: s.Station.QuantityFormat = "########0.00 "; break;
        }
        // 30.
        Label30->setText(Q("(Quantity Total: " + rt::Format(Money(), s.Station.QuantityFormat) + ")"));
        // 31.
        s.Station.MoneyFormat = s.Settings.cell(SysDefCell::NoDollarSigns) != 0 ? "########0.00" : "$########0.00";
        const QString zero = Q(rt::Format(Money(), s.Station.MoneyFormat));
        Label2->setText(zero);
        Label6->setText(zero);
        label7->setText(zero);
        // 32.
        ExtendedFormat = "#########.00  ";
        // 33.
        step = 33;
        updateproductbox();
        updatetransbox();
        // 34, 35.
        step = 34;
        SetPriceLevelNames(s.Settings);
        SetTenderNames(s.TenderState);
        // 36. The receipt heading and footer lines only: held by another station, the register goes on
        // without them (each new transaction reads them again).
        step = 36;
        if (!InInvoiceLines(s))
            ui::MsgBox(HeldFileText(suite::fn::Captions) + "\n\nReceipts are printed without their heading and "
                                                            "footer lines until it can be read.",
                       ui::vbExclamation, RegisterTitle(st_));
        // 37.
        step = 37;
        if (devices_->Printer) SelectPrinter(s, *devices_->Printer);
        // 38. The pole display's port.
        step = 38;
        const int poleType = s.Settings.cell(SysDefCell::PoleType);
        if (poleType != 0) {
            devices_->MSComm2.SetCommPort(s.Settings.cell(SysDefCell::PolePort));
            const std::string settings = PoleSettingsText(s.Settings.cell(SysDefCell::PoleSettings));
            if (!settings.empty()) devices_->MSComm2.SetSettings(settings);
            devices_->MSComm2.Open();
        }
        // 39. Cleared, then the idle text.
        step = 39;
        PoleDisplay(s, *devices_, PoleKind::Clear, Money());
        if (poleType == PoleType::CD5220) devices_->MSComm2.Output(std::string("\x1b\x5f\x00", 3));
        PoleDisplay(s, *devices_, PoleKind::Idle, Money());
        // 40. The cash drawer's port, for the drawer methods that send on it.
        step = 40;
        const int drawerType = s.Settings.cell(SysDefCell::DrawerType);
        if (drawerType == 1 || drawerType == 2 || drawerType == 9) {
            const std::string settings = DrawerSettingsText(s.Settings.cell(SysDefCell::DrawerBaud));
            devices_->MSComm1.SetCommPort(s.Settings.cell(SysDefCell::DrawerPort));
            if (!settings.empty()) devices_->MSComm1.SetSettings(settings);
            devices_->MSComm1.Open();
        }
        if (env_.CloseSplash) env_.CloseSplash();
        // 41.
        step = 41;
        s.Numbering.LastSequence = -1;
        // 42. The cashier signs on when the settings ask for it; the sales screen is never usable
        // without that sign-on.
        step = 42;
        if (s.Settings.cell(SysDefCell::RequireCashierId) != 0 || s.Settings.cell(SysDefCell::LockBetweenTransactions) != 0 ||
            s.Settings.AuthLevels[0] != 0) {
            greykeys(1);
            const SignOnOutcome outcome = ShowSignOn(s, SignOnMode::StartUp, this);
            greykeys(0);
            updatetransbox();
            if (outcome != SignOnOutcome::SignedOn) {
                Form_Unload();
                return false;
            }
        }
        // 43.
        step = 43;
        if (s.Numbering.NdataDate != DateText(rt::Today()) && s.Numbering.RegisterOpen != 0 &&
            s.Settings.cell(SysDefCell::NoCloseWarning) == 0) {
            if (!endOfDayPrompt()) {
                Form_Unload();
                return false;
            }
        }
        return true;
    } catch (const RegisterStop&) {
        failedStep_ = step;
        ui::SetMousePointer(ui::vbDefault);
        Form_Unload();
        return false;
    } catch (const rt::RuntimeError& e) {
        failedStep_ = step;
        ui::SetMousePointer(ui::vbDefault);
        if (e.number() == rt::err::kPermissionDenied) {
            ui::MsgBox("Selvo Cash Register, Selvo Office, or Code Name: Vixel is already running!  That program must "
                       "be terminated before this one may be started.  ",
                       ui::vbExclamation, RegisterTitle(st_));
            Form_Unload();
            return false;
        }
        if (e.number() == dev::serr::kCannotOpen) {
            ui::MsgBox(std::string("It appears that both the Pole Display and Cash Drawer may have been assigned to the ") +
                           "same serial port (or another application is using an assigned serial port).  " +
                           "Correct the settings in Selvo Office's 'Equipment Setup' and then restart.",
                       ui::vbExclamation, RegisterTitle(st_));
            Form_Unload();
            return false;
        }
        ui::MsgBox("The register could not start: step " + std::to_string(step) + " (" + StartUpStepName(step) +
                       ") failed.\n" + e.description() + " (error " + std::to_string(e.number()) + ")",
                   ui::vbCritical, RegisterTitle(st_));
        Form_Unload();
        return false;
    } catch (const std::exception& e) {
        failedStep_ = step;
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("The register could not start: step " + std::to_string(step) + " (" + StartUpStepName(step) +
                       ") failed.\n" + e.what(),
                   ui::vbCritical, RegisterTitle(st_));
        Form_Unload();
        return false;
    }
}

bool CR::endOfDayPrompt() {
    RegisterState& s = st_;
    const int answer = ui::MsgBox(std::string("The system indicates that the previous day's sales have not been closed/cleared.") +
                                      "  Do you wish to close the register now?" + "\r\r" +
                                      "Press Yes to Close, No to Continue, or Cancel to Exit.",
                                  ui::vbYesNoCancel + ui::vbQuestion, RegisterTitle(st_));
    if (answer == ui::vbYes) {
        if (CheckAuthorization(s, AuthFunction::CloseRegister, 0) == 0) {
            notBuiltYetGreyed("Closing the registers");
            if (s.Numbering.RegisterOpen != 0 && CheckAuthorization(s, AuthFunction::BypassCloseWarning, 1) != 0)
                return false;
            return true;
        }
        return CheckAuthorization(s, AuthFunction::BypassCloseWarning, 1) == 0;
    }
    if (answer == ui::vbNo) return CheckAuthorization(s, AuthFunction::BypassCloseWarning, 1) == 0;
    return false;
}

void NotBuiltYet(const RegisterState& st, const std::string& what) {
    ui::MsgBox(what + " is not built into this version of the register yet.", ui::vbInformation, RegisterTitle(st));
}

void CR::notBuiltYet(const std::string& what) { NotBuiltYet(st_, what); }

// Where a window of its own would open over the dimmed keys.
void CR::notBuiltYetGreyed(const std::string& what) {
    greykeys(1);
    notBuiltYet(what);
    greykeys(0);
}

// ---- shutdown -------------------------------------------------------------------------------------------

void CR::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    RegisterState& s = st_;
    // 1. A recalled open transaction on the screen keeps the station file as it is.
    if (s.TransHeader.Recalled == 0) {
        try {
            OutStationFile(s);
        } catch (const std::exception&) {
        }
    }
    // 2.
    puttouchdefs(s, TouchHealth);
    // 3.
    PoleDisplay(s, *devices_, PoleKind::Clear, Money());
    // 4.
    try {
        suite::HelpQuit(s.Help);
    } catch (const std::exception&) {
    }
    // 5. The ports; the program's files are closed by their own procedures.
    for (dev::SerialPort* port : {&devices_->MSComm1, &devices_->MSComm2}) {
        try {
            if (port->PortOpen()) port->Close();
        } catch (const std::exception&) {
        }
    }
    // 6. Every other window of the program, last opened first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* w = *it;
        if (w != this && w->isVisible() && !w->inherits("QMenu")) w->close();
    }
    hide();
    // No window of the program is left: the program ends. Hidden before it is closed, this window
    // would not end the event loop by closing; a start-up that stops returns before the loop runs.
    QCoreApplication::quit();
}

bool CR::mayLoseTransaction() {
    return st_.TransHeader.LineCount <= 0 ||
           ui::MsgBox("Exit Selvo Cash Register? - Current Transaction Will Be Lost!",
                      ui::vbYesNoCancel + ui::vbQuestion, RegisterTitle(st_)) == ui::vbYes;
}

bool CR::FileExit() {
    if (!mayLoseTransaction()) return false;
    Form_Unload();
    ui::DoEvents();
    return true;
}

// The title bar's close is the File menu's Exit: a sale in progress is lost only when the cashier says so.
void CR::closeEvent(QCloseEvent* e) {
    if (!unloaded_ && !mayLoseTransaction()) {
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
}

void CR::placeWhenFramed() {
    if (!placeOnFrame_ || unloaded_ || !isVisible() || frameGeometry().size() == geometry().size()) return;
    placeOnFrame_ = false;
    placeWindow();
}

void CR::moveEvent(QMoveEvent* e) {
    ui::MainWindow::moveEvent(e);
    placeWhenFramed();
}

void CR::resizeEvent(QResizeEvent* e) {
    ui::MainWindow::resizeEvent(e);
    placeWhenFramed();
}

bool CR::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        EnterLine();
        return false;
    }
    return ui::MainWindow::eventFilter(watched, e);
}

void CR::mousePressEvent(QMouseEvent* e) {
    // A click on the window puts the focus into the entry box.
    Text1->setFocus();
    ui::MainWindow::mousePressEvent(e);
}

void CR::command1_Click() { Frame2->hide(); }

void CR::vaBtn_Click(int index) {
    Text1->setFocus();
    // The key each button stands for: F2 to F9 (F8 is the tender), then the display cycle and Enter.
    static const int kKeyCodes[12] = {0, 0, 113, 114, 115, 116, 117, 118, 119, 120, 123, 13};
    if (index < 1 || index > 11) return;
    if (index == 1) {
        suite::HelpContents(st_.Help, RegisterTitle(st_));
        return;
    }
    if (index == 10) {
        vaBtn10_Click();
        return;
    }
    if (index == 11) {
        EnterLine();
        Text1->clear();
        return;
    }
    CommandKey(kKeyCodes[index]);
}

void CR::vaBtn10_Click() {
    auto& t = st_.TouchSettings;
    const int M = t.DisplayMode;
    const int C = t.DisplayCycle;
    if (M == 2 && t.KeyPage > 0) {
        t.KeyPage = 0;
        getpkeys();
    }
    const std::string refusal =
        "You must complete or abort this transaction before the display can be changed. (Maximum 8 items.)";
    if (st_.TransHeader.LineCount > 8) {
        if (C != 0 || M == 0) {
            if (C == 0 || C == 1) ui::MsgBox(refusal, ui::vbCritical, RegisterTitle(st_));
            return;
        }
        if (M == 1) {
            t.DisplayMode = 2;
            t.KeyPage = 0;
            Frame3->hide();
            ui::Move(*Frame5, 160, 5070, 10600, 2820);
            Frame5->show();
            Tnumber1[8]->show();
            Tnumber1[9]->show();
            Tnumber1[2]->hide();
            Tnumber1[3]->hide();
            getpkeys();
        } else if (M == 2) {
            t.DisplayMode = 1;
            t.KeyPage = 0;
            Frame5->hide();
            ui::Move(*Frame3, ui::Left(*Frame3), 5070);
            Frame3->show();
            Tnumber1[2]->show();
            Tnumber1[3]->show();
            Tnumber1[8]->hide();
            Tnumber1[9]->hide();
        }
        return;
    }
    if (C == 0) {
        t.DisplayMode = static_cast<int16_t>(M == 0 ? 1 : M == 1 ? 2 : 0);
    } else if (C == 1) {
        t.DisplayMode = static_cast<int16_t>(M == 0 ? 1 : 0);
    }
    t.KeyPage = 0;
    sizeadjust();
    placeframes();
}

void CR::SysInfo1_DisplayChanged() {
    QWidget* active = QApplication::activeWindow();
    if (!active) active = this;
    ui::FitToWorkArea(*active);
}
