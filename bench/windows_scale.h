// The walk of every window of a program at a large store, timed (run by hand, never by ctest): each window
// opened by its door (a menu entry, a toolbar button, a button of another window), from the door's click
// to the window drawn (shown and its first paint begun), and the process's memory over its idle size at
// that moment and at its most since the click. Each program of the suite is its own process (the
// programs' windows share class names), and windows_scale_bench runs them all and prints the table.
//
// A program's walk:
//   windowscale::Walk walk("office");
//   walk.idle();                                          // the main window up: the idle size
//   walk.door("File > Open", [&] { window.Run(e); });    // each window it opens drawn, timed, closed
//   return walk.finish();                                 // each row was printed as it was taken
//
// Every box is answered with its way out (testsupport::WayOut); the buttons of a window listed in
// walker.press are pressed once it is drawn, each press a door of its own.
#pragma once

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/largestore.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "store/maker.h"
#include "store/samplesettings.h"
#include "store/startup.h"
#include "tests/support/caption_walk.h"

namespace windowscale {

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:").
inline long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    long kb = 0;
    while (status >> word)
        if (word == key && status >> kb) return kb;
    return 0;
}

// The high-water mark of the resident size set back to the size now.
inline void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// One door and the window it drew ("-" when it drew none; a box it showed instead is named).
struct Row {
    std::string door, window;
    double ms = 0;
    double mbNow = 0, mbPeak = 0;  // over the idle size: when drawn, and at the most since the click
};

// The way out of every box, the last box's text kept for the table.
class Answers : public testsupport::WayOut {
public:
    std::string lastBox;

protected:
    // A box answered at the moment it shows: what its caller hands it to run meanwhile (a read under a
    // question) is left to the caller, so that the door's time is the time to the box.
    void workUnderBox(ui::WorkUnderBox&) override {}
    int doMsgBox(const BoxRequest& box) override {
        lastBox = box.text;
        return testsupport::WayOut::doMsgBox(box);
    }
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string& text) override {
        lastBox = prompt;
        return testsupport::WayOut::doInputBox(prompt, title, text);
    }
};

class Walk;

// Each modal window drawn and timed as it opens; its listed buttons pressed (each press a door, named by
// the walker's entry as the press sets it), what is
// done inside it done, and it is closed.
class TimedWalker : public testsupport::Walker {
public:
    explicit TimedWalker(Walk& walk) : walk_(walk) {}
    // What is done inside a window before it is closed (window name, then the action).
    std::map<std::string, std::function<void(QDialog&)>> inside;
    void opened(QDialog& d) override;

private:
    Walk& walk_;
};

// The moment each window since the click first began to paint itself (a window that shows at once and
// then does its work, a tally behind a "please wait" panel, is drawn from that moment).
class FirstPaints : public QObject {
public:
    std::map<const QWidget*, std::chrono::steady_clock::time_point> at;
    FirstPaints() { qApp->installEventFilter(this); }
    ~FirstPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(o)->window();
            if (!at.count(w)) at[w] = std::chrono::steady_clock::now();
        }
        return false;
    }
};

class Walk {
public:
    Answers answers;
    ui::ScopedPromptService useAnswers{answers};
    TimedWalker walker{*this};
    ui::ScopedModalDriver useWalker{walker};
    std::vector<Row> rows;

    explicit Walk(std::string program) : program_(std::move(program)) {}

    // The idle size: the program's first window up and drawn, nothing else open.
    void idle() {
        ui::DoEvents();
        malloc_trim(0);
        idleKb_ = StatusKb("VmRSS:");
        std::printf("idle\t%s\t%.1f\n", program_.c_str(), idleKb_ / 1024.0);
        std::fflush(stdout);
    }
    long idleKb() const { return idleKb_; }

    // The door clicked: the clock starts and the high-water mark is set back (what earlier windows freed
    // given back to the system first, so that each window's figure is its own).
    void click(const std::string& door) {
        door_ = door;
        malloc_trim(0);
        ResetPeak();
        paints_.at.clear();
        t0_ = std::chrono::steady_clock::now();
    }
    // The window shown: its first paint done (the moment it began, where it painted itself before now),
    // the time and the memory noted.
    void drawn(QWidget& w) {
        const QPixmap painted = w.grab();
        (void)painted;
        auto drawnAt = std::chrono::steady_clock::now();
        if (const auto first = paints_.at.find(&w); first != paints_.at.end()) drawnAt = std::min(drawnAt, first->second);
        const double ms = std::chrono::duration<double, std::milli>(drawnAt - t0_).count();
        Row r;
        r.door = door_;
        r.window = testsupport::NameOf(w);
        r.ms = ms;
        r.mbNow = (StatusKb("VmRSS:") - idleKb_) / 1024.0;
        r.mbPeak = (StatusKb("VmHWM:") - idleKb_) / 1024.0;
        add(r);
        ++drawnInDoor_;
    }

