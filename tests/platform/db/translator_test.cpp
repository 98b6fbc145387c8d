// The SQL translator and the functions it calls: what the suite and its users write, the SQLite text it
// becomes, and what that text does on a small database.
#include <gtest/gtest.h>

#include <cstring>
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/sql_functions.h"
#include "platform/db/sqlite_file.h"
#include "platform/db/sql_translate.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "tests/support/server_store.h"
#include "tests/support/support.h"

namespace {

struct Case {
    const char* input;
    const char* expected;
};

// ---------------------------------------------------------------------------------------------
// Statements as the suite builds them and as users type them.

const Case kStatements[] = {
    // Look-ups and lists.
    {"SELECT * FROM [Gift] WHERE [Redeemed]=0 ORDER BY [Certificate SN]",
     "SELECT * FROM [Gift] WHERE [Redeemed] = 0 ORDER BY [Certificate SN]"},
    {"SELECT * FROM [Receipt] ORDER  BY [Transaction]", "SELECT * FROM [Receipt] ORDER BY [Transaction]"},
    {"SELECT * FROM [OpenTran] ORDER BY [Transaction Number]",
     "SELECT * FROM [OpenTran] ORDER BY [Transaction Number]"},
    {"SELECT * FROM [Customer] WHERE left([Last Name], 3) = 'SMI' ORDER BY [Last Name]",
     "SELECT * FROM [Customer] WHERE pos_left([Last Name], 3) = 'SMI' COLLATE NOCASE ORDER BY [Last Name]"},
    {"SELECT * FROM [Receive] WHERE [Customer Code] = 'O''BRIEN'",
     "SELECT * FROM [Receive] WHERE [Customer Code] = 'O''BRIEN'"},
    {"SELECT * FROM [Rent] ORDER BY [Last Name], [First Name]",
     "SELECT * FROM [Rent] ORDER BY [Last Name], [First Name]"},
    {"SELECT * FROM [receive] WHERE [Customer Code]>='A' AND [Customer Code]<='M' ORDER BY [Customer Code], "
     "[Transaction Date]",
     "SELECT * FROM [receive] WHERE [Customer Code] >= 'A' AND [Customer Code] <= 'M' ORDER BY [Customer Code], "
     "[Transaction Date]"},
    {"SELECT [Customer Code], [Last Name], [First Name], [Company] FROM [customer] ORDER BY [Company]",
     "SELECT [Customer Code], [Last Name], [First Name], [Company] FROM [customer] ORDER BY [Company]"},
    {"select [Customer Code],[Last Name],[sort code] from [Customer] WHERE [Sort Code]='VIP'",
     "SELECT [Customer Code], [Last Name], [sort code] FROM [Customer] WHERE [Sort Code] = 'VIP'"},
    {"SELECT * FROM [POSQuery] WHERE [DBTable Ref] =  5 ORDER BY [Query Name]",
     "SELECT * FROM [POSQuery] WHERE [DBTable Ref] = 5 ORDER BY [Query Name]"},
    {"SELECT * FROM [PO] WHERE [PO Number]= '1213001' AND [Quantity Ordered] > 0 ORDER BY [Open Indexed]",
     "SELECT * FROM [PO] WHERE [PO Number] = '1213001' AND [Quantity Ordered] > 0 ORDER BY [Open Indexed]"},
    // A vertical bar spliced in by character code, as the quoting helpers do.
    {"SELECT * FROM [product1] WHERE [Department]= 'A' & chr(124) & 'B' AND [Consignment Sales] > 0 "
     "ORDER BY [Product Code]",
     "SELECT * FROM [product1] WHERE [Department] = pos_concat('A', pos_chr(124), 'B') AND [Consignment Sales] > 0 "
     "ORDER BY [Product Code]"},
    // Clearing old rows with a two-digit-year date literal.
    {"DELETE from [Receipt] where [Date] <= #12/13/26#", "DELETE FROM [Receipt] WHERE [Date] <= '2026-12-13'"},
    {"DELETE from [Transaction Log] where [Transaction Date] <= #1/5/99#",
     "DELETE FROM [Transaction Log] WHERE [Transaction Date] <= '1999-01-05'"},
    {"DELETE from [Receive] where [Customer Code] = 'C1' AND [Transaction Date] <= #6/30/29#",
     "DELETE FROM [Receive] WHERE [Customer Code] = 'C1' AND [Transaction Date] <= '2029-06-30'"},
    {"DELETE from [Receive] where [Customer Code] = 'C1' AND [Transaction] = '000123'",
     "DELETE FROM [Receive] WHERE [Customer Code] = 'C1' AND [Transaction] = '000123'"},
    {"Delete From [QBImport] Where [Exported]='E' or [Exported]='e'",
     "DELETE FROM [QBImport] WHERE [Exported] = 'E' OR [Exported] = 'e'"},
    {"DELETE from [PRODUCT1]", "DELETE FROM [PRODUCT1]"},
    {"DELETE * FROM [working]", "DELETE FROM [working]"},
    {"DELETE [Receive].* FROM [Receive] WHERE [Charge] = 0", "DELETE FROM [Receive] WHERE [Charge] = 0"},
    // Updates.
    {"UPDATE [PO] SET [Derived] = [Cost Per Item] * [Quantity Ordered] Where [PO Number] = '1213001'",
     "UPDATE [PO] SET [Derived] = [Cost Per Item] * [Quantity Ordered] WHERE [PO Number] = '1213001'"},
    {"UPDATE [PRODUCT1] SET [Bar Code Labels] = 0 ", "UPDATE [PRODUCT1] SET [Bar Code Labels] = 0"},
    {"UPDATE [PO] SET [Quantity Received] = 0 Where [PO Number] = '1213001'",
     "UPDATE [PO] SET [Quantity Received] = 0 WHERE [PO Number] = '1213001'"},
    {"UPDATE [Product1] SET [Product Code] = Left([Product Code], 3) & '-' & Mid([Product Code], 4), "
     "[Description One] = UCase([Description One])",
     "UPDATE [Product1] SET [Product Code] = pos_concat(pos_left([Product Code], 3), '-', pos_mid([Product Code], 4)), "
     "[Description One] = pos_ucase([Description One])"},
    {"UPDATE [Product1] SET [Product1].[Retail Price] = [Retail Price] * 1.1, [Taxable] = Yes "
     "WHERE [Vendor Code] = \"ABC\"",
     "UPDATE [Product1] SET [Retail Price] = [Retail Price] * 1.1, [Taxable] = -1 WHERE [Vendor Code] = 'ABC'"},
    // Changes over joined tables.
    {"UPDATE [Product1] INNER JOIN [Vendors] AS v ON [Product1].[Vendor Code] = v.[Vendor Code] "
     "SET [Product1].[Cost] = v.[Cost], [Order Qty] = 0 WHERE v.[Active] = Yes",
     "UPDATE [Product1] SET [Cost] = [v].[Cost], [Order Qty] = 0 FROM [Vendors] AS [v] "
     "WHERE ([Product1].[Vendor Code] = [v].[Vendor Code]) AND ([v].[Active] = -1)"},
    {"DELETE [Receive].* FROM [Receive] INNER JOIN [Customer] ON [Receive].[Customer Code] = "
     "[Customer].[Customer Code] WHERE [Customer].[Company] IS NULL",
     "DELETE FROM [Receive] WHERE rowid IN (SELECT [Receive].rowid FROM [Receive], [Customer] "
     "WHERE ([Receive].[Customer Code] = [Customer].[Customer Code]) AND ([Customer].[Company] IS NULL))"},
    // Inserts.
    {"INSERT INTO [Receive] ([Customer Code], [Charge]) VALUES ('C1', 10.5)",
     "INSERT INTO [Receive] ([Customer Code], [Charge]) VALUES ('C1', 10.5)"},
    {"INSERT INTO [Archive] SELECT * FROM [Receive] WHERE [Transaction Date] < #1/1/2026#",
     "INSERT INTO [Archive] SELECT * FROM [Receive] WHERE [Transaction Date] < '2026-01-01'"},
    // The record form's find: "text", numbers, -1 for Yes, #date#.
    {"SELECT * FROM [Product1]  WHERE [Description One] =\"smith\" AND [Retail Price] >=5 AND [Taxable] <>-1 "
     "AND [Last Sold] =#12/13/2026# ",
     "SELECT * FROM [Product1] WHERE [Description One] = 'smith' AND [Retail Price] >= 5 AND [Taxable] <> -1 "
     "AND [Last Sold] = '2026-12-13'"},
    // Typed queries.
    {"SELECT TOP 10 * FROM [Product1] ORDER BY [Retail Price] DESC",
     "SELECT * FROM [Product1] ORDER BY [Retail Price] DESC LIMIT 10"},
    {"SELECT TOP 25 PERCENT [Product Code] FROM [Product1] ORDER BY [Product Code]",
     "SELECT [Product Code] FROM [Product1] ORDER BY [Product Code] LIMIT (SELECT (COUNT(*) * 25 + 99) / 100 "
     "FROM (SELECT [Product Code] FROM [Product1]))"},
    {"SELECT DISTINCTROW [Last Name] FROM [Customer]", "SELECT [Last Name] FROM [Customer]"},
    {"SELECT DISTINCT [Last Name] FROM Customer", "SELECT DISTINCT [Last Name] FROM [Customer]"},
    {"SELECT DISTINCTROW [Customer].* FROM [Customer] INNER JOIN [Receive] ON [Customer].[Customer Code] = "
     "[Receive].[Customer Code]",
     "SELECT DISTINCT [Customer].* FROM [Customer] INNER JOIN [Receive] ON [Customer].[Customer Code] = "
     "[Receive].[Customer Code]"},
    {"SELECT * INTO [Product Backup] FROM [Product1]", "CREATE TABLE [Product Backup] AS SELECT * FROM [Product1]"},
    {"SELECT Count(*) FROM [Gift] WHERE [Redeemed] = False;",
     "SELECT COUNT(*) FROM [Gift] WHERE [Redeemed] = 0"},
    {"SELECT [Qty] Mod 2, [Qty] \\ 3, [Qty] / 4, 2 ^ 3, 1 + 2 FROM [t]",
     "SELECT pos_mod([Qty], 2), pos_idiv([Qty], 3), pos_div([Qty], 4), pos_pow(2, 3), 1 + 2 FROM [t]"},
    {"SELECT [First Name] & \" \" & [Last Name] AS Name FROM Customer",
     "SELECT pos_concat([First Name], ' ', [Last Name]) AS [Name] FROM [Customer]"},
    {"SELECT [Qty] > 5 AS Big, Not [Taxable] FROM [t]", "SELECT -([Qty] > 5) AS [Big], -(NOT [Taxable]) FROM [t]"},
    {"SELECT IIf([Qty] > 0, 'In', 'Out'), Nz([Company], [Last Name]), Nz([Company]) FROM [t]",
     "SELECT CASE WHEN [Qty] > 0 THEN 'In' ELSE 'Out' END, IFNULL([Company], [Last Name]), IFNULL([Company], '') "
     "FROM [t]"},
    {"SELECT [Customer Code], Sum([Charge]) - Sum([Payment]) AS Balance FROM [Receive] GROUP BY [Customer Code] "
     "HAVING Sum([Charge]) > 0",
     "SELECT [Customer Code], pos_sub(SUM([Charge]), SUM([Payment])) AS [Balance] FROM [Receive] "
     "GROUP BY [Customer Code] HAVING SUM([Charge]) > 0"},
    {"SELECT First([Product Code]), Last([Product Code]), Avg([Qty]) FROM [Product1]",
     "SELECT pos_first([Product Code]), pos_last([Product Code]), AVG([Qty]) FROM [Product1]"},
    {"SELECT c.[Last Name], [Receive]![Charge] FROM [Customer] AS c INNER JOIN [Receive] ON c.[Customer Code] = "
     "[Receive].[Customer Code]",
     "SELECT [c].[Last Name], [Receive].[Charge] FROM [Customer] AS [c] INNER JOIN [Receive] ON "
     "[c].[Customer Code] = [Receive].[Customer Code]"},
    {"SELECT * FROM ([a] INNER JOIN [b] ON [a].[x] = [b].[x]) LEFT OUTER JOIN [c] ON [b].[y] = [c].[y]",
     "SELECT * FROM ([a] INNER JOIN [b] ON [a].[x] = [b].[x]) LEFT JOIN [c] ON [b].[y] = [c].[y]"},
    {"SELECT [a] FROM [x] UNION SELECT [a] FROM [y] ORDER BY [a]",
     "SELECT [a] FROM [x] UNION SELECT [a] FROM [y] ORDER BY [a]"},
    {"SELECT * FROM [Customer] ORDER BY Left$([Last Name], 1), [First Name] DESC",
     "SELECT * FROM [Customer] ORDER BY pos_left([Last Name], 1) COLLATE NOCASE, [First Name] DESC"},
    {"SELECT Left([Last Name], 1), Count(*) FROM [Customer] GROUP BY Left([Last Name], 1)",
     "SELECT pos_left([Last Name], 1), COUNT(*) FROM [Customer] GROUP BY pos_left([Last Name], 1) COLLATE NOCASE"},
    {"SELECT * FROM [Customer] WHERE [Customer Code] IN (SELECT [Customer Code] FROM [Receive] WHERE [Charge] > 100)",
     "SELECT * FROM [Customer] WHERE [Customer Code] IN (SELECT [Customer Code] FROM [Receive] WHERE [Charge] > 100)"},
    // Names as the engine reads them whatever they hold but a closing bracket; a * or t.* as an item.
    {"SELECT [Qty] AS 'it''s', [Qty] AS \"a[b \"\"c\"\"\", [Qty] AS [x'y] FROM [t]",
     "SELECT [Qty] AS [it's], [Qty] AS [a[b \"c\"], [Qty] AS [x'y] FROM [t]"},
    {"SELECT e![*], [*], t.* FROM [t] AS e, [u] AS t", "SELECT [e].*, *, [t].* FROM [t] AS [e], [u] AS [t]"},
    // A position is the number it spells.
    {"SELECT * FROM [t] ORDER BY 0000000002, 002 DESC", "SELECT * FROM [t] ORDER BY 2, 2 DESC"},
};

TEST(SqlTranslate, Statements) {
    for (const auto& c : kStatements) EXPECT_EQ(db::TranslateSql(c.input), c.expected) << c.input;
}

// ---------------------------------------------------------------------------------------------
// Criteria (FindFirst, filters) and the expression rules.

const Case kCriteria[] = {
    {"[Customer Code] = 'C''1'", "[Customer Code] = 'C''1'"},
    {"[Query Name] = 'Startup 0'", "[Query Name] = 'Startup 0'"},
    {"[Transaction] = \"000123\"", "[Transaction] = '000123'"},
    {"[Customer Code] = 'O' & chr(39) & 'Brien'", "[Customer Code] = pos_concat('O', pos_chr(39), 'Brien')"},
    {"[Vendor Code] = 'A' & chr(124) & 'B' AND [Order Qty] > 0",
     "[Vendor Code] = pos_concat('A', pos_chr(124), 'B') AND [Order Qty] > 0"},
    {"[Description One] LIKE 'wid*'", "[Description One] LIKE 'wid%'"},
    {"[Description One] LIKE 'a?c'", "[Description One] LIKE 'a_c'"},
    {"[Description One] LIKE '50%*'", "[Description One] LIKE '50\\%%' ESCAPE '\\'"},
    // A * before the pattern's end: SQLite's LIKE would try every place for it, unstoppably.
    {"[Description One] LIKE '*wid*'", "pos_like([Description One], '*wid*')"},
    {"[Description One] LIKE '*50%*'", "pos_like([Description One], '*50%*')"},
    {"[Description One] LIKE 'x[*]_'", "[Description One] LIKE 'x*\\_' ESCAPE '\\'"},
    {"[Product Code] LIKE '[a-c]#*'", "pos_like([Product Code], '[a-c]#*')"},
    {"[Product Code] NOT LIKE '[!0-9]*'", "NOT pos_like([Product Code], '[!0-9]*')"},
    {"[Product Code] LIKE [Pattern] & '*'", "pos_like([Product Code], pos_concat([Pattern], '*'))"},
    // SQLite's LIKE ignores the case of ASCII letters only.
    {"[Description One] LIKE '\xC3\x89*'", "pos_like([Description One], '\xC3\x89*')"},
    {"[Description One] LIKE 'caf\xC3\xA9'", "pos_like([Description One], 'caf\xC3\xA9')"},
    {"[Taxable] = True OR [Taxable] = No", "[Taxable] = -1 OR [Taxable] = 0"},
    {"[Last Sold] IS NULL AND [Qty] BETWEEN 1 AND 5", "[Last Sold] IS NULL AND [Qty] BETWEEN 1 AND 5"},
    {"[Dept] IN ('A', \"B\") AND [Dept] NOT IN ('C') AND [Memo] IS NOT NULL",
     "[Dept] IN ('A', 'B') AND [Dept] NOT IN ('C') AND [Memo] IS NOT NULL"},
    {"NOT [Redeemed]", "NOT [Redeemed]"},
    {"Not [a] = 1 And Not ([b] = 2 Or [c] = 3)", "NOT [a] = 1 AND NOT ([b] = 2 OR [c] = 3)"},
    {"[a] = 1 Xor [b] = 2", "(([a] = 1) <> 0) <> (([b] = 2) <> 0)"},
    {"[a] Or [b] And [c]", "[a] OR [b] AND [c]"},
    {"([a] Or [b]) And [c]", "([a] OR [b]) AND [c]"},
    {"[Customer]![Last Name] = 'X'", "[Customer].[Last Name] = 'X'"},
    {"Company = 'X' AND Qty > 0", "[Company] = 'X' AND [Qty] > 0"},
    {"[Date Due] < Date() - 30", "[Date Due] < pos_sub(pos_date(), 30)"},
    {"[Total] = [Price] * [Qty] + 1", "[Total] = pos_add([Price] * [Qty], 1)"},
    {"[x] = - -5", "[x] = -(-5)"},
    {"[x] = -2 ^ 2", "[x] = -pos_pow(2, 2)"},
    {"[x] = 'a' & 1 + 2", "[x] = pos_concat('a', 1 + 2)"},
    {"UCase([Last Name]) = 'SMITH'", "pos_ucase([Last Name]) = 'SMITH' COLLATE NOCASE"},
    {"Left([a], 1) BETWEEN 'a' AND 'c'", "pos_left([a], 1) COLLATE NOCASE BETWEEN 'a' AND 'c'"},
    {"Trim([a]) IN ('x', 'y')", "pos_trim([a]) COLLATE NOCASE IN ('x', 'y')"},
    {"Len([a]) > 3", "pos_len([a]) > 3"},
    {"IsNull([Company]) Or [Company] = ''", "[Company] IS NULL OR [Company] = ''"},
    {"Switch([a] = 1, 'one', [a] = 2, 'two') = 'one'",
     "CASE WHEN [a] = 1 THEN 'one' WHEN [a] = 2 THEN 'two' END = 'one' COLLATE NOCASE"},
    {"Choose([a], 'x', 'y') = 'y'", "CASE pos_fix([a]) WHEN 1 THEN 'x' WHEN 2 THEN 'y' END = 'y' COLLATE NOCASE"},
    {"EXISTS (SELECT * FROM [Receive] WHERE [Receive].[Customer Code] = [Customer].[Customer Code])",
     "EXISTS (SELECT * FROM [Receive] WHERE [Receive].[Customer Code] = [Customer].[Customer Code])"},
    // Parameters that the caller binds stay as written.
    {"[Customer Code] = ? AND Left([Last Name], 3) = :prefix AND [Qty] > ?2",
     "[Customer Code] = ? AND pos_left([Last Name], 3) = :prefix COLLATE NOCASE AND [Qty] > ?2"},
    // Date literals: US order, two-digit years in the 1930-2029 window, times, names, ISO.
    {"[d] = #12/13/2026 10:30 PM#", "[d] = '2026-12-13 22:30:00'"},
    {"[d] = #12-13-2026 10:30:15#", "[d] = '2026-12-13 10:30:15'"},
    {"[d] = #2026-12-13#", "[d] = '2026-12-13'"},
    {"[d] = #13-Dec-26#", "[d] = '2026-12-13'"},
    {"[d] = #Dec 13, 2026#", "[d] = '2026-12-13'"},
    {"[d] = #1/1/00#", "[d] = '2000-01-01'"},
    {"[d] = #12/31/29#", "[d] = '2029-12-31'"},
    {"[d] = #1/1/30#", "[d] = '1930-01-01'"},
    {"[d] = #13/12/2026#", "[d] = '2026-12-13'"},
    {"[t] = #10:30#", "[t] = '1899-12-30 10:30:00'"},
};

TEST(SqlTranslate, Criteria) {
    for (const auto& c : kCriteria) EXPECT_EQ(db::TranslateCriteria(c.input), c.expected) << c.input;
}

// How many values a text takes, and where its parameters land.
TEST(SqlTranslate, ParametersAreCountedAndKeepTheirPlaces) {
    struct Counted {
        const char* input;
        int parameters;
        const char* expected;  // nullptr: the criteria (no statement), expected as the input
    } cases[] = {
        {"[a] = ? AND [b] > ?", 2, nullptr},
        // A ? in quoted text (a LIKE pattern) or in a bracketed name is no parameter.
        {"[a] LIKE 'x?z' AND [b] = ?", 1, "[a] LIKE 'x_z' AND [b] = ?"},
        {"[a] LIKE \"x?\" & ? AND [Why?] = 1", 1, "pos_like([a], pos_concat('x?', ?)) AND [Why?] = 1"},
        {"[a] = 'What?'", 0, nullptr},
        // SQLite's numbering: ?N its own number, a name the next number the first time it comes.
        {"[a] = ? AND [b] = :code AND [c] = ?3 AND [d] = :code", 3, nullptr},
        {"[a] = ?2", 2, nullptr},
    };
    for (const Counted& c : cases) {
        int n = -1;
        EXPECT_EQ(db::TranslateCriteria(c.input, n), c.expected ? c.expected : c.input);
        EXPECT_EQ(n, c.parameters) << c.input;
    }
    // A statement that repeats its query (TOP n PERCENT) or moves a part (the join of an UPDATE goes after
    // its SET) numbers every parameter as the source has it.
    int n = -1;
    EXPECT_EQ(db::TranslateSql("SELECT TOP 50 PERCENT [a] FROM [t] WHERE [b] > ?", n),
              "SELECT [a] FROM [t] WHERE [b] > ?1 LIMIT (SELECT (COUNT(*) * 50 + 99) / 100 FROM "
              "(SELECT [a] FROM [t] WHERE [b] > ?1))");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(db::TranslateSql("UPDATE [t] INNER JOIN [u] ON [t].[k] = [u].[k] AND [u].[q] > ? SET [t].[a] = ? "
                               "WHERE [t].[b] = :b",
                               n),
              "UPDATE [t] SET [a] = ?2 FROM [u] WHERE ([t].[k] = [u].[k] AND [u].[q] > ?1) AND ([t].[b] = ?3)");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(db::TranslateSql("SELECT * FROM [t]", n), "SELECT * FROM [t]");
    EXPECT_EQ(n, 0);
}

// ---------------------------------------------------------------------------------------------
// The server's text: what the layer hands an engine (the translations above and its own statements),
// printed for a store on a database server.

db::ServerNames ServerScope() {
    db::ServerNames n;
    n.schema = "sales";
    n.tables = {"Customer", "Receive"};
    n.columns = {{"Customer Code", true}, {"Last Name", true}, {"Charge", false}, {"Taxable", false}};
    return n;
}

TEST(SqlTranslate, ServerText) {
    const Case cases[] = {
        // Tables with their schema and spelling, names as the definitions spell them, $n parameters.
        {"SELECT * FROM [customer] WHERE [customer code] = ? AND [last name] >= ?2",
         "SELECT * FROM \"sales\".\"Customer\" WHERE \"Customer Code\" = $1 AND \"Last Name\" >= $2 ORDER BY "
         "\"~rowid\""},
        // One table's rows come in the order they were added, as SQLite walks them; groups, aggregates,
        // distinct rows and joins keep the order they had.
        {"SELECT DISTINCT [Last Name] FROM [Customer]", "SELECT DISTINCT \"Last Name\" FROM \"sales\".\"Customer\""},
        {"SELECT COUNT(*), MAX([Charge]) FROM [Receive] WHERE [Charge] > ?",
         "SELECT COUNT(*), MAX(\"Charge\") FROM \"sales\".\"Receive\" WHERE \"Charge\" > $1"},
        // The layer's own text: a quoted schema, rowid, row values, ascending sorts with Nulls first.
        {"SELECT rowid, \"Customer Code\" FROM \"sales\".\"Customer\" WHERE (\"Customer Code\", rowid) > (?, ?) "
         "ORDER BY \"Customer Code\", rowid LIMIT 1",
         "SELECT \"~rowid\" AS \"~rowkey\", \"Customer Code\" FROM \"sales\".\"Customer\" WHERE (\"Customer Code\", "
         "\"~rowid\") > ($1, $2) ORDER BY \"Customer Code\" NULLS FIRST, \"~rowid\" LIMIT 1"},
        {"SELECT rowid AS \"~rowid\", * FROM [Customer] ORDER BY [Last Name] DESC LIMIT 1 OFFSET 2",
         "SELECT \"~rowid\" AS \"~rowkey\", * FROM \"sales\".\"Customer\" ORDER BY \"Last Name\" DESC NULLS LAST "
         "LIMIT 1 OFFSET 2"},
        {"INSERT INTO \"sales\".\"Receive\" DEFAULT VALUES", "INSERT INTO \"sales\".\"Receive\" DEFAULT VALUES"},
        {"SELECT * FROM [Receive] WHERE \"~rowid\" = ? ORDER BY [Charge] DESC NULLS FIRST OFFSET 5 FOR UPDATE",
         "SELECT * FROM \"sales\".\"Receive\" WHERE \"~rowid\" = $1 ORDER BY \"Charge\" DESC NULLS FIRST OFFSET 5 "
         "FOR UPDATE"},
        {"UPDATE \"sales\".\"Receive\" SET \"Charge\" = ? WHERE rowid = ?",
         "UPDATE \"sales\".\"Receive\" SET \"Charge\" = $1 WHERE \"~rowid\" = $2"},
        // Truth values: SQLite's -(x) as a number, a number as a condition; no COLLATE NOCASE (citext).
        {"SELECT -([Charge] > 5), -(NOT [Taxable]) FROM [Receive] WHERE [Taxable] AND pos_left([Last Name], 1) = "
         "'S' COLLATE NOCASE",
         "SELECT -(\"Charge\" > 5)::integer, -(NOT \"Taxable\" <> 0)::integer FROM \"sales\".\"Receive\" WHERE "
         "\"Taxable\" <> 0 AND pos_fn.pos_left(\"Last Name\", 1) = 'S' ORDER BY \"~rowid\""},
        // LIKE ignores case as ILIKE; SQLite's has no escape unless named; a number is compared as its text.
        {"SELECT * FROM [Customer] WHERE [Last Name] LIKE 'O%' AND [Charge] NOT LIKE '5\\%' ESCAPE '\\' "
         "AND pos_like([Last Name], '[a-c]*')",
         "SELECT * FROM \"sales\".\"Customer\" WHERE \"Last Name\" ILIKE 'O%' ESCAPE '' AND "
         "pos_fn.pos_cstr(\"Charge\") NOT ILIKE E'5\\\\%' ESCAPE E'\\\\' AND pos_fn.pos_like(\"Last Name\", '[a-c]*') "
         "ORDER BY \"~rowid\""},
        // A backslash is a character of the text however the server reads its literals; a name or a text
        // may hold any character, the marks the printer places its parameters and its clock with too.
        {"SELECT * FROM [Customer] WHERE [Last Name] = 'a\\' OR [Last Name] = '\\''' OR [Last Name] = '\x03\x01"
         "0\x02'",
         "SELECT * FROM \"sales\".\"Customer\" WHERE \"Last Name\" = E'a\\\\' OR \"Last Name\" = E'\\\\''' OR "
         "\"Last Name\" = '\x03\x01"
         "0\x02' ORDER BY \"~rowid\""},
        {"SELECT pos_now() AS [\x03], \"a\"\"\x03\" FROM [Customer]",
         "SELECT pos_fn.pos_now($1::timestamp) AS \"\x03\", \"a\"\"\x03\" FROM \"sales\".\"Customer\" ORDER BY "
         "\"~rowid\""},
        // Functions in pos_fn; concatenation of text; IFNULL; CASE; a subquery in FROM gets a name.
        {"SELECT pos_concat([Last Name], ', ', [Charge]), IFNULL([Last Name], ''), CASE WHEN [Charge] > 0 THEN 1 "
         "ELSE 0 END FROM [Receive] LIMIT (SELECT (COUNT(*) * 25 + 99) / 100 FROM (SELECT [Charge] FROM [Receive]))",
         "SELECT pos_fn.pos_concat(\"Last Name\", ', ', pos_fn.pos_cstr(\"Charge\")), COALESCE(\"Last Name\", ''), "
         "CASE WHEN \"Charge\" > 0 THEN 1 ELSE 0 END FROM \"sales\".\"Receive\" ORDER BY \"~rowid\" LIMIT (SELECT "
         "(COUNT(*) * 25 + 99) / 100 FROM (SELECT \"Charge\" FROM \"sales\".\"Receive\" ORDER BY \"~rowid\") AS "
         "\"~q1\")"},
        {"DELETE FROM [Receive] WHERE rowid IN (SELECT [Receive].rowid FROM [Receive], [Customer] WHERE "
         "([Receive].[Customer Code] = [customer].[Customer Code]))",
         "DELETE FROM \"sales\".\"Receive\" WHERE \"~rowid\" IN (SELECT \"Receive\".\"~rowid\" FROM "
         "\"sales\".\"Receive\", \"sales\".\"Customer\" WHERE \"Receive\".\"Customer Code\" = "
         "\"Customer\".\"Customer Code\")"},
    };
    for (const auto& c : cases) {
        db::ServerSql out = db::TranslateSql(c.input, db::Dialect::Postgres, ServerScope());
        EXPECT_EQ(out.text, c.expected) << c.input;
    }
    db::ServerSql update = db::TranslateSql("UPDATE [Receive] SET [Charge] = [Customer].[Charge] FROM [Customer] "
                                            "WHERE [Receive].[Customer Code] = [Customer].[Customer Code]",
                                            db::Dialect::Postgres, ServerScope());
    EXPECT_EQ(update.written, (std::vector<std::string>{"Receive"}));
    EXPECT_EQ(update.tables, (std::vector<std::string>{"Receive", "Customer"}));
    EXPECT_TRUE(update.changes);
    // A parameter tested for Null alone gives the server no type: it is tested as text.
    EXPECT_EQ(db::TranslateSql("SELECT * FROM [Receive] WHERE ? IS NULL OR ? IS NOT NULL OR [Charge] IS NULL",
                               db::Dialect::Postgres, ServerScope())
                  .text,
              "SELECT * FROM \"sales\".\"Receive\" WHERE $1::text IS NULL OR $2::text IS NOT NULL OR \"Charge\" IS "
              "NULL ORDER BY \"~rowid\"");
    // The layer's statements of no Database (copies, restores) name the schema they read or write.
    db::ServerNames unconfined;
    unconfined.confined = false;
    EXPECT_EQ(db::TranslateSql("SELECT \"Code\" FROM \"store2\".\"Kits\" ORDER BY rowid", db::Dialect::Postgres,
                               unconfined)
                  .text,
              "SELECT \"Code\" FROM \"store2\".\"Kits\" ORDER BY \"~rowid\"");
    EXPECT_EQ(db::TranslateSql("SELECT * FROM [Receive] WHERE [Charge] = ?3", db::Dialect::Postgres, ServerScope())
                  .parameters,
              3);
    // Outside the Database's tables: another table, another schema, the server's own.
    for (const char* sql : {"SELECT * FROM [product1]", "SELECT * FROM \"products\".\"Customer\"",
                            "SELECT * FROM [Customer] WHERE EXISTS (SELECT * FROM [pos_meta])",
                            "DELETE FROM [~pos_tables]", "SELECT * FROM \"pg_catalog\".\"pg_authid\""}) {
        try {
            db::TranslateSql(sql, db::Dialect::Postgres, ServerScope());
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3078) << sql;
        }
    }
}

