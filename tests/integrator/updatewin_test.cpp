// The update windows: what each is called and shows, the menu entries that open them (and the
// comparison and quantity windows), a run from Open External File to the end message, positions refused
// before anything is opened, a failed run, and clicks while a run is under way.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <filesystem>

#include "integrator/comparewin.h"
#include "integrator/mainwin.h"
#include "integrator/qtywin.h"
#include "integrator/updatewin.h"
#include "platform/runtime/dates.h"
#include "tests/integrator/fixture.h"

namespace {

using integrator::UpdateKind;

// The fixture drives each window by calling its click and lost-focus handlers directly. Prompts
// and modal dialogs are scripted, so what a handler will ask has to be queued before the handler
// is called.
class UpdateWindow : public IntegratorTest {
protected:
    ui::test::ModalScript modals;

    // Setting the text does not move the focus, so the lost-focus handler is called by hand to
    // make the window take in the typed position. Index 0 is the position of the product code,
    // index 1 that of the price, cost or quantity.
    void setPosition(costprice& w, int index, const char* text) {
        w.Text1[index]->setText(text);
        w.Text1_LostFocus(index);
    }
    // The answer is queued first because the click asks for the file name before it returns.
    void openFile(costprice& w, const std::string& path) {
        prompts.ExpectOpen().answer(path);
        w.Command1_Click(0);
    }
    // Reads the price back from the database rather than from the window. A missing code gives a
    // marker text that matches no price, so a lost product fails the comparison visibly.
    std::string price(const std::string& code) const {
        for (auto& r : rows("products.mdb", "product1", "Product Code", {"Product Code", "Standard Price"}))
            if (r["Product Code"] == code) return r["Standard Price"];
        return "<no product>";
    }
};

TEST_F(UpdateWindow, EachWindowNamesItselfByItsMode) {
    struct Case {
        UpdateKind kind;
        int16_t costMode, subtractMode;
        const char* name;
        const char* caption;
        const char* title;
        const char* label;
    };
    // One kind can serve two windows: PriceCost is told apart by CostMode, AddInventory by
    // SubtractMode. With AddInventory, modes 1,0 give the Add window and 0,1 the Subtract window.
    const Case cases[] = {
        {UpdateKind::PriceCost, 0, 0, "costprice", "Price Adjustment Utility", "Price Adjustment Utility", "Price:"},
        {UpdateKind::PriceCost, 1, 0, "costprice", "Cost Adjustment Utility", "Cost Adjustment Utility", "Cost:"},
        {UpdateKind::ReplaceInventory, 1, 1, "replaceInv", "Replace Inventory Quantities", "Replace Inventory Utility",
         "Quantity:"},
        {UpdateKind::AddInventory, 1, 0, "AddInv", "Add Inventory Utility", "Add Inventory Utility", "Quantity:"},
        {UpdateKind::AddInventory, 0, 1, "AddInv", "Subtract Inventory Utility", "Subtract Inventory Utility",
         "Quantity:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The modes are set before the window is built, since its caption and labels are checked
        // straight after construction.
        st.CostMode = c.costMode;
        st.SubtractMode = c.subtractMode;
        costprice w(st, c.kind, nullptr);
        EXPECT_EQ(w.objectName().toStdString(), c.name);
        EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(st.Station.MessageTitle, c.title);
        EXPECT_EQ(w.Label1[1]->text().toStdString(), c.label);
        EXPECT_EQ(w.Label1[0]->text().toStdString(), "Product Code:");
        // The window is never shown here, so isVisible would be false whatever the frame's state.
        // isVisibleTo tells whether the frame would appear if the window did.
        EXPECT_FALSE(w.Frame2->isVisibleTo(&w));
        w.Check2->setChecked(true);
        w.Check2_Click();
        EXPECT_EQ(w.Label1[0]->text().toStdString(), "SKU:");
    }
}

TEST_F(UpdateWindow, TheMenuEntriesOpenTheirWindows) {
    Main m(st, app, locks, std::chrono::milliseconds(0));
    struct Case {
        std::function<void()> click;
        const char* name;
        const char* caption;
    };
    // All the clicks go through one Main and one shared state, so a mode left behind by an earlier
    // entry could surface as a wrong caption in a later one.
    const Case cases[] = {
        {[&] { m.mprice_Click(); }, "costprice", "Price Adjustment Utility"},
        {[&] { m.mcost_Click(); }, "costprice", "Cost Adjustment Utility"},
        {[&] { m.menuInv_Click(1); }, "replaceInv", "Replace Inventory Quantities"},
        {[&] { m.menuInv_Click(2); }, "AddInv", "Add Inventory Utility"},
        {[&] { m.menuInv_Click(3); }, "AddInv", "Subtract Inventory Utility"},
        {[&] { m.menuInv_Click(0); }, "compareInv", "Compare Inventory Quantities"},
        {[&] { m.mAscii_Click(1); }, "makeqty", "Create Quantity Fields"},
        {[&] { m.mAscii_Click(2); }, "combnqty", "Combine Duplicate Records"},
    };
    for (const Case& c : cases) {
        std::string caption;
        // The expectation is registered before the click because a modal dialog holds the click
        // until it is closed. The callback notes the caption and then rejects the dialog so that
        // the click can return.
        modals.Expect(c.name, [&](QDialog& d) {
            caption = d.windowTitle().toStdString();
            d.reject();
        });
        c.click();
        EXPECT_EQ(caption, c.caption);
    }
}

TEST_F(UpdateWindow, APriceUpdateRunsFromTheFileToTheEndMessage) {
    // The clock is replaced for the whole process, so it is put back as soon as the run is over.
    rt::SetClock(rt::MakeDate(2002, 3, 15, 14, 5, 9));
    addProduct("A1", "One", Money::fromWhole(1));
    addProduct("B2", "Two", Money::fromWhole(2));
    costprice w(st, UpdateKind::PriceCost, nullptr);
    openFile(w, file("prices.txt", "CODE,PRICE,NAME\r\nA1,3.5,x\r\nB2,4,y\r\nZZ,5,z\r\n"));
    EXPECT_TRUE(w.fileOpen());
    // The preview stops after three lines, so the ZZ line is absent although the run still reads
    // it. The field count comes from the items on a line, here 3.
    EXPECT_EQ(w.Text2->toPlainText().toStdString(),
              "CODE,PRICE,NAME\nA1,3.5,x\nB2,4,y\nNUMBER OF FIELDS PER RECORD:  3");
    w.Check1->setChecked(true);
    // The text .9 has to end up as position 1: the run below finds A1 and B2 in the first item of
    // their lines.
    setPosition(w, 0, ".9");
    setPosition(w, 1, "2");
    // Both boxes are queued before Begin, because the question, the run and the end message all
    // happen inside that one click.
    prompts.ExpectBox("This update procedure will alter the existing product database.  Are you sure you wish to "
                      "continue?")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::None)
        .title("Price Adjustment Utility")
        .answer(ui::vbYes);
    prompts.ExpectBox(" 2 Records Updated.\r\rDetailed results available in log:  " + data + "pricelog.txt")
        .icon(ui::Icon::Information)
        .title("Price Adjustment Utility");
    w.Command1_Click(1);
    rt::ResetClock();
    // The window closes itself as accepted when the run ends; its labels can still be read because
    // the object lives until the test returns.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(price("A1"), "3.5");
    EXPECT_EQ(price("B2"), "4");
    // With the heading line left out, three records remain: A1 and B2 are updated, giving 2, and
    // ZZ matches no product, giving 1.
    EXPECT_EQ(w.Label6->text().toStdString(), "2");
    EXPECT_EQ(w.Label7->text().toStdString(), "1");
}

TEST_F(UpdateWindow, PositionsNoRecordReachesAreRefusedBeforeAnythingIsOpened) {
    addProduct("A1", "One", Money::fromWhole(1));
    const auto before = rows("products.mdb", "product1", "Product Code", {"Inventory Qty"});
    const std::string path = file("three.txt", "A1,3,x\r\n");
    // Each line of the file holds three items. The pair 2,2 names one item for both fields, in 1,9
    // the value lies past the end, and in 4,1 the code does.
    for (auto [code, value] : {std::pair{"2", "2"}, std::pair{"1", "9"}, std::pair{"4", "1"}}) {
        SCOPED_TRACE(std::string(code) + "," + value);
        costprice w(st, UpdateKind::ReplaceInventory, nullptr);
        setPosition(w, 0, code);
        setPosition(w, 1, value);
        // Positions are already typed at this point, yet the missing file is what gets reported.
        prompts.ExpectBox("Must open external file before updating!")
            .icon(ui::Icon::Critical)
            .title("Replace Inventory Utility");
        w.Command1_Click(1);
        openFile(w, path);
        // No confirmation is queued, so the refusal has to come before the user is asked whether
        // to go on.
        prompts.ExpectBox("Both field locations must be identified!")
            .icon(ui::Icon::Critical)
            .title("Replace Inventory Utility");
        w.Command1_Click(1);
        EXPECT_TRUE(w.fileOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(data + "Invlog.txt"));
    EXPECT_EQ(rows("products.mdb", "product1", "Product Code", {"Inventory Qty"}), before);
}

TEST_F(UpdateWindow, AfterAFailedRunTheFileMustBeOpenedAgain) {
    costprice w(st, UpdateKind::PriceCost, nullptr);
    // The quote opened before the 2 takes in the line end and runs to the end of the file. Opening
    // still succeeds; the fault only surfaces when the run reaches record 2.
    openFile(w, file("short.txt", "A1,1\r\nB2,\"2\r\n"));
    setPosition(w, 0, "1");
    setPosition(w, 1, "2");
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox("The file ends inside a quoted item: the quote opened on line 2 is never closed.\rError -  515\r\r"
                      "Product Code: B2\rRecord Number: 2")
        .title("Error");
    w.Command1_Click(1);
    // A failed run drops the file, so the next Begin cannot carry on from the middle of it and is
    // refused like one with no file.
    EXPECT_FALSE(w.fileOpen());
    EXPECT_FALSE(w.Frame2->isVisibleTo(&w));
    prompts.ExpectBox("Must open external file before updating!");
    w.Command1_Click(1);
}

// A line of fewer items and a later one of more would make records of other lines' items (the second
// record's code a quantity, its quantity the next code): Begin refuses the file before anything is added,
// naming the line, in each window that reads records. An inventory added half would be added twice when
// the file is put right and run again.
TEST_F(UpdateWindow, ALineOfFewerOrMoreItemsIsRefusedBeforeAnythingIsApplied) {
    addProduct("A1", "One", Money::fromWhole(1));
    addProduct("B2", "Two", Money::fromWhole(2));
    const auto before = rows("products.mdb", "product1", "Product Code", {"Product Code", "Inventory Qty"});
    const std::string fewer = "Line 2 of the file holds 1 item, fewer than the 2 of each record: an item or a comma is "
                              "missing there.  Nothing has been changed.";
    const std::string more = "Line 2 of the file holds more than the 2 items of each record: an item or a comma too many "
                             "there.  Nothing has been changed.";
    // Opens the file in the window, types positions 1 and 2, then Begin (after Save New Database As in the
    // quantity window), which is refused.
    auto refused = [&](auto& w, const std::string& bytes, const std::string& refusal, int begin) {
        prompts.ExpectOpen().answer(file("counts.txt", bytes));
        w.Command1_Click(0);
        for (int i = 0; i < 2; ++i) {
            w.Text1[i]->setText(i == 0 ? "1" : "2");
            w.Text1_LostFocus(i);
        }
        if (begin == 2) {
            prompts.ExpectSave().answer(tmp / "combined.txt");
            w.Command1_Click(1);
        }
        prompts.ExpectBox(refusal).icon(ui::Icon::Critical);
        w.Command1_Click(begin);
        // Checking the script here ties a box that never appeared to the window named in the
        // trace, rather than to a later one.
        prompts.verify();
        EXPECT_TRUE(w.fileOpen());
    };
    {
        SCOPED_TRACE("add inventory");
        costprice w(st, UpdateKind::AddInventory, nullptr);
        // The lines hold 2, 1 and 3 items, six in all, which would pair up evenly as A1,5 then
        // B2,7 then C3,9. A check on the total alone would pass, so the count has to be made line
        // by line.
        refused(w, "A1,5\r\nB2\r\n7,C3,9\r\n", fewer, 1);
    }
    {
        SCOPED_TRACE("replace inventory");
        costprice w(st, UpdateKind::ReplaceInventory, nullptr);
        refused(w, "A1,5\r\nB2,7,x\r\n", more, 1);
    }
    {
        SCOPED_TRACE("compare");
        compareInv w(st, [](const std::string&) { return true; }, nullptr);
        refused(w, "A1,5\r\nB2\r\n7,C3,9\r\n", fewer, 1);
    }
    {
        SCOPED_TRACE("combine quantities");
        makeqty w(st, integrator::QtyUtility::Combine, nullptr);
        refused(w, "A1,5\r\nB2,7,x\r\n", more, 2);
    }
    EXPECT_EQ(rows("products.mdb", "product1", "Product Code", {"Product Code", "Inventory Qty"}), before);
    EXPECT_FALSE(std::filesystem::exists(data + "Addlog.txt"));
    // The output name had already been chosen in the quantity window, yet a refused file leaves no
    // output behind.
    EXPECT_FALSE(std::filesystem::exists(tmp / "combined.txt"));
}

TEST_F(UpdateWindow, ClicksWhileARunIsUnderWayDoNothing) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
        addProduct("P" + std::to_string(i), "Item", Money::fromWhole(1));
        bytes += "P" + std::to_string(i) + ",2\r\n";
    }
    costprice w(st, UpdateKind::PriceCost, nullptr);
    // The window has to be shown, since the queued clicks later test isVisible to learn whether it
    // stayed open.
    w.show();
    openFile(w, file("many.txt", bytes));
    setPosition(w, 0, "1");
    setPosition(w, 1, "2");
    prompts.ExpectBox().answer(ui::vbYes);
    int calls = 0;
    // Each reading of the clock is 0.1 seconds after the last, so the run sees time pass without
    // the test waiting.
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every record lets events run
    bool stillRunning = false;
    // Once the run lets events run: Begin Update (a second question would fail the test), Exit, the close box.
    QMetaObject::invokeMethod(
        &w,
        [&] {
            stillRunning = w.running();
            w.Command1_Click(1);
            w.Command1_Click(2);
            w.close();
            stillRunning = stillRunning && w.isVisible();
        },
        Qt::QueuedConnection);
    prompts.ExpectBox(" 40 Records Updated.\r\rDetailed results available in log:  " + data + "pricelog.txt");
    w.Command1_Click(1);
    // The replacement clock refers to a local counter, so it must be removed before the test
    // returns.
    rt::ResetSteadyClock();
    EXPECT_TRUE(stillRunning);
    // Accepted, together with the count of 40 and the new price of the last product, shows that
    // neither Exit nor the close box cut the run short.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(price("P39"), "2");
}

}  // namespace
