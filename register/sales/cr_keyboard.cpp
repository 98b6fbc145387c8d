// The keyboard register's parts of the sales window: the mouse-controlled toolbar, the Preferences menu
// of the keyboard build, and the keyboard form's layout procedures that other code calls on the window.
#include <QAction>
#include <QLabel>
#include <QPainter>
#include <stdexcept>

#include "common/contextids.h"
#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "register/core/fatal.h"
#include "register/core/settingsfiles.h"
#include "register/sales/cr.h"
#include "register/sales/menuitems.h"
#include "register/sales/saleslayout.h"

namespace {


// What a toolbar position does.
enum class Tool { None, Key, AbortKey, FileItem, ActionsItem, ViewItem, Help };

// What code means depends on tool. For Key and AbortKey it is the key code handed to
// Text1_KeyDown, for the three menu kinds it is the index given to that menu's click handler.
// Positions 6 and 7 both carry 116, and only tool separates deleting a row from aborting the
// transaction.
struct ToolButton {
    Tool tool;
    int code;  // the key code, or the menu item's position
    const char* toolTip;
    const char* picture;
};

// By position, 1 to 19 (index 0 unused).
constexpr ToolButton kTools[20] = {
    {Tool::None, 0, "", ""},
    {Tool::None, 0, "", ""},
    {Tool::Key, 119, "Total/Tender the Transaction (F8)", "F8"},
    {Tool::Key, 120, "Product Lookup (F9)", "F9"},
    {Tool::Key, 114, "Identify Customer (F3)", "F3"},
    {Tool::None, 0, "", ""},
    {Tool::Key, 116, "Delete Current Row (F5)", "F5"},
    {Tool::AbortKey, 116, "Delete/Abort Current Transaction (Ctrl-F5)", "^F5"},
    {Tool::Key, 117, "Recall Past Transaction (F6)", "F6"},
    {Tool::None, 0, "", ""},
    {Tool::Key, 118, "Adjustments to Highlighted Product (F7)", "F7"},
    {Tool::Key, 115, "Adjustments to Entire Transaction (F4)", "F4"},
    {Tool::None, 0, "", ""},
    {Tool::FileItem, 1, "Reprint Last Receipt (Ctrl-P)", "Prn"},
    {Tool::ActionsItem, 15, "Open Cash Drawer (Ctrl-O)", "Drw"},
    {Tool::ViewItem, 4, "Product Information On Next Item (Ctrl-N)", "Inf"},
    {Tool::None, 0, "", ""},
    {Tool::Key, 122, "Charge Cards (F11)", "F11"},
    {Tool::None, 0, "", ""},
    {Tool::Help, 0, "Help", "?"},
};

// Text1_KeyDown takes this as its Shift argument, where CommandKey passes 0.
constexpr int kCtrl = 2;

// The toolbar's pictures: the key or the command, boxed.
QIcon ToolPicture(const char* glyph) {
    QPixmap p(24, 22);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(0, 0, 128));
    // Qt outlines a rectangle one pixel beyond its width and height, so 23 by 21 just fills the 24
    // by 22 picture; 24 by 22 would lose the right and bottom edges.
    g.drawRect(0, 0, 23, 21);
    QFont f("Liberation Sans");
    // Three characters need the smaller type to fit the box: "F11" and "^F5" get 9 pixels, "F8"
    // and "?" get 11. The length is counted in bytes, which equals characters as long as the table
    // holds plain ASCII.
    f.setPixelSize(std::char_traits<char>::length(glyph) > 2 ? 9 : 11);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRect(0, 0, 24, 22), Qt::AlignCenter, QString::fromUtf8(glyph));
    return QIcon(p);
}

}  // namespace

// ---- the keyboard form's procedures --------------------------------------------------------------------

KeyboardSalesLayout& CR::keyboard() const {
    // The layout's type tells the two builds apart. Code that can also run on the touch form has
    // to ask keyboardForm() first, as ShowOnPole does, because here the wrong layout throws.
    auto* k = dynamic_cast<KeyboardSalesLayout*>(layout_.get());
    if (!k) throw std::logic_error("the touch register's sales window has no keyboard layout");
    return *k;
}

