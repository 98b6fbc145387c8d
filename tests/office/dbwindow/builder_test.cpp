// The query builder on the grid: keywords alone, updates without a question, insertion from the lists,
// Cancel and Clear, and the engine's refusals as the builder's messages.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QTextCursor>

#include "office/dbwindow/querybuilder.h"
#include "office/dbwindow/sqlmaker.h"
#include "platform/db/query_bounds.h"
#include "platform/print/recording.h"
#include "platform/runtime/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "tests/office/dbwindow/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"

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
    static void SetBoxes(SQLmaker& b, const std::string& select, const std::string& where, const std::string& order) {
        b.SetBoxText(0, select);
        b.SetBoxText(1, where);
        b.SetBoxText(2, order);
    }
    // Runs the boxes' texts from the open builder: one box says `text`, and the grid keeps its `rows`.
    void ExpectRefused(SQLmaker& b, DBMain& w, int rows, const std::string& select, const std::string& where,
                       const std::string& order, const std::string& text) {
        SCOPED_TRACE(select + " " + where + " " + order);
        SetBoxes(b, select, where, order);
        const size_t boxes = prompts.shown().size();
        prompts.ExpectBox(text).title(office::kMessageTitle);
        b.Command1->click();
        ASSERT_EQ(prompts.shown().size(), boxes + 1);
        EXPECT_EQ(prompts.shown().back().text, text);
        EXPECT_EQ(w.TDBGrid1->loadedRows(), rows);
    }
    int64_t Where(const std::string& file, const std::string& sql, const std::vector<db::Variant>& values = {}) {
        db::Database d = Db(file);
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        const int64_t n = rs.RecordCount();
        d.Close();
        return n;
    }
};

// Each employee's ID and stored password hash, a line each.
std::string StoredHashes(db::Database& d) {
    std::string all;
    db::Recordset rs = d.OpenRecordset("SELECT [Employee ID], [Password] FROM [Employee] ORDER BY [Employee ID]",
                                       db::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) all += rs("Employee ID").toText() + "=" + rs("Password").toText() + "\n";
    return all;
}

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

TEST_F(Builder, ASecondStatementIsRefusedAndChangesNothing) {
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
}