// A sort by a table's row id names no place for Nulls where no row can lack one (the key's index then gives
// the order); where a row may have none (the side of an outer join, a subquery's rows) it keeps SQLite's.
TEST(SqlTranslate, ServerSortsByTheRowIdAsItsIndexHoldsThem) {
    const Case cases[] = {
        {"SELECT * FROM [Receive] ORDER BY rowid", "SELECT * FROM \"sales\".\"Receive\" ORDER BY \"~rowid\""},
        {"SELECT rowid FROM [Receive] WHERE rowid > ? ORDER BY rowid DESC LIMIT 1 OFFSET 8191",
         "SELECT \"~rowid\" AS \"~rowkey\" FROM \"sales\".\"Receive\" WHERE \"~rowid\" > $1 ORDER BY \"~rowid\" DESC "
         "LIMIT 1 OFFSET 8191"},
        {"SELECT r.[Charge] FROM [Receive] AS r, [Customer] AS c WHERE r.[Customer Code] = c.[Customer Code] "
         "ORDER BY c.[Last Name], r.rowid",
         "SELECT \"r\".\"Charge\" FROM \"sales\".\"Receive\" AS \"r\", \"sales\".\"Customer\" AS \"c\" WHERE "
         "\"r\".\"Customer Code\" = \"c\".\"Customer Code\" ORDER BY \"c\".\"Last Name\" NULLS FIRST, \"r\".\"~rowid\""},
        {"SELECT [Receive].[Charge] FROM [Customer] LEFT JOIN [Receive] ON [Receive].[Customer Code] = "
         "[Customer].[Customer Code] ORDER BY [Receive].rowid",
         "SELECT \"Receive\".\"Charge\" FROM \"sales\".\"Customer\" LEFT JOIN \"sales\".\"Receive\" ON "
         "\"Receive\".\"Customer Code\" = \"Customer\".\"Customer Code\" ORDER BY \"Receive\".\"~rowid\" NULLS FIRST"},
        {"SELECT * FROM (SELECT rowid AS k FROM [Receive]) ORDER BY rowid DESC", " ORDER BY \"~rowid\" DESC NULLS LAST"},
    };
    for (const auto& c : cases) {
        const std::string out = db::TranslateSql(c.input, db::Dialect::Postgres, ServerScope()).text;
        if (std::string(c.expected).rfind(" ORDER BY", 0) == 0)
            EXPECT_EQ(out.substr(out.rfind(" ORDER BY")), c.expected) << c.input;
        else
            EXPECT_EQ(out, c.expected) << c.input;
    }
}

