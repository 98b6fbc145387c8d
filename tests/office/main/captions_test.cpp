// Every window the office's menus open, and each tab of it, shows its captions whole at the size it
// opens in: each entry is run on a copy of the sample store, each window that opens is looked at (its
// tabs one by one) and closed, and each box answered with its way out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/captions.h"
#include "platform/ui/modal.h"
#include "tests/office/setup/setupwindow_fixture.h"

namespace {

// Each box answered with its way out (Cancel, else No, else Abort, else OK); every other prompt cancelled.
class WayOut : public ui::PromptService {
protected:
    int doMsgBox(const BoxRequest& box) override {
        switch (box.flags & 7) {
            case ui::vbOKCancel: case ui::vbYesNoCancel: case ui::vbRetryCancel: return ui::vbCancel;
            case ui::vbYesNo: return ui::vbNo;
            case ui::vbAbortRetryIgnore: return ui::vbAbort;
            default: return ui::vbOK;
        }
    }
    std::optional<std::string> doInputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void doBeep() override {}
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice&) override { return std::nullopt; }
    std::optional<ui::FontChoice> doFont(const ui::FontChoice&) override { return std::nullopt; }
    std::optional<long> doColor(long) override { return std::nullopt; }
    std::optional<std::string> doFolder(const std::string&, const std::string&) override { return std::nullopt; }
};

std::string NameOf(const QWidget& w) {
    return w.objectName().isEmpty() ? w.metaObject()->className() : w.objectName().toStdString();
}

// The cut captions of a window, each tab of its tab boxes shown in turn.
void Look(QWidget& w, const std::string& entry, std::vector<std::string>& cut, std::set<std::string>& seen) {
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

class Walker : public ui::ModalDriver {
public:
    std::string entry;
    std::vector<std::string> cut;
    std::set<std::string> seen;
    // Looked at and closed once the window settled (its activation may run the events that call this).
    void opened(QDialog& d) override {
        QPointer<QDialog> guard(&d);
        QTimer::singleShot(20, &d, [this, guard] {
            if (!guard) return;
            Look(*guard, entry, cut, seen);
            guard->reject();
            if (guard && guard->isVisible()) guard->QDialog::done(QDialog::Rejected);
        });
    }
};

class Captions : public SetupWindowTest {};

TEST_F(Captions, EveryWindowOfTheMenusAndTheToolbarShowsItsCaptionsWhole) {
    Load();
    WayOut answers;
    ui::ScopedPromptService useAnswers(answers);
    Walker walker;
    ui::ScopedModalDriver useWalker(walker);
    Main window(st);
    auto walk = [&](const office::MenuEntry& e, bool toolbar) {
        using A = office::EntryAction;
        if (e.action != A::Window && e.action != A::SalesReport && e.action != A::MgtReport &&
            e.action != A::AddressOffsets && e.action != A::AccountsReceivable)
            return;
        const QWidgetList before = QApplication::topLevelWidgets();
        walker.entry = e.path + "/" + e.caption;
        window.Run(e, toolbar);
        ui::DoEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && w != &window) {
                Look(*w, walker.entry, walker.cut, walker.seen);
                w->close();
                w->deleteLater();
            }
        ui::DoEvents();
    };
    for (const office::MenuEntry& e : office::MenuTree()) walk(e, false);
    for (const office::MenuEntry& e : office::Toolbar()) walk(e, true);
    // The walk reached every window and tab these entries open on the sample store.
    for (const char* w : {"ARForm", "Equipment", "Equipment [Pole Display]", "PageShow", "QwikProd", "ReportForm",
                          "TaxForm", "TaxForm [Tax Two]", "TaxForm [Tax Three]", "addoff", "mail", "mgntrpts",
                          "multiops", "passlist", "pccharge", "rcptinpt", "rcptinpt [Laser/Ink Jet ]",
                          "rcptinpt [POS (Tape) Printer ]", "rcptinpt [Tractor Fed ]", "rcptinpt [Universal Settings]",
                          "sysprefs"})
        EXPECT_EQ(walker.seen.count(w), 1u) << w;
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
