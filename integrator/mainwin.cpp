/*
 * Builds the integrator's main window with its menus and splash panel, runs the start-up steps and
 * opens the other windows from the menu handlers. Form_Load must succeed before the program goes
 * on: it settles the data folder, takes the one-copy lock, shows the window and then arranges for
 * the splash panel to go once the event loop runs. The menu handlers pass their choice on through
 * mode fields of the shared IntegratorState or a constructor argument, then run the window
 * modally. Because those fields outlive the window, a handler that depends on one sets it before
 * building the window.
 */
#include "integrator/mainwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QMenuBar>
#include <QPalette>
#include <QThread>

#include "common/contextids.h"
#include "common/filenames.h"
#include "common/onecopy.h"
#include "common/sharedfolder.h"
#include "integrator/asciitest.h"
#include "integrator/comparerun.h"
#include "integrator/comparewin.h"
#include "integrator/expfrm.h"
#include "integrator/externalfile.h"
#include "integrator/importwin.h"
#include "integrator/qtywin.h"
#include "integrator/startup.h"
#include "integrator/updaterun.h"
#include "integrator/updatewin.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// The parent owns the label, so callers may ignore the result; it is returned for those that go on
// to set the alignment. The palette is changed on a copy and set back, which colours this label
// alone.
QLabel* PanelText(QWidget* parent, const QString& text, double points, bool bold, const QColor& colour, int left,
                  int top, int width, int height) {
    auto* label = new QLabel(text, parent);
    QFont f("Arial");
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    ui::Move(*label, left, top, width, height);
    return label;
}

}  // namespace

// programFolder_ is declared before lockFolder_ and so is initialised first. The default lock
// folder must be worked out from the member, because the parameter of the same purpose has already
// been moved from. The constructor only builds the controls; Form_Load decides whether the window
// is shown at all.
Main::Main(IntegratorState& st, std::string programFolder, std::string lockFolder,
           std::chrono::milliseconds splashWait)
    : st_(st),
      programFolder_(std::move(programFolder)),
      lockFolder_(lockFolder.empty() ? dev::InstanceLock::StationLockFolder(programFolder_) : std::move(lockFolder)),
      splashWait_(splashWait) {
    setObjectName("Main");
    setWindowTitle(integrator::kMainCaption);
    ui::Resize(*this, 12000, 9000);
    // The central widget has to exist before the splash panel is made as its child. It has no
    // layout, so the panel stays where Form_Load puts it.
    setCentralWidget(new QWidget(this));

    // The splash panel: dark green, the title in bright green, the features in white.
    Frame1 = new QFrame(centralWidget());
    // A child widget does not paint its own background by default; without this the dark green
    // would not show.
    Frame1->setAutoFillBackground(true);
    QPalette green = Frame1->palette();
    green.setColor(QPalette::Window, QColor(0, 0x40, 0));
    Frame1->setPalette(green);
    ui::Resize(*Frame1, 9000, 5700);
    PanelText(Frame1, "Selvo  2000 Data Integrator", 24, true, QColor(0, 255, 0), 300, 240, 8000, 600);
    PanelText(Frame1, "\u00ae", 10, true, QColor(0, 255, 0), 8300, 240, 300, 300);
    auto* picture = PanelText(Frame1, "\u21c4", 60, true, QColor(0, 200, 0), 360, 1200, 2400, 2400);
    picture->setAlignment(Qt::AlignCenter);
    const char* const features[] = {"Portable Data Collector Support", "Inventory Comparison Reports",
                                    "Add/Subtract from Inventory",     "Replace Inventory Quantities",
                                    "Price/Cost Updates",              "Import/Merge with External Databases",
                                    "ASCII File Utilities"};
    // Seven lines, 480 apart, run from 1080 to 3960, which keeps the last one clear of the footer
    // at 5100.
    int top = 1080;
    for (const char* line : features) {
        PanelText(Frame1, QString("\u2022  ") + line, 12, false, Qt::white, 3300, top, 5500, 400);
        top += 480;
    }
    PanelText(Frame1, "Selvo Systems, point-of-sale software for the independent store", 8, false, Qt::white, 300,
              5100, 8400, 300);

    // The menus, one array per group as the handlers take them.
    QMenu* file = menuBar()->addMenu("&File");
    menuFile[0] = file->addAction("E&xit", this, [this] { menuFile_Click(0); });
    QMenu* inv = menuBar()->addMenu("&Inventory");
    const char* const invItems[] = {"&Compare Inventory Quantities", "&Replace Inventory Quantities",
                                    "&Add to Inventory Quantities", "&Subract from Inventory Quantities"};
    // The position in the array is the index menuInv_Click tests, so reordering the captions means
    // changing that handler too.
    for (int i = 0; i < 4; ++i) menuInv[i] = inv->addAction(invItems[i], this, [this, i] { menuInv_Click(i); });
    // An action placed straight on the menu bar opens no menu; clicking it runs the handler at
    // once.
    mprice = menuBar()->addAction("&Price Updates", this, [this] { mprice_Click(); });
    mcost = menuBar()->addAction("&Cost Updates", this, [this] { mcost_Click(); });
    QMenu* imp = menuBar()->addMenu("Impor&t");
    menuImport[0] = imp->addAction("Import &Products ", this, [this] { menuImport_Click(0); });
    menuImport[1] = imp->addAction("Import &Customers ", this, [this] { menuImport_Click(1); });
    QMenu* util = menuBar()->addMenu("&Utilities");
    const char* const utilItems[] = {"&Test Ascii File", "&Create Quantity Fields", "&Combine Duplicate Records"};
    for (int i = 0; i < 3; ++i) mAscii[i] = util->addAction(utilItems[i], this, [this, i] { mAscii_Click(i); });
    mexport = menuBar()->addAction("&Export Addresses", this, [this] { mexport_Click(); });
    QMenu* help = menuBar()->addMenu("&Help");
    mnuhelp[0] = help->addAction("&Contents", this, [this] { mnuhelp_Click(0); });
    mnuhelp[0]->setShortcut(QKeySequence(Qt::Key_F1));
    mnuhelp[1] = help->addAction("&Search For Help On...", this, [this] { mnuhelp_Click(1); });
    // The separator takes slot 2, so About is index 3 and mnuhelp_Click has no case for 2.
    mnuhelp[2] = help->addSeparator();
    mnuhelp[3] = help->addAction("&About Selvo Data Integrator", this, [this] { mnuhelp_Click(3); });
}

