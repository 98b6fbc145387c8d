// The keyboard register's tender window on the sample store, opened by the total key as a cashier opens
// it: the comment box beside each amount box, the boxes checked as they are left, Alt with an arrow to
// the row's other box, F2 only in an amount box, no F5; and its record button, which first moves the
// focus through the boxes so that what was typed last counts, then records once and prints the comments
// on the receipt's tender lines. The station's services are stood in for by RecordingTender.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "platform/ui/touchpads.h"
#include "register/core/enums.h"
#include "register/tender/tender.h"
#include "tests/register/sales/screen_fit.h"
#include "tests/register/sales/till.h"
#include "tests/register/tender/recording_till.h"

namespace {

using till::M;

std::string TenderStr(const QString& s) { return s.toStdString(); }

// The keyboard register signed on to the sample store with its tender window standing by.
struct SelvoTender : till::RecordingTill {
    SelvoTender() { SetRegisterBuild(st, RegisterBuild::Keyboard); }
    // F8, then `inside` with the window; Cancel closes it when it is still open afterwards.
    void tender(const std::function<void(RecordingTender&)>& inside) {
        till::RecordingTill::tender(inside);
        modals.verify();
    }
    // Trecorded closed; `seen` runs while it is up (the sale is recorded, the next not yet begun).
    void expectRecorded(const std::function<void()>& seen = {}) {
        modals.Expect("Trecorded", [seen](QDialog& d) {
            if (seen) seen();
            d.accept();
        });
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static std::string text(const QWidget* w) {
        if (auto* l = qobject_cast<const QLabel*>(w)) return TenderStr(l->text());
        return TenderStr(static_cast<const QLineEdit*>(w)->text());
    }
    // Focus on `box`, `typed` typed into it.
    static void type(QLineEdit* box, const std::string& typed) {
        box->setFocus();
        ui::TypeText(box, typed);
    }
    static void alt(int key) { ui::SendKey(nullptr, key, ui::vbAltMask); }
    // The receipt's line that holds `what`, or "<none>".
    static std::string lineWith(const std::string& receipt, const std::string& what) {
        std::istringstream in(receipt);
        for (std::string line; std::getline(in, line);)
            if (line.find(what) != std::string::npos) return line;
        return "<none>";
    }
};

// ---- the window -------------------------------------------------------------------------------------------

TEST_F(SelvoTender, F8AndTheTotalCodeOpenTheKeyboardFormWithItsCommentBoxes) {
    for (const char* how : {"F8", "XXYZ119"}) {
        SCOPED_TRACE(how);
        enter("1001");
        bool opened = false;
        modals.Expect("Tender", [&](QDialog& d) {
            opened = true;
            auto& w = static_cast<Tender&>(d);
            EXPECT_EQ(touch::FindTouchPads(&w), nullptr);
            EXPECT_EQ(w.vaBtn[5], nullptr);  // no Erase
            for (ui::ColorButton* b : w.Command3) EXPECT_EQ(b, nullptr);
            for (ui::ColorButton* b : w.Tnumber1) EXPECT_EQ(b, nullptr);
            ASSERT_NE(w.SSFrame2, nullptr);
            EXPECT_EQ(w.SSFrame2->caption(), "Comments:");
            EXPECT_EQ(text(w.Label7), "ALT-Arrow to Adjacent Box");
            EXPECT_TRUE(w.Label7->font().italic());
            for (size_t k = 0; k < 10; ++k) {
                ASSERT_NE(w.Text2[k], nullptr);
                EXPECT_EQ(w.Text2[k]->y(), w.Text1[k]->y());  // beside its amount box
                EXPECT_TRUE(w.Text2[k]->isVisible());
            }
            EXPECT_EQ(focus(), w.Text1[0]);
            w.Command2_Click();
        });
        if (std::string(how) == "F8") {
            ui::SendKey(cr->Text1, ui::vbKeyF8);
        } else {
            enter(how);
        }
        modals.verify();
        EXPECT_TRUE(opened);
    }
}

TEST_F(SelvoTender, ACommentIsCutTo18CharactersWhenItsBoxIsLeft) {
    sale("50.00");
    tender([&](RecordingTender& w) {
        type(w.Text2[1], "CHECK 1234 PO 99 FOR MAIN");
        EXPECT_EQ(text(w.Text2[1]), "CHECK 1234 PO 99 FOR MAIN");  // no limit while typing
        EXPECT_EQ(st.TenderState.Comments[1], "");
        ui::SendKeys("{DOWN}");
        EXPECT_EQ(text(w.Text2[1]), "CHECK 1234 PO 99 F");
        EXPECT_EQ(st.TenderState.Comments[1], "CHECK 1234 PO 99 F");
        EXPECT_EQ(focus(), w.Text2[2]);
    });
}

TEST_F(SelvoTender, AltWithAnArrowMovesToTheRowsOtherBoxAndPlainUpDownFollowTheTabOrder) {
    sale("50.00");
    tender([&](RecordingTender& w) {
        for (int key : {ui::vbKeyRight, ui::vbKeyLeft, ui::vbKeyUp, ui::vbKeyDown}) {
            SCOPED_TRACE(key);
            w.Text1[3]->setFocus();
            alt(key);
            EXPECT_EQ(focus(), w.Text2[3]);
            alt(key);
            EXPECT_EQ(focus(), w.Text1[3]);
        }
        struct Move {
            QWidget* from;
            const char* keys;
            QWidget* to;
        };
        const Move moves[] = {
            {w.Text1[3], "{DOWN}", w.Text1[4]}, {w.Text1[3], "{UP}", w.Text1[2]},
            {w.Text2[3], "{DOWN}", w.Text2[4]}, {w.Text2[3], "{UP}", w.Text2[2]},
            {w.Text1[9], "{DOWN}", w.Text2[0]}, {w.Text2[0], "{UP}", w.Text1[9]},
        };
        for (const Move& m : moves) {
            m.from->setFocus();
            ui::SendKeys(m.keys);
            EXPECT_EQ(focus(), m.to) << m.keys << " from " << TenderStr(m.from->objectName());
        }
    });
}

TEST_F(SelvoTender, F2FillsOnlyAnAmountBoxAndF5DoesNothing) {
    sale("50.00");
    tender([&](RecordingTender& w) {
        type(w.Text1[0], "20");
        w.Text2[1]->setFocus();
        const int beeps = prompts.beeps();
        ui::SendKeys("{F2}");
        EXPECT_EQ(prompts.beeps(), beeps + 1);
        EXPECT_EQ(focus(), w.Text2[1]);
        EXPECT_EQ(text(w.Text2[1]), "");
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], Money());
        EXPECT_EQ(st.TenderState.Tendered, M("20"));

        w.Text1[1]->setFocus();
        ui::SendKeys("{F2}");
        EXPECT_EQ(st.TenderState.Amount[TenderSlot::Check], M("30"));
        EXPECT_EQ(text(w.Label11), "$0.00");

        type(w.Text1[2], "7");
        ui::SendKeys("{F5}");
        EXPECT_EQ(text(w.Text1[2]), "7");
        EXPECT_EQ(focus(), w.Text1[2]);
    });
}

