// A walk through a program's windows for captions cut: every box answered with its way out, and each
// modal window that opens looked at (each tab of its tab boxes in turn) and closed.
//
//   testsupport::CaptionWalk walk;
//   testsupport::WalkMenus(walk.walker, window, "main");   // or walker.entry = ...; open windows ...
//   EXPECT_EQ(walk.walker.cut, std::vector<std::string>{});
//
// A window reached only past a question or a file dialog, or by a button of another window, is reached
// by giving those answers and buttons (the rest keep their way out):
//   walk.answers.boxes["close the year?"] = ui::vbYes;        // a box whose text holds this
//   walk.answers.inputs["Consignor Code"] = "C1";              // an input box whose prompt holds this
//   walk.answers.savePath = dir + "/year.mdb";                 // the save dialog's choice
//   walk.walker.press["sysprefs"] = {"&More"};                 // buttons pressed, by caption or name
//   walk.walker.fill["poorder"] = [](QDialog& d) { ... };      // boxes filled in before the presses
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/captions.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace testsupport {

// Each box answered with its way out (Cancel, else No, else Abort, else OK); every other prompt cancelled.
// The answers given here go first.
class WayOut : public ui::PromptService {
public:
    std::map<std::string, int> boxes;           // a piece of a box's text and its answer
    std::map<std::string, std::string> inputs;  // a piece of an input box's prompt and the text typed
    std::optional<std::string> openPath, savePath;

protected:
    int doMsgBox(const BoxRequest& box) override {
        for (const auto& [piece, answer] : boxes)
            if (box.text.find(piece) != std::string::npos) return answer;
        switch (box.flags & 7) {
            case ui::vbOKCancel: case ui::vbYesNoCancel: case ui::vbRetryCancel: return ui::vbCancel;
            case ui::vbYesNo: return ui::vbNo;
            case ui::vbAbortRetryIgnore: return ui::vbAbort;
            default: return ui::vbOK;
        }
    }
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string&, const std::string&) override {
        for (const auto& [piece, text] : inputs)
            if (prompt.find(piece) != std::string::npos) return text;
        return std::nullopt;
    }
    void doBeep() override {}
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override { return openPath; }
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override { return savePath; }
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice&) override { return std::nullopt; }
    std::optional<ui::FontChoice> doFont(const ui::FontChoice&) override { return std::nullopt; }
    std::optional<long> doColor(long) override { return std::nullopt; }
    std::optional<std::string> doFolder(const std::string&, const std::string&) override { return std::nullopt; }
};

inline std::string NameOf(const QWidget& w) {
    return w.objectName().isEmpty() ? w.metaObject()->className() : w.objectName().toStdString();
}

// The cut captions of a window, each tab of its tab boxes shown in turn.
inline void Look(QWidget& w, const std::string& entry, std::vector<std::string>& cut, std::set<std::string>& seen) {
    std::vector<QTabWidget*> tabs;
    for (QTabWidget* t : w.findChildren<QTabWidget*>()) tabs.push_back(t);
    auto note = [&](const std::string& where) {
        seen.insert(NameOf(w) + where);
        for (const std::string& c : ui::CutCaptions(w)) cut.push_back(entry + " > " + NameOf(w) + where + ": " + c);
    };
    note("");
    for (QTabWidget* t : tabs)
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabEnabled(i) || t->currentIndex() == i) continue;
            t->setCurrentIndex(i);
            ui::DoEvents();
            note(" [" + t->tabText(i).toStdString() + "]");
        }
}

// A button of the window by its caption or its object name (nullptr when it has none such).
inline QAbstractButton* FindButton(QWidget& w, const std::string& name) {
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->text().toStdString() == name || b->objectName().toStdString() == name) return b;
    return nullptr;
}

// True when the button can be pressed, after showing the first tab that shows it enabled if need be.
inline bool ShowPressable(QWidget& w, QAbstractButton& b) {
    if (b.isEnabled() && b.isVisible()) return true;
    for (QTabWidget* t : w.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabEnabled(i)) continue;
            t->setCurrentIndex(i);
            ui::DoEvents();
            if (b.isEnabled() && b.isVisible()) return true;
        }
    return false;
}

