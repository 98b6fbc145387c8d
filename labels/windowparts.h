// Small helpers of the label program's windows: a transparent label of given text, font and colour,
// placed in twips, and the backdrop following a window's minimising.
#pragma once

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <functional>
#include <initializer_list>
#include <QRect>
#include <string>

#include "labels/state.h"

namespace labels {

struct LabelFont {
    std::string family;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
};

class LabelScreen;

// A work window minimised hides the backdrop; restored, it shows it again and comes back in front of it.
// For the window's changeEvent.
void FollowMinimise(QWidget& window, QEvent* event, LabelScreen& screen);

// The frame the two database connection windows share: name, caption, fixed size in twips, and the
// heading "Database Connection" (Label2) that it returns.
QLabel* ConnectionWindowFrame(QWidget& window, const char* name, int width, int height);

// The Edit menu's Cut, Copy and Paste on the focused text box: Cut and Copy clear the clipboard and put
// the selection on it (Cut then removes it), Paste replaces the selection with the clipboard's text.
// Nothing happens without a focused box (or, for Cut and Copy, without a selection).
void CutSelection();
void CopySelection();
void PasteClipboard();

// The menus the work windows end with: Options (the three colour entries, `barCodeBoxColours` naming
// the second), the Company Info entry (hidden; returned) and Help. The handlers get the entry's index.
QAction* AddOptionsInfoHelpMenus(QMenuBar* bar, const char* barCodeBoxColours, const std::function<void(int)>& colours,
                                 const std::function<void()>& info, const std::function<void(int)>& help);
// A toolbar button of a work window: its key (also its caption) and the status text shown while the
// mouse is over it.
struct ToolButton {
    const char* key;
    const char* status;
};
// Adds the buttons to `bar` (a ui::ToolBar); `status` shows a button's status text.
void AddToolButtons(QWidget* bar, std::initializer_list<ToolButton> buttons,
                    const std::function<void(const std::string&)>& status);

// The Help menu's entries: 1 the contents, 2 the index search, 4 the About window (modal over `window`).
void ShowHelp(LabelState& st, QWidget* window, int index);

QLabel* TextLabel(QWidget* parent, const std::string& text, const LabelFont& font, const QColor& colour, QRect twips,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

}  // namespace labels
