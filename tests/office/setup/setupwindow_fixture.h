// The office's setup windows on a copy of the sample store (its settings files included), read into the
// state as the start-up reads them, opened through the main window's menu as a person opens them.
#pragma once

#include <string>

#include "office/main/main.h"
#include "office/main/menus.h"
#include "office/core/settings.h"
#include "platform/ui/keys.h"
#include "tests/office/core/fixture.h"
#include "tests/support/store_template.h"

class SetupWindowTest : public OfficeTest {
protected:
    ui::test::ModalScript modals;

    void SetUp() override {
        OfficeTest::SetUp();
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::Sample, app);
        st.Station.MessageTitle = "Selvo\u00ae Point-of-Sale Office";
        st.Station.MoneyFormat = "$########0.00";
    }
    // The settings files read as the start-up reads them; call after changing the files.
    void Load() {
        ASSERT_TRUE(office::GetSystemDefaults(st, 0));
        ASSERT_TRUE(office::InMiscInfo(st));
        office::InQBVendor(st);
    }
    // A cell (1-based position) set in sysdef.tvy and the station's Localdef.tvy before loading.
    void Poke(int64_t position, uint8_t value) {
        for (const char* name : {"sysdef.tvy", "Localdef.tvy"}) {
            std::string bytes = read(name);
            bytes.at(static_cast<size_t>(position - 1)) = static_cast<char>(value);
            write(name, bytes);
        }
    }
    uint8_t Byte(const std::string& name, int64_t position) const {
        return static_cast<uint8_t>(read(name).at(static_cast<size_t>(position - 1)));
    }
    // The menu entry or toolbar button run as its click runs it.
    void Menu(const std::string& path, const std::string& caption) {
        Main window(st);
        for (const auto& e : office::MenuTree())
            if (e.path == path && e.caption == caption) return window.Run(e, false);
        ADD_FAILURE() << "no menu entry " << caption;
    }
    void Button(const std::string& caption) {
        Main window(st);
        for (const auto& e : office::Toolbar())
            if (e.caption == caption) return window.Run(e, true);
        ADD_FAILURE() << "no toolbar button " << caption;
    }
    // Focus into a box and its text typed over what it held.
    static void Type(QWidget* box, const std::string& text) {
        box->setFocus();
        ui::SendKeys("{END}+{HOME}{DEL}");
        ui::TypeText(nullptr, text);
    }
};
