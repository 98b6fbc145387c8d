// The sales window's menus and the touch menu panel: every panel item runs its menu item, the check and
// enabled states, and what the items do to the transaction, the station and the printer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dao.h"
#include "platform/print/recording.h"
#include "platform/ui/colors.h"
#include "register/accounts/layaway.h"
#include "platform/runtime/format.h"
#include "common/enums.h"
#include "register/core/newtrans.h"
#include "register/receipts/multimon.h"
#include "tests/register/receipts/printer_list.h"
#include "tests/register/sales/build_param.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;
using till::Till;

// The sales window that writes down which menu item ran in place of running it, while `record` is set.
class PanelCR : public WatchedCR {
public:
    using WatchedCR::WatchedCR;
    // With this set, a click only leaves an entry in `ran` and none of the item's work is done.
    // The panel test sets it after it has put the transaction and the enabled states in place.
    bool record = false;
    // The menu's name and the item's position, in the order of the calls. The names are those
    // given to run() below and have to match the `menu` strings of the PanelRow table, or the
    // comparison fails.
    std::vector<std::pair<std::string, int>> ran;

    void menufilearray_Click(int i) override { run("File", i, &CR::menufilearray_Click); }
    void menuEditArray_Click(int i) override { run("Edit", i, &CR::menuEditArray_Click); }
    void mnuoptionarray_Click(int i) override { run("Actions", i, &CR::mnuoptionarray_Click); }
    void menuviewarray_Click(int i) override { run("View", i, &CR::menuviewarray_Click); }
    void securearray_Click(int i) override { run("Security", i, &CR::securearray_Click); }
    void menuParray_Click(int i) override { run("Preferences", i, &CR::menuParray_Click); }
    void mhelparray_Click(int i) override { run("Help", i, &CR::mhelparray_Click); }

private:
    // `own` is the handler's member pointer, passed by each override next to its menu's name, so
    // one body serves the seven menus. In recording the index is kept as it came, with no check of
    // its range.
    void run(const char* menu, int i, void (CR::*own)(int)) {
        if (record) {
            ran.emplace_back(menu, i);
        } else {
            (static_cast<CR*>(this)->*own)(i);
        }
    }
};

// Builds its own PanelCR on the store, because the recording overrides have to be in the window
// from its construction. As a member of the derived struct, `cr` is destroyed before the inherited
// `st` that it was built on.
struct Panel : SalesStore {
    std::unique_ptr<PanelCR> cr;
    void SetUp() override {
        // Has to come before Form_Load: an expectation registered later would be too late for a
        // window that the load itself opens.
        expectSignOn();
        cr = std::make_unique<PanelCR>(st, env());
        ASSERT_TRUE(cr->Form_Load());
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp stopped at a fatal failure, so the window may not
        // have been built yet.
        if (cr) cr->Form_Unload();
    }
};

// One touch item. `index` counts in both vaBtn12 (the button) and Label28 (its caption), `heading`
// counts in Label29, and `menu` with `position` is the pair that the recorder has to report.
struct PanelRow {
    int index;
    int heading;
    const char* caption;
    const char* menu;
    int position;
};

// Every touch item: touched after its heading, it closes the panel and runs the menu item of its row.
TEST_F(Panel, EveryItemClosesThePanelAndRunsItsMenuItem) {
    // Grouped by heading, so the indexes do not run in order: 38 and 39 stand under File, 40 to 44
    // under Preferences. The panel has no Edit heading, which is why item 38 is found under File
    // yet runs Edit 3. Positions skip the menus' separators: under File, 4 and 6 are missing.
    const PanelRow rows[] = {
        {0, 0, "Select Printer", "File", 0},
        {1, 0, "Print Last Receipt", "File", 1},
        {2, 0, "View or Print Past Receipts", "File", 2},
        {3, 0, "Close Register(s)", "File", 5},
        {4, 0, "Backup", "File", 7},
        {5, 0, "Exit", "File", 8},
        {38, 0, "Abort Current Transaction", "Edit", 3},
        {39, 0, "Reprint Last Charge Slip", "File", 3},
        {6, 1, "Cash Paid Out", "Actions", 0},
        {7, 1, "Update Prices", "Actions", 2},
        {8, 1, "Reset Prices", "Actions", 3},
        {9, 1, "Reset Default Taxes", "Actions", 4},
        {10, 1, "Sales Return", "Actions", 6},
        {11, 1, "Return Commission ID", "Actions", 7},
        {12, 1, "Transaction Layaway", "Actions", 9},
        {13, 1, "Rental Due Date", "Actions", 11},
        {14, 1, "Rental Turn-In", "Actions", 12},
        {15, 1, "Quick Inventory Adjustment", "Actions", 13},
        {16, 1, "Open Drawer", "Actions", 15},
        {17, 2, "Drawer Totals", "View", 1},
        {18, 2, "Product Information (Current)", "View", 3},
        {19, 2, "Product Information (Next)", "View", 4},
        {20, 2, "Product Information (Always)", "View", 5},
        {21, 2, "Product Location", "View", 6},
        {22, 2, "Inventory Quantiity", "View", 7},
        {23, 2, "Customer Layaways", "View", 9},
        {24, 2, "Customer Account", "View", 10},
        {25, 2, "Customer Rented", "View", 11},
        {26, 2, "Rented List", "View", 13},
        {27, 2, "Serial Numbers", "View", 14},
        {28, 3, "Lock Register", "Security", 0},
        {29, 3, "Identify Cashier", "Security", 1},
        {30, 3, "Switch Cashiers", "Security", 2},
        {31, 3, "Manager OverRide", "Security", 3},
        {32, 3, "Show Current Cashier", "Security", 5},
        {33, 4, "Primary Text Color", "Preferences", 1},
        {34, 4, "Main Input Box Background Color", "Preferences", 2},
        {35, 4, "Main Input Box Text Color", "Preferences", 3},
        {36, 4, "Focused Text Box Color", "Preferences", 4},
        {37, 4, "Touch Screen Options", "Preferences", 6},
        {40, 4, "Show Second Monitor", "Preferences", 8},
        {41, 4, "Show Register Open", "Preferences", 9},
        {42, 4, "Show Register Closed", "Preferences", 10},
        {43, 4, "Show Slide Show", "Preferences", 11},
        {44, 4, "Reset Default Colors", "Preferences", 13},
        {45, 5, "Contents", "Help", 0},
        {46, 5, "Search on Help For. . .", "Help", 1},
        {47, 5, "About Selvo 2000", "Help", 3},
    };
    // The loops over `k` below run to 48. An item added to the panel needs a row here and a new
    // count in each of those loops.
    ASSERT_EQ(std::size(rows), 48u);
    const char* headings[6] = {"File", "Actions", "View", "Security", "Preferences", "Help"};
    for (int h = 0; h < 6; ++h) EXPECT_EQ(cr->Label29[static_cast<size_t>(h)]->text().toStdString(), headings[h]);
    // Every item enabled: a return off commissions to an identified customer, the customer display up.
    st.TransHeader.SalesReturn = -1;
    // Together with the sales return flag this enables Actions 7, the "Return Commission ID" of
    // touch item 11. The flag of the next line enables View 9 to 11, touch items 23 to 25. Flags
    // on the transaction and the customer hold -1 for yes.
    st.Settings.Cells[SysDefCell::ReturnsOffCommissions] = 1;
    st.CurrentCustomer.Identified = -1;
    // Works out the enabled states from the three values just set, so it has to follow them.
    cr->updatetransbox();
    // These belong to the customer display, which this test does not load, so they would stay
    // greyed. They are the menu side of touch items 41 to 43.
    for (int i : {9, 10, 11}) cr->menuParray[static_cast<size_t>(i)]->setEnabled(true);
    cr->record = true;
    for (const PanelRow& r : rows) {
        SCOPED_TRACE(r.caption);
        const auto i = static_cast<size_t>(r.index);
        // The panel is opened afresh in each pass, since the item touched in the pass before has
        // closed it.
        cr->vaBtn_Click(2);  // "Menu"
        ASSERT_TRUE(cr->Frame2->isVisible());
        // An item shows only while its own heading is chosen, so the heading has to be touched
        // before the item is looked at.
        cr->Label29_Click(r.heading);
        EXPECT_TRUE(cr->vaBtn12[i]->isVisible());
        EXPECT_EQ(cr->Label28[i]->text().toStdString(), r.caption);
        // Only the heading's items show.
        for (size_t k = 0; k < 48; ++k) {
            // True when item `k` has a row under the heading of `r`. For "Abort Current
            // Transaction" (heading 0) that holds for 0 to 5, 38 and 39, and the other forty
            // captions have to be hidden.
            const bool sameHeading = std::any_of(std::begin(rows), std::end(rows), [&](const PanelRow& o) {
                return static_cast<size_t>(o.index) == k && o.heading == r.heading;
            });
            EXPECT_EQ(cr->Label28[k]->isVisible(), sameHeading) << k;
        }
        // Emptied before the touch, so that the comparison with a one-entry list below also fails
        // when an item runs twice.
        cr->ran.clear();
        // The button and its caption alike.
        if (r.index % 2 == 0) {
            // Even items go through the button's own click and odd ones through the caption's
            // handler, so each item is tried one way: 38 by its button, 39 by its caption.
            cr->vaBtn12[i]->click();
        } else {
            cr->Label28_Click(r.index);
        }
        EXPECT_FALSE(cr->Frame2->isVisible());
        EXPECT_EQ(cr->ran, (std::vector<std::pair<std::string, int>>{{r.menu, r.position}}));
    }
    // The panel opens on its headings after the transaction box is shown again.
    cr->vaBtn2_Click();
    // Leaves the Actions items showing. Without an open heading the last loop would prove nothing,
    // as there would be no items left over that a reopened panel could still show.
    cr->Label29_Click(1);
    cr->updatetransbox();
    EXPECT_FALSE(cr->Frame2->isVisible());
    cr->vaBtn2_Click();
    for (size_t k = 0; k < 48; ++k) EXPECT_FALSE(cr->vaBtn12[k]->isVisible()) << k;
}

