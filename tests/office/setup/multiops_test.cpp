// The second-monitor setup on a station's folder: the defaults when Monitor.tvy is missing, the split
// seventh value, the hidden food-stamp box, the colours through the colour dialog, and the file as the
// window writes it and as the register's customer display reads it back.
#include <gtest/gtest.h>

#include "common/monitorfile.h"
#include "office/setup/multiops.h"
#include "platform/ui/colors.h"
#include "platform/ui/keys.h"
#include "tests/office/core/fixture.h"

namespace {

const std::string kWelcome = "Welcome . . . . . .Thanks for Shopping With Us!";

// The nine lines as the window writes them.
std::string MonitorBytes(const std::string& message, std::initializer_list<const char*> numbers) {
    // The numbers are passed as the exact text of their lines, spaces included: a blank stands
    // before a number that is not negative, while a minus sign takes that place in "-2147483633 ".
    std::string out = message + "\r\n";
    for (const char* n : numbers) out += std::string(n) + "\r\n";
    return out;
}

class SecondMonitor : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        // The boxes that report a bad file or a failed save carry this title, and the tests below
        // check it.
        st.Station.MessageTitle = "Selvo\u00ae Point-of-Sale Office";
        // The food-stamp box is shown only while this cell is on; the test of the hidden box turns
        // it off again.
        st.Settings.Cells[2] = 1;  // food stamps in use
    }
};