// Every text the translator writes for SQLite is read again for the server (SELECT … INTO, a table made
// by SQL, is not for a store), and cut-off text gives an error number, never a crash.
TEST(SqlTranslate, TheServerReadsEverySqliteTextOfTheTranslator) {
    db::ServerNames open;
    open.schema = "s";
    open.confined = false;
    std::vector<std::string> texts;
    for (const auto& c : kStatements) texts.push_back(db::TranslateSql(c.input));
    for (const auto& c : kCriteria) texts.push_back("SELECT * FROM [t] WHERE " + db::TranslateCriteria(c.input));
    for (const std::string& text : texts) {
        try {
            db::TranslateSql(text, db::Dialect::Postgres, open);
        } catch (const rt::RuntimeError& e) {
            EXPECT_TRUE(e.number() == 3129 && text.rfind("CREATE TABLE", 0) == 0) << text << " -> " << e.description();
        }
        for (size_t n = 0; n < text.size(); ++n) {
            try {
                db::TranslateSql(text.substr(0, n), db::Dialect::Postgres, open);
            } catch (const rt::RuntimeError& e) {
                EXPECT_GE(e.number(), 3000) << text.substr(0, n);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// What the translator refuses, with the number the callers show.

struct Refusal {
    const char* input;
    int number;
    bool criteria = false;
};

const Refusal kRefusals[] = {
    {"", 3129},
    {"DROP TABLE [Customer]", 3129},
    {"PRAGMA writable_schema = 1", 3129},
    {"ATTACH DATABASE 'x.db' AS x", 3129},
    {"SELECT * FROM [a]; DELETE FROM [a]", 3142},
    {"SELECT * FROM [a] WHERE [x] = 'abc", 3075},
    {"SELECT * FROM [a] WHERE [x] = \"abc", 3075},
    {"SELECT * FROM [a WHERE [x] = 1", 3075},
    {"SELECT * FROM [a] WHERE [x] = #13/45/2026#", 3075},
    {"SELECT * FROM [a] WHERE [x] = #12/13/2026", 3075},
    {"SELECT * FROM [Vendors] WHERE [Vendor] = ABC Company", 3075},
    {"SELECT * FROM [a] WHERE", 3075},
    {"SELECT * FROM [a] WHERE [x] = 1 /* note */", 3075},
    {"SELECT * FROM [a] IN 'c:\\other.mdb'", 3075},
    {"SELECT * FROM [a] WHERE Left([x]) = 'a'", 3075},
    {"SELECT * FROM [a] WHERE IIf([x], 1) = 1", 3075},
    {"UPDATE [a] INNER JOIN [b] ON [a].[x] = [b].[x] SET [b].[y] = 1", 3075},
    {"UPDATE [a] LEFT JOIN [b] ON [a].[x] = [b].[x] SET [a].[y] = 1", 3075},
    {"DELETE [c].* FROM [a] INNER JOIN [b] ON [a].[x] = [b].[x]", 3075},
    {"DELETE FROM [a] AS x WHERE [x].[y] = 1", 3075},
    {"SELECT * FROM [a] WHERE load_extension('evil.so') = 1", 3085},
    {"SELECT sqlite_version()", 3085},
    {"SELECT * FROM [a] WHERE pos_left([x], 1) = 'a'", 3085},
    {"SELECT FROM ([a])", 3075},
    {"SELECT * FROM sqlite_master", 3078},
    {"SELECT * FROM [pragma_database_list]", 3078},
    {"SELECT * FROM [a] WHERE [x] IN (SELECT [name] FROM [sqlite_schema])", 3078},
    {"DELETE FROM [sqlite_sequence]", 3078},
    {"SELECT * FROM dbstat", 3078},
    {"", 3075, true},
    {"[x] = 1 [y] = 2", 3075, true},
    {"[x] = 1; DELETE FROM [a]", 3075, true},
    {"[x] LIKE", 3075, true},
    // A name that would end its brackets, or none at all.
    {"SELECT [Employee ID] AS 'a], [Password' FROM [Employee]", 3125},
    {"SELECT [Employee ID] AS \"a], [Password\" FROM [Employee]", 3125},
    {"UPDATE [Employee] SET [Level] = (SELECT [Employee].[Level] AS 'x]), [Password] = (SELECT [c].[Password] FROM "
     "[Employee] AS [c] WHERE [c].[Employee ID] = ''CASH'') WHERE [Employee ID] = ''MGR'' AND [Level] IN (SELECT "
     "[Level')",
     3125},
    {"SELECT 1 AS '' FROM [a]", 3125},
    {"SELECT `Password` FROM [Employee]", 3075},
    // A whole row (t.* or [*]) is an item of a select list and nothing else.
    {"SELECT First(e.*) AS r FROM [Employee] AS e GROUP BY [Employee ID]", 3075},
    {"SELECT e.* & '' FROM [Employee] AS e", 3075},
    {"SELECT CStr(e.*) FROM [Employee] AS e", 3075},
    {"SELECT Len(e.[*]) FROM [Employee] AS e", 3075},
    {"SELECT Count(e!*) FROM [Employee] AS e", 3075},
    {"SELECT [*] + 1 FROM [Employee]", 3075},
    {"SELECT e.* AS r FROM [Employee] AS e", 3075},
    {"SELECT [Level] FROM [Employee] AS e WHERE e.* IS NULL", 3075},
    {"SELECT [Level] FROM [Employee] AS e ORDER BY e.*", 3075},
    {"SELECT [Level] FROM [Employee] AS e GROUP BY e.*", 3075},
    {"[x] = t.*", 3075, true},
    // Two tables of one select under one name (the engines would read a t.* of it differently).
    {"SELECT a.* FROM [x] AS a, [y] AS A", 3075},
    {"SELECT * FROM [x], [X]", 3075},
    {"SELECT * FROM [x] AS y INNER JOIN [y] ON y.[k] = [x].[k]", 3075},
};

TEST(SqlTranslate, Refusals) {
    for (const auto& r : kRefusals) {
        try {
            if (r.criteria) db::TranslateCriteria(r.input);
            else db::TranslateSql(r.input);
            ADD_FAILURE() << "accepted: " << r.input;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), r.number) << r.input << " -> " << e.description();
        }
    }
    // A NUL ends the text an engine reads: none is taken, quoted or not.
    for (const std::string& sql : {std::string("SELECT 'a\0b' FROM [a]", 21), std::string("SELECT [a\0b] FROM [a]", 21)}) {
        try {
            db::TranslateSql(sql);
            ADD_FAILURE() << "accepted a NUL";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3075);
        }
    }
    try {
        db::TranslateSql("SELECT 1 AS 'a], [Password' FROM [Employee]");
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.description(), "'a], [Password' isn't a valid name. Make sure that it doesn't include invalid "
                                   "characters or punctuation and that it isn't too long.");
    }
}

