// The quick product window's keys: Copy All and Paste All, Escape and its question, Enter, Up and Down.
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "tests/office/purchasing/fixture.h"

namespace {

// Drives the product window through key strokes and menu clicks and checks the boxes, focus,
// status bar and clipboard afterwards. Each test opens the window and looks up a code before it
// acts on the boxes. A question is queued in prompts ahead of the key that raises it, together
// with the answer that decides how the test goes on.
class QuickKeys : public QwikProdTest {};

const char* kReplaceQuestion =
    "You have selected to replace your existing -Copy All- items.  Is this what you intended?.";

TEST_F(QuickKeys, F6TwiceAsksAndNoKeepsTheFirstCopyForF7) {
    open();
    lookUp("1001");
    ui::SendKeys("{F6}");  // the first copy: no question
    EXPECT_EQ(w->CopiedAll, 1);
    ui::SendKeys("{ESC}");
    lookUp("1002");
    prompts.ExpectBox(kReplaceQuestion)
        .title("Replacing Copied All")
        .buttons(ui::vbYesNoCancel)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    ui::SendKeys("{F6}");
    ui::SendKeys("{ESC}");
    // The window showed 1002 when the second F6 was answered No, so a Coffee Mug pasted over the
    // new code can only come from the copy of 1001.
    lookUp("NEW1");
    ui::SendKeys("{F7}");
    EXPECT_EQ(box(0), "Coffee Mug");
    EXPECT_EQ(box(4), "8.99");
    EXPECT_EQ(box(3), "24");

    prompts.ExpectBox(kReplaceQuestion).answer(ui::vbYes);
    type(0, "Replaced");
    ui::SendKeys("{F6}");
    // Box 0 is changed again after the copy, so that Replaced can only return through Paste All.
    type(0, "Other");
    w->mnuEdit_Click(5);  // Paste All from the menu
    EXPECT_EQ(box(0), "Replaced");
}

TEST_F(QuickKeys, EscapeInAnEmptyCodeBoxAsksAndNoClearsTheWindow) {
    open();
    lookUp("1001");
    ui::SendKeys("{ESC}");  // in a field box: the code box holds the code, so no question
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(box(0), "");
    EXPECT_EQ(w->Text1->text().toStdString(), "");
    EXPECT_EQ(w->StatusBar1->panelText(4), "Last Saved:    ");
    prompts.ExpectBox("Do you want to EXIT?")
        .title(office::kMessageTitle)
        .buttons(ui::vbYesNo)
        .icon(ui::Icon::Question)
        .answer(ui::vbNo);
    // The first Escape emptied the code box, so this one asks. No keeps the window loaded, with
    // focus in the code box and the field boxes disabled.
    ui::SendKeys("{ESC}");
    EXPECT_FALSE(w->Unloaded());
    EXPECT_EQ(w->focusWidget(), w->Text1);
    EXPECT_FALSE(w->Text2[0]->isEnabled());
    prompts.ExpectBox("Do you want to EXIT?").answer(ui::vbYes);
    ui::SendKeys("{ESC}");
    EXPECT_TRUE(w->Unloaded());
    EXPECT_TRUE(std::filesystem::exists(choiceFile()));
}

TEST_F(QuickKeys, EnterUpAndDownFollowTheShownBoxesInIndexOrder) {
    open();
    w->Sarray_Click(1);  // Description Two hidden
    lookUp("1001");
    EXPECT_EQ(w->focusWidget(), w->Text2[0]);
    ui::SendKeys("~");
    EXPECT_EQ(w->focusWidget(), w->Text2[2]);
    ui::SendKeys("{DOWN}");
    EXPECT_EQ(w->focusWidget(), w->Text2[3]);
    // Box 1 is hidden, so two steps up from box 3 pass box 2 and end on box 0.
    ui::SendKeys("{UP}{UP}");
    EXPECT_EQ(w->focusWidget(), w->Text2[0]);
    EXPECT_EQ(w->Text2[0]->selectedText().toStdString(), "Coffee Mug");
}

TEST_F(QuickKeys, CutCopyAndPasteWorkOnTheFocusedBox) {
    open();
    lookUp("1001");
    ASSERT_EQ(w->focusWidget(), w->Text2[0]);
    w->mnuEdit_Click(0);  // the whole text is selected on entry
    EXPECT_EQ(box(0), "");
    EXPECT_EQ(ui::ClipboardText(), "Coffee Mug");
    w->Text2[13]->setFocus();
    // The focus change is let through first, because the edit commands act on the focused box.
    ui::DoEvents();
    w->mnuEdit_Click(2);
    EXPECT_EQ(box(13), "Coffee Mug");
    w->Text2[1]->setFocus();
    ui::DoEvents();
    w->mnuEdit_Click(1);
    EXPECT_EQ(ui::ClipboardText(), "Stoneware, 12 oz");
    EXPECT_EQ(box(1), "Stoneware, 12 oz");
}

}  // namespace
