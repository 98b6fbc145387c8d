// The quick product window's look-up, save and delete: what a new and an existing product get written,
// the serial-number flag, the product2 record, the status bar, and the boxes of a failed save.
#include <gtest/gtest.h>

#include "tests/office/purchasing/fixture.h"

namespace {

class QuickSave : public QwikProdTest {
protected:
    // Shows only the given fields (as the Select menu leaves them).
    void showOnly(std::initializer_list<int> fields) {
        for (int i = 0; i < 16; ++i) {
            const bool wanted = std::find(fields.begin(), fields.end(), i) != fields.end();
            if (w->sarray[static_cast<size_t>(i)]->isChecked() != wanted) w->Sarray_Click(i);
        }
    }
    void save() { ui::Click(w->Command1); }
};

TEST_F(QuickSave, ANewProductWithEveryFieldShownIsWrittenWithTheDefaults) {
    open();
    lookUp("NEW1");
    ASSERT_TRUE(inFieldEntry());
    EXPECT_EQ(w->StatusBar1->panelText(3), "Adding New Record");
    EXPECT_EQ(w->focusWidget(), w->Text2[0]);
    EXPECT_FALSE(w->Text1->isEnabled());
    save();
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(w->StatusBar1->panelText(4), "Last Saved:  NEW1  ");
    EXPECT_EQ(w->focusWidget(), w->Text1);
    for (const char* f : {"Description One", "Description Two", "Sales Unit", "Department", "Vendor Code", "SKU",
                          "Open Indexed", "Location", "Open Text 1"})
        EXPECT_EQ(stored("NEW1", f), db::Variant("")) << f;
    EXPECT_EQ(stored("NEW1", "Tax Code").toLong(), 0);
    EXPECT_EQ(stored("NEW1", "Inventory Qty").toMoney(), Money());
    EXPECT_EQ(stored("NEW1", "Standard Price").toMoney(), Money());
    EXPECT_EQ(stored("NEW1", "Standard Sales Qty").toMoney(), Money::fromWhole(1));
    EXPECT_EQ(stored("NEW1", "Type Code").toLong(), 0);
    EXPECT_EQ(stored("NEW1", "Current Cost").toMoney(), Money());
    EXPECT_EQ(stored("NEW1", "Bar Code Labels").toLong(), 0);
    EXPECT_EQ(stored("NEW1", "Serial Number").toLong(), 0);
    EXPECT_EQ(count("product2", "NEW1"), 0);  // "Also Create Product2 record." was not ticked
}

TEST_F(QuickSave, OnlyTheShownFieldsOfANewProductAreWritten) {
    open();
    showOnly({0});
    lookUp("  NEW2 ");
    type(0, "Shown Only");
    save();
    EXPECT_EQ(stored("NEW2", "Description One"), db::Variant("Shown Only"));
    EXPECT_EQ(stored("NEW2", "Serial Number").toLong(), 0);
    EXPECT_TRUE(stored("NEW2", "Description Two").IsNull());
    // The table's default, not the window's 1.
    EXPECT_EQ(stored("NEW2", "Standard Sales Qty").toMoney(), Money());
    EXPECT_EQ(w->StatusBar1->panelText(4), "Last Saved:  NEW2  ");
}

TEST_F(QuickSave, AnExistingProductKeepsWhatItsHiddenAndUntouchedBoxesDoNotChange) {
    open();
    showOnly({0, 3, 4, 12});
    lookUp("6001");
    EXPECT_EQ(w->StatusBar1->panelText(3), "Editing Existing Record");
    EXPECT_EQ(box(0), "Cordless Drill");
    EXPECT_EQ(box(4), "79.99");
    EXPECT_EQ(box(12), "38.00");
    EXPECT_EQ(box(3), "4");
    EXPECT_EQ(box(5), "1");  // hidden, filled all the same
    EXPECT_EQ(w->Check1->value(), 1);
    showOnly({0, 3, 12});    // the price box hidden after the look-up
    w->SetFieldText(4, "1.00");
    // Another station changes the flag meanwhile; the window's check box was not touched.
    setStored("6001", "Serial Number", db::Variant(false));
    type(0, "Cordless Drill 18V");
    save();
    EXPECT_EQ(stored("6001", "Description One"), db::Variant("Cordless Drill 18V"));
    EXPECT_EQ(stored("6001", "Standard Price").toMoney(), Money::fromCents(7999));
    EXPECT_EQ(stored("6001", "Serial Number").toLong(), 0);
}

TEST_F(QuickSave, TheSerialNumberCheckBoxSavesMinusOneOrZero) {
    open();
    lookUp("NEW3");
    ui::Click(w->Check1);  // ticked by a click: the focus goes back to the first field box
    EXPECT_EQ(w->focusWidget(), w->Text2[0]);
    save();
    EXPECT_EQ(stored("NEW3", "Serial Number").toLong(), -1);
    lookUp("NEW3");
    EXPECT_EQ(w->Check1->value(), 1);
    ui::Click(w->Check1);
    save();
    EXPECT_EQ(stored("NEW3", "Serial Number").toLong(), 0);
}

TEST_F(QuickSave, Product2IsCreatedOnceAndKeptWhenTheProductIsDeleted) {
    open();
    w->Check2->setValue(1);
    lookUp("NEW4");
    save();
    EXPECT_EQ(count("product2", "NEW4"), 1);
    lookUp("NEW4");
    type(0, "Again");
    save();
    EXPECT_EQ(count("product2", "NEW4"), 1);
    EXPECT_EQ(w->Check2->value(), 1);  // kept through the resets

    lookUp("NEW4");
    prompts.ExpectBox("Delete this Product from the Database?")
        .title(office::kMessageTitle)
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    w->farray_Click(0);
    EXPECT_TRUE(inFieldEntry());
    prompts.ExpectBox("Delete this Product from the Database?").answer(ui::vbYes);
    w->farray_Click(0);
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(count("product1", "NEW4"), 0);
    EXPECT_EQ(count("product2", "NEW4"), 1);

    lookUp("NEW5");  // a new product: abandoned without a question
    w->farray_Click(0);
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(count("product1", "NEW5"), 0);
}

// A product another station changed after the look-up stays as that station left it, and the box names it;
// unchanged, it goes.
TEST_F(QuickSave, AProductChangedAtAnotherStationAfterTheLookUpIsNotDeleted) {
    open();
    lookUp("6001");
    {
        db::Database d = products();
        d.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = '6001'");
        d.Close();
    }
    const Money left = stored("6001", "Inventory Qty").toMoney();
    prompts.ExpectBox("Delete this Product from the Database?").answer(ui::vbYes);
    prompts.ExpectBox("Product 6001 was changed at another station after it was looked up.  It was not deleted.")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Exclamation);
    w->farray_Click(0);
    prompts.verify();
    EXPECT_EQ(count("product1", "6001"), 1);
    EXPECT_EQ(stored("6001", "Inventory Qty").toMoney(), left);

