/*
 * Drives the back office's main window: it builds menus and toolbar from the entry tables, sends
 * clicks through Run to office::RunEntry, and does what the returned EntryResult asks. Control
 * also comes back the other way, since StartUp, Activate and RunEntry get the window as an
 * OfficeScreen whose overrides they can call. Form_Load must come first, as it fills start_, whose
 * lock is held until Form_Unload. The flags ended_ and unloaded_ keep the different ways out from
 * shutting down twice. Windows that need a printer share one object, made on first use.
 */
#include "office/main/main.h"

#include "common/printchoice.h"

#include "common/printsetup.h"
#include "office/dbwindow/dbmain.h"
#include "office/documents/addoff.h"
#include "office/documents/arform.h"
#include "office/documents/arreports.h"
#include "office/documents/consign.h"
#include "office/documents/mail.h"
#include "office/documents/pageshow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "office/close/mgntrpts.h"
#include "office/core/helpers.h"
#include "office/close/reportform.h"
#include "office/purchasing/qwikprod.h"
#include "office/setup/equipment.h"
#include "office/setup/multiops.h"
#include "office/setup/passlist.h"
#include "office/main/password.h"
#include "office/setup/pccharge.h"
#include "office/setup/rcptinpt.h"
#include "office/setup/sysprefs.h"
#include "office/setup/taxform.h"
#include "platform/devices/devicemap.h"
#include "platform/print/qtbackend.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// The chooser of Compact and Repair: the data folder's databases, and "Other File..." for any file.
class DatabaseChooser : public QDialog {
public:
    DatabaseChooser(const std::string& title, const std::string& folder, const std::vector<std::string>& names,
                    QWidget* parent)
        : QDialog(parent), folder_(folder) {
        setObjectName("DatabaseChooser");
        setWindowTitle(QString::fromStdString(title));
        auto* layout = new QVBoxLayout(this);
        List1 = new QListWidget(this);
        for (const auto& n : names) List1->addItem(QString::fromStdString(n));
        if (List1->count() > 0) List1->setCurrentRow(0);
        layout->addWidget(List1);
        auto* buttons = new QDialogButtonBox(this);
        auto* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
        auto* other = buttons->addButton("Other &File...", QDialogButtonBox::ActionRole);
        auto* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        // With no current item, as with an empty list, OK does nothing and the dialog stays open;
        // the user still has "Other File..." and Cancel.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (List1->currentItem()) {
                // Folder and name are joined with nothing between them, so the folder must end in
                // a separator: "C:\Data\" and "stock.mdb" give "C:\Data\stock.mdb".
                chosen_ = folder_ + List1->currentItem()->text().toStdString();
                accept();
            }
        });
        // Takes the item that was clicked instead of the current row, so no test for a missing
        // selection is needed.
        connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            chosen_ = folder_ + item->text().toStdString();
            accept();
        });
        // The picked path is used as it comes, without folder_ in front. A RuntimeError from the
        // file dialog leaves chosen_ untouched and this dialog open, so the list can still be
        // used.
        connect(other, &QPushButton::clicked, this, [this] {
            ui::FileDialogRequest r;
            r.title = windowTitle().toStdString();
            r.filter = "Databases (*.mdb)|*.mdb";
            r.initDir = folder_;
            try {
                chosen_ = ui::Prompts().ShowOpen(r);
                accept();
            } catch (const rt::RuntimeError&) {
            }
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QListWidget* List1 = nullptr;
    // Read it only after the dialog was accepted; until a choice is made it is empty.
    const std::string& chosen() const { return chosen_; }

private:
    std::string folder_;
    std::string chosen_;
};

// The About box.
class About : public QDialog {
public:
    About(const std::string& title, QWidget* parent) : QDialog(parent) {
        setObjectName("About");
        setWindowTitle(QString::fromStdString(title));
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("Selvo 2000 Point-of-Sale\nBack Office", this));
        auto* ok = new QPushButton("&OK", this);
        ok->setDefault(true);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        // The size must be settled before CenterForm, which would otherwise centre the box by a
        // size it does not keep.
        adjustSize();
        suite::CenterForm(*this);
    }
};

}  // namespace

