/*
 * Runs the modal window in which the cashier picks what the register close prints and clears. The
 * constructor loads the saved choices and sets the controls from them; OK gathers the controls
 * into a CloseChoices, calls CloseRegisters and lets the outcome decide whether the window goes or
 * stays for another try. A register stop met by OK is kept in stop_ while the window ends, and
 * ShowRegClose throws it on once the window is gone and CloseAll has run.
 */
#include "register/payments/regclosewin.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "platform/print/printer.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/core/enums.h"
#include "register/core/fatal.h"
#include "register/core/opendb.h"
#include "register/core/rights.h"
#include "register/receipts/devices.h"
#include "register/receipts/printer.h"

RegClose::RegClose(RegisterState& st, StationDevices& devices, QWidget* parent)
    : ui::Dialog(parent), st_(st), devices_(devices) {
    setObjectName("regclose");
    KeyPreview = true;
    setWindowTitle("Close Registers");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);

    Label1 = new QLabel("Close Register(s)", this);
    QFont heading = Label1->font();
    heading.setPointSize(18);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet("color: blue;");

    SSFrame1 = new QGroupBox("Print Master Sales Report", this);
    auto* options = new QVBoxLayout(SSFrame1);
    const char* captions[3] = {"Do Not Print Report", "&40 - Column Report", "&80 - Column Report"};
    // A button's index is the ReportChoice value it stands for, and command1_Click reads it back
    // the same way, so the captions must keep their order.
    for (size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(captions[i], SSFrame1);
        options->addWidget(Option1[i]);
    }
    Check1 = new QCheckBox("&Print Drawer Totals", this);
    Check2 = new QCheckBox("Clear Product Database Daily &Sales Totals", this);
    command1[0] = touch::CommandButton(this, "OK");
    command1[1] = touch::CommandButton(this, "Cancel");
    Command2 = touch::CommandButton(this, "Cut (F6)");
    Command2->hide();
    Picture2 = new QLabel(this);
    Picture2->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(ui::tw(480), ui::tw(480)));
    QObject::connect(command1[0], &QPushButton::clicked, this, [this] { command1_Click(0); });
    QObject::connect(command1[1], &QPushButton::clicked, this, [this] { command1_Click(1); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(SSFrame1, 1);
    middle->addWidget(Picture2);
    top->addLayout(middle);
    top->addWidget(Check1);
    top->addWidget(Check2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command1[0]);
    buttons->addWidget(command1[1]);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    top->addLayout(buttons);
    touch::TabChain({Option1[0], Option1[1], Option1[2], Check1, Check2, command1[0], command1[1]});

    // The size must be final before the window is centred: it is taken from the layout, then
    // fixed.
    adjustSize();
    setFixedSize(size());
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
    // Options must be filled before the controls below are set from it. After a damaged file or a
    // Cancel all three are 0, which shows as no report and both boxes unchecked.
    CloseSysDefs(st, Options, 0);
    CloseAll(st);
    // A choice outside the three buttons shows as "Do Not Print Report".
    const int16_t choice = Options.ReportChoice >= 0 && Options.ReportChoice <= 2 ? Options.ReportChoice : 0;
    Option1[static_cast<size_t>(choice)]->setChecked(true);
    // A result of 0 grants the right. Disabling a button leaves its check in place, so a saved
    // choice of 1 can stay selected without the right; the enabled flags passed on by
    // command1_Click tell the two cases apart.
    Option1[1]->setEnabled(CheckAuthorization(st, AuthFunction::Report40, 1) == 0);
    Option1[2]->setEnabled(CheckAuthorization(st, AuthFunction::Report80, 1) == 0);
    Check1->setChecked(Options.PrintDrawers != 0);
    Check2->setChecked(Options.ClearProducts != 0);
    Check1->setEnabled(CheckAuthorization(st, AuthFunction::ShowDrawerTotals, 1) == 0);
}

void RegClose::command1_Click(int index) {
    if (index == 1) {
        ui::SetMousePointer(RegisterPointer(st_));
        reject();
        return;
    }
    CloseChoices choices;
    choices.options = Options;
    // The buttons exclude one another, so one index is written: 80 columns gives 2, and a saved
    // value outside 0 to 2 is replaced.
    for (int16_t i = 0; i < 3; ++i)
        if (Option1[static_cast<size_t>(i)]->isChecked()) choices.options.ReportChoice = i;
    choices.options.PrintDrawers = Check1->isChecked() ? 1 : 0;
    choices.options.ClearProducts = Check2->isChecked() ? 1 : 0;
    choices.report40Enabled = Option1[1]->isEnabled();
    choices.report80Enabled = Option1[2]->isEnabled();
    choices.drawersEnabled = Check1->isEnabled();
    // Nothing escapes the button's handler into the event loop: a stop of the register (its box shown) ends
    // the window and is passed on after it; any other failure is told here, and the window stays.
    CloseOutcome outcome = CloseOutcome::Failed;
    try {
        outcome = CloseRegisters(st_, devices_, choices);
    } catch (const RegisterStop&) {
        // An exception_ptr lets the original exception outlive this handler and the window's event
        // loop, which reject() ends.
        stop_ = std::current_exception();
        ui::SetMousePointer(RegisterPointer(st_));
        reject();
        return;
    } catch (const std::exception& e) {
        ui::SetMousePointer(RegisterPointer(st_));
        const int number = rt::NumberOf(e);
        ui::MsgBox("Closing the registers stopped with an error: " + rt::DescriptionOf(e) +
                       (number ? " (Error " + std::to_string(number) + ")" : std::string()) +
                       ".\n\nCheck the day's sales totals before you close the registers again.",
                   ui::vbOKOnly + ui::vbCritical, "Close Registers");
        Options = choices.options;
        return;
    }
    ui::SetMousePointer(RegisterPointer(st_));
    // ShowRegClose ignores the modal result, so what matters here is whether the window ends. The
    // last three outcomes leave it open, with Options holding what was just chosen.
    switch (outcome) {
        case CloseOutcome::NotClosed:
        case CloseOutcome::Closed:
        case CloseOutcome::MustReclose:
        case CloseOutcome::NotKnown:
        case CloseOutcome::ClosedElsewhere: accept(); break;
        case CloseOutcome::NotAsked:
        case CloseOutcome::PrinterDeclined:
        case CloseOutcome::Failed: Options = choices.options; break;
    }
}

// Does nothing while the cut setting is 0. An open print document is ended before the cut, so that
// the cut follows its text; a RuntimeError raised by that is swallowed and the cut is still tried.
void RegClose::Command2_Click() {
    if (st_.Settings.Cells[SysDefCell::CutCommand] == 0) return;
    try {
        prn::Printer& printer = StationPrinter(devices_);
        if (printer.DocumentOpen()) printer.EndDoc();
    } catch (const rt::RuntimeError&) {
    }
    QCoreApplication::processEvents();
    CutPaper(st_, devices_);
}

void RegClose::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyCode == ui::vbKeyF6) {
        KeyCode = 0;
        Command2_Click();
    }
}

void RegClose::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1[0], [this] { command1_Click(0); }},
                       {command1[1], [this] { command1_Click(1); }});
}

// Copying an exception_ptr leaves the source set, so stop_ is cleared by hand.
std::exception_ptr RegClose::takeStop() {
    std::exception_ptr e = stop_;
    stop_ = nullptr;
    return e;
}

void ShowRegClose(RegisterState& st, StationDevices& devices, QWidget* parent) {
    std::exception_ptr stop;
    {
        // The inner block destroys the window before CloseAll runs, so the stop is taken out
        // first. CloseAll precedes the rethrow and thus runs on that path too.
        RegClose window(st, devices, parent);
        ui::RunModal(window);
        stop = window.takeStop();
    }
    CloseAll(st);
    if (stop) std::rethrow_exception(stop);
}
