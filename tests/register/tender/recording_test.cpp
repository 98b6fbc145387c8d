// The OK button on the sample store, as a cashier records: the checks, the card windows per slot, the
// drawer, printing and filing before the database transaction, the recording itself with its failure
// paths, Trecorded, the next transaction, and F7's open transaction. The station's services (card window,
// drawer, printer, filing) are stood in for by RecordingTender, which writes down each call.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/waits.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/enums.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "register/receipts/printer.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/receiptwin.h"
#include "register/sales/wo.h"
#include "register/tender/openTran.h"
#include "register/tender/tender.h"
#include "register/tender/trecorded.h"
#include "tests/register/sales/till.h"
#include "tests/register/tender/recording_till.h"
#include "tests/register/tender/sale_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/other_station.h"
#include "tests/support/server_store.h"
#include "tests/support/support.h"

namespace {

using till::M;

struct Shown {
    std::string caption, button, label, message;
};

// The cashier's script, with what happens while a box is up: the action of the first box whose text
// begins with its key runs (once) before the box is answered.
class WhileBoxUp : public ui::test::PromptScript {
public:
    void at(std::string textStart, std::function<void()> action) {
        actions.emplace_back(std::move(textStart), std::move(action));
    }

protected:
    int doMsgBox(const BoxRequest& box) override {
        for (auto it = actions.begin(); it != actions.end(); ++it) {
            if (box.text.rfind(it->first, 0) != 0) continue;
            auto action = std::move(it->second);
            actions.erase(it);
            action();
            break;
        }
        return ui::test::PromptScript::doMsgBox(box);
    }

private:
    std::vector<std::pair<std::string, std::function<void()>>> actions;
};

struct RecordingTill : till::RecordingTill, OtherStation {
    void SetUp() override {
        till::RecordingTill::SetUp();
        t->rowsNow = [this] { return logRows(); };
    }
    // Types an amount into a box and moves on, as the cashier does.
    void type(int box, const char* amount) {
        QLineEdit* b = t->Text1[static_cast<size_t>(box)];
        b->setFocus();
        b->setText(amount);
        t->Text1[static_cast<size_t>(box == 0 ? 1 : 0)]->setFocus();
    }
    // Trecorded as shown: caption, button and label; closed with Esc.
    Shown* expectRecorded(Shown& into) {
        modals.Expect("Trecorded", [&into](QDialog& d) {
            auto& w = static_cast<Trecorded&>(d);
            into = {w.windowTitle().toStdString(), w.Command1->text().toStdString(), w.Label2->text().toStdString(),
                    w.Label1->text().toStdString()};
            ui::SendKey(w.Command1, ui::vbKeyEscape);
        });
        return &into;
    }
    // The tender opened, `amount` typed into `box` and OK clicked, the sale recorded (Trecorded in `shown`);
    // the number's block and sequence in `block` and `sequence`.
    void record(Shown& shown, int box, const char* amount, int16_t* block = nullptr, int16_t* sequence = nullptr) {
        tender([&](RecordingTender& w) {
            expectRecorded(shown);
            if (block) *block = st.Numbering.Block;
            if (sequence) *sequence = st.Numbering.Sequence;
            type(box, amount);
            w.command1->click();
        });
    }
    // Another station holds the store's write lock past the bound until LetGo.
    void Hold() { OtherStation::Hold("posting2_store_writer", data, suite::fn::Products); }
    void LetGo() {
        OtherStation::LetGo();
        db::ResetWaitBounds();
    }
    const std::string lockedBox = kStoreLockedText + "  (BeginTrans)";

    // True when a connection of its own takes the store's write lock at once (nobody holds it).
    bool writeLockFree() {
        sqlite3* h = nullptr;
        bool free = false;
        if (sqlite3_open_v2(file("store.db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(h, 0);
            free = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (free) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(h);
        return free;
    }
    std::string storeDump() { return SampleSaleTest::StoreDump(data); }
    std::string journal() {
        const std::string path = file(suite::JournalFile(st.Numbering.Block));
        return std::filesystem::exists(path) ? testsupport::ReadBytes(path) : std::string();
    }
    // A second Enter and a second click on OK, both now and once pending events run.
    void pressAgain() {
        ui::SendKey(t->Text1[0], ui::vbKeyReturn);
        t->command1->click();
        QTimer::singleShot(0, t, [this] {
            ui::SendKey(t->Text1[0], ui::vbKeyReturn);
            t->command1->click();
        });
    }
    // The service calls that begin with `prefix`.
    std::ptrdiff_t called(const std::string& prefix) const {
        return std::count_if(t->calls.begin(), t->calls.end(),
                             [&prefix](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    // The Cash column of this station's drawer row.
    Money drawerCash() {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Drawers)));
        db::Recordset rs = d.OpenRecordset("SELECT [Cash] FROM [Drawers] WHERE [Computer Name] = ?",
                                           {st.Station.ComputerName}, db::dbOpenSnapshot);
        const Money cash = rs.Eof() ? Money() : rs("Cash").moneyOr(Money());
        rs.Close();
        d.Close();
        return cash;
    }
    int64_t rowsOf(const std::string& number) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::TransactionLog)));
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Number] = ?",
                                           {number}, db::dbOpenSnapshot);
        const int64_t n = rs("n").toLong();
        rs.Close();
        d.Close();
        return n;
    }
};