TEST_F(SecondMonitor, WithoutAFileItOpensOnTheDefaultsAndSavesThem) {
    multiops w(st);
    ui::ShowActive(w);
    EXPECT_EQ(w.windowTitle().toStdString(), "Second Monitor Setup");
    // The default message is led by 18 spaces, and the save below has to write them out as they
    // are.
    EXPECT_EQ(w.Text1->text().toStdString(), std::string(18, ' ') + kWelcome);
    EXPECT_EQ(w.Combo1->count(), 11);
    EXPECT_EQ(w.Combo1->currentText().toStdString(), "2 Seconds");
    EXPECT_EQ(w.Combo1->itemText(10).toStdString(), "60 Seconds");
    EXPECT_TRUE(w.Check1->isChecked());
    EXPECT_FALSE(w.Check2->isChecked() || w.Check3->isChecked() || w.Check4->isChecked());
    // A colour is stored as one number with red in the lowest byte, so the 155 in the file is the
    // dark red (155, 0, 0).
    EXPECT_EQ(w.Label3->palette().color(QPalette::WindowText), QColor(155, 0, 0));
    EXPECT_EQ(w.Label4->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    ui::Click(w.Command2);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // After the message come the text, message and background colours, the scroll choice from
    // Check1, one more choice, the combined food-stamp and title-bar value, the interval as a list
    // index, and a ninth value without a box here.
    EXPECT_EQ(read("Monitor.tvy"), MonitorBytes(std::string(18, ' ') + kWelcome,
                                                {" 0 ", " 155 ", "-2147483633 ", " 1 ", " 0 ", " 0 ", " 0 ", " 0 "}));
}

TEST_F(SecondMonitor, TheSeventhValueHoldsTheFoodStampAndTitleBarChoices) {
    // The units digit is the food-stamp choice and the tens digit the title bar, so " 11 " is both
    // and " 10 " the title bar alone.
    const struct {
        const char* stored;
        bool foodStamps, titleBar;
    } cases[] = {{" 11 ", true, true}, {" 10 ", false, true}, {" 1 ", true, false}, {" 0 ", false, false}};
    for (const auto& c : cases) {
        const std::string bytes =
            MonitorBytes("Hello", {" 0 ", " 155 ", " 16777215 ", " 0 ", " 1 ", c.stored, " 4 ", " 7 "});
        write("Monitor.tvy", bytes);
        multiops w(st);
        ui::ShowActive(w);
        EXPECT_EQ(w.Check3->isChecked(), c.foodStamps) << c.stored;
        EXPECT_EQ(w.Check4->isChecked(), c.titleBar) << c.stored;
        // The eighth line holds the position in the list, not the seconds: 4 is the fifth entry,
        // "10 Seconds".
        EXPECT_EQ(w.Combo1->currentText().toStdString(), "10 Seconds");
        ui::Click(w.Command2);
        EXPECT_EQ(read("Monitor.tvy"), bytes) << c.stored;  // the ninth value (7) written back too
    }
}

TEST_F(SecondMonitor, WithFoodStampsOffTheBoxIsHiddenAndItsValueSurvives) {
    st.Settings.Cells[2] = 0;
    // The 11 has its food-stamp digit set. Saving must give 11 again and not 10, although the user
    // can neither see nor change that choice.
    const std::string bytes = MonitorBytes("Hello", {" 0 ", " 155 ", " 0 ", " 1 ", " 0 ", " 11 ", " 0 ", " 0 "});
    write("Monitor.tvy", bytes);
    multiops w(st);
    ui::ShowActive(w);
    // Visibility is asked relative to the window, so the answer is about the box itself and not
    // about whether the window is on screen.
    EXPECT_FALSE(w.Check3->isVisibleTo(&w));
    ui::Click(w.Command2);
    EXPECT_EQ(read("Monitor.tvy"), bytes);
}

TEST_F(SecondMonitor, AnIntervalOutsideTheListShowsNoEntryAndIsWrittenBack) {
    // The list has eleven entries, 0 to 10, so 14 selects none. It must come back as 14 and not as
    // the -1 of an empty selection.
    const std::string bytes = MonitorBytes("Hello", {" 0 ", " 155 ", " 0 ", " 1 ", " 0 ", " 0 ", " 14 ", " 0 "});
    write("Monitor.tvy", bytes);
    multiops w(st);
    ui::ShowActive(w);
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    ui::Click(w.Command2);
    EXPECT_EQ(read("Monitor.tvy"), bytes);
}

TEST_F(SecondMonitor, TheColourButtonsGoThroughTheColourDialogAndCancelWritesNothing) {
    const std::string bytes = MonitorBytes("Hello", {" 0 ", " 155 ", " 0 ", " 1 ", " 0 ", " 0 ", " 0 ", " 0 "});
    write("Monitor.tvy", bytes);
    {
        multiops w(st);
        ui::ShowActive(w);
        // The answer is queued before the click, because the colour dialog opens and closes within
        // it.
        prompts.ExpectColor().answerColor(ui::RGB(1, 2, 3));
        ui::Click(w.Command1[2]);  // background
        prompts.ExpectColor().cancel();
        ui::Click(w.Command1[0]);  // message: cancelled, unchanged
        // Red counts 1, green 256 and blue 65536, so (1, 2, 3) is 1 + 512 + 196608 = 197121.
        EXPECT_EQ(w.values().Values.BackColour, 1 + 256 * 2 + 65536 * 3);
        EXPECT_EQ(w.values().Values.MessageColour, 155);
        EXPECT_EQ(w.Label3->palette().color(QPalette::Window), QColor(1, 2, 3));
        ui::Click(w.Command3);
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    // The background had already changed in the window's own values; only OK may carry them to the
    // file.
    EXPECT_EQ(read("Monitor.tvy"), bytes);
    multiops w(st);
    ui::ShowActive(w);
    prompts.ExpectColor().answerColor(ui::RGB(0, 128, 0));
    ui::Click(w.Command1[1]);  // text
    ui::Click(w.Command2);
    // Green 128 is 128 * 256 = 32768. It lands in the second line, the text colour, and the
    // background is the stored 0 again, as the cancelled window left nothing behind.
    EXPECT_EQ(read("Monitor.tvy"),
              MonitorBytes("Hello", {" 32768 ", " 155 ", " 0 ", " 1 ", " 0 ", " 0 ", " 0 ", " 0 "}));
}

TEST_F(SecondMonitor, AMessageWithCommasOrQuotesComesBackWholeWithTheValuesAfterIt) {
    // Commas and quotes would split or shorten the message if the line were read as a list of
    // fields, and the values after it would then shift.
    for (const std::string message : {"  Sale today, 10% off, all week", "The \"best\" shop, \"really\""}) {
        {
            multiops w(st);
            ui::ShowActive(w);
            w.Text1->setText(QString::fromStdString(message));
            // This makes the seventh value 10, which differs from the default, so a shifted read
            // of the later lines shows up.
            w.Check4->setChecked(true);
            ui::Click(w.Command2);
        }
        EXPECT_EQ(read("Monitor.tvy"),
                  MonitorBytes(message, {" 0 ", " 155 ", "-2147483633 ", " 1 ", " 0 ", " 10 ", " 0 ", " 0 "}));
        multiops again(st);
        ui::ShowActive(again);
        // The file keeps the leading spaces, but reading drops them: "  Sale today..." comes back
        // starting at the S.
        const std::string plain = message.substr(message.find_first_not_of(' '));
        EXPECT_EQ(again.Text1->text().toStdString(), plain);
        EXPECT_TRUE(again.Check4->isChecked());
        // As the register's customer display reads it.
        suite::MonitorFile m;
        // The second reader is checked on the same file, since the office and the register must
        // agree on what each line means.
        ASSERT_TRUE(suite::ReadMonitorFile(file("Monitor.tvy"), m));
        EXPECT_EQ(m.MessageText, plain);
        EXPECT_EQ(m.FoodStampTitle, 10);
        EXPECT_EQ(m.BackColour, -2147483633);
        EXPECT_EQ(m.ScrollMessage, 1);
    }
}

// A file that is there but cannot be used is told as the window opens, naming it and why; the window shows
// the usual settings, and Cancel leaves the file as it was.
TEST_F(SecondMonitor, ADamagedFileIsToldAndCancelLeavesIt) {
    // The message and seven numbers make eight lines, one short of nine. Each line present is
    // usable in itself, so only the length makes the file damaged.
    const std::string bytes = MonitorBytes("Summer sale", {" 255 ", " 65280 ", " 16777215 ", " 0 ", " 1 ", " 11 ", " 3 "});
    write("Monitor.tvy", bytes);
    prompts.ExpectBox(file("Monitor.tvy") +
                      " is damaged: it ends after 8 of its nine lines.  It has been left as it is.\n\nThe window shows "
                      "the usual settings: OK saves them over it, Cancel leaves it as it is.")
        .icon(ui::Icon::Exclamation)
        .title("Selvo\u00ae Point-of-Sale Office");
    multiops w(st);
    ASSERT_TRUE(ui::ShowActive(w));
    prompts.verify();
    // Nothing is taken from the part that could be read: the window shows the default message, not
    // "Summer sale".
    EXPECT_EQ(w.Text1->text().toStdString(), std::string(18, ' ') + kWelcome);
    EXPECT_TRUE(w.Check1->isChecked());
    ui::Click(w.Command3);
    // Opening the window must not repair or replace the file; only OK may do that.
    EXPECT_EQ(read("Monitor.tvy"), bytes);
}

TEST_F(SecondMonitor, AFailedWriteIsReportedAndTheWindowStays) {
    std::filesystem::create_directory(file("Monitor.tvy"));  // a file cannot replace it
    // The folder at its name is told as the window opens, and again when OK cannot save over it.
    prompts.ExpectBox().icon(ui::Icon::Exclamation).title("Selvo\u00ae Point-of-Sale Office");
    multiops w(st);
    ASSERT_TRUE(ui::ShowActive(w));
    w.Text1->setText("Changed");
    // This second box is expected only after the window is open, so the first one has been used up
    // by the warning at opening.
    prompts.ExpectBox().icon(ui::Icon::Exclamation).title("Selvo\u00ae Point-of-Sale Office");
    ui::Click(w.Command2);
    prompts.verify();
    // Entry 0 is the box from opening, so the failed save is entry 1.
    EXPECT_NE(prompts.shown().at(1).text.find("The second monitor settings were not saved."), std::string::npos)
        << prompts.shown().at(1).text;
    // The window stays with the typed text in place, so the user can try again without entering it
    // anew.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Text1->text().toStdString(), "Changed");
}

}  // namespace