// The employee table's Password column: any statement that reads it otherwise than as itself in the
// select list, or writes it, is refused whatever its spelling; the grid, the export and the print keep
// the query from before and show no hash.
TEST_F(Builder, ThePasswordIsNeitherReadNorWrittenByAnyTypedStatement) {
    const char* const kRead =
        "SQL Error:   3219 A query may show the Password column only as itself, where it is masked; it may not "
        "use it otherwise.";
    const char* const kWritten = "SQL Error:   3219 A password is stored only as typed into its box, never by a query.";
    const struct {
        const char* select;
        const char* where;
    } reads[] = {
        {"SELECT [Employee ID], [Password] AS P FROM [Employee]", ""},
        {"SELECT [Employee ID], Mid([Password],1,200) AS X FROM [Employee]", ""},
        {"SELECT [Employee ID], [Password] & '' FROM [Employee]", ""},
        {"SELECT [Employee ID], pASSWORD + '' FROM [Employee]", ""},
        {"SELECT [Employee ID] FROM [Employee]", "WHERE [Password] LIKE '$*'"},
        {"SELECT * FROM [Employee]", "WHERE Employee.password > 'a'"},
        {"SELECT * FROM [Employee] AS e", "WHERE e![PASSWORD] IS NOT NULL"},
        {"SELECT [Employee ID] FROM [Employee]", "WHERE [Employee ID] IN (SELECT [Employee ID] FROM [Employee] "
                                                 "WHERE Left([Password], 1) = '$')"},
        {"SELECT [Employee ID], (SELECT MAX([Password]) FROM [Employee]) AS M FROM [Employee]", ""},
        {"SELECT [Employee ID], [Last Name] FROM [Employee] UNION SELECT [Employee ID], [Password] FROM [Employee]",
         ""},
        {"SELECT * FROM (SELECT [Password] AS [Last Name] FROM [Employee])", ""},
        {"SELECT [Employee ID], IIf([Password] = '', 'none', 'set') AS S FROM [Employee]", ""},
        {"SELECT [Employee ID] FROM [Employee] ORDER BY [Password]", ""},
    };
    auto e = Open(4);
    const int rows = e->TDBGrid1->loadedRows();
    InBuilder(*e, false, [&](SQLmaker& b) {
        for (const auto& c : reads) {
            SCOPED_TRACE(c.select + std::string(" ") + c.where);
            b.SetBoxText(0, c.select);
            b.SetBoxText(1, c.where);
            b.SetBoxText(2, "");
            prompts.ExpectBox().title(office::kMessageTitle);
            b.Command1->click();
            ASSERT_FALSE(prompts.shown().empty());
            EXPECT_EQ(prompts.shown().back().text, kRead);
            EXPECT_EQ(e->Data1.RecordSource, "SELECT * FROM [Employee] ");
            EXPECT_EQ(e->TDBGrid1->loadedRows(), rows);
        }
        // The bare column, with its table or in brackets of any case, runs and shows masked.
        b.SetBoxText(0, "SELECT [Employee ID], Employee.[password] FROM [Employee]");
        b.SetBoxText(1, "");
        b.Command1->click();
    });
    ASSERT_EQ(e->TDBGrid1->loadedRows(), rows);
    const int col = e->TDBGrid1->columnOf("password");
    ASSERT_GE(col, 0);
    EXPECT_EQ(e->TDBGrid1->model()->index(0, col).data().toString().toStdString(), "********");
    prompts.ExpectBox();  // the export's message
    e->filearray_Click(6);
    const std::string csv = testsupport::ReadBytes(data + "/data.csv");
    EXPECT_NE(csv.find("\"********\""), std::string::npos);
    EXPECT_EQ(csv.find("$argon"), std::string::npos);

    db::Database d = Db("EMPLOYEE.MDB");
    const auto hashes = [&] { return StoredHashes(d); };
    const std::string before = hashes();
    const int64_t employees = Count("EMPLOYEE.MDB", "Employee");
    const struct {
        const char* update;
        const char* where;
        const char* text;
    } writes[] = {
        {"UPDATE [Employee] SET Password\t= 'x'", "", kWritten},
        {"UPDATE [Employee] SET Password\n= 'x'", "", kWritten},
        {"UPDATE [Employee] SET [Level] = 5, [password] = 'x'", "WHERE [Password] <> ''", kWritten},
        {"UPDATE Employee SET Employee.PASSWORD = [Last Name]", "", kWritten},
        {"UPDATE [Employee] AS e SET e![Password] = 'x'", "", kWritten},
        {"INSERT INTO [Employee] ([Employee ID], [Password]) VALUES ('ZZZ', 'x')", "", kWritten},
        {"INSERT INTO [Employee] SELECT * FROM [Employee] WHERE [Employee ID] = 'ZZZ'", "", kWritten},
        {"UPDATE [Employee] SET [Level] = 5", "WHERE [Password] LIKE '$*'", kRead},
        {"UPDATE [Employee] SET [Last Name] = [Password]", "", kRead},
    };
    InBuilder(*e, true, [&](SQLmaker& b) {
        for (const auto& c : writes) {
            SCOPED_TRACE(c.update);
            b.SetBoxText(0, c.update);
            b.SetBoxText(1, c.where);
            prompts.ExpectBox().title(office::kMessageTitle);
            b.Command1->click();
            ASSERT_FALSE(prompts.shown().empty());
            EXPECT_EQ(prompts.shown().back().text, c.text);
        }
        b.Command2->click();
    });
    EXPECT_EQ(hashes(), before);
    EXPECT_EQ(Count("EMPLOYEE.MDB", "Employee"), employees);
    d.Close();
}

// A condition pasted past the 32,767 characters a one-line box holds by default is kept whole: cut
// short it would be another condition (here one that matches product 1001).
// As many Nulls as the employee table has columns, under the names c1 … c31, and no row.
std::string ThirtyOneNulls() {
    std::string s = "SELECT ";
    for (int i = 1; i <= 31; ++i) s += (i > 1 ? ", Null AS c" : "Null AS c") + std::to_string(i);
    return s + " FROM [Employee] WHERE 1 = 0";
}

