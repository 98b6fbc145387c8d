// The label program's start-up through its windows: the second copy, the data folder, the splash and
// the print-media window, and the About window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <filesystem>

#include "labels/about.h"
#include "labels/backdrop.h"
#include "labels/barcform.h"
#include "labels/editorwindow.h"
#include "labels/form11.h"
#include "labels/form9.h"
#include "labels/preview.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "tests/labels/fixture.h"
#include "tests/support/lock_holder.h"

// ASecondCopyIsRefused runs this in a child process. args.at(0) is the lock folder, and the name
// "pellum" has to be the one start-up asks for, or the parent would not be refused.
POS_TEST_CHILD(hold_pellum_lock) { return testsupport::HoldInstanceLock(args.at(0), "pellum"); }

namespace {

// Adds a lock folder, the answers for modal windows and the backdrop to LabelTest. Modal windows
// open inside start(), so a test scripts them, and the boxes it expects, before calling it.
class LabelWindows : public LabelTest {
protected:
    std::string locks = (tmp.path() / "locks").string();
    ui::test::ModalScript modals;
    std::unique_ptr<startup> backdrop;

    LabelWindows() { std::filesystem::create_directories(locks); }
    // The body runs before the members go, so the print-media window is unloaded while the
    // backdrop still exists. Both checks are needed: a test may never call start(), and
    // PrintMedia() is null after a start that ended early.
    ~LabelWindows() override {
        if (backdrop && backdrop->PrintMedia()) backdrop->PrintMedia()->Unload();
    }

    // The program started on the folders, its splash closed by its timer at once.
    bool start() {
        LabelState fresh;
        st = fresh;
        // backdrop is set before Form_Load runs, because the splash opens inside Form_Load and its
        // handlers already read backdrop->PrintMedia(). The 4000 becomes the interval of the
        // splash's Timer1.
        backdrop = std::make_unique<startup>(st, app, locks, 4000);
        return backdrop->Form_Load();
    }
    // Calls the timer's handler directly, so no test waits out the interval. It has to come before
    // start(), which is where the splash opens.
    void splashEnds() {
        modals.Expect("barcform", [](QDialog& d) { static_cast<barcform&>(d).Timer1_Timer(); });
    }
};

TEST_F(LabelWindows, StartUpShowsTheSplashThenThePrintMediaWindowAndCancelExitEndsWithoutWriting) {
    copyStore();
    // The leading items 3,7,5 differ from the 1,0,3 that closing the full page writes in a later
    // test, so a settings write here would show in the comparison at the end.
    const std::string file = "3,7,5,0,0,0,0,0,0,0,0,1,0,0\r\n";
    writeKdata(file);
    modals.Expect("barcform", [this](QDialog& d) {
        auto& splash = static_cast<barcform&>(d);
        EXPECT_EQ(splash.windowTitle().toStdString(), "Code Name:  Vixel Bar Code Printing");
        EXPECT_EQ(splash.Timer1->interval(), 4000);
        EXPECT_EQ(st.Station.MessageTitle, "Code Name: Vixel");
        EXPECT_EQ(st.PriceFormat, "$########0.00");
        EXPECT_EQ(backdrop->PrintMedia(), nullptr);
        splash.Timer1_Timer();
    });
    ASSERT_TRUE(start());
    EXPECT_EQ(backdrop->windowTitle().toStdString(), "Code Name:  Vixel");
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_FALSE(backdrop->isEnabled());
    Form9* media = backdrop->PrintMedia();
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->isVisible());
    EXPECT_EQ(media->windowTitle().toStdString(), "Code Name: Vixel  --  Print Media");
    EXPECT_EQ(st.Station.DataPath, app + "\\posdata\\");
    EXPECT_EQ(st.LabelSettings.BarCodeSize, 0);
    EXPECT_EQ(st.LabelSettings.BarCodeType, 3);
    EXPECT_EQ(st.PrintMedia, 0);