// The panel's "Return Commission ID" and customer items are greyed exactly when their menu items are.
TEST_F(Panel, ItemsAreGreyedExactlyWhenTheirMenuItemsAre) {
    // The three inputs that decide the greying: `salesReturn` and `identified` are -1 or 0, and
    // `cell19` goes into the ReturnsOffCommissions cell.
    struct Case {
        const char* name;
        int16_t salesReturn;
        int cell19;
        int16_t identified;
    };
    // The first two cases each fail one of the two conditions for "Return Commission ID": the cell
    // is set but it is no return, then it is a return but the cell is 0. The third meets both. The
    // customer items depend on the customer alone, so they are enabled in the third and the fourth
    // case, a return and a sale.
    const Case cases[] = {{"a sale", 0, 1, 0},
                          {"a return, commissions kept", -1, 0, 0},
                          {"a return off commissions, a customer", -1, 1, -1},
                          {"a sale to a customer", 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.TransHeader.SalesReturn = c.salesReturn;
        st.Settings.Cells[SysDefCell::ReturnsOffCommissions] = static_cast<uint8_t>(c.cell19);
        st.CurrentCustomer.Identified = c.identified;
        cr->updatetransbox();
        // The menu item is checked against the rule itself, so that it can serve as the measure
        // for the touch item's button and caption below.
        EXPECT_EQ(cr->mnuoptionarray[7]->isEnabled(), c.salesReturn != 0 && c.cell19 != 0);
        cr->vaBtn2_Click();
        cr->Label29_Click(1);
        EXPECT_EQ(cr->vaBtn12[11]->isEnabled(), cr->mnuoptionarray[7]->isEnabled());
        EXPECT_EQ(cr->Label28[11]->isEnabled(), cr->mnuoptionarray[7]->isEnabled());
        cr->Label29_Click(2);
        // Touch item and View position. The loop's element type is deduced from the one
        // spelled-out std::pair, and the two plain braces after it are converted to that type.
        for (auto [item, pos] : {std::pair{23, 9}, {24, 10}, {25, 11}}) {
            EXPECT_EQ(cr->menuviewarray[static_cast<size_t>(pos)]->isEnabled(), c.identified == -1);
            EXPECT_EQ(cr->vaBtn12[static_cast<size_t>(item)]->isEnabled(), c.identified == -1) << item;
            EXPECT_EQ(cr->Label28[static_cast<size_t>(item)]->isEnabled(), c.identified == -1) << item;
        }
        cr->command1_Click();
    }
}

// The seven menus in the menu bar with their captions and shortcuts, the blanks of the captions kept: the
// same in both registers but for the keyboard register's own Preferences menu.
struct MenuBar : Till, ::testing::WithParamInterface<RegisterBuild> {
    // gtest runs the constructor before SetUp, so the build is already in `st` when Till::SetUp
    // does its work.
    MenuBar() { SetRegisterBuild(st, GetParam()); }
    bool keyboard() const { return GetParam() == RegisterBuild::Keyboard; }
};

TEST_P(MenuBar, TheMenuBarHoldsTheSevenMenus) {
    std::vector<std::string> titles;
    // The bar holds one action per menu, in the order shown. The ampersand that marks the access
    // key is part of the text.
    for (QAction* m : cr->menuBar()->actions()) titles.push_back(m->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Actions", "&View", "&Security", "&Preferences",
                                                "&Help"}));
    // Every item of the six shared menus by its index; an empty caption is a separator.
    struct Item {
        const char* menu;
        int index;
        const char* caption;
        const char* shortcut;
    };
    // Captions are compared exactly, so the double blanks in "&Update  Prices" and the blank after
    // "Product &Location " count. Edit 2 and 3 are checked apart because of their padding, and
    // Preferences is left out because its positions differ between the registers.
    const Item items[] = {
        {"File", 0, "&Select Printer", ""}, {"File", 1, "&Print Last Receipt", "Ctrl+P"},
        {"File", 2, "View or Print Past &Receipts", ""}, {"File", 3, "Print &Last Charge Slip", ""},
        {"File", 4, "", ""}, {"File", 5, "&Close Register(s)", ""}, {"File", 6, "", ""}, {"File", 7, "&Backup", ""},
        {"File", 8, "E&xit", ""},
        {"Edit", 1, "&Paste", ""}, {"Edit", 4, "", ""}, {"Edit", 5, "&Refresh Transaction Number", ""},
        {"Actions", 0, "&Cash Paid Out", "Ctrl+C"}, {"Actions", 1, "", ""}, {"Actions", 2, "&Update  Prices", ""},
        {"Actions", 3, "Re&set  Prices", ""}, {"Actions", 4, "Reset Default &Taxes", ""}, {"Actions", 5, "", ""},
        {"Actions", 6, "Sales &Return", ""}, {"Actions", 7, "Return Commission &ID", ""}, {"Actions", 8, "", ""},
        {"Actions", 9, "Transaction &Layaway", ""}, {"Actions", 10, "", ""}, {"Actions", 11, "Rental &Due Date", ""},
        {"Actions", 12, "R&ental Turn-In", ""}, {"Actions", 13, "&Quick Inventory Adjustments", ""},
        {"Actions", 14, "", ""}, {"Actions", 15, "&Open Drawer", "Ctrl+O"},
        {"View", 1, "&Drawer Totals", "Ctrl+D"}, {"View", 2, "", ""},
        {"View", 3, "Product &Information (Current)", "Ctrl+I"}, {"View", 4, "Product I&nformation (Next)", "Ctrl+N"},
        {"View", 5, "&Product Information (Always)", ""}, {"View", 6, "Product &Location ", "Ctrl+L"},
        {"View", 7, "Inventory &Quantity", "Ctrl+Q"}, {"View", 8, "", ""}, {"View", 9, "Customer Lay&aways", "Ctrl+A"},
        {"View", 10, "Customer Account &Transactions", ""}, {"View", 11, "Customer &Rented", ""},
        {"View", 12, "", ""}, {"View", 13, "Rente&d List", ""}, {"View", 14, "&Serial Numbers", ""},
        {"Security", 0, "&Lock Register", "Ctrl+X"}, {"Security", 1, "&Identify Cashier", ""},
        {"Security", 2, "&Switch Cashiers", "Ctrl+S"}, {"Security", 3, "&Manager OverRide", ""},
        {"Security", 4, "", ""}, {"Security", 5, "Show &Current Cashier", ""},
        {"Help", 0, "&Contents", "F1"}, {"Help", 1, "&Search For Help On...", ""}, {"Help", 2, "", ""},
        {"Help", 3, "&About Selvo 2000 Point-of-Sale", ""},
    };
    // Hands out a pointer to the first action, which gives the six arrays one type whatever their
    // lengths. It carries no length, so an index in the table must exist in its array. A name that
    // matches none of the five falls through to Help.
    auto array = [&](const std::string& menu) -> QAction** {
        if (menu == "File") return cr->menufilearray.data();
        if (menu == "Edit") return cr->menuEditArray.data();
        if (menu == "Actions") return cr->mnuoptionarray.data();
        if (menu == "View") return cr->menuviewarray.data();
        if (menu == "Security") return cr->securearray.data();
        return cr->mhelparray.data();
    };
    for (const Item& i : items) {
        SCOPED_TRACE(std::string(i.menu) + " " + std::to_string(i.index));
        QAction* a = array(i.menu)[i.index];
        // Fatal, because the action is dereferenced next and a position without an action would
        // end the whole test program instead of this test.
        ASSERT_NE(a, nullptr);
        if (i.caption[0] == '\0') {
            EXPECT_TRUE(a->isSeparator());
            // A separator has no caption or shortcut worth comparing.
            continue;
        }
        EXPECT_EQ(a->text().toStdString(), i.caption);
        // An empty string gives an empty key sequence, so the rows with "" check that the item has
        // no shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(i.shortcut));
    }
    // The key's name is part of the caption here, set off with 36 blanks, and with 8 in the next
    // item. The blanks are built by count because they could not be told apart by eye in a
    // literal.
    EXPECT_EQ(cr->menuEditArray[2]->text().toStdString(), "&Delete  Row" + std::string(36, ' ') + "F5");
    EXPECT_EQ(cr->menuEditArray[3]->text().toStdString(), "Delete/&Abort Current Transaction" + std::string(8, ' ') + "Ctrl+F5");
    // At start nothing is checked and the customer display's items are greyed.
    const size_t second = keyboard() ? 13 : 8;
    // `second` is the position of "Show Second Monitor", and the three items that need the display
    // follow it: 9 to 11 in the touch register, 14 to 16 in the keyboard register.
    for (size_t i : {second + 1, second + 2, second + 3}) EXPECT_FALSE(cr->menuParray[i]->isEnabled()) << i;
    for (QAction* a : {cr->menuviewarray[4], cr->menuviewarray[5], cr->menuParray[second], cr->menuParray[second + 3]})
        EXPECT_FALSE(a->isChecked());
}