    // A door: `open` run from its click; each window it shows, modal (through the walker) or not (a new
    // top-level window when it returns), drawn, timed and closed. A door that drew no window is listed
    // with the time it took and the box it showed. `leaveOpen`: the windows it shows stay (the next
    // doors are in them).
    void door(const std::string& name, const std::function<void()>& open, const QWidget* keep = nullptr,
              bool leaveOpen = false) {
        const QWidgetList before = QApplication::topLevelWidgets();
        answers.lastBox.clear();
        drawnInDoor_ = 0;
        const std::string was = walker.entry;
        walker.entry = name;
        click(name);
        open();
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && w != keep) shown.emplace_back(w);
        for (const QPointer<QWidget>& w : shown)
            if (w && w->isVisible()) drawn(*w);
        if (drawnInDoor_ == 0) {
            Row r;
            r.door = name;
            r.window = answers.lastBox.empty() ? "-" : "box: " + answers.lastBox.substr(0, 60);
            for (char& c : r.window)
                if (c == '\n' || c == '\r' || c == '\t') c = ' ';
            r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
            r.mbNow = (StatusKb("VmRSS:") - idleKb_) / 1024.0;
            r.mbPeak = (StatusKb("VmHWM:") - idleKb_) / 1024.0;
            add(r);
        }
        if (!leaveOpen)
            for (const QPointer<QWidget>& w : shown)
                if (w && w->isVisible()) w->close();
        ui::DoEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        walker.entry = was;
    }

    // Each enabled entry of the window's menus but Exit (and those `skip` names) a door; only those `only`
    // names (as drawn) when it names any.
    void menus(QWidget& w, const std::string& name, const std::string& skip = "Exit",
               const std::set<std::string>& only = {}) {
        QPointer<QWidget> window(&w);
        testsupport::ForEachMenuEntry(w, skip, only, [&](const std::string&, const std::string& drawn, QAction& a) {
            door(name + " > " + drawn, [&] { a.trigger(); }, window);
        });
    }

    // Each row on standard output as it is taken, one a line: program, door, window, ms, MB over idle when
    // drawn and at the most (tab-separated; windows_scale_bench reads them), so that a walk that dies
    // leaves the rows before it.
    void add(const Row& r) {
        rows.push_back(r);
        std::printf("row\t%s\t%s\t%s\t%.1f\t%.1f\t%.1f\n", program_.c_str(), r.door.c_str(), r.window.c_str(), r.ms,
                    r.mbNow, r.mbPeak);
        std::fflush(stdout);
    }
    int finish() const {
        std::fflush(stdout);
        return 0;
    }

private:
    std::string program_;
    FirstPaints paints_;
    long idleKb_ = 0;
    std::string door_;
    std::chrono::steady_clock::time_point t0_ = std::chrono::steady_clock::now();
    int drawnInDoor_ = 0;
};

inline void TimedWalker::opened(QDialog& d) {
    walk_.drawn(d);
    const std::string name = testsupport::NameOf(d);
    // Each listed button a door: its press starts the clock.
    if (const auto listed = press.find(name); listed != press.end())
        for (const std::string& caption : listed->second)
            if (QAbstractButton* b = testsupport::FindButton(d, caption))
                QObject::connect(b, &QAbstractButton::pressed, &d, [this] { walk_.click(entry); });
    QPointer<QDialog> guard(&d);
    QTimer::singleShot(0, &d, [this, guard, name] {
        if (!guard) return;
        if (!Press(*guard)) return;  // a press closed it
        if (const auto in = inside.find(name); in != inside.end() && guard) {
            const std::string was = entry;
            in->second(*guard);
            entry = was;
        }
        if (guard && guard->isVisible()) guard->reject();
        if (guard && guard->isVisible()) guard->QDialog::done(QDialog::Rejected);
    });
}

// The sample's settings files in a data folder that has none (the large store lays the store alone; each
// program would lay its own defaults at its first start).
inline void SettingsWhereNone(const std::string& data) {
    if (!std::filesystem::exists(data + "/sysdef.tvy")) store::WriteSampleSettings(data, data);
}

// The large store at `factor` of its full size with the sample's settings: the store the walk runs on when
// it is given none.
inline void LaySmall(const std::string& app, double factor) {
    store::RegisterWithLayer();
    largestore::LayFiles(app + "/posdata", largestore::Scaled(factor));
    SettingsWhereNone(app + "/posdata");
}

// The number given as `--scale F` (the laid store's size against the full one), else `otherwise`.
inline double ScaleArg(int argc, char** argv, double otherwise) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--scale") return std::stod(argv[i + 1]);
    return otherwise;
}

// The folder the walk runs on: `--store DIR` (a program folder holding posdata, already a copy of its
// own: the walk's answers may write; the sample's settings are laid where it has none), else a store laid
// small in a temporary folder by `lay`.
struct Folder {
    std::string app;
    std::filesystem::path laid;  // removed at the end when the walk laid it
    Folder(int argc, char** argv, const std::function<void(const std::string& app)>& lay) {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::string(argv[i]) == "--store") app = argv[i + 1];
        if (app.empty()) {
            laid = std::filesystem::temp_directory_path() / ("windows_scale_" + std::to_string(::getpid()));
            std::filesystem::remove_all(laid);
            app = (laid / "app").string();
            lay(app);
        }
        SettingsWhereNone(data());
    }
    ~Folder() {
        if (!laid.empty()) std::filesystem::remove_all(laid);
    }
    std::string data() const { return app + "/posdata"; }
    std::string locks() const {
        const std::string l = app + "/../walk-locks";
        std::filesystem::create_directories(l);
        return l;
    }
};

}  // namespace windowscale

