// The dialogs that carry on-screen keys, built in each build of the register: the touch build attaches
// its TouchPads (keypad keys, the Erase button, F5 as Erase); the keyboard build has none of them, and
// F5 leaves the box as typed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "platform/ui/touchpads.h"
#include "register/accounts/onthefly.h"
#include "register/core/names.h"
#include "register/core/signon.h"
#include "register/sales/crqty.h"
#include "register/sales/prodsel.h"
#include "register/sales/productscrn.h"
#include "register/sales/rentdue.h"
#include "register/sales/serial.h"
#include "register/sales/taxover.h"
#include "register/sales/transdisc.h"
#include "tests/register/core/fake_screen.h"

namespace {

// The buttons of a window with this caption.
int ButtonsCaptioned(const QDialog& d, const char* caption) {
    int n = 0;
    for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(caption)) ++n;
    return n;
}

struct PadDialog {
    const char* name;  // the window's object name
    // Opens the window modally on the state.
    std::function<void(RegisterState&, SalesScreen&)> show;
    // The entry box that F5 erases in the touch build.
    std::function<QLineEdit*(QDialog&)> box;
    bool f5Erases;  // the touch window has F5 as Erase (the pad windows never had it)
};

template <class W>
std::function<QLineEdit*(QDialog&)> Box(QLineEdit* W::*member) {
    return [member](QDialog& d) { return static_cast<W&>(d).*member; };
}

struct KeysInEachBuild : ::testing::Test {
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    FakeScreen screen;

    KeysInEachBuild() {
        st.Station.QuantityFormat = "########0.00 ";
        SetPriceLevelNames(st.Settings);
        st.TransHeader.LineCount = st.TransHeader.CurrentLine = 1;
        st.SaleLine.ProductCode[1] = "1001";
        st.SaleLine.DescriptionOne[1] = "Garden hose";
        st.SaleLine.Quantity[1] = Money::fromWhole(1);
        st.SaleLine.Price[1] = Money::fromWhole(5);
        st.CurrentProduct.ProductCode = "NEW1";
    }
};

TEST_F(KeysInEachBuild, OnlyTheTouchBuildAttachesTouchPads) {
    const std::vector<PadDialog> dialogs = {
        {"CRQty", [](RegisterState& s, SalesScreen&) { ShowCRQty(s); }, Box<CRQty>(&CRQty::Text1), true},
        {"serial", [](RegisterState& s, SalesScreen&) { ShowSerial(s); }, Box<serial>(&serial::Text1), true},
        {"Tdiscount", [](RegisterState& s, SalesScreen&) { ShowTdiscount(s); }, Box<Tdiscount>(&Tdiscount::Text1),
         false},
        {"Taxmanl", [](RegisterState& s, SalesScreen&) { ShowTaxmanl(s); }, Box<Taxmanl>(&Taxmanl::Text1), false},
        {"Rental", [](RegisterState& s, SalesScreen&) { ShowRental(s); }, Box<Rental>(&Rental::Text2), false},
        {"productscrn", [](RegisterState& s, SalesScreen&) { ShowProductscrn(s); },
         Box<productscrn>(&productscrn::Text3), true},
        {"ProdSel", [](RegisterState& s, SalesScreen&) { ShowProdSel(s, nullptr); }, Box<ProdSel>(&ProdSel::Text2),
         true},
        {"Onthefly", [](RegisterState& s, SalesScreen& screen) { ShowOnthefly(s, screen); },
         Box<Onthefly>(&Onthefly::Text3), true},
        {"password", [](RegisterState& s, SalesScreen&) { ShowSignOn(s, SignOnMode::IdentifyCashier); },
         Box<password>(&password::Text1), true},
        {"ID",
         [](RegisterState& s, SalesScreen&) {
             ID window(s);
             ui::RunModal(window);
         },
         Box<ID>(&ID::Text1), true},
    };
    // Every tax in use, so that the manual tax boxes take entries.
    st.TaxTable.On1 = st.TaxTable.On2 = st.TaxTable.On3 = 1;
    for (const RegisterBuild build : {RegisterBuild::Touch, RegisterBuild::Keyboard}) {
        SetRegisterBuild(st, build);
        const bool touch = build == RegisterBuild::Touch;
        for (const PadDialog& dialog : dialogs) {
            SCOPED_TRACE(std::string(dialog.name) + (touch ? " in the touch build" : " in the keyboard build"));
            modals.Expect(dialog.name, [&](QDialog& d) {
                touch::TouchPads* pads = touch::FindTouchPads(&d);
                ASSERT_EQ(pads != nullptr, touch);
                if (touch) {
                    EXPECT_FALSE(pads->keys().empty());
                    ASSERT_NE(pads->eraseButton(), nullptr);
                    EXPECT_EQ(pads->eraseButton()->text().toStdString(), "&Erase");
                }
                // The digit 7 is on every pad; Erase is the touch build's only.
                EXPECT_EQ(ButtonsCaptioned(d, "7") > 0, touch);
                EXPECT_EQ(ButtonsCaptioned(d, "&Erase"), touch ? 1 : 0);

                QLineEdit* box = dialog.box(d);
                box->setFocus();
                ui::DoEvents();
                box->clear();
                ui::TypeText(box, "12");
                ui::SendKey(box, ui::vbKeyF5);
                EXPECT_EQ(box->text().toStdString(), touch && dialog.f5Erases ? "" : "12");
                d.reject();
            });
            dialog.show(st, screen);
        }
    }
}

}  // namespace