// The menus' boxes carry the register's own title.
TEST_P(MenuBar, TheMenusBoxesAreTitledForTheRegister) {
    const std::string title = keyboard() ? "Selvo\u00ae POS Cash Register" : "Selvo\u00ae Cash Register";
    {
        // The location is written through a connection of its own, closed again before the product
        // is rung up, so both the sale and the view come after the change.
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        d.Execute("UPDATE product1 SET [Location] = 'Aisle 4' WHERE [Product Code] = '1001'");
        d.Close();
    }
    enter("1001");
    // A box is announced before the click that raises it, with its answer where one matters,
    // because the click does not return until the box is answered.
    prompts.ExpectBox("Location:  Aisle 4").title(title);
    cr->menuviewarray_Click(6);
    // The sale's arrays count lines from 1, so this turns the product just rung up into a gift
    // certificate, which makes the sales return refuse with its box.
    st.SaleLine.TypeCode[1] = LineType::GiftCertificate;
    // With protection off, no rights check can put its "Access Denied" box ahead of the one
    // expected here.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    prompts.ExpectBox("Must delete gift certificate from the transacton before Sales Return status can be changed.  "
                      "The Gift Certificate can then be reentered. ")
        .title(title);
    cr->mnuoptionarray_Click(6);
    // The line still on the transaction makes Exit ask. Cancel keeps the window loaded, which the
    // last check confirms.
    prompts.ExpectBox("Exit Selvo Cash Register? - Current Transaction Will Be Lost!").title(title).answer(ui::vbCancel);
    cr->menufilearray_Click(8);
    prompts.verify();
    EXPECT_FALSE(cr->unloaded());
}

// A menu's shortcut wins over the entry box's editing key: Ctrl+X locks the register, it does not cut;
// Ctrl+C opens the cash paid out, it does not copy.
TEST_P(MenuBar, AMenuShortcutWinsOverTheEntryBoxsKey) {
    cr->show();
    // Keys sent go to the active window, so the test stops here if the register cannot become it.
    ASSERT_TRUE(ui::ShowActive(*cr));
    // In the notation of SendKeys the caret stands for Ctrl. Each key is paired with the window
    // that its menu item opens.
    for (auto [keys, window] : {std::pair{"^x", "password"}, std::pair{"^c", "PaidOut"}}) {
        SCOPED_TRACE(keys);
        cr->Text1->setFocus();
        cr->Text1->setText("1001");
        // With the text selected, a cut would empty the box, so the unchanged "1001" shows that
        // Ctrl+X did not reach it. A copy leaves the text alone in any case, so for Ctrl+C it is
        // the count of opened windows that tells.
        cr->Text1->selectAll();
        int opened = 0;
        // Runs while the modal window is up and has to end it, or the key press would never
        // return.
        modals.Expect(window, [&](QDialog& d) {
            ++opened;
            d.reject();
        });
        ui::SendKeys(keys);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(cr->Text1->text(), "1001");
    }
    cr->hide();
}

