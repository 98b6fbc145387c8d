// Every right of the registers by every door: the sales window's menu items, their shortcuts, the
// toolbar's buttons, the touch menu panel's items, the function keys and the windows opened from the
// sales window. For each cashier level the walk signs a person on at the sign-on window and goes through
// every door of every guarded function: an allowed function opens its window or does its work; a refused
// one shows the same box at every door, "Required Authorization Level = n" under "Access Denied", and
// opens nothing, writes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/accounts/cstmrmngr.h"
#include "register/accounts/layaway.h"
#include "register/accounts/lookupp.h"
#include "register/core/customer.h"
#include "register/core/opendb.h"
#include "register/core/signon.h"
#include "register/payments/drawerwin.h"
#include "register/receipts/drawer.h"
#include "register/receipts/receiptwin.h"
#include "register/sales/productscrn.h"
#include "register/sales/recall.h"
#include "register/sales/tpast.h"
#include "register/sales/transo.h"
#include "register/tender/tender.h"
#include "store/passwords.h"
#include "tests/register/sales/build_param.h"
#include "tests/register/sales/fixture.h"
#include "tests/support/rights_walk.h"

namespace {

namespace fs = std::filesystem;

enum class Way { Menu, Shortcut, Toolbar, Panel, Key, Options, Entry };

// A door of the sales window: a menu item (menu and caption), its shortcut, a toolbar button (position),
// a touch panel item (index), a function key of the entry box, a button or key of the transaction
// options window (F4) by the caption or key it has there, or a product code entered.
struct Door {
    Way way;
    const char* name;   // caption, shortcut ("^c"), or the key's name
    int number = 0;     // toolbar position, panel index, key code
    bool touchOnly = false;
    // What the door opens for a cashier who may use it (see Walk::go).
    const char* opens = "";
    // Options: in the transaction options window the door opens, its button by caption (a switch by the
    // caption of its check box) or a key.
    const char* button = nullptr;
    int key = 0;
    // A question on the way that the cashier answers Yes ("" for none), and what the door opens for a
    // cashier refused the function (the questions before the check).
    const char* yes = "";
    const char* refusedOpens = "";
};

struct Right {
    int function;
    const char* label;  // the label of its level on the password window's register page
    int level;
    std::vector<Door> doors;
};

// The levels the walk sets; the cashiers signed on are of levels 0, 3, 6 and 9.
const std::vector<Right>& Rights() {
    static const std::vector<Right> rights = {
        {7, "Change Default Tax:", 6,
         {{Way::Options, "F4", ui::vbKeyF4, false, "TransO; TaxNon", "Nontaxable Transaction"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; TaxX", "Tax Exempt Transaction"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; Taxmanl", "Manual Tax OverRide"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; TaxNon", nullptr, ui::vbKeyF4},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; TaxX", nullptr, ui::vbKeyF7},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; Taxmanl", nullptr, ui::vbKeyF8},
          {Way::Options, "toolbar", 11, false, "TransO; TaxNon", "Nontaxable Transaction"}}},
        {8, "Apply Discounts:", 4,
         {{Way::Options, "F4", ui::vbKeyF4, false, "TransO; Tdiscount", "Transaction Discount"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; Tdiscount", nullptr, ui::vbKeyF9}}},
        {6, "Change Product Prices:", 5, {{Way::Entry, "$7.5", 0, false, "price changed"}}},
        {15, "Add Products 'On-the-Fly':", 7,
         {{Way::Entry, "ZZ999", 0, false, "box \"ZZ999 does not exist.\nWould you like to create it?\"; Onthefly",
           nullptr, 0, "ZZ999 does not exist.\nWould you like to create it?",
           "box \"ZZ999 does not exist.\nWould you like to create it?\""}}},
        {39, "Allow to Close Register:", 7,
         {{Way::Menu, "&File/&Close Register(s)", 0, false, "regclose"},
          {Way::Panel, "Close Register(s)", 3, true, "regclose"}}},
        {10, "Allow Cash Paid Out:", 5,
         {{Way::Menu, "&Actions/&Cash Paid Out", 0, false, "PaidOut"},
          {Way::Shortcut, "^c", 0, false, "PaidOut"},
          {Way::Panel, "Cash Paid Out", 6, true, "PaidOut"}}},
        {12, "Process a Sales Return:", 4,
         {{Way::Menu, "&Actions/Sales &Return", 0, false, "return on"},
          {Way::Panel, "Sales Return", 10, true, "return on"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; return on", "Sales Return Transaction (F3)"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; return on", nullptr, ui::vbKeyF3}}},
        {9, "Accept Layaways:", 8,
         {{Way::Menu, "&Actions/Transaction &Layaway", 0, false, "layaway on"},
          {Way::Panel, "Transaction Layaway", 12, true, "layaway on"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; layaway on", "Layaway Transaction (F6)"},
          {Way::Options, "F4", ui::vbKeyF4, false, "TransO; layaway on", nullptr, ui::vbKeyF6}}},
        {24, "Edit/Turn-in Rented Items:", 6,
         {{Way::Menu, "&Actions/R&ental Turn-In", 0, false, "Rentin"},
          {Way::Panel, "Rental Turn-In", 14, true, "Rentin"}}},
        {42, "Quick Inventory Adjustments:", 9,
         {{Way::Menu, "&Actions/&Quick Inventory Adjustments", 0, false, "invqwik"},
          {Way::Panel, "Quick Inventory Adjustment", 15, true, "invqwik"}}},
        {4, "Open Cash Drawer (No Sale):", 3,
         {{Way::Menu, "&Actions/&Open Drawer", 0, false, "printed"},
          {Way::Shortcut, "^o", 0, false, "printed"},
          {Way::Toolbar, "Open Cash Drawer (Ctrl-O)", 14, false, "printed"},
          {Way::Panel, "Open Drawer", 16, true, "printed"}}},
        {16, "Show Drawer Totals:", 2,
         {{Way::Menu, "&View/&Drawer Totals", 0, false, "Drawer"},
          {Way::Shortcut, "^d", 0, false, "Drawer"},
          {Way::Panel, "Drawer Totals", 17, true, "Drawer"}}},
        {13, "Access Product Information:", 5,
         {{Way::Menu, "&View/Product &Information (Current)", 0, false, "info"},
          {Way::Shortcut, "^i", 0, false, "info"},
          {Way::Panel, "Product Information (Current)", 18, true, "info"},
          {Way::Menu, "&View/Product I&nformation (Next)", 0, false, "next on"},
          {Way::Shortcut, "^n", 0, false, "next on"},
          {Way::Toolbar, "Product Information On Next Item (Ctrl-N)", 15, false, "next on"},
          {Way::Panel, "Product Information (Next)", 19, true, "next on"},
          {Way::Menu, "&View/&Product Information (Always)", 0, false, "always on"},
          {Way::Panel, "Product Information (Always)", 20, true, "always on"}}},
        {1, "Show Inventory/Cost Info:", 6,
         {{Way::Menu, "&View/Inventory &Quantity", 0, false, "box \"Inventory Quantity:  *"},
          {Way::Shortcut, "^q", 0, false, "box \"Inventory Quantity:  *"},
          {Way::Panel, "Inventory Quantiity", 22, true, "box \"Inventory Quantity:  *"}}},
        {21, "Show Items on Layaway:", 6,
         {{Way::Menu, "&View/Customer Lay&aways", 0, false, "layaway"},
          {Way::Shortcut, "^a", 0, false, "layaway"},
          {Way::Panel, "Customer Layaways", 23, true, "layaway"}}},
        {27, "Show Account Transactions:", 6,
         {{Way::Menu, "&View/Customer Account &Transactions", 0, false, "layaway"},
          {Way::Panel, "Customer Account", 24, true, "layaway"}}},
        {23, "Show Rented Item List:", 3,
         {{Way::Menu, "&View/Customer &Rented", 0, false, "layaway"},
          {Way::Menu, "&View/Rente&d List", 0, false, "layaway"},
          {Way::Panel, "Customer Rented", 25, true, "layaway"},
          {Way::Panel, "Rented List", 26, true, "layaway"}}},
        {25, "Show Serial Number List:", 3,
         {{Way::Menu, "&View/&Serial Numbers", 0, false, "layaway"},
          {Way::Panel, "Serial Numbers", 27, true, "layaway"}}},
    };
    return rights;
}

// The functions used inside the windows the sales window opens: the window, the way into it from the sales
// window, and what is done in it.
struct Inside {
    int function;
    const char* label;
    int level;
    Door opener;
    int openerLevel;  // the level the way in needs (the cashiers below it do not get in: see the walk above)
    const char* window;
    const char* what;                         // the button or key, for the failure texts
    // Done in the window; gives what it saw there that shows the function at work ("" for nothing).
    std::function<std::string(QDialog&)> act;
    // For a cashier who may use it: boxes, then windows, then what act saw; a "*" at the end takes any
    // text after it (a transaction's number).
    const char* opens;
    bool touchOnly = false;
    bool keyboardOnly = false;
    const char* yes = "";           // a question on the way that the cashier answers Yes
    const char* refusedOpens = "";  // for a cashier refused the function ("": the window alone)
    bool quiet = false;             // asked quietly: refused, the window shows less, without a box
};

template <class W>
std::function<std::string(QDialog&)> Press(ui::ColorButton* W::*button) {
    return [button](QDialog& d) {
        ui::Click(static_cast<W&>(d).*button);
        return std::string();
    };
}
std::function<std::string(QDialog&)> Choose(int button) {
    return [button](QDialog& d) {
        ui::Click(static_cast<Recall&>(d).vaBtn1[static_cast<size_t>(button)]);
        return std::string();
    };
}
std::function<std::string(QDialog&)> Key(int key) {
    return [key](QDialog&) {
        ui::SendKey(nullptr, key);
        return std::string();
    };
}
// The customer's history panel shown.
std::function<std::string(QDialog&)> History(std::function<std::string(QDialog&)> act) {
    return [act](QDialog& d) {
        act(d);
        return std::string(static_cast<cstmrMngr&>(d).SSFrame1->isVisible() ? "history shown" : "");
    };
}

// The customer window, from F3 with a customer identified.
Inside InCustomer(int function, const char* label, int level, const char* what,
                  std::function<std::string(QDialog&)> act, const char* opens, bool touchOnly = false) {
    return {function, label, level, {Way::Key, "F3", ui::vbKeyF3}, 0, "cstmrMngr", what, std::move(act), opens,
            touchOnly};
}

// The recall window, from F6 with a line in the sale: the cashier lets the line go first.
constexpr const char* kLinesLost = "Current Transaction will be Lost.  Proceed Anyway?";
Inside InRecall(int function, const char* label, int level, const char* what, std::function<std::string(QDialog&)> act,
                const std::string& opens) {
    static const std::string refused = std::string("box \"") + kLinesLost + "\"; Recall";
    return {function, label,       level, {Way::Key, "F6", ui::vbKeyF6}, 0, "Recall", what, std::move(act),
            opens.c_str(), false, false, kLinesLost, refused.c_str()};
}

const std::vector<Inside>& Insides() {
    static const Door layaways{Way::Menu, "&View/Customer Lay&aways"};
    static const Door total{Way::Key, "F8", ui::vbKeyF8};
    static const Door adjust{Way::Key, "F7", ui::vbKeyF7};
    static const Door lookup{Way::Key, "F9", ui::vbKeyF9};
    static const std::string voids =
        std::string("box \"") + kLinesLost + "\"; box \"Are you sure you want to VOID transaction:  *";
    static const std::string past = std::string("box \"") + kLinesLost + "\"; Recall; TPast";
    static const std::vector<Inside> insides = {
        InCustomer(32, "Access Customer Notes:", 6, "Notes", Press(&cstmrMngr::vaBtn3), "cstmrMngr; Notes"),
        InCustomer(32, "Access Customer Notes:", 6, "F3", Key(ui::vbKeyF3), "cstmrMngr; Notes"),
        InCustomer(23, "Show Rented Item List:", 3, "Rentals", Press(&cstmrMngr::vaBtn4), "cstmrMngr; layaway"),
        InCustomer(23, "Show Rented Item List:", 3, "F4", Key(ui::vbKeyF4), "cstmrMngr; layaway"),
        InCustomer(27, "Show Account Transactions:", 6, "Account", Press(&cstmrMngr::vaBtn6), "cstmrMngr; layaway"),
        InCustomer(27, "Show Account Transactions:", 6, "F6", Key(ui::vbKeyF6), "cstmrMngr; layaway"),
        InCustomer(21, "Show Items on Layaway:", 6, "Layaways", Press(&cstmrMngr::vaBtn9), "cstmrMngr; layaway"),
        InCustomer(21, "Show Items on Layaway:", 6, "F9", Key(ui::vbKeyF9), "cstmrMngr; layaway"),
        // The touch build's history panel; the keyboard build shows it while the window is open, to a
        // cashier with the right.
        InCustomer(31, "Show Customer History:", 9, "History", History(Press(&cstmrMngr::vaBtn10)),
                   "cstmrMngr; history shown", true),
        InCustomer(31, "Show Customer History:", 9, "F10", History(Key(ui::vbKeyF10)), "cstmrMngr; history shown",
                   true),
        {22, "Edit Layaway Item List:", 9, layaways, 6, "layaway", "Delete Current Row",
         [](QDialog& d) {
             ui::Click(static_cast<layaway&>(d).command1[0]);
             return std::string();
         },
         "box \"Are you sure you want to DELETE the current row?\"; layaway"},
        {22, "Edit Layaway Item List:", 9, layaways, 6, "layaway", "F5", Key(ui::vbKeyF5),
         "box \"Are you sure you want to DELETE the current row?\"; layaway"},
        {22, "Edit Layaway Item List:", 9, layaways, 6, "layaway", "Delete All",
         [](QDialog& d) {
             ui::Click(static_cast<layaway&>(d).command1[1]);
             return std::string();
         },
         "box \"Are you sure you want to DELETE all layaways for this customer?\"; layaway"},
        {22, "Edit Layaway Item List:", 9, layaways, 6, "layaway", "F6", Key(ui::vbKeyF6),
         "box \"Are you sure you want to DELETE all layaways for this customer?\"; layaway"},
        {24, "Edit/Turn-in Rented Items:", 6, {Way::Menu, "&View/Rente&d List"}, 3, "layaway", "Record Item Turn-In",
         [](QDialog& d) {
             ui::Click(static_cast<layaway&>(d).command1[0]);
             return std::string();
         },
         "box \"Turn-In of this item will DELETE the current row.  Continue Anyway?\"; layaway"},
        {26, "Edit Serial Number List:", 9, {Way::Menu, "&View/&Serial Numbers"}, 3, "layaway", "Delete Current Row",
         [](QDialog& d) {
             ui::Click(static_cast<layaway&>(d).command1[0]);
             return std::string();
         },
         "box \"Are you sure you want to DELETE the current row?\"; layaway"},
        {28, "Edit Account Transactions:", 9, {Way::Menu, "&View/Customer Account &Transactions"}, 6, "layaway",
         "Delete Current Row",
         [](QDialog& d) {
             ui::Click(static_cast<layaway&>(d).command1[0]);
             return std::string();
         },
         "box \"Are you sure you want to DELETE the current row?\"; layaway"},
        {5, "Change/Clear Drawer Totals:", 6, {Way::Menu, "&View/&Drawer Totals"}, 2, "Drawer", "Zero All",
         [](QDialog& d) {
             auto& w = static_cast<Drawer&>(d);
             ui::Click(w.command4);
             return std::string(w.command2->text() == "&Undo" ? "zeroed" : "");
         },
         "Drawer; zeroed"},
        {36, "Allow Editing of Receipts:", 6, {Way::Menu, "&File/View or Print Past &Receipts"}, 0, "receipt",
         "Allow Editing", [](QDialog& d) {
             auto& w = static_cast<receipt&>(d);
             w.mnuAllowEditing->trigger();
             return std::string(w.Text1->isReadOnly() ? "" : "editable");
         },
         "box \"All changes made to past receipts will be saved!\"; TPast; receipt; editable"},
        InRecall(11, "Allow Void Last Transaction:", 6, "Void and Restore Last", Choose(3), voids),
        InRecall(11, "Allow Void Last Transaction:", 6, "Void Last", Choose(4), voids),
        InRecall(37, "Allow Void Past Transaction:", 9, "Void Past", Choose(5), past),
        InRecall(12, "Process a Sales Return:", 4, "Return Past", Choose(6), past),
        InRecall(11, "Allow Void Last Transaction:", 6, "F5", Key(ui::vbKeyF5), voids),
        InRecall(11, "Allow Void Last Transaction:", 6, "F7", Key(ui::vbKeyF7), voids),
        InRecall(37, "Allow Void Past Transaction:", 9, "F8", Key(ui::vbKeyF8), past),
        InRecall(12, "Process a Sales Return:", 4, "F9", Key(ui::vbKeyF9), past),
        {9, "Accept Layaways:", 8, adjust, 0, "productscrn", "F6",
         [](QDialog& d) {
             ui::SendKey(nullptr, ui::vbKeyF6);
             return std::string(static_cast<productscrn&>(d).SSCheck1->value() ? "item on layaway" : "");
         },
         "productscrn; item on layaway"},
        {1, "Show Inventory/Cost Info:", 6, lookup, 0, "lookupP", "(the list of products)",
         [](QDialog& d) {
             const bool shown = !static_cast<lookupP&>(d).Text4[0]->text().trimmed().isEmpty();
             ui::SendKey(nullptr, ui::vbKeyEscape);
             return std::string(shown ? "on hand shown" : "");
         },
         "ProdSel; lookupP; on hand shown", false, false, "", "ProdSel; lookupP", true},
        {14, "Change Default Receipt:", 3, total, 0, "Tender", "F6", Key(ui::vbKeyF6), "Tender; Rcptselect"},
        {3, "Accept Checks:", 6, total, 0, "Tender", "F4", Key(ui::vbKeyF4), "Tender; Trecorded*"},
    };
    return insides;
}

const int kPeople[] = {0, 3, 6, 9};

struct Walk : SalesStore, ::testing::WithParamInterface<RegisterBuild> {
    // Every box and window is written down and left as a cashier who goes no further leaves it.
    ui::ScriptedPrompts boxes{[](const std::string&) {}};
    ui::ScopedPromptService boxScope{boxes};
    ui::ScriptedModals windows{[](const std::string&) {}};
    ui::ScopedModalDriver windowScope{windows};
    rightswalk::Checks checks;
    std::unique_ptr<WatchedCR> cr;

    Walk() { SetRegisterBuild(st, GetParam()); }
    bool touch() const { return GetParam() == RegisterBuild::Touch; }

    void SetUp() override {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("employee.mdb"));
        for (int level : kPeople)
            d.Execute("INSERT INTO [employee] ([Employee ID], [Password], [Level], [Receipt Name]) VALUES (?, ?, ?, ?)",
                      {db::Variant("L" + std::to_string(level)),
                       db::Variant(store::HashPassword("pw", store::HashCost::Least)), db::Variant(int64_t{level}),
                       db::Variant("Level " + std::to_string(level))},
                      db::dbFailOnError);
        d.Close();
        // A function walked in both tables needs the same level in both.
        for (const Inside& i : Insides())
            for (const Right& r : Rights())
                if (i.function == r.function) ASSERT_EQ(i.level, r.level) << i.label;
        // The levels as the back office's password window saves them: protection on, each function's level.
        std::string sysdef = read("sysdef.tvy");
        ASSERT_GE(sysdef.size(), 29600u);
        sysdef[29499] = 1;
        for (int k = 1; k <= 50; ++k) sysdef[static_cast<size_t>(29499 + k)] = 0;
        for (const Right& r : Rights()) sysdef[static_cast<size_t>(29499 + r.function)] = static_cast<char>(r.level);
        for (const Inside& r : Insides()) sysdef[static_cast<size_t>(29499 + r.function)] = static_cast<char>(r.level);
        write("sysdef.tvy", sysdef);
    }
    void TearDown() override {
        if (cr) cr->Form_Unload();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        rightswalk::Leave("register.walk." + name, checks.met);
    }

    // The register started, the cashier of `level` signed on at its sign-on window.
    void signOn(int level) {
        if (cr) cr->Form_Unload();
        cr.reset();
        const std::string id = "L" + std::to_string(level);
        windows.Expect("password", [id](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText(QString::fromStdString(id));
            w.Text2->setText("pw");
            w.FirstEnterPending = 0;
            w.Command1_Click();
        });
        cr = std::make_unique<WatchedCR>(st, env());
        ASSERT_TRUE(cr->Form_Load());
        ASSERT_EQ(st.Cashier.EmployeeId, id);
        ASSERT_EQ(st.Cashier.Level, level);
        cr->show();
        ASSERT_TRUE(ui::ShowActive(*cr));
        checks.take();
    }

    // Another cashier signs on within the sale, by the Security menu's item `how`.
    void switchTo(const char* how, const std::string& id) {
        windows.Expect("password", [id](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText(QString::fromStdString(id));
            w.Text2->setText("pw");
            w.FirstEnterPending = 0;
            w.Command1_Click();
        });
        QAction* a = menuItem(how);
        ASSERT_NE(a, nullptr) << how;
        a->trigger();
        windows.verify();
        ASSERT_EQ(st.Cashier.EmployeeId, id);
        checks.take();
    }

    QAction* menuItem(const std::string& path) {
        const std::string menu = path.substr(0, path.find('/')), item = path.substr(path.find('/') + 1);
        for (QAction* m : cr->menuBar()->actions()) {
            if (m->text().toStdString() != menu || !m->menu()) continue;
            for (QAction* a : m->menu()->actions())
                if (a->text().toStdString() == item) return a;
        }
        return nullptr;
    }

    void through(const Door& d) {
        switch (d.way) {
            case Way::Menu: {
                QAction* a = menuItem(d.name);
                ASSERT_NE(a, nullptr) << d.name;
                a->trigger();
                break;
            }
            case Way::Shortcut:
                ASSERT_TRUE(ui::ShowActive(*cr));
                cr->Text1->setFocus();
                ui::SendKeys(d.name);
                break;
            case Way::Toolbar:
                cr->Toolbar1_ButtonClick(d.number);
                break;
            case Way::Panel:
                cr->vaBtn12_Click(d.number);
                break;
            case Way::Key:
                cr->Text1->setFocus();
                ui::SendKey(cr->Text1, d.number);
                break;
            case Way::Entry:
                cr->Text1->setFocus();
                cr->Text1->setText(d.name);
                ui::SendKey(cr->Text1, ui::vbKeyReturn);
                break;
            case Way::Options: {
                // The options window: the door's button or key, then Cancel if it is still open.
                windows.Expect("TransO", [&](QDialog& w) {
                    auto& o = static_cast<TransO&>(w);
                    if (d.button) {
                        QPushButton* b = nullptr;
                        for (QPushButton* c : {static_cast<QPushButton*>(o.vaBtn1), static_cast<QPushButton*>(o.vaBtn2),
                                               static_cast<QPushButton*>(o.vaBtn3), static_cast<QPushButton*>(o.vaBtn4),
                                               static_cast<QPushButton*>(o.vaBtn5), static_cast<QPushButton*>(o.vaBtn6)})
                            if (c->text().toStdString() == d.button) b = c;
                        // A switch by the caption of the check box beside it.
                        if (o.Check1->text().toStdString() == d.button) b = o.vaBtn3;
                        if (o.Check2->text().toStdString() == d.button) b = o.vaBtn1;
                        ASSERT_NE(b, nullptr) << d.button;
                        ui::Click(b);
                    } else {
                        ui::SendKey(nullptr, d.key);
                    }
                    if (w.isVisible()) o.command2_Click();
                });
                if (std::string(d.name) == "toolbar") {
                    cr->Toolbar1_ButtonClick(d.number);
                } else {
                    cr->Text1->setFocus();
                    ui::SendKey(cr->Text1, d.number);
                }
                break;
            }
        }
    }

    struct Went {
        std::string opened;
        std::vector<std::string> refusals;
        std::vector<rightswalk::Asked> asked;
    };
    Went go(const Door& d) {
        const size_t boxesBefore = boxes.shown().size(), windowsBefore = windows.history().size();
        const size_t rawBefore = rawJobs->entries.size() + recording->jobs.size();
        const auto header = st.TransHeader;
        const bool next = cr->menuviewarray[4]->isChecked(), always = cr->menuviewarray[5]->isChecked();
        const int current = st.TransHeader.CurrentLine;
        const Money price = current >= 1 ? st.SaleLine.Price[static_cast<size_t>(current)] : Money();
        if (*d.yes) boxes.ExpectBox(d.yes).answer(ui::vbYes);
        through(d);
        boxes.verify();
        Went w;
        std::vector<std::string> parts;
        for (size_t i = boxesBefore; i < boxes.shown().size(); ++i) {
            const ui::ShownPrompt& p = boxes.shown()[i];
            if (p.title == "Access Denied") {
                w.refusals.push_back(p.text + " / " + p.title + (p.icon == ui::Icon::Critical ? " / critical" : ""));
                continue;
            }
            parts.push_back((p.kind == ui::PromptKind::MessageBox ? "box \"" : "ask \"") + p.text + "\"");
        }
        for (size_t i = windowsBefore; i < windows.history().size(); ++i) parts.push_back(windows.history()[i]);
        if (rawJobs->entries.size() + recording->jobs.size() != rawBefore) parts.push_back("printed");
        const auto& h = st.TransHeader;
        if (h.SalesReturn != header.SalesReturn) parts.push_back(h.SalesReturn ? "return on" : "return off");
        if (h.Layaway != header.Layaway) parts.push_back(h.Layaway ? "layaway on" : "layaway off");
        if (current >= 1 && h.CurrentLine == current && st.SaleLine.Price[static_cast<size_t>(current)] != price)
            parts.push_back("price changed");
        if (cr->menuviewarray[4]->isChecked() != next) parts.push_back(next ? "next off" : "next on");
        if (cr->menuviewarray[5]->isChecked() != always) parts.push_back(always ? "always off" : "always on");
        for (const std::string& p : parts) w.opened += (w.opened.empty() ? "" : "; ") + p;
        w.asked = checks.take();
        return w;
    }
    // Back to a sale of one line, nothing switched on (its price cleared, so that a price typed shows).
    void fresh() {
        const int line = st.TransHeader.CurrentLine;
        if (line >= 1) st.SaleLine.Price[static_cast<size_t>(line)] = Money();
        st.TransHeader.SalesReturn = 0;
        st.TransHeader.Layaway = 0;
        cr->menuviewarray[4]->setChecked(false);
        cr->menuviewarray[5]->setChecked(false);
    }
};

std::string Describe(const Right& r, const Door& d) {
    return std::string(r.label) + " by " + d.name + (d.button ? std::string(" then ") + d.button : "") +
           (d.key ? " then key " + std::to_string(d.key) : "");
}

std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out[fs::relative(e.path(), folder).string()] = testsupport::ReadBytes(e.path().string());
    return out;
}

TEST_P(Walk, EveryRightByEveryDoorOfTheSalesWindow) {
    for (int level : kPeople) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_NO_FATAL_FAILURE(signOn(level));
        // A sale of one line to a customer, for the doors that work on the current line or the customer (the
        // sale kept when the next cashier signs on).
        if (st.TransHeader.LineCount == 0) {
            cr->Text1->setFocus();
            cr->Text1->setText("1001");
            ui::SendKey(cr->Text1, ui::vbKeyReturn);
        }
        ASSERT_EQ(st.TransHeader.LineCount, 1);
        st.CurrentCustomer.CustomerCode = "C1001";
        st.CurrentCustomer.Identified = -1;
        ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
        getcustomer(st);
        ASSERT_EQ(st.CurrentCustomer.Identified, -1);
        cr->updatetransbox();
        // The drawer opens by a receipt that says NO SALE.
        st.Settings.Cells[SysDefCell::DrawerType] = DrawerMethod::NoSaleReceipt;
        const auto before = Files(data);
        for (const Right& r : Rights()) {
            if (level >= r.level) continue;
            const std::string box = "Required Authorization Level = " + std::to_string(r.level) +
                                    " / Access Denied / critical";
            for (const Door& d : r.doors) {
                if (d.touchOnly && !touch()) continue;
                SCOPED_TRACE(Describe(r, d));
                fresh();
                const Went w = go(d);
                EXPECT_EQ(w.refusals, std::vector<std::string>{box});
                // The options window opens for everyone; what is refused is the choice made in it.
                EXPECT_EQ(w.opened, d.way == Way::Options ? "TransO" : d.refusedOpens);
                if (w.asked.empty()) {
                    ADD_FAILURE() << "no check asked; the door opened: " << w.opened;
                    continue;
                }
                EXPECT_EQ(w.asked.back().function, r.function);
                EXPECT_TRUE(w.asked.back().refused);
            }
        }
        EXPECT_TRUE(Files(data) == before) << "a refused door wrote in the data folder";
        for (const Right& r : Rights()) {
            if (level < r.level) continue;
            for (const Door& d : r.doors) {
                if (d.touchOnly && !touch()) continue;
                SCOPED_TRACE(Describe(r, d));
                fresh();
                const Went w = go(d);
                EXPECT_TRUE(w.refusals.empty());
                const std::string opens = d.opens;
                if (!opens.empty() && opens.back() == '*')
                    EXPECT_EQ(w.opened.substr(0, opens.size() - 1), opens.substr(0, opens.size() - 1));
                else
                    EXPECT_EQ(w.opened, opens);
                if (w.asked.empty()) {
                    ADD_FAILURE() << "no check asked; the door opened: " << w.opened;
                    continue;
                }
                // The door asked for the function and was let through (a window may ask others quietly first).
                EXPECT_TRUE(std::any_of(w.asked.begin(), w.asked.end(), [&](const rightswalk::Asked& a) {
                    return a.function == r.function && !a.refused;
                }));
            }
        }
    }
}

// A switch one cashier set under a right stays set for the next cashier of the same sale (Switch Cashiers,
// Lock Register): the product information before each entry is still the function of that right, and a
// cashier without it is refused as at the View menu, the switches go off, and the product goes in.
TEST_P(Walk, EveryRightByEveryDoorOfTheWindowsOpenedFromIt) {
    // A sale recorded first, for the doors that void the last transaction: the exact cash of its total.
    ASSERT_NO_FATAL_FAILURE(signOn(9));
    cr->Text1->setFocus();
    cr->Text1->setText("1001");
    ui::SendKey(cr->Text1, ui::vbKeyReturn);
    windows.Expect("Tender", [](QDialog&) { ui::SendKey(nullptr, ui::vbKeyF3); });
    ui::SendKey(cr->Text1, ui::vbKeyF8);
    windows.verify();
    ASSERT_EQ(st.TransHeader.LineCount, 0);
    ASSERT_NE(st.Numbering.LastSequence, -1);
    for (int level : kPeople) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The cashiers take turns at the register that recorded the sale.
        ASSERT_NO_FATAL_FAILURE(switchTo("&Security/&Switch Cashiers", "L" + std::to_string(level)));
        if (st.TransHeader.LineCount == 0) {
            cr->Text1->setFocus();
            cr->Text1->setText("1001");
            ui::SendKey(cr->Text1, ui::vbKeyReturn);
        }
        st.CurrentCustomer.CustomerCode = "C1001";
        st.CurrentCustomer.Identified = -1;
        ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
        getcustomer(st);
        cr->updatetransbox();
        for (const Inside& r : Insides()) {
            if ((r.touchOnly && !touch()) || (r.keyboardOnly && touch()) || level < r.openerLevel) continue;
            SCOPED_TRACE(std::string(r.label) + " by " + r.opener.name + ", then " + r.what);
            fresh();
            // What the function writes, from the moment its window is open (opening it may write).
            std::map<std::string, std::string> before, after;
            // The list of products opens from the chooser, on its first way of looking up.
            if (std::string(r.window) == "lookupP")
                windows.Expect("ProdSel", [](QDialog&) { ui::SendKey(nullptr, ui::vbKeyReturn); });
            // Past receipts are chosen by number first: the sample store's tape receipt.
            if (std::string(r.window) == "receipt")
                windows.Expect("TPast", [](QDialog& d) {
                    auto& t = static_cast<TPast&>(d);
                    t.Text1->setText("3012");
                    t.Command1_Click();
                });
            std::string saw;
            windows.Expect(r.window, [&](QDialog& d) {
                if (*r.yes) boxes.ExpectBox(r.yes).answer(ui::vbYes);
                before = Files(data);
                saw = r.act(d);
                after = Files(data);
            });
            Went w = go(r.opener);
            windows.verify();
            if (!saw.empty()) w.opened += "; " + saw;
            const bool may = level >= r.level;
            if (!may) {
                if (r.quiet)
                    EXPECT_TRUE(w.refusals.empty());
                else
                    EXPECT_EQ(w.refusals, std::vector<std::string>{"Required Authorization Level = " +
                                                                   std::to_string(r.level) + " / Access Denied / critical"});
                EXPECT_EQ(w.opened, *r.refusedOpens                          ? r.refusedOpens
                                    : std::string(r.window) == "receipt" ? "TPast; receipt"
                                                                          : r.window);
                EXPECT_TRUE(after == before) << "a refused door wrote in the data folder";
            } else {
                EXPECT_TRUE(w.refusals.empty());
                const std::string opens = r.opens;
                if (opens.back() == '*')
                    EXPECT_EQ(w.opened.substr(0, opens.size() - 1), opens.substr(0, opens.size() - 1));
                else
                    EXPECT_EQ(w.opened, opens);
            }
            EXPECT_TRUE(std::any_of(w.asked.begin(), w.asked.end(), [&](const rightswalk::Asked& a) {
                return a.function == r.function && a.refused == !may;
            }));
        }
    }
}

// The start-up asks about a day left open: Yes is a door of closing the registers (function 39, level 7
// in the walk); going on without closing needs function 35 ("Bypass Close Register Warning:"), level 6
// here, asked quietly.
TEST_P(Walk, TheStartUpsQuestionIsADoorOfClosingTheRegister) {
    std::string sysdef = read("sysdef.tvy");
    sysdef[static_cast<size_t>(29499 + 35)] = 6;
    write("sysdef.tvy", sysdef);
    const std::string question = "The system indicates that the previous day's sales have not been closed/cleared.  "
                                 "Do you wish to close the register now?\r\rPress Yes to Close, No to Continue, or "
                                 "Cancel to Exit.";
    for (int level : kPeople) {
        for (int answer : {ui::vbYes, ui::vbNo}) {
            SCOPED_TRACE("level " + std::to_string(level) + (answer == ui::vbYes ? ", Yes" : ", No"));
            // Yesterday's numbers, the register still open.
            std::string ndata(100, '\0');
            ndata[8] = 3;
            ndata[12] = 1;
            ndata.replace(16, 10, "12-12-2026");
            ndata[98] = static_cast<char>(1212 & 0xff);
            ndata[99] = static_cast<char>(1212 >> 8);
            write("Ndata.tvy", ndata);
            const std::string id = "L" + std::to_string(level);
            windows.Expect("password", [id](QDialog& d) {
                auto& w = static_cast<password&>(d);
                w.Text1->setText(QString::fromStdString(id));
                w.Text2->setText("pw");
                w.FirstEnterPending = 0;
                w.Command1_Click();
            });
            boxes.ExpectBox(question).answer(answer);
            const size_t shownBefore = boxes.shown().size(), windowsBefore = windows.history().size();
            CR register_(st, env());
            const bool goesOn = register_.Form_Load();
            boxes.verify();
            windows.verify();
            std::vector<std::string> refusals, opened;
            for (size_t i = shownBefore; i < boxes.shown().size(); ++i)
                if (boxes.shown()[i].title == "Access Denied") refusals.push_back(boxes.shown()[i].text);
            for (size_t i = windowsBefore; i < windows.history().size(); ++i) opened.push_back(windows.history()[i]);
            const bool mayClose = level >= 7, mayGoOn = level >= 6;
            const std::vector<std::string> none;
            if (answer == ui::vbYes) {
                EXPECT_EQ(refusals, mayClose ? none : std::vector<std::string>{"Required Authorization Level = 7"});
                const std::vector<std::string> closes = {"password", "regclose"}, signsOn = {"password"};
                EXPECT_EQ(opened, mayClose ? closes : signsOn);
            } else {
                EXPECT_EQ(refusals, none);
                EXPECT_EQ(opened, std::vector<std::string>{"password"});
            }
            // The day stays open (the close window left with Cancel): only a cashier who may go on does.
            EXPECT_EQ(goesOn, mayGoOn);
            if (goesOn) register_.Form_Unload();
            const auto asked = checks.take();
            EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const rightswalk::Asked& a) {
                return a.function == 35 && a.refused == !mayGoOn;
            }));
            if (answer == ui::vbYes) {
                EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const rightswalk::Asked& a) {
                    return a.function == 39 && a.refused == !mayClose;
                }));
            }
        }
    }
}

