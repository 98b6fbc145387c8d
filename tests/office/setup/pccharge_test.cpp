// The card-processing setup windows offscreen on a copy of the sample store, over a printer object whose
// installed printers are a fixed list: what "&OK / Save" writes to the station's charge.tvy line by line,
// what a reopened window shows, the second window's boxes, Cancel and the close box, and a file that
// cannot be written.
#include <gtest/gtest.h>

#include <QApplication>

#include "common/enums.h"
#include "office/setup/chargesetup.h"
#include "office/setup/pccharge.h"
#include "platform/print/recording.h"
#include "platform/ui/keys.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"

namespace {

// Names count from 1 because entry 0 of the window's list is the receipt-printer default; entry n
// is then "Printer n".
std::vector<prn::PrinterInfo> Installed(int count) {
    std::vector<prn::PrinterInfo> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({"Printer " + std::to_string(i), "ipp://host/p" + std::to_string(i), "driver"});
    return list;
}

// The backend factory holds its own share of the recording, which keeps it alive after this
// function returns, and each backend it makes records into that same one.
std::unique_ptr<prn::Printer> PrinterOver(std::vector<prn::PrinterInfo> printers) {
    auto rec = std::make_shared<prn::Recording>();
    return std::make_unique<prn::Printer>(
        [rec](const prn::PrinterInfo&) -> std::unique_ptr<prn::Backend> {
            return std::make_unique<prn::RecordingBackend>(rec);
        },
        std::move(printers));
}

// The lines of a file, without their CR LF ends.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        // Text after the last CR LF is dropped, so a last line written without its ending shows up
        // as one line too few.
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string ChargeFile(std::initializer_list<const char*> lines) {
    std::string f;
    for (const char* l : lines) f += std::string(l) + "\r\n";
    return f;
}

class OfficeCharge : public OfficeTest {
protected:
    ui::test::ModalScript modals;
    // Held by pointer so that a test can put in a printer object with another list before it opens
    // the window.
    std::unique_ptr<prn::Printer> printer = PrinterOver(Installed(3));

    void SetUp() override {
        OfficeTest::SetUp();
        // The folder set up by the base class is replaced by a fresh copy of the sample store, and
        // its charge.tvy removed, so each test starts without a file unless it writes one.
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::Sample, app);
        std::filesystem::remove(file("charge.tvy"));
        st.Settings.Cells[SysDefCell::ChargeProgram] = 1;  // PC-Charge
    }

    // The window is loaded by hand and then run modally, with `work` called while it is open.
    // `work` has to end it with a button or the close box. The window is gone when this returns,
    // so effects of its closing can be checked right after.
    int Open(const std::function<void(pccharge&)>& work) {
        pccharge w(st, *printer);
        w.Form_Load();
        modals.Expect("pccharge", [&](QDialog&) { work(w); });
        return ui::RunModal(w);
    }
    // "&More" from the first window, running `work` in the second.
    void More(pccharge& w, const std::function<void(pccharge2&)>& work) {
        // The second window runs to its end inside the click below, so it has to be expected
        // first; when More returns, the first window is still open and `work` there goes on.
        modals.Expect("pccharge2", [&](QDialog& d) { work(static_cast<pccharge2&>(d)); });
        w.Command1[1]->click();
    }
    std::vector<std::string> written() const { return Lines(read("charge.tvy")); }
};

TEST_F(OfficeCharge, WithoutAFileItOpensOnTheDefaultsAndSavesThem) {
    Open([this](pccharge& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Charge Card Setup");
        EXPECT_EQ(w.Combo1->currentText().toStdString(), "Default to Receipt Printer");
        EXPECT_EQ(w.Text1->text().toStdString(), "");
        EXPECT_TRUE(w.OptCCcompany[0]->isChecked());
        EXPECT_EQ(w.OptCCcompany[0]->text().toStdString(), "Card Establishment Services (CES)");
        EXPECT_TRUE(w.Text2->isHidden());
        EXPECT_TRUE(w.Option1[1]->isChecked());
        // The second window is confirmed unchanged, which must neither alter the defaults nor
        // bring up the advice about the user name.
        More(w, [](pccharge2& m) {
            EXPECT_EQ(m.windowTitle().toStdString(), "Charge Card Setup  (Screen 2)");
            EXPECT_EQ(m.Text4->text().toStdString(), "User1");
            EXPECT_EQ(m.Text2->text().toStdString(), "1");
            m.vaBtn1->click();
        });
        w.Command1[0]->click();
    });
    EXPECT_EQ(read("charge.tvy"), ChargeFile({"Default to Receipt Printer", "N/A", "\\", "User1", "0", "CES", "", "", "",
                                              "", "", "", " 1 ", "", " 0 ", " 0 "}));
}