TEST_F(SelvoTender, AnAmountBoxEmptiesZeroOnEntrySelectsAnAmountAndShowsTheSumsWhenLeft) {
    sale("50.00");
    tender([&](RecordingTender& w) {
        for (const char* zero : {"0.00", "$0.00"}) {
            w.Text1[4]->setText(zero);
            w.Text1[4]->setFocus();
            EXPECT_EQ(text(w.Text1[4]), "") << zero;
            w.Text1[5]->setFocus();
        }
        type(w.Text1[5], "12.50");
        w.Text1[6]->setFocus();
        w.Text1[5]->setFocus();
        EXPECT_EQ(TenderStr(w.Text1[5]->selectedText()), "$12.50");

        type(w.Text1[0], "20");
        alt(ui::vbKeyRight);
        EXPECT_EQ(focus(), w.Text2[0]);
        EXPECT_EQ(text(w.Text1[0]), "$20.00");
        EXPECT_EQ(text(w.Label4), "$32.50");
        EXPECT_EQ(text(w.Label10), "Due:");
        EXPECT_EQ(text(w.Label11), "$17.50");
        type(w.Text1[1], "30");
        alt(ui::vbKeyRight);
        EXPECT_EQ(text(w.Label10), "Change:");
        EXPECT_EQ(text(w.Label11), "$12.50");
    });
}

