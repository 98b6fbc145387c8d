// The account documents on a new store: customers, their `receive` rows, heading blocks and employees
// written through a handle of the test's own; a recording printer; a fake of the document window.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "office/documents/docframe.h"
#include "office/documents/arreports.h"
#include "platform/db/dao.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"
#include "tests/support/table_rows.h"

// Gives the account-document tests a store with known contents, a printer that can be read back
// and helpers to search what it printed. DocumentsTest copies the empty store and fixes the
// station settings and the clock before a test adds rows. Its insert helpers write straight to the
// database files, so the code under test reads them as ordinary stored data. Printing goes through
// a real prn::Printer into a recording shared with the test, which Texts, Find, ExpectColumns and
// PageOf then examine. M turns test literals into Money and needs text that parses, because it
// dereferences the result directly.
inline Money M(const char* text) { return *Money::parse(text); }

// `n` customers C0001 ... each owing 1.00 on one account row, in one transaction.
inline void OwingCustomers(db::Database& d, int n) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    ws.BeginTrans();
    for (int i = 1; i <= n; ++i) {
        // Eight characters hold C, up to six digits and the terminator. With four padded digits,
        // text order equals number order up to C9999.
        char code[8];
        std::snprintf(code, sizeof code, "C%04d", i);
        // The code serves as last name too, so sorting by name and sorting by code give the same
        // sequence.
        d.Execute("INSERT INTO [customer] ([Customer Code], [Last Name]) VALUES (?, ?)", {code, code},
                  db::dbFailOnError);
        d.Execute("INSERT INTO [receive] ([Customer Code], [Charge]) VALUES (?, ?)", {code, M("1.00")},
                  db::dbFailOnError);
    }
    ws.CommitTrans();
}

// The document window as the frame sees it.
class FakeDocumentScreen : public office::DocumentScreen {
public:
    std::string preview;
    std::array<std::string, 18> boxes{};  // Text2(0) to Text2(17): the purchase order has five address lines
    std::string headingLabel;
    bool printNextPrevious = true, exitEnabled = true;
    bool closed = false;
    bool copiesShown = false;
    std::string copies = "1";
    int eventsRun = 0;

    void SetPreview(const std::string& text) override { preview = text; }
    // The cast turns a negative index into a huge one, so at() throws for it just as it does for
    // 18 and above.
    std::string BoxText(int i) const override { return boxes.at(static_cast<size_t>(i)); }
    void SetBoxText(int i, const std::string& text) override { boxes.at(static_cast<size_t>(i)) = text; }
    void SetHeadingLabel(const std::string& code) override { headingLabel = code; }
    // The comma joins two assignments in one statement: the first flag covers print, next and
    // previous, the second covers exit.
    void SetButtonsEnabled(bool a, bool b) override { printNextPrevious = a, exitEnabled = b; }
    void LetEventsRun() override { ++eventsRun; }
    // Records the request and nothing more, so a test can go on using the document and the screen
    // afterwards.
    void CloseWindow() override { closed = true; }
    void ShowCopiesFrame(bool shown) override { copiesShown = shown; }
    std::string CopiesText() const override { return copies; }
    void SetCopiesText(const std::string& text) override { copies = text; }
};

class DocumentsTest : public OfficeTest {
protected:
    // Declared before the printer because members are initialised in declaration order and the
    // printer's backend takes this pointer. Sharing it lets the test read the jobs that the
    // backend records.
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::Printer printer{std::make_unique<prn::RecordingBackend>(recording)};

    // The base SetUp runs first, since the store is then copied into the directory held in app.
    void SetUp() override {
        OfficeTest::SetUp();
        testsupport::CopyStore(testsupport::StoreKind::Empty, app);
        st.Station.MessageTitle = office::kMessageTitle;
        st.Station.RootPath = app;
        st.Station.MoneyFormat = "########0.00";
        // A fixed date makes dated output predictable: the statement tests expect C1-261214 and
        // December 14, 2026.
        rt::SetClock(rt::MakeDate(2026, 12, 14, 10, 0, 0));
    }
    // Puts the clock back so the fixed date does not carry over into a later test.
    void TearDown() override { rt::ResetClock(); }

