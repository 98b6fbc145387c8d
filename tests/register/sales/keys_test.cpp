/*
 * Checks the paged product keys and the file that keeps their colours and display settings. The
 * Keys cases set KeyPage, call getpkeys and compare captions, codes, pictures and hidden keys with
 * rows of the key table. The TouchFile cases pass one TouchFileHealth through gettouchdefs, the
 * options window and puttouchdefs: reading marks damage, Save/Exit marks SavedThisRun, and the
 * write at shutdown depends on both. Expected boxes are queued on prompts before the call that
 * raises them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "register/core/opendb.h"
#include "register/sales/keypages.h"
#include "register/sales/touchcolor.h"
#include "register/sales/touchdefs.h"
#include "tests/register/sales/fixture.h"

namespace {

struct Keys : SalesStore {
    std::unique_ptr<WatchedCR> cr;
    std::vector<std::string> entered;
    Keys() {
        // The settings are filled before WatchedCR is built on them and before OpenDb receives
        // them. AppPath goes without a closing slash and DataPath with one, which is why the cases
        // add "/" after app themselves.
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.StationSettings.RetryCount = 3;
        cr = std::make_unique<WatchedCR>(st, env());
        // Copies the text of the entry box at the moment of Enter, so a case can see which codes
        // the keys sent and in what order.
        cr->onEnter = [this] { entered.push_back(cr->Text1->text().toStdString()); };
        EXPECT_TRUE(OpenDb(st, DbNumber::PKeys));
    }
    // Reads a row's label straight from the table over a connection of its own, so the expected
    // caption does not depend on getpkeys. A label without text comes back as "".
    std::string label(int number) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("pkeys.mdb"));
        db::Recordset rs = d.OpenRecordset("Programmable Key Matrix", db::dbOpenTable);
        rs.setIndex("Number");
        rs.Seek("=", {db::Variant(number)});
        std::string l = rs("Key Label").textOr("");
        d.Close();
        return l;
    }
};

// Page 0 holds rows 1 to 27 and each later page 24 rows, so page p starts at 28 + 24 * (p - 1):
// page 3 at 28 + 48 = 76 and page 24 at 28 + 552 = 580, ending at 603.
TEST_F(Keys, PageRows) {
    EXPECT_EQ(KeyPageFirstRow(0), 1);
    EXPECT_EQ(KeyPageRowCount(0), 27);
    EXPECT_EQ(KeyPageFirstRow(3), 76);
    EXPECT_EQ(KeyPageFirstRow(24), 580);
    EXPECT_EQ(KeyPageFirstRow(24) + KeyPageRowCount(24) - 1, 603);
}

TEST_F(Keys, PageThreeShowsRowsSeventySixToNinetyNineAndTheUpKey) {
    st.TouchSettings.KeyPage = 3;
    cr->getpkeys();
    EXPECT_EQ(cr->PKeyCodes[0], "3001");
    EXPECT_EQ(cr->PButton[0]->caption(), label(76));
    // Without this check, two empty strings would satisfy the caption comparison above.
    EXPECT_FALSE(label(76).empty());
    EXPECT_EQ(cr->PButton[23]->caption(), label(99));
    // Row 99 has a label but no code, so a key can show a caption and still have nothing to enter.
    EXPECT_EQ(cr->PKeyCodes[23], "");
    EXPECT_EQ(cr->PButton[0]->backColor(), st.TouchSettings.PageKeyColour);
    EXPECT_FALSE(cr->PButton[27]->isHidden());
    // Later pages fill keys 0 to 23 only. Keys 24 to 26 exist for the three extra rows of page 0,
    // and key 27 is the Up key.
    for (int k = 24; k < 27; ++k) EXPECT_TRUE(cr->PButton[k]->isHidden());
}

TEST_F(Keys, TouchingKeysMovesBetweenPagesAndEntersCodes) {
    st.TouchSettings.KeyPage = 0;
    cr->getpkeys();
    EXPECT_EQ(cr->PButton[2]->caption(), "Camping");
    // On page 0, key k of the first 24 opens page k + 1, so key 2 opens page 3 and key 23 opens
    // page 24.
    cr->PButton_Click(2);  // the key for page 3
    EXPECT_EQ(st.TouchSettings.KeyPage, 3);
    cr->PButton_Click(0);
    cr->PButton_Click(1);  // several from one page
    EXPECT_EQ(entered, (std::vector<std::string>{"3001", "3010"}));
    EXPECT_EQ(st.TouchSettings.KeyPage, 3);
    cr->PButton_Click(20);  // no code: a beep only
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(entered.size(), 2u);
    // From here a key that enters a code also goes back to page 0; until now the page stayed at 3.
    st.TouchSettings.ReturnToPageZero = 1;
    cr->PButton_Click(2);
    EXPECT_EQ(st.TouchSettings.KeyPage, 0);
    EXPECT_EQ(entered.back(), "3002");
    cr->PButton_Click(23);  // page 24 (rows 580 to 603)
    EXPECT_EQ(st.TouchSettings.KeyPage, 24);
    cr->PButton_Click(27);  // Up
    EXPECT_EQ(st.TouchSettings.KeyPage, 0);
    cr->PButton_Click(24);  // a main-page product key
    EXPECT_EQ(entered.back(), "1001");
}

TEST_F(Keys, AMissingRowIsReportedAndTheKeysAfterItKeepWhatTheyShowed) {
    st.TouchSettings.KeyPage = 0;
    cr->getpkeys();
    const std::string before = cr->PButton[10]->caption();
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("pkeys.mdb"));
        // Row 80 is key 4 of page 3 (76 + 4), so keys 0 to 3 can still be filled and the loading
        // stops there.
        d.Execute("DELETE FROM [Programmable Key Matrix] WHERE [Number] = 80", db::dbFailOnError);
        d.Close();
    }
    OpenDb(st, DbNumber::PKeys);
    prompts.ExpectBox("Structure of the PKEYS.MDB database has been altered.")
        .icon(ui::Icon::Critical)
        .title("Selvo\u00ae Cash Register");
    st.TouchSettings.KeyPage = 3;
    cr->getpkeys();
    EXPECT_EQ(cr->PKeyCodes[3], "3003");  // row 79, before the missing one
    // Key 10 lies after the gap and still has its caption from page 0, since the keys are filled
    // in row order and the ones already done are not undone.
    EXPECT_EQ(cr->PButton[10]->caption(), before);
}

// Icons are found whatever their case on disk, also through ".." inside the program folder; a key whose
// picture cannot be loaded shows none, not the picture the key had on the page before.
TEST_F(Keys, KeyPicturesGoThroughThePathResolverAndOneThatFailsClearsTheKey) {
    std::filesystem::create_directories(app + "/images");
    QImage mug(8, 8, QImage::Format_RGB32);
    mug.fill(Qt::red);
    ASSERT_TRUE(mug.save(QString::fromStdString(app + "/images/mug.bmp"), "BMP"));
    write("../images/broken.bmp", "not a picture");
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(file("pkeys.mdb"));
        // Rows 76 to 78 are keys 0 to 2 of page 3 and rows 100 to 102 are keys 0 to 2 of page 4.
        // The same keys are thus loaded twice, first with good pictures on keys 0 and 1, then with
        // a broken file, a missing file and a blank name.
        const std::pair<int, const char*> icons[] = {{76, "MUG.BMP"},     {77, "..\\Images\\Mug.bmp"},
                                                     {78, "..\\..\\mug.bmp"}, {100, "broken.bmp"},
                                                     {101, "gone.bmp"},   {102, "  "}};
        db::Recordset rs = d.OpenRecordset("Programmable Key Matrix", db::dbOpenTable);
        rs.setIndex("Number");
        for (auto [number, icon] : icons) {
            rs.Seek("=", {db::Variant(number)});
            ASSERT_FALSE(rs.NoMatch());
            rs.Edit();
            rs.Fields("icon").setValue(db::Variant(std::string(icon)));
            rs.Update();
        }
        rs.Close();
        d.Close();
    }
    OpenDb(st, DbNumber::PKeys);
    st.TouchSettings.KeyPage = 3;
    cr->getpkeys();
    EXPECT_TRUE(cr->PButton[0]->hasPicture());
    EXPECT_TRUE(cr->PButton[1]->hasPicture());
    EXPECT_FALSE(cr->PButton[2]->hasPicture());  // out of the program folder
    st.TouchSettings.KeyPage = 4;
    cr->getpkeys();
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(cr->PButton[k]->hasPicture()) << k;
    // A picture that cannot be loaded is no reason for a box; the key just goes without.
    EXPECT_TRUE(prompts.shown().empty());
}

// An error with a number gets an "Error: n" part. std::bad_alloc is reported as number 7, while
// any other standard exception shown here gives only its own text and the name of the Sub.
TEST(KeyPageErrors, TheBoxNamesTheErrorNumber) {
    EXPECT_EQ(KeyPageErrorText(rt::RuntimeError(76)), "Path not found\nError: 76 Occurred in Sub getpkeys.");
    EXPECT_EQ(KeyPageErrorText(std::bad_alloc()), "Out of memory\nError: 7 Occurred in Sub getpkeys.");
    EXPECT_EQ(KeyPageErrorText(std::runtime_error("No key")), "No key\nOccurred in Sub getpkeys.");
}

// ---- touchdef.tvy --------------------------------------------------------------------------------------

struct TouchFile : Keys {
    TouchFileHealth health;
    // One value to a line, in file order: letter, function, main-page and page key colours, then
    // DisplayMode, ReturnToPageZero, DisplayCycle and MousePointer. The colours are decimal, so
    // 16744576 is 0xFF8080 and 8421631 is 0x8080FF.
    const std::string defaults = "16744576\r\n16711935\r\n8421631\r\n8421631\r\n0\r\n0\r\n0\r\n2\r\n";
};

TEST_F(TouchFile, AMissingFileGivesTheDefaultsAndIsWrittenAtShutdown) {
    st.TouchSettings.KeyPage = 5;
    gettouchdefs(st, health);
    EXPECT_EQ(st.TouchSettings.MousePointer, 2);
    // KeyPage is not among the eight values of the file, so reading leaves it alone.
    EXPECT_EQ(st.TouchSettings.KeyPage, 5);
    puttouchdefs(st, health);
    EXPECT_EQ(read("touchdef.tvy"), defaults);
}

TEST_F(TouchFile, AFileIsReadInItsOrder) {
    write("touchdef.tvy", "1\r\n2\r\n3\r\n4\r\n2\r\n1\r\n1\r\n0\r\n");
    gettouchdefs(st, health);
    const auto& t = st.TouchSettings;
    EXPECT_EQ(t.LetterKeyColour, 1);
    EXPECT_EQ(t.PageKeyColour, 4);
    EXPECT_EQ(t.DisplayMode, 2);
    EXPECT_EQ(t.ReturnToPageZero, 1);
    EXPECT_EQ(t.DisplayCycle, 1);
    EXPECT_EQ(t.MousePointer, 0);
    EXPECT_FALSE(health.Damaged);
}

// A damaged file is reported, what it gave stays in use, and it is not overwritten unless the touch
// options were saved.
TEST_F(TouchFile, ADamagedFileIsReportedKeptAndNotOverwritten) {
    const std::string seven = "255\r\n65280\r\n16711680\r\n0\r\n1\r\n1\r\n0\r\n";
    write("touchdef.tvy", seven);
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    gettouchdefs(st, health);
    EXPECT_TRUE(health.Damaged);
    EXPECT_EQ(st.TouchSettings.LetterKeyColour, 255);
    EXPECT_EQ(st.TouchSettings.DisplayMode, 1);
    EXPECT_EQ(st.TouchSettings.MousePointer, 2);  // the missing item takes its default
    puttouchdefs(st, health);
    EXPECT_EQ(read("touchdef.tvy"), seven);

    // A save in the options window lifts the protection of the damaged file. The write then puts
    // out all eight values, the eighth being the default 2 that reading had filled in.
    health.SavedThisRun = true;
    puttouchdefs(st, health);
    EXPECT_EQ(read("touchdef.tvy"), "255\r\n65280\r\n16711680\r\n0\r\n1\r\n1\r\n0\r\n2\r\n");
}

// The shutdown's write on a disk that takes nothing more: told with the file and the reason, the file as it was.
TEST_F(TouchFile, ASaveTheDiskCannotTakeIsToldAndTheFileKeepsWhatItHad) {
    write("touchdef.tvy", defaults);
    gettouchdefs(st, health);
    // The settings must differ from the file; otherwise the unchanged content at the end would
    // prove nothing.
    st.TouchSettings.DisplayMode = 1;
    files::SetWriteRoom(0);
    prompts.ExpectBox().icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
    puttouchdefs(st, health);
    // The limit is set by a free function and not on an object of this case, so it is lifted at
    // once, before anything else has to write.
    files::SetWriteRoom(-1);
    prompts.verify();
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    const std::string tail = "touchdef.tvy was not saved: No space left on device (error 61).  It keeps what it had.\n\nThe touch "
                             "key colours and display settings of this session were not kept.";
    ASSERT_GE(text.size(), tail.size());
    // Only the end of the text is compared, which leaves open what stands before the file name.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(read("touchdef.tvy"), defaults);
}

TEST_F(TouchFile, ANonNumberIsDamage) {
    write("touchdef.tvy", "255\r\nblue\r\n");
    prompts.ExpectBox().icon(ui::Icon::Exclamation);
    gettouchdefs(st, health);
    EXPECT_TRUE(health.Damaged);
    EXPECT_EQ(st.TouchSettings.LetterKeyColour, 255);
    // Reading keeps the value before the bad one, and the item that holds "blue" takes its
    // default.
    EXPECT_EQ(st.TouchSettings.FunctionKeyColour, 0xFF00FF);
}

// With both colours at 0 the whole write is left out, not just the two colours: DisplayMode was
// changed to 1 as well, and the file still has 0.
TEST_F(TouchFile, BlackLetterAndMainPageKeysAreNotSaved) {
    write("touchdef.tvy", defaults);
    gettouchdefs(st, health);
    st.TouchSettings.LetterKeyColour = 0;
    st.TouchSettings.PageZeroKeyColour = 0;
    st.TouchSettings.DisplayMode = 1;
    puttouchdefs(st, health);
    EXPECT_EQ(read("touchdef.tvy"), defaults);
}

TEST_F(TouchFile, TheOptionsWindowSavesOrCancels) {
    {
        touchcolor w(st, health);
        prompts.ExpectColor().answerColor(0x123456);
        w.command1_Click(2);
        w.Check1->setValue(1);
        w.Option1[1]->setValue(true);
        // Colours, boxes and options stay in the window until Save/Exit, so leaving by button 5
        // drops what was picked through button 2.
        w.command1_Click(5);  // Cancel
    }
    EXPECT_EQ(st.TouchSettings.PageZeroKeyColour, 0x8080FF);
    EXPECT_EQ(st.TouchSettings.ReturnToPageZero, 0);
    EXPECT_FALSE(health.SavedThisRun);
    {
        touchcolor w(st, health);
        EXPECT_TRUE(w.Option1[0]->value());
        // Cancelling the colour dialog keeps the colour that button had, which the letter key
        // check below confirms.
        prompts.ExpectColor().cancel();
        w.command1_Click(0);
        prompts.ExpectColor().answerColor(0x123456);
        w.command1_Click(3);
        w.Check2->setValue(1);
        w.Option1[1]->setValue(true);
        w.command1_Click(4);  // Save/Exit
    }
    EXPECT_EQ(st.TouchSettings.LetterKeyColour, 0xFF8080);
    EXPECT_EQ(st.TouchSettings.PageKeyColour, 0x123456);
    EXPECT_EQ(st.TouchSettings.DisplayCycle, 1);
    EXPECT_EQ(st.TouchSettings.MousePointer, 0);
    EXPECT_TRUE(health.SavedThisRun);
}

}  // namespace
