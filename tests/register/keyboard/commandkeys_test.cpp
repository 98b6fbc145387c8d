// The keyboard register's command keys, pressed in the entry box as a cashier presses them: Page Down on the
// keyboard layout's grid, the void of the last transaction after a stored one, the total key's
// identification notice on the on-screen display, and the tender comments that neither the start of a new
// transaction nor the total key may carry over (in both registers).
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/filenames.h"
#include "platform/ui/keys.h"
#include "register/core/journal.h"
#include "register/core/enums.h"
#include "register/core/messages.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/sales/saleslayout.h"
#include "register/tender/tender.h"
#include "tests/register/sales/till.h"

namespace {

using till::M;

std::string CommandkeysStr(const QString& s) { return s.toStdString(); }

// The keyboard register signed on to the sample store; the on-screen customer display on or off.
struct Selvo : till::Till {
    explicit Selvo(bool display = false) : display_(display) { SetRegisterBuild(st, RegisterBuild::Keyboard); }
    void SetUp() override {
        RegisterState defaults;
        DefaultColors(defaults);
        StationSettingsRecord s = defaults.StationSettings;
        s.RetryCount = 3;
        s.CustomerDisplayScreen() = display_ ? 1 : 0;
        WriteStationFile(file("Sdata.tvy"), s);
        Till::SetUp();
    }
    void key(int code, int shift = 0) { ui::SendKey(cr->Text1, code, shift); }

private:
    bool display_;
};

// A box whose moment on screen the test looks at: `whileUp` runs while it is shown, before its answer.
class LookWhileUp : public ui::test::PromptScript {
public:
    std::function<void(const std::string& text)> whileUp;

protected:
    int doMsgBox(const BoxRequest& box) override {
        if (whileUp) whileUp(box.text);
        return ui::test::PromptScript::doMsgBox(box);
    }
};

// ---- Page Down on the keyboard layout's grid ----------------------------------------------------------------

struct PageDownCase {
    const char* name;
    bool display;
    int shown;               // lines the grid shows below its top row
    std::vector<int> stops;  // the highlighted line after each Page Down
};

void PrintTo(const PageDownCase& c, std::ostream* os) { *os << c.name; }

struct KeysPaging : Selvo, ::testing::WithParamInterface<PageDownCase> {
    KeysPaging() : Selvo(GetParam().display) {}
};

TEST_P(KeysPaging, PageDownFromLineThreeOfThirty) {
    const PageDownCase& c = GetParam();
    ASSERT_EQ(st.Station.GridShown, c.shown);
    for (int i = 0; i < 30; ++i) enter("1001");
    ASSERT_EQ(lines(), 30);
    // Ctrl+Home to line 1 at the top, then down to line 3.
    key(ui::vbKeyHome, ui::vbCtrlMask);
    key(ui::vbKeyDown);
    key(ui::vbKeyDown);
    ASSERT_EQ(st.TransHeader.CurrentLine, 3);
    ASSERT_EQ(cr->Grid1->topRow(), 1);
    std::vector<int> stops;
    for (size_t i = 0; i < c.stops.size(); ++i) {
        key(ui::vbKeyPageDown);
        stops.push_back(st.TransHeader.CurrentLine);
    }
    EXPECT_EQ(stops, c.stops);
    // At the last line Page Down stays there.
    key(ui::vbKeyPageDown);
    EXPECT_EQ(st.TransHeader.CurrentLine, 30);
    EXPECT_TRUE(prompts.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysPaging,
                         ::testing::Values(PageDownCase{"DisplayOn", true, 13, {14, 27, 30}},
                                           PageDownCase{"DisplayOff", false, 19, {20, 30}}),
                         [](const ::testing::TestParamInfo<PageDownCase>& info) { return std::string(info.param.name); });

// ---- the void of the last transaction -----------------------------------------------------------------------

struct KeysVoid : Selvo {};

// Storing an open transaction leaves its block as the last one's but no last sequence: it is no sale of this
// station to void.
TEST_F(KeysVoid, AfterAStoredOpenTransactionVoidTheLastDoesNothingAndShowsNothing) {
    enter("1001");
    BumpTNum(st, BumpMode::Take, nullptr);
    st.TransHeader.Stored = 1;
    st.DialogExchange.DialogResult = 0;
    TFILE(st, 1);
    ASSERT_EQ(st.DialogExchange.DialogResult, 0);
    st.Numbering.LastBlock = st.Numbering.Block;
    st.Numbering.LastSequence = -1;
    NewTransaction(st, *cr, 0);
    ASSERT_NE(st.Numbering.LastBlock, -1);
    const std::string journalFile = suite::JournalFile(st.Numbering.LastBlock);
    const std::string journal = read(journalFile);
    const std::string log = read(std::string(suite::fn::TransactionLog));
    const std::string numbering = read(std::string(suite::fn::Numbers));

    bool up = false;
    modals.Expect("Recall", [&](QDialog& d) {
        ui::SendKeys("{F7}");  // "Void the Last Transaction"
        up = d.isVisible();
        ui::SendKeys("{ESC}");
    });
    key(ui::vbKeyF6);
    modals.verify();
    EXPECT_TRUE(up);
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(st.TransHeader.VoidMode, 0);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(read(journalFile), journal);
    EXPECT_EQ(read(std::string(suite::fn::TransactionLog)), log);
    EXPECT_EQ(read(std::string(suite::fn::Numbers)), numbering);
}

// ---- the total key's identification notice ------------------------------------------------------------------

struct KeysTotal : Selvo {
    KeysTotal() : Selvo(true) {}
};

TEST_F(KeysTotal, F8ShowsIdRequiredOnTheDisplayWhileTheNoticeIsUpThenTendersAndCancelGivesTheNumberBack) {
    addRow(suite::fn::Products, "product1",
           {{"Product Code", "ID1"}, {"Description One", "Lamp oil"}, {"Standard Price", M("6")},
            {"Standard Sales Qty", M("1")}, {"Inventory Qty", M("20")}, {"Matrix Code", "?1"}});
    enter("ID1");
    enter("ID1");  // a second such line: one notice
    ASSERT_EQ(lines(), 2);
    ASSERT_TRUE(st.SaleLine.LineFlags[2] & LineFlag::IdRequired);
    KeyboardSalesLayout& k = cr->keyboard();
    const std::string numbering = read("Ndata.tvy");
    const std::string number = st.Numbering.NumberText;
    const std::string pole1 = st.MiscText.PoleLine1, pole2 = st.MiscText.PoleLine2;

    LookWhileUp look;
    std::vector<std::pair<std::string, std::string>> shown;
    look.whileUp = [&](const std::string&) { shown.emplace_back(CommandkeysStr(k.Label28->text()), CommandkeysStr(k.Label29->text())); };
    look.ExpectBox("THIS PURCHASE REQUIRES THAT YOU CHECK THE CUSTOMER'S IDENTIFICATION!").title("ID REQUIRED");
    bool tendered = false;
    modals.Expect("Tender", [&](QDialog& d) {
        tendered = true;
        static_cast<Tender&>(d).Command2_Click();
    });
    key(ui::vbKeyF8);
    look.verify();
    modals.verify();
    EXPECT_TRUE(tendered);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"ID  Required", ""}));
    EXPECT_EQ(CommandkeysStr(k.Label28->text()), "");
    EXPECT_EQ(CommandkeysStr(k.Label29->text()), "");
    EXPECT_EQ(st.MiscText.PoleLine1, pole1);
    EXPECT_EQ(st.MiscText.PoleLine2, pole2);
    EXPECT_EQ(read("Ndata.tvy"), numbering);
    EXPECT_EQ(st.Numbering.NumberText, number);
    EXPECT_EQ(lines(), 2);
}

