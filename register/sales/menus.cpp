// The sales window's menu bar (seven menus, one handler each, items by their positions with the
// separators counted) and the touch menu panel Frame2 that runs the same items. What an item does to
// the transaction or the station is a procedure of menuitems.h; the handlers here keep the check marks
// and open the windows.
#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "common/contextids.h"
#include "platform/runtime/errors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/accounts/info.h"
#include "register/accounts/layaway.h"
#include "register/accounts/rentin.h"
#include "register/core/fatal.h"
#include "register/core/rights.h"
#include "register/core/signon.h"
#include "register/core/opendb.h"
#include "register/payments/aboutwin.h"
#include "register/payments/backupwin.h"
#include "register/payments/drawerwin.h"
#include "register/payments/paidoutwin.h"
#include "register/payments/regclosewin.h"
#include "register/receipts/multimon.h"
#include "register/receipts/printselect.h"
#include "register/receipts/reprint.h"
#include "register/sales/cr.h"
#include "register/sales/menuitems.h"
#include "register/sales/recall.h"
#include "register/sales/rentdue.h"
#include "register/sales/invqwik.h"
#include "register/sales/touchcolor.h"

namespace {


// A caption or heading of the touch menu panel that runs something when it is touched.
class PanelLabel : public QLabel {
public:
    using QLabel::QLabel;
    // May be empty; the release handler tests it, so a label without an action simply does
    // nothing.
    std::function<void()> Click;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        // The release has to fall inside the label, so a finger that slides off before lifting
        // cancels the touch. Only the left button counts.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Click) Click();
    }
};

// Tells vaBtn12_Click which menu handler gets the item's position.
enum class Menu { File, Edit, Actions, View, Security, Preferences, Help };

// The panel's items: index, heading, caption, button top (twips), and the menu item it runs.
struct PanelItem {
    // Index into kHeadings; it also decides with which heading the item is shown, whatever menu it
    // belongs to. Item 38, for instance, stands under File but runs an Edit item.
    int heading;
    const char* caption;
    int top;
    Menu menu;
    // The same position that buildMenus gives the item. The Preferences positions are those of the
    // touch layout, where the second monitor is 8; in the keyboard layout that place is 13, so
    // these numbers do not fit it.
    int position;
};

// By item index.
constexpr PanelItem kPanelItems[48] = {
    {0, "Select Printer", 855, Menu::File, 0},
    {0, "Print Last Receipt", 1494, Menu::File, 1},
    {0, "View or Print Past Receipts", 2133, Menu::File, 2},
    {0, "Close Register(s)", 2772, Menu::File, 5},
    {0, "Backup", 3411, Menu::File, 7},
    {0, "Exit", 4050, Menu::File, 8},
    {1, "Cash Paid Out", 900, Menu::Actions, 0},
    {1, "Update Prices", 1395, Menu::Actions, 2},
    {1, "Reset Prices", 1935, Menu::Actions, 3},
    {1, "Reset Default Taxes", 2475, Menu::Actions, 4},
    {1, "Sales Return", 2925, Menu::Actions, 6},
    {1, "Return Commission ID", 3465, Menu::Actions, 7},
    {1, "Transaction Layaway", 3960, Menu::Actions, 9},
    {1, "Rental Due Date", 4500, Menu::Actions, 11},
    {1, "Rental Turn-In", 5040, Menu::Actions, 12},
    {1, "Quick Inventory Adjustment", 5535, Menu::Actions, 13},
    {1, "Open Drawer", 6075, Menu::Actions, 15},
    {2, "Drawer Totals", 945, Menu::View, 1},
    {2, "Product Information (Current)", 1455, Menu::View, 3},
    {2, "Product Information (Next)", 1965, Menu::View, 4},
    {2, "Product Information (Always)", 2490, Menu::View, 5},
    {2, "Product Location", 3000, Menu::View, 6},
    {2, "Inventory Quantiity", 3510, Menu::View, 7},
    {2, "Customer Layaways", 4020, Menu::View, 9},
    {2, "Customer Account", 4530, Menu::View, 10},
    {2, "Customer Rented", 5055, Menu::View, 11},
    {2, "Rented List", 5565, Menu::View, 13},
    {2, "Serial Numbers", 6075, Menu::View, 14},
    {3, "Lock Register", 945, Menu::Security, 0},
    {3, "Identify Cashier", 1455, Menu::Security, 1},
    {3, "Switch Cashiers", 1965, Menu::Security, 2},
    {3, "Manager OverRide", 2490, Menu::Security, 3},
    {3, "Show Current Cashier", 3015, Menu::Security, 5},
    {4, "Primary Text Color", 945, Menu::Preferences, 1},
    {4, "Main Input Box Background Color", 1464, Menu::Preferences, 2},
    {4, "Main Input Box Text Color", 1983, Menu::Preferences, 3},
    {4, "Focused Text Box Color", 2502, Menu::Preferences, 4},
    {4, "Touch Screen Options", 3021, Menu::Preferences, 6},
    {0, "Abort Current Transaction", 4689, Menu::Edit, 3},
    {0, "Reprint Last Charge Slip", 5310, Menu::File, 3},
    {4, "Show Second Monitor", 3540, Menu::Preferences, 8},
    {4, "Show Register Open", 4059, Menu::Preferences, 9},
    {4, "Show Register Closed", 4578, Menu::Preferences, 10},
    {4, "Show Slide Show", 5097, Menu::Preferences, 11},
    {4, "Reset Default Colors", 5616, Menu::Preferences, 13},
    {5, "Contents", 945, Menu::Help, 0},
    {5, "Search on Help For. . .", 1545, Menu::Help, 1},
    {5, "About Selvo 2000", 2160, Menu::Help, 3},
};

