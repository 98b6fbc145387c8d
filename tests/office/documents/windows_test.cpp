// The A/R window, the statement window and the report window: what the buttons, lists and menus hand
// to the documents, and the main window's "&A/R" entry opening the A/R window.
#include "office/documents/arform.h"
#include "office/documents/arstatement.h"
#include "office/documents/pageshow.h"
#include "office/main/menus.h"
#include "platform/ui/escwatch.h"
#include "platform/ui/preparing.h"
#include "tests/office/documents/fixture.h"

namespace {

// Opens the real windows offscreen and works their controls as a user would, then checks what
// reached the documents, the recording printer and the shared state st. A window that opens
// modally holds its caller until it closes, so the steps to take inside it are handed to modals
// before the button that opens it is pressed. The fixture lays three customers, of whom only A1
// (12.00) and C2 (3.00) owe anything. The summary tests add many more customers to reach several
// pages and more than one slice of reading.
class DocumentWindows : public DocumentsTest {
protected:
    ui::test::ModalScript modals;

    void SetUp() override {
        DocumentsTest::SetUp();
        // Entered out of order and with one small letter, so that neither the order of entry nor
        // plain byte order gives the expected list.
        for (const char* c : {"C2", "b1", "A1"}) customer(c, std::string("Last ") + c, "First");
        row("A1", rt::MakeDate(2026, 1, 1), "12.00", "0");
        row("C2", rt::MakeDate(2026, 1, 1), "3.00", "0");
        st.OfficeUser.Level = 99;
    }
};

TEST_F(DocumentWindows, TheListsOfferEveryCustomerCodeInCodeOrder) {
    ARForm w(st, printer);
    w.Form_Load();
    for (ui::BoundCombo* c : w.DBCombo1) {
        ASSERT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(0).toStdString(), "A1");
        // Byte order would put "b1" after "C2", since small letters come after capitals. The list
        // ignores case.
        EXPECT_EQ(c->itemText(1).toStdString(), "b1");
        EXPECT_EQ(c->itemText(2).toStdString(), "C2");
        // No code is chosen at load: the user has to pick one.
        EXPECT_EQ(c->Text(), "");
    }
    EXPECT_FALSE(w.DBCombo1[1]->isEnabled());
    EXPECT_FALSE(w.Text1->isEnabled());
}

TEST_F(DocumentWindows, TheRangeBoxTurnsTheButtonIntoPrintStatementsAndARangeBackwardsIsRefused) {
    ARForm w(st, printer);
    w.Form_Load();
    w.SSCheck2->setChecked(true);
    EXPECT_EQ(w.Command1->caption(), "Print Statements");
    EXPECT_EQ(w.Label2->text().toStdString(), "Start with Customer:");
    EXPECT_TRUE(w.DBCombo1[1]->isEnabled());
    // Typed in small letters, "c2" still comes after "A1", so the range runs backwards.
    w.DBCombo1[0]->setText("c2");
    w.DBCombo1[1]->setText("A1");
    prompts.ExpectBox("Starting customer must be lower on the list than the ending customer.").title("Print Error");
    w.Command1_Click();
    // The refusal comes before any statement window is opened.
    EXPECT_TRUE(modals.history().empty());
    w.SSCheck2->setChecked(false);
    EXPECT_EQ(w.Command1->caption(), "Go To Statement");
    EXPECT_EQ(w.Label2->text().toStdString(), "Select Customer:");
}

TEST_F(DocumentWindows, GoToStatementOpensTheStatementOfTheChosenCustomerAndNextMovesOn) {
    ARForm w(st, printer);
    w.Form_Load();
    // Entry 0 is A1, the first in the list's order.
    w.DBCombo1[0]->setCurrentIndex(0);
    modals.Expect("ARStatement", [](QDialog& d) {
        auto& s = dynamic_cast<ARStatement&>(d);
        EXPECT_EQ(s.windowTitle().toStdString(), "A/R Statements");
        EXPECT_EQ(s.Text2[12]->text().toStdString(), "A1");
        EXPECT_NE(s.RText1->toPlainText().toStdString().find("12.00"), std::string::npos);
        // The frame with the copies belongs to the range run; a single statement hides it.
        EXPECT_TRUE(s.Frame1->isHidden());
        s.Command1[1]->click();
        // Next passes over b1, which is in the customer list but has no receivable row.
        EXPECT_EQ(s.Text2[12]->text().toStdString(), "C2");
        s.Command1[3]->click();
    });
    w.Command1_Click();
    EXPECT_EQ(st.FormArgs.ModeWord, 0);
}