// The entry's own boxes ask their rights quietly and tell each cashier only what the cashier may know or
// do: the stock on hand of a product short of it (function 1, level 6) and the renting of an item
// recorded as out (function 38, "Rent Items Recorded as Out:", level 6 here).
TEST_P(Walk, TheEntrysBoxesTellEachCashierOnlyWhatTheRightAllows) {
    std::string sysdef = read("sysdef.tvy");
    sysdef[static_cast<size_t>(29499 + 38)] = 6;
    write("sysdef.tvy", sysdef);
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("products.mdb"));
        d.Execute("UPDATE product1 SET [Inventory Qty] = 0 WHERE [Product Code] IN ('1002', '4001')");
        d.Close();
    }
    ASSERT_NO_FATAL_FAILURE(signOn(9));
    for (int level : kPeople) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_NO_FATAL_FAILURE(switchTo("&Security/&Switch Cashiers", "L" + std::to_string(level)));
        const bool may = level >= 6;
        Went w = go({Way::Entry, "1002"});
        EXPECT_TRUE(w.refusals.empty());
        EXPECT_EQ(w.opened, may ? "box \"1002 is not available in this quantity. \rCurrent Inventory:  0\""
                                : "box \"1002 is not available in this quantity. \"");
        EXPECT_TRUE(std::any_of(w.asked.begin(), w.asked.end(), [&](const rightswalk::Asked& a) {
            return a.function == 1 && a.refused == !may;
        }));
        const int lines = st.TransHeader.LineCount;
        w = go({Way::Entry, "4001"});
        EXPECT_TRUE(w.refusals.empty());
        EXPECT_EQ(w.opened, may ? "box \"4001 is recorded as being already rented out.  Press OK to update records and rent "
                                  "the item in this transaction.  Press Cancel to cancel rental of this item.\""
                                : "box \"Item is recorded as rented.  Current authorization level will not allow renting "
                                  "this item until it has been turned in.\"");
        // Cancelled or refused, the item is not rented.
        EXPECT_EQ(st.TransHeader.LineCount, lines);
        EXPECT_TRUE(std::any_of(w.asked.begin(), w.asked.end(), [&](const rightswalk::Asked& a) {
            return a.function == 38 && a.refused == !may;
        }));
    }
}