Main::~Main() = default;

// The order matters. The data path is set before the folder check that uses the state, and both
// the check and the lock come before anything is shown, so a start that has to end returns false
// without the window appearing.
bool Main::Form_Load() {
    // 1. The data folder: always posdata under this program's folder.
    integrator::SetDataPath(st_, programFolder_);
    if (!suite::CheckDataFolderMount(st_)) return false;
    // 2. One copy per machine.
    lock_ = suite::TakeProgramLock(suite::fn::IntegratorProgram, lockFolder_);
    if (!lock_) return false;
    // 3. Centred, then shown maximised (on a desktop without a window manager: over the work area).
    ui::CenterForm(*this);
    const QRect area = ui::WorkArea();
    ui::Move(*this, area.x(), area.y(), area.width(), area.height());
    showMaximized();
    // 4. The splash panel: halfway down the screen less 500 twips, centred across it.
    const int panelTop = (ui::ScreenHeight() - ui::Height(*Frame1)) / 2 - 500;
    const int panelLeft = (ui::ScreenWidth() - ui::Width(*Frame1)) / 2;
    ui::Move(*Frame1, panelLeft, panelTop);
    Frame1->show();
    // 5. Help.
    suite::HelpInit(help_, programFolder_, std::string(suite::fn::IntegratorHelp));
    suite::HelpWindowPos(help_, 374, 1, 650, 1023);
    // 6. The inventory comparison's report options.
    integrator::InReportOptions(st_);
    // 7. The quantity format.
    integrator::InQtyFormat(st_);
    // Derived from QtyDecimals, so it has to follow InQtyFormat.
    st_.QtyFormat = integrator::QtyFormatFor(st_.QtyDecimals);
    // Runs whose last batch's save was not known are asked about now, not only when they run again.
    integrator::SettleRunsInDoubt(st_);
    // 8. The backup offer.
    if (ui::MsgBox(integrator::BackupQuestion(), ui::vbYesNo + ui::vbQuestion, integrator::kBackupTitle) == ui::vbYes)
        backupproducts();
    // 9. The next activation takes the splash panel away; the first comes once start-up is over.
    splash_ = true;
    // Queued, so it runs from the event loop after Form_Load has returned. A direct call would
    // hold up the start-up for the whole splash wait.
    QMetaObject::invokeMethod(this, [this] { activate(); }, Qt::QueuedConnection);
    return true;
}

// Only the first activation after start-up has work to do; once splash_ is false, later ones
// return at once.
void Main::Form_Activate() {
    if (!splash_) return;
    QElapsedTimer waited;
    waited.start();
    // Waits in steps of about 10 ms while handling events, so the menus stay usable. splash_ is
    // tested again each time because a menu handler can take the panel away during the wait. A
    // wait of 0 skips the loop.
    while (splash_ && waited.elapsed() < splashWait_.count()) {
        ui::DoEvents();
        QThread::msleep(10);
    }
    HideSplash();
    ui::DoEvents();
}