// One column of the panel, in twips: where the heading stands, and where the buttons and captions
// of its items start.
struct Heading {
    const char* caption;
    int left;
    int buttonLeft;
    int captionLeft;
};
// The order is fixed by PanelItem::heading and by the index that Label29_Click receives. Edit has
// no heading of its own, so from Actions on these indexes are one lower than the values of Menu.
constexpr Heading kHeadings[6] = {{"File", 315, 360, 765},           {"Actions", 1800, 1830, 2220},
                                  {"View", 3591, 3690, 4080},        {"Security", 5055, 5190, 5550},
                                  {"Preferences", 6870, 6990, 7380}, {"Help", 9000, 8880, 9270}};
constexpr int kPanelWidth = 10905;
constexpr int kPanelHeight = 7080;

// One menu's items by position; an empty caption is a separator.
struct MenuEntry {
    // Index into the menu's action array and the number its handler switches on. Separators use up
    // a position, and a menu need not start at 0: Edit and View start at 1, so fill leaves their
    // slot 0 alone.
    int position;
    const char* caption;
    const char* shortcut;
};

}  // namespace

// ---- building -------------------------------------------------------------------------------------------

void CR::buildMenus() {
    QMenuBar* bar = menuBar();
    // Builds one menu from its entries and stores each action in the CR array passed as items, at
    // the entry's position. The handler is a member pointer, so one lambda serves all the menus.
    // The entries are read only during the call; what a click needs later is captured by the
    // click's own lambda.
    auto fill = [this, bar](const char* title, std::initializer_list<MenuEntry> entries, QAction** items,
                            void (CR::*handler)(int)) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(title));
        for (const MenuEntry& e : entries) {
            if (e.caption[0] == '\0') {
                // The separator is stored too, so its slot in the array holds an action like its
                // neighbours.
                items[e.position] = menu->addSeparator();
                continue;
            }
            const int position = e.position;
            // A reference to the array element, not a copy of the pointer: the click lambda is
            // made before AddMenuItem has returned the action, and through the reference it finds
            // the action once a click comes. The arrays must therefore stay in place as long as
            // the menus live.
            QAction*& slot = items[position];
            slot = ui::AddMenuItem(menu, e.caption, e.shortcut, [this, handler, position, &slot] {
                // A check item is checked by its handler, which may refuse: the click's own toggle is undone.
                if (slot->isCheckable()) slot->setChecked(!slot->isChecked());
                (this->*handler)(position);
            });
        }
    };
    // The positions in these tables are a contract with the switch statements of the handlers and
    // with kPanelItems. Moving or inserting an entry means changing all of them together.
    fill("&File",
         {{0, "&Select Printer", ""}, {1, "&Print Last Receipt", "Ctrl+P"}, {2, "View or Print Past &Receipts", ""},
          {3, "Print &Last Charge Slip", ""}, {4, "", ""}, {5, "&Close Register(s)", ""}, {6, "", ""},
          {7, "&Backup", ""}, {8, "E&xit", ""}},
         menufilearray.data(), &CR::menufilearray_Click);
    fill("&Edit",
         {{1, "&Paste", ""},
          {2, "&Delete  Row                                    F5", ""},
          {3, "Delete/&Abort Current Transaction        Ctrl+F5", ""},
          {4, "", ""},
          {5, "&Refresh Transaction Number", ""}},
         menuEditArray.data(), &CR::menuEditArray_Click);
    fill("&Actions",
         {{0, "&Cash Paid Out", "Ctrl+C"}, {1, "", ""}, {2, "&Update  Prices", ""}, {3, "Re&set  Prices", ""},
          {4, "Reset Default &Taxes", ""}, {5, "", ""}, {6, "Sales &Return", ""}, {7, "Return Commission &ID", ""},
          {8, "", ""}, {9, "Transaction &Layaway", ""}, {10, "", ""}, {11, "Rental &Due Date", ""},
          {12, "R&ental Turn-In", ""}, {13, "&Quick Inventory Adjustments", ""}, {14, "", ""},
          {15, "&Open Drawer", "Ctrl+O"}},
         mnuoptionarray.data(), &CR::mnuoptionarray_Click);
    fill("&View",
         {{1, "&Drawer Totals", "Ctrl+D"}, {2, "", ""}, {3, "Product &Information (Current)", "Ctrl+I"},
          {4, "Product I&nformation (Next)", "Ctrl+N"}, {5, "&Product Information (Always)", ""},
          {6, "Product &Location ", "Ctrl+L"}, {7, "Inventory &Quantity", "Ctrl+Q"}, {8, "", ""},
          {9, "Customer Lay&aways", "Ctrl+A"}, {10, "Customer Account &Transactions", ""},
          {11, "Customer &Rented", ""}, {12, "", ""}, {13, "Rente&d List", ""}, {14, "&Serial Numbers", ""}},
         menuviewarray.data(), &CR::menuviewarray_Click);
    fill("&Security",
         {{0, "&Lock Register", "Ctrl+X"}, {1, "&Identify Cashier", ""}, {2, "&Switch Cashiers", "Ctrl+S"},
          {3, "&Manager OverRide", ""}, {4, "", ""}, {5, "Show &Current Cashier", ""}},
         securearray.data(), &CR::securearray_Click);
    // The two layouts number their items differently, so menuParray_Click asks keyboardForm() as
    // well and hands the keyboard layout to keyboardPreferences. Both places must get the same
    // answer.
    if (keyboardForm()) {
        // The keyboard build's own: the mouse-controlled toolbar and the on-screen customer display in
        // place of the touch options; the second-monitor items and the default colours further down.
        fill("&Preferences",
             {{1, "&Primary Text Color", ""}, {2, "Main Input Box &Background Color", ""},
              {3, "Main &Input Box Text Color", ""}, {4, "&Focused Text Box Color", ""}, {5, "", ""},
              {6, "&Mouse Contolled Toolbar", ""}, {7, "", ""}, {8, "&Customer Display Screen", ""},
              {9, "Customer Display Back&ground", ""}, {10, "Customer Display &Text Color", ""},
              {11, "Customer Display Fr&ame Color", ""}, {12, "", ""}, {13, "&Show Second Monitor", ""},
              {14, "Show Register &Open", ""}, {15, "Show &Register Closed", ""}, {16, "S&how Slide Show", ""},
              {17, "", ""}, {18, "&Default Colors", ""}},
             menuParray.data(), &CR::menuParray_Click);
    } else {
        fill("&Preferences",
             {{1, "&Primary Text Color", ""}, {2, "Main Input Box &Background Color", ""},
              {3, "Main &Input Box Text Color", ""}, {4, "&Focused Text Box Color", ""}, {5, "", ""},
              {6, "&Touch Screen Options", ""}, {7, "", ""}, {8, "&Show Second Monitor", ""},
              {9, "Show Register &Open", ""}, {10, "Show &Register Closed", ""}, {11, "S&how Slide Show", ""},
              {12, "", ""}, {13, "&Default Colors", ""}},
             menuParray.data(), &CR::menuParray_Click);
    }
    fill("&Help",
         {{0, "&Contents", "F1"}, {1, "&Search For Help On...", ""}, {2, "", ""},
          {3, "&About Selvo 2000 Point-of-Sale", ""}},
         mhelparray.data(), &CR::mhelparray_Click);

    // Sales Return and Transaction Layaway. Making them checkable after fill is early enough,
    // because the click lambda asks isCheckable only when a click comes.
    for (int i : {6, 9}) mnuoptionarray[At(i)]->setCheckable(true);
    // The Next and Always items of Product Information.
    for (int i : {4, 5}) menuviewarray[At(i)]->setCheckable(true);
    const int monitor = secondMonitorItem();
    // The monitor item and the three display items right after it form one block that can be
    // checked: 8 to 11 in the touch layout, 13 to 16 in the keyboard layout.
    for (int i = monitor; i <= monitor + 3; ++i) menuParray[At(i)]->setCheckable(true);
    // What the second monitor shows can be chosen only while it is on, so these three start
    // disabled and showSecondMonitor enables them.
    for (int i = monitor + 1; i <= monitor + 3; ++i) menuParray[At(i)]->setEnabled(false);
    if (keyboardForm()) {
        // The toolbar and customer display items, which exist as check items only in the keyboard
        // layout.
        for (int i : {6, 8}) menuParray[At(i)]->setCheckable(true);
    }
}