TEST_P(Walk, ASwitchSetByOneCashierIsNoDoorForTheNext) {
    signOn(9);
    const Door entry{Way::Entry, "1001"};
    for (const char* item : {"&View/Product I&nformation (Next)", "&View/&Product Information (Always)"}) {
        for (const char* how : {"&Security/&Switch Cashiers", "&Security/&Lock Register"}) {
            SCOPED_TRACE(std::string(item) + ", then " + how);
            ASSERT_NO_FATAL_FAILURE(switchTo("&Security/&Switch Cashiers", "L9"));
            fresh();
            const Went on = go({Way::Menu, item});
            EXPECT_EQ(on.opened, std::string(item).find("Next") != std::string::npos ? "next on" : "always on");
            ASSERT_NO_FATAL_FAILURE(switchTo(how, "L3"));
            checks.take();
            const int lines = st.TransHeader.LineCount;
            const Went w = go(entry);
            EXPECT_EQ(w.refusals, std::vector<std::string>{"Required Authorization Level = 5 / Access Denied / critical"});
            EXPECT_EQ(w.opened, std::string(item).find("Next") != std::string::npos ? "next off" : "always off");
            EXPECT_EQ(st.TransHeader.LineCount, lines + 1);
            EXPECT_FALSE(cr->menuviewarray[4]->isChecked());
            EXPECT_FALSE(cr->menuviewarray[5]->isChecked());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Walk, ::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                         [](const auto& info) { return std::string(info.param == RegisterBuild::Touch ? "tamber" : "Selvo"); });

}  // namespace