// Every text the grid shows, the export wrote and the recording printer printed.
std::vector<std::string> EverythingShown(DBMain& w, ui::test::PromptScript& prompts, const std::string& csvPath) {
    std::vector<std::string> out;
    w.TDBGrid1->readAll();
    for (int r = 0; r < w.TDBGrid1->loadedRows(); ++r)
        for (int c = 0; c < w.TDBGrid1->colCount(); ++c) out.push_back(w.TDBGrid1->cellText(r, c));
    prompts.ExpectBox();  // the export's message
    w.filearray_Click(6);
    out.push_back(testsupport::ReadBytes(csvPath));
    auto recording = std::make_shared<prn::Recording>();
    w.printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording));
    w.filearray_Click(2);
    for (const prn::RecordedJob& job : recording->jobs)
        for (const prn::RecordedPage& page : job.pages)
            for (const prn::RecordedItem& i : page.items)
                if (const auto* t = std::get_if<prn::RecordedText>(&i)) out.push_back(t->text);
    return out;
}
bool AnyHash(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        if (t.find("$argon") != std::string::npos) return true;
    return false;
}

// No value of the Password column leaves through any construct: a * or e.* over the employee table is a use
// of every column it brings, allowed only in the outermost select of one part, where the column arrives
// under its own name and shows masked; a sort or grouping by its position is a use too.
TEST_F(Builder, NoConstructCarriesAPasswordHashOutOfTheStore) {
    const char* const kRead =
        "SQL Error:   3219 A query may show the Password column only as itself, where it is masked; it may not "
        "use it otherwise.";
    const std::string unioned = ThirtyOneNulls() + " UNION ALL SELECT * FROM [Employee]";
    const struct {
        std::string select, where, order;
    } reads[] = {
        {unioned, "", ""},
        {"SELECT * FROM (" + unioned + ")", "WHERE c2 LIKE '$argon2*'", ""},
        {"SELECT 1 / IIf(c2 LIKE '$argon2*', 0, 1) AS x FROM (" + unioned + ")", "", ""},
        {"SELECT * FROM [Employee] UNION ALL SELECT * FROM [Employee]", "", ""},
        {"SELECT e.* FROM [Employee] AS e UNION SELECT * FROM [Employee]", "", ""},
        {"SELECT [Password] FROM [Employee] UNION SELECT [Last Name] FROM [Employee]", "", ""},
        {"SELECT [Employee ID] FROM [Employee]",
         "WHERE [Employee ID] IN (SELECT x.[Employee ID] FROM (SELECT * FROM [Employee]) AS x)", ""},
        {"SELECT s.[Employee ID] FROM (SELECT a.*, b.[Level] AS lv FROM [Employee] AS a, [Employee] AS b) AS s", "",
         ""},
        {"SELECT [Employee ID] FROM (SELECT [Employee].[*] FROM [Employee])", "", ""},
        {"SELECT [Employee ID] FROM [Employee] AS o",
         "WHERE EXISTS (SELECT * FROM (" + unioned + ") WHERE c2 LIKE '$a*')", ""},
        {"SELECT (SELECT TOP 1 c2 FROM (" + unioned + ") WHERE c2 IS NOT NULL) AS h FROM [Employee]", "", ""},
        {"SELECT * FROM [Employee]", "", "ORDER BY 2"},
        {"SELECT [Level], e.* FROM [Employee] AS e", "", "ORDER BY 1, 3 DESC"},
        {"SELECT [Password], [Level] FROM [Employee]", "GROUP BY 1, 2", ""},
        // A table's name or alias as a value (a whole row on a server), a t.* of an outer query's table.
        {"SELECT e AS x FROM [Employee] AS e", "", ""},
        {"SELECT [Level] FROM [Employee] AS e", "WHERE CStr(e) LIKE '*$argon2*'", ""},
        {"SELECT [Level] FROM [Employee]", "", "ORDER BY [Employee]"},
        {"SELECT (SELECT TOP 1 c2 FROM (" + ThirtyOneNulls() + " UNION ALL SELECT e.* FROM [Employee] AS x WHERE "
         "x.[Level] = e.[Level]) AS s WHERE c2 IS NOT NULL) AS h FROM [Employee] AS e", "", ""},
    };
    auto e = Open(4);
    const int rows = e->TDBGrid1->loadedRows();
    InBuilder(*e, false, [&](SQLmaker& b) {
        for (const auto& c : reads) ExpectRefused(b, *e, rows, c.select, c.where, c.order, kRead);
        // The employee table joined to itself, every column of both in the outermost select: each
        // Password arrives under its own name and shows masked.
        SetBoxes(b,
                 "SELECT a.*, b.* FROM [Employee] AS a INNER JOIN [Employee] AS b ON a.[Employee ID] = "
                 "b.[Employee ID]",
                 "", "ORDER BY 1");
        b.Command1->click();
    });
    ASSERT_EQ(e->TDBGrid1->loadedRows(), rows);
    const std::string csv = data + "/data.csv";
    std::vector<std::string> shown = EverythingShown(*e, prompts, csv);
    EXPECT_FALSE(AnyHash(shown));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "********"), shown.end());

    // The mask follows where the value comes from, not the column's name.
    InBuilder(*e, false, [&](SQLmaker& b) {
        b.SetBoxText(0, "SELECT [Employee ID], [Last Name] AS [Password], [Password] AS [Password] FROM [Employee]");
        b.SetBoxText(1, "");
        b.SetBoxText(2, "");
        prompts.ExpectBox().title(office::kMessageTitle);
        b.Command1->click();
        b.SetBoxText(0, "SELECT [Employee ID], [Last Name] AS [Password] FROM [Employee]");
        b.Command1->click();
    });
    EXPECT_EQ(prompts.shown().back().text, kRead);  // an alias, even its own name, is a use
    e->TDBGrid1->readAll();
    std::vector<std::string> names;
    for (int r = 0; r < e->TDBGrid1->loadedRows(); ++r) names.push_back(e->TDBGrid1->cellText(r, 1));
    EXPECT_NE(std::find(names.begin(), names.end(), "Manager"), names.end());

    // An Update Query cannot copy a hash into a column that shows unmasked.
    InBuilder(*e, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "UPDATE [Employee] SET [Open Text 1] = (SELECT TOP 1 c2 FROM (" + unioned +
                            ") WHERE c2 IS NOT NULL)");
        b.SetBoxText(1, "");
        prompts.ExpectBox().title(office::kMessageTitle);
        b.Command1->click();
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_EQ(prompts.shown().back().text, kRead);
        b.Command2->click();
    });
    EXPECT_EQ(Where("EMPLOYEE.MDB", "SELECT * FROM [Employee] WHERE [Open Text 1] LIKE '$*'"), 0);

    // Saved as the start-up query, the statement is refused at the opening: the whole table, masked.
    e.reset();
    StoreQuery("Startup 4", 4, unioned);
    auto s = Open(4);
    ASSERT_EQ(s->loadfailed, 0);
    EXPECT_EQ(caption(*s).find("Startup Query"), std::string::npos);
    EXPECT_FALSE(AnyHash(EverythingShown(*s, prompts, csv)));
}