bool CR::keyboardForm() const { return dynamic_cast<KeyboardSalesLayout*>(layout_.get()) != nullptr; }

// These three pass the window itself to the keyboard layout, and through keyboard() they throw on
// the touch form.
void CR::toolbaradjust() { keyboard().toolbaradjust(*this); }
void CR::customerdisplay() { keyboard().customerdisplay(*this); }
void CR::drawframeon(const QWidget& topLeft, const QWidget& lowestRight, const std::string& style, int framewidth) {
    keyboard().drawframeon(*this, topLeft, lowestRight, style, framewidth);
}

// ---- the preferences at start-up -----------------------------------------------------------------------

void CR::RestoreMouseToolbar() {
    // The tick is set before the layout is adjusted, the same order as item 6 of
    // keyboardPreferences.
    menuParray[6]->setChecked(true);
    toolbaradjust();
}

// Only the tick changes here. Neither the station setting nor the layout is touched, unlike a
// choice of item 8 in keyboardPreferences.
void CR::CheckCustomerDisplay(bool checked) { menuParray[8]->setChecked(checked); }

// ---- the toolbar ---------------------------------------------------------------------------------------

void CR::buildToolbar() {
    Toolbar1 = new ui::ToolBar(Body);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setIconSize(QSize(24, 22));
    // Separators are added under their own numbers too, because the click handler uses its index
    // directly as a position in kTools. Leaving them out would break the match between button and
    // table entry.
    for (int position = 1; position <= 19; ++position) {
        const ToolButton& t = kTools[position];
        QAction* a = Toolbar1->addButton(std::to_string(position), t.toolTip,
                                         t.tool == Tool::None ? QIcon() : ToolPicture(t.picture));
        // The positions without a command keep the buttons apart.
        if (t.tool == Tool::None) a->setSeparator(true);
    }
    Toolbar1->ButtonClick = [this](const std::string&, int index) { Toolbar1_ButtonClick(index); };
}

void CR::Toolbar1_ButtonClick(int position) {
    // The check comes before the table is read, since index 0 is unused and 20 would be past its
    // end.
    if (position < 1 || position > 19) return;
    const ToolButton& t = kTools[position];
    switch (t.tool) {
    case Tool::None: return;
    case Tool::Key:
        // The click is turned into the keystroke it stands for: position 2 sends 119 through
        // CommandKey to Text1_KeyDown, so button and key share one path.
        FocusEntryBox();
        CommandKey(t.code);
        return;
    case Tool::AbortKey: {
        // The keystroke Ctrl+F5 reaches the entry box, which has the focus.
        FocusEntryBox();
        // Text1_KeyDown takes the key by reference, so it gets a copy and the constant table stays
        // out of reach. It is called directly because CommandKey has no way to pass Ctrl.
        int key = t.code;
        Text1_KeyDown(key, kCtrl);
        return;
    }
    // For the menu kinds the code is the item's index, so position 13 runs item 1 of the file
    // menu.
    case Tool::FileItem: menufilearray_Click(t.code); return;
    case Tool::ActionsItem: mnuoptionarray_Click(t.code); return;
    case Tool::ViewItem: menuviewarray_Click(t.code); return;
    case Tool::Help:
        suite::HelpContents(st_.Help, RegisterTitle(st_));
        FocusEntryBox();
        return;
    }
}

// ---- the Preferences menu ------------------------------------------------------------------------------