TEST_F(DocumentWindows, PrintStatementsAsksForCopiesAndPrintsTheRange) {
    ARForm w(st, printer);
    w.Form_Load();
    w.SSCheck2->setChecked(true);
    w.DBCombo1[0]->setText("A1");
    w.DBCombo1[1]->setText("C2");
    modals.Expect("ARStatement", [](QDialog& d) {
        auto& s = dynamic_cast<ARStatement&>(d);
        EXPECT_EQ(s.windowTitle().toStdString(), "A/R Statements A1 to C2");
        EXPECT_FALSE(s.Frame1->isHidden());
        // In a range the single Print button is off, and printing starts from the frame's own
        // button instead.
        EXPECT_FALSE(s.Command1[0]->isEnabled());
        s.Text3->setText("2");
        s.Command2[0]->click();
    });
    prompts.ExpectBox("Print Job Completed. Press OK, to Exit.");
    w.Command1_Click();
    // A1 and C2 have rows and b1 has none, so 2 statements in 2 copies make 4 jobs.
    EXPECT_EQ(recording->Delivered().size(), 4u);
}

TEST_F(DocumentWindows, TheSummaryButtonOpensTheSummaryAndItsSortMenuReordersIt) {
    ARForm w(st, printer);
    w.Form_Load();
    modals.Expect("PageShow", [](QDialog& d) {
        auto& p = dynamic_cast<PageShow&>(d);
        EXPECT_EQ(p.windowTitle().toStdString(), "Accounts Receivable Summary Report");
        EXPECT_TRUE(p.menusort[0]->isChecked());
        // The report opens sorted by name, so the names alone tell the order.
        const std::string byName = p.RText1->toPlainText().toStdString();
        EXPECT_LT(byName.find("Last A1"), byName.find("Last C2"));
        p.menusort[2]->trigger();
        ASSERT_TRUE(ui::testing::FinishPreparing(p));  // the balances read again once its panel is drawn
        EXPECT_TRUE(p.menusort[2]->isChecked());
        EXPECT_FALSE(p.menusort[0]->isChecked());
        // Sorting by code puts the code in a column of its own, padded with spaces. Finding it
        // shows that the text was built again and not only the menu's tick moved.
        EXPECT_NE(p.RText1->toPlainText().toStdString().find("A1                "), std::string::npos);
        p.menufile[2]->trigger();
    });
    w.Command2_Click(0);
}