// A translation is kept by its text: asked again, the same text and count come back; the same text read as
// criteria and as a statement is each read as asked; a text refused is refused again, not kept.
TEST(SqlTranslate, ATextAskedAgainGetsTheSameAnswer) {
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        int n = -1;
        EXPECT_EQ(db::TranslateSql("UPDATE [sales] SET [Current] = Switch([Record] = ?, ?) WHERE [Record] IN (?)", n),
                  "UPDATE [sales] SET [Current] = CASE WHEN [Record] = ? THEN ? END WHERE [Record] IN (?)");
        EXPECT_EQ(n, 3);
        n = -1;
        EXPECT_EQ(db::TranslateCriteria("[Record] = ?", n), "[Record] = ?");
        EXPECT_EQ(n, 1);
        // A date typed without its year is of the year the text is read in.
        rt::SetClock(rt::MakeDate(2025 + time, 12, 31, 23, 59, 0));
        EXPECT_EQ(db::TranslateCriteria("[Date] = #12/13#"),
                  time == 1 ? "[Date] = '2026-12-13'" : "[Date] = '2027-12-13'");
        rt::ResetClock();
        for (const char* refused : {"[Record] = ?", "SELECT * FROM [Vendors] WHERE [Vendor] = ABC Company"}) {
            try {
                db::TranslateSql(refused);
                ADD_FAILURE() << "accepted: " << refused;
            } catch (const rt::RuntimeError& e) {
                EXPECT_NE(e.number(), 0) << refused;
            }
        }
    }
}

TEST(SqlTranslate, SyntaxErrorNamesTheExpression) {
    try {
        db::TranslateSql("SELECT * FROM [Vendors] WHERE [Vendor] = ABC Company");
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.description(), "Syntax error (missing operator) in query expression '[Vendor] = ABC Company'.");
    }
}