void CR::keyboardPreferences(int index) {
    RegisterState& s = st_;
    auto& ss = s.StationSettings;
    KeyboardSalesLayout& k = keyboard();
    // An index outside 1 to 18 leaves this null. Only cases 6 and 8 use it, and both lie inside
    // the range.
    QAction* me = index >= 1 && index <= 18 ? menuParray[At(index)] : nullptr;
    // Cancel in the colour dialog, as any failure, ends the item with the focus in the entry box.
    auto cancelled = [&](int32_t& colour) {
        // The dialog works on the station setting itself through the reference, so after a true
        // result the cases below can read the new colour straight from the settings.
        if (ChooseColour(colour)) return false;
        FocusEntryBox();
        return true;
    };
    // The procedure returns true for a case that ran through to its break, and false for one that
    // was cancelled, refused, already finished or unknown. A new case has to keep to this, because
    // runPreference gets nothing else back from it.
    runPreference([&] {
        switch (index) {
        case 1:
        case 2:
        case 3:
        case 4: {
            // The empty first place lets the item number serve as the index: item 3 picks
            // BoxTextColour.
            int32_t* colours[5] = {nullptr, &ss.TextColour, &ss.BoxBackColour, &ss.BoxTextColour, &ss.FocusColour};
            if (cancelled(*colours[index])) return false;
            break;
        }
        case 6:
            me->setChecked(!me->isChecked());
            // The setting is taken from the new tick and stored before toolbaradjust runs, so the
            // layout finds tick and setting in agreement.
            ss.MouseToolbar = static_cast<int16_t>(me->isChecked() ? 1 : 0);
            toolbaradjust();
            break;
        case 8:
            // Both refusals come before the tick is switched, so a refused choice leaves tick,
            // setting and layout as they were.
            if (s.Station.ScreenHeight <= 480) {
                ui::MsgBox("Your Screen Resolution must be at least 800 by 600 to use the Customer Display feature.",
                           ui::vbCritical, RegisterTitle(s));
                return false;
            }
            // A transaction of 12 lines still lets the display change; the 13th line blocks it, in
            // either direction.
            if (s.TransHeader.LineCount >= 13) {
                ui::MsgBox("You must complete or abort this transaction before the customer display can be changed.",
                           ui::vbCritical, RegisterTitle(s));
                return false;
            }
            me->setChecked(!me->isChecked());
            // Both labels are emptied whichever way the item goes, so no old text is left when the
            // display is shown again.
            k.Label28->clear();
            k.Label29->clear();
            if (me->isChecked()) {
                ss.CustomerDisplayScreen() = 1;
            } else {
                ss.CustomerDisplayScreen() = 0;
                k.Frame2->hide();
                // The frame round the display is wiped off the window.
                for (int width : {100, 40, 20}) drawframeon(*k.Frame2, *k.Frame2, "e", width);
            }
            // The layout is worked out last, after the setting is stored and the frame hidden.
            sizeadjust();
            break;
        case 9:
            if (cancelled(ss.CustomerDisplayBackColour)) return false;
            // Frame and labels each have a palette of their own, so the background is set on all
            // three. The palette is copied, changed and put back because a widget hands it out
            // read-only.
            for (QWidget* w : {static_cast<QWidget*>(k.Frame2), static_cast<QWidget*>(k.Label28),
                               static_cast<QWidget*>(k.Label29)}) {
                QPalette p = w->palette();
                p.setColor(QPalette::Window, ui::ToQColor(ss.CustomerDisplayBackColour));
                w->setPalette(p);
            }
            break;
        case 10:
            if (cancelled(ss.CustomerDisplayTextColour)) return false;
            for (QLabel* l : {k.Label28, k.Label29}) {
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, ui::ToQColor(ss.CustomerDisplayTextColour));
                l->setPalette(p);
            }
            break;
        case 11:
            if (cancelled(ss.CustomerDisplayFrameColour)) return false;
            // The frame is drawn rather than being a widget with a palette, so its colour is
            // applied by running customerdisplay again.
            customerdisplay();
            break;
        case 13:
            // Switched on, the item ends with the display filled; switched off, the colours follow.
            if (showSecondMonitor()) return false;
            break;
        case 14:
        case 15:
        case 16:
            if (!displayItem(index)) return false;
            break;
        case 18:
            // The defaults change only the stored values; customerdisplay then has to run for the
            // display to take them up.
            DefaultColors(s);
            customerdisplay();
            break;
        default: return false;
        }
        return true;
    });
}
