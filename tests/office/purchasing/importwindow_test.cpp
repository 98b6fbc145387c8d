// The window `import` shown directly: its position boxes, the question, the run and its closing box.
#include <gtest/gtest.h>

#include "office/purchasing/importwindow.h"
#include "tests/office/purchasing/po_fixture.h"

namespace {

class ImportWindowTest : public PurchasingTest {
protected:
    void position(import& w, int index, const char* text) {
        w.Text1[index]->setText(text);
        w.Text1_LostFocus(index);
    }
};

TEST_F(ImportWindowTest, PositionBoxesOutOfRangeAreCleared) {
    import w(st);
    w.Form_Load();
    for (const char* text : {"100", "0", "ab"}) {
        SCOPED_TRACE(text);
        position(w, 3, text);
        EXPECT_EQ(w.Text1[3]->text().toStdString(), "");
    }
    position(w, 3, "7");
    EXPECT_EQ(w.Text1[3]->text().toStdString(), "7");
}

TEST_F(ImportWindowTest, AMergeFromTheWindow) {
    write("in.csv", "W1,First\r\nW2,Second\r\nW1,Again\r\n");
    import w(st);
    w.Form_Load();
    EXPECT_TRUE(w.SSFrame2->isHidden());
    prompts.ExpectBox("No import fields have been selected!").title("Importing").icon(ui::Icon::Critical);
    w.vaBtn1_Click(1);
    position(w, 0, "1");
    position(w, 1, "2");
    w.Text2->setText("2");
    w.SSOption1[1]->setValue(true);
    prompts.ExpectBox("Must open import file before importing!").title("Importing");
    w.vaBtn1_Click(1);
    prompts.ExpectOpen().answer(file("in.csv"));
    w.vaBtn1_Click(0);
    prompts.ExpectBox("This import procedure will delete or alter the existing product database.  Are you sure you "
                      "wish to continue?")
        .buttons(ui::vbYesNoCancel)
        .answer(ui::vbYes);
    prompts.ExpectBox(" 2 Records Imported.\r\rOpen the PRODUCT1 database table to check results.")
        .title("Importing")
        .icon(ui::Icon::Information);
    w.vaBtn1_Click(1);
    EXPECT_EQ(w.Label6->text().toStdString(), "2");
    EXPECT_EQ(w.Label7->text().toStdString(), "1");
    db::Database d = open("products.mdb");
    EXPECT_EQ(testsupport::TableRows(d, "SELECT * FROM [product1] WHERE [Product Code] LIKE 'W*' ORDER BY 1",
                                     {"Product Code", "Description One"}),
              (std::vector<std::map<std::string, std::string>>{
                  {{"Product Code", "W1"}, {"Description One", "First"}},
                  {{"Product Code", "W2"}, {"Description One", "Second"}}}));
    d.Close();
    EXPECT_EQ(prompts.pending(), 0u);
}

}  // namespace