// What a name, a whole row or a position could carry past the check: a name that ends its brackets (the rest
// of it would be SQL of its own), a t.* inside an expression (a server's whole row), a t.* whose qualifier
// is also a table's name, a position written with leading zeros. Each is refused with the engine's words, or
// runs and shows the Password column masked; no hash reaches the grid, the export or the printer, and no
// Update Query writes one.
TEST_F(Builder, NoNameWholeRowOrPositionCarriesAPasswordHashPastTheCheck) {
    const std::string kRead =
        "SQL Error:   3219 A query may show the Password column only as itself, where it is masked; it may not "
        "use it otherwise.";
    const auto badName = [](const std::string& name) {
        return "SQL Error:   3125 '" + name +
               "' isn't a valid name. Make sure that it doesn't include invalid characters or punctuation and that "
               "it isn't too long.";
    };
    const auto syntax = [](const std::string& expression) {
        return "SQL Error:   3075 Syntax error (missing operator) in query expression '" + expression + "'.";
    };
    const struct {
        std::string select, where, order, text;
    } refused[] = {
        {"SELECT [Employee ID] AS 'a], [Password' FROM [Employee]", "", "", badName("a], [Password")},
        {"SELECT [Employee ID] AS \"x], [Password\" FROM [Employee]", "", "", badName("x], [Password")},
        {"SELECT First(e.*) AS r FROM [Employee] AS e", "GROUP BY [Employee ID]", "", syntax("First(e.*) AS r FROM [Employee] AS e GROUP BY [Employee ID] ")},
        {"SELECT e.* & '' AS r FROM [Employee] AS e", "", "", syntax("e.* & '' AS r FROM [Employee] AS e  ")},
        {"SELECT CStr(e.*) AS r FROM [Employee] AS e", "", "", syntax("CStr(e.*) AS r FROM [Employee] AS e  ")},
        {"SELECT Len(e.[*]) AS r FROM [Employee] AS e", "", "", syntax("Len(e.[*]) AS r FROM [Employee] AS e  ")},
        {"SELECT [Level] FROM [Employee] AS e", "WHERE e.* IS NULL", "", syntax("e.* IS NULL ")},
        {"SELECT [Level] FROM [Employee] AS e", "", "ORDER BY e.*", syntax("e.*")},
        {"SELECT [Level] FROM [Employee] AS e", "GROUP BY e.*", "", syntax("e.* ")},
        {"SELECT * FROM [Employee]", "", "ORDER BY 0000000002", kRead},
        {"SELECT [Password], [Level] FROM [Employee]", "GROUP BY 0000000001, [Level]", "", kRead},
    };
    auto e = Open(4);
    const int rows = e->TDBGrid1->loadedRows();
    InBuilder(*e, false, [&](SQLmaker& b) {
        for (const auto& c : refused) ExpectRefused(b, *e, rows, c.select, c.where, c.order, c.text);
        // employee.* is the subquery that takes the table's name: the table's columns arrive once, from e.*.
        SetBoxes(b, "SELECT employee.*, 0 AS z, e.* FROM (SELECT TOP 1 [Level] AS a FROM [Employee]) AS employee, "
                    "[Employee] AS e",
                 "", "");
        b.Command1->click();
    });
    ASSERT_EQ(e->TDBGrid1->loadedRows(), rows);
    EXPECT_EQ(e->TDBGrid1->columnField(3), "Password");
    const std::vector<std::string> shown = EverythingShown(*e, prompts, data + "/data.csv");
    EXPECT_FALSE(AnyHash(shown));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "********"), shown.end());

    // An Update Query whose alias would end its brackets and copy the cashier's hash onto the manager's.
    db::Database d = Db("EMPLOYEE.MDB");
    const auto hashes = [&] { return StoredHashes(d); };
    const std::string before = hashes();
    InBuilder(*e, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "UPDATE [Employee] SET [Level] = (SELECT [Employee].[Level] AS 'x]), [Password] = (SELECT "
                        "[c].[Password] FROM [Employee] AS [c] WHERE [c].[Employee ID] = ''CASH'') WHERE [Employee ID] "
                        "= ''MGR'' AND [Level] IN (SELECT [Level')");
        b.SetBoxText(1, "");
        prompts.ExpectBox(badName("x]), [Password] = (SELECT [c].[Password] FROM [Employee] AS [c] WHERE [c].[Employee "
                                  "ID] = 'CASH') WHERE [Employee ID] = 'MGR' AND [Level] IN (SELECT [Level"))
            .title(office::kMessageTitle);
        b.Command1->click();
        b.Command2->click();
    });
    EXPECT_EQ(hashes(), before);
    d.Close();
}

