// The import window: its checks in order, the sample, the message of a completed run, and a run that
// failed leaving the file closed.
#include <gtest/gtest.h>

#include "integrator/importwin.h"
#include "tests/integrator/fixture.h"

namespace {

class ImportWindow : public IntegratorTest {
protected:
    void setPosition(::import& w, int index, const char* text) {
        w.Text1[index]->setText(text);
        w.Text1_LostFocus(index);
    }
    void openFile(::import& w, const std::string& path) {
        prompts.ExpectOpen().answer(path);
        w.Command1_Click(0);
    }
};

TEST_F(ImportWindow, ChecksComeInOrder) {
    ::import w(st, nullptr);
    EXPECT_EQ(st.Station.MessageTitle, "Import Utility");
    prompts.ExpectBox("No import fields have been selected!").title("Importing").icon(ui::Icon::Critical);
    w.Command1_Click(1);
    setPosition(w, 1, "2");
    prompts.ExpectBox("Product Code is a required field.").title("Import Utility").icon(ui::Icon::Critical);
    w.Command1_Click(1);
    setPosition(w, 0, "1");
    prompts.ExpectBox("Must identify Type of Import!").title("Importing");
    w.Command1_Click(1);
    w.Option1[1]->setChecked(true);
    prompts.ExpectBox("Must open import file before importing!").title("Importing");
    w.Command1_Click(1);
}

TEST_F(ImportWindow, AMergeOfCodesAlreadyThereReportsNoneImported) {
    addProduct("A1", "Old", Money::fromWhole(1));
    ::import w(st, nullptr);
    openFile(w, file("in.txt", "A1,New\r\n"));
    EXPECT_TRUE(w.fileOpen());
    EXPECT_EQ(w.Text2->toPlainText().toStdString(), "A1,New\n\n\nNUMBER OF FIELDS PER RECORD:  2");
    setPosition(w, 0, "1");
    setPosition(w, 1, "2");
    w.Option1[1]->setChecked(true);
    prompts.ExpectBox("This import procedure will delete or alter the existing database.  Are you sure you wish to "
                      "continue?")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::None)
        .title("Import Utility")
        .answer(ui::vbYes);
    prompts.ExpectBox(" 0 Records Imported.\r\rOpen the database table in Selvo Office to check the results.")
        .title("Importing")
        .icon(ui::Icon::Information);
    w.Command1_Click(1);
    EXPECT_EQ(w.Label6->text().toStdString(), "");
    EXPECT_EQ(w.Label7->text().toStdString(), "1");
}

TEST_F(ImportWindow, AfterAFailedRunTheFileMustBeOpenedAgain) {
    st.ImportMode = 1;
    ::import w(st, nullptr);
    EXPECT_EQ(w.windowTitle().toStdString(), "Import - Customers");
    EXPECT_EQ(w.Label1[3]->text().toStdString(), "Company/Add 1");
    openFile(w, file("in.txt", "K1,Lee,Ann\r\nK2,Short\r\n"));
    setPosition(w, 0, "1");
    w.Option1[0]->setChecked(true);
    prompts.ExpectBox().answer(ui::vbYes);
    prompts.ExpectBox("Input past end of file\rError -  62\r\rCustomer Code: K2\rRecord Number: 2").title("Error");
    w.Command1_Click(1);
    EXPECT_FALSE(w.fileOpen());
    EXPECT_FALSE(w.Frame2->isVisible());
    prompts.ExpectBox("Must open import file before importing!");
    w.Command1_Click(1);
    EXPECT_TRUE(rows("customer.mdb", "customer", "Customer Code", {"Customer Code"}).empty());
}

}  // namespace