// Base position for the display items: +1 is register open, +2 register closed and +3 the slide
// show. Code that uses these offsets works in both layouts as long as the four stay together in
// this order.
int CR::secondMonitorItem() const { return keyboardForm() ? 13 : 8; }

void CR::buildMenuPanel() {
    Frame2 = new QFrame(Body);
    Frame2->setObjectName("Frame2");
    Frame2->setFrameShape(QFrame::Panel);
    Frame2->setFrameShadow(QFrame::Raised);
    Frame2->setAutoFillBackground(true);
    QPalette p = Frame2->palette();
    // The panel takes the tooltip background as its window colour; without autoFillBackground the
    // frame would not paint it.
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    Frame2->setPalette(p);
    ui::Resize(*Frame2, kPanelWidth, kPanelHeight);

    for (int h = 0; h < 6; ++h) {
        auto* l = new PanelLabel(QString::fromUtf8(kHeadings[h].caption), Frame2);
        QFont f("MS Sans Serif");
        f.setPointSizeF(9.75);
        f.setBold(true);
        f.setUnderline(true);
        l->setFont(f);
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(lp);
        ui::Move(*l, kHeadings[h].left, 360, 1400, 300);
        l->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, since the loop variable is gone when the label is
        // touched.
        l->Click = [this, h] { Label29_Click(h); };
        Label29[At(h)] = l;
    }
    for (int i = 0; i < 48; ++i) {
        const PanelItem& item = kPanelItems[i];
        const Heading& h = kHeadings[item.heading];
        auto* b = new ui::ColorButton("", Frame2);
        // A touch on the button must not take the keyboard focus away from the box that has it.
        b->setFocusPolicy(Qt::NoFocus);
        ui::Move(*b, h.buttonLeft, item.top, 285, 240);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { vaBtn12_Click(i); });
        vaBtn12[At(i)] = b;
        // One heading's items show at a time: a caption may reach over the next column, short of the
        // Exit button and of the panel's edge, on two lines where it needs them.
        const int right = std::min(h.captionLeft + 2160, kPanelWidth - 90);
        auto* l = new PanelLabel(QString::fromUtf8(item.caption), Frame2);
        QFont f = l->font();
        f.setPointSizeF(8.25);
        l->setFont(f);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The width is normally 2160 twips. For Help, 9270 + 2160 = 11430 passes the limit of
        // 10905 - 90 = 10815, so its captions get 1545. Preferences ends at 7380 + 2160 = 9540,
        // just left of the Exit button at 9570.
        ui::Move(*l, h.captionLeft, item.top - 20, right - h.captionLeft, 480);
        l->Click = [this, i] { Label28_Click(i); };
        Label28[At(i)] = l;
    }
    // An index outside 0 to 5 hides all the items and shows none, so the panel first opens with
    // its headings only. It has to come after the loop, because it touches all 48 buttons and
    // captions.
    Label29_Click(99);

    Command1 = new ui::ColorButton("Exit", Frame2);
    Command1->setFocusPolicy(Qt::NoFocus);
    Command1->setBackColor(0xFF8080);
    ui::Move(*Command1, 9570, 5940, 1005, 870);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    Frame2->hide();
}

