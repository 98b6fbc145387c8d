// The query builder on the grid: keywords alone, updates without a question, insertion from the lists,
// Cancel and Clear, and the engine's refusals as the builder's messages.
#include <gtest/gtest.h>

#include <functional>

#include "office/dbwindow/querybuilder.h"
#include "office/dbwindow/sqlmaker.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "tests/office/dbwindow/fixture.h"

namespace {

const char* const kMismatch =
    "Text comparisons should be enclosed in Quotes:\rWHERE [Vendor] = \"ABC Company\"\rNumeric fields should NOT "
    "be enclosed in quotes:\rWHERE [Standard Price] > 10.00";

class Builder : public GridTest {
protected:
    ui::test::ModalScript modals;
    void TearDown() override { rt::SetCurrencySymbol("$"); }

    // "&Build Query" (or with `update`, "&Update Query", its backup declined) with `act` in the builder; the
    // builder is expected closed after it.
    void InBuilder(DBMain& w, bool update, const std::function<void(SQLmaker&)>& act) {
        modals.Expect("SQLmaker", [&](QDialog& d) {
            auto& b = static_cast<SQLmaker&>(d);
            act(b);
            EXPECT_FALSE(b.isVisible());
        });
        if (update) {
            prompts.ExpectBox().buttons(ui::vbYesNoCancel).answer(ui::vbNo);
            w.queryarray[10]->trigger();
        } else {
            w.queryarray[4]->trigger();
        }
    }
    int64_t Where(const std::string& file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        db::Database d = Db(file);
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        const int64_t n = rs.RecordCount();
        d.Close();
        return n;
    }
};

TEST_F(Builder, TheWordListsAndTheKeywordsTheBoxesStartWith) {
    auto w = Open(3);
    InBuilder(*w, false, [](SQLmaker& b) {
        EXPECT_EQ(b.windowTitle().toStdString(), "Query Builder (Select Query)");
        EXPECT_EQ(b.Label1[0]->text().toStdString(), "SELECT:");
        EXPECT_EQ(b.BoxText(0), "SELECT * FROM [Customer] ");
        EXPECT_EQ(b.BoxText(1), "WHERE ");
        EXPECT_EQ(b.BoxText(2), "ORDER BY ");
        EXPECT_EQ(b.Panel3D3->caption(), "  Select Fields:");
        EXPECT_EQ(b.Panel3D1->caption(), "  Select Operators:");
        std::vector<std::string> words;
        for (int i = 0; i < b.List2->count(); ++i) words.push_back(b.List2->item(i)->text().toStdString());
        EXPECT_EQ(words, (std::vector<std::string>{"SELECT * FROM [Customer] ", "WHERE", "ORDER BY", "=", "<>", "<",
                                                    ">", "<=", ">=", "AND", "NOT", "OR", "XOR", "DESC", "LEFT()",
                                                    "RIGHT()", "MID()", "Yes", "No"}));
        EXPECT_EQ(b.List1->item(0)->text().toStdString(), "Customer Code");
        b.Command2->click();
    });
    EXPECT_EQ(office::UpdateWords("Customer"),
              (std::vector<std::string>{"UPDATE [Customer] SET ", "DELETE FROM [Customer] ", "SET", "WHERE", "=", "<>",
                                        "<", ">", "<=", ">=", "AND", "NOT", "OR", "XOR", "*", "/", "\\", "+", "-", "&",
                                        "Yes", "No", "LEFT()", "RIGHT()", "MID()"}));
}

TEST_F(Builder, AWhereBoxHoldingOnlyTheKeywordRunsWithoutACondition) {
    StoreQuery("Startup 3", 3, "SELECT * FROM [Customer] ", "WHERE [Customer Code] = 'NOSUCH' ");
    auto w = Open(3);
    ASSERT_EQ(w->TDBGrid1->loadedRows(), 0);
    InBuilder(*w, false, [](SQLmaker& b) {
        b.SetBoxText(1, "  where ");
        b.SetBoxText(2, "order BY");
        b.Command1->click();
    });
    EXPECT_EQ(w->GridQuery().WherePart, " ");
    EXPECT_EQ(w->GridQuery().OrderPart, "");
    EXPECT_EQ(w->TDBGrid1->loadedRows(), Count("CUSTOMER.MDB", "Customer"));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Builder, AnUpdateWithOnlyTheKeywordChangesEveryRowWithoutAQuestion) {
    auto w = Open(0);
    InBuilder(*w, true, [](SQLmaker& b) {
        EXPECT_EQ(b.windowTitle().toStdString(), "Query Builder (Update Query)");
        EXPECT_TRUE(b.Text1[2]->isHidden());
        b.SetBoxText(0, "UPDATE [Product1] SET [Bar Code Labels] = 7");
        b.SetBoxText(1, "WHERE");
        b.Command1->click();
    });
    EXPECT_EQ(prompts.shown().size(), 1u);  // the backup offer only
    EXPECT_EQ(Where("products.mdb", "SELECT * FROM [Product1] WHERE [Bar Code Labels] <> 7"), 0);
}

TEST_F(Builder, AFieldChosenInTheListReplacesTheSelectionOfTheLastBox) {
    auto w = Open(0);
    InBuilder(*w, false, [](SQLmaker& b) {
        b.SetBoxText(1, "WHERE xx = 'A1'");
        b.Text1[1]->setFocus();
        b.Text1_GotFocus(1);
        b.Text1[1]->setSelection(6, 2);
        for (int i = 0; i < b.List1->count(); ++i)
            if (b.List1->item(i)->text() == "Vendor Code") b.List1->setCurrentRow(i);
        b.List1_DblClick();
        EXPECT_EQ(b.BoxText(1), "WHERE [Vendor Code] = 'A1'");
        EXPECT_EQ(ui::ClipboardText(), "[Vendor Code]");
        int enter = 13;  // Enter in the list acts as the double click: the word at the caret
        b.List2->setCurrentRow(9);  // AND
        b.List_KeyPress(b.List2, enter);
        EXPECT_EQ(enter, 0);
        EXPECT_EQ(b.BoxText(1), "WHERE [Vendor Code]AND = 'A1'");
        b.Command2->click();
    });
}

TEST_F(Builder, CancelAsksOnlyAfterAKeyAndClearStillLetsCancelRestore) {
    StoreQuery("Startup 3", 3, "SELECT * FROM [Customer] ", "WHERE [Customer Code] <> 'x' ", "ORDER BY [City]");
    auto w = Open(3);
    InBuilder(*w, false, [](SQLmaker& b) { b.Command2->click(); });  // no key: closes at once
    EXPECT_TRUE(prompts.shown().empty());

    InBuilder(*w, false, [&](SQLmaker& b) {
        ui::SendChar(b.Text1[1], "a");
        EXPECT_EQ(b.keyed, 1);
        prompts.ExpectBox("Cancel Query?").title("Cancel Button Is Default").buttons(ui::vbYesNo)
            .icon(ui::Icon::Question).answer(ui::vbNo);
        b.Command2->click();
        EXPECT_TRUE(b.isVisible());
        b.Command3->click();  // Clear
        EXPECT_EQ(b.BoxText(0), "SELECT * FROM [Customer] ");
        EXPECT_EQ(b.BoxText(1), "");
        EXPECT_EQ(b.BoxText(2), "");
        EXPECT_EQ(w->GridQuery().WherePart, "");
        prompts.ExpectBox("Cancel Query?").answer(ui::vbYes);
        b.Command2->click();
    });
    EXPECT_EQ(w->GridQuery().WherePart, "WHERE [Customer Code] <> 'x' ");
    EXPECT_EQ(w->GridQuery().OrderPart, "ORDER BY [City]");
}

TEST_F(Builder, ARejectedQueryShowsTheEnginesErrorAndTheGridGoesBack) {
    auto w = Open(0);
    const int rows = w->TDBGrid1->loadedRows();
    const struct {
        const char* where;
        const char* title;
        const char* text;  // the box's text, or its beginning for the engine's own errors
    } cases[] = {
        {"WHERE [Vendor Code] = 5", "Type Mismatch Error", kMismatch},
        {"WHERE [Standard Price] > '10'", "Type Mismatch Error", kMismatch},
        {"WHERE [Standard Price] >", office::kMessageTitle, "SQL Error:   3"},
    };
    InBuilder(*w, false, [&](SQLmaker& b) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.where);
            b.SetBoxText(1, c.where);
            prompts.ExpectBox().title(c.title).icon(ui::Icon::Exclamation);
            b.Command1->click();
            ASSERT_FALSE(prompts.shown().empty());
            EXPECT_EQ(prompts.shown().back().text.rfind(c.text, 0), 0u);
            EXPECT_TRUE(b.isVisible());
            EXPECT_EQ(w->Data1.RecordSource, "SELECT * FROM [Product1] ");  // the query from before
            EXPECT_EQ(w->TDBGrid1->loadedRows(), rows);
        }
        b.Command2->click();  // no key was pressed
    });
}

