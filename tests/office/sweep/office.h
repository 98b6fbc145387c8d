// The back office as a flow of the sweeps meets it: the main window on the installed sample store,
// started as the office's main starts it (its start-up, the splash's pause, the main window shown), its
// menus chosen as a person chooses them, and its shut-down when the flow ends.
//
//   sweep::Flow{.name = "SystemSetup", .lay = office_sweep::Lay, .run = [](sweep::Places& at, sweep::Person& p) {
//       office_sweep::Office o(at, p);
//       if (!o.up()) return;
//       o.choose("&Setup", "&System Setup");
//   }}
#pragma once

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <stdexcept>
#include <QRect>
#include <memory>
#include <string>

#include "common/programshell.h"
#include "office/main/main.h"
#include "platform/ui/application.h"
#include "tests/support/support.h"
#include "platform/runtime/dates.h"
#include "platform/ui/geometry.h"
#include "tests/support/store_template.h"
#include "tests/support/sweep/sweep.h"

namespace office_sweep {

// A button of a window by its caption ("&OK"), for windows whose buttons are not members.
inline QPushButton* Button(QWidget& window, const QString& caption) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    throw std::logic_error("the window " + window.objectName().toStdString() + " has no button " + caption.toStdString());
}

// The chooser of Compact and Repair: the database of `name` in its list and OK, or "Other File..." (the
// person's open dialog then names the file).
inline void ChooseDatabase(QDialog& chooser, const std::string& name) {
    if (name.empty()) {
        Button(chooser, "Other &File...")->click();
        return;
    }
    auto* list = chooser.findChild<QListWidget*>();
    const auto found = list->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    if (found.isEmpty()) throw std::logic_error("the chooser does not list " + name);
    list->setCurrentItem(found.front());
    Button(chooser, "&OK")->click();
}

// The installed sample store in the run's program folder.
inline void Lay(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

// The settings files of cells (sysdef.tvy, Localdef.tvy) are read and written by position: another
// station's save that holds more than the cells keeps what lies beyond them, with this office's changed
// cells written over the file as it stands. Such a file begins with the cells the clean run wrote.
inline bool CellsOverAnotherSave(const std::string& what, const std::string& left, const std::string& clean) {
    return (what == "app/posdata/sysdef.tvy" || what == "app/posdata/Localdef.tvy") && clean.size() == 30000 &&
           left.size() > clean.size() && left.compare(0, clean.size(), clean) == 0;
}

class Office {
public:
    Office(sweep::Places& at, sweep::Person& person)
        : screens_({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}}) {
        (void)person;
        st.Station.AppPath = at.program.string();
        window = std::make_unique<Main>(st);
        {
            // The splash's two seconds pass at once: the clock moves on half a second at each reading while
            // the office starts, then by the runner's pace again (its count of steps, not this machine's speed).
            // The start as the office's main runs it: a failure that escapes it is its box.
            rt::SetSteadyClock([this] { return now_ += 0.5; });
            bool failed = false;
            up_ = suite::StartProgram("Selvo Office", [this] { return window->Form_Load(); }, failed);
            rt::SetSteadyClock([this] { return now_ += 0.001; });
        }
    }
    // The office left open at the end of a flow is let go without its shut-down: the work of the flow is
    // what is swept, and the shut-down's writes are the flows' that end the office (exit()).
    ~Office() {
        window.reset();
        // The runner's pace again, from where this office left the clock.
        rt::SetSteadyClock([now = std::make_shared<double>(now_)] { return *now += 0.001; });
    }
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    bool up() const { return up_; }

    // A menu entry by its menu's path and its caption, as a click on it runs it.
    void choose(const std::string& path, const std::string& caption) {
        QAction* a = window->MenuAction(path, caption);
        if (!a) throw std::logic_error("the office has no menu entry " + path + " > " + caption);
        // Through the door a click's event takes (ui::Application).
        ui::RunWork(a, [a] { a->trigger(); });
    }

    // File > Exit: the office ends, writing back the settings this run changed (and those missing).
    void exit() { choose("&File", "E&xit"); }

    // File > Print Setup answered with "Print to File (PDF)" into `pdf`: the office's printer prints into it.
    void printToFile(sweep::Person& person, const std::filesystem::path& pdf) {
        person.print(ui::PrinterChoice{"", 1, 1, pdf.string()});
        choose("&File", "&Print Setup...");
    }

    OfficeState st;
    std::unique_ptr<Main> window;

private:
    ui::ScopedScreens screens_;
    bool up_ = false;
    double now_ = 0;  // the steady clock while the office lives
};

// The Print Setup of an earlier run, kept: "Print to File (PDF)" into out/kept.pdf. The kept choice names
// the run's own folder (a flow's `varying` takes printers.ini and the PDF in).
inline void KeepPdfChoice(sweep::Places& at) {
    testsupport::WriteBytes((at.data / "printers.ini").string(),
                            "office.device=Print to File (PDF)\r\noffice.file=" + (at.out / "kept.pdf").string() + "\r\n");
}

// Reports > Print Master Sales Report, the office started as its main starts it.
inline void PrintMasterSalesReport(sweep::Places& at, sweep::Person& person) {
    Office o(at, person);
    if (!o.up()) return;
    o.choose("&Reports", "Print &Master Sales Report");
}

}  // namespace office_sweep