TEST_F(SelvoTender, WithoutTheRightToAcceptChecksBothCheckBoxesAreDisabled) {
    sale("50.00");
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
    st.Settings.AuthLevels[AuthFunction::AcceptChecks] = 50;
    tender([&](RecordingTender& w) {
        EXPECT_FALSE(w.Text1[1]->isEnabled());
        EXPECT_FALSE(w.Text2[1]->isEnabled());
        for (size_t k : {0u, 2u, 6u}) {
            EXPECT_TRUE(w.Text1[k]->isEnabled());
            EXPECT_TRUE(w.Text2[k]->isEnabled());
        }
    });
}

// ---- the record button ------------------------------------------------------------------------------------

TEST_F(SelvoTender, TwentyTypedAndEnterAtOnceRecordsTwentyCashOnce) {
    sale("10.80");
    const int64_t before = logRows();
    Money cash, change;
    tender([&](RecordingTender& w) {
        expectRecorded([&] {
            cash = st.TenderState.Amount[TenderSlot::Cash];
            change = st.TenderState.ChangeDue;
        });
        type(w.Text1[0], "20");
        // A second Enter arrives while the first is handled, and another once the window has closed.
        QTimer::singleShot(0, &w, [&w] { ui::SendKey(w.Text1[0], ui::vbKeyReturn); });
        ui::SendKey(w.Text1[0], ui::vbKeyReturn);
        ui::SendKey(w.Text1[0], ui::vbKeyReturn);
        EXPECT_FALSE(w.isVisible());
    });
    ui::DoEvents();
    EXPECT_EQ(cash, M("20.00"));
    EXPECT_EQ(change, M("9.20"));
    EXPECT_EQ(logRows(), before + 1);
    EXPECT_EQ(std::count(t->calls.begin(), t->calls.end(), "file 0"), 1);
}

// While the receipt prints nothing the cashier presses reaches the sale: exact cash, Cancel by its key
// and by the window's close, and a comment typed over.
TEST_F(SelvoTender, NothingPressedWhileOKRecordsReachesTheSale) {
    cells({{SysDefCell::PrintReceipts, 1}, {SysDefCell::DefaultReceiptType, 0}});
    sale("10.80");
    const int64_t before = logRows();
    t->duringPrint = [this] {
        ui::SendKey(t->Text1[0], ui::vbKeyF3);
        ui::SendKeys("%c");
        ui::SendKey(t->Text1[0], ui::vbKeyEscape);
        t->close();
        t->Text2[0]->setFocus();
        ui::TypeText(t->Text2[0], "LATE");
        t->Text1[0]->setFocus();
        EXPECT_TRUE(t->isVisible());
    };
    Money cash, change;
    std::string comment;
    tender([&](RecordingTender& w) {
        expectRecorded([&] {
            cash = st.TenderState.Amount[TenderSlot::Cash];
            change = st.TenderState.ChangeDue;
            comment = st.TenderState.Comments[0];
        });
        type(w.Text1[0], "20");
        ui::SendKey(w.Text1[0], ui::vbKeyReturn);
    });
    t->duringPrint = nullptr;
    EXPECT_EQ(cash, M("20.00"));
    EXPECT_EQ(change, M("9.20"));
    EXPECT_EQ(comment, "");
    EXPECT_EQ(logRows(), before + 1);
    // The number stayed with the sale: the next total takes another.
    const std::string recorded = number;
    sale("1.00");
    tender([](RecordingTender&) {});
    EXPECT_NE(number, recorded);
}

