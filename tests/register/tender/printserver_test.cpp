// A sale's receipt through the test's own print server, in both registers: on the raw receipt queue the
// drawer kick, the tape receipt and its paper cut leave as one job; a receipt queue or laser queue that
// refuses jobs, or was deleted since it was chosen (and the register started again), asks the printer-error
// question with the queue's reason, and No records nothing and sends nothing to any queue.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "common/enums.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/print/raw.h"
#include "platform/print/receiptdriver.h"
#include "register/core/numbering.h"
#include "register/receipts/printer.h"
#include "register/receipts/printerselect.h"
#include "register/receipts/reprint.h"
#include "register/tender/trecorded.h"
#include "tests/register/tender/recording_till.h"
#include "tests/support/print_server.h"

namespace {

struct ServerTill : till::RecordingTill, ::testing::WithParamInterface<RegisterBuild> {
    testsupport::PrintServer server;

    ServerTill() { SetRegisterBuild(st, GetParam()); }
    void SetUp() override {
        if (!server.usable()) GTEST_SKIP() << "cupsd cannot be started here (cups-daemon)";
        ASSERT_TRUE(server.AddRawQueue("Receipt"));
        ASSERT_TRUE(server.AddLaserQueue("Laser"));
        ASSERT_TRUE(server.MakeDefault("Receipt"));
        till::RecordingTill::SetUp();
        GiveStationPrinter(cr->devices(),
                           std::make_unique<prn::Printer>(prn::ReceiptOrOther(std::make_shared<prn::SystemRawSink>(),
                                                                              prn::QueueBackend),
                                                          prn::InstalledPrinters()));
        tapePrinter();
        cr->devices().RawSink = std::make_unique<prn::SystemRawSink>();
        t->realPrinting = true;
        t->realDrawer = true;
        t->realFiling = true;
    }
    // An Epson tape printer that cuts with ESC = 1, GS V 0 and opens the drawer with ESC = 1, ESC p (set again
    // after a sale: the next transaction reads the store's settings afresh).
    void tapePrinter() {
        cells({{SysDefCell::PrintReceipts, 1}, {SysDefCell::PrinterDriver, 2}, {SysDefCell::CutCommand, 11},
               {SysDefCell::DrawerType, 6}, {SysDefCell::DrawerOnlyCash, 0}, {SysDefCell::TapeAdvance, 1}});
    }
    void choose(const std::string& queue) {
        for (const prn::PrinterInfo& info : cr->devices().Printer->Printers())
            if (info.deviceName == queue) cr->devices().Printer->SetCurrent(info);
        ASSERT_EQ(cr->devices().Printer->DeviceName(), queue);
    }
    // The tender opened (the keyboard register's F8 hands over to the tender's keyboard form, which opens it
    // as this does), 20.00 cash entered and OK pressed; `recorded`: the sale is recorded (Trecorded closed).
    void payCash(bool recorded) {
        modals.Expect("Tender", [this, recorded](QDialog&) {
            if (recorded)
                modals.Expect("Trecorded",
                              [](QDialog& d) { ui::SendKey(static_cast<Trecorded&>(d).Command1, ui::vbKeyEscape); });
            QLineEdit* cash = t->Text1[0];
            cash->setFocus();
            cash->setText("20.00");
            if (GetParam() == RegisterBuild::Touch) t->Text1[1]->setFocus();
            t->command1_Click();
            if (t->isVisible()) t->Command2_Click();
        });
        if (GetParam() == RegisterBuild::Keyboard) {
            BumpTNum(st, BumpMode::Take, nullptr);
            cr->OpenTender();
        } else {
            ui::SendKey(cr->Text1, ui::vbKeyF8);
        }
    }
};

TEST_P(ServerTill, TheDrawerKickTheTapeReceiptAndItsCutAreOneJob) {
    cells({{SysDefCell::DefaultReceiptType, 0}});
    sale("10.80");
    const int64_t before = logRows();
    payCash(true);
    prompts.verify();
    EXPECT_EQ(logRows(), before + 1);
    const std::vector<testsupport::PrintServer::Job> queued = server.Jobs("Receipt");
    ASSERT_EQ(queued.size(), 1u);
    // ESC = 1 (the printer selected), ESC p 0 50 250 (the drawer's pulse); ESC @, ESC t 16 (the receipt's
    // start); the heading, ESC M 0 (the body's font), the receipt and its advance line; ESC = 1, GS V 0 (the
    // cut) last.
    const std::string kick("\x1b=\x01\x1bp02\xfa", 8), start("\x1b@\x1bt\x10", 5), font("\x1bM\x00", 3),
        cut("\x1b=\x01\x1dV\x00", 6);
    EXPECT_EQ(server.Document(queued[0].id),
              kick + start +
                  "           Maple Street Goods\n"
                  "           418 Maple Street\n"
                  "         Springfield, IL 62701\n"
                  "             (217) 555-0142\n"
                  "\n" +
                  font +
                  "   #000001          \n"
                  "   DATE: 13-Dec-26     TIME: 09:30 AM\n"
                  "\n"
                  "Coffee Mug\n"
                  "Stoneware, 12 oz\n"
                  "     1.00 EA @     8.99             8.99\n"
                  "\n"
                  "                      SUBTOTAL     10.80\n"
                  "                     SALES TAX      0.00\n"
                  "\n"
                  "                         TOTAL     10.80\n"
                  "\n"
                  "                          CASH     20.00\n"
                  "                        CHANGE      9.20\n"
                  "\n"
                  "    Thank you for shopping with us!\n"
                  "  Returns within 30 days with receipt.\n"
                  "\n"
                  " \n" +
                  cut);

    // Print Last Receipt: the kept receipt and its cut, one job of their own, with no drawer kick.
    tapePrinter();
    int16_t layout = ReceiptPrinterType::Tape;
    PrintTempReceipt(st, cr->devices(), layout);
    prompts.verify();
    const std::vector<testsupport::PrintServer::Job> again = server.Jobs("Receipt");
    ASSERT_EQ(again.size(), 2u);
    const std::string reprint = server.Document(again[1].id);
    EXPECT_EQ(reprint.substr(0, 5), start);
    ASSERT_GE(reprint.size(), 6u);
    EXPECT_EQ(reprint.find(cut), reprint.size() - 6);
    EXPECT_NE(reprint.find("                          CASH     20.00\n"), std::string::npos);
    EXPECT_EQ(reprint.find(kick), std::string::npos);

    // The queue refusing jobs now: the reprint says it was not printed, and why.
    ASSERT_TRUE(server.Reject("Receipt"));
    prompts.ExpectBox("The last receipt was not printed.\n\nPrinter error: the printer Receipt did not take the job "
                      "(Destination \"Receipt\" is not accepting jobs.)");
    PrintTempReceipt(st, cr->devices(), layout);
    prompts.verify();
    EXPECT_EQ(server.Jobs("Receipt").size(), 2u);
}

// The receipt's queue refuses jobs, or was deleted since it was chosen: the question ends with the queue's
// reason, No leaves the sale in the tender unrecorded, and no queue got a job.
TEST_P(ServerTill, AQueueThatRefusesOrIsGoneAsksThePrinterQuestionNamingIt) {
    struct Case {
        const char* queue;
        int receiptType;
        bool deleted;
        const char* reason;
    };
    const Case cases[] = {
        {"Receipt", 0, false, "the printer Receipt did not take the job (Destination \"Receipt\" is not accepting jobs.)"},
        {"Receipt", 0, true, "the printer Receipt is not installed"},
        {"Laser", 2, false, "the printer Laser did not take the job (Destination \"Laser\" is not accepting jobs.)"},
        {"Laser", 2, true, "the printer Laser is not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.queue) + (c.deleted ? " deleted" : " refusing"));
        // Both queues there and taking jobs again, the station's list read afresh.
        ASSERT_TRUE(server.AddRawQueue("Receipt"));
        ASSERT_TRUE(server.AddLaserQueue("Laser"));
        ASSERT_TRUE(server.MakeDefault("Receipt"));
        cr->devices().Printer->SetPrinters(prn::InstalledPrinters());
        choose(c.queue);
        const std::string other = std::string(c.queue) == "Receipt" ? "Laser" : "Receipt";
        const size_t otherJobs = server.Jobs(other).size(), ownJobs = server.Jobs(c.queue).size();
        ASSERT_TRUE(c.deleted ? server.Remove(c.queue) : server.Reject(c.queue));
        if (c.deleted) {
            // The register started again: the printers read afresh and the station's choice selected as the
            // start-up selects it. The queue chosen and gone stays the choice; no other takes its jobs.
            st.StationSettings.PrinterDevice = c.queue;
            st.StationSettings.PrinterPort = cr->devices().Printer->Port();
            GiveStationPrinter(cr->devices(),
                               std::make_unique<prn::Printer>(prn::ReceiptOrOther(std::make_shared<prn::SystemRawSink>(),
                                                                                  prn::QueueBackend),
                                                              prn::InstalledPrinters()));
            SelectPrinter(st, *cr->devices().Printer);
            EXPECT_EQ(cr->devices().Printer->DeviceName(), c.queue);
        }
        tapePrinter();
        // The drawer's raw kick goes to the current printer: with the laser receipts, no drawer.
        cells({{SysDefCell::DefaultReceiptType, c.receiptType}, {SysDefCell::DrawerType, c.receiptType == 0 ? 6 : 0}});
        sale("10.80");
        const int64_t before = logRows();
        // The drawer's kick for the receipt printer, which the register restarted knows only by its name now,
        // goes to that queue alone: it is gone.
        if (c.deleted && c.receiptType == 0) prompts.ExpectBox("Printer Error!");
        prompts
            .ExpectBox("A printer error occurred which may have prevented a receipt from being printed.  Do you want "
                       "to record this transaction anyway?\n\nPrinter error: " + std::string(c.reason))
            .answer(ui::vbNo);
        payCash(false);
        prompts.verify();
        EXPECT_EQ(logRows(), before);
        EXPECT_EQ(server.Jobs(other).size(), otherJobs);
        if (!c.deleted) {
            EXPECT_EQ(server.Jobs(c.queue).size(), ownJobs);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ServerTill, ::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                         [](const auto& info) { return info.param == RegisterBuild::Touch ? "tamber" : "Selvo"; });

}  // namespace