TEST_F(RecordingTill, ACashSaleWithChangeIsRecordedAfterDrawerPrintAndFile) {
    for (int noDollars : {0, 1}) {
        SCOPED_TRACE(noDollars);
        cells({{SysDefCell::PrintReceipts, 1},
               {SysDefCell::DefaultReceiptType, 0},
               {SysDefCell::NoDollarSigns, noDollars}});
        st.Station.MoneyFormat = noDollars ? "########0.00" : "$########0.00";
        sale("10.80");
        const int64_t before = logRows();
        const Money drawer = drawerCash();
        Shown shown;
        int16_t block = 0, sequence = 0;
        record(shown, 0, "20.00", &block, &sequence);
        // Every service ran before the transaction was written, in order.
        EXPECT_EQ(t->calls, (std::vector<std::string>{"drawer -12 rows " + std::to_string(before),
                                                      "print 0 rows " + std::to_string(before),
                                                      "file 0 rows " + std::to_string(before), "reverse"}));
        EXPECT_EQ(logRows(), before + 1);
        EXPECT_EQ(drawerCash() - drawer, M("10.80"));  // 20.00 in, 9.20 back out
        EXPECT_EQ(shown.caption, "Transaction: " + number);
        EXPECT_EQ(shown.button, noDollars ? "9.20" : "$9.20");
        EXPECT_EQ(shown.label, "Change Due:");
        EXPECT_EQ(shown.message, "Transaction Recorded");
        EXPECT_EQ(st.TransHeader.LineCount, 0);  // the next transaction starts empty
        EXPECT_EQ(st.Numbering.LastBlock, block);  // void-last offers it
        EXPECT_EQ(st.Numbering.LastSequence, sequence);
        EXPECT_FALSE(t->isVisible());
        // One Trecorded over the tender, shown again for the next sale with that sale's texts. Both windows
        // are hidden, not closed: they keep their system windows for the next showing.
        EXPECT_EQ(t->findChildren<Trecorded*>().size(), 1u);
        for (QWidget* w : {static_cast<QWidget*>(t), static_cast<QWidget*>(t->findChild<Trecorded*>())}) {
            ASSERT_NE(w->windowHandle(), nullptr);
            EXPECT_NE(w->windowHandle()->handle(), nullptr) << w->objectName().toStdString();
        }
        t->calls.clear();
    }
}

// From OK until the window ends nothing the cashier does reaches the tenders, the number or the window:
// each press comes while the receipt prints, and the sale of 10.80 paid 20.00 is recorded once under a
// number of its own, with 9.20 change and 10.80 into the drawer.
TEST_F(RecordingTill, NothingPressedWhileOKRecordsReachesTheSale) {
    struct Press {
        const char* what;
        std::function<void(RecordingTender&)> press;
    };
    auto key = [](int code) { return [code](RecordingTender& w) { ui::SendKey(w.Text1[0], code); }; };
    const Press presses[] = {
        {"Cancel", [](RecordingTender& w) { ui::Click(w.command2); }},
        {"Esc", key(ui::vbKeyEscape)},
        {"the window closed", [](RecordingTender& w) { w.close(); }},
        {"F3 exact cash", key(ui::vbKeyF3)},
        {"the Cash button", [](RecordingTender& w) { ui::Click(w.vaBtn[3]); }},
        {"F2 balance", key(ui::vbKeyF2)},
        {"F4 exact check", key(ui::vbKeyF4)},
        {"F11 preset cash", key(ui::vbKeyF11)},
        {"$10 quick cash", [](RecordingTender& w) { ui::Click(w.Command3[0]); }},
        {"the rounded quick cash", [](RecordingTender& w) { ui::Click(w.Command3[2]); }},
        {"a keypad key and Erase, then Tab",
         [](RecordingTender& w) {
             ui::Click(w.Tnumber1[5]);
             ui::Click(w.vaBtn[5]);
             ui::SendKey(w.Text1[0], ui::vbKeyTab);
         }},
        {"Delete over the cash, then Tab",
         [](RecordingTender& w) {
             w.Text1[0]->selectAll();
             ui::SendKey(w.Text1[0], ui::vbKeyDelete);
             ui::SendKey(w.Text1[0], ui::vbKeyTab);
         }},
        {"Paste from the cash box's menu, then Tab",
         [](RecordingTender& w) {
             QApplication::clipboard()->setText("5");
             w.Text1[0]->selectAll();
             QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), w.Text1[0]->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(w.Text1[0], &open);
             if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                 for (QAction* a : menu->actions())
                     if (a->text().startsWith("&Paste") && a->isEnabled()) a->trigger();
                 menu->close();
             }
             ui::SendKey(w.Text1[0], ui::vbKeyTab);
         }},
        {"Ctrl+V and Shift+Insert into the cash box",
         [](RecordingTender& w) {
             QApplication::clipboard()->setText("5");
             w.Text1[0]->selectAll();
             ui::SendKey(w.Text1[0], ui::vbKeyA + ('V' - 'A'), ui::vbCtrlMask);
             ui::SendKey(w.Text1[0], ui::vbKeyInsert, ui::vbShiftMask);
         }},
        {"a digit typed into the cash box and the comment box",
         [](RecordingTender& w) {
             ui::SendChar(w.Text1[0], "5");
             if (w.Text2[0]) ui::SendChar(w.Text2[0], "5");
         }},
        // Each would open a window over the tender (none is scripted).
        {"F7, F9 and F10",
         [](RecordingTender& w) {
             for (int code : {ui::vbKeyF7, ui::vbKeyF9, ui::vbKeyF10}) ui::SendKey(w.Text1[0], code);
         }},
    };
    std::set<std::string> numbers;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        // The cells again for each sale: the next transaction reloads them.
        cells({{SysDefCell::PrintReceipts, 1},
               {SysDefCell::DefaultReceiptType, 0},
               {SysDefCell::UseFoodStamps, 1},
               {SysDefCell::TenderF11, 3}});  // F11: 10.00 cash
        sale("10.80");
        const int64_t before = logRows();
        const Money drawer = drawerCash();
        t->duringPrint = [this, &p] {
            p.press(*t);
            EXPECT_TRUE(t->isVisible());
            EXPECT_EQ(t->Text1[0]->text().toStdString(), "$20.00");
        };
        Shown shown;
        record(shown, 0, "20.00");
        t->duringPrint = nullptr;
        EXPECT_TRUE(numbers.insert(number).second) << "the number " << number << " was given back";
        EXPECT_EQ(logRows(), before + 1);
        EXPECT_EQ(rowsOf(number), 1);
        EXPECT_EQ(shown.button, "$9.20");
        EXPECT_EQ(drawerCash() - drawer, M("10.80"));
        EXPECT_EQ(called("print"), 1);
        EXPECT_EQ(called("file"), 1);
        EXPECT_EQ(called("reverse"), 1);
        t->calls.clear();
    }
}