Main::Main(OfficeState& st) : QMainWindow(nullptr), OfficeRooms(st), st_(st) {
    setObjectName("Main");
    // Picture1 and Frame1 are children outside any layout, so ShowSplash and ShowClearingData must
    // place them by hand and raise them above the backdrop, which fills the central area.
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setText("<h1>Selvo 2000</h1><h2>Point-of-Sale Office</h2>");
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->hide();
    auto* backdrop = new QLabel("Selvo 2000\nPoint-of-Sale Office", this);
    backdrop->setObjectName("Backdrop");
    backdrop->setAlignment(Qt::AlignCenter);
    backdrop->setStyleSheet("color: #a0a0a0; font-size: 28pt; font-weight: bold;");
    setCentralWidget(backdrop);
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    auto* clearing = new QLabel("Clearing Data...", Frame1);
    clearing->adjustSize();
    Frame1->adjustSize();
    Frame1->hide();
    buildMenus();
    buildToolbar();
}

// Makes one pass over MenuTree(), keeping each submenu under its full path so that later entries
// can find their parent. This works only because a submenu's entry comes before the entries inside
// it.
void Main::buildMenus() {
    std::map<std::string, QMenu*> menus;
    for (const office::MenuEntry& e : office::MenuTree()) {
        const std::string key = e.path.empty() ? e.caption : e.path + "/" + e.caption;
        // The path must match the parent's key character for character, "&" included; at() throws
        // std::out_of_range if it does not. "&File/&Open Database Table" is found because "&File"
        // and then its child were stored earlier.
        QMenu* parent = e.path.empty() ? nullptr : menus.at(e.path);
        if (e.action == office::EntryAction::Separator) {
            // A separator must name a parent menu, since with an empty path parent is null here.
            parent->addSeparator();
            continue;
        }
        if (e.action == office::EntryAction::Submenu) {
            QMenu* m = parent ? parent->addMenu(QString::fromStdString(e.caption))
                              : menuBar()->addMenu(QString::fromStdString(e.caption));
            menus[key] = m;
            // Submenus are recorded as well as commands, so MenuAction("", "&File") finds the File
            // menu that the toolbar pops up.
            actions_[key] = m->menuAction();
            continue;
        }
        // An entry with an empty path that is not a submenu, such as "&A/R" or "&Password",
        // becomes a command directly on the menu bar.
        QAction* a = parent ? parent->addAction(QString::fromStdString(e.caption))
                            : menuBar()->addAction(QString::fromStdString(e.caption));
        // Only the menu's action gets F1. Giving the toolbar's Help button the same key would make
        // the shortcut ambiguous to Qt, and neither action would be triggered.
        if (e.action == office::EntryAction::HelpContents) a->setShortcut(QKeySequence(Qt::Key_F1));
        // The lambda keeps a reference to the entry, which stays valid after the loop because
        // MenuTree() returns a static vector. Iterating over a temporary copy would leave it
        // dangling.
        connect(a, &QAction::triggered, this, [this, &e] { Run(e, false); });
        actions_[key] = a;
    }
}

void Main::buildToolbar() {
    Toolbar1 = addToolBar("Toolbar1");
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setMovable(false);
    for (const office::MenuEntry& e : office::Toolbar()) {
        if (e.action == office::EntryAction::Separator) {
            Toolbar1->addSeparator();
            continue;
        }
        QAction* a = Toolbar1->addAction(QString::fromStdString(e.caption));
        a->setIconText(QString::fromStdString(e.caption));  // as written, its "..." included
        connect(a, &QAction::triggered, this, [this, &e] {
            // The buttons that stand for a File entry run that entry.
            if (e.window == "%FO") {
                // Opens the File menu just below the menu bar at the window's left edge. Run is
                // skipped, because RunEntry does nothing for a SendKeys entry.
                if (QAction* file = MenuAction("", "&File")) {
                    if (QMenu* m = file->menu()) m->popup(mapToGlobal(QPoint(0, menuBar()->height())));
                }
                return;
            }
            Run(e, true);
        });
    }
}

// Looks the whole key up without splitting it at "/", so captions that contain a slash, such as
// "&A/R", work too.
QAction* Main::MenuAction(const std::string& path, const std::string& caption) const {
    const auto it = actions_.find(path.empty() ? caption : path + "/" + caption);
    return it == actions_.end() ? nullptr : it->second;
}

