/*
 * Owns the label program's windows and its printer. Form_Load takes the program lock and passes
 * this object to RunStartup, which shows the other windows through the LabelScreen methods.
 * ShowEditor and ShowPrintMedia unload the current editor first, so editor_ and fullPage_ are
 * never both set. The printer is made on first use and shared by the editors.
 */
#include "labels/backdrop.h"

#include "common/printchoice.h"

#include <QPalette>

#include "common/contextids.h"
#include "common/filenames.h"
#include "common/onecopy.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/form11.h"
#include "labels/form9.h"
#include "labels/settings.h"
#include "platform/ui/geometry.h"
#include "platform/print/qtbackend.h"
#include "platform/ui/modal.h"

// The lock folder is worked out from programFolder_, not from the parameter, which has been moved
// from by then. This relies on programFolder_ being declared before lockFolder_.
startup::startup(LabelState& st, std::string programFolder, std::string lockFolder, int splashMs)
    : ui::Window(nullptr),
      st_(st),
      programFolder_(std::move(programFolder)),
      lockFolder_(lockFolder.empty() ? dev::InstanceLock::StationLockFolder(programFolder_) : std::move(lockFolder)),
      splashMs_(splashMs) {
    setObjectName("startup");
    setWindowTitle(labels::kBackdropCaption);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setEnabled(false);
    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(2);
    QPalette p = Shape1->palette();
    // A plain box frame is drawn in the WindowText colour, so the button colour is put in that
    // role.
    p.setColor(QPalette::WindowText, p.color(QPalette::Button));
    Shape1->setPalette(p);
}

startup::~startup() {
    // The editors were given a reference to the printer, so they go first; printer_ itself is
    // destroyed after this body.
    delete editor_;
    delete fullPage_;
    // The printer File > Print Setup chose is this station's for the next start too.
    if (printerMade_ && printer_) suite::KeepPrinterChoice(st_, *printer_, suite::kLabelPrintSetup);
}

prn::Printer& startup::Printer() {
    if (!printer_) {
        printer_ = prn::MakeSystemPrinter();
        // Takes up the kept choice once, right after the printer is made; later calls return the
        // same object.
        suite::TakeUpPrinterChoice(st_, *printer_, suite::kLabelPrintSetup);
        printerMade_ = true;
    }
    return *printer_;
}

void startup::SetPrinter(std::unique_ptr<prn::Printer> printer) {
    // The former printer is destroyed here, so references taken from Printer() earlier are no
    // longer valid.
    printer_ = std::move(printer);
    printerMade_ = false;
}

void startup::unloadEditor() {
    if (editor_) {
        editor_->Unload();
        // deleteLater lets a handler of the editor that led here return first. Clearing the
        // pointer keeps a second call and the destructor from deleting the window again.
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (fullPage_) {
        fullPage_->Unload();
        fullPage_->deleteLater();
        fullPage_ = nullptr;
    }
}

void startup::ShowEditor(labels::Media media) {
    unloadEditor();
    Shape1->hide();
    if (media == labels::Media::FullPage) {
        fullPage_ = new Form11(st_, *this, Printer());
        fullPage_->Form_Load();
        fullPage_->show();
        fullPage_->raise();
        fullPage_->activateWindow();
        return;
    }
    if (media == labels::Media::Sheet30) {
        editor_ = new Form1(st_, *this, Printer());
    } else {
        // Every medium other than the full page and the 30-up sheet opens the 80-up editor.
        editor_ = new Form80(st_, *this, Printer());
    }
    editor_->Form_Load();
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

bool startup::Form_Load() {
    // 1. One copy per machine.
    lock_ = suite::TakeProgramLock(suite::fn::LabelProgram, lockFolder_);
    // The lock stays in lock_ for as long as this object lives.
    if (!lock_) return false;
    // 2. The rectangle 300 twips inside the screen's edges.
    ui::Move(*Shape1, 300, 300, ui::ScreenWidth() - 600, ui::ScreenHeight() - 600);
    // 3 to 9.
    if (!labels::RunStartup(st_, programFolder_, *this)) {
        suite::HelpQuit(st_.Help);
        return false;
    }
    return true;
}

void startup::ShowBackdrop() {
    setGeometry(ui::ToPixels(QRect(0, 0, ui::ScreenWidth(), ui::ScreenHeight())));
    showMaximized();
}

void startup::ShowSplash() {
    // The splash lives on the stack: RunModal returns when its timer has closed it, and the
    // start-up goes on.
    barcform splash(st_, this, splashMs_);
    ui::RunModal(splash);
}

void startup::ShowPrintMedia() {
    unloadEditor();
    Shape1->hide();
    // A new window each time; the assignment destroys the previous one.
    form9_ = std::make_unique<Form9>(st_, *this);
    form9_->Form_Load();
    form9_->show();
}

void startup::EndProgram() {
    // Set first, so code that runs while the windows unload already sees Ended() as true.
    ended_ = true;
    suite::HelpQuit(st_.Help);
    // The program's event loop ends with its last window.
    if (form9_) form9_->Unload();
    unloadEditor();
    close();
}