// The change of one sale does not outlive it: a return paid back by check after a sale with 9.20 change
// keeps the drawer shut (only cash opens it) and journals no cash.
TEST_F(RecordingTill, AReturnByCheckAfterASaleWithChangeGivesNoChange) {
    cells({{SysDefCell::DrawerOnlyCash, 1}});
    sale("10.80");
    Shown shown;
    record(shown, 0, "20.00");
    ASSERT_EQ(shown.button, "$9.20");
    t->calls.clear();
    cells({{SysDefCell::DrawerOnlyCash, 1}});
    sale("10.80");
    st.TransHeader.SalesReturn = -1;
    const Money drawer = drawerCash();
    int16_t block = 0, sequence = 0;
    record(shown, 1, "10.80", &block, &sequence);
    ASSERT_EQ(shown.message, "Transaction Recorded");
    EXPECT_EQ(shown.button, "Sales Return");  // the window shown for the sale before keeps none of its texts
    EXPECT_EQ(shown.label, "");
    EXPECT_EQ(called("drawer"), 0);
    EXPECT_EQ(drawerCash(), drawer);
    // The return as journalled: no cash.
    st.Numbering.PastBlock = block;
    st.Numbering.PastSequence = sequence;
    TFILE(st, 0);
    EXPECT_EQ(st.TransHeader.SalesReturn, -1);
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], Money());
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], M("10.80"));
}

