/*
 * Builds the pieces that the label program's windows share: labels, menus, toolbar buttons, the
 * clipboard commands and the connection windows' frame. Labels and menus are created under a
 * parent that the caller passes and that owns them; choices go back through the caller's
 * callbacks, with a number telling which entry was chosen. ShowHelp understands the numbers that
 * AddOptionsInfoHelpMenus gives its help entries. Nothing is kept between calls: the clipboard
 * commands look up the focused box anew each time.
 */
#include "labels/windowparts.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPalette>

#include "common/contextids.h"
#include "labels/about.h"
#include "labels/startup.h"
#include "platform/ui/modal.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

namespace labels {

void FollowMinimise(QWidget& window, QEvent* event, LabelScreen& screen) {
    // Maximising also arrives as a state change, so the else branch can run for a window that was
    // not minimised before.
    if (event->type() != QEvent::WindowStateChange) return;
    if (window.isMinimized()) {
        screen.HideBackdrop();
    } else {
        // The backdrop stays behind this window.
        screen.ShowBackdrop();
        // Showing the backdrop can bring it to the front, so the raise and the activation have to
        // follow it.
        window.raise();
        window.activateWindow();
    }
}

QLabel* TextLabel(QWidget* parent, const std::string& text, const LabelFont& font, const QColor& colour, QRect twips,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    QFont f(QString::fromStdString(font.family.empty() ? "Arial" : font.family));
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    label->setFont(f);
    label->setAlignment(alignment);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    ui::Move(*label, twips.x(), twips.y(), twips.width(), twips.height());
    return label;
}

void CutSelection() {
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()); box && box->hasSelectedText()) {
        ui::ClearClipboard();
        ui::SetClipboardText(box->selectedText().toStdString());
        // del() removes the selected text, so the copy to the clipboard has to come first.
        box->del();
    }
}

void CopySelection() {
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()); box && box->hasSelectedText()) {
        ui::ClearClipboard();
        ui::SetClipboardText(box->selectedText().toStdString());
    }
}

void PasteClipboard() {
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        box->insert(QString::fromStdString(ui::ClipboardText()));
}

QAction* AddOptionsInfoHelpMenus(QMenuBar* bar, const char* barCodeBoxColours, const std::function<void(int)>& colours,
                                 const std::function<void()>& info, const std::function<void(int)>& help) {
    QMenu* options = bar->addMenu("&Options");
    // Each lambda copies its std::function: the parameters are references and may be gone by the
    // time an entry is chosen.
    ui::AddMenuItem(options, "&Entry Box Colors", "", [colours] { colours(1); });
    ui::AddMenuItem(options, barCodeBoxColours, "", [colours] { colours(2); });
    ui::AddMenuItem(options, "&Default Colors", "", [colours] { colours(3); });
    // A menu-bar entry without items of its own: it acts when chosen.
    QAction* mnuInfo = bar->addAction("Company &Info");
    QObject::connect(mnuInfo, &QAction::triggered, bar, [info] { info(); });
    mnuInfo->setVisible(false);
    QMenu* menu = bar->addMenu("&Help");
    ui::AddMenuItem(menu, "&Contents", "F1", [help] { help(1); });
    ui::AddMenuItem(menu, "&Search For Help On...", "", [help] { help(2); });
    menu->addSeparator();
    ui::AddMenuItem(menu, "&About Code Name: Vixel", "", [help] { help(4); });
    return mnuInfo;
}

void AddToolButtons(QWidget* bar, std::initializer_list<ToolButton> buttons,
                    const std::function<void(const std::string&)>& status) {
    auto* toolBar = static_cast<ui::ToolBar*>(bar);
    for (const ToolButton& b : buttons) {
        // b.status + 1 skips the first character of the status text, while the hover text below
        // keeps it: "xOpen" gives "Open" here. A status must therefore have at least one
        // character.
        QAction* a = toolBar->addButton(b.key, b.status + 1, QIcon(), b.key);
        // An owned copy, because b refers to a list element that need not outlive this call.
        const std::string text = b.status;
        QObject::connect(a, &QAction::hovered, toolBar, [status, text] { status(text); });
    }
}

void ShowHelp(LabelState& st, QWidget* window, int index) {
    if (index == 1) suite::HelpContents(st.Help);
    if (index == 2) suite::HelpSearch(st.Help);
    if (index == 4) {
        About about(window);
        ui::RunModal(about);
    }
}

QLabel* ConnectionWindowFrame(QWidget& window, const char* name, int width, int height) {
    window.setObjectName(name);
    window.setWindowTitle(QString::fromUtf8("Selvo 2000\u00ae Database Connection"));
    window.setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // Closing only hides the window; the object stays with its creator.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    ui::Resize(window, width, height);
    // Has to follow the resize: it freezes the pixel size that the twips were turned into.
    window.setFixedSize(window.size());
    return TextLabel(&window, "Database Connection", {"MS Sans Serif", 12, true, false}, Qt::blue,
                     {0, 120, width, 360}, Qt::AlignCenter);
}

}  // namespace labels