// Damaged or hostile text gives an error number, never a crash: every cut-off statement, and nesting
// or chains deep enough to exhaust the stack.
TEST(SqlTranslate, DamagedTextGivesAnErrorNumber) {
    auto refusedOrTaken = [](const std::string& sql) {
        try {
            db::TranslateSql(sql);
        } catch (const rt::RuntimeError& e) {
            EXPECT_GE(e.number(), 3000) << sql;
        }
    };
    for (const auto& c : kStatements) {
        std::string s = c.input;
        for (size_t n = 0; n <= s.size(); ++n) refusedOrTaken(s.substr(0, n));
    }
    auto repeat = [](const std::string& unit, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += unit;
        return out;
    };
    for (const std::string& deep : {"SELECT " + repeat("(", 20000) + "1", "SELECT " + repeat("NOT ", 20000) + "1",
                                    "SELECT " + repeat("-", 20000) + "1",
                                    "SELECT * FROM [a] WHERE [a] = 1" + repeat(" AND [a] = 1", 20000),
                                    "SELECT 'x'" + repeat(" & 'x'", 20000)}) {
        try {
            db::TranslateSql(deep);
            ADD_FAILURE() << "accepted " << deep.substr(0, 40);
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3075);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Translated SQL run on a small store through the layer: SQLite's, or the server's (pg.…).

std::vector<db::DatabaseDef> SqlCatalogue() {
    using T = db::FieldType;
    auto f = [](const char* name, T type, int size = 0) {
        db::FieldDef d;
        d.name = name;
        d.type = type;
        d.size = size;
        return d;
    };
    db::DatabaseDef d{"sqltest.mdb", true, db::Place::DataFolder, {}};
    d.tables = {
        db::TableDef{"Customer",
                     {f("Customer Code", T::Text, 10), f("Last Name", T::Text, 30), f("First Name", T::Text, 30),
                      f("Company", T::Text, 30)},
                     {}},
        db::TableDef{"Receipt", {f("Transaction", T::Text, 12), f("Date", T::Date)}, {}},
        db::TableDef{"Product1",
                     {f("Product Code", T::Text, 20), f("Description One", T::Text, 30), f("Retail Price", T::Double),
                      f("Taxable", T::Integer), f("Qty", T::Long)},
                     {}},
        db::TableDef{"Receive", {f("Customer Code", T::Text, 10), f("Charge", T::Double), f("Payment", T::Double)}, {}},
        db::TableDef{"Product Backup", {f("Product Code", T::Text, 20), f("Qty", T::Long)}, {}},
        db::TableDef{"Typed",
                     {f("Code", T::Text, 10), f("Price", T::Currency), f("Sold", T::Date), f("Taxable", T::Boolean),
                      f("Qty", T::Integer), f("Weight", T::Double), f("Note", T::Memo)},
                     {}},
    };
    return {d};
}

class SqlFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        db::RegisterSharedDatabases(SqlCatalogue());
        if (testsupport::OnServerStore()) server_.emplace(dir_.str());
        else db::CreateStore(dir_.str());
        db_ = ws_.OpenDatabase(dir_.str() + "/sqltest.mdb");
        rt::SetClock(rt::MakeDate(2026, 12, 13, 10, 30, 0));
        for (const char* sql : {
                 "INSERT INTO [Customer] VALUES ('C1', 'Smith', 'Ann', NULL)",
                 "INSERT INTO [Customer] VALUES ('C2', 'smithers', 'Bob', 'Acme')",
                 "INSERT INTO [Customer] VALUES ('C3', 'Jones', NULL, 'Jones|Co')",
                 "INSERT INTO [Customer] VALUES ('C4', 'O''Brien', 'Pat', NULL)",
                 "INSERT INTO [Receipt] VALUES ('000001', #1/5/1999#)",
                 "INSERT INTO [Receipt] VALUES ('000002', #12/12/2026#)",
                 "INSERT INTO [Receipt] VALUES ('000003', #12/13/2026#)",
                 "INSERT INTO [Receipt] VALUES ('000004', #12/13/2026 10:00#)",
                 "INSERT INTO [Receipt] VALUES ('000005', #12/14/2026#)",
                 "INSERT INTO [Product1] VALUES ('A100', 'Widget 50% off', 9.99, -1, 5)",
                 "INSERT INTO [Product1] VALUES ('b200', 'Gadget', 12.5, 0, 0)",
                 "INSERT INTO [Product1] VALUES ('C3', 'Widget', 1, -1, 12)",
                 "INSERT INTO [Product1] VALUES ('x*1', 'Star', 2, 0, NULL)",
                 "INSERT INTO [Receive] VALUES ('C1', 10, 0)",
                 "INSERT INTO [Receive] VALUES ('C1', 0, 4)",
                 "INSERT INTO [Receive] VALUES ('C2', 5, 5)",
                 "INSERT INTO [Typed] VALUES ('T1', 1234.5, #12/13/2026 10:30#, True, 7, 2.5, 'Fresh')",
                 "INSERT INTO [Typed] VALUES ('T2', -0.25, #1/2/2026#, False, -3, 0.125, NULL)",
             })
            db_.Execute(sql, db::dbFailOnError);
    }
    void TearDown() override {
        rt::ResetClock();
        db_.Close();
    }

    // A value as the rows below show it: dates as the store's ISO text, Null as "NULL".
    static std::string Shown(const db::Variant& v) {
        if (v.IsNull()) return "NULL";
        if (v.kind() == db::VarKind::Date) return rt::ToIso(v.toDate());
        return v.toText();
    }

    // Runs `sql` (or, for criteria, the product codes they take): each row as its columns joined by "|";
    // a failure as "ERROR n".
    std::vector<std::string> Rows(const std::string& sql, bool criteriaOnly = false,
                                  const std::vector<db::Variant>& values = {}) {
        std::string text =
            criteriaOnly ? "SELECT [Product Code] FROM [Product1] WHERE " + sql + " ORDER BY [Product Code]" : sql;
        std::vector<std::string> rows;
        try {
            size_t i = text.find_first_not_of(' ');
            if (text.compare(i, 6, "SELECT") != 0 || text.find(" INTO ") != std::string::npos) {
                db_.Execute(text, values, db::dbFailOnError);
                return rows;
            }
            db::Recordset rs = db_.OpenRecordset(text, values, db::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                std::string row;
                for (int c = 0; c < rs.FieldCount(); ++c) row += (c ? "|" : "") + Shown(rs.Fields(c).Value());
                rows.push_back(row);
            }
        } catch (const rt::RuntimeError& e) {
            rows.push_back("ERROR " + std::to_string(e.number()));
        }
        return rows;
    }
    // A statement run on the test server's database of this store, outside the layer.
    void OnServer(const std::string& sql) {
        const std::string host = testsupport::ServerSetting("POS_PG_HOST", "127.0.0.1"),
                          port = testsupport::ServerSetting("POS_PG_PORT", "55474"),
                          user = testsupport::ServerSetting("POS_PG_USER", "pos");
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), user.c_str(), server_->database().c_str(), nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 0);
        ASSERT_EQ(PQstatus(c), CONNECTION_OK);
        PGresult* r = PQexec(c, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
    }
    std::string One(const std::string& expression) {
        auto rows = Rows("SELECT " + expression);
        return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
    }

    using Rowset = std::vector<std::string>;
    testsupport::TempDir dir_;
    std::optional<testsupport::ServerStore> server_;
    db::Workspace ws_;
    db::Database db_;
};

TEST_F(SqlFunctions, ComputedTextComparesIgnoreCase) {
    EXPECT_EQ(Rows("SELECT [Customer Code] FROM [Customer] WHERE left([Last Name], 3) = 'SMI' ORDER BY [Last Name]"),
              (Rowset{"C1", "C2"}));
    EXPECT_EQ(Rows("SELECT [Product Code] FROM [Product1] ORDER BY Left([Product Code], 1)"),
              (Rowset{"A100", "b200", "C3", "x*1"}));
    EXPECT_EQ(Rows("SELECT [Customer Code] FROM [Customer] WHERE [Customer Code] = 'c4' AND [Last Name] = \"o'brien\""),
              (Rowset{"C4"}));
}

TEST_F(SqlFunctions, GroupsOnComputedTextIgnoreCase) {
    EXPECT_EQ(Rows("SELECT Count(*) FROM [Customer] GROUP BY Left([Last Name], 1) ORDER BY 1"),
              (Rowset{"1", "1", "2"}));
}

TEST_F(SqlFunctions, ParametersAreBound) {
    EXPECT_EQ(Rows("SELECT [Customer Code] FROM [Customer] WHERE Left([Last Name], ?) = ? ORDER BY [Customer Code]",
                   false, {5, "SMITH"}),
              (Rowset{"C1", "C2"}));
}

TEST_F(SqlFunctions, ClearingByCutOffDate) {
    Rows("DELETE from [Receipt] where [Date] <= #12/13/26#");
    // A row later on the cut-off day itself stays, as a date-and-time compare gives.
    EXPECT_EQ(Rows("SELECT [Transaction] FROM [Receipt] ORDER BY [Date]"), (Rowset{"000004", "000005"}));
}

TEST_F(SqlFunctions, ConcatenationSkipsNullAndBarsComeByCode) {
    EXPECT_EQ(Rows("SELECT [Last Name] & ', ' & [First Name] FROM [Customer] "
                   "WHERE [Company] = 'jones' & chr(124) & 'co'"),
              (Rowset{"Jones, "}));
    EXPECT_EQ(Rows("SELECT [Customer Code] FROM [Customer] WHERE [Last Name] = 'O' & chr(39) & 'brien'"),
              (Rowset{"C4"}));
    EXPECT_EQ(One("Null & Null"), "NULL");
    EXPECT_EQ(One("'a' & 1.5 & 7 & Null"), "a1.57");
    // Longer chains than one call can take.
    std::string chain = "'x'";
    for (int i = 0; i < 300; ++i) chain += " & 'x'";
    EXPECT_EQ(One(chain), std::string(301, 'x'));
}