// ---- the touch menu panel -------------------------------------------------------------------------------

void CR::vaBtn2_Click() {
    // Hiding the panel leaves the shown state of its children alone, so it opens again with the
    // items of the heading touched last. The raise puts it above its sibling widgets.
    Frame2->show();
    Frame2->raise();
}

// Shows the items of one heading: first everything is hidden, then the items whose heading matches
// are shown again. The columns of different headings overlap, so two sets must not be visible
// together.
void CR::Label29_Click(int index) {
    for (int i = 0; i < 48; ++i) {
        vaBtn12[At(i)]->hide();
        Label28[At(i)]->hide();
    }
    if (index < 0 || index > 5) return;
    // The enabled states of the items that follow the transaction and the customer display.
    auto follows = [this](int item) -> QAction* {
        // Maps a panel item to the menu action whose enabled state it copies; the pairs must agree
        // with kPanelItems. Item 11, for example, is Actions position 7. Items that are not listed
        // give null and keep the state they have.
        switch (item) {
            case 11: return mnuoptionarray[7];
            case 23: return menuviewarray[9];
            case 24: return menuviewarray[10];
            case 25: return menuviewarray[11];
            case 41: return menuParray[9];
            case 42: return menuParray[10];
            case 43: return menuParray[11];
            default: return nullptr;
        }
    };
    for (int i = 0; i < 48; ++i) {
        if (kPanelItems[i].heading != index) continue;
        if (QAction* a = follows(i)) {
            // The state is copied at this moment only. When an action is enabled or disabled
            // later, the panel shows it after the heading has been run again, which is what
            // showSecondMonitor does for Preferences.
            vaBtn12[At(i)]->setEnabled(a->isEnabled());
            Label28[At(i)]->setEnabled(a->isEnabled());
        }
        vaBtn12[At(i)]->show();
        Label28[At(i)]->show();
    }
}

