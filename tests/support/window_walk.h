// A walk through a program's windows that leaves each one as a person leaves it without typing: by OK (or
// Enter where it has no OK), or by Cancel, Esc, its close box, or its own Exit or Close button. Around each
// step (a menu entry, a button, a window opened by the test) the folders under the test's root are compared
// byte for byte, and the store's tables row by row: a step that left a window unchanged writes nothing,
// unless the window lays a default where none was (`Defaults`).
//
//   testsupport::WindowWalk walk(tmp.path(), "office", way);
//   walk.defaults = {{"sysprefs", "Localdef.tvy", "the station's settings, laid on first open"}};
//   walk.step("main > Setup > Preferences", [&] { window.Run(entry, false); });
//   walk.finish();   // the differences found, and the window classes opened noted for the coverage test
//
// The classes of the windows opened, and of the widgets inside them, are noted beside the test program
// (sweep-sites/<program>.<test>.windows): tests/sweep/windows_test.cpp reads them after every walk.
#pragma once

#include <cxxabi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "tests/support/caption_walk.h"
#include "tests/support/sweep/coverage.h"
#include "tests/support/sweep/snapshot.h"

namespace testsupport {

enum class Leave { Ok, Cancel, Escape, CloseBox, ExitButton };

inline const char* NameOfWay(Leave way) {
    switch (way) {
        case Leave::Ok: return "OK";
        case Leave::Cancel: return "Cancel";
        case Leave::Escape: return "Esc";
        case Leave::CloseBox: return "the close box";
        case Leave::ExitButton: return "Exit";
    }
    return "?";
}

inline const std::vector<Leave>& EveryWayOut() {
    static const std::vector<Leave> ways{Leave::Ok, Leave::Cancel, Leave::Escape, Leave::CloseBox, Leave::ExitButton};
    return ways;
}

// The class a widget is of, without its namespaces ("office::About" is About).
inline std::string ClassOf(const QWidget& w) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string out = status == 0 && name ? name.get() : typeid(w).name();
    if (const size_t colons = out.rfind("::"); colons != std::string::npos) out = out.substr(colons + 2);
    return out;
}

// A button of the window whose caption, as drawn, is one of `captions` (any case).
inline QAbstractButton* ButtonCaptioned(QWidget& w, const std::vector<std::string>& captions) {
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        const std::string drawn = b->text().remove('&').trimmed().toLower().toStdString();
        for (const std::string& c : captions)
            if (drawn == c && b->isVisible() && b->isEnabled() && b->window() == &w) return b;
    }
    return nullptr;
}

// The window left by `way`, nothing typed. False when the window has no such way out (no Cancel or Exit
// button): it is then left as the caption walk leaves it.
inline bool LeaveBy(QWidget& w, Leave way) {
    auto key = [&](int code) {
        QWidget* target = w.focusWidget() ? w.focusWidget() : &w;
        ui::SendKey(target, code);
        return true;
    };
    switch (way) {
        case Leave::Ok:
            if (QAbstractButton* b = ButtonCaptioned(w, {"ok"})) return b->click(), true;
            return key(ui::vbKeyReturn);
        case Leave::Cancel:
            if (QAbstractButton* b = ButtonCaptioned(w, {"cancel"})) return b->click(), true;
            return false;
        case Leave::Escape: return key(ui::vbKeyEscape);
        case Leave::CloseBox: return w.close(), true;
        case Leave::ExitButton:
            if (QAbstractButton* b = ButtonCaptioned(w, {"exit", "close", "done", "quit", "return"}))
                return b->click(), true;
            return false;
    }
    return false;
}

// A window that lays a default where none was: what it writes (a pattern of paths relative to the root,
// a file, a database or "<database>|<table>", as sweep::PathMatches takes it) and why.
struct Default {
    std::string window;  // a piece of the step's name
    std::string writes;
    std::string why;
    // False for a record a window adds each time by design (the audit log's line for a window entered),
    // not a default laid once.
    bool onlyWhereNone = true;
};