    // No medium has been chosen and no editor opened, so Cancel/Exit ends the program; once a
    // medium is in use the same button goes back to its editor.
    media->Command4_Click();
    EXPECT_TRUE(backdrop->Ended());
    EXPECT_FALSE(media->isVisible());
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(kdataBytes(), file);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(LabelWindows, ProductsThatCannotBeOpenedAreReportedByTheSplashAndTheConnectionGoesOff) {
    // No store in the data folder: products.mdb cannot be found.
    writeKdata("1,0,3,0,0,0,0,0,0,0,1,0,0,0\r\n");
    prompts.ExpectBox("Couldn't find file '" + app + "/posdata/products.mdb'.  Error:  3024")
        .icon(ui::Icon::Critical)
        .title("Open Database Error");
    modals.Expect("barcform", [this](QDialog& d) {
        EXPECT_EQ(prompts.shown().size(), 1u);  // before the splash shows, so before the print media
        EXPECT_EQ(backdrop->PrintMedia(), nullptr);
        static_cast<barcform&>(d).Timer1_Timer();
    });
    ASSERT_TRUE(start());
    // Start-up goes on after the failure: the connection is turned off in memory, and the file
    // compared at the end keeps its bytes.
    EXPECT_EQ(st.LabelSettings.ProductDbConnected, 0);
    ASSERT_NE(backdrop->PrintMedia(), nullptr);
    // The close box does what Cancel/Exit does: nothing chosen, the program ends.
    backdrop->PrintMedia()->close();
    EXPECT_TRUE(backdrop->Ended());
    EXPECT_FALSE(backdrop->PrintMedia()->isVisible());
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(kdataBytes(), "1,0,3,0,0,0,0,0,0,0,1,0,0,0\r\n");
}

TEST_F(LabelWindows, TheMediaButtonsOpenTheEditorsAndCancelExitReturnsToAFreshEditorOfTheMediaInUse) {
    copyStore();
    splashEnds();
    ASSERT_TRUE(start());
    Form9* media = backdrop->PrintMedia();
    media->Command2_Click();
    EXPECT_FALSE(media->isVisible());
    // 4 stands for the 80-up labels of Form80; the full page further down sets 3.
    EXPECT_EQ(st.PrintMedia, 4);
    LabelEditorWindow* editor = backdrop->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName().toStdString(), "Form80");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle().toStdString(), "Code Name:  VIXEL");
    // A mark: if the same editor came back later, its Text1 would still read A1 instead of being
    // empty.
    editor->Text1->setText("A1");

    // Print Media, then Cancel/Exit: a fresh 80-up editor.
    prompts.ExpectBox("This will clear any unsaved labels.  To save labels, click Cancel, then File, Save.")
        .answer(ui::vbOK);
    // Answering OK drops the editor, so Editor() is null afterwards and the local `editor` is not
    // used again; media is read anew from the backdrop.
    editor->Editor().mnumedia_Click();
    media = backdrop->PrintMedia();
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->isVisible());
    EXPECT_EQ(backdrop->Editor(), nullptr);
    media->Command4_Click();
    EXPECT_FALSE(media->isVisible());
    ASSERT_NE(backdrop->Editor(), nullptr);
    EXPECT_EQ(backdrop->Editor()->objectName().toStdString(), "Form80");
    EXPECT_EQ(backdrop->Editor()->Text1->text().toStdString(), "");
    EXPECT_FALSE(backdrop->Ended());

    // Print Media, then Full Page Any Coordinates; the full page's Print Media and Cancel/Exit: a fresh one.
    prompts.ExpectBox("This will clear any unsaved labels.  To save labels, click Cancel, then File, Save.")
        .answer(ui::vbOK);
    // The box comes up again although Text1 of this fresh editor is empty, so the question does
    // not depend on text in that field.
    backdrop->Editor()->Editor().mnumedia_Click();
    backdrop->PrintMedia()->Command3_Click();
    EXPECT_EQ(st.PrintMedia, 3);
    EXPECT_EQ(backdrop->Editor(), nullptr);
    ASSERT_NE(backdrop->FullPage(), nullptr);
    EXPECT_TRUE(backdrop->FullPage()->isVisible());
    EXPECT_EQ(backdrop->FullPage()->windowTitle().toStdString(), "Code Name: VIXEL");
    backdrop->FullPage()->Text1->setText("A1");
    backdrop->FullPage()->Page().mnumedia_Click();  // asks nothing
    EXPECT_EQ(backdrop->FullPage(), nullptr);
    backdrop->PrintMedia()->Command4_Click();
    ASSERT_NE(backdrop->FullPage(), nullptr);
    EXPECT_EQ(backdrop->FullPage()->Text1->text().toStdString(), "");

    // Exit ends the program and writes the settings.
    backdrop->FullPage()->close();
    EXPECT_TRUE(backdrop->Ended());
    EXPECT_EQ(kdataBytes(), "1,0,3,0,0,0,0,0,16711680,65535,0,0,0,0\r\n");
}