// Behind the check, the grid masks every column whose values the engine reports as the employee table's
// Password, wherever the statement placed it: were the check ever to count a column wrong, the hash would
// still not show. (The rows of a subquery in FROM are its own, not the table's rows by their keys.)
TEST_F(Builder, AColumnTheEngineReportsAsThePasswordShowsMaskedWhateverTheCheckSaid) {
    struct Unchecked : office::GridData {
        using office::GridData::GridData;
        void CheckQuery(db::Database&, const std::string&) override {}
    } grid(st);
    grid.DatabaseName = data + "/EMPLOYEE.MDB";
    for (const char* source : {"SELECT [Level], e.* FROM [Employee] AS e",
                               "SELECT x.p FROM (SELECT [Password] AS p FROM [Employee]) AS x",
                               "SELECT [Password] AS [Last Name], [Password] FROM [Employee]"}) {
        SCOPED_TRACE(source);
        grid.RecordSource = source;
        grid.Refresh();
        int masked = 0;
        for (const ui::GridRow& row : grid.Rows().Next(100)) {
            for (const ui::GridValue& v : row.Cells) {
                EXPECT_EQ(v.text.find("$argon"), std::string::npos);
                masked += v.text == "********";
            }
        }
        EXPECT_GT(masked, 0);
    }
    grid.Close();
}

