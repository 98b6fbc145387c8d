// Every window the sales screen opens fits a screen of 800 by 600 pixels whole and stands centred
// across it, on the sample store.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "register/sales/productscrn.h"
#include "register/sales/rentdue.h"
#include "tests/register/sales/till.h"
#include "tests/register/sales/screen_fit.h"

namespace {

using till::Till;

struct SmallScreen : Till {
    std::unique_ptr<ui::ScopedScreens> screens;
    std::vector<std::string> seen;

    void SetUp() override {
        screens = std::make_unique<ui::ScopedScreens>(
            std::vector<ui::ScreenInfo>{{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), "small"}});
        Till::SetUp();
        st.Station.ScreenHeight = 600;
        cr->sizeadjust();
    }
    void TearDown() override {
        Till::TearDown();
        screens.reset();
    }
    void key(int code) { ui::SendKey(cr->Text1, code); }
    // The window is checked where it stands when it is up, then `then` runs in it (Esc by default).
    void expectFits(const char* window, std::function<void()> then = [] { ui::SendKeys("{ESC}"); }) {
        modals.Expect(window, [this, window, then](QDialog& d) {
            SCOPED_TRACE(window);
            seen.emplace_back(window);
            till::ExpectFitsAndCentred(d, 800, 600);
            then();
        });
    }
};

TEST_F(SmallScreen, EveryWindowOfTheSalesScreenFitsAndIsCentred) {
    enter("1001");
    ASSERT_EQ(lines(), 1);

    // The tax legend shows beside the boxes while the tax list has the focus: the window keeps its size.
    expectFits("productscrn", [] {
        auto* w = static_cast<productscrn*>(QApplication::activeModalWidget());
        const QRect before = w->frameGeometry();
        w->Combo1->setFocus();
        ui::DoEvents();
        EXPECT_TRUE(w->SSPanel1->isVisible());
        EXPECT_EQ(w->frameGeometry(), before);
        ui::SendKeys("{ESC}");
    });
    key(ui::vbKeyF7);

    // The options window and each window it leads to.
    const std::pair<const char*, const char*> options[] = {
        {"{F4}", "TaxNon"}, {"{F7}", "TaxX"}, {"{F8}", "Taxmanl"}, {"{F9}", "Tdiscount"}};
    for (const auto& [next, window] : options) {
        const std::string send = next;
        expectFits("TransO", [send] { ui::SendKeys(send); });
        expectFits(window);
        key(ui::vbKeyF4);
    }

    expectFits("CRQty");
    enter("=");

    expectFits("serial");
    enter("6001");

    prompts.ExpectBox("ZZ9999 does not exist.\nWould you like to create it?").answer(ui::vbYes);
    expectFits("Onthefly");
    enter("ZZ9999");

    expectFits("ProdSel", [] { ui::SendKeys("~"); });
    expectFits("lookupP");
    key(ui::vbKeyF9);

    // The product information window before a line, and the rental due-date window.
    cr->menuviewarray[4]->setChecked(true);
    expectFits("info");
    enter("1003");
    expectFits("Rental");
    ShowRental(st, cr.get());

    EXPECT_EQ(seen, (std::vector<std::string>{"productscrn", "TransO", "TaxNon", "TransO", "TaxX", "TransO",
                                              "Taxmanl", "TransO", "Tdiscount", "CRQty", "serial", "Onthefly",
                                              "ProdSel", "lookupP", "info", "Rental"}));
}

}  // namespace