// May be called more than once: hiding a hidden panel and clearing a cleared flag change nothing.
void Main::HideSplash() {
    Frame1->hide();
    splash_ = false;
}

void Main::backupproducts() { integrator::backupproducts(st_); }

void Main::menuFile_Click(int) { close(); }

// Index 0 compares, 1 replaces, 2 adds and 3 subtracts. Adding and subtracting share
// UpdateKind::AddInventory and differ only in SubtractMode, which index 1 leaves as it was.
void Main::menuInv_Click(int Index) {
    if (Index == 0) {
        compareInv w(st_, dev::DesktopOpener(), this);
        // The window lives on the stack, which works because RunModal returns only when it has
        // closed.
        ui::RunModal(w);
        return;
    }
    if (Index == 2) st_.SubtractMode = 0;
    if (Index == 3) st_.SubtractMode = 1;
    costprice w(st_, Index == 1 ? integrator::UpdateKind::ReplaceInventory : integrator::UpdateKind::AddInventory,
                this);
    ui::RunModal(w);
}

void Main::mprice_Click() {
    // Price and cost updates open the same window with the same kind, so CostMode alone tells them
    // apart: 0 here, 1 in mcost_Click.
    st_.CostMode = 0;
    costprice w(st_, integrator::UpdateKind::PriceCost, this);
    ui::RunModal(w);
}

void Main::mcost_Click() {
    st_.CostMode = 1;
    costprice w(st_, integrator::UpdateKind::PriceCost, this);
    ui::RunModal(w);
}

void Main::menuImport_Click(int Index) {
    // The menu index is the mode itself, 0 for products and 1 for customers. It must be set before
    // the window is built, since the import constructor picks its title and labels by it.
    st_.ImportMode = static_cast<int16_t>(Index);
    import w(st_, this);
    ui::RunModal(w);
}

void Main::mAscii_Click(int Index) {
    if (Index == 0) {
        asciitest w(st_, this);
        ui::RunModal(w);
        return;
    }
    // Index 0 has already returned, so 1 creates the quantity fields and what remains, 2, combines
    // duplicate records.
    makeqty w(st_, Index == 1 ? integrator::QtyUtility::Create : integrator::QtyUtility::Combine, this);
    ui::RunModal(w);
}

void Main::mexport_Click() {
    // Takes the panel away before the file choice, and also ends a splash wait that may still be
    // going on in Form_Activate.
    HideSplash();
    const std::optional<std::string> chosen = integrator::ChooseNewFile();
    // No choice leaves the earlier ExportPath as it was, while an empty name is stored and then
    // ends the export before its window opens.
    if (!chosen) return;
    st_.ExportPath = *chosen;
    if (st_.ExportPath.empty()) return;
    expfrm w(st_, this);
    ui::RunModal(w);
}

void Main::mnuhelp_Click(int Index) {
    switch (Index) {
        case 0: suite::HelpContents(help_, integrator::kMainCaption); break;
        case 1: suite::HelpSearch(help_, integrator::kMainCaption); break;
        case 3: {
            About w(this);
            ui::RunModal(w);
            break;
        }
        default: break;
    }
}

About::About(QWidget* parent) : ui::Dialog(parent) {
    setObjectName("About");
    setWindowTitle("Selvo 2000");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 5400, 3600);
    PanelText(this, "Selvo\u00ae 2000 Point-of-Sale", 14, true, QColor(0, 0, 255), 300, 240, 4800, 400)
        ->setAlignment(Qt::AlignCenter);
    PanelText(this, "Data Integrator", 14, true, QColor(0, 0, 255), 300, 660, 4800, 400)->setAlignment(Qt::AlignCenter);
    const QColor text = palette().color(QPalette::WindowText);
    PanelText(this, "Selvo Systems", 9, false, text, 300, 1260, 4800, 260)->setAlignment(Qt::AlignCenter);
    PanelText(this, "Point-of-sale software for the independent store", 9, false, text, 300, 1520, 4800, 260)
        ->setAlignment(Qt::AlignCenter);
    PanelText(this, "Release 1", 9, false, text, 300, 1920, 4800, 260)->setAlignment(Qt::AlignCenter);
    OK = new QPushButton("&OK", this);
    // Makes Enter close the box as well as a click.
    OK->setDefault(true);
    ui::Move(*OK, 2100, 2640, 1200, 420);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    ui::CenterForm(*this);
}

void About::OK_Click() { accept(); }