// The places that no other test opens a window from open theirs in both registers.
TEST_P(MenuBar, TheMenusOpenTheirWindows) {
    const std::pair<const char*, std::function<void()>> places[] = {
        {"backit", [&] { cr->menufilearray_Click(7); }},
        {"About", [&] { cr->mhelparray_Click(3); }},
        {"PaidOut", [&] { cr->mnuoptionarray_Click(0); }},
    };
    for (const auto& [window, open] : places) {
        SCOPED_TRACE(window);
        modals.Expect(window, [](QDialog& d) { d.reject(); });
        open();
        // Verified inside the loop, so that a window that fails to open is reported under its own
        // trace and not under a later one.
        modals.verify();
        prompts.verify();
    }
    // Backup was among the places opened. Even when its window is rejected, the products database
    // has to be open afterwards, as the register goes on selling from it.
    EXPECT_TRUE(st.DbHandles.ProductsDb.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Builds, MenuBar, ::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                         [](const ::testing::TestParamInfo<RegisterBuild>& info) {
                             // gtest takes only letters, digits and underscores in these names.
                             // Without this function the two runs would be called 0 and 1.
                             return std::string(info.param == RegisterBuild::Keyboard ? "Selvo" : "tamber");
                         });

TEST_F(Till, SalesReturnIsRefusedWhileAGiftCertificateIsOnTheTransaction) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    enter("1001");
    enter("1003");
    st.SaleLine.TypeCode[2] = LineType::GiftCertificate;
    prompts.ExpectBox("Must delete gift certificate from the transacton before Sales Return status can be changed.  "
                      "The Gift Certificate can then be reentered. ")
        .icon(ui::Icon::Critical);
    cr->mnuoptionarray_Click(6);
    EXPECT_EQ(st.TransHeader.SalesReturn, 0);
    EXPECT_FALSE(cr->mnuoptionarray[6]->isChecked());

    // The same click with the certificate gone goes through, which shows that the certificate
    // alone was the obstacle.
    st.SaleLine.TypeCode[2] = LineType::Product;
    cr->mnuoptionarray_Click(6);
    EXPECT_EQ(st.TransHeader.SalesReturn, -1);
    EXPECT_TRUE(cr->mnuoptionarray[6]->isChecked());
    EXPECT_EQ(cr->Label25->text().toStdString(), "Sales Return Transaction");
    // From the menu too: the item's own click is not counted twice.
    cr->mnuoptionarray[6]->trigger();
    // trigger() flips a checkable action's mark before its handler runs. The handler therefore has
    // to set the mark from the transaction: the flag goes from -1 back to 0 and the mark has to
    // end up off with it. A second flip would leave it on.
    EXPECT_EQ(st.TransHeader.SalesReturn, 0);
    EXPECT_FALSE(cr->mnuoptionarray[6]->isChecked());
    // The one box is the refusal at the start; neither of the two later switches may ask or warn.
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(Till, TransactionLayawayWithoutTheRightIsRefused) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    // With protection on, the cashier's level is measured against this number. 7 is above what the
    // test's cashier has, and the 0 set further down lets anyone through.
    st.Settings.AuthLevels[AuthFunction::AcceptLayaways] = 7;
    prompts.ExpectBox("Required Authorization Level = 7").title("Access Denied");
    cr->mnuoptionarray[9]->trigger();
    EXPECT_EQ(st.TransHeader.Layaway, 0);
    // The trigger had already put the mark on, so finding it off shows that the refusal took it
    // back.
    EXPECT_FALSE(cr->mnuoptionarray[9]->isChecked());
    st.Settings.AuthLevels[AuthFunction::AcceptLayaways] = 0;
    cr->mnuoptionarray[9]->trigger();
    EXPECT_EQ(st.TransHeader.Layaway, -1);
    EXPECT_TRUE(cr->mnuoptionarray[9]->isChecked());
}

TEST_F(Till, ProductInformationNextAndAlways) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    QAction* next = cr->menuviewarray[4];
    QAction* always = cr->menuviewarray[5];
    cr->menuviewarray_Click(4);
    EXPECT_TRUE(next->isChecked());
    // The window need not be on the screen here. isVisibleTo tells whether the picture would show
    // if the window did, where isVisible would be false for a child of a hidden window.
    EXPECT_TRUE(cr->Image1->isVisibleTo(cr.get()));
    // Choosing "(Always)" takes the mark off "(Next)", and the picture stays because one of the
    // two is still on. The second click on "(Always)" leaves neither, and the picture goes.
    cr->menuviewarray_Click(5);
    EXPECT_FALSE(next->isChecked());
    EXPECT_TRUE(always->isChecked());
    EXPECT_TRUE(cr->Image1->isVisibleTo(cr.get()));
    cr->menuviewarray_Click(5);
    EXPECT_FALSE(always->isChecked());
    EXPECT_FALSE(cr->Image1->isVisibleTo(cr.get()));

    // "(Next)": the next product opens the information window first; the one after it does not.
    cr->menuviewarray_Click(4);
    // Counted over both products: 1 after the first and still 1 after the second, since "(Next)"
    // clears itself once it has been used.
    int shown = 0;
    modals.Expect("info", [&](QDialog& d) {
        ++shown;
        d.reject();
    });
    enter("1001");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(next->isChecked());
    EXPECT_FALSE(cr->Image1->isVisibleTo(cr.get()));
    enter("1001");
    EXPECT_EQ(shown, 1);

    // A new transaction for a cashier without the right clears both.
    cr->menuviewarray_Click(5);
    // Marked directly and after the click, because a click on "(Always)" clears "(Next)" and this
    // part needs both on at once.
    next->setChecked(true);
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    // Required level 50 with protection on: the cashier no longer has the right when the new
    // transaction begins.
    st.Settings.AuthLevels[AuthFunction::ProductInfo] = 50;
    NewTransaction(st, *cr, 0);
    EXPECT_FALSE(next->isChecked());
    EXPECT_FALSE(always->isChecked());
    EXPECT_FALSE(cr->Image1->isVisibleTo(cr.get()));
}

TEST_F(Till, ShowRegisterOpenNeedsItsPictureAndStopsTheSlideShow) {
    QAction* open = cr->menuParray[9];
    QAction* slides = cr->menuParray[11];
    // The message spells the path with backslashes and has two blanks before "does", while the
    // test makes the file itself with forward slashes under `app`.
    const std::string missing = st.Station.AppPath + "\\images\\open.bmp  does not exist.";
    // Without a customer display items 9 and 11 are greyed in the menu. The handler is called
    // directly, which the greying does not stop.
    cr->menuParray_Click(11);
    ASSERT_TRUE(slides->isChecked());
    ASSERT_EQ(st.Station.SlideShowOn, 1);

    prompts.ExpectBox(missing).icon(ui::Icon::Exclamation);
    // Refused for want of the file: the mark stays off and the running slide show is left alone,
    // because the file is looked for before anything is switched.
    cr->menuParray_Click(9);
    EXPECT_FALSE(open->isChecked());
    EXPECT_TRUE(slides->isChecked());
    EXPECT_EQ(st.Station.SlideShowOn, 1);

    std::filesystem::create_directories(app + "/images");
    // Two bytes are enough, as the item asks here whether the file exists and no display is loaded
    // that would have to draw it.
    testsupport::WriteBytes(app + "/images/open.bmp", "BM");
    cr->menuParray_Click(9);
    EXPECT_TRUE(open->isChecked());
    // Once the picture is there the two items exclude each other, and both the mark and the
    // station's flag have to go off.
    EXPECT_FALSE(slides->isChecked());
    EXPECT_EQ(st.Station.SlideShowOn, 0);
    EXPECT_EQ(prompts.shown().size(), 1u);
}

// A small picture of one colour in the program folder's images.
void Picture(const std::string& app, const std::string& name, QColor colour) {
    std::filesystem::create_directories(app + "/images");
    // One colour throughout, so a single pixel is enough to tell which picture is shown, however
    // it is scaled.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    // A fatal check needs a function that returns void, and it leaves only this function: the
    // calling test goes on and fails later, where the picture is missed.
    ASSERT_TRUE(image.save(QString::fromStdString(app + "/images/" + name), "BMP"));
}

