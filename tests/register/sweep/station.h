// The register as a flow of the sweeps meets it: the touch register (or the keyboard one) on the
// installed sample store, started as its main starts it (the sales window's start-up, the sample cashier
// signing on at the sign-on window), with a recording printer and raw sink standing in for the station's
// devices, on a screen of 1024 x 768 pixels.
//
//   sweep::Flow{.name = "Sale", .lay = register_sweep::Lay, .run = [](sweep::Places& at, sweep::Person& p) {
//       register_sweep::Station r(at, p);
//       if (!r.up()) return;
//       r.enter("1002");
//       r.tender("4.00");
//   }}
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QRect>
#include <memory>
#include <string>

#include "platform/print/raw.h"
#include "platform/print/recording.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "register/core/signon.h"
#include "register/core/state.h"
#include "register/sales/cr.h"
#include "register/sales/recall.h"
#include "register/tender/tender.h"
#include "tests/support/store_template.h"
#include "tests/support/sweep/sweep.h"

namespace register_sweep {

// The installed sample store in the run's program folder.
inline void Lay(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

class Station {
public:
    Station(sweep::Places& at, sweep::Person& person, RegisterBuild build = RegisterBuild::Touch)
        : screens_({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}}) {
        SetRegisterBuild(st, build);
        person.window("password", [](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText("CASH");
            w.Text2->setText("1234");
            w.FirstEnterPending = 0;
            w.Command1_Click();
        });
        RegisterEnvironment env;
        env.ProgramFolder = at.program.string();
        env.MakePrinter = [] {
            return std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()),
                                                  prn::PrinterInfo{"Receipt", "usb://receipt", "Local Raw Printer", true});
        };
        env.MakeRawSink = []() -> std::unique_ptr<prn::RawSink> { return std::make_unique<prn::RecordingRawSink>(); };
        cr = std::make_unique<CR>(st, env);
        up_ = cr->Form_Load();
    }
    ~Station() {
        if (cr) cr->Form_Unload();
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    bool up() const { return up_; }

    // Types into the entry box and presses Enter.
    void enter(const std::string& text) {
        cr->Text1->setFocus();
        cr->Text1->clear();
        ui::TypeText(cr->Text1, text);
        ui::SendKey(cr->Text1, ui::vbKeyReturn);
    }
    // F8, the amount tendered in cash typed into the tender window, and OK.
    void tender(sweep::Person& person, const std::string& cash) {
        person.window("Tender", [cash](QDialog& d) {
            auto& t = static_cast<Tender&>(d);
            QLineEdit* box = t.Text1[0];
            box->setFocus();
            box->setText(QString::fromStdString(cash));
            t.Text1[1]->setFocus();
            t.command1_Click();
        });
        ui::SendKey(cr->Text1, ui::vbKeyF8);
    }

    RegisterState st;
    std::unique_ptr<CR> cr;

private:
    ui::ScopedScreens screens_;
    bool up_ = false;
};

}  // namespace register_sweep

namespace register_sweep {

// F6, the recall menu, and its button `choice` (RecallChoice's order: 0 recall an open transaction, 1
// reprint the last receipt, 2 a past receipt, 3 void then restore the last, 4 void the last, 5 void a past
// one, 6 return a past one).
inline void Recall(Station& r, sweep::Person& person, int choice) {
    person.window("Recall", [choice](QDialog& d) { static_cast<::Recall&>(d).vaBtn1_Click(choice); });
    ui::SendKey(r.cr->Text1, ui::vbKeyF6);
}

}  // namespace register_sweep