class Walker : public ui::ModalDriver {
public:
    std::string entry;
    std::vector<std::string> cut;
    std::set<std::string> seen;
    // The buttons pressed in a window once it was looked at (window name, then the captions or object
    // names of the buttons that open another window or show another page), and "window: button" of each
    // press made. The window is looked at again after a press that opened no window (another page).
    std::map<std::string, std::vector<std::string>> press;
    std::set<std::string> pressed;
    // What a person fills in before pressing them (window name, then the action on the window).
    std::map<std::string, std::function<void(QDialog&)>> fill;
    // Looked at, its buttons pressed, and closed once the window settled (its activation may run the
    // events that call this).
    void opened(QDialog& d) override {
        ++opens_;
        QPointer<QDialog> guard(&d);
        QTimer::singleShot(20, &d, [this, guard] {
            if (!guard) return;
            Look(*guard, entry, cut, seen);
            if (!Press(*guard)) return;  // a press closed it
            guard->reject();
            if (guard && guard->isVisible()) guard->QDialog::done(QDialog::Rejected);
        });
    }
    // False when a press closed the window.
    bool Press(QDialog& d) {
        const auto listed = press.find(NameOf(d));
        if (listed == press.end()) return true;
        if (const auto filled = fill.find(NameOf(d)); filled != fill.end()) filled->second(d);
        QPointer<QDialog> guard(&d);
        const std::string name = NameOf(d);
        for (const std::string& button : listed->second) {
            QAbstractButton* b = FindButton(d, button);
            if (b == nullptr || !ShowPressable(d, *b)) continue;
            const std::string was = entry;
            entry += " > " + name + " > " + button;
            pressed.insert(name + ": " + button);
            const int opensBefore = opens_;
            b->click();
            ui::DoEvents();
            if (guard && guard->isVisible() && opens_ == opensBefore) Look(*guard, entry, cut, seen);
            entry = was;
            if (!guard || !guard->isVisible()) return false;
        }
        return true;
    }

private:
    int opens_ = 0;
};

// The windows `open` shows without a modal loop, looked at and closed (their owners delete them).
template <class F>
void LookAtNewWindows(Walker& walker, const QWidget* keep, F&& open) {
    const QWidgetList before = QApplication::topLevelWidgets();
    open();
    ui::DoEvents();
    std::vector<QPointer<QWidget>> opened;  // closing one may let another go
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.contains(w) && w != keep) opened.emplace_back(w);
    for (const QPointer<QWidget>& w : opened)
        if (w && w->isVisible()) {
            Look(*w, walker.entry, walker.cut, walker.seen);
            w->close();
        }
    ui::DoEvents();
}

// The answers and the walker in force while it lives.
struct CaptionWalk {
    WayOut answers;
    ui::ScopedPromptService useAnswers{answers};
    Walker walker;
    ui::ScopedModalDriver useWalker{walker};
};

// The window looked at, then each enabled entry of its menus run but Exit (and those `skip` names), each
// window it opens looked at and closed. Names are compared as drawn ("E&xit" is Exit). An entry that
// lets the window go ends the walk of it (the window and its entries are held by guards, never past
// their deletion).
// Each enabled entry of a window's menus but Exit (and those `skip` names), in the order Qt holds them:
// `each(text, drawn, entry)` is called with the entry's own text ("E&xit"), its text as drawn ("Exit") and
// the entry, until the window is gone (the window and its entries are held by guards, never past their
// deletion). Only those `only` names (as drawn) when it names any.
template <class Each>
void ForEachMenuEntry(QWidget& w, const std::string& skip, const std::set<std::string>& only, Each each) {
    QPointer<QWidget> window(&w);
    std::vector<QPointer<QAction>> actions;
    for (QAction* a : w.findChildren<QAction*>()) actions.emplace_back(a);
    for (const QPointer<QAction>& a : actions) {
        if (!window) break;
        if (!a) continue;
        const std::string text = a->text().toStdString();
        const std::string drawn = QString(a->text()).remove('&').toStdString();
        if (a->menu() || a->isSeparator() || text.empty() || !a->isEnabled()) continue;
        if (drawn.find("Exit") != std::string::npos || drawn.find(skip) != std::string::npos) continue;
        if (!only.empty() && !only.count(drawn)) continue;
        each(text, drawn, *a);
    }
}

inline void WalkMenus(Walker& walker, QWidget& w, const std::string& name, const std::string& skip = "Exit") {
    walker.entry = name;
    Look(w, name, walker.cut, walker.seen);
    QPointer<QWidget> window(&w);
    ForEachMenuEntry(w, skip, {}, [&](const std::string& text, const std::string&, QAction& a) {
        walker.entry = name + " > " + text;
        LookAtNewWindows(walker, window, [&] { a.trigger(); });
        // What the entry let go goes now, as on the program's return to its event loop (a nested loop
        // would delete it under a later entry).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

}  // namespace testsupport