TEST_F(Builder, ASecondStatementOrAPasswordAssignedIsRefusedAndChangesNothing) {
    const int64_t customers = Count("CUSTOMER.MDB", "Customer");
    auto c = Open(3);
    InBuilder(*c, false, [&](SQLmaker& b) {
        b.SetBoxText(0, "SELECT * FROM [Customer]; DELETE FROM [Customer]");
        prompts.ExpectBox().title(office::kMessageTitle);
        b.Command1->click();
        EXPECT_EQ(prompts.shown().back().text.rfind("SQL Error:  ", 0), 0u);
        b.SetBoxText(0, "SELECT * FROM [Customer] ");
        b.Command1->click();
    });
    InBuilder(*c, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "DELETE FROM [Customer]; DELETE FROM [Customer]");
        b.SetBoxText(1, "");
        prompts.ExpectBox().title(office::kMessageTitle);
        b.Command1->click();
        EXPECT_EQ(prompts.shown().back().text.rfind("SQL Error:  ", 0), 0u);
        b.Command2->click();
    });
    EXPECT_EQ(Count("CUSTOMER.MDB", "Customer"), customers);

    auto e = Open(4);
    const int64_t before = Where("EMPLOYEE.MDB", "SELECT * FROM [Employee] WHERE [Password] = 'x'");
    InBuilder(*e, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "UPDATE [Employee] SET [Level] = 5, Password = 'x'");
        b.SetBoxText(1, "WHERE [Password] <> ''");
        prompts.ExpectBox().title(office::kMessageTitle);
        b.Command1->click();
        EXPECT_EQ(prompts.shown().back().text.rfind("SQL Error:   3219 ", 0), 0u);
        b.Command2->click();
    });
    EXPECT_EQ(Where("EMPLOYEE.MDB", "SELECT * FROM [Employee] WHERE [Password] = 'x'"), before);
    EXPECT_TRUE(office::AssignsPassword("UPDATE [Employee] SET [password]='1'"));
    EXPECT_FALSE(office::AssignsPassword("UPDATE [Employee] SET [Level] = 1 WHERE [Password] = 'x'"));
    EXPECT_FALSE(office::AssignsPassword("UPDATE [Employee] SET [Receipt Name] = 'Password = 1'"));
}

}  // namespace