TEST_F(RecordingTill, TheChecksSendTheCashierBackToTheTender) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> boxes;
        bool records;
    };
    const std::string title = RegisterTitle(st);
    const std::string large = "A LARGE value has been tendered:  99999.01  Is this what you intended?    "
                              "Select No to Cancel or Yes to Continue.";
    const Case cases[] = {
        {"return one cent off",
         [&] {
             st.TransHeader.SalesReturn = -1;
             type(0, "10.79");
         },
         [&] { prompts.ExpectBox("The Amount being returned must equal the return total.").title(title); },
         false},
        {"large value answered No",
         [&] { type(0, "99999.01"); },
         [&] {
             prompts.ExpectBox(large).title("Large Value").defaultButton(ui::vbNo);
         },
         false},
        {"99999.00 asks nothing", [&] { type(0, "99999.00"); }, [] {}, true},
        {"credit over the limit",
         [&] {
             cells({{SysDefCell::UseCreditLimit, 1}});
             st.CurrentCustomer.Identified = -1;
             st.CurrentCustomer.Balance = M("950.00");
             st.CurrentCustomer.CreditLimit = M("1000.00");
             type(6, "100.00");
         },
         [&] {
             prompts.ExpectBox("Transaction exceeds authorized credit limit.  Credit currently available is $50.00.")
                 .title(title);
         },
         false},
        {"credit without a customer",
         [&] { type(6, "100.00"); },
         [&] { prompts.ExpectBox("Customer must be identified when in-house credit is given."); },
         false},
        {"short tender",
         [&] { type(0, "10.00"); },
         [&] { prompts.ExpectBox("Amount Tendered is Less than Purchase Price!"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale("10.80");
        const int64_t before = logRows();
        Shown shown;
        tender([&](RecordingTender& w) {
            if (c.records) expectRecorded(shown);
            c.setUp();
            c.boxes();
            w.command1_Click();
            if (!c.records) {
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(w.members().Recording, 0);
                EXPECT_EQ(QApplication::focusWidget(), w.Text1[0]);
            }
        });
        EXPECT_EQ(logRows(), before + (c.records ? 1 : 0));
        prompts.verify();
        st.TransHeader.SalesReturn = 0;
        st.CurrentCustomer = CurrentCustomerRecord{};
        cells({{SysDefCell::UseCreditLimit, 0}});
        if (st.TransHeader.LineCount) NewTransaction(st, *cr, 0);
        t->calls.clear();
    }
}

TEST_F(RecordingTill, TheDrawerStaysShutForACheckWithoutChangeWhenOnlyCashOpensIt) {
    cells({{SysDefCell::DrawerOnlyCash, 1}});
    for (const char* check : {"10.80", "15.00"}) {
        SCOPED_TRACE(check);
        sale("10.80");
        Shown shown;
        tender([&](RecordingTender& w) {
            expectRecorded(shown);
            type(1, check);
            w.command1_Click();
        });
        const bool drawer = !t->calls.empty() && t->calls.front().rfind("drawer", 0) == 0;
        EXPECT_EQ(drawer, std::string(check) == "15.00");
        t->calls.clear();
    }
}

// The receipt goes to a PDF file whose folder has gone since it was chosen: the question names the file and
// why it could not be written.
TEST_F(RecordingTill, APrinterFailureAnsweredYesRecordsWithoutTheReverseFeed) {
    cells({{SysDefCell::PrintReceipts, 1}});
    sale("10.80");
    const std::string gone = tmp / "receipts";
    GiveStationPrinter(cr->devices(), std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{}));
    cr->devices().Printer->SetCurrent(prn::PdfFilePrinter(gone + "/receipt.pdf", false));
    t->realPrinting = true;
    const int64_t before = logRows();
    Shown shown;
    prompts
        .ExpectBox("A printer error occurred which may have prevented a receipt from being printed.  Do you want to "
                   "record this transaction anyway?\n\nPrinter error: the file " + gone +
                   "/receipt.pdf cannot be written (the folder " + gone + " does not exist)")
        .answer(ui::vbYes);
    tender([&](RecordingTender& w) {
        expectRecorded(shown);
        type(0, "20.00");
        w.command1_Click();
    });
    EXPECT_EQ(logRows(), before + 1);
    EXPECT_EQ(st.TenderState.PrinterFailed, 1);
    EXPECT_EQ(std::count(t->calls.begin(), t->calls.end(), "reverse"), 0);
}

// The receipt's PDF file on a disk that fills up: the printer-error question is asked with the reason, and no
// file (not even an empty one) stays under the receipt's name.
TEST_F(RecordingTill, AReceiptOnAFullDiskAsksThePrinterQuestionAndLeavesNoFile) {
    cells({{SysDefCell::PrintReceipts, 1}});
    sale("10.80");
    const std::string folder = tmp / "receipts";
    std::filesystem::create_directories(folder);
    GiveStationPrinter(cr->devices(), std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{}));
    cr->devices().Printer->SetCurrent(prn::PdfFilePrinter(folder + "/receipt.pdf", false));
    t->realPrinting = true;
    const int64_t before = logRows();
    Shown shown;
    prompts
        .ExpectBox("A printer error occurred which may have prevented a receipt from being printed.  Do you want to "
                   "record this transaction anyway?\n\nPrinter error: the job was not printed into the file " + folder +
                   "/receipt.pdf (no space left on device)")
        .answer(ui::vbYes);
    prn::QtBackend::SetRoomForTests(0);
    tender([&](RecordingTender& w) {
        expectRecorded(shown);
        type(0, "20.00");
        w.command1_Click();
    });
    prn::QtBackend::SetRoomForTests(-1);
    prompts.verify();
    EXPECT_EQ(logRows(), before + 1);
    EXPECT_EQ(st.TenderState.PrinterFailed, 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(RecordingTill, ADeclinedFirstCardSendsBackToTheTenderAndOnlyItIsSentAgain) {
    cells({{SysDefCell::ChargeProgram, 1}, {SysDefCell::ChargeScreen, 3}});
    sale("30.00");
    const int64_t before = logRows();
    t->cardResults = {0, 2};  // VISA declined, MasterCard approved
    Shown shown;
    tender([&](RecordingTender& w) {
        type(2, "10.00");
        type(3, "20.00");
        w.command1_Click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(logRows(), before);
        EXPECT_EQ(t->calls, (std::vector<std::string>{"card 2 10.00", "card 3 20.00"}));
        // The next OK sends the declined VISA only; MasterCard's approval stands, and the slip reminder shows
        // only for a slot approved in this OK.
        t->calls.clear();
        t->cardResults = {1};
        expectRecorded(shown);
        w.command1_Click();
        EXPECT_EQ(t->calls.front(), "card 2 10.00");
        auto isCard = [](const std::string& c) { return c.rfind("card", 0) == 0; };
        EXPECT_EQ(std::count_if(t->calls.begin(), t->calls.end(), isCard), 1);
    });
    EXPECT_EQ(logRows(), before + 1);
}

TEST_F(RecordingTill, TheSlipReminderCancelledKeepsTheApprovalForTheNextOK) {
    cells({{SysDefCell::ChargeProgram, 1}, {SysDefCell::ChargeScreen, 3}});
    sale("10.80");
    const int64_t before = logRows();
    t->cardResults = {2};
    Shown shown;
    tender([&](RecordingTender& w) {
        type(2, "10.80");
        prompts
            .ExpectBox("Remove the Charge Slip and have the customer sign it.  Then Press OK to record transaction & "
                       "print receipt.")
            .title("Remind Customer to Sign Charge Slip")
            .answer(ui::vbCancel);
        w.command1_Click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(logRows(), before);
        // The card is not charged again, and no reminder: no slot was approved in this OK.
        expectRecorded(shown);
        w.command1_Click();
    });
    EXPECT_EQ(std::count(t->calls.begin(), t->calls.end(), "card 2 10.80"), 1);
    EXPECT_EQ(logRows(), before + 1);
}

TEST_F(RecordingTill, AnApprovedCardDroppedByAChangedAmountOrCancelIsToBeVoided) {
    cells({{SysDefCell::ChargeProgram, 1}, {SysDefCell::ChargeScreen, 3}});
    sale("30.00");
    t->cardResults = {2, 0};
    const std::string dropped = "The VISA charge of $10.00 was approved, but this transaction will not use it.  Void "
                                "it in the Charge Card Program: the next OK charges the card again.";
    tender([&](RecordingTender& w) {
        type(2, "10.00");
        type(3, "20.00");
        w.command1_Click();  // VISA approved, MasterCard declined
        prompts.ExpectBox(dropped).title("Approved Charge Dropped");
        type(2, "12.00");  // the amount changes: the approval goes
        prompts.verify();
        EXPECT_EQ(w.members().Cards[2].result, -1);
        t->cardResults = {2, 0};
        w.command1_Click();
        prompts.ExpectBox("The VISA charge of $12.00 was approved, but this transaction will not use it.  Void it in "
                          "the Charge Card Program: the next OK charges the card again.");
        w.Command2_Click();
        prompts.verify();
    });
}

TEST_F(RecordingTill, AFailingPostingStepLeavesTheSaleAndGivesTheNumberBack) {
    sale("10.80");
    const int64_t before = logRows();
    std::string taken;
    tender([&](RecordingTender& w) {
        taken = st.Numbering.NumberText;
        type(0, "20.00");
        // Another station holds the store: the step's box; Retry runs the database part again (never the
        // drawer or the filing), Cancel then gives the rollback's box.
        Hold();
        prompts.ExpectBox(lockedBox).buttons(ui::vbRetryCancel).answer(ui::vbRetry);
        prompts.ExpectBox(lockedBox).buttons(ui::vbRetryCancel).answer(ui::vbCancel);
        prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.")
            .title("Transaction Rollback")
            .icon(ui::Icon::Information);
        w.command1_Click();
        LetGo();
        EXPECT_FALSE(w.isVisible());
    });
    prompts.verify();
    EXPECT_EQ(logRows(), before);
    EXPECT_EQ(st.TransHeader.LineCount, 1);  // the lines stay to be tendered again
    EXPECT_EQ(t->calls.size(), 2u);          // drawer and filing ran once, before the transaction
    // The number went back: the next total takes it again, and the sale records.
    Shown shown;
    tender([&](RecordingTender& w) {
        expectRecorded(shown);
        EXPECT_EQ(st.Numbering.NumberText, taken);
        type(0, "20.00");
        w.command1_Click();
    });
    EXPECT_EQ(logRows(), before + 1);
}

// A real modal window standing in for the card window: while it closes a second Enter arrives.
TEST_F(RecordingTill, ACardWindowClosingMidRecordingDoesNotLetASecondEnterRecordAgain) {
    cells({{SysDefCell::ChargeProgram, 1}, {SysDefCell::ChargeScreen, 3}});
    sale("10.80");
    const int64_t before = logRows();
    t->realCardWindow = true;
    t->cardResults = {1};
    Shown shown;
    tender([&](RecordingTender& w) {
        modals.Expect("CardStandIn", [this](QDialog& d) {
            // A second Enter pressed as the window closes, delivered once it is gone.
            QTimer::singleShot(0, t, [this] { ui::SendKey(t->Text1[0], ui::vbKeyReturn); });
            d.accept();
        });
        expectRecorded(shown);
        type(2, "10.80");
        w.command1->click();
        ui::DoEvents();
    });
    EXPECT_EQ(logRows(), before + 1);
}

TEST_F(RecordingTill, F7StoresTheTransactionAndTrecordedSaysSoOnly) {
    sale("10.80");
    Shown shown;
    tender([&](RecordingTender& w) {
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF3); });
        expectRecorded(shown);
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
    });
    EXPECT_EQ(shown.message, "Transaction Stored");
    EXPECT_EQ(shown.button, "");
    EXPECT_EQ(shown.label, "");
    EXPECT_EQ(st.Numbering.LastSequence, -1);  // void-last does not offer it
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    EXPECT_EQ(t->calls, (std::vector<std::string>{"file 0 open", "reverse"}));
}