// Touching the caption counts as touching the button beside it.
void CR::Label28_Click(int index) { vaBtn12_Click(index); }

void CR::vaBtn12_Click(int index) {
    if (index < 0 || index >= 48) return;
    // Hidden before the item runs, because while the panel is visible Text1_KeyPress sends Enter
    // and Esc to its Exit button.
    Frame2->hide();
    const PanelItem& item = kPanelItems[index];
    // The handlers are called directly and not through the QAction, so no check mark has been
    // flipped beforehand. That is the same starting point the click lambda in buildMenus restores,
    // and a handler can therefore toggle its own mark on both roads.
    switch (item.menu) {
        case Menu::File: menufilearray_Click(item.position); break;
        case Menu::Edit: menuEditArray_Click(item.position); break;
        case Menu::Actions: mnuoptionarray_Click(item.position); break;
        case Menu::View: menuviewarray_Click(item.position); break;
        case Menu::Security: securearray_Click(item.position); break;
        case Menu::Preferences: menuParray_Click(item.position); break;
        case Menu::Help: mhelparray_Click(item.position); break;
    }
}

// ---- the menus ------------------------------------------------------------------------------------------

void CR::OpenCloseRegisters() { ShowRegClose(st_, devices(), this); }

// Calls greykeys(1), opens the window and calls greykeys(0) again. An exception of any type,
// RegisterStop included, also passes through greykeys(0) before it goes on to the handler, so the
// window is not left in the greyed state.
void CR::greyedAround(const std::function<void()>& open) {
    greykeys(1);
    try {
        open();
    } catch (...) {
        greykeys(0);
        throw;
    }
    greykeys(0);
}

// The "Printing...." notice painted before `print` runs and taken away after it.
static void UnderPrintingNotice(CR& cr, const std::function<void()>& print) {
    cr.Frame1->show();
    cr.Frame1->raise();
    // Lets the notice be painted now; the print job that follows runs on this same thread and
    // would otherwise keep the event loop from drawing it.
    ui::DoEvents();
    try {
        print();
    } catch (...) {
        // Taken away on an error too, before the exception goes on to the caller.
        cr.Frame1->hide();
        throw;
    }
    cr.Frame1->hide();
}

void CR::PrintLastReceipt() {
    // The failure is carried out of the lambda and reported only after UnderPrintingNotice has
    // returned, so the message does not appear together with the printing notice.
    std::string failure;
    UnderPrintingNotice(*this, [&] {
        int16_t layout = LastReceiptLayout(st_);
        failure = PrintTempReceiptQuietly(st_, devices(), layout);
    });
    ShowNotPrinted(st_, kLastReceipt, failure);
}

void CR::PrintLastSlip() {
    std::string failure;
    UnderPrintingNotice(*this, [&] { failure = PrintSlipQuietly(st_, devices()); });
    ShowNotPrinted(st_, kLastSlip, failure);
}

// This handler works without RunMenuItem: a run-time error is shown in a plain box, with no retry
// and no redrawing of the line or totals. After an item or such an error the focus goes back to
// the entry box; exit, an unknown index and RegisterStop return before that.
void CR::menufilearray_Click(int index) {
    RegisterState& s = st_;
    try {
        switch (index) {
            case 0: ShowPrintSelect(s, devices().Printer.get(), this); break;
            case 1: PrintLastReceipt(); break;
            case 2:
                {
                    // The block limits the life of the windows object to this one item.
                    RecallWindows windows(s, this);
                    ViewPastReceipts(s, *this, windows);
                }
                break;
            case 3: PrintLastSlip(); break;
            case 5:
                // A refusal only leaves the switch, so the focus still returns to the entry box.
                if (CheckAuthorization(s, AuthFunction::CloseRegister, 0) != 0) break;
                greyedAround([&] { ShowRegClose(s, devices(), this); });
                break;
            case 7: {
                // The backup copies closed files: this station's databases are let go while it runs. The
                // keyboard register keeps no product keys.
                const bool keys = s.Build != RegisterBuild::Keyboard;
                // The order matters: first CloseAll, then the product recordsets, then the
                // database they stand in front of. The isOpen tests let the steps pass over
                // whatever is closed already.
                CloseAll(s);
                DbHandlesRecord& h = s.DbHandles;
                for (db::Recordset* rs : {&h.Product1, &h.Product2})
                    if (rs->isOpen()) rs->Close();
                if (h.ProductsDb.isOpen()) h.ProductsDb.Close();
                if (keys) {
                    if (h.PKeys.isOpen()) h.PKeys.Close();
                    if (h.PKeysDb.isOpen()) h.PKeysDb.Close();
                }
                greyedAround([&] { ShowBackup(s, this); });
                ui::DoEvents();
                // Opened again once the backup window has closed, since the register needs its
                // products for the next line. The product keys follow the same condition under
                // which they were closed.
                OpenDb(s, DbNumber::Products);
                if (keys) OpenDb(s, DbNumber::PKeys);
                break;
            }
            // Returns at once, so the focus is not set in a window that may be closing.
            case 8: FileExit(); return;
            default: return;
        }
    } catch (const RegisterStop&) {
        // RegisterStop ends the register's work, so it gets no error box and no focus afterwards.
        StopRegister();
        return;
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + "\nError: " + std::to_string(e.number()), ui::vbOKOnly, RegisterTitle(s));
    }
    FocusEntryBox();
}