TEST_F(OfficeCharge, EachProcessorStoresItsIndexAndCodeAndAReopenedWindowSelectsIt) {
    // Only button 25 has a code typed by the user, stored trimmed and in capitals, so " abc "
    // becomes "ABC". The others store a fixed code.
    const struct {
        int button;
        const char* other;
        const char* index;
        const char* code;
    } cases[] = {
        {25, " abc ", "25", "ABC"},
        {16, "", "16", "ESA"},
        {17, "", "17", "NCP"},
        {24, "", "24", "MVRK"},
    };
    for (const auto& c : cases) {
        Open([&](pccharge& w) {
            // From the second case on, the window opens on the processor saved by the case before,
            // so this also tests moving away from 25, where the code box has to hide again.
            w.OptCCcompany[c.button]->click();
            EXPECT_EQ(w.Text2->isHidden(), c.button != 25);
            w.Text2->setText(c.other);
            w.Command1[0]->click();
        });
        // Stops the test here if the file is short, as the indexes below would otherwise run past
        // the end.
        ASSERT_EQ(written().size(), 16u);
        EXPECT_EQ(written()[4], c.index);
        EXPECT_EQ(written()[5], c.code);
        Open([&](pccharge& w) {
            EXPECT_TRUE(w.OptCCcompany[c.button]->isChecked()) << c.index;
            EXPECT_EQ(w.Text2->isHidden(), c.button != 25);
            EXPECT_EQ(w.Text2->text().toStdString(), c.button == 25 ? c.code : "");
            w.Command1[2]->click();
        });
    }
}

TEST_F(OfficeCharge, ThePathAndTheSlipPrinterAreWrittenAsChosen) {
    Open([](pccharge& w) {
        // The default entry and the three installed printers.
        ASSERT_EQ(w.Combo1->count(), 4);
        EXPECT_EQ(w.Combo1->itemText(2).toStdString(), "Printer 2 on ipp://host/p2");
        w.Combo1->setCurrentIndex(2);
        w.Option1[2]->click();  // X-Charge
        EXPECT_TRUE(w.Frame1->isHidden());
        EXPECT_FALSE(w.Image1[0]->isHidden());
        w.Command2->click();
        EXPECT_EQ(w.Text1->text().toStdString(), "C:\\Progra~1\\X-Charge\\LocalTran\\");
        // click() does not move the focus, so the path box is never left before the save. OK has
        // to take the text from it by itself, and this is what the focus here sets up.
        w.Text1->setFocus();
        w.Text1->setText("  /mnt/card  ");
        w.Command1[0]->click();  // the path being edited is taken, trimmed
    });
    // The spaces go first and a backslash is added after, so "  /mnt/card  " is stored as
    // "/mnt/card\".
    EXPECT_EQ(written()[2], "/mnt/card\\");
    EXPECT_EQ(st.Settings.Cells[SysDefCell::ChargeProgram], 2);
    EXPECT_EQ(written()[0], "Printer 2");
    EXPECT_EQ(written()[1], "ipp://host/p2");
    // The slip printer is the office's current printer once the window has gone.
    EXPECT_EQ(printer->DeviceName(), "Printer 2");
    // A mounted folder typed with its own separator at the end keeps it alone.
    Open([](pccharge& w) {
        w.Text1->setText("/tmp/card/");
        // Called directly, because setting the text of a box without the focus does not cause it
        // to be left.
        w.Text1_LostFocus();
        w.Command1[0]->click();
    });
    EXPECT_EQ(written()[2], "/tmp/card/");
}

TEST_F(OfficeCharge, ThirtyInstalledPrintersShowEntryZeroAndTwentyFiveMore) {
    printer = PrinterOver(Installed(30));
    Open([](pccharge& w) {
        // The list stops at 25 printers after the default entry, so Printer 26 to Printer 30 are
        // not offered.
        EXPECT_EQ(w.Combo1->count(), 26);
        EXPECT_EQ(w.Combo1->itemText(0).toStdString(), "Default to Receipt Printer");
        EXPECT_EQ(w.Combo1->itemText(25).toStdString(), "Printer 25 on ipp://host/p25");
        w.Command1[2]->click();
    });
}