TEST_F(RecordingTill, F7CancelledOrFailingLeavesTheTenderOpen) {
    sale("10.80");
    tender([&](RecordingTender& w) {
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyEscape); });
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(st.TenderState.PrinterFailed, 1);
        // The open list cannot be written (another station holds the store; Cancel): nothing stored, and
        // the transaction stays in the tender window.
        Hold();
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF3); });
        prompts.ExpectBox(lockedBox).answer(ui::vbCancel);
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
        LetGo();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(st.TransHeader.LineCount, 1);
    });
}

// A stored transaction recalled here after another station recorded it: its open row is gone, so the
// recording rolls back and the screen is cleared without giving the number back.
TEST_F(RecordingTill, ARecalledOpenTransactionRecordedElsewhereIsRolledBackAndCleared) {
    sale("10.80");
    Shown stored;
    std::string number;
    int16_t block = 0, sequence = 0;
    tender([&](RecordingTender& w) {
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF3); });
        expectRecorded(stored);
        number = st.Numbering.NumberText;
        block = st.Numbering.Block;
        sequence = st.Numbering.Sequence;
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
    });
    ASSERT_EQ(stored.message, "Transaction Stored");
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::OpenTran)));
        d.Execute("DELETE FROM [OpenTran]", db::dbFailOnError);  // the other station recorded it
        d.Close();
    }
    // Recalled: the lines back on screen under the stored number.
    sale("10.80");
    st.TransHeader.Recalled = 1;
    st.Numbering.NumberText = number;
    st.Numbering.Block = st.Numbering.PastBlock = block;
    st.Numbering.Sequence = st.Numbering.PastSequence = sequence;
    const int64_t before = logRows();
    const std::string numbers = read(std::string(suite::fn::Numbers));
    tender([&](RecordingTender& w) {
        EXPECT_EQ(st.Numbering.NumberText, number);  // a recalled transaction keeps its number
        type(0, "20.00");
        prompts.ExpectBox(DuplicateOpenTransactionText()).title("Duplicate Transaction Numbers");
        prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.");
        w.command1_Click();
    });
    prompts.verify();
    EXPECT_EQ(logRows(), before);
    EXPECT_EQ(st.TransHeader.LineCount, 0);                     // cleared
    EXPECT_EQ(read(std::string(suite::fn::Numbers)), numbers);  // no number given back
}

// Another station's sales writer holds the sales table deny-read: the posting retries it twice quietly
// (an allowance of 3 counts the first try), rolls the whole recording back, and only then asks; while
// the box is up the store's write lock is free. Retry once the table is let go records the sale once,
// without printing or filing again; Cancel leaves the store as it was and says the sale was not recorded.
TEST_F(RecordingTill, TheSalesTableHeldElsewhereIsRolledBackBeforeItsBoxAndRetryRecordsOnce) {
    st.StationSettings.RetryCount = 3;
    // The probe sees a held write lock as held.
    Hold();
    EXPECT_FALSE(writeLockFree());
    LetGo();
    int waits = 0;
    rt::ScopedWaitHook countWaits{[&waits](int64_t) { ++waits; }};
    const std::string tableBox =
        "Couldn't lock table 'sales'; currently in use by user 'Admin' on machine 'another station'.";
    for (int answer : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(answer == ui::vbRetry ? "Retry" : "Cancel");
        cells({{SysDefCell::PrintReceipts, 1}, {SysDefCell::DefaultReceiptType, 0}});
        sale("10.80");
        const std::string before = storeDump();
        const std::string numbers = read(std::string(suite::fn::Numbers));
        const std::string journalBefore = journal();
        other.emplace("posting_sales_holder", std::vector<std::string>{file(std::string(suite::fn::Sales))});
        ASSERT_EQ(other->readLine(), "held");
        WhileBoxUp script;
        std::optional<bool> lockFree;
        std::optional<int> waitsAtBox;
        script.at(tableBox, [&] {
            lockFree = writeLockFree();
            waitsAtBox = waits;
            if (answer == ui::vbRetry) LetGo();
        });
        script.ExpectBox(tableBox)
            .title(RegisterTitle(st))
            .icon(ui::Icon::Critical)
            .buttons(ui::vbRetryCancel)
            .answer(answer);
        if (answer == ui::vbCancel)
            script.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.")
                .title("Transaction Rollback");
        Shown shown;
        waits = 0;
        tender([&](RecordingTender& w) {
            if (answer == ui::vbRetry) expectRecorded(shown);
            type(0, "20.00");
            w.command1_Click();
        });
        script.verify();
        EXPECT_EQ(waitsAtBox, 2);
        EXPECT_EQ(lockFree, true) << "the box came before the rollback";
        for (const ui::ShownPrompt& p : script.shown()) EXPECT_FALSE(p.whileBusy) << p.text;
        EXPECT_EQ(called("print 0"), 1);
        EXPECT_EQ(called("file 0"), 1);
        if (answer == ui::vbCancel) {
            LetGo();
            EXPECT_EQ(storeDump(), before);
            EXPECT_EQ(read(std::string(suite::fn::Numbers)), numbers);  // the number given back
            EXPECT_EQ(journal(), journalBefore);
            EXPECT_EQ(st.TransHeader.LineCount, 1);
            NewTransaction(st, *cr, 0);
        } else {
            EXPECT_EQ(shown.message, "Transaction Recorded");
            EXPECT_EQ(rowsOf(number), 1);
            EXPECT_NE(journal(), journalBefore);
        }
        t->calls.clear();
    }
}