TEST_F(Till, ShowSecondMonitorLoadsTheDisplayAndClosingItAnyWayResetsTheFourItems) {
    QAction* second = cr->menuParray[8];
    ASSERT_EQ(cr->customerDisplay(), nullptr);
    for (int i : {9, 10, 11}) ASSERT_FALSE(cr->menuParray[static_cast<size_t>(i)]->isEnabled());
    Picture(app, "open.bmp", Qt::green);

    // The display is loaded twice. The second pass shows that it can be opened again after its
    // close box was used, and then closes it with the menu item.
    for (const char* how : {"by its close box", "by the menu item"}) {
        SCOPED_TRACE(how);
        cr->vaBtn12_Click(40);  // the touch panel's "Show Second Monitor"
        Multimon* display = cr->customerDisplay();
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(second->isChecked());
        EXPECT_EQ(st.Station.CustomerDisplayOn, 1);
        // The display's presence is kept in several places: the window pointer, the menu's mark,
        // the station's flag and this one of the devices. Closing has to reset them together, or
        // the register would go on writing to a window that is gone.
        EXPECT_TRUE(cr->devices().MultiMonitorDisplay);
        for (int i : {9, 10, 11}) EXPECT_TRUE(cr->menuParray[static_cast<size_t>(i)]->isEnabled());
        // Touch item 41 is the panel's "Show Register Open", so the panel has to follow
        // Preferences 9.
        EXPECT_TRUE(cr->vaBtn12[41]->isEnabled());

        cr->menuParray_Click(9);  // "Show Register &Open"
        EXPECT_TRUE(cr->menuParray[9]->isChecked());
        ASSERT_TRUE(display->Picture2->isVisibleTo(display));
        EXPECT_EQ(display->Picture2->pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));
        cr->menuParray_Click(11);  // the slide show takes over
        // The slide show is left on, so that closing the display has its flag and mark to clear as
        // well as those of the second monitor.
        EXPECT_EQ(st.Station.SlideShowOn, 1);

        if (std::string(how) == "by its close box") display->close();
        else cr->menuParray_Click(8);
        // Lets the events of the closing run before the register is asked whether the display is
        // gone.
        QApplication::processEvents();
        EXPECT_EQ(cr->customerDisplay(), nullptr);
        EXPECT_EQ(st.Station.CustomerDisplayOn, 0);
        EXPECT_FALSE(cr->devices().MultiMonitorDisplay);
        for (int i : {8, 9, 10, 11}) EXPECT_FALSE(cr->menuParray[static_cast<size_t>(i)]->isChecked()) << i;
        for (int i : {9, 10, 11}) EXPECT_FALSE(cr->menuParray[static_cast<size_t>(i)]->isEnabled()) << i;
    }
    // No box in either pass: open.bmp was made beforehand, so "Show Register Open" has nothing to
    // complain about.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Till, ALineRungUpRefreshesTheCustomerDisplay) {
    cr->menuParray_Click(8);
    Multimon* display = cr->customerDisplay();
    ASSERT_NE(display, nullptr);
    enter("1001");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(display->Label1[0]->text().toStdString(), "1");
    EXPECT_EQ(display->Label2[0]->text().toStdString(), st.SaleLine.DescriptionOne[1]);
    EXPECT_EQ(display->Label3[0]->text().toStdString(), rt::Format(price(1), "########.00"));
    // Closed mid-sale, it stays away at the next line.
    display->close();
    QApplication::processEvents();
    // Ringing up refreshes the display when there is one. With it closed, the line has to be added
    // without loading it again.
    enter("1001");
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(cr->customerDisplay(), nullptr);
    EXPECT_FALSE(cr->menuParray[8]->isChecked());
}

TEST_F(Till, ExitAsksOnlyWhenTheTransactionHasLines) {
    enter("1001");
    // No has to stop the exit just as Cancel does in the menu bar's test, and the line stays on
    // the transaction.
    prompts.ExpectBox("Exit Selvo Cash Register? - Current Transaction Will Be Lost!")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    cr->menufilearray_Click(8);
    EXPECT_FALSE(cr->unloaded());
    EXPECT_EQ(lines(), 1);

    // Clears the lines, so the next Exit unloads the window without a question. The count at the
    // end proves it, as the one box is still the first.
    NewTransaction(st, *cr, 0);
    cr->menufilearray_Click(8);
    EXPECT_TRUE(cr->unloaded());
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(Till, EscapeOnAnEmptyBoxExitsThroughTheFileMenu) {
    enter("1001");
    // Two questions in a row: Escape asks its own, and Yes hands over to File "E&xit", which asks
    // again because a line is rung up. Cancel at the second one keeps the register open.
    prompts.ExpectBox("Exit Cash Register?").answer(ui::vbYes);
    prompts.ExpectBox("Exit Selvo Cash Register? - Current Transaction Will Be Lost!").answer(ui::vbCancel);
    cr->Text1->clear();
    int esc = 27;
    cr->Text1_KeyPress(esc);
    EXPECT_FALSE(cr->unloaded());
}

TEST_F(Till, EnterAndEscapeCloseTheMenuPanel) {
    for (int key : {13, 27}) {
        cr->vaBtn2_Click();
        // A code that Enter would ring up if the panel did not take the key first; the line count
        // of 0 shows that it did.
        cr->Text1->setText("1001");
        // The handler gets a copy, so `key` in the failure message is still the key that was
        // pressed.
        int k = key;
        cr->Text1_KeyPress(k);
        EXPECT_FALSE(cr->Frame2->isVisible()) << key;
        EXPECT_EQ(lines(), 0);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Till, OpenDrawerWithTheNoSaleReceipt) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    // This drawer method prints the "NO SALE" slip on the receipt printer. The later parts switch
    // the same cell to methods 3, 12 and 1.
    st.Settings.Cells[SysDefCell::DrawerType] = 20;
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    const std::string audit(suite::fn::AuditLog);
    // The log may not exist before the first entry, and then counts as empty. Later reads are
    // compared with what was there before, so older entries cannot satisfy the check.
    const std::string before = std::filesystem::exists(file(audit)) ? read(audit) : "";
    cr->mnuoptionarray_Click(15);
    ASSERT_EQ(recording->jobs.size(), 1u);
    // Good only until the next job is recorded, which may move the jobs already held. It is not
    // used after the next click.
    const prn::RecordedJob& job = recording->jobs[0];
    EXPECT_EQ(job.state, prn::RecordedJob::State::Ended);
    ASSERT_EQ(job.pages.size(), 1u);
    // Column 17 of Arial 10 (88 twips a column, as Windows measures it) lies 1413 twips in: the 12th of
    // the rendering's 120-twip columns.
    EXPECT_EQ(prn::RenderColumns(job.pages[0]), std::string(12, ' ') + "NO SALE\n");
    const std::string after = read(audit);
    ASSERT_GT(after.size(), before.size());
    EXPECT_NE(after.substr(before.size()).find("Opened Cash Drawer--NoSale\r\n"), std::string::npos);
    EXPECT_TRUE(prompts.shown().empty());

    // A printer that fails at its first or a later step: the error box, nothing written to the audit log,
    // no job left open; the next no-sale slip is a job of its own.
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        // Remembered to find out whether the failing attempt got far enough to record a job at
        // all.
        const size_t jobs = recording->jobs.size();
        const std::string logged = read(audit);
        recording->FailAt(failAt);
        // No text is given, since the wording depends on the step that failed; only the icon is
        // fixed.
        prompts.ExpectBox().icon(ui::Icon::Critical);
        cr->mnuoptionarray_Click(15);
        prompts.verify();
        EXPECT_EQ(read(audit), logged);
        for (const prn::RecordedJob& j : recording->jobs) EXPECT_NE(j.state, prn::RecordedJob::State::Open);
        // A failure at an early step may leave no job behind. If one was recorded, it has to be
        // aborted, not ended, so that no half slip counts as printed.
        if (recording->jobs.size() > jobs) {
            EXPECT_EQ(recording->jobs.back().state, prn::RecordedJob::State::Aborted);
        }
        // The failure is used up by the click before, so this one has to print a complete slip.
        // That shows that nothing of the broken job is carried over.
        cr->mnuoptionarray_Click(15);
        ASSERT_FALSE(recording->jobs.empty());
        const prn::RecordedJob& next = recording->jobs.back();
        EXPECT_EQ(next.state, prn::RecordedJob::State::Ended);
        ASSERT_EQ(next.pages.size(), 1u);
        EXPECT_EQ(prn::RenderColumns(next.pages[0]), std::string(12, ' ') + "NO SALE\n");
    }
    // New starting points, because the rounds above have added jobs and log entries.
    const size_t printed = recording->jobs.size();
    const std::string audited = read(audit);

    // Another drawer method opens the drawer by its own route: method 3 prints its character.
    st.Settings.Cells[SysDefCell::DrawerType] = 3;
    // Character 7, printed once, gives a job whose page holds the single text "\x07". The "NO
    // SALE" wording does not appear with this method.
    st.Settings.Cells[SysDefCell::DrawerAscii] = 7;
    st.Settings.Cells[SysDefCell::DrawerTimes] = 1;
    cr->mnuoptionarray_Click(15);
    ASSERT_EQ(recording->jobs.size(), printed + 1);
    EXPECT_EQ(recording->jobs.back().state, prn::RecordedJob::State::Ended);
    const auto& items = recording->jobs.back().pages.at(0).items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::get<prn::RecordedText>(items[0]).text, "\x07");
    const std::string opened = read(audit);
    ASSERT_GT(opened.size(), audited.size());
    EXPECT_NE(opened.substr(audited.size()).find("Opened Cash Drawer--NoSale\r\n"), std::string::npos);

    // A drawer kicked through the receipt printer's port, which the station's device map leads to the
    // printer's queue: the bytes go there as a raw job.
    st.Settings.Cells[SysDefCell::DrawerType] = 12;
    st.StationSettings.PrinterPort = "LPT1:";
    // The port is set with its colon and the map's key is written without it, so the lookup has to
    // drop the colon. The "cups:" target then turns up as a queue entry named "Receipt".
    cr->devices().Map.Set("LPT1", "cups:Receipt");
    cr->mnuoptionarray_Click(15);
    ASSERT_EQ(rawJobs->entries.size(), 1u);
    EXPECT_EQ(rawJobs->entries[0], (prn::RecordingRawSink::Entry{prn::RecordingRawSink::Entry::Kind::Queue, "Receipt",
                                                                 "RECEIPT", "\x81\x80\x80\r\n"}));

    // A drawer that cannot be reached says so; the no-sale is still audited, as the drawer was asked to open.
    st.Settings.Cells[SysDefCell::DrawerType] = 1;
    prompts.ExpectBox("Error Opening Cash Drawer. Operation valid only when the port is open. (ERROR:  8018)")
        .icon(ui::Icon::Exclamation);
    cr->mnuoptionarray_Click(15);
    prompts.verify();
    // Still only the job of method 3 on top: neither the raw bytes nor the failed attempt went
    // through the ordinary print path.
    EXPECT_EQ(recording->jobs.size(), printed + 1);
    EXPECT_GT(read(audit).size(), opened.size());
}