bool Main::Form_Load(const std::string& lockFolder) {
    // The result is kept in start_ and not in a local, because its lock has to last as long as the
    // program runs.
    start_ = office::StartUp(st_, *this, lockFolder);
    // On any other outcome end() still runs the full shut-down, and the caller gets false.
    if (start_.outcome != office::StartOutcome::Running) {
        end();
        return false;
    }
    ui::SetMousePointer(ui::vbDefault);
    Form_Activate();
    return true;
}

// Called by Form_Load and again from event() whenever the window is activated while StartupFlag is
// 1, so the font is prepared only in that state.
void Main::Form_Activate() {
    // Before the splash's wait: the grid's font made ready for the first table window.
    if (st_.StartupFlag == 1) ui::PrepareGridText(office::ScreenLook(st_.GridPrefs));
    office::Activate(st_, *this);
}

void Main::Run(const office::MenuEntry& entry, bool fromToolbar) {
    // A click that arrives after the end has begun must not run against state that is already shut
    // down.
    if (ended_) return;
    switch (office::RunEntry(st_, *this, entry, fromToolbar)) {
        case office::EntryResult::Done: break;
        case office::EntryResult::EndProgram: end(); break;
        case office::EntryResult::ShowPrintSetup: printSetup(); break;
        case office::EntryResult::ShowAbout: about(); break;
        case office::EntryResult::ShowTable: ShowDBMain(st_, *this, this); break;
    }
}

// Exit, a refused start and a failed unlock come through here. ended_ is set before the shut-down
// starts, so an entry triggered meanwhile is ignored; close() then reaches closeEvent, where
// Form_Unload returns at once.
void Main::end() {
    if (ended_) return;
    ended_ = true;
    Form_Unload();
    close();
}

void Main::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // Shut-down comes first, then the printer choice, then the lock. If no window ever asked for a
    // printer, printer_ is null and there is no choice to keep.
    office::ShutDown(st_);
    // The printer File > Print Setup chose is this station's for the next start too.
    if (printer_ && !suite::KeepPrinterChoice(st_, *printer_, suite::kOfficePrintSetup))
        office::PrinterChoiceNotKept(st_);
    // Released last, so the lock is still held while settings and printer choice are being put
    // away.
    start_.lock.reset();
}

// Closing by the window's frame does not pass through end(), so the shut-down has to be started
// here as well.
void Main::closeEvent(QCloseEvent* e) {
    Form_Unload();
    ended_ = true;
    e->accept();
}

bool Main::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && st_.StartupFlag == 1) Form_Activate();
    return QMainWindow::event(e);
}

void Main::keyPressEvent(QKeyEvent* e) {
    // Masking drops other modifiers, such as the keypad's, while keeping Meta in the comparison:
    // Ctrl+Alt+Shift+F matches, but the same keys with Meta held do not.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (e->key() == Qt::Key_F && mods == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        fontKey();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void Main::fontKey() {
    ui::FontChoice current;
    current.name = st_.FontSettings.FontName;
    current.size = st_.FontSettings.FontSize;
    try {
        // Both settings are written only after the dialog returns, so a RuntimeError from it
        // leaves the old font name and size in place.
        const ui::FontChoice chosen = ui::Prompts().ShowFont(current);
        st_.FontSettings.FontName = chosen.name;
        st_.FontSettings.FontSize = static_cast<float>(chosen.size);
    } catch (const rt::RuntimeError&) {
    }
}

void Main::printSetup() {
    try {
        suite::PrintSetup(officePrinter());
    } catch (const rt::RuntimeError&) {
    }
    // Runs after success and after a caught error alike, so the pointer does not stay changed.
    ui::SetMousePointer(ui::vbDefault);
}

void Main::about() { ShowAbout(this); }

void ShowAbout(OfficeState& st, QWidget* parent) {
    About box(st.Station.MessageTitle, parent);
    ui::RunModal(box);
}

