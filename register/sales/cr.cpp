#include "platform/ui/qtext.h"
#include "register/sales/cr.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>

#include "common/contextids.h"
#include "common/posboth.h"
#include "platform/devices/devicemap.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/format.h"
#include "platform/ui/colors.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "register/core/settingsfiles.h"
#include "register/core/signon.h"
#include "register/receipts/multimon.h"
#include "register/receipts/pole.h"
#include "register/receipts/printer.h"
#include "register/sales/crqty.h"
#include "register/sales/keypages.h"
#include "register/sales/saleslayout.h"

namespace {

using ui::Q;


QLabel* MakeLabel(QWidget* parent, const std::string& text, int left, int top, int width, int height,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(Q(text), parent);
    l->setAlignment(align);
    ui::Move(*l, left, top, width, height);
    return l;
}

}  // namespace

std::string SalesWindowCaption(rt::Date day) {
    return "Selvo\u00ae POS Cash Register    (" + rt::Format(day, "d mmm yyyy") + ")";
}

CR::CR(RegisterState& st, RegisterEnvironment env, QWidget* parent)
    : ui::MainWindow(parent), st_(st), env_(std::move(env)), layout_(MakeSalesLayout(st)) {
    setObjectName("CR");
    devices_ = std::make_unique<StationDevices>();
    build();
}

CR::~CR() {
    // The customer display goes first: its unload resets this window's menu items.
    delete multimon_.data();
}

// ---- the window's controls -----------------------------------------------------------------------------

void CR::build() {
    buildMenus();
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

    displayWatch_ = std::make_unique<ui::DisplayWatch>([this] { SysInfo1_DisplayChanged(); });
}

// ---- start-up -------------------------------------------------------------------------------------------

static_assert(SalesScreen::HourglassPointer == ui::vbHourglass && SalesScreen::DefaultPointer == ui::vbDefault);

bool CR::Form_Load() {
    failedStep_ = 0;
    // The station's devices for the program folder, and the printer object first: a station file that
    // names no printer takes the current one.
    devices_ = std::make_unique<StationDevices>(
        dev::DeviceMap::ForProgramFolder(StationProgramFolder(env_.ProgramFolder)));
    std::unique_ptr<prn::Printer> printer;
    try {
        printer = env_.MakePrinter ? env_.MakePrinter() : prn::MakeSystemPrinter(devices_->Map);
    } catch (const std::exception&) {
        // No printer list: a PDF file can still be chosen in Select Printer.
        printer = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
    }
    GiveStationPrinter(*devices_, std::move(printer));
    if (env_.MakeRawSink) devices_->RawSink = env_.MakeRawSink();
    const StartUpOutcome outcome = RegisterStartUp(st_, *this, env_.ProgramFolder, *devices_, TouchHealth);
    failedStep_ = outcome.FailedStep;
    return outcome.Up;
}

void CR::RestoreWindow() { setWindowState(Qt::WindowNoState); }

void CR::ColourWindow() {
    Frame1->hide();
    setcolors(0);
}

int CR::ScreenHeight() {
    return static_cast<int>(std::lround(static_cast<double>(ui::ScreenHeight()) / ui::kTwipsPerPixel));
}

void CR::LayOutWindow() {
    sizeadjust();
    // The keyboard layout places the window itself and has no key frames.
    if (st_.Build == RegisterBuild::Touch) suite::CenterForm(static_cast<QWidget&>(*this));
    Text1->clear();
    if (st_.Build == RegisterBuild::Touch) placeframes();
}

void CR::SetRowMoneyFormat(const std::string& format) { ExtendedFormat = format; }

void CR::LoadQuantityKeypad() { LoadCRQty(st_, this); }

void CR::ShowWindow() {
    show();
    ui::DoEvents();
    // Shown (and framed, or once framed), the window's outer size (and its place on a small screen) of
    // the layout is set again with its frame, so that it fits the screen and keeps its size when the
    // layout changes.
    placeOnFrame_ = true;
    placeWhenFramed();
    Text1->setFocus();
    ui::SetMousePointer(ui::vbDefault);
    setCursor(RegisterPointer(st_) == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CR::CloseSplash() {
    if (splash_) splash_->hide();
}

bool CR::SignOn() { return ShowSignOn(st_, SignOnMode::StartUp, this) == SignOnOutcome::SignedOn; }

void CR::Unload() { Form_Unload(); }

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
    // 2. The keyboard build keeps no touch settings.
    if (s.Build == RegisterBuild::Touch) puttouchdefs(s, TouchHealth);
    // 3.
    ShowOnPole(PoleKind::Clear, Money());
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
    // The menus' shortcuts win over the entry box's own editing keys (Ctrl+C, Ctrl+X, Ctrl+A ...): the
    // box does not claim a key that a menu item has.
    if (watched == Text1 && e->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(e)->keyCombination());
        for (QAction* m : menuBar()->actions()) {
            if (!m->menu()) continue;
            for (QAction* a : m->menu()->actions()) {
                if (!a->shortcut().isEmpty() && a->shortcut() == pressed) return true;
            }
        }
    }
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