TEST_F(Builder, ALongPastedConditionRunsWholeInEveryBox) {
    const std::string where = "WHERE [Product Code] = '1001'" + std::string(32'780, ' ') + "AND [Product Code] = 'NONE'";
    const int64_t before = Where("products.mdb", "SELECT * FROM [Product1] WHERE [Open Text 1] = 'W100K'");
    auto w = Open(0);
    InBuilder(*w, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "UPDATE [Product1] SET [Open Text 1] = 'W100K'");
        b.Text1[1]->clear();
        ui::SetClipboardText(where);
        b.Text1[1]->paste();
        EXPECT_EQ(b.BoxText(1), where);
        b.Command1->click();
    });
    EXPECT_EQ(Where("products.mdb", "SELECT * FROM [Product1] WHERE [Open Text 1] = 'W100K'"), before);

    const std::string order = "ORDER BY [Description One]" + std::string(32'780, ' ') + ", [Product Code] DESC";
    InBuilder(*w, false, [&](SQLmaker& b) {
        b.Text1[2]->clear();
        ui::SetClipboardText(order);
        b.Text1[2]->paste();
        EXPECT_EQ(b.BoxText(2), order);
        b.Command1->click();
    });
    EXPECT_EQ(w->GridQuery().OrderPart, order);
}

// A paste that would make a box longer than a typed statement may be is refused whole and said: the box
// keeps what it held (and never lays out megabytes). A statement past the bound put together from the
// boxes is refused by its length at OK before anything reads it; it changes nothing, and the builder
// goes on.
TEST_F(Builder, ATextLongerThanAQueryMayBeIsRefusedWholeAndSaid) {
    const std::string title = office::kMessageTitle;
    std::string list = "'1001'";
    while (list.size() < 70'000) list += ", '1001'";
    const std::string refused = "The text is longer than 65,536 characters, the most a query may be, and was not taken.";
    const std::string notRun = "The query is longer than 65,536 characters, the most a query may be, and was not "
                               "run.\r\rNothing was changed.";
    auto w = Open(0);
    const int64_t labels = Where("products.mdb", "SELECT * FROM [Product1] WHERE [Bar Code Labels] = 78");
    InBuilder(*w, false, [&](SQLmaker& b) {
        b.SetBoxText(1, "WHERE [Product Code] = '1001'");
        const std::string select = b.BoxText(0);
        const size_t boxes = prompts.shown().size();
        ui::SetClipboardText(" OR [Product Code] IN (" + list + ")");
        b.Text1[1]->end(false);
        prompts.ExpectBox(refused).title(title);
        b.Text1[1]->paste();
        QCoreApplication::processEvents();
        EXPECT_EQ(b.BoxText(1), "WHERE [Product Code] = '1001'");
        b.Text0->moveCursor(QTextCursor::End);
        prompts.ExpectBox(refused).title(title);
        b.Text0->paste();
        QCoreApplication::processEvents();
        EXPECT_EQ(b.BoxText(0), select);
        ASSERT_EQ(prompts.shown().size(), boxes + 2);
        EXPECT_EQ(prompts.shown().back().text, refused);

        b.SetBoxText(1, "WHERE [Product Code] IN (" + list + ")");
        prompts.ExpectBox(notRun).title(title);
        b.Command1->click();
        EXPECT_TRUE(b.isVisible());
        b.SetBoxText(1, "WHERE [Product Code] = '1001'");
        b.Command1->click();
    });
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 1);
    InBuilder(*w, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "UPDATE [Product1] SET [Bar Code Labels] = 78");
        b.SetBoxText(1, "WHERE [Product Code] IN (" + list + ")");
        prompts.ExpectBox(notRun).title(title);
        b.Command1->click();
        b.Command2->click();
    });
    EXPECT_EQ(Where("products.mdb", "SELECT * FROM [Product1] WHERE [Bar Code Labels] = 78"), labels);
}

