/*
 * Lays out the network setup's window and turns its clicks into calls of the net procedures, which
 * read and change the NetworkState that the window holds by reference. Form_Load has to follow
 * construction: it takes the one-copy lock, loads the station settings and only then selects an
 * option, whose handler shows the stored path. Choosing a net.id file changes the state in memory;
 * OK hands it to SaveStation and closes the window only when the file was written.
 */
#include "network/net1.h"

#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRect>
#include <QTimer>

#include "common/filenames.h"
#include "common/onecopy.h"
#include "common/posboth.h"
#include "network/netsetup.h"
#include "platform/runtime/errors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"

namespace {

using ui::Q;

QFont Points(double points, bool bold = false) {
    QFont f("Arial");
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A bold label of centred text in `colour`, placed in twips.
QLabel* CentredLabel(QWidget* parent, const QString& text, double points, const QColor& colour, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setFont(Points(points, true));
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    ui::Move(*label, place.x(), place.y(), place.width(), place.height());
    return label;
}

}  // namespace

// Members are initialised in the order the class declares them, so programFolder_ is ready when
// the lock folder is worked out from it; the parameter has been moved from by then. Keep
// programFolder_ declared before lockFolder_.
Net1::Net1(NetworkState& st, std::string programFolder, std::string lockFolder, suite::CurrentPrinterFn currentPrinter)
    : ui::Window(nullptr),
      st_(st),
      programFolder_(std::move(programFolder)),
      lockFolder_(lockFolder.empty() ? dev::InstanceLock::StationLockFolder(programFolder_) : std::move(lockFolder)),
      currentPrinter_(std::move(currentPrinter)) {
    setObjectName("Net1");
    setWindowTitle(net::kTitle);
    ui::Resize(*this, 9480, 6795);

    const QColor text = palette().color(QPalette::WindowText);
    const QColor highlight = palette().color(QPalette::Highlight);
    Label1 = CentredLabel(this, net::kTitle, 24, QColor(0, 0, 128), {30, 150, 9255, 675});
    Label4 = CentredLabel(this, "Computer Name: ", 13.5, highlight, {2520, 870, 4305, 465});

    Frame1 = new QGroupBox("Identify Server or Station:", this);
    Frame1->setFont(Points(13.5, true));
    ui::Move(*Frame1, 570, 1380, 8355, 1365);
    Option1[0] = new QRadioButton("SERVER - This computer will contain the data files for the Selvo 2000 System.", Frame1);
    Option1[1] = new QRadioButton("STATION - This computer will connect to the computer identified as the server.",
                                  Frame1);
    for (int i = 0; i < 2; ++i) {
        Option1[i]->setFont(Points(8.25, true));
        ui::Move(*Option1[i], 360, i == 0 ? 450 : 780, 6735, 285);
        // toggled fires for the button going off as well as for the one going on; the test keeps
        // it to one handler run per change.
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) Option1_Click(i);
        });
    }

    // The product picture.
    Picture1 = CentredLabel(this, "Selvo 2000", 18, Qt::white, {3390, 2850, 2625, 1815});
    // Without the fill the label would not paint the gradient set below as its background.
    Picture1->setAutoFillBackground(true);
    QPalette picture = Picture1->palette();
    QLinearGradient g(0, 0, 0, ui::tw(1815));
    g.setColorAt(0, QColor(20, 60, 120));
    g.setColorAt(1, QColor(70, 140, 200));
    picture.setBrush(QPalette::Window, QBrush(g));
    Picture1->setPalette(picture);

    Label3 = CentredLabel(this, "Path To Server:", 12, text, {2640, 4680, 4335, 375});
    Label2 = CentredLabel(this, "PathTo Server is Not Identified", 9.75, highlight, {1440, 5100, 6645, 465});

    Command1 = new QPushButton("Identify Path To Server", this);
    ui::Move(*Command1, 2820, 5820, 2415, 525);
    Command2 = new QPushButton("&OK", this);
    ui::Move(*Command2, 5700, 5820, 1245, 525);
    Command3 = new QPushButton("&Cancel", this);
    ui::Move(*Command3, 7380, 5820, 1245, 525);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

Net1::~Net1() = default;

bool Net1::Form_Load() {
    // 1. One copy per machine.
    lock_ = suite::TakeProgramLock(suite::fn::NetworkSetupProgram, lockFolder_);
    // The lock is kept in a member so that it lasts as long as the window object; on a refusal
    // nothing has been loaded or shown yet.
    if (!lock_) return false;
    // 2 to 5. The computer name, the program folder and the station settings (a damaged file is reported
    // before the window shows).
    suite::CenterForm(*this);
    net::LoadStation(st_, programFolder_, currentPrinter_);
    Label4->setText(Q("Computer Name: " + st_.Station.ComputerName));
    // 6.
    show();
    // 7. Item 1 other than 1 opens as a station.
    SelectOption(st_.StationSettings.ServerMode == 1 ? 0 : 1);
    return true;
}

void Net1::SelectOption(int Index) {
    // setChecked on an option that is already checked emits no toggled signal, so the handler is
    // called directly in that case.
    if (Option1[Index]->isChecked()) {
        Option1_Click(Index);
    } else {
        Option1[Index]->setChecked(true);  // runs the handler
    }
}

void Net1::Option1_Click(int) {
    const bool server = Option1[0]->isChecked();
    Label2->setVisible(!server);
    Label3->setVisible(!server);
    Command1->setEnabled(!server);
    if (server) return;
    // Selecting SERVER does not clear the stored path, so changing back to STATION shows it again.
    Label2->setText(Q(net::PathCaption(st_.StationSettings.ServerPath)));
    Command1->setFocus();
    // An arrow key that selects the option moves the focus onto the option after its handler has run:
    // the focus goes on to Command1 once that is done.
    QTimer::singleShot(0, Command1, [this] {
        // The user may have gone back to SERVER or moved the focus elsewhere before this runs,
        // hence both tests.
        if (!Option1[0]->isChecked() && Option1[1]->hasFocus()) Command1->setFocus();
    });
}

void Net1::Command1_Click() {
    ui::MsgBox(net::NetIdExplanation(), ui::vbInformation, "Identify Path To Server");
    std::string chosen;
    bool answered = true;
    try {
        chosen = ui::Prompts().ShowOpen(net::NetIdDialog());
    } catch (const rt::RuntimeError&) {
        answered = false;  // Cancel, or the dialog failed: nothing changes
    }
    // The keys go to this window again once the dialog has gone (a desktop without a window manager
    // gives the focus back to no one).
    activateWindow();
    // The refusal comes first because TakeChosenFile already changes the stored path.
    if (!answered || net::RefuseChosenDataFolder(chosen)) return;
    // The caption is read back after the change and shows the folder, not the chosen file:
    // "S:\POSDATA\net.id" gives "S:\POSDATA\".
    Label2->setText(net::TakeChosenFile(st_, chosen) ? Q(st_.StationSettings.ServerPath) : net::kPathNotIdentified);
}

void Net1::Command2_Click() {
    switch (net::SaveStation(st_, Option1[0]->isChecked())) {
        case net::SaveOutcome::Written:
            close();
            break;
        case net::SaveOutcome::NoPath:
            // Only a station can lack a path, so the button is enabled here and can take the
            // focus.
            Command1->setFocus();
            break;
        // The window stays open with its choices, so OK can be pressed again.
        case net::SaveOutcome::Failed:
            break;
    }
}

void Net1::Command3_Click() { close(); }