// A receipt printed for a sale that was then not recorded (the store held, Cancel; a full store disk) is not
// printed again when the same sale is tendered again unchanged: one sale, one receipt, and the sale is
// recorded at the time its receipt shows. A sale tendered otherwise since, a receipt whose print failed,
// and a sale cleared and rung again under the number given back each print their receipt.
TEST_F(RecordingTill, AReceiptPrintedForASaleNotRecordedIsNotPrintedAgainForTheSameSale) {
    // The settings are read again after each transaction: receipts on for each one.
    auto ring = [&] {
        cells({{SysDefCell::PrintReceipts, 1}, {SysDefCell::DefaultReceiptType, 0}});
        sale("10.80");
    };
    const std::string notAgain =
        "The receipt of this transaction was printed when it was first tendered; it is not printed again.  Print "
        "Last Receipt prints it once the transaction is recorded.";
    // OK on `amount` while the store is held elsewhere: Cancel, not recorded.
    auto notRecorded = [&](const char* amount) {
        tender([&](RecordingTender& w) {
            type(0, amount);
            Hold();
            prompts.ExpectBox(lockedBox).buttons(ui::vbRetryCancel).answer(ui::vbCancel);
            prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.");
            w.command1_Click();
            LetGo();
        });
    };
    auto recordNow = [&](const char* amount, bool toldNotAgain) {
        Shown shown;
        tender([&](RecordingTender& w) {
            if (toldNotAgain) prompts.ExpectBox(notAgain).title(RegisterTitle(st)).icon(ui::Icon::Information);
            expectRecorded(shown);
            type(0, amount);
            w.command1_Click();
        });
        prompts.verify();
        EXPECT_EQ(shown.message, "Transaction Recorded");
    };

    // Unchanged: printed once, recorded once, at the time of its receipt.
    ring();
    const int64_t before = logRows();
    const double today = std::floor(rt::Now().serial);
    struct ClockBack {
        ~ClockBack() { rt::ResetClock(); }
    } clockBack;
    rt::SetClock(rt::Date{today + rt::TimeSerial(10, 0, 0).serial});
    notRecorded("20.00");
    prompts.verify();
    const std::string printedNumber = number;
    rt::SetClock(rt::Date{today + rt::TimeSerial(10, 7, 0).serial});
    recordNow("20.00", true);
    EXPECT_EQ(number, printedNumber);
    EXPECT_EQ(called("print"), 1);
    EXPECT_EQ(called("drawer"), 2);  // the drawer opens for the change again
    EXPECT_EQ(logRows(), before + 1);
    EXPECT_EQ(rowsOf(number), 1);
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::TransactionLog)));
        db::Recordset rs = d.OpenRecordset(
            "SELECT [Transaction Time] FROM [Transaction Log] WHERE [Transaction Number] = ?", {number}, db::dbOpenSnapshot);
        EXPECT_EQ(rs("Transaction Time").toText(), "10:00:00");
        rs.Close();
        d.Close();
    }

    // Tendered otherwise the second time (other cash, other change): its receipt is another one.
    t->calls.clear();
    ring();
    notRecorded("20.00");
    recordNow("50.00", false);
    EXPECT_EQ(called("print"), 2);

    // A receipt whose print failed (the record-anyway question answered Yes) is printed again.
    t->calls.clear();
    ring();
    t->printFails = true;
    prompts.ExpectBox("A printer error occurred which may have prevented a receipt from being printed.  Do you want "
                      "to record this transaction anyway?")
        .answer(ui::vbYes);
    notRecorded("20.00");
    t->printFails = false;
    recordNow("20.00", false);
    EXPECT_EQ(called("print"), 2);

    // A sale not recorded, cleared, and the same sale rung again under the number given back: a new receipt.
    t->calls.clear();
    ring();
    notRecorded("20.00");
    const std::string given = number;
    NewTransaction(st, *cr, 0);
    ring();
    recordNow("20.00", false);
    EXPECT_EQ(number, given);
    EXPECT_EQ(called("print"), 2);
}

// The store's disk under the till from its start (its connections opened through it).
struct RecordingTillOnAFullDisk : RecordingTill {
    testsupport::FullStoreDisk disk;
};

// A sale on a full store disk is not recorded (no Retry: the cashier goes back to it); tendered again once
// there is room, it is recorded once and its receipt, printed at the first OK, is not printed again.
TEST_F(RecordingTillOnAFullDisk, ASaleOnAFullDiskTenderedAgainPrintsOneReceipt) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "the store file's own disk";
    cells({{SysDefCell::PrintReceipts, 1}, {SysDefCell::DefaultReceiptType, 0}});
    sale("10.80");
    const int64_t before = logRows();
    disk.fill(true);
    tender([&](RecordingTender& w) {
        type(0, "20.00");
        prompts.ExpectBox("Not enough space on disk.\nIn Sub putproductshort.  (ERROR:  3026)")
            .title(RegisterTitle(st))
            .buttons(ui::vbOKOnly);
        prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.");
        w.command1_Click();
    });
    prompts.verify();
    disk.fill(false);
    EXPECT_EQ(logRows(), before);
    Shown shown;
    tender([&](RecordingTender& w) {
        prompts.ExpectBox("The receipt of this transaction was printed when it was first tendered; it is not printed "
                          "again.  Print Last Receipt prints it once the transaction is recorded.");
        expectRecorded(shown);
        type(0, "20.00");
        w.command1_Click();
    });
    prompts.verify();
    EXPECT_EQ(shown.message, "Transaction Recorded");
    EXPECT_EQ(called("print"), 1);
    EXPECT_EQ(logRows(), before + 1);
}

// A second Enter and a second click on OK while the first OK runs, at its pending-events points: inside
// the card step and while the printer-error box is up. One sale: one log row, one journal record, one
// card charge and one receipt.
TEST_F(RecordingTill, ASecondEnterOrOKWhileOKRunsRecordsOnce) {
    const std::string printerBox = "A printer error occurred";
    for (const char* where : {"card step", "printer-error box"}) {
        SCOPED_TRACE(where);
        const bool card = std::string(where) == "card step";
        cells({{SysDefCell::ChargeProgram, card ? 1 : 0},
               {SysDefCell::ChargeScreen, 3},
               {SysDefCell::PrintReceipts, 1}});
        sale("10.80");
        const int64_t before = logRows();
        const std::string journalBefore = journal();
        t->printFails = !card;
        t->cardResults = {1};
        if (card) t->duringCard = [this] { pressAgain(); };
        WhileBoxUp script;
        if (!card) {
            script.at(printerBox, [this] { pressAgain(); });
            script.ExpectBox(printerBox + std::string(" which may have prevented a receipt from being printed.  Do you "
                                                      "want to record this transaction anyway?"))
                .answer(ui::vbYes);
        }
        Shown shown;
        std::string record;
        tender([&](RecordingTender& w) {
            modals.Expect("Trecorded", [&](QDialog& d) {
                record = JournalRecordText(st);
                d.accept();
            });
            type(card ? 2 : 0, card ? "10.80" : "20.00");
            w.command1->click();
            ui::DoEvents();
        });
        ui::DoEvents();
        script.verify();
        EXPECT_EQ(logRows(), before + 1);
        EXPECT_EQ(rowsOf(number), 1);
        EXPECT_EQ(journal(), journalBefore + record);
        EXPECT_EQ(called("card"), card ? 1 : 0);
        EXPECT_EQ(called("print"), 1);
        EXPECT_EQ(called("file"), 1);
        // After a printer error the paper is not fed back, whatever the second click did meanwhile.
        EXPECT_EQ(called("reverse"), card ? 1 : 0);
        t->duringCard = nullptr;
        t->calls.clear();
    }
}

