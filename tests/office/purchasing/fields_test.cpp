// The quick product window's field boxes: the checks as a box is left, the station's field choice in
// QwikProd.tvy and the two columns it lays the shown fields out in.
#include <gtest/gtest.h>

#include <QLabel>

#include "common/damagedfile.h"
#include "platform/files/handle.h"
#include "platform/ui/geometry.h"
#include "tests/office/purchasing/fixture.h"

namespace {

using office::ArrangeFields;
using office::QuickLeaveCheck;

// One call of QuickLeaveCheck: field is the index of the box, typed the text in it as it is left,
// shown the text that must come back, and beeps the number of beeps from that call alone. The name
// only labels a failure.
struct LeaveCase {
    const char* name;
    int field;
    std::string typed;
    std::string shown;
    int beeps;
};

class LeaveChecks : public QwikProdTest {};

TEST_F(LeaveChecks, EachKindOfBoxIsCorrectedAsItIsLeft) {
    // Codes are cut, not rounded ("3.7" gives "3"), and go to "0" out of range. Prices and costs
    // get two decimals, while stock is rounded to two and drops the closing zero, so "2.499" gives
    // "2.5". Parentheses mean a negative number, so "(2.50)" is refused like "-5". Texts are cut
    // to the length of their box: 25 for the description, 2 for the sales unit, 16 for the sku.
    const LeaveCase cases[] = {
        {"tax code above 8", 2, "9", "0", 1},
        {"tax code far out", 2, "12", "0", 0},
        {"tax code cut down", 2, "3.7", "3", 0},
        {"tax code with a dollar", 2, "$2", "2", 0},
        {"tax code negative", 2, "-1", "0", 0},
        {"type code above 5", 7, "6", "0", 1},
        {"type code", 7, "5", "5", 0},
        {"price with a comma", 4, "1,234.5", "1234.50", 0},
        {"price negative", 4, "-5", "0.00", 1},
        {"price without a whole part", 4, ".5", "0.50", 0},
        {"cost", 12, "7", "7.00", 0},
        {"stock negative", 3, "-3", "-3", 0},
        {"stock rounded", 3, "2.499", "2.5", 0},
        {"sales qty negative", 5, "-2", "0", 1},
        {"sales qty", 5, "2", "2", 0},
        {"description too long", 0, "Thirty characters of text, yes", "Thirty characters of text", 0},
        {"sales unit too long", 6, "EAX", "EA", 0},
        {"sku too long", 10, "12345678901234567", "1234567890123456", 0},
        {"price in parentheses", 12, "(2.50)", "0.00", 1},
        {"price with its sign", 4, "$1,234.57", "1234.57", 0},
        {"labels too long", 15, "1234567890123456", "0", 0},
        {"labels", 15, "12", "12", 0},
    };
    for (const LeaveCase& c : cases) {
        // The beep counter runs on through the cases, so each one is measured from its value just
        // before the call.
        const int before = prompts.beeps();
        EXPECT_EQ(QuickLeaveCheck(c.field, c.typed), c.shown) << c.name;
        EXPECT_EQ(prompts.beeps() - before, c.beeps) << c.name;
    }
    // Too large a price is told in a box and becomes "0.00", unlike the texts below, which are
    // kept. The box is scripted first because it comes up inside the call.
    prompts.ExpectBox(" 12345678\nThis number is too large or too small.\nPlease check the number and enter again.")
        .title("Illegal Numeric Expression");
    EXPECT_EQ(QuickLeaveCheck(4, "12345678"), "0.00");
    // A text that is no number is said and stays as typed, never taken as 0.
    for (const auto& [field, typed] : {std::pair{15, "abc"}, std::pair{4, "1 234"}, std::pair{2, "two"}}) {
        prompts.ExpectBox(std::string("\"") + typed + "\" is not a number.").title("Illegal Numeric Expression");
        EXPECT_EQ(QuickLeaveCheck(field, typed), typed);
    }
}

TEST_F(LeaveChecks, ALongDescriptionBeepsFromItsTwentySixthCharacterAndIsCutWhenLeft) {
    open();
    lookUp("NEW1");
    // The field boxes are disabled until a code has been looked up, so typing into them makes
    // sense only once field entry has begun.
    ASSERT_TRUE(inFieldEntry());
    const int before = prompts.beeps();
    type(0, std::string(30, 'x'));
    // Thirty characters against a limit of 25 beep for the 26th to the 30th, which makes 5. Typing
    // is not blocked: the box holds all 30 until it is left.
    EXPECT_EQ(prompts.beeps() - before, 5);
    EXPECT_EQ(w->StatusBar1->panelText(2), "Current Length:  30");
    EXPECT_EQ(box(0), std::string(30, 'x'));
    ui::SendKeys("{TAB}");
    EXPECT_EQ(box(0), std::string(25, 'x'));
    // TAB has moved the focus on, so the panel now describes the box that was entered, not the
    // description just cut.
    EXPECT_EQ(w->StatusBar1->panelText(1), "25 Character Text Field");
    type(2, "9");
    ui::SendKeys("~");  // Enter moves on: the leave check runs
    EXPECT_EQ(box(2), "0");
    EXPECT_EQ(w->StatusBar1->panelText(1), "Numeric Field");
    EXPECT_EQ(w->StatusBar1->panelText(2), "");
}

// ArrangeFields works from the hidden flags alone, so no window is needed. Field 10, for example,
// is third in the right column: its label top is 965 + 455 * 2 = 1875 and its box top 1830.
TEST(QuickLayout, EightShownFieldsFillTheLeftColumnThenTheRightOne) {
    std::array<int16_t, 16> hidden{};
    auto places = ArrangeFields(hidden, 210);
    for (int i = 0; i < 16; ++i) {
        const auto& p = places[static_cast<size_t>(i)];
        EXPECT_TRUE(p.shown);
        EXPECT_EQ(p.labelTop, 965 + 455 * (i % 8)) << i;
        EXPECT_EQ(p.boxTop, p.labelTop - 45) << i;
        EXPECT_EQ(p.labelLeft, i < 8 ? 40 : 4482) << i;
        EXPECT_EQ(p.boxLeft, i < 8 ? 1710 : 6150) << i;
    }
    // With the first eight hidden, the others move to the left column. The row follows a field's
    // rank among the shown ones, not its index: field 8 gets 965 and field 15 gets 965 + 455 * 7 =
    // 4150.
    for (int i = 0; i < 8; ++i) hidden[static_cast<size_t>(i)] = 1;
    places = ArrangeFields(hidden, 210);
    for (int i = 8; i < 16; ++i) {
        EXPECT_EQ(places[static_cast<size_t>(i)].labelLeft, 40) << i;
        EXPECT_EQ(places[static_cast<size_t>(i)].labelTop, 965 + 455 * (i - 8)) << i;
    }
    // Nine are shown now: 3 and 8 to 14 fill the eight left rows, and 15 starts the right column
    // at the top.
    hidden[3] = 0;  // a ninth field, before the others in index order: the last of them goes right
    places = ArrangeFields(hidden, 210);
    EXPECT_EQ(places[3].labelTop, 965);
    EXPECT_EQ(places[15].labelLeft, 4482);
    EXPECT_EQ(places[15].labelTop, 965);
}

class FieldChoice : public QwikProdTest {
protected:
    // isVisibleTo asks whether a box would show whenever the window does, so the count depends on
    // the fields hidden and not on the state of the window itself.
    int shownCount() const {
        int n = 0;
        for (QLineEdit* b : w->Text2) n += b->isVisibleTo(w.get()) ? 1 : 0;
        return n;
    }
    // The limit of 4000 lies between the two box positions of the layout, 1710 on the left and
    // 6150 on the right.
    bool leftColumn(int field) const { return ui::Left(*w->Text2[static_cast<size_t>(field)]) < 4000; }
};

TEST_F(FieldChoice, WithoutAFileEveryFieldShowsAndTheChoiceIsKeptAtClosing) {
    // The test is about a station with no choice file, so one left in the copied store would make
    // the rest meaningless.
    ASSERT_FALSE(std::filesystem::exists(choiceFile()));
    open();
    EXPECT_EQ(w->windowTitle().toStdString(), "Quick Product Add/Edit Utility");
    EXPECT_EQ(shownCount(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(w->sarray[static_cast<size_t>(i)]->isChecked()) << i;
        EXPECT_EQ(leftColumn(i), i < 8) << i;
        EXPECT_FALSE(w->Text2[static_cast<size_t>(i)]->isEnabled()) << i;
    }
    EXPECT_EQ(w->Check2->value(), 0);
    EXPECT_EQ(w->Command1->text().toStdString(), "OK (Enter)");
    EXPECT_EQ(w->mnuEdit[4]->text().toStdString(), "Copy &All                                               F6");
    EXPECT_EQ(w->mnuEdit[5]->text().toStdString(), "Paste Al&l                                              F7");
    EXPECT_EQ(w->Label2[5]->text().toStdString(), "Sales Qty:");

    // The top of the first row is noted while field 0 still stands there, to compare with field 8
    // once it has moved up.
    const int firstRow = ui::Top(*w->Label2[0]);
    // Each click turns a shown field off, so the eight clicks empty the left column and fields 8
    // to 15 take it over.
    for (int i = 0; i < 8; ++i) w->Sarray_Click(i);
    EXPECT_EQ(shownCount(), 8);
    for (int i = 8; i < 16; ++i) EXPECT_TRUE(leftColumn(i)) << i;
    EXPECT_EQ(ui::Top(*w->Label2[8]), firstRow);
    EXPECT_LT(ui::Top(*w->Label2[8]), ui::Top(*w->Label2[9]));
    EXPECT_FALSE(w->sarray[0]->isChecked());
    // Index 17 is no field: it brings all sixteen back and checks their menu entries again.
    w->Sarray_Click(17);
    EXPECT_EQ(shownCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(w->sarray[static_cast<size_t>(i)]->isChecked()) << i;

    w->Sarray_Click(4);  // Standard Price off
    w->Check2->setValue(1);
    close();
    // The file has 17 lines: one for each field, with 1 for a hidden one, then the product2
    // choice. Each number has a space on both sides and ends in CR LF.
    std::string expected;
    for (int i = 0; i < 16; ++i) expected += i == 4 ? " 1 \r\n" : " 0 \r\n";
    expected += " 1 \r\n";
    EXPECT_EQ(testsupport::ReadBytes(choiceFile()), expected);

    // A new window reads the file back, so the choice is shown to outlive the window that wrote
    // it.
    open();
    EXPECT_EQ(shownCount(), 15);
    EXPECT_FALSE(w->Text2[4]->isVisibleTo(w.get()));
    EXPECT_FALSE(w->sarray[4]->isChecked());
    EXPECT_EQ(w->Check2->value(), 1);
}

TEST_F(FieldChoice, ADamagedFileIsReportedOnceAndStaysAsItWasUnlessTheChoiceChanges) {
    // The first two lines are good and would hide fields 0 and 1, but the bad fourth line makes
    // the whole file count for nothing: all 16 fields show.
    const std::string damaged = " 1 \r\n 1 \r\n 0 \r\nx\r\n";
    testsupport::WriteBytes(choiceFile(), damaged);
    prompts.ExpectBox(suite::DamagedFileText(app + "/posdata/QwikProd.tvy", "a value is not a whole number",
                                             "The quick product window shows every field.  The file is written "
                                             "again only when you change the fields shown or the product2 choice."))
        .title(office::kMessageTitle);
    open();
    EXPECT_EQ(shownCount(), 16);
    EXPECT_EQ(w->Check2->value(), 0);
    close();
    EXPECT_EQ(testsupport::ReadBytes(choiceFile()), damaged);

    // The first closing left the damaged bytes alone, so the second opening reports them again.
    prompts.ExpectBox().title(office::kMessageTitle);
    open();
    w->Sarray_Click(0);
    close();
    // The file is written whole from what the window shows: only field 0 is hidden, and the 1 that
    // the damaged file held for field 1 is gone.
    std::string expected = " 1 \r\n";
    for (int i = 1; i < 17; ++i) expected += " 0 \r\n";
    EXPECT_EQ(testsupport::ReadBytes(choiceFile()), expected);
}

// The choice kept at closing on a disk that takes nothing more: told with the file and the reason (a
// literal text: no damaged file), the file as it was.
TEST_F(FieldChoice, AChoiceTheDiskCannotTakeIsToldAndTheFileKeepsWhatItHad) {
    std::string before;
    for (int i = 0; i < 17; ++i) before += " 0 \r\n";
    testsupport::WriteBytes(choiceFile(), before);
    open();
    w->Sarray_Click(4);
    // The room is taken away after the file has been read and the choice changed, so the write at
    // closing is what fails. It is given back with -1 afterwards, or later writes would fail as
    // well.
    files::SetWriteRoom(0);
    prompts.ExpectBox(app + "/posdata/QwikProd.tvy was not saved: No space left on device (error 61).  It keeps what it had.\n\n"
                            "The fields shown and the product2 choice were not kept.")
        .title(office::kMessageTitle)
        .icon(ui::Icon::Exclamation);
    close();
    files::SetWriteRoom(-1);
    prompts.verify();
    // The old bytes must be there in full, neither cut short nor mixed with the new choice for
    // field 4.
    EXPECT_EQ(testsupport::ReadBytes(choiceFile()), before);
}

}  // namespace