TEST_F(SqlFunctions, LikePatterns) {
    EXPECT_EQ(Rows("[Description One] LIKE 'widget*'", true), (Rowset{"A100", "C3"}));
    EXPECT_EQ(Rows("[Description One] LIKE '*50%*'", true), (Rowset{"A100"}));
    EXPECT_EQ(Rows("[Description One] LIKE '*5_%*'", true), (Rowset{}));
    EXPECT_EQ(Rows("[Product Code] LIKE '[a-b]###'", true), (Rowset{"A100", "b200"}));
    EXPECT_EQ(Rows("[Product Code] LIKE '[!a-b]*'", true), (Rowset{"C3", "x*1"}));
    EXPECT_EQ(Rows("[Product Code] LIKE 'X[*]#'", true), (Rowset{"x*1"}));
    EXPECT_EQ(Rows("[Product Code] NOT LIKE '?#*'", true), (Rowset{"x*1"}));
    EXPECT_EQ(Rows("[Product Code] LIKE 'c' & '*'", true), (Rowset{"C3"}));
    // The runs between the *s: the first at the start and the last at the end unless a * stands there,
    // those between at their first place after the one before, never overlapping.
    struct Case {
        std::string text;
        std::string pattern;
        bool match;
    };
    const Case cases[] = {
        {"abc", "abc", true},          {"abc", "ab", false},           {"ABC", "a*", true},
        {"abc", "*c", true},           {"abc", "*b", false},           {"abc", "a*c", true},
        {"ac", "a*c", true},           {"aba", "ab*ba", false},        {"abba", "ab*ba", true},
        {"xaaab", "*aab", true},       {"aaaa", "*a*a*a*a*", true},    {"aaa", "*a*a*a*a*", false},
        {"a1b", "a#b", true},          {"aXb", "a#b", false},          {"bcd", "[a-c]?d", true},
        {"abc", "[!a]*", false},       {"a*c", "a[*]c", true},         {"abc", "*", true},
        {"", "*", true},               {"x", "", false},               {"xxabcxxabd", "*ab?*abd", true},
        {"xxabcxxabd", "*ab?*abc", false}, {"crème brûlée", "*BRÛ*", true}, {"naïve", "na?ve", true},
        {"a-b", "*[x-]*", true},       {"q1z9", "*#*#", true},         {"q1z9", "*#*#?", false},
        // Each shape the matcher reads apart: no run at all, the first run alone or with the last, a run
        // between *s searched only before the last run (by its bytes, or by characters), and the last run
        // read back from the end over characters of more than one byte.
        {"", "**", true},              {"", "", true},                 {"a", "ab*", false},
        {"abxcd", "ab*x*cd", true},    {"abcd", "ab*c*cd", false},     {"xab", "*ab*b", false},
        {"xabb", "*ab*b", true},       {"xab", "*a?*b", false},        {"xaXb", "*a?*b", true},
        {"crème brûlée", "*BRÛLÉE", true}, {"crème brûlée", "*BRÛLE", false}, {"xyz", "*[x-z]", true},
        // A class is read as written and takes a character in either case; a letter outside one matches
        // either case, wherever the pattern's * stands and whatever the letter.
        {"_", "[0-z]", true},          {"^", "[A-z]", true},           {"a", "[_-a]", true},
        {"B", "[a-c]", true},          {"b", "[!A-C]", false},         {"xYz", "*[x-z][!a-x]*", true},
        {"\xC3\xA9", "[\xC3\xA0-\xC3\xBF]", true}, {"\xC3\x89", "[\xC3\xA0-\xC3\xBF]", true},
        {"\xC3\xA9" "cole", "\xC3\x89*", true}, {"\xC3\x89" "COLE", "\xC3\xA9" "c*", true},
        {"\xC3\xA9" "cole", "*\xC3\x89" "C*", true}, {"\xC5\xA1" "a", "\xC5\xA0?", true},
        // An empty class holds no character: [] matches none, [!] any one.
        {"a", "a[!]", false},          {"ab", "a[!]", true},           {"a", "a[]", false},
        {"ab", "a[]b", false},         {"ab", "*[]*", false},
        // Runs of single characters longer than a machine word, at their first place.
        {std::string(200, 'A') + "BC", "*" + std::string(130, '?') + "BC*", true},
        {std::string(100, 'A') + "B", "*[A]" + std::string(70, 'A') + "B*", true},
        {std::string(60, 'A') + "B", "*[A]" + std::string(70, 'A') + "B*", false},
        {"x" + std::string(70, '7') + "y" + std::string(70, '7') + "z", "*y" + std::string(70, '#') + "z", true},
        {"x" + std::string(70, '7') + "y" + std::string(69, '7') + "z", "*y" + std::string(70, '#') + "*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(One("IIf('" + c.text + "' LIKE '" + c.pattern + "', 'y', 'n')"), c.match ? "y" : "n")
            << c.text << " LIKE " << c.pattern;
    // Bytes that are no UTF-8 (a store's text of another code page): a byte from 0xC0 up begins a character
    // that takes the 0x80 to 0xBF bytes after it, any other byte is one of its own, for SQLite's LIKE and
    // the layer's alike. (A server takes only UTF-8.)
    if (server_) return;
    const Case bytes[] = {
        {"\xC9" "CLAIR", "?CLAIR", true}, {"\xC9" "CLAIR", "*?CLAIR", true}, {"\xC3" "A", "?", false},
        {"\xC3" "A", "??", true},          {"\xC3" "A", "*??", true},         {"\xC3" "A", "*A*", true},
        {"A\x89", "??", true},             {"A\x89", "*??", true},            {"\xC3\xA9\xA9", "?", true},
        {"\xC3\xA9\xA9" "x", "*?X", true}, {"\xC9" "CLAIR", "\xC3\x89" "*", false},
    };
    for (const Case& c : bytes)
        EXPECT_EQ(One("IIf('" + c.text + "' LIKE '" + c.pattern + "', 'y', 'n')"), c.match ? "y" : "n")
            << c.text << " LIKE " << c.pattern;
}

TEST_F(SqlFunctions, TopAndPercent) {
    EXPECT_EQ(Rows("SELECT TOP 2 [Product Code] FROM [Product1] ORDER BY [Retail Price] DESC"),
              (Rowset{"b200", "A100"}));
    // 26 percent of four rows is 1.04 rows: rounded up to two.
    EXPECT_EQ(Rows("SELECT TOP 26 PERCENT [Product Code] FROM [Product1] ORDER BY [Product Code]"),
              (Rowset{"A100", "b200"}));
    EXPECT_EQ(Rows("SELECT TOP 12.5 PERCENT [Product Code] FROM [Product1] ORDER BY [Product Code] DESC"),
              (Rowset{"x*1"}));
}

TEST_F(SqlFunctions, SelectIntoAndDeleteStar) {
    // A store makes no tables by SQL: the rows go into a table it has.
    Rows("INSERT INTO [Product Backup] SELECT [Product Code], [Qty] FROM [Product1] WHERE [Taxable] = Yes");
    EXPECT_EQ(Rows("SELECT [Product Code], [Qty] FROM [Product Backup] ORDER BY [Qty]"), (Rowset{"A100|5", "C3|12"}));
    Rows("DELETE [Product Backup].* FROM [Product Backup] WHERE [Qty] > 10");
    Rows("DELETE * FROM [Customer]");
    EXPECT_EQ(Rows("SELECT Count(*) FROM [Product Backup]"), (Rowset{"1"}));
    EXPECT_EQ(Rows("SELECT Count(*) FROM [Customer]"), (Rowset{"0"}));
}

TEST_F(SqlFunctions, TruthValuesAreMinusOne) {
    EXPECT_EQ(Rows("SELECT [Product Code], [Taxable] = True, Not [Taxable], [Qty] > 6 FROM [Product1] "
                   "WHERE [Taxable] = Yes ORDER BY [Product Code]"),
              (Rowset{"A100|-1|0|0", "C3|-1|0|-1"}));
    EXPECT_EQ(Rows("SELECT [Product Code] FROM [Product1] WHERE [Taxable] = -1 Xor [Qty] > 10"), (Rowset{"A100"}));
    EXPECT_EQ(Rows("SELECT [Product Code] FROM [Product1] WHERE Not [Taxable] AND [Qty] IS NOT NULL"),
              (Rowset{"b200"}));
}

TEST_F(SqlFunctions, Arithmetic) {
    EXPECT_EQ(One("7 / 2, 7 \\ 2, 7 Mod 3, -7 Mod 3, 2 ^ 10, 5.5 \\ 1, 6.5 Mod 4, 1 + 2 * 3, 'a' + 'b', '2' + 3"),
              "3.5|3|1|-1|1024|6|2|7|ab|5");
    EXPECT_EQ(Rows("SELECT [Customer Code], Sum([Charge]) - Sum([Payment]) FROM [Receive] GROUP BY [Customer Code]"),
              (Rowset{"C1|6", "C2|0"}));
    Rows("UPDATE [Product1] SET [Retail Price] = CCur([Retail Price] * 1.1) WHERE [Product Code] = 'a100'");
    EXPECT_EQ(Rows("SELECT [Retail Price] FROM [Product1] WHERE [Product Code] = 'A100'"), (Rowset{"10.989"}));
}

TEST_F(SqlFunctions, DatesFromTheClock) {
    EXPECT_EQ(One("Date(), Now(), Date() - 30, Date() + 1, #12/13/2026# - #12/1/2026#, Year(#12/13/26#)"),
              "2026-12-13|2026-12-13 10:30:00|2026-11-13|2026-12-14|12|2026");
    EXPECT_EQ(Rows("SELECT [Transaction] FROM [Receipt] WHERE [Date] >= Date() - 1 AND [Date] < Date() + 1 "
                   "ORDER BY [Transaction]"),
              (Rowset{"000002", "000003", "000004"}));
    EXPECT_EQ(Rows("SELECT [Transaction] FROM [Receipt] WHERE DateValue([Date]) = Date()"),
              (Rowset{"000003", "000004"}));
}

TEST_F(SqlFunctions, DatesAndPercentsBeyondTheirRangeAreErrors) {
    for (const char* expression : {"Date() + 3000000", "Date() - 3000000", "3000000 + Date()", "#12/31/9999# + 1",
                                   "#1/1/100# - 1"})
        EXPECT_EQ(One(expression), "ERROR 5") << expression;
    EXPECT_EQ(One("#12/30/9999# + 1, Date() + 1"), "9999-12-31|2026-12-14");
    for (const char* sql : {"SELECT TOP 12.50000000000000000001 PERCENT [Product Code] FROM [Product1]",
                            "SELECT TOP 1.0000000000000000000000000000001 PERCENT [Product Code] FROM [Product1]"}) {
        EXPECT_EQ(Rows(sql), (Rowset{"ERROR " + std::to_string(rt::err::kOverflow)})) << sql;
    }
    // Zeros past the last digit of a percent are no digits.
    EXPECT_EQ(Rows("SELECT TOP 12.5000000000000000000000 PERCENT [Product Code] FROM [Product1] ORDER BY "
                   "[Product Code] DESC"),
              (Rowset{"x*1"}));
}

TEST_F(SqlFunctions, JoinsUnionsAndAggregates) {
    EXPECT_EQ(Rows("SELECT c.[Last Name], Sum(r.[Charge]) AS Charged FROM ([Customer] AS c INNER JOIN [Receive] r "
                   "ON c.[Customer Code] = r.[Customer Code]) GROUP BY c.[Last Name] ORDER BY c.[Last Name]"),
              (Rowset{"Smith|10", "smithers|5"}));
    EXPECT_EQ(Rows("SELECT DISTINCTROW [Customer].* FROM [Customer] INNER JOIN [Receive] ON [Customer].[Customer Code] "
                   "= [Receive].[Customer Code] ORDER BY [Customer].[Customer Code]"),
              (Rowset{"C1|Smith|Ann|NULL", "C2|smithers|Bob|Acme"}));
    EXPECT_EQ(Rows("SELECT [Customer Code] FROM [Customer] WHERE [Customer Code] NOT IN (SELECT [Customer Code] "
                   "FROM [Receive]) UNION SELECT 'Z' ORDER BY 1"),
              (Rowset{"C3", "C4", "Z"}));
    EXPECT_EQ(Rows("SELECT First([Product Code]), Last([Product Code]), Sum([Qty]), Count([Qty]), Count(*), "
                   "Max([Description One]) FROM [Product1]"),
              (Rowset{"A100|x*1|17|3|4|Widget 50% off"}));
    EXPECT_EQ(One("IIf(1 > 2, 'a', 'b'), Nz(Null, 'z'), Nz(Null), IsNull(Null), Switch(1 = 2, 'a', 2 = 2, 'b'), "
                  "Choose(2.7, 'a', 'b', 'c')"),
              "b|z||-1|b|b");
}

TEST_F(SqlFunctions, ChangesOverJoinedTables) {
    Rows("UPDATE [Receive] AS r INNER JOIN [Customer] AS c ON r.[Customer Code] = c.[Customer Code] "
         "SET r.[Payment] = r.[Charge] * 2 WHERE c.[Company] = 'ACME'");
    EXPECT_EQ(Rows("SELECT [Customer Code], [Payment] FROM [Receive] ORDER BY [Customer Code], [Charge]"),
              (Rowset{"C1|4", "C1|0", "C2|10"}));
    Rows("DELETE [Receive].* FROM ([Receive] INNER JOIN [Customer] ON [Receive].[Customer Code] = "
         "[Customer].[Customer Code]) WHERE [Customer].[First Name] = 'ann' AND [Charge] > 0");
    EXPECT_EQ(Rows("SELECT [Customer Code], [Charge] FROM [Receive] ORDER BY [Customer Code]"),
              (Rowset{"C1|0", "C2|5"}));
}

TEST_F(SqlFunctions, WrittenTextKeepsItsQuotes) {
    Rows("UPDATE [Customer] SET [Company] = \"O'Neil \"\"Co\"\"\" WHERE [Customer Code] = 'C1'");
    EXPECT_EQ(Rows("SELECT [Company] FROM [Customer] WHERE [Customer Code] = 'C1'"), (Rowset{"O'Neil \"Co\""}));
}

// A text and a name come back as written whatever they hold: quotes of either kind, a backslash (also on a
// server that reads one in a literal as an escape), brackets but a closing one, the characters the layer
// marks its parameters and its clock with, and text that reads as SQL.
TEST_F(SqlFunctions, ATextOrANameComesBackAsWrittenWhateverItHolds) {
    db::Workspace other;
    db::Database d = db_;
    if (server_) {
        OnServer("ALTER DATABASE \"" + server_->database() + "\" SET standard_conforming_strings = off");
        d = other.OpenDatabase(dir_.str() + "/sqltest.mdb");
    }
    const std::string texts[] = {"a\\", "\\'", "''", "\"", "$1", "?", ":x", "\x03", "\x01" "0\x02", "\x04", "%_*[",
                                 "]", "'); DELETE FROM [Customer]; --", "\\'); DELETE FROM [Customer]; --"};
    const std::string names[] = {"a\"b", "a[b", "a'b", "\x03", "$1", "?", "a\\b", "x\"\"y", "\\", "\x01" "0\x02"};
    const auto quoted = [](const std::string& s) {
        std::string out = "'";
        for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    };
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::string& text = texts[i];
        const std::string& name = names[i % std::size(names)];
        SCOPED_TRACE(text + " AS " + name);
        db::Recordset rs = d.OpenRecordset("SELECT " + quoted(text) + " AS " + quoted(name) +
                                               ", Now() AS t FROM [Customer] WHERE [Last Name] <> " + quoted(text) +
                                               " ORDER BY [Customer Code]",
                                           db::dbOpenSnapshot);
        ASSERT_EQ(rs.FieldCount(), 2);
        EXPECT_EQ(rs.Fields(0).Name(), name);
        EXPECT_EQ(rs.Fields(0).Value().toText(), text);
        EXPECT_EQ(rs.RecordCount(), 4);
    }
    if (server_) d.Close();
}

// ---------------------------------------------------------------------------------------------
// The registered functions, through the translator.

const Case kFunctions[] = {
    {"Left('abcdef', 2)", "ab"},
    {"Right('abcdef', 2)", "ef"},
    {"Mid('abcdef', 2, 3)", "bcd"},
    {"Mid('abcdef', 3)", "cdef"},
    {"Mid('abc', 5)", ""},
    {"Left(12345, 2)", "12"},
    {"Len('h\xC3\xA9llo')", "5"},
    {"Len(Null)", "NULL"},
    {"UCase('\xC3\xA9""a')", "\xC3\x89""A"},
    {"LCase('\xC3\x80""B')", "\xC3\xA0""b"},
    {"Trim('  x  ') & '|' & LTrim('  x ') & '|' & RTrim(' x  ')", "x|x |"
                                                                   " x"},
    {"Val('12.5abc')", "12.5"},
    {"Val(' 1 2')", "12"},
    {"Val('abc')", "0"},
    {"Str(5)", " 5"},
    {"Str(-2.5)", "-2.5"},
    {"Chr(233)", "\xC3\xA9"},
    {"Chr(128)", "\xE2\x82\xAC"},
    {"Asc('\xC3\xA9')", "233"},
    {"InStr('Hello', 'L')", "3"},
    {"InStr(4, 'Hello', 'l')", "4"},
    {"InStr('Hello', 'z')", "0"},
    {"Replace('a-b-c', '-', '+')", "a+b+c"},
    {"Space(3) & '|'", "   |"},
    {"String(3, 'xy')", "xxx"},
    {"StrComp('abc', 'ABC'), StrComp('abc', 'ABC', 0), StrComp('a', 'b')", "0|1|-1"},
    {"StrReverse('abc')", "cba"},
    {"Format(1234.5, '#,##0.00')", "1,234.50"},
    {"Format(0, '#########.00')", ".00"},
    {"Format(#12/13/2026#, 'mm-dd-yyyy')", "12-13-2026"},
    {"Format(7.25)", "7.25"},
    {"FormatNumber(1234.567), FormatCurrency(-1234.5), FormatPercent(0.125, 1), FormatNumber(2, 0)",
     "1,234.57|($1,234.50)|12.5%|2"},
    {"MonthName(12), MonthName(2, True), WeekdayName(1), WeekdayName(1, True, 2)", "December|Feb|Sunday|Mon"},
    {"Hex(255), Hex(-1), Oct(8)", "FF|FFFF|10"},
    {"CCur(1.23456), CCur(2.00005), CCur('3.5')", "1.2346|2|3.5"},
    {"CLng(2.5), CLng(3.5), CInt(-2.5), CByte(255.4)", "2|4|-2|255"},
    {"Int(-2.5), Fix(-2.5), Int(7), Abs(-3), Sgn(-0.5), Sqr(16)", "-3|-2|7|3|-1|4"},
    {"Round(2.5), Round(3.5), Round(2.675, 2), Round(-1.005, 2), Round(1.23456, 3)", "2|4|2.68|-1|1.235"},
    // Halves to the even neighbour on the value's 15 digits, either sign; no places rounds to whole units.
    {"Round(-2.5), Round(-3.5), Round(0.5), Round(1.5), Round(2.345, 2), Round(-2.345, 2), Round(12345.675, 2)",
     "-2|-4|0|2|2.34|-2.34|12345.68"},
    {"Round(1.005, 2), Round(0.125, 2), Round(-0.375, 2), Round(2.5, Null), Round(Null, 30), Round(Null)",
     "1|0.12|-0.38|2|NULL|NULL"},
    {"CDbl('1.5'), CStr(7.0), CStr(0.1 + 0.2), CBool('True'), CBool(0), CBool(5)", "1.5|7|0.3|-1|0|-1"},
    {"IsNumeric('12'), IsNumeric('x'), IsNumeric(Null), IsDate('12/13/2026'), IsDate('x')", "-1|0|0|-1|0"},
    {"Year(#12/13/2026#), Month(#12/13/2026#), Day(#12/13/2026#)", "2026|12|13"},
    {"Hour(#10:30:15 PM#), Minute(#10:30:15 PM#), Second(#10:30:15 PM#)", "22|30|15"},
    {"Weekday(#12/13/2026#), Weekday(#12/13/2026#, 2)", "1|7"},
    {"DateSerial(2026, 13, 1), TimeSerial(10, 30, 0)", "2027-01-01|1899-12-30 10:30:00"},
    {"DateValue('12/13/2026 10:30 PM'), TimeValue('12/13/2026 10:30 PM')", "2026-12-13|1899-12-30 22:30:00"},
    {"DateValue('2026-12-13 22:30:00'), CDate('12/13/26')", "2026-12-13|2026-12-13"},
    {"DateAdd('m', 1, #1/31/2026#), DateAdd('d', -1, '2026-03-01')", "2026-02-28|2026-02-28"},
    {"DateDiff('d', #12/1/2026#, #12/13/2026#), DateDiff('yyyy', #12/31/2025#, #1/1/2026#)", "12|1"},
    {"DatePart('q', #12/13/2026#), DatePart('y', #2/1/2026#), DatePart('w', #12/13/2026#)", "4|32|1"},
};

TEST_F(SqlFunctions, Functions) {
    for (const auto& c : kFunctions) EXPECT_EQ(One(c.input), c.expected) << c.input;
}

TEST_F(SqlFunctions, FunctionFailuresCarryTheirNumbers) {
    const struct {
        const char* expression;
        int number;
    } cases[] = {
        {"Chr(300)", 5},        {"Mid('abc', 0)", 5}, {"1 / 0", 11},         {"5 Mod 0", 11},
        {"CLng('abc')", 13},    {"'abc' - 1", 13},    {"CInt(40000)", 6},    {"Year('not a date')", 13},
        {"Left('abc', -1)", 5}, {"Asc('')", 5},       {"'x' LIKE '[z-a]'", 5}, {"Left('abc', Null)", 94},
        {"Round(7, 30)", 5},    {"Round(2.5, -1)", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.expression), "ERROR " + std::to_string(c.number)) << c.expression;
}

// The functions over columns of every type: the server takes each type in each place the dialect takes
// any value, and gives what SQLite gives.
TEST_F(SqlFunctions, FunctionsOverColumnsOfEveryType) {
    const Case cases[] = {
        {"Left([Price], 3), Len([Qty]), UCase([Sold]), Mid([Weight], 2)", "123|1|2026-12-13 10:30:00|.5"},
        {"[Code] & [Price] & [Sold] & [Taxable] & [Note]", "T11234.52026-12-13 10:30:00-1Fresh"},
        {"Year([Sold]), Month([Sold]), Hour([Sold]), Weekday([Sold]), DateValue([Sold])", "2026|12|10|1|2026-12-13"},
        {"DateAdd('d', [Qty], [Sold]), DateDiff('d', [Sold], #12/31/2026#), DatePart('q', [Sold])",
         "2026-12-20 10:30:00|18|4"},
        {"[Sold] + [Qty], [Sold] - 1, [Price] + [Qty], [Price] * 2, [Weight] / 2", "2026-12-20 10:30:00|2026-12-12 10:30:00|1241.5|2469|1.25"},
        {"Format([Price], '#,##0.00'), Format([Sold], 'mm/dd/yyyy'), Str([Qty]), CStr([Weight])",
         "1,234.50|12/13/2026| 7|2.5"},
        {"CCur([Weight]), CLng([Price]), Int([Price]), Round([Price], 0), Abs([Qty]), Sgn([Qty])",
         "2.5|1234|1234|1234|7|1"},
        {"IsNumeric([Price]), IsNumeric([Code]), IsDate([Sold]), IsNull([Note]), Nz([Note], 'none')",
         "-1|0|-1|0|Fresh"},
        {"IIf([Taxable], 'tax', 'free'), Not [Taxable], [Taxable] = True, Val([Price] & '9')", "tax|0|-1|1234.59"},
        {"InStr([Note], 'ES'), Replace([Note], 'e', 'E'), Trim(' ' & [Code] & ' '), StrComp([Code], 't1')",
         "3|FrEsh|T1|0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(std::string("SELECT ") + c.input + " FROM [Typed] WHERE [Code] = 'T1'"),
                  (Rowset{c.expected}))
            << c.input;
    EXPECT_EQ(Rows("SELECT [Code] FROM [Typed] WHERE [Taxable] ORDER BY [Code]"), (Rowset{"T1"}));
    EXPECT_EQ(Rows("SELECT [Code] FROM [Typed] WHERE Not [Taxable] AND [Price] < 0 AND [Sold] < Date()"),
              (Rowset{"T2"}));
    EXPECT_EQ(Rows("SELECT [Code] FROM [Typed] WHERE [Price] LIKE '1*' OR [Sold] LIKE '2026-01*' ORDER BY [Code]"),
              (Rowset{"T1", "T2"}));
    EXPECT_EQ(Rows("SELECT Sum([Price]), Min([Sold]), Max([Code]), First([Note]), Last([Note]) FROM [Typed]"),
              (Rowset{"1234.25|2026-01-02|T2|Fresh|NULL"}));
}

// A store whose functions on the server are older than the layer's is refused when opened, and says
// what to run; laid afresh, it opens.
TEST_F(SqlFunctions, OlderServerFunctionsAreRefused) {
    if (!server_) GTEST_SKIP() << "a store on a database server only";
    db_.Close();
    OnServer("UPDATE pos_meta.functions SET version = 0");
    db::Workspace other;
    try {
        other.OpenDatabase(dir_.str() + "/sqltest.mdb");
        ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3049);
        EXPECT_NE(e.description().find("run makestore --upgrade"), std::string::npos) << e.description();
    }
    // Laid afresh, they open again and work.
    db::UpgradeStoreFunctions(dir_.str());
    db::Database again = other.OpenDatabase(dir_.str() + "/sqltest.mdb");
    EXPECT_EQ(again.OpenRecordset("SELECT Left([Last Name], 3) FROM [Customer] WHERE [Customer Code] = 'C4'")
                  .Fields(0)
                  .Value()
                  .toText(),
              "O'B");
    again.Close();
    // A store in a file has no functions to lay.
    testsupport::TempDir plain;
    db::CreateStore(plain.str());
    try {
        db::UpgradeStoreFunctions(plain.str());
        ADD_FAILURE() << "upgraded a store in a file";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3049);
    }
}