// An error no posting step traps (a line whose amount overflows the money type, met when the product's
// figures are added up): the recording is rolled back, the error's text shows first, then "Transaction
// was NOT RECORDED!"; the store is as before, the lines stay and the number goes back.
TEST_F(RecordingTill, AnUntrappedErrorWhilePostingShowsItsTextThenNotRecorded) {
    sale("10.80");
    st.SaleLine.Quantity[1] = M("2");
    st.SaleLine.Price[1] = M("900000000000000.00");
    const std::string before = storeDump();
    const std::string numbers = read(std::string(suite::fn::Numbers));
    const std::string journalBefore = journal();
    const int beeps = prompts.beeps();
    prompts.ExpectBox("Overflow").title(RegisterTitle(st)).icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.")
        .title("Transaction Rollback")
        .icon(ui::Icon::Information);
    std::string taken;
    tender([&](RecordingTender& w) {
        taken = st.Numbering.NumberText;
        type(0, "20.00");
        w.command1_Click();
        EXPECT_FALSE(w.isVisible());
    });
    prompts.verify();
    EXPECT_EQ(prompts.beeps() - beeps, 2);  // before the error's box and before the rollback's
    EXPECT_EQ(storeDump(), before);
    EXPECT_EQ(journal(), journalBefore);
    EXPECT_EQ(read(std::string(suite::fn::Numbers)), numbers);
    EXPECT_EQ(st.TransHeader.LineCount, 1);
    EXPECT_FALSE(db::DBEngine::Workspaces(0).InTransaction());
    // The next total takes the same number again.
    tender([&](RecordingTender&) { EXPECT_EQ(st.Numbering.NumberText, taken); });
}

TEST_F(RecordingTill, TheTapeReceiptIsComposedAndFiledBeforeTheSaleIsRecorded) {
    cells({{SysDefCell::DefaultReceiptType, 0}});
    t->realFiling = true;
    sale("10.80");
    Shown shown;
    tender([&](RecordingTender& w) {
        expectRecorded(shown);
        type(0, "20.00");
        w.command1->click();
    });
    const std::string receipt = testsupport::ReadBytes(files::ResolvePath(LastReceiptPath(st)));
    EXPECT_NE(receipt.find("   #" + number), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("CHANGE"), std::string::npos) << receipt;
    EXPECT_EQ(filedReceipt(number), receipt);
    EXPECT_EQ(st.ReceiptKind, 1);
}

// The last receipt (Print Last Receipt's) is the receipt of the last sale recorded: a sale that is not
// recorded leaves the one before whole, its retry replaces it whole once recorded; a last-receipt file that
// cannot be written after the recording says so, naming it, and keeps the receipt before.
TEST_F(RecordingTill, AReceiptIsTheLastReceiptOnlyOnceItsSaleIsRecorded) {
    cells({{SysDefCell::DefaultReceiptType, 0}});
    t->realFiling = true;
    const std::string path = files::ResolvePath(LastReceiptPath(st));
    testsupport::WriteBytes(path, "EARLIER RECEIPT\r\n");
    sale("10.80");
    tender([&](RecordingTender& w) {
        type(0, "20.00");
        Hold();
        prompts.ExpectBox(lockedBox).buttons(ui::vbRetryCancel).answer(ui::vbCancel);
        prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.");
        w.command1_Click();
        LetGo();
    });
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(path), "EARLIER RECEIPT\r\n");
    Shown shown;
    tender([&](RecordingTender& w) {
        expectRecorded(shown);
        type(0, "20.00");
        w.command1_Click();
    });
    const std::string receipt = testsupport::ReadBytes(path);
    EXPECT_NE(receipt.find("   #" + number), std::string::npos) << receipt;
    EXPECT_EQ(filedReceipt(number), receipt);

    // The next sale's receipt meets a full disk when it is kept.
    files::SetWriteHook([](const std::string& written) {
        if (written.ends_with("/Temprcpt.tvy")) files::ThrowForErrno(ENOSPC, written);
    });
    sale("10.80");
    tender([&](RecordingTender& w) {
        prompts.ExpectBox("The receipt of this transaction was not kept as the last receipt in " + path +
                          ":\n\nNo space left on device\n\nPrint Last Receipt prints the receipt kept before it.")
            .icon(ui::Icon::Exclamation);
        expectRecorded(shown);
        type(0, "20.00");
        w.command1_Click();
    });
    files::SetWriteHook(nullptr);
    prompts.verify();
    EXPECT_EQ(testsupport::ReadBytes(path), receipt);
}