// Each modal window looked at (its listed buttons pressed, as the caption walk does) and left by the
// walk's way; its class and the classes of its widgets noted.
class LeavingWalker : public Walker {
public:
    Leave way = Leave::Ok;
    std::set<std::string> classes;
    // What is done inside a window before it is left (window name, then the action: its menus walked).
    std::map<std::string, std::function<void(QDialog&)>> inside;
    void note(QWidget& w) {
        classes.insert(ClassOf(w));
        for (QWidget* c : w.findChildren<QWidget*>()) classes.insert(ClassOf(*c));
    }
    // Windows judged on their own, from their opening to their close (those a step that does work shows
    // after it, as the windows after a sale), and the judge (the walk's comparison around the leaving).
    std::set<std::string> alone;
    std::function<void(const std::string&, const std::function<void()>&)> judge;
    void opened(QDialog& d) override {
        note(d);  // as it opens: a run may end it before it settles
        QPointer<QDialog> guard(&d);
        QTimer::singleShot(20, &d, [this, guard] {
            if (!guard) return;
            note(*guard);
            const std::string name = NameOf(*guard);
            auto leave = [&] {
                Look(*guard, entry, cut, seen);
                if (!Press(*guard)) return;  // a press closed it
                if (const auto in = inside.find(name); in != inside.end()) {
                    const std::string was = entry;
                    in->second(*guard);
                    entry = was;
                }
                if (guard && guard->isVisible()) LeaveBy(*guard, way);
                ui::DoEvents();
            };
            if (alone.count(name) && judge) judge(entry + " > " + name, leave);
            else leave();
            // A window this way does not leave (no such button, a key it keeps) is let go as the caption
            // walk lets it go, so that the walk goes on.
            if (guard && guard->isVisible()) guard->reject();
            if (guard && guard->isVisible()) guard->QDialog::done(QDialog::Rejected);
        });
    }
};

class WindowWalk {
public:
    WayOut answers;
    ui::ScopedPromptService useAnswers{answers};
    LeavingWalker walker;
    ui::ScopedModalDriver useWalker{walker};
    std::vector<Default> defaults;
    std::vector<std::string> varying;  // paths whose bytes may vary (sweep::PathMatches)
    std::vector<std::string> written;  // each step that wrote, with what it wrote

    WindowWalk(std::filesystem::path root, std::string program, Leave way)
        : root_(std::move(root)), program_(std::move(program)) {
        walker.way = way;
        walker.judge = [this](const std::string& name, const std::function<void()>& leave) {
            const sweep::Snapshot before = snapshot();
            leave();
            check(name, before);
        };
    }
    ~WindowWalk() { Note(); }