// How a statement uses one column, from its parse: whatever the spelling, only a bare item of the
// outermost select list counts as shown; everything else is a use, and SET or an INSERT's list a write.
TEST(SqlTranslate, AColumnsUseIsReadFromTheParseNotTheSpelling) {
    const struct {
        const char* sql;
        int shown, otherwise;
        bool written;
    } cases[] = {
        {"SELECT [Employee ID], [Password] FROM [Employee]", 1, 0, false},
        {"SELECT e.PASSWORD, Employee!password FROM Employee AS e", 2, 0, false},
        {"SELECT * FROM [Employee] WHERE [Level] > 1", 1, 0, false},
        {"SELECT 'Password' AS x, \"[Password]\" FROM [Employee]", 0, 0, false},
        {"SELECT [Password] AS P FROM [Employee]", 0, 1, false},
        {"SELECT Mid([Password],1,200) AS X FROM [Employee]", 0, 1, false},
        {"SELECT [Password] & '' FROM [Employee]", 0, 1, false},
        {"SELECT ([Password]) FROM [Employee] WHERE [Password] LIKE 'a*'", 1, 1, false},
        {"SELECT [Employee ID] FROM [Employee] ORDER BY [pAsSwOrD] DESC", 0, 1, false},
        {"SELECT [Employee ID] FROM [Employee] GROUP BY [Employee ID], Password", 0, 1, false},
        {"SELECT x FROM (SELECT [Password] AS x FROM [Employee])", 0, 1, false},
        {"SELECT a FROM [Employee] UNION SELECT [Password] FROM [Employee]", 0, 1, false},
        {"SELECT [Employee ID] FROM [Employee] WHERE EXISTS (SELECT [Password] FROM [Employee])", 0, 1, false},
        {"SELECT [Employee ID], (SELECT MAX(Password) FROM Employee) FROM [Employee]", 0, 1, false},
        {"UPDATE [Employee] SET Password\t= 'x'", 0, 0, true},
        {"UPDATE [Employee] SET Password\r\n= 'x'", 0, 0, true},
        {"UPDATE [Employee] AS e SET e.[PASSWORD] = 'x'", 0, 0, true},
        {"UPDATE [Employee] SET [Level] = 1 WHERE [Password] = 'x'", 0, 1, false},
        {"UPDATE [Employee] SET [Level] = Len([Password])", 0, 1, false},
        {"INSERT INTO [Employee] ([Employee ID], [password]) VALUES ('A', 'x')", 0, 0, true},
        {"INSERT INTO [Employee] VALUES ('A', 'x')", 0, 0, true},
        {"INSERT INTO [Employee] ([Employee ID]) SELECT [Password] FROM [Employee]", 0, 1, false},
        {"DELETE FROM [Employee] WHERE [Password] = ''", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const db::ColumnUse u = db::FindColumnUse(c.sql, "Employee", "Password");
        EXPECT_EQ(u.shown, c.shown);
        EXPECT_EQ(u.otherwise, c.otherwise);
        EXPECT_EQ(u.written, c.written);
    }
    EXPECT_THROW(db::FindColumnUse("SELECT [Password] FROM WHERE", "Employee", "Password"), rt::RuntimeError);
}

// A * or t.* over the table is a use of every column it brings: in the outermost select of one part the
// column arrives under its own name (shown, at the position the table's columns give it); anywhere else,
// in a part of a UNION, a subquery or a sort by its position, it is a use.
TEST(SqlTranslate, AStarOverTheTableUsesEveryColumnItBrings) {
    const db::TableColumns tables = {{"employee", {"Employee ID", "Password", "Level"}}, {"Other", {"A", "B"}}};
    const struct {
        const char* sql;
        int shown, otherwise;
        std::vector<int> at;
    } cases[] = {
        {"SELECT * FROM [Employee]", 1, 0, {1}},
        {"SELECT [Level], e.*, [Password] FROM [Employee] AS e", 2, 0, {2, 4}},
        {"SELECT o.*, e.* FROM [Other] AS o, [Employee] AS e", 1, 0, {3}},
        {"SELECT o.* FROM [Other] AS o, [Employee] AS e", 0, 0, {}},
        {"SELECT [Employee].[*] FROM [Employee]", 1, 0, {1}},
        {"SELECT a.*, b.* FROM [Employee] AS a INNER JOIN [Employee] AS b ON a.[Level] = b.[Level]", 2, 0, {1, 4}},
        {"SELECT * FROM (SELECT [Level] FROM [Employee]) AS s, [Employee]", 1, 0, {2}},
        {"SELECT * FROM [Employee] ORDER BY 1, 3 DESC", 1, 0, {1}},
        {"SELECT * FROM [Employee] ORDER BY 2", 1, 1, {1}},
        {"SELECT [Password], [Level] FROM [Employee] GROUP BY 2, 1", 1, 1, {0}},
        {"SELECT * FROM [Employee] UNION ALL SELECT * FROM [Employee]", 0, 2, {}},
        {"SELECT [Password] FROM [Employee] UNION SELECT [Level] FROM [Employee]", 0, 1, {}},
        {"SELECT c2 FROM (SELECT 1 AS c1, 2 AS c2, 3 AS c3 FROM [Other] UNION ALL SELECT * FROM [Employee])", 0, 1, {}},
        {"SELECT [A] FROM [Other] WHERE [A] IN (SELECT x.[Level] FROM (SELECT * FROM [Employee]) AS x)", 0, 1, {}},
        {"SELECT [A] FROM [Other] WHERE EXISTS (SELECT * FROM [Employee] AS x WHERE x.[Level] = 1)", 0, 0, {}},
        {"SELECT [A] FROM [Other] WHERE EXISTS (SELECT * FROM [Employee] UNION SELECT * FROM [Employee])", 0, 2, {}},
        {"SELECT (SELECT TOP 1 e.* FROM [Employee] AS e) FROM [Other]", 0, 1, {}},
        {"UPDATE [Other] SET [A] = (SELECT TOP 1 c2 FROM (SELECT * FROM [Employee]))", 0, 1, {}},
        {"DELETE FROM [Other] WHERE EXISTS (SELECT * FROM [Employee] WHERE [Employee ID] > [A])", 0, 0, {}},
        // The table's name or alias alone is its whole row on a server; a t.* may name an enclosing
        // query's table there.
        {"SELECT e FROM [Employee] AS e", 0, 1, {}},
        {"SELECT [Level] FROM [Employee] ORDER BY [Employee]", 0, 1, {}},
        {"SELECT (SELECT TOP 1 e.* FROM [Other]) FROM [Employee] AS e", 0, 1, {}},
        {"SELECT [A] FROM [Other] AS o WHERE EXISTS (SELECT 1 FROM [Employee] AS e WHERE CStr(e) = o.[A])", 0, 1, {}},
        {"UPDATE [Employee] SET [Level] = Len(Employee)", 0, 1, {}},
        {"DELETE FROM [Employee] WHERE CStr([Employee]) LIKE '*$*'", 0, 1, {}},
        {"SELECT [Level] FROM [Employee] AS e WHERE [Level] = (SELECT MAX(x.[Level]) FROM [Employee] AS x)", 0, 0, {}},
        // A t.* brings the source its name is the qualifier of: an alias hides the table's own name.
        {"SELECT Employee.*, 0 AS z, e.* FROM (SELECT TOP 1 [Level] AS a FROM [Employee]) AS Employee, [Employee] AS e",
         1, 0, {3}},
        {"SELECT Employee.* FROM [Employee] AS e, [Other] AS Employee", 0, 0, {}},
        // A position is the number it spells, leading zeros or not; in an EXISTS too.
        {"SELECT * FROM [Employee] ORDER BY 0000000002", 1, 1, {1}},
        {"SELECT [Password], [Level] FROM [Employee] GROUP BY 0000000001, [Level]", 1, 1, {0}},
        {"SELECT [A] FROM [Other] WHERE EXISTS (SELECT TOP 1 * FROM [Employee] ORDER BY 2)", 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const db::ColumnUse u = db::FindColumnUse(c.sql, "Employee", "Password", tables);
        EXPECT_EQ(u.shown, c.shown);
        EXPECT_EQ(u.otherwise, c.otherwise);
        EXPECT_EQ(u.shownAt, c.at);
        EXPECT_TRUE(u.positionsKnown);
    }
    // A * over a table whose columns are not known leaves the positions after it unknown.
    const db::ColumnUse unknown = db::FindColumnUse("SELECT * FROM [Elsewhere], [Employee]", "Employee", "Password", tables);
    EXPECT_EQ(unknown.shown, 1);
    EXPECT_FALSE(unknown.positionsKnown);
    // A criteria text: any mention is a use.
    EXPECT_EQ(db::FindColumnUseInCriteria("[password] LIKE ?", "Password").otherwise, 1);
    EXPECT_EQ(db::FindColumnUseInCriteria("[Last Name] LIKE ?", "Password").otherwise, 0);
}

// A select of plain columns or *s, read from SQLite's text; a subquery, an expression or a UNION is none.
TEST(SqlTranslate, APlainColumnSelectIsToldFromItsParse) {
    const struct {
        const char* sql;
        bool plain;
    } cases[] = {
        {"SELECT \"a\", t.\"b\" FROM \"t\" WHERE \"a\" = (SELECT 1) ORDER BY 2 DESC", true},
        {"SELECT * FROM \"main\".\"t\" LIMIT 5", true},
        {"SELECT \"a\", (SELECT x.\"b\" FROM \"t\" AS x) AS \"b\" FROM \"t\"", false},
        {"SELECT pos_left(\"a\", 1) AS \"a\" FROM \"t\"", false},
        {"SELECT \"a\" FROM \"t\" UNION SELECT \"a\" FROM \"t\"", false},
        {"UPDATE \"t\" SET \"a\" = 1", false},
        {"SELECT FROM", false},
    };
    for (const auto& c : cases) EXPECT_EQ(db::SelectsPlainColumns(c.sql), c.plain) << c.sql;
}

// On the server a * brings the table's "~rowid" first, which callers never see: a sort or grouping by
// position counts the columns they see.
TEST(SqlTranslate, AServerSortByPositionSkipsTheRowKeyAStarBrings) {
    db::ServerNames names = ServerScope();
    names.tableColumns = {{"Customer Code", "Last Name"}, {"Customer Code", "Charge", "Taxable"}};
    const struct {
        const char* sql;
        const char* tail;
    } cases[] = {
        {"SELECT * FROM [Customer] ORDER BY 2 DESC", " ORDER BY 3 DESC NULLS LAST"},
        {"SELECT [Charge], r.* FROM [Receive] AS r ORDER BY 1, 4", " ORDER BY 1 NULLS FIRST, 5 NULLS FIRST"},
        {"SELECT c.*, r.* FROM [Customer] AS c, [Receive] AS r ORDER BY 3", " ORDER BY 5 NULLS FIRST"},
        {"SELECT [Last Name], [Customer Code] FROM [Customer] ORDER BY 2", " ORDER BY 2 NULLS FIRST"},
        {"SELECT [Taxable], COUNT(*) FROM [Receive] GROUP BY 1", " GROUP BY 1 ORDER BY 1 NULLS FIRST"},
    };
    for (const auto& c : cases) {
        const std::string text = db::TranslateSql(c.sql, db::Dialect::Postgres, names).text;
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), std::strlen(c.tail))), c.tail) << text;
    }
}

}  // namespace
