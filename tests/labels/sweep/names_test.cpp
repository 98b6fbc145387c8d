// The label program's doors of a name, each given every name on the disk of a whole installation: the
// page editor's Save As dialog, and the page file written at a name kept from an earlier save. Each name
// is refused in a box before anything is written; nothing in the folders changes. The doors met are left
// for the coverage test.
#include <gtest/gtest.h>

#include "tests/labels/editor_fixture.h"
#include "tests/support/sweep/names.h"

namespace {

std::string Said(const std::string& path) {
    return path + " is one of the store's own files: no output is written under its name. Choose another name.";
}

class LabelNamesTest : public labeltest::Editor {
protected:
    std::unique_ptr<sweep::Installation> disk;

    void SetUp() override { disk = std::make_unique<sweep::Installation>(tmp.path()); }
};

TEST_F(LabelNamesTest, EveryDoorOfANameRefusesEveryNameOnTheDiskBeforeItsWork) {
    sweep::NamesMet met("labels");
    open(labels::Sheet::Up80);
    w->mfileoption_click(1);  // New
    page().Labels.at(0) = labels::PageLabel{"ABC-123", "*ABC-123*", "Shirt", "12.50"};
    // The page saved once at a name of no one's: the door its name opens at.
    const std::string mine = app + "/barcode/June.v80";
    prompts.ExpectSave().answer(mine);
    EXPECT_NE(met.opens([&] { w->mfileoption_click(4); }), "");
    EXPECT_EQ(page().FileName, mine);
    prompts.verify();

    const auto before = disk->state();
    const std::vector<sweep::NameAim> aims = disk->names();
    ASSERT_GT(aims.size(), 300u);
    for (const sweep::NameAim& a : aims) {
        SCOPED_TRACE(a.chosen);
        // Save As: refused in a box, the dialog asked again, then Cancel.
        prompts.ExpectSave().answer(a.chosen);
        prompts.ExpectBox(Said(a.named)).title("Save As").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        prompts.ExpectSave().cancel();
        w->mfileoption_click(4);
        prompts.verify();
        // Save at a page's name kept from before.
        page().FileName = a.chosen;
        prompts.ExpectBox(" 75 " + Said(a.named)).title("Code Name Vixel").buttons(ui::vbOKOnly);
        w->mfileoption_click(3);
        prompts.verify();
    }
    met.dialogs(prompts.shown());
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

// A page opened from a name on the disk: whatever it reads (a question whether to load a file that is no
// page is answered No), nothing in the folders changes.
TEST_F(LabelNamesTest, APageOpenedFromAnyNameOnTheDiskChangesNothing) {
    sweep::NamesMet met("labels-open");
    open(labels::Sheet::Up80);
    sweep::OpenWalkPrompts person;
    const auto before = disk->state();
    for (const sweep::NameAim& a : disk->names()) {
        SCOPED_TRACE(a.chosen);
        person.give(a.chosen);
        w->mfileoption_click(2);
    }
    met.dialogs(person);
    EXPECT_EQ(disk->changed(before), std::vector<std::string>{});
}

}  // namespace