void CR::menuEditArray_Click(int index) {
    RegisterState& s = st_;
    try {
        RunMenuItem(s, *this, [&] {
            switch (index) {
                case 1:
                    // Pastes into whichever line edit has the focus, not only the entry box. With
                    // the focus on another kind of widget, or on none, the cast gives null and
                    // nothing happens.
                    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) box->paste();
                    break;
                case 2: deleteRow(); break;
                case 3: abortTransaction(); break;
                case 5: RefreshTransactionNumber(s, *this); break;
                default: break;
            }
        });
    } catch (const RegisterStop&) {
        StopRegister();
    }
}

void CR::mnuoptionarray_Click(int index) {
    RegisterState& s = st_;
    // The item runs inside a lambda without a result, so this flag carries its outcome out. True
    // means refused or unknown, and the focus is then left where it is. An error that RunMenuItem
    // has dealt with leaves it false, so the focus returns to the entry box.
    bool stopped = false;
    try {
        RunMenuItem(s, *this, [&] {
            switch (index) {
                case 0:
                    // Asked before the keys are greyed, so a refusal has nothing to undo.
                    if (CheckAuthorization(s, AuthFunction::AllowPaidOut, 0) != 0) {
                        stopped = true;
                        return;
                    }
                    greyedAround([&] { ShowPaidOut(s, devices(), this); });
                    break;
                case 2: UpdatePrices(s, *this, PriceReset::Keep); break;
                case 3: UpdatePrices(s, *this, PriceReset::Reset); break;
                case 4: ResetDefaultTaxes(s, *this); break;
                // False comes back for a missing right and also for a gift certificate among the
                // lines; both count as stopped.
                case 6: stopped = !ToggleSalesReturn(s, *this); break;
                case 7:
                    // The window may have changed what the two boxes show, so both are refreshed
                    // after it closes.
                    greyedAround([&] { touch::ShowModal<ID>(s, this); });
                    updateproductbox();
                    updatetransbox();
                    break;
                case 9: stopped = !ToggleLayaway(s, *this); break;
                case 11:
                    greyedAround([&] { ShowRental(s, this); });
                    break;
                case 12:
                    if (CheckAuthorization(s, AuthFunction::EditRentals, 0) != 0) {
                        stopped = true;
                        return;
                    }
                    greyedAround([&] { ShowRentin(s, this); });
                    break;
                case 13:
                    if (CheckAuthorization(s, AuthFunction::QuickInventory, 0) != 0) {
                        stopped = true;
                        return;
                    }
                    greyedAround([&] { ShowInvqwik(s, this); });
                    break;
                case 15: OpenDrawerNoSale(s, devices()); break;
                default: stopped = true; break;
            }
        });
    } catch (const RegisterStop&) {
        StopRegister();
        return;
    }
    if (!stopped) FocusEntryBox();
}

void CR::viewEnding() {
    // The picture shows while either product information mode is on. ProductInformationFirst in
    // lineentry.cpp is the counterpart: it clears Next after one use and keeps the picture only
    // for Always.
    const bool next = menuviewarray[4]->isChecked(), always = menuviewarray[5]->isChecked();
    Image1->setVisible(next || always);
    FocusEntryBox();
}