// A typed query's bounds through the builder: past its time, past its length, past the memory its rows
// may keep, or Esc; each says so, changes nothing, and the builder stays usable for the next query.
TEST_F(Builder, ATypedQueryIsStoppedByItsTimeItsLengthOrEscAndTheBuilderGoesOn) {
    using namespace std::chrono_literals;
    std::string from = "[Product1] AS a0";
    for (int i = 1; i < 14; ++i) from += ", [Product1] AS a" + std::to_string(i);
    const std::string endless = "(SELECT COUNT(*) FROM " + from + ") > 0";
    const std::string title = office::kMessageTitle;
    auto w = Open(0);
    const int rows = w->TDBGrid1->loadedRows();
    const int64_t labels = Where("products.mdb", "SELECT * FROM [Product1] WHERE [Bar Code Labels] = 77");
    {
        TightTypedBounds time(800ms);
        InBuilder(*w, false, [&](SQLmaker& b) {
            b.SetBoxText(1, "WHERE " + endless);
            prompts.ExpectBox("The query took too long and was stopped.\r\rNothing was changed.").title(title);
            b.Command1->click();
            b.SetBoxText(0, "SELECT Space(900000000) AS s FROM [Product1]");
            b.SetBoxText(1, "");
            prompts.ExpectBox("The query made a value larger than a query may make and was stopped.\r\rNothing was "
                              "changed.")
                .title(title);
            b.Command1->click();
            EXPECT_EQ(w->TDBGrid1->loadedRows(), rows);
            // Every product with every product: more rows than 16 KB holds.
            b.SetBoxText(0, "SELECT a.[Product Code], b.[Description One] FROM [Product1] AS a, [Product1] AS b");
            prompts.ExpectBox("The query returned more rows than the window can hold and was stopped.\r\rNothing "
                              "was changed.")
                .title(title);
            b.Command1->click();
            EXPECT_EQ(w->TDBGrid1->loadedRows(), rows);
            b.SetBoxText(0, "SELECT * FROM [Product1] ");
            b.Command1->click();
        });
        InBuilder(*w, true, [&](SQLmaker& b) {
            b.SetBoxText(0, "UPDATE [Product1] SET [Bar Code Labels] = 77");
            b.SetBoxText(1, "WHERE " + endless);
            prompts.ExpectBox("The query took too long and was stopped.\r\rNothing was changed.").title(title);
            b.Command1->click();
            b.Command2->click();
        });
        EXPECT_EQ(Where("products.mdb", "SELECT * FROM [Product1] WHERE [Bar Code Labels] = 77"), labels);
    }
    TightTypedBounds time(60s);
    InBuilder(*w, false, [&](SQLmaker& b) {
        b.SetBoxText(1, "WHERE " + endless);
        {
            EscAtCheck esc;
            prompts.ExpectBox("The query was stopped.\r\rNothing was changed.").title(title);
            b.Command1->click();
        }
        EXPECT_TRUE(b.isVisible());
        b.SetBoxText(1, "WHERE [Product Code] = '1001'");
        b.Command1->click();
    });
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 1);
}

// Esc while a typed query or update runs (on a store on a server too, where the server is asked to cancel
// the statement): the message, nothing changed, and the builder runs the next query.
TEST_F(Builder, EscStopsATypedQueryOrUpdateAndTheBuilderRunsTheNext) {
    std::string from = "[Product1] AS a0";
    for (int i = 1; i < 14; ++i) from += ", [Product1] AS a" + std::to_string(i);
    const std::string endless = "WHERE (SELECT COUNT(*) FROM " + from + ") > 0";
    const std::string stopped = "The query was stopped.\r\rNothing was changed.";
    auto w = Open(0);
    const std::string others = "SELECT * FROM [Product1] WHERE [Bar Code Labels] = 77 AND [Product Code] <> '1001'";
    const int64_t labels = Where("products.mdb", others);
    // The builder (the update builder with `update`): Esc, at the statement's first check, stops the endless
    // statement, then the builder runs the same statement on product 1001.
    auto stopThenRun = [&](bool update) {
        InBuilder(*w, update, [&](SQLmaker& b) {
            if (update) b.SetBoxText(0, "UPDATE [Product1] SET [Bar Code Labels] = 77");
            b.SetBoxText(1, endless);
            {
                EscAtCheck esc;
                prompts.ExpectBox(stopped).title(office::kMessageTitle);
                b.Command1->click();
            }
            EXPECT_TRUE(b.isVisible());
            b.SetBoxText(1, "WHERE [Product Code] = '1001'");
            b.Command1->click();
        });
    };
    stopThenRun(false);
    EXPECT_EQ(w->TDBGrid1->loadedRows(), 1);
    stopThenRun(true);
    EXPECT_EQ(Where("products.mdb", others), labels);  // the stopped update changed no row
    EXPECT_EQ(Where("products.mdb", "SELECT * FROM [Product1] WHERE [Bar Code Labels] = 77 AND [Product Code] = '1001'"),
              1);
}

