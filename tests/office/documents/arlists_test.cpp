// The A/R window's customer lists over 700,000 customers: the window opens reading a page or two of
// codes, and typing a code near the end chooses that customer by a keyed read.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <sqlite3.h>

#include <cstdio>

#include "office/documents/arform.h"
#include "platform/db/sqlite_file.h"
#include "tests/office/documents/fixture.h"

namespace {

constexpr int kCustomers = 700000;

class ARLists : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        // Laid straight into the store file, in one transaction: codes C0000000 to C0699999.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        db::PrepareConnection(h);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* c = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h,
                                     "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\") "
                                     "VALUES (?, 'Last', 'First')",
                                     -1, &c, nullptr),
                  SQLITE_OK);
        for (int i = 0; i < kCustomers; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "C%07d", i);
            sqlite3_bind_text(c, 1, code, -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(c), SQLITE_DONE);
            sqlite3_reset(c);
        }
        sqlite3_finalize(c);
        ASSERT_EQ(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        st.OfficeUser.Level = 99;
    }
};

TEST_F(ARLists, TheWindowOpensOnAPageOfCodesAndTypingChoosesACustomerNearTheEnd) {
    ARForm w(st, printer);
    w.Form_Load();
    w.show();
    ui::DoEvents();
    for (ui::BoundCombo* c : w.DBCombo1) {
        EXPECT_EQ(c->loadedRows(), ui::kBoundPageRows);
        EXPECT_EQ(c->itemText(0).toStdString(), "C0000000");
        EXPECT_EQ(c->Text(), "");
    }

    // Typing finds the code wherever it lies: the box completes it, the list holds the rows around it.
    ui::BoundCombo& first = *w.DBCombo1[0];
    first.setFocus();
    QTest::keyClicks(first.lineEdit(), "c069998");
    EXPECT_EQ(first.Text(), "C0699980");
    EXPECT_EQ(first.lineEdit()->selectedText().toStdString(), "0");
    EXPECT_EQ(first.itemText(first.currentIndex()).toStdString(), "C0699980");
    EXPECT_LE(first.loadedRows(), 3 * ui::kBoundPageRows);
    // Down the list to its last customer, reading on as it goes.
    for (int i = 0; i < 25; ++i) QTest::keyClick(first.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(first.Text(), "C0699999");
    EXPECT_TRUE(first.complete());
    EXPECT_EQ(w.StatementChoice().first, "C0699999");

    // The range's end box types its own customer; the window hands both over.
    w.SSCheck2->setChecked(true);
    QTest::keyClicks(w.DBCombo1[1]->lineEdit(), "c0699999");
    EXPECT_EQ(w.DBCombo1[1]->Text(), "C0699999");
    const office::StatementArgs args = w.StatementChoice();
    EXPECT_TRUE(args.range);
    EXPECT_EQ(args.last, "C0699999");
}

}  // namespace