// ---- tender comments, in both registers ---------------------------------------------------------------------

struct CommentsCase {
    const char* name;
    std::function<void(till::Till&)> act;  // the key pressed, and its box answered
    int linesAfter;
};

void PrintTo(const CommentsCase& c, std::ostream* os) { *os << c.name; }

using CommentsParam = std::tuple<RegisterBuild, CommentsCase>;

struct KeysTenderComments : till::Till, ::testing::WithParamInterface<CommentsParam> {
    KeysTenderComments() { SetRegisterBuild(st, std::get<0>(GetParam())); }
};

TEST_P(KeysTenderComments, AreLeftNoneByTheNextTransactionOrTheTotalKey) {
    const CommentsCase& c = std::get<1>(GetParam());
    enter("1001");
    ASSERT_EQ(lines(), 1);
    // What a stored sale, or a cancelled tender, leaves: comments typed in the tender window, amounts in it.
    for (size_t i = 0; i < st.TenderState.Comments.size(); ++i)
        st.TenderState.Comments[i] = "Comment " + std::to_string(i);
    st.TenderState.Amount[TenderSlot::Cash] = M("5");
    c.act(*this);
    prompts.verify();
    EXPECT_EQ(lines(), c.linesAfter);
    for (const std::string& comment : st.TenderState.Comments) EXPECT_EQ(comment, "");
    EXPECT_EQ(st.TenderState.Amount[TenderSlot::Cash], Money());
}

INSTANTIATE_TEST_SUITE_P(
    Both, KeysTenderComments,
    ::testing::Combine(
        ::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
        ::testing::Values(
            // NewTransaction 0: the transaction aborted.
            CommentsCase{"Abort",
                         [](till::Till& t) {
                             t.prompts.ExpectBox("Delete/Abort current Transaction?").answer(ui::vbYes);
                             ui::SendKey(t.cr->Text1, ui::vbKeyF5, ui::vbCtrlMask);
                         },
                         0},
            // NewTransaction 1: the only line deleted.
            CommentsCase{"DeleteTheOnlyLine",
                         [](till::Till& t) {
                             t.prompts.ExpectBox("Delete highlighted Item?").answer(ui::vbYes);
                             ui::SendKey(t.cr->Text1, ui::vbKeyF5);
                         },
                         0},
            // The total key, stopped after it emptied them: the store wants every customer named.
            CommentsCase{"TotalKey",
                         [](till::Till& t) {
                             t.st.Settings.Cells[SysDefCell::IdentifyCustomer] = 1;
                             t.prompts.ExpectBox().title(RegisterTitle(t.st));
                             ui::SendKey(t.cr->Text1, ui::vbKeyF8);
                         },
                         1})),
    [](const ::testing::TestParamInfo<CommentsParam>& info) {
        return std::string(std::get<0>(info.param) == RegisterBuild::Keyboard ? "Keyboard" : "Touch") +
               std::get<1>(info.param).name;
    });

}  // namespace