    // Address, city, state and postal code are the same for every customer, so tests can expect
    // them literally. The heading code defaults to MAIN, which has no heading block until a test
    // adds one with heading().
    void customer(const std::string& code, const std::string& last, const std::string& first,
                  const std::string& company = "", const std::string& heading = "MAIN") const {
        exec("customer.mdb",
             "INSERT INTO [customer] ([Customer Code], [Last Name], [First Name], [Company], [Address], [City], "
             "[State], [Postal Code], [Heading Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {code, last, first, company, "12 Elm Street", "Springfield", "IL", "62701", heading});
    }
    // Both name columns are stored empty, so a name that shows up in a report cannot have come
    // from these rows. Charge and payment must both be parsable amounts; pass "0" for the side not
    // used.
    void row(const std::string& code, rt::Date date, const char* charge, const char* payment,
             const std::string& reference = "", const std::string& transaction = "") const {
        exec("customer.mdb",
             "INSERT INTO [receive] ([Customer Code], [Last Name], [First Name], [Transaction Date], [Charge], "
             "[Payment], [Reference], [Transaction]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {code, "", "", date, M(charge), M(payment), reference, transaction});
    }
    void heading(const std::string& code, const std::vector<std::string>& lines) const {
        exec("info.mdb", "INSERT INTO [info] ([Heading Code], [Line 1], [Line 2], [Line8], [Line 10]) VALUES (?, ?, ?, ?, ?)",
             {code, lines.at(0), lines.at(1), lines.at(2), lines.at(3)});
    }
    // The order text is pasted into the SQL as it stands, so it must be a valid ORDER BY list with
    // bracketed column names.
    std::vector<std::map<std::string, std::string>> receiveRows(const std::string& order = "[Customer Code], [Transaction Date]") const {
        db::Database d = database("customer.mdb");
        auto rows = testsupport::TableRows(d, "SELECT * FROM [receive] ORDER BY " + order,
                                           {"Customer Code", "Last Name", "First Name", "Transaction Date", "Reference",
                                            "Charge", "Payment", "Transaction"});
        d.Close();
        return rows;
    }

    // The texts of a recorded page in the order printed.
    static std::vector<std::string> Texts(const prn::RecordedPage& page) {
        std::vector<std::string> out;
        for (const prn::RecordedItem& item : page.items)
            if (const auto* t = std::get_if<prn::RecordedText>(&item)) out.push_back(t->text);
        return out;
    }
    // Matches the whole text, padding included, and returns the first hit or null. The pointer
    // refers into the page and is good only while the recording is left unchanged.
    static const prn::RecordedText* Find(const prn::RecordedPage& page, const std::string& text) {
        for (const prn::RecordedItem& item : page.items)
            if (const auto* t = std::get_if<prn::RecordedText>(&item); t && t->text == text) return t;
        return nullptr;
    }
    // Where the fields of one body line print: each text at its print column (the body's Courier New 10
    // is 120 twips a column, give or take its rounding: well within half a column), all on the line of the
    // first.
    static void ExpectColumns(const prn::RecordedPage& page, const std::vector<std::pair<std::string, int>>& fields) {
        const prn::RecordedText* first = nullptr;
        for (const auto& [text, column] : fields) {
            const prn::RecordedText* t = Find(page, text);
            if (!t) {
                std::string listing;
                for (const prn::RecordedItem& item : page.items)
                    if (const auto* r = std::get_if<prn::RecordedText>(&item))
                        listing += "\n  [" + r->text + "] at " + std::to_string(r->x) + ", " + std::to_string(r->y);
                // A missing field fails the test but the loop goes on, so one run reports every
                // absent or misplaced field, with the page's texts listed to help.
                ADD_FAILURE() << "[" << text << "] is not printed; the page holds:" << listing;
                continue;
            }
            // Columns count from 1, so column 1 is at 0 and column 24 at 23 * 120 = 2760 twips.
            // The tolerance of 60 is half a column.
            EXPECT_NEAR(t->x, (column - 1) * 120.0, 60) << "[" << text << "] at column " << column;
            // The first field found sets the line's height; the later ones must match it.
            if (!first)
                first = t;
            else
                EXPECT_DOUBLE_EQ(t->y, first->y) << "[" << text << "]";
        }
    }
    // The page (0-based) of the job that carries the text, -1 for none.
    static int PageOf(const prn::RecordedJob& job, const std::string& text) {
        for (size_t p = 0; p < job.pages.size(); ++p)
            if (Find(job.pages[p], text)) return static_cast<int>(p);
        return -1;
    }
};