void CR::menuviewarray_Click(int index) {
    RegisterState& s = st_;
    bool stopped = false;
    // A rights check that refuses stops the item.
    auto allowed = [&](int16_t function) {
        stopped = CheckAuthorization(s, function, 0) != 0;
        return !stopped;
    };
    auto customerView = [&](int16_t function, int16_t mode) {
        if (!allowed(function)) return;
        // ShowLayaway gets no mode argument; the mode travels in DialogExchange.DialogResult and
        // has to be set before the window opens.
        s.DialogExchange.DialogResult = mode;
        greyedAround([&] { ShowLayaway(s, this); });
    };
    try {
        RunMenuItem(s, *this, [&] {
            switch (index) {
                case 1:
                    if (allowed(AuthFunction::ShowDrawerTotals)) greyedAround([&] { ShowDrawer(s, devices(), this); });
                    break;
                case 3:
                    // Without lines there is no current product, so the item ends before the
                    // rights check is made.
                    if (s.TransHeader.LineCount <= 0) {
                        stopped = true;
                        return;
                    }
                    if (!allowed(AuthFunction::ProductInfo)) return;
                    s.DialogExchange.DialogResult = -1;
                    greyedAround([&] { ShowInfo(s, "", this); });
                    break;
                case 4:
                case 5: {
                    if (!allowed(AuthFunction::ProductInfo)) return;
                    QAction* me = menuviewarray[At(index)];
                    // 9 - index gives the partner: 4 leads to 5 and 5 to 4. Moving these two
                    // positions would break the sum.
                    QAction* other = menuviewarray[At(9 - index)];
                    me->setChecked(!me->isChecked());
                    // Next and Always exclude each other, but both may be off: checking one clears
                    // the other, while unchecking one leaves the other alone.
                    if (me->isChecked() && other->isChecked()) other->setChecked(false);
                    break;
                }
                case 6: ShowProductLocation(s); break;
                case 7: ShowInventoryQuantity(s); break;
                case 9: customerView(AuthFunction::ShowLayaways, LayawayView::Layaways); break;
                case 10: customerView(AuthFunction::ShowAccount, LayawayView::Account); break;
                case 11: customerView(AuthFunction::ShowRentals, LayawayView::CustomerRented); break;
                case 13: customerView(AuthFunction::ShowRentals, LayawayView::RentedList); break;
                case 14: customerView(AuthFunction::ShowSerialNumbers, LayawayView::SerialNumbers); break;
                default: stopped = true; break;
            }
        });
    } catch (const RegisterStop&) {
        StopRegister();
        return;
    }
    if (!stopped) viewEnding();
}

void CR::securearray_Click(int index) {
    RegisterState& s = st_;
    try {
        RunMenuItem(s, *this, [&] {
            switch (index) {
                case 0:
                case 1:
                case 2:
                case 3: {
                    // The menu position itself is the sign-on mode, so positions 0 to 3 cannot be
                    // renumbered without changing what ShowSignOn is asked to do. The transaction
                    // box is refreshed afterwards because the cashier may have changed.
                    const auto mode = static_cast<int16_t>(index);
                    s.DialogExchange.DialogResult = mode;
                    greyedAround([&] { ShowSignOn(s, mode, this); });
                    updatetransbox();
                    break;
                }
                case 5: ShowCurrentCashier(s); break;
                default: break;
            }
        });
    } catch (const RegisterStop&) {
        StopRegister();
    }
}

// Null both when there is no display window and when there is one that is not loaded, so callers
// test a single pointer.
Multimon* CR::customerDisplay() const { return multimon_ && multimon_->loaded() ? multimon_.data() : nullptr; }

bool CR::ShowOpenChecked() const { return menuParray[At(secondMonitorItem() + 1)]->isChecked(); }
bool CR::ShowClosedChecked() const { return menuParray[At(secondMonitorItem() + 2)]->isChecked(); }
bool CR::SlideShowChecked() const { return menuParray[At(secondMonitorItem() + 3)]->isChecked(); }

void CR::CustomerDisplayClosed() {
    const int monitor = secondMonitorItem();
    // Puts the block back as buildMenus left it: all four unchecked and the three that depend on
    // the monitor disabled.
    for (int i = monitor; i <= monitor + 3; ++i) menuParray[At(i)]->setChecked(false);
    for (int i = monitor + 1; i <= monitor + 3; ++i) menuParray[At(i)]->setEnabled(false);
}

// Toggles the second monitor and returns the new state. Its own item is flipped first and then
// decides the branch, so the mark, CustomerDisplayOn and the enabled state of the three display
// items change together.
bool CR::showSecondMonitor() {
    RegisterState& s = st_;
    const int monitor = secondMonitorItem();
    QAction* me = menuParray[At(monitor)];
    me->setChecked(!me->isChecked());
    if (me->isChecked()) {
        // A display that is still loaded is used again; otherwise a new one is made with this
        // window as parent and loaded by hand.
        if (!customerDisplay()) {
            multimon_ = new Multimon(s, *devices_, *this, this);
            multimon_->Form_Load();
        }
        QApplication::processEvents();
        // Asked for afresh, because the events processed just before can run other code, including
        // code that closes the display.
        if (Multimon* display = customerDisplay()) display->MultiMonitorDisplay();
        s.Station.CustomerDisplayOn = 1;
        for (int i = monitor + 1; i <= monitor + 3; ++i) menuParray[At(i)]->setEnabled(true);
    } else {
        if (multimon_) multimon_->close();
        s.Station.CustomerDisplayOn = 0;
        for (int i = monitor + 1; i <= monitor + 3; ++i) menuParray[At(i)]->setEnabled(false);
    }
    // Copies the new enabled states to the panel's Preferences items. The keyboard layout is left
    // out.
    if (!keyboardForm()) Label29_Click(4);
    return me->isChecked();
}