// The receipt's row goes into the receipt store with the sale, in its one transaction: a store that refuses
// the row leaves the sale not recorded (no log row, the drawer and stock as they were, no row for its
// number) and the cashier told; tendered again once the store takes it, the sale is recorded with its row.
TEST_F(RecordingTill, ASaleWhoseReceiptTheStoreRefusesIsNotRecorded) {
    if (testsupport::OnServerStore()) GTEST_SKIP() << "a trigger of the store file";
    cells({{SysDefCell::DefaultReceiptType, 0}});
    t->realFiling = true;
    auto refuse = [&](bool on) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(file("store.db").c_str(), &h), SQLITE_OK);
        const char* sql = on ? "CREATE TRIGGER refuse_receipt BEFORE INSERT ON [Receipt] "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                             : "DROP TRIGGER refuse_receipt;";
        EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        sqlite3_close(h);
    };
    auto drawerCash = [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Drawers)));
        db::Recordset rs = d.OpenRecordset("SELECT SUM([Cash]) AS c FROM [Drawers]", db::dbOpenSnapshot);
        const std::string cash = rs("c").IsNull() ? "none" : rt::Format(rs("c").toMoney(), "0.00");
        rs.Close();
        d.Close();
        return cash;
    };
    auto stock = [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::Products)));
        db::Recordset rs = d.OpenRecordset("SELECT [Inventory Qty] AS q FROM [product1] WHERE [Product Code] = ?",
                                           {"1001"}, db::dbOpenSnapshot);
        const std::string qty = rt::Format(rs("q").toMoney(), "0.00");
        rs.Close();
        d.Close();
        return qty;
    };
    sale("10.80");
    const int64_t rows = logRows();
    const std::string cash = drawerCash(), qty = stock();
    refuse(true);
    tender([&](RecordingTender& w) {
        type(0, "20.00");
        // The store's refusal as the engine words a refused row.
        prompts.ExpectBox("Data type conversion error.\nIn Sub putreceipt-40.   (ERROR:  3421)")
            .title(RegisterTitle(st))
            .buttons(ui::vbOKOnly);
        prompts.ExpectBox("Transaction was NOT RECORDED!\n\nPress OK to return to the transaction.")
            .title("Transaction Rollback");
        w.command1_Click();
    });
    prompts.verify();
    EXPECT_EQ(logRows(), rows);
    EXPECT_EQ(drawerCash(), cash);
    EXPECT_EQ(stock(), qty);
    EXPECT_EQ(filedReceipt(number), "<none>");

    refuse(false);
    Shown shown;
    tender([&](RecordingTender& w) {
        expectRecorded(shown);
        type(0, "20.00");
        w.command1_Click();
    });
    EXPECT_EQ(shown.message, "Transaction Recorded");
    EXPECT_EQ(logRows(), rows + 1);
    EXPECT_NE(drawerCash(), cash);
    EXPECT_NE(filedReceipt(number).find("   #" + number), std::string::npos);
}

TEST_F(RecordingTill, F7FilesTheTapeReceiptAsAnOpenTransaction) {
    cells({{SysDefCell::DefaultReceiptType, 0}, {SysDefCell::TapeSignOrders, 1}});
    t->realFiling = true;
    sale("10.80");
    Shown shown;
    tender([&](RecordingTender& w) {
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF3); });
        expectRecorded(shown);
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
    });
    EXPECT_EQ(shown.message, "Transaction Stored");
    const std::string receipt = testsupport::ReadBytes(files::ResolvePath(LastReceiptPath(st)));
    EXPECT_EQ(st.ReceiptKind, 5);
    EXPECT_EQ(st.OpenTransactionReceipt, 0);
    EXPECT_EQ(receipt.find("CHANGE"), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("Authorization Signature:"), std::string::npos) << receipt;
    EXPECT_EQ(filedReceipt(number), receipt);
}

// A statement text that is no text (a byte no text holds) is read before anything is stored, as OK reads it:
// the transaction is not stored (no open row, no receipt row), the cashier told naming the file, and the
// transaction stays in the tender window; stored again once the file is mended, with its receipt's row.
TEST_F(RecordingTill, F7WithAStatementFileOfNoTextStoresNothing) {
    cells({{SysDefCell::DefaultReceiptType, 0}, {SysDefCell::TapeStatementFile, 3}});
    t->realFiling = true;
    const std::string statement = data + "/RCPT40C.TXT";
    testsupport::WriteBytes(statement, std::string("NO REFUNDS\0\x13\r\n", 14));
    auto openRows = [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file(std::string(suite::fn::OpenTran)));
        db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) AS n FROM [OpenTran]", db::dbOpenSnapshot);
        const int64_t n = rs("n").toLong();
        rs.Close();
        d.Close();
        return n;
    };
    sale("10.80");
    const int64_t before = openRows();
    tender([&](RecordingTender& w) {
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF3); });
        prompts.ExpectBox("The receipt's statement text could not be read: " + statement +
                          " is not a text file: it holds the byte 00 (hex) at byte 11, which no text holds.  It is "
                          "damaged, or not the file its name says.\n\nThe transaction was not stored.  Mend the "
                          "statement file, or choose another statement or none (Modify Receipt), then store it "
                          "again.")
            .title(RegisterTitle(st))
            .icon(ui::Icon::Exclamation);
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
        EXPECT_TRUE(w.isVisible());
        prompts.verify();
        EXPECT_EQ(openRows(), before);
        EXPECT_EQ(filedReceipt(number), "<none>");

        testsupport::WriteBytes(statement, "NO REFUNDS\r\n");
        Shown shown;
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF3); });
        expectRecorded(shown);
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
        EXPECT_EQ(shown.message, "Transaction Stored");
    });
    EXPECT_EQ(openRows(), before + 1);
    EXPECT_NE(filedReceipt(number).find("NO REFUNDS\r\n"), std::string::npos) << filedReceipt(number);
}

// The work order printed from the receipt window: it opens on the receipt just filed under the
// transaction's own number; leaving it unprinted counts as a printer failure (no paper reversed).
TEST_F(RecordingTill, F7WithPrintOpensTheFiledReceiptInTheReceiptWindow) {
    cells({{SysDefCell::DefaultReceiptType, 0}});
    t->realFiling = true;
    t->realPreview = true;
    sale("10.80");
    Shown shown;
    tender([&](RecordingTender& w) {
        modals.Expect("WO", [](QDialog& d) { ui::SendKey(static_cast<WO&>(d).vaBtn1[0], ui::vbKeyF2); });
        modals.Expect("receipt", [&](QDialog& d) {
            auto& r = static_cast<receipt&>(d);
            EXPECT_EQ(r.Data1Caption->text().toStdString(), number);
            EXPECT_EQ(r.ReceiptText(), filedReceipt(number));
            ui::SendKey(&r, ui::vbKeyEscape);
        });
        expectRecorded(shown);
        ui::SendKey(w.Text1[0], ui::vbKeyF7);
    });
    EXPECT_EQ(shown.message, "Transaction Stored");
    EXPECT_EQ(t->calls, (std::vector<std::string>{"file 0 open", "preview"}));
}

}  // namespace