    // The windows `open` shows, modal or not, each left by the walk's way; the folders and the store
    // compared before and after.
    // A door that does work (a sale): not judged itself; the windows it shows after its work are judged
    // alone (walker.alone).
    void run(const std::string& name, const std::function<void()>& open, const QWidget* keep = nullptr) {
        step(name, open, keep, false);
    }
    void step(const std::string& name, const std::function<void()>& open, const QWidget* keep = nullptr,
              bool judged = true) {
        sweep::Snapshot before = sweep::TakeSnapshot(root_, varying);
        steps_.push_back(&before);
        walker.entry = name;
        const QWidgetList tops = QApplication::topLevelWidgets();
        open();
        ui::DoEvents();
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !tops.contains(w) && w != keep) shown.emplace_back(w);
        for (const QPointer<QWidget>& w : shown) {
            if (!w || !w->isVisible()) continue;
            walker.note(*w);
            Look(*w, name, walker.cut, walker.seen);
            LeaveBy(*w, walker.way);
            ui::DoEvents();
            if (w && w->isVisible()) w->close();
        }
        ui::DoEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        steps_.pop_back();
        const sweep::Snapshot after = sweep::TakeSnapshot(root_, varying);
        if (judged) compare(name, before, after);
        // What this step (inside another's window) wrote is its own: the outer step is judged on the rest.
        if (!steps_.empty()) {
            sweep::Snapshot& outer = *steps_.back();
            auto carry = [](std::map<std::string, std::string>& into, const std::map<std::string, std::string>& a,
                            const std::map<std::string, std::string>& b) {
                std::set<std::string> keys;
                for (const auto* m : {&a, &b})
                    for (const auto& [k, _] : *m) keys.insert(k);
                for (const std::string& k : keys) {
                    const auto x = a.find(k), y = b.find(k);
                    if (x != a.end() && y != b.end() && x->second == y->second) continue;
                    if (y == b.end()) into.erase(k);
                    else into[k] = y->second;
                }
            };
            carry(outer.files, before.files, after.files);
            carry(outer.tables, before.tables, after.tables);
        }
    }
    // A window the test holds, left by the walk's way (the folders compared from `before`).
    void leave(const std::string& name, QWidget& w, const sweep::Snapshot& before) {
        walker.entry = name;
        walker.note(w);
        Look(w, name, walker.cut, walker.seen);
        LeaveBy(w, walker.way);
        ui::DoEvents();
        compare(name, before, sweep::TakeSnapshot(root_, varying));
    }
    // Each enabled entry of the window's menus but Exit (and those `skip` names) a step; only those `only`
    // names (as drawn) when it names any: the entries that open a window, not those that do work.
    void menus(QWidget& w, const std::string name, const std::string& skip = "Exit",
               const std::set<std::string>& only = {}) {
        QPointer<QWidget> window(&w);
        ForEachMenuEntry(w, skip, only, [&](const std::string& text, const std::string&, QAction& a) {
            step(name + " > " + text, [&] { a.trigger(); }, window);
        });
    }
    sweep::Snapshot snapshot() const { return sweep::TakeSnapshot(root_, varying); }
    // The folders compared with `before` (a window the test opened and let go itself).
    void check(const std::string& name, const sweep::Snapshot& before) {
        compare(name, before, sweep::TakeSnapshot(root_, varying));
    }

    // The classes met, beside the test program for the coverage test: a file for each test, written
    // again by each of its runs.
    void Note() const {
        std::error_code ec;
        std::filesystem::create_directories(sweep::ReachedFolder(), ec);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "walk";
        std::string file = program_ + "." + name + ".windows";
        for (char& c : file)
            if (c == '/') c = '_';
        std::ofstream out(sweep::ReachedFolder() / file, std::ios::trunc);
        for (const std::string& c : walker.classes) out << c << "\n";
    }

private:
    std::filesystem::path root_;
    std::string program_;
    std::vector<sweep::Snapshot*> steps_;  // the "before" of each step under way, outermost first

    void compare(const std::string& name, const sweep::Snapshot& a, const sweep::Snapshot& b) {
        std::set<std::string> keys;
        for (const auto* s : {&a, &b}) {
            for (const auto& [k, _] : s->files) keys.insert(k);
            for (const auto& [k, _] : s->tables) keys.insert(k);
        }
        for (const std::string& k : keys) {
            const bool table = k.find('|') != std::string::npos;
            const auto& ma = table ? a.tables : a.files;
            const auto& mb = table ? b.tables : b.files;
            const auto x = ma.find(k), y = mb.find(k);
            if (x != ma.end() && y != mb.end() && x->second == y->second) continue;
            if (allowed(name, k, x == ma.end()) || (table && allowed(name, k.substr(0, k.find('|')), x == ma.end())))
                continue;
            std::string what = x == ma.end()   ? " was made"
                               : y == mb.end() ? " is gone"
                                               : " changed";
            if (table && x != ma.end() && y != mb.end())
                what += ":\n        before " + x->second.substr(0, 300) + "\n        after  " + y->second.substr(0, 300);
            written.push_back(name + " (left by " + NameOfWay(walker.way) + "): " + k + what);
        }
    }
    bool allowed(const std::string& step, const std::string& path, bool wasNone) const {
        for (const Default& d : defaults)
            if ((wasNone || !d.onlyWhereNone) && step.find(d.window) != std::string::npos &&
                sweep::PathMatches(path, d.writes))
                return true;
        return false;
    }
};

inline std::string Listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

}  // namespace testsupport