TEST_F(Till, RefreshTransactionNumberRereadsTheNumbersUnlessRecalled) {
    const int16_t onDisk = st.Numbering.Sequence;
    // Puts the number in memory 40 ahead of the file, so a reread can be seen. With 100 on disk,
    // memory holds 140: it stays 140 through the first two clicks and is 100 again after the
    // third.
    st.Numbering.Sequence = static_cast<int16_t>(onDisk + 40);
    st.TransHeader.Recalled = 1;
    cr->menuEditArray_Click(5);
    EXPECT_EQ(st.Numbering.Sequence, onDisk + 40);
    st.TransHeader.Recalled = 0;
    // Stored blocks the reread on its own, just as Recalled did above. The two are tried one at a
    // time, so neither can hide the other.
    st.TransHeader.Stored = 1;
    cr->menuEditArray_Click(5);
    EXPECT_EQ(st.Numbering.Sequence, onDisk + 40);
    st.TransHeader.Stored = 0;
    cr->menuEditArray_Click(5);
    EXPECT_EQ(st.Numbering.Sequence, onDisk);
    EXPECT_EQ(cr->Label1->text().toStdString(), st.Numbering.NumberText);
}

TEST_F(Till, ShowCurrentCashier) {
    st.Cashier.Level = 1;
    // The box shows the override's 5 and not the cashier's own 1, so the level reported is the one
    // in force.
    st.Cashier.OverrideLevel = 5;
    prompts.ExpectBox("Cashier's Receipt Name:  " + st.Cashier.ReceiptName + "\nCashier's ID:  CASH\n"
                      "Authorization Level:   5")
        .title("Current Cashier")
        .icon(ui::Icon::Information);
    cr->securearray_Click(5);
    // An empty ID alone makes the cashier unidentified, although the name and levels are still
    // filled in.
    st.Cashier.EmployeeId.clear();
    prompts.ExpectBox("Cashier not Identified").title("Current Cashier").icon(ui::Icon::Information);
    cr->securearray_Click(5);
}

TEST_F(Till, UpdateAndResetPrices) {
    enter("1001");
    enter("1003");
    enter("1001");
    ASSERT_EQ(lines(), 3);
    // Line 1 is current; line 2 has an override price, line 3 a discount.
    st.TransHeader.CurrentLine = 1;
    cr->showit();
    // The product file has 8.99 for 1001 and 4.99 for 1003. The three lines are given other
    // prices, so that it can be seen which of them each item reads again.
    st.SaleLine.Price[1] = M("1.00");
    st.SaleLine.Price[2] = M("2.00");
    st.SaleLine.PriceLevel[2] = PriceLevel::OverRide;
    st.SaleLine.Price[3] = M("7.99");
    st.SaleLine.DollarDiscount[3] = M("1.00");
    cr->mnuoptionarray_Click(2);
    EXPECT_EQ(price(1), M("8.99"));
    EXPECT_EQ(price(2), M("2.00"));
    EXPECT_EQ(price(3), M("7.99"));
    // The update goes through the lines, so it has to put the current line back where the cashier
    // left it.
    EXPECT_EQ(st.TransHeader.CurrentLine, 1);
    EXPECT_EQ(cell(2, 4), "2.00 ");
    EXPECT_EQ(cr->Label2->text().toStdString(), "$18.98");

    // "Reset Prices" takes the override and the discount away too: 8.99 + 4.99 + 8.99 = 22.97.
    cr->mnuoptionarray_Click(3);
    EXPECT_EQ(price(2), M("4.99"));
    EXPECT_EQ(price(3), M("8.99"));
    EXPECT_EQ(st.SaleLine.PriceLevel[2], 0);
    EXPECT_EQ(st.SaleLine.DollarDiscount[3], Money());
    EXPECT_EQ(st.TransHeader.CurrentLine, 1);
    EXPECT_EQ(cr->Label2->text().toStdString(), "$22.97");
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Till, UpdatePricesWithADeletedProductShowsTheErrorAndGoesOn) {
    enter("1001");
    enter("1003");
    enter("1001");
    st.TransHeader.CurrentLine = 3;
    cr->showit();
    // A code that is not in the product file, put on the middle line so that there are good lines
    // on both sides of it.
    st.SaleLine.ProductCode[2] = "GONE";
    st.SaleLine.Price[1] = M("1.00");
    prompts.ExpectBox();
    cr->mnuoptionarray_Click(2);
    ASSERT_EQ(prompts.shown().size(), 1u);
    // 3021 is the database engine's error for "no current record", which a lookup that finds
    // nothing ends in.
    EXPECT_NE(prompts.shown()[0].text.find("3021"), std::string::npos) << prompts.shown()[0].text;
    EXPECT_EQ(st.TransHeader.CurrentLine, 3);
    EXPECT_EQ(price(1), M("8.99"));
    EXPECT_EQ(cr->Label2->text().toStdString(), "$22.97");
    // The register goes on.
    enter("1003");
    EXPECT_EQ(lines(), 4);
}