TEST_F(OfficeCharge, TheSecondWindowsBoxesReachTheFile) {
    // A count out of range, a text that is no number and an empty box all become 1, but a typed 0
    // is a valid count and stays.
    const struct {
        const char* copies;
        const char* shown;  // the box once left
        const char* line13;
    } copies[] = {{"150", "1", " 1 "}, {"x", "1", " 1 "}, {"0", "0", " 0 "}, {"7", "7", " 7 "}, {"", "1", " 1 "}};
    for (const auto& c : copies) {
        Open([&](pccharge& w) {
            More(w, [&](pccharge2& m) {
                m.Text2->setFocus();
                m.Text2->setText(c.copies);
                m.Text3->setFocus();  // leaves the copies box
                EXPECT_EQ(m.Text2->text().toStdString(), c.shown) << c.copies;
                m.vaBtn1->click();
            });
            w.Command1[0]->click();
        });
        EXPECT_EQ(written()[12], c.line13) << c.copies;
    }
    // One line holds both choices as a sum: hiding the expiry date counts 2 and showing the last
    // four digits only counts 1, so both give 3.
    const struct {
        bool noExpiry, lastFour;
        const char* line16;
    } masking[] = {{true, true, " 3 "}, {false, true, " 1 "}, {true, false, " 2 "}, {false, false, " 0 "}};
    for (const auto& c : masking) {
        Open([&](pccharge& w) {
            More(w, [&](pccharge2& m) {
                m.Check2->setValue(c.noExpiry ? 1 : 0);
                m.Check4->setValue(c.lastFour ? 1 : 0);
                // The spaces at the ends are trimmed before the text is cut to 40 characters,
                // which is why the stored line may itself end in a space, after "hope".
                m.Text1[0]->setText("  Thank you for shopping with us, we hope to see you again soon  ");
                m.Text3->setText(" M0000123 ");
                m.Check1->setValue(1);
                m.Text5->setText(" APPROVED ");
                m.vaBtn1->click();
            });
            w.Command1[0]->click();
        });
        EXPECT_EQ(written()[15], c.line16);
        EXPECT_EQ(written()[6], "Thank you for shopping with us, we hope ");
        EXPECT_EQ(written()[11], "M0000123");
        EXPECT_EQ(written()[13], "APPROVED");
        EXPECT_EQ(written()[14], " 1 ");
    }
}

TEST_F(OfficeCharge, AChangedUserIsAdvisedAndCutToEightAnEmptyOneIsUser1) {
    // The name is trimmed and cut to eight characters. " User1 " is the loaded name once trimmed,
    // so there is no advice; the empty box is advised although User1 is stored in the end.
    const struct {
        const char* typed;
        const char* stored;
        bool advice;
    } cases[] = {{"Cashier123", "Cashier1", true}, {"", "User1", true}, {" User1 ", "User1", false}};
    for (const auto& c : cases) {
        if (c.advice)
            prompts.ExpectBox(
                "The PC Charge User must match a user identified in PC Charge User Setup.  If PC Charge is a "
                "single-user version the user User specified here must be USER1 or the system will not process "
                "transactions.")
                .title("User Change")
                .icon(ui::Icon::Information)
                .buttons(ui::vbOKOnly);
        Open([&](pccharge& w) {
            More(w, [&](pccharge2& m) {
                m.Text4->setText(c.typed);
                m.vaBtn1->click();
            });
            w.Command1[0]->click();
        });
        prompts.verify();
        EXPECT_EQ(written()[3], c.stored) << c.typed;
        // Back to the first user for the next case.
        std::filesystem::remove(file("charge.tvy"));
    }
}

TEST_F(OfficeCharge, WithXChargeThePcChargeBoxesAreDisabledButStillTaken) {
    // The file holds values that differ from the defaults, so boxes that were disabled and
    // skipped, or reset, would show in the saved lines.
    write("charge.tvy", ChargeFile({"Default to Receipt Printer", "N/A", "/mnt/x\\", "Clerk", "0", "CES", "", "", "", "",
                                    "", "M42", " 2 ", "OK", " 1 ", " 0 "}));
    st.Settings.Cells[SysDefCell::ChargeProgram] = 2;
    Open([this](pccharge& w) {
        EXPECT_TRUE(w.Frame1->isHidden());
        EXPECT_FALSE(w.OptCCcompany[3]->isEnabled());
        More(w, [](pccharge2& m) {
            // The element type is spelled out because the boxes are of different classes, from
            // which no common type could be deduced.
            for (QWidget* c : std::initializer_list<QWidget*>{m.Text3, m.Text4, m.Label3, m.Label4, m.Check1, m.Text5})
                EXPECT_FALSE(c->isEnabled());
            EXPECT_EQ(m.Text3->text().toStdString(), "M42");
            // Confirming takes the text of the disabled boxes too, so the PC Charge values outlast
            // a time spent with X-Charge.
            m.vaBtn1->click();
        });
        w.Command1[0]->click();
    });
    EXPECT_EQ(written()[3], "Clerk");
    EXPECT_EQ(written()[11], "M42");
    EXPECT_EQ(written()[13], "OK");
    EXPECT_EQ(written()[14], " 1 ");
}