// The comments on the tender lines of the filed tape receipt: the check's comment still being typed at
// Enter counts; a gift certificate (F9) closing over the window leaves the comments shown and kept, and
// the check amount still being typed at F9 is taken, not erased by the window's activation.
TEST_F(SelvoTender, TheCommentsPrintOnTheirTenderLinesOfTheFiledReceipt) {
    for (bool certificate : {false, true}) {
        SCOPED_TRACE(certificate);
        cells({{SysDefCell::DefaultReceiptType, 0}});
        t->realFiling = true;
        if (certificate) {
            db::Database gift = db::DBEngine::Workspaces(0).OpenDatabase(data + "/gift.mdb");
            gift.Execute("INSERT INTO Gift ([Certificate SN], Redeemed, [Face Value]) VALUES (?, 0, ?)",
                         {"GC5", M("5")});
            gift.Close();
        }
        sale("40.00");
        tender([&](RecordingTender& w) {
            type(w.Text1[0], "15");
            alt(ui::vbKeyRight);
            ui::TypeText(w.Text2[0], "DRAWER 2");
            type(w.Text1[1], certificate ? "20" : "25");
            if (certificate) {
                modals.Expect("LookUp", [](QDialog&) { ui::SendKeys("~"); });
                ui::SendKeys("{F9}");
                EXPECT_EQ(st.TenderState.Amount[TenderSlot::GiftCertificate], M("5"));
                EXPECT_EQ(text(w.Text2[0]), "DRAWER 2");  // still shown after the look-up closed
                EXPECT_EQ(text(w.Text1[1]), "$20.00");
                EXPECT_EQ(focus(), w.Text1[0]);
            }
            w.Text2[1]->setFocus();
            ui::TypeText(w.Text2[1], "CHK 4471 PO 88");
            expectRecorded([&] { number = st.Numbering.NumberText; });
            ui::SendKey(w.Text2[1], ui::vbKeyReturn);
        });
        const std::string receipt = filedReceipt(number);
        const std::string cashLine = lineWith(receipt, "DRAWER 2"), checkLine = lineWith(receipt, "CHK 4471 PO 88");
        EXPECT_NE(cashLine.find("CASH"), std::string::npos) << receipt;
        EXPECT_NE(cashLine.find("15.00"), std::string::npos) << receipt;
        EXPECT_NE(checkLine.find("CHECK"), std::string::npos) << receipt;
        EXPECT_NE(checkLine.find(certificate ? "20.00" : "25.00"), std::string::npos) << receipt;
        EXPECT_EQ(st.TenderState.Comments[0], "");  // the next transaction starts without them
        t->calls.clear();
    }
}

// Two card slots: each card window's closing activates the tender in the middle of the recording and a
// second Enter arrives then. The recording stays busy throughout and records once.
TEST_F(SelvoTender, TwoCardWindowsClosingWithASecondEnterEachRecordOneSale) {
    cells({{SysDefCell::ChargeProgram, 1}, {SysDefCell::ChargeScreen, 0}});
    sale("10.80");
    const int64_t before = logRows();
    t->realCardWindow = true;
    t->cardResults = {1, 1};
    std::vector<int16_t> busy;
    t->duringCard = [this, &busy] { busy.push_back(t->members().Recording); };  // after the activation
    tender([&](RecordingTender& w) {
        for (int i = 0; i < 2; ++i) {
            modals.Expect("CardStandIn", [this, &busy](QDialog& d) {
                busy.push_back(t->members().Recording);
                QTimer::singleShot(0, t, [this] { ui::SendKey(t->Text1[0], ui::vbKeyReturn); });
                d.accept();
            });
        }
        expectRecorded([&] { busy.push_back(t->members().Recording); });
        type(w.Text1[2], "5");
        type(w.Text1[3], "5.80");
        ui::SendKey(w.Text1[3], ui::vbKeyReturn);
        ui::DoEvents();
    });
    EXPECT_EQ(busy, (std::vector<int16_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(t->calls.front(), "card 2 5.00");
    EXPECT_EQ(t->calls.at(1), "card 3 5.80");
    EXPECT_EQ(std::count_if(t->calls.begin(), t->calls.end(), [](const std::string& c) { return c.rfind("card", 0) == 0; }),
              2);
    EXPECT_EQ(logRows(), before + 1);
}

TEST_F(SelvoTender, AReturnOffItsTotalIsRefusedUnderTheKeyboardTitle) {
    sale("10.80");
    const int64_t before = logRows();
    prompts.ExpectBox("The Amount being returned must equal the return total.")
        .title("Selvo\u00ae POS Cash Register")
        .icon(ui::Icon::Exclamation);
    tender([&](RecordingTender& w) {
        st.TransHeader.SalesReturn = -1;
        type(w.Text1[0], "10.79");
        ui::SendKey(w.Text1[0], ui::vbKeyReturn);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.members().Recording, 0);
        EXPECT_EQ(focus(), w.Text1[0]);
    });
    prompts.verify();
    EXPECT_EQ(logRows(), before);
}

struct SelvoTenderSmallScreen : till::OnScreenOf<SelvoTender> {};

TEST_F(SelvoTenderSmallScreen, TheWindowFitsAndIsCentred) {
    sale("10.80");
    tender([](RecordingTender& w) { till::ExpectFitsAndCentred(w, 640, 480); });
}

}  // namespace