TEST_F(Till, ProductLocationShowsTheHighlightedLinesLocation) {
    {
        // Closed again before the register looks the location up.
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        d.Execute("UPDATE product1 SET [Location] = 'Aisle 4, shelf B' WHERE [Product Code] = '1003'");
        d.Close();
    }
    cr->menuviewarray_Click(6);  // no lines: nothing
    enter("1003");
    prompts.ExpectBox("Location:  Aisle 4, shelf B").icon(ui::Icon::Information);
    cr->menuviewarray_Click(6);
    // One box for two clicks: the click without any lines raised none.
    EXPECT_EQ(prompts.shown().size(), 1u);
}

TEST_F(Till, ACancelledColourDialogChangesNothing) {
    // A copy and not a reference, otherwise the comparisons would hold the settings against
    // themselves.
    const auto before = st.StationSettings;
    for (int item : {1, 2, 3, 4}) {
        prompts.ExpectColor().cancel();
        cr->menuParray_Click(item);
    }
    EXPECT_EQ(st.StationSettings.TextColour, before.TextColour);
    EXPECT_EQ(st.StationSettings.BoxBackColour, before.BoxBackColour);
    EXPECT_EQ(st.StationSettings.BoxTextColour, before.BoxTextColour);
    EXPECT_EQ(st.StationSettings.FocusColour, before.FocusColour);
    // The counterpart: an accepted colour is stored as it was given. Without it the checks above
    // would also pass if the items never stored anything.
    prompts.ExpectColor().answerColor(0x123456);
    cr->menuParray_Click(2);
    EXPECT_EQ(st.StationSettings.BoxBackColour, 0x123456);
}

TEST_F(Till, DefaultColorsResetTheTouchKeysToo) {
    // Values unlike the defaults, so that the reset has something to change.
    st.TouchSettings.LetterKeyColour = 0x010101;
    st.TouchSettings.PageKeyColour = 0x020202;
    cr->menuParray_Click(13);
    EXPECT_EQ(st.TouchSettings.LetterKeyColour, 0xFF8080);
    EXPECT_EQ(st.TouchSettings.PageKeyColour, 0x8080FF);
    EXPECT_TRUE(cr->TouchHealth.SavedThisRun);
    // The key on the window is checked as well as the setting, because the new colour has to be
    // painted at once.
    EXPECT_EQ(cr->Letters1[0]->backColor(), 0xFF8080);
}

// The items whose windows are built open them over the greyed keys; the sign-on window in the mode of its
// Security item, and the transaction box is shown again afterwards.
TEST_F(Till, TheBuiltWindowsOpenFromTheirItems) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    enter("1001");
    std::vector<std::string> opened;
    auto expect = [&](const char* window) {
        // `window` is captured by value because the handler runs after this helper has returned
        // and its parameter is gone. The rest may go by reference, as it belongs to the test.
        modals.Expect(window, [&, window](QDialog& d) {
            // Noted while the window is open, since DialogResult is how the menu item tells the
            // window its mode.
            opened.push_back(window + std::string(" ") + std::to_string(st.DialogExchange.DialogResult));
            EXPECT_EQ(cr->Letters1[0]->backColor(), ui::vbButtonFace) << window << ": the keys are not greyed";
            d.reject();
        });
    };
    // The item's position is the sign-on window's mode, so the list has "password 0" to "password
    // 3". The other windows are opened with -1.
    for (int mode : {0, 1, 2, 3}) {
        expect("password");
        cr->securearray_Click(mode);
    }
    expect("info");
    cr->menuviewarray_Click(3);
    expect("ID");
    cr->mnuoptionarray_Click(7);
    expect("Rental");
    cr->mnuoptionarray_Click(11);
    expect("touchcolor");
    cr->menuParray_Click(6);
    EXPECT_EQ(opened, (std::vector<std::string>{"password 0", "password 1", "password 2", "password 3", "info -1",
                                                "ID -1", "Rental -1", "touchcolor -1"}));
    // The keys were greyed while each window was up and have to have their colour back after the
    // last.
    EXPECT_EQ(cr->Letters1[0]->backColor(), 0xFF8080);
}

// Touch options that skip the product keys in the display cycle leave the product keys when they are shown.
TEST_F(Till, TouchOptionsLeaveTheProductKeysWhenTheCycleSkipsThem) {
    // Mode 2 is the one that shows the product keys. It is laid out first, so that the options
    // window is opened from the very mode that the new cycle skips.
    st.TouchSettings.DisplayMode = 2;
    cr->sizeadjust();
    modals.Expect("touchcolor", [&](QDialog& d) {
        // Stands in for the cashier's choice in the window. Back in the menu item, the cycle no
        // longer holds mode 2, so the register has to move to mode 0.
        st.TouchSettings.DisplayCycle = 1;
        d.accept();
    });
    cr->menuParray_Click(6);
    EXPECT_EQ(st.TouchSettings.DisplayMode, 0);
    EXPECT_EQ(st.TouchSettings.DisplayCycle, 1);
}

using receipts_test::PrintedTexts;

// File "&Print Last Receipt" prints the last-receipt file again in the station's receipt type, the
// "Printing...." notice gone afterwards; "Print &Last Charge Slip" without a slip says there is none.
TEST_F(Till, FileItemsPrintTheLastReceiptAndTheLastSlipAgain) {
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 1;
    st.Settings.Cells[SysDefCell::TractorReverse] = 0;
    st.Settings.Cells[SysDefCell::TractorAdvance] = 0;
    // The last receipt is read from this file: two lines in, two printed texts out, without their
    // line ends.
    write("Temprcpt.tvy", "Sample Store\r\nThank you\r\n");
    // Removed so that no slip left by an earlier step can be found.
    std::filesystem::remove(file("Tempslip.tvy"));
    recording->jobs.clear();
    cr->menufilearray_Click(1);
    EXPECT_EQ(PrintedTexts(*recording), (std::vector<std::string>{"Sample Store", "Thank you"}));
    EXPECT_FALSE(cr->Frame1->isVisible());

    recording->jobs.clear();
    prompts.ExpectBox("The last charge slip was not printed.\n\nNo charge slip has been kept on this station yet.")
        .title("Selvo\u00ae Cash Register");
    cr->menufilearray_Click(3);
    prompts.verify();
    // Nothing goes to the printer, not even an empty job, and the notice has to be gone on this
    // path too.
    EXPECT_TRUE(recording->jobs.empty());
    EXPECT_FALSE(cr->Frame1->isVisible());
}

// "&Close Register(s)" refused stops before its window and changes nothing.
TEST_F(Till, ARefusedCloseRightOpensNothing) {
    st.CurrentCustomer.Identified = -1;
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    // Level 60 with protection on is above the cashier's, so the refusal box is what the click
    // ends in.
    st.Settings.AuthLevels[AuthFunction::CloseRegister] = 60;
    prompts.ExpectBox("Required Authorization Level = 60").title("Access Denied");
    cr->menufilearray_Click(5);
    EXPECT_EQ(lines(), 0);
}