TEST_F(LabelWindows, ASecondCopyIsRefused) {
    testsupport::Child other("hold_pellum_lock", {locks});
    // Waiting for "held" makes sure the child has the lock first; without it the two processes
    // would race and start() might succeed.
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox("Code Name: Vixel is already running.").icon(ui::Icon::Information).title("Selvo 2000");
    EXPECT_FALSE(start());
    EXPECT_FALSE(backdrop->isVisible());
    other.writeLine("");
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(LabelWindows, WithoutADataFolderTheProgramEndsBeforeAnyWindowShows) {
    // Neither copyStore nor writeKdata is called, so the test lays nothing in the program folder
    // but this lanfix.
    testsupport::WriteBytes(app + "/lanfix", "program");
    prompts.ExpectBox("\n\nUse Selvo 2000's Network Setup Program to establish the Path to the Server/Data Files.")
        .icon(ui::Icon::Critical);
    EXPECT_FALSE(start());
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(backdrop->PrintMedia(), nullptr);
}

TEST_F(LabelWindows, TheAboutWindowClosesWithOK) {
    About about;
    EXPECT_EQ(about.windowTitle().toStdString(), "Code Name: Vixel ");
    EXPECT_EQ(about.Label1->text().toStdString() + about.Label4->text().toStdString(), "Code Name: Vixel");
    EXPECT_TRUE(about.OK->isDefault());
    modals.Expect("About", [](QDialog& d) { static_cast<About&>(d).OK_Click(); });
    EXPECT_EQ(ui::RunModal(about), QDialog::Accepted);
}

TEST_F(LabelWindows, ThePreviewShowsTheSymbolOnItsBackColourAndNoBarsForACaptionWithoutOne) {
    BarcodePreview preview;
    preview.resize(320, 60);
    // Red is the low byte: 65535 is 0x00FFFF, so red 255, green 255 and blue 0, the QColor checked
    // below.
    preview.Control.BackColor = 65535;  // yellow
    struct Case {
        const char* caption;
        const char* scanned;
    };
    // Both captions go through the same preview, in this order: if the bars of ABC-123 were left
    // standing, the scan for abc would read them instead of nothing.
    for (const Case& c : {Case{"ABC-123", "ABC-123"}, Case{"abc", ""}}) {
        SCOPED_TRACE(c.caption);
        preview.Control.Caption = c.caption;
        preview.Refresh();
        const QImage image = preview.grab().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 0));
        const std::string png = (tmp.path() / "preview.png").string();
        ASSERT_TRUE(image.save(QString::fromStdString(png)));
        QProcess scan;
        // -q and --raw leave just the decoded text on standard output. The exit code is not
        // checked, because zbarimg reports a failure when it finds no symbol, which is what the
        // abc case expects.
        scan.start("zbarimg", {"-q", "--raw", QString::fromStdString(png)});
        ASSERT_TRUE(scan.waitForFinished(60000));
        EXPECT_EQ(scan.readAllStandardOutput().trimmed().toStdString(), c.scanned);
    }
}

}  // namespace