TEST_F(DocumentWindows, ALongSummaryIsPreviewedAPageAtATimeWithItsPageButtons) {
    {
        // The block closes the database before the window reads the same file. 2,400 customers of
        // 1.00 join the 12.00 and 3.00 of the fixture, hence the total of 2415.00 further down.
        db::Database d = database("customer.mdb");
        OwingCustomers(d, 2400);
        d.Close();
    }
    PageShow p(st, printer, office::ReportKind::Summary);
    p.Form_Load();
    p.show();
    // The balances are read after the window is shown, so the page can be looked at only once this
    // has finished.
    ASSERT_TRUE(ui::testing::FinishPreparing(p));
    // Splits the preview at its line ends. The last line has no line end after it: find then gives
    // npos, min turns that into the text's length, and the loop stops after that line.
    auto lines = [&] {
        std::vector<std::string> out;
        std::string text = p.RText1->toPlainText().toStdString();
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    // 2,402 accounts and the two lines of the total: pages of 1,000 lines.
    EXPECT_FALSE(p.PageRow->isHidden());
    EXPECT_EQ(p.lblPage->text().toStdString(), "Page 1");
    EXPECT_FALSE(p.cmdPrevPage->isEnabled());
    EXPECT_TRUE(p.cmdNextPage->isEnabled());
    std::vector<std::string> shown = lines();
    ASSERT_EQ(shown.size(), 1000u);
    EXPECT_EQ(shown.front(), " C0001                                                           1.00");
    EXPECT_EQ(shown.back(), " C1000                                                           1.00");
    p.cmdNextPage->click();
    p.cmdNextPage->click();
    EXPECT_EQ(p.lblPage->text().toStdString(), "Page 3 (last)");
    EXPECT_FALSE(p.cmdNextPage->isEnabled());
    shown = lines();
    // 2,402 accounts and 2 total lines are 2,404 lines; two full pages take 2,000 and leave 404.
    ASSERT_EQ(shown.size(), 404u);
    EXPECT_EQ(shown.front(), " C2001                                                           1.00");
    // "Last A1" and "Last C2" sort after all the names that begin with C and a number, so the
    // fixture's two accounts come last, right above the rule and the total. b1 owes nothing and is
    // not listed.
    EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
              (std::vector<std::string>{
                  " Last A1, First                                                 12.00",
                  " Last C2, First                                                  3.00",
                  "                                                           ----------",
                  "                                                              2415.00"}));
    p.cmdPrevPage->click();
    EXPECT_EQ(p.lblPage->text().toStdString(), "Page 2");
    EXPECT_EQ(lines().front(), " C1001                                                           1.00");
    // The same report by code, a page at a time from its first page again.
    p.menusort[2]->trigger();
    ASSERT_TRUE(ui::testing::FinishPreparing(p));
    EXPECT_EQ(p.lblPage->text().toStdString(), "Page 1");
    // By code, A1 comes before C0001, so the account that was near the end of the last page is now
    // the first line of page 1.
    EXPECT_EQ(lines().front(), " Last A1, First               A1                      12.00");
}