// The drawer totals, cash paid out, backup, close, About and printer selection windows open from their menu items and from the
// touch panel's keys, which run the same items.
TEST_F(Till, ThePaymentsWindowsOpenFromTheMenusAndThePanel) {
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    using Handler = void (CR::*)(int);
    // `menu` and `position` name the menu item, `key` the touch item for the same thing, and
    // `window` the dialog that both have to open.
    struct Row {
        Handler menu;
        int position;
        int key;  // of the touch panel
        const char* window;
    };
    const Row rows[] = {
        {&CR::menuviewarray_Click, 1, 17, "Drawer"},
        {&CR::mnuoptionarray_Click, 0, 6, "PaidOut"},
        {&CR::menufilearray_Click, 7, 4, "backit"},
        {&CR::menufilearray_Click, 5, 3, "regclose"},
        {&CR::mhelparray_Click, 3, 47, "About"},
        {&CR::menufilearray_Click, 0, 0, "printselect"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.window);
        // Each expectation answers one window, so the second way in needs its own. The handler is
        // called on cr.get() because std::unique_ptr has no ->* operator.
        modals.Expect(r.window, [](QDialog& d) { d.reject(); });
        (cr.get()->*r.menu)(r.position);
        modals.Expect(r.window, [](QDialog& d) { d.reject(); });
        cr->vaBtn12_Click(r.key);
        modals.verify();
    }
    // The backup let the station's databases go and took the products and product keys again.
    EXPECT_TRUE(st.DbHandles.ProductsDb.isOpen());
    EXPECT_TRUE(st.DbHandles.PKeysDb.isOpen());
    // A refused right opens nothing.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::ShowDrawerTotals] = 60;
    prompts.ExpectBox("Required Authorization Level = 60").title("Access Denied");
    // The same item that opened the "Drawer" window in the loop now ends in the refusal, as only
    // its required level has changed.
    cr->menuviewarray_Click(1);
}

// The customer views, the rental turn-in and the quick inventory adjustment, from their menu items and
// their touch items alike: refused by their rights checks, their windows with the rights.
TEST_F(Till, TheCustomerViewsTurnInAndQuickInventoryOpenWithTheirRights) {
    st.CurrentCustomer.CustomerCode = "C1001";
    // Stays on for the whole test, so the level of the row's right alone decides between refusal
    // and window.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    struct Row {
        const char* name;
        std::function<void()> run;
        // The place in AuthLevels of the level that the item checks.
        int16_t right;
        const char* window;
        int16_t view;  // the layaway window's view, -1 for another window
    };
    // The layaway window serves five View items, and its view numbers do not follow the menu:
    // positions 9, 10, 11, 13 and 14 open views 0, 2, 3, 4 and 1.
    const Row rows[] = {
        {"View 9", [&] { cr->menuviewarray_Click(9); }, AuthFunction::ShowLayaways, "layaway", 0},
        {"View 10", [&] { cr->menuviewarray_Click(10); }, AuthFunction::ShowAccount, "layaway", 2},
        {"View 11", [&] { cr->menuviewarray_Click(11); }, AuthFunction::ShowRentals, "layaway", 3},
        {"View 13", [&] { cr->menuviewarray_Click(13); }, AuthFunction::ShowRentals, "layaway", 4},
        {"View 14", [&] { cr->menuviewarray_Click(14); }, AuthFunction::ShowSerialNumbers, "layaway", 1},
        {"Actions 12", [&] { cr->mnuoptionarray_Click(12); }, AuthFunction::EditRentals, "Rentin", -1},
        {"Actions 13", [&] { cr->mnuoptionarray_Click(13); }, AuthFunction::QuickInventory, "invqwik", -1},
        {"touch 14", [&] { cr->vaBtn12_Click(14); }, AuthFunction::EditRentals, "Rentin", -1},
        {"touch 15", [&] { cr->vaBtn12_Click(15); }, AuthFunction::QuickInventory, "invqwik", -1},
        {"touch 23", [&] { cr->vaBtn12_Click(23); }, AuthFunction::ShowLayaways, "layaway", 0},
        {"touch 24", [&] { cr->vaBtn12_Click(24); }, AuthFunction::ShowAccount, "layaway", 2},
        {"touch 25", [&] { cr->vaBtn12_Click(25); }, AuthFunction::ShowRentals, "layaway", 3},
        {"touch 26", [&] { cr->vaBtn12_Click(26); }, AuthFunction::ShowRentals, "layaway", 4},
        {"touch 27", [&] { cr->vaBtn12_Click(27); }, AuthFunction::ShowSerialNumbers, "layaway", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set again for each row, because rows share rights: View 11 and View 13 both check
        // ShowRentals, which the row before has left at 0.
        st.Settings.AuthLevels[r.right] = 60;
        prompts.ExpectBox("Required Authorization Level = 60").title("Access Denied").icon(ui::Icon::Critical);
        r.run();
        prompts.verify();
        st.Settings.AuthLevels[r.right] = 0;
        bool opened = false;
        modals.Expect(r.window, [&](QDialog& d) {
            opened = true;
            if (r.view >= 0) {
                // The cast holds because a view of 0 or more is given only in rows that wait for
                // the layaway window. The other rows carry -1 and never get here.
                EXPECT_EQ(static_cast<layaway&>(d).view(), r.view);
            }
            EXPECT_EQ(cr->Letters1[0]->backColor(), ui::vbButtonFace) << "the keys are not greyed";
            d.reject();
        });
        r.run();
        // Shows that the handler really ran; without it a row whose window never came would pass
        // the checks inside unseen.
        EXPECT_TRUE(opened);
    }
}

// With the menu bar over it, the window still shows its bottom keys whole, in every display mode.
struct MenuBarFit : Till, ::testing::WithParamInterface<std::pair<int, int>> {
    void SetUp() override {
        // The screen is changed before Till::SetUp, so that the window is built for this size and
        // not for the default one.
        screens->change(Pixels(GetParam().first, GetParam().second));
        Till::SetUp();
        st.Station.ScreenHeight = static_cast<int16_t>(GetParam().second);
        // Lays the keys out again, as the station's screen height was set after the window had
        // been built.
        cr->sizeadjust();
    }
};

TEST_P(MenuBarFit, TheBottomKeysShowWhole) {
    cr->show();
    // Lets the pending layout run first, since sizes read before that would not be the ones on the
    // screen.
    ui::DoEvents();
    EXPECT_TRUE(cr->menuBar()->isVisible());
    const int bottom = cr->Body->height();
    // The order in which the key steps through the modes from 0: 1, then 2, then back to 0.
    for (int mode : {1, 2, 0}) {
        cr->vaBtn10_Click();
        ASSERT_EQ(st.TouchSettings.DisplayMode, mode);
        ui::DoEvents();
        std::vector<QWidget*> keys{cr->Tnumber1[7]};
        // Each mode is judged by keys that it shows near the bottom: a letter key in modes 1 and
        // 0, a product key in mode 2, and the number key in all three.
        if (mode == 1 || mode == 0) keys.push_back(cr->Letters1[mode == 1 ? 38 : 0]);
        if (mode == 2) keys.push_back(cr->PButton[23]);
        for (QWidget* k : keys) {
            if (!k->isVisibleTo(cr.get())) continue;
            // The key may sit inside another frame, so its corner is mapped into the body's
            // coordinates before the two are compared.
            const QRect r(k->mapTo(cr->Body, QPoint(0, 0)), k->size());
            // QRect::bottom() is the last row inside the rectangle: a key at 500 that is 40 high
            // ends at 539, which just fits a body of 540.
            EXPECT_LE(r.bottom(), bottom - 1) << "display mode " << mode << ", " << k->metaObject()->className();
        }
    }
    // The frame counts the title bar too, so on the 800 by 600 screen the whole window may reach
    // row 599 at most.
    EXPECT_LE(cr->frameGeometry().bottom(), GetParam().second - 1);
    cr->hide();
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuBarFit, ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}));

}  // namespace