void Main::ShowSplash(bool shown) {
    if (!shown) {
        Picture1->hide();
        return;
    }
    Picture1->resize(420, 200);
    // Without a primary screen 1024 by 768 is assumed, which puts the 420 by 200 picture at (1024
    // - 420) / 2 = 302 and (768 - 200) / 2 = 284.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    Picture1->move((screen.width() - Picture1->width()) / 2, (screen.height() - Picture1->height()) / 2);
    Picture1->raise();
    Picture1->show();
}

void Main::ShowClearingData(bool shown) {
    // Worked out on every call, because the window's size may have changed since the panel was
    // last shown.
    Frame1->move((width() - Frame1->width()) / 2, (height() - Frame1->height()) / 2);
    Frame1->setVisible(shown);
    if (shown) Frame1->raise();
}

void Main::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void Main::ShowMain() {
    setWindowTitle(QString::fromStdString(st_.Station.MessageTitle));
    // Without a window manager a window is not maximised: it takes the work area itself.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
}

bool Main::LogIn() {
    password w(st_, this);
    return ui::RunModal(w) == QDialog::Accepted;
}

void Main::LetEventsRun() { ui::DoEvents(); }

std::optional<std::string> Main::ChooseDatabase(const std::string& title, const std::string& folder,
                                                const std::vector<std::string>& names) {
    DatabaseChooser chooser(title, folder, names, this);
    // Leaving the chooser without a choice gives nullopt, which callers can tell apart from a
    // path.
    if (ui::RunModal(chooser) != QDialog::Accepted) return std::nullopt;
    return chooser.chosen();
}

// The "::" is needed because this member hides the free function of the same name.
void Main::ShowQwikProd() { ::ShowQwikProd(st_, this); }
// Makes the printer on the first call and returns the same object afterwards, so a choice made in
// Print Setup holds for windows opened later and can be kept by Form_Unload.
prn::Printer& Main::officePrinter() {
    if (!printer_) {
        try {
            printer_ = prn::MakeSystemPrinter(dev::DeviceMap::ForProgramFolder(st_.Station.AppPath));
        } catch (const std::exception&) {
            // If the system's printers cannot be set up, an object with an empty printer list
            // takes their place, so callers always get a reference and windows can still open.
            printer_ = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
        }
        suite::TakeUpPrinterChoice(st_, *printer_, suite::kOfficePrintSetup);
    }
    return *printer_;
}

// Matches the name exactly, case included, and returns false for an unknown one, which makes
// RunEntry show its "not built yet" box. Arguments travel in st_.FormArgs and must be set before
// the call.
bool Main::OpenWindow(const std::string& window) {
    if (window == "passlist") {
        passlist w(st_, this);
        ui::RunModal(w);
    } else if (window == "sysprefs") {
        sysprefs w(st_, this);
        ui::RunModal(w);
    } else if (window == "Equipment") {
        Equipment w(st_, this);
        ui::RunModal(w);
    } else if (window == "rcptinpt") {
        rcptinpt w(st_, this);
        ui::RunModal(w);
    } else if (window == "multiops") {
        multiops w(st_, this);
        ui::RunModal(w);
    } else if (window == "TaxForm") {
        TaxForm w(st_, this);
        // A false from Form_Load means the window is not shown, yet the result is still true
        // because the name was known.
        if (w.Form_Load()) ui::RunModal(w);
    } else if (window == "ReportForm") {
        ShowReportForm(st_, officePrinter(), this);
    } else if (window == "mgntrpts") {
        ShowMgntrpts(st_, officePrinter(), this);
    } else if (window == "pccharge") {
        pccharge w(st_, officePrinter(), this);  // no printer list: the slip goes to the receipt printer
        w.Form_Load();
        ui::RunModal(w);
    } else if (window == "ARForm") {
        office::ShowARForm(st_, officePrinter(), this);
    } else if (window == "PageShowCommissions") {
        office::ShowPageShow(st_, officePrinter(), office::ReportKind::Commissions, this);
    } else if (window == "Consign") {
        office::ShowConsign(st_, officePrinter(), st_.FormArgs.Pick2, this);
    } else if (window == "mail") {
        office::ShowMail(st_, officePrinter(), this);
    } else if (window == "addoff") {
        office::ShowAddOff(st_, this);
    } else {
        return false;
    }
    return true;
}