    lookUp("6001");
    prompts.ExpectBox("Delete this Product from the Database?").answer(ui::vbYes);
    w->farray_Click(0);
    EXPECT_EQ(count("product1", "6001"), 0);
}

TEST_F(QuickSave, BlanksOnlyBeepAndStayInCodeEntry) {
    open();
    const int before = prompts.beeps();
    lookUp("   ");
    EXPECT_EQ(prompts.beeps() - before, 1);
    EXPECT_FALSE(inFieldEntry());
    EXPECT_TRUE(w->Text1->isEnabled());
    ui::Click(w->Command1);  // "OK (Enter)" does the same
    EXPECT_EQ(prompts.beeps() - before, 2);
    EXPECT_EQ(w->focusWidget(), w->Text1);
}

TEST_F(QuickSave, AFailedSaveKeepsTheBoxesAndThePreviousCodeAndThenWritesWholeOnce) {
    open();
    lookUp("NEW6");
    save();
    lookUp("NEW7");
    type(0, "Seventh");
    w->SetFieldText(15, "many");  // a box the table cannot take, set without being left
    prompts.ExpectBox("Data type conversion error.\nIn Sub saverecord.  ERROR:  3421)")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Information);
    save();
    EXPECT_TRUE(inFieldEntry());
    EXPECT_EQ(box(0), "Seventh");
    EXPECT_EQ(w->StatusBar1->panelText(4), "Last Saved:  NEW6  ");
    EXPECT_EQ(count("product1", "NEW7"), 0);
    // Corrected and saved again: from a clean handle, one record.
    w->SetFieldText(15, "2");
    save();
    EXPECT_EQ(count("product1", "NEW7"), 1);
    EXPECT_EQ(stored("NEW7", "Bar Code Labels").toLong(), 2);
    EXPECT_EQ(w->StatusBar1->panelText(4), "Last Saved:  NEW7  ");
}

TEST_F(QuickSave, F2SavesTheFocusedBoxOnlyAfterItsCheck) {
    open();
    lookUp("1001");
    type(2, "9");
    ui::SendKeys("{F2}");
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(stored("1001", "Tax Code").toLong(), 0);
    lookUp("1002");
    type(4, "-5");
    ui::SendKeys("{F2}");
    EXPECT_EQ(stored("1002", "Standard Price").toMoney(), Money());
    EXPECT_EQ(stored("1002", "Inventory Qty").toMoney(), Money::fromWhole(60));
}

}  // namespace