bool CR::displayItem(int index) {
    RegisterState& s = st_;
    const int monitor = secondMonitorItem();
    QAction* open = menuParray[At(monitor + 1)];
    QAction* closed = menuParray[At(monitor + 2)];
    QAction* slides = menuParray[At(monitor + 3)];
    QAction* me = menuParray[At(index)];
    if (me == open || me == closed) {
        // Without its picture the item does nothing at all: no mark changes and the display is not
        // drawn again.
        if (!DisplayPictureThere(s, me == open ? "open.bmp" : "closed.bmp")) return false;
        me->setChecked(!me->isChecked());
        // The three contents exclude each other. If the slide show is on and Show Register Open is
        // chosen, open becomes checked, slides unchecked and SlideShowOn 0. Choosing open again
        // only unchecks it, which leaves none of the three.
        if (me->isChecked()) {
            (me == open ? closed : open)->setChecked(false);
            slides->setChecked(false);
            s.Station.SlideShowOn = 0;
        }
    } else {
        me->setChecked(!me->isChecked());
        // The display's timer shows the slide show exactly while the item is checked.
        s.Station.SlideShowOn = static_cast<int16_t>(me->isChecked() ? 1 : 0);
        if (me->isChecked()) {
            open->setChecked(false);
            closed->setChecked(false);
        }
    }
    // Redrawn last, once the marks and SlideShowOn have their final values.
    if (Multimon* display = customerDisplay()) display->MultiMonitorDisplay();
    return true;
}

// Runs one Preferences item. True from the item means the colours are applied again with
// setcolors(0) and the focus returns to the entry box; false skips both. A run-time error skips
// the colours but still returns the focus, and no box is shown here.
void CR::runPreference(const std::function<bool()>& item) {
    try {
        if (!item()) return;
        setcolors(0);
    } catch (const RegisterStop&) {
        StopRegister();
        return;
    } catch (const rt::RuntimeError&) {
    }
    FocusEntryBox();
}

void CR::menuParray_Click(int index) {
    if (keyboardForm()) {
        keyboardPreferences(index);
        return;
    }
    RegisterState& s = st_;
    auto& ss = s.StationSettings;
    runPreference([&] {
        switch (index) {
            case 1:
            case 2:
            case 3:
            case 4: {
                // Indexed by the menu position, 1 to 4; slot 0 only fills the gap. The pointers
                // lead straight into the station settings, so a chosen colour is stored there by
                // ChooseColour itself.
                int32_t* colours[5] = {nullptr, &ss.TextColour, &ss.BoxBackColour, &ss.BoxTextColour,
                                       &ss.FocusColour};
                if (!ChooseColour(*colours[index])) {
                    // Needed here because returning false makes runPreference skip its own focus
                    // step.
                    FocusEntryBox();
                    return false;
                }
                break;
            }
            case 6: {
                // The dialog object lives inside the lambda, so it is gone before greykeys(0)
                // runs.
                greyedAround([&] {
                    touchcolor w(s, TouchHealth, this);
                    ui::RunModal(w);
                });
                auto& t = s.TouchSettings;
                // The cycle setting is held at 0 while vaBtn10_Click runs and then set back to 1,
                // so the click works as if cycling were off.
                if (t.DisplayCycle == 1 && t.DisplayMode == 2) {
                    t.DisplayCycle = 0;
                    vaBtn10_Click();
                    t.DisplayCycle = 1;
                }
                // t is a reference, so this test sees the display mode as it stands after the
                // dialog and the click above.
                if (t.DisplayMode == 2) getpkeys();
                break;
            }
            // False, so switching the monitor neither applies the colours again nor moves the
            // focus.
            case 8: showSecondMonitor(); return false;
            case 9:
            case 10:
            // The result is not used: even when the picture is missing, the item ends with the
            // colours applied and the focus in the entry box.
            case 11: displayItem(index); break;
            case 13:
                // The new defaults become visible through setcolors(0), which runPreference calls
                // because this case ends in true. In display mode 2 getpkeys is called as well.
                DefaultColorsItem(s, TouchHealth);
                if (s.TouchSettings.DisplayMode == 2) getpkeys();
                break;
            default: return false;
        }
        return true;
    });
}

// Help runs outside RunMenuItem, so nothing is recomputed or redrawn after it, and the focus is
// not moved here. Position 2 is the separator and falls to the default.
void CR::mhelparray_Click(int index) {
    RegisterState& s = st_;
    switch (index) {
        case 0: suite::HelpContents(s.Help, RegisterTitle(s)); break;
        case 1: suite::HelpSearch(s.Help, RegisterTitle(s)); break;
        case 3: greyedAround([&] { ShowAbout(s, this); }); break;
        default: break;
    }
}
