// Opening and closing the quick product window: modally from the Utilities entry, and without its
// database.
#include <gtest/gtest.h>

#include "tests/office/purchasing/fixture.h"

namespace {

class QuickOpening : public QwikProdTest {};

TEST_F(QuickOpening, TheWindowRunsModallyUntilExit) {
    ui::test::ModalScript modals;
    modals.Expect("QwikProd", [](QDialog& d) {
        auto& q = static_cast<QwikProd&>(d);
        EXPECT_EQ(q.focusWidget(), q.Text1);
        ui::SendKeys("NEW9~");
        ui::SendKeys("Scanned{F2}");
        EXPECT_EQ(q.StatusBar1->panelText(4), "Last Saved:  NEW9  ");
        q.farray_Click(2);
    });
    ShowQwikProd(st, nullptr);
    EXPECT_EQ(stored("NEW9", "Description One"), db::Variant("Scanned"));
    EXPECT_TRUE(std::filesystem::exists(choiceFile()));
}

TEST_F(QuickOpening, WithoutItsDatabaseTheWindowSaysSoAndCloses) {
    const std::string elsewhere = tmp / "nodata";
    std::filesystem::create_directories(elsewhere);
    st.Station.DataPath = elsewhere + "/";
    prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly).icon(ui::Icon::None);
    ShowQwikProd(st, nullptr);  // no window shown: a modal window would fail the test
    ASSERT_EQ(prompts.shown().size(), 1u);
    const std::string text = prompts.shown()[0].text;
    const std::string tail = "\rError: 3024Error Occurred in Sub OpenPDB.";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
    EXPECT_TRUE(std::filesystem::exists(choiceFile()));  // the choice read at load, written back
}

}  // namespace