// An update query whose save the server did not tell about (3720; the server saved it) is kept in doubt
// across the office's end: the next OK in update mode asks the server first, tells that it was saved and
// runs nothing (what is typed now may be that one again); the OK after it runs. Never added twice unasked;
// and the office's next start finds nothing left to ask.
TEST_F(Builder, AnUpdateWhoseSaveIsNotKnownIsAskedAboutBeforeTheNextRuns) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    const std::string labels = "SELECT * FROM [Product1] WHERE [Bar Code Labels] = ? AND [Product Code] = '1001'";
    {
        db::Database d = Db("products.mdb");
        d.Execute("UPDATE [Product1] SET [Bar Code Labels] = 2 WHERE [Product Code] = '1001'");
        d.Close();
    }
    auto w = Open(0);
    InBuilder(*w, true, [&](SQLmaker& b) {
        b.SetBoxText(0, "UPDATE [Product1] SET [Bar Code Labels] = [Bar Code Labels] + 5");
        b.SetBoxText(1, "WHERE [Product Code] = '1001'");
        {
            testsupport::CommitUnasked cut(db::testing::CommitCut::AfterCommitSent,
                                           testsupport::CommitUnasked::Outside::Too);
            prompts.ExpectBox().title(office::kMessageTitle);  // SQL Error: 3720, the save not known
            b.Command1->click();
            prompts.verify();
        }
        EXPECT_NE(prompts.shown().back().text.find("3720"), std::string::npos) << prompts.shown().back().text;
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(Where("products.mdb", labels, {7}), 1);  // the server had it
        prompts.ExpectBox("The server saved the update query \"UPDATE [Product1] SET [Bar Code Labels] = [Bar Code "
                          "Labels] + 5 WHERE [Product Code] = '1001'\" when the connection to it broke. Nothing was "
                          "run now: look at the rows it changes, then run it again if it is still to be run.")
            .title(office::kMessageTitle)
            .buttons(ui::vbOKOnly);
        b.Command1->click();
        prompts.verify();
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(Where("products.mdb", labels, {7}), 1);
        b.Command1->click();  // run now, as asked
    });
    EXPECT_EQ(Where("products.mdb", labels, {12}), 1);
    EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
}

// SELECT … INTO in the Update Query: over the employee table the guard itself refuses it (it would copy
// the hashes into a table of their own); over another table the engine's refusal is told in the user's
// words, never naming a table of its own; and a column named as a server's row key is refused by name
// (on a server it would vanish from the view).
TEST_F(Builder, SelectIntoIsRefusedAndNoBoxNamesTheEnginesOwnRecords) {
    const char* const kWritten = "SQL Error:   3219 A password is stored only as typed into its box, never by a query.";
    auto e = Open(4);
    InBuilder(*e, true, [&](SQLmaker& b) {
        for (const char* into : {"SELECT * INTO [x] FROM [Employee]", "SELECT [Employee ID], [Password] INTO [x] FROM [employee]",
                                 "SELECT e.* INTO x FROM [Employee] AS e"}) {
            SCOPED_TRACE(into);
            b.SetBoxText(0, into);
            b.SetBoxText(1, "");
            prompts.ExpectBox(kWritten).title(office::kMessageTitle);
            b.Command1->click();
            ASSERT_FALSE(prompts.shown().empty());
            EXPECT_EQ(prompts.shown().back().text, kWritten);
        }
        b.Command2->click();
    });
    auto w = Open(0);
    InBuilder(*w, true, [&](SQLmaker& b) {
        for (const char* into : {"SELECT * INTO [x] FROM [Product1]", "SELECT [Product Code] INTO [x] FROM [Product1]"}) {
            SCOPED_TRACE(into);
            b.SetBoxText(0, into);
            b.SetBoxText(1, "");
            prompts.ExpectBox().title(office::kMessageTitle);
            b.Command1->click();
            ASSERT_FALSE(prompts.shown().empty());
            const std::string said = prompts.shown().back().text;
            for (const char* own : {"sqlite", "pos_", "~pos", "rowid", "rowkey", "pg_"})
                EXPECT_EQ(said.find(own), std::string::npos) << said;
        }
        b.Command2->click();
    });
    InBuilder(*w, false, [&](SQLmaker& b) {
        for (const char* name : {"~rowid", "~ROWID", "~rowkey"}) {
            const std::string select = std::string("SELECT [Product Code] AS [") + name + "] FROM [Product1]";
            ExpectRefused(b, *w, w->TDBGrid1->loadedRows(), select, "", "",
                          std::string("SQL Error:   3125 '") + name +
                              "' is a name the database keeps for its own use. Give the column another name.");
        }
        b.Command2->click();
    });
    for (const db::TableDef& t : w->GridDatabase().TableDefs()) EXPECT_NE(rt::UCase(t.name), "X");
    for (const db::TableDef& t : e->GridDatabase().TableDefs()) EXPECT_NE(rt::UCase(t.name), "X");
}

}  // namespace