TEST_F(DocumentWindows, TheSummaryWindowIsDrawnWithItsPanelBeforeTheBalancesAreReadAndEscStopsThem) {
    {
        db::Database d = database("customer.mdb");
        // Ten more than one slice, so the reading can't end in its first slice and the window is
        // asked more than once.
        OwingCustomers(d, office::PageShowReport::kSummarySlice + 10);
        d.Close();
    }
    // Drawn first: the title and the panel, no line of the report, at each ask before the balances end.
    {
        ARForm w(st, printer);
        w.Form_Load();
        int paints = 0;
        std::vector<std::string> seen;
        // The probe runs at each ask while the balances are read. It joins title, label, panel
        // text, report text and whether a paint has come into one string, so that a single
        // comparison covers all five.
        ui::testing::ScopedPreparingProbe probe([&](QWidget& window) {
            auto& p = dynamic_cast<PageShow&>(window);
            seen.push_back(p.windowTitle().toStdString() + "|" + p.Label1->text().toStdString() + "|" +
                           (p.Preparing->Panel->isVisible() ? p.Preparing->Text->text().toStdString() : "-") + "|" +
                           p.RText1->toPlainText().toStdString() + "|" + (paints > 0 ? "drawn" : "not drawn"));
        });
        // Counts the paint events of the summary window and of the widgets in it. The window is
        // made inside Command2_Click and can't be reached beforehand, so the filter sits on the
        // application and knows the window by its object name. The destructor takes the filter off
        // again; left on, it would point at a dead object.
        struct Paints : QObject {
            int& n;
            explicit Paints(int& count) : n(count) { qApp->installEventFilter(this); }
            ~Paints() override { qApp->removeEventFilter(this); }
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint && o->isWidgetType() &&
                    static_cast<QWidget*>(o)->window()->objectName() == "PageShow")
                    ++n;
                // False lets each event go on to its widget: the filter only counts.
                return false;
            }
        } counting(paints);
        modals.Expect("PageShow", [](QDialog& d) {
            auto& p = dynamic_cast<PageShow&>(d);
            EXPECT_FALSE(p.Preparing->Panel->isVisible());
            const std::string text = p.RText1->toPlainText().toStdString();
            EXPECT_EQ(text.substr(0, 69), " C0001                                                           1.00");
            EXPECT_EQ(p.lblPage->text().toStdString(), "Page 1");
            p.cmdNextPage->click();
            // 2,060 accounts and 2 total lines make pages of 1,000, 1,000 and 62 lines, so two
            // presses reach the total.
            p.cmdNextPage->click();
            // 2,058 accounts of 1.00 and the fixture's 12.00 and 3.00, to the cent.
            EXPECT_NE(p.RText1->toPlainText().toStdString().find("----------\n" + std::string(59, ' ') + "   2073.00"),
                      std::string::npos);
            d.reject();
        });
        w.Command2_Click(0);
        // The empty place between the last two bars is the report's text: at both asks the panel
        // was up and painted, and no line was shown yet.
        const std::string drawn = "Accounts Receivable Summary Report|A/R Summary Report|Preparing the report\u2026||drawn";
        EXPECT_EQ(seen, (std::vector<std::string>{drawn, drawn}));
    }
    // Esc, or the panel's Cancel, after the first slice: the window closes with no page and no box.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Esc");
        // Optional, so that the key press is set up in the Esc round only and is undone at the end
        // of that round.
        std::optional<ui::testing::ScopedEscPress> esc;
        if (!cancel) esc.emplace(2);
        PageShow p(st, printer, office::ReportKind::Summary);
        int asked = 0;
        ui::testing::ScopedPreparingProbe probe([&](QWidget&) {
            // The count stands first in the condition because && skips its right side when the
            // left is false: written the other way round, the Esc round would count nothing.
            if (++asked == 2 && cancel) p.Preparing->Cancel->click();
        });
        p.Form_Load();
        p.show();
        ASSERT_TRUE(ui::testing::FinishPreparing(p));
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(p.isVisible());
        EXPECT_FALSE(p.Preparing->Panel->isVisible());
        // The first slice had been read by then, yet none of it may show: a stopped report leaves
        // no partial page that could pass for a whole one.
        EXPECT_EQ(p.RText1->toPlainText().toStdString(), "");
        EXPECT_FALSE(p.PageRow->isVisible());
        EXPECT_EQ(p.lblPage->text().toStdString(), "");
    }
    // Stopping is the user's own choice, so it is not reported as an error.
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(DocumentWindows, TheCommissionReportHidesTheSortMenu) {
    exec("employee.mdb", "INSERT INTO [employee] ([Employee ID], [Last Name]) VALUES (?, ?)", {"E1", "Adams"});
    modals.Expect("PageShow", [](QDialog& d) {
        auto& p = dynamic_cast<PageShow&>(d);
        EXPECT_EQ(p.windowTitle().toStdString(), "Pay Period Commission Report");
        EXPECT_FALSE(p.msort->menuAction()->isVisible());
        // The employee is in the report without any sale having been laid for him.
        EXPECT_NE(p.RText1->toPlainText().toStdString().find("Adams"), std::string::npos);
        d.reject();
    });
    office::ShowPageShow(st, printer, office::ReportKind::Commissions, nullptr);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
}

TEST_F(DocumentWindows, RunWithNothingTickedAsksNothing) {
    ARForm w(st, printer);
    w.Form_Load();
    w.Command3->click();
    EXPECT_TRUE(prompts.shown().empty());
    // Text1 was disabled at load; ticking this box is what opens it.
    w.SSCheck1[2]->setChecked(true);
    EXPECT_TRUE(w.Text1->isEnabled());
}

TEST_F(DocumentWindows, TheAREntryAndButtonOpenTheARWindow) {
    RecordingScreen screen;  // the main window's A/R entry and button, as the shell runs them
    // The menu and the toolbar are separate lists. Comparing addresses tells which one an entry
    // came from, and RunEntry gets that as its last argument.
    for (const auto* list : {&office::MenuTree(), &office::Toolbar()}) {
        for (const office::MenuEntry& e : *list) {
            if (e.action != office::EntryAction::AccountsReceivable) continue;
            office::RunEntry(st, screen, e, list == &office::Toolbar());
        }
    }
    EXPECT_EQ(screen.opened, (std::vector<std::string>{"ARForm", "ARForm"}));
    // Each way in has a busy flag of its own, and both must be down again once the window has
    // opened.
    EXPECT_EQ(st.ARMenuBusy, 0);
    EXPECT_EQ(st.ARButtonBusy, 0);
}

}  // namespace