TEST_F(OfficeCharge, CancelAndTheCloseBoxWriteNothingAndPutTheAvsCellBack) {
    write("charge.tvy", ChargeFile({"Printer 1", "ipp://host/p1", "\\", "User1", "3", "NB", "", "", "", "", "", "", " 1 ",
                                    "", " 0 ", " 0 "}));
    const std::string before = read("charge.tvy");
    // Both ways out are run, since the close box does not pass through the Cancel button's click
    // and has to undo the cell all the same.
    for (bool closeBox : {false, true}) {
        st.Settings.Cells[SysDefCell::UseAvs] = 0;
        const int r = Open([&](pccharge& w) {
            EXPECT_TRUE(w.OptCCcompany[3]->isChecked());
            More(w, [](pccharge2& m) {
                m.Check3->setValue(1);
                m.vaBtn1->click();
            });
            // The second window's button sets this cell in memory at once, while the rest waits
            // for the first window's OK. Leaving the first window without OK must therefore put it
            // back.
            EXPECT_EQ(st.Settings.Cells[SysDefCell::UseAvs], 1);
            // A change in the first window as well, so that an unwanted save would alter the file.
            w.OptCCcompany[5]->click();
            if (closeBox)
                w.close();
            else
                w.Command1[2]->click();
        });
        EXPECT_EQ(r, QDialog::Rejected);
        EXPECT_EQ(st.Settings.Cells[SysDefCell::UseAvs], 0);
        EXPECT_EQ(read("charge.tvy"), before);
    }
}

TEST_F(OfficeCharge, AFileThatCannotBeWrittenIsReportedAndTheWindowStays) {
    write("charge.tvy", ChargeFile({"Default to Receipt Printer", "N/A", "\\", "User1", "0", "CES"}));
    const std::string before = read("charge.tvy");
    // Made directly and not through Open(), because the same window has to live through two failed
    // saves and then a good one.
    pccharge w(st, *printer);
    // Six items of fifteen: told as the window opens.
    prompts.ExpectBox(file("charge.tvy") +
                      " is damaged: it ends before its 15 items (at item 7).  It has been left as it is.\n\nThe window "
                      "shows the usual card settings: OK saves them over it, Cancel leaves it as it is.")
        .icon(ui::Icon::Exclamation);
    w.Form_Load();
    prompts.verify();
    // This choice would store 3 in the program cell. The cell must stay 1 until the file itself
    // has been written, or the settings and the file would disagree.
    w.Option1[3]->click();
    {
        // Held by another program: waited for, then asked about.
        auto held = hold("charge.tvy");
        // Answering Cancel ends the retries, so the click returns; the window then has to be
        // neither accepted nor changed.
        prompts.ExpectBox("Permission denied  (Sub: writechargefile)")
            .buttons(ui::vbRetryCancel)
            .icon(ui::Icon::Critical)
            .answer(ui::vbCancel);
        w.Command1[0]->click();
        prompts.verify();
    }
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(read("charge.tvy"), before);
    EXPECT_EQ(st.Settings.Cells[SysDefCell::ChargeProgram], 1);

    // The station's folder gone: reported, and nothing is saved.
    const std::string moved = data + ".away";
    std::filesystem::rename(data, moved);
    // A missing folder is told with a plain OK box, unlike the held file, which offers a retry.
    prompts.ExpectBox().icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    w.Command1[0]->click();
    prompts.verify();
    EXPECT_NE(prompts.shown().back().text.find("charge.tvy could not be written"), std::string::npos);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(st.Settings.Cells[SysDefCell::ChargeProgram], 1);
    // The folder has to be back before the file can be read, and before the last save.
    std::filesystem::rename(moved, data);
    EXPECT_EQ(read("charge.tvy"), before);

    // Once the file can be written, the same OK saves.
    w.Command1[0]->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The choice made before both failures is still in the window and is stored now, without being
    // picked again.
    EXPECT_EQ(st.Settings.Cells[SysDefCell::ChargeProgram], 3);
}

}  // namespace
