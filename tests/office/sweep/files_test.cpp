// The back office's flows under the files sweep (tests/support/sweep/sweep.h): each write, sync, rename
// and close failed in turn with a full disk and a failing one, each read served an odd file.
#include <QLineEdit>
#include <string>
#include <vector>

#include "office/setup/equipment.h"
#include "office/setup/multiops.h"
#include "office/setup/passlist.h"
#include "office/setup/pccharge.h"
#include "office/setup/rcptinpt.h"
#include "office/setup/sysprefs.h"
#include "office/setup/taxform.h"
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

// A box's text typed over, and the box left.
void Type(QLineEdit* box, const std::string& text) {
    box->setFocus();
    box->setText(QString::fromStdString(text));
}

// The office started and ended: the settings read at its start, and written back at its end.
const sweep::Flow kStartUp{
    .name = "StartUp",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (o.up()) o.exit();
        },
};

// System Setup: food stamps ticked, the last transaction number, a caption and a tax vendor changed on page
// two, OK; the office ends.
const sweep::Flow kSystemSetup{
    .name = "SystemSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("sysprefs2", [](QDialog& d) {
                auto& p = static_cast<sysprefs2&>(d);
                Type(p.Text1[2], "4321");
                p.Text1_LostFocus(2);
                Type(p.Text2[0], "Member No.");
                Type(p.Text2[8], "State Revenue");
                p.Command1_Click();
            });
            person.window("sysprefs", [](QDialog& d) {
                auto& w = static_cast<sysprefs&>(d);
                w.SSCheck1[0]->setValue(1);  // "Use food stamps", off in the sample store
                w.Command1_Click(2);
                w.Command1_Click(0);
            });
            o.choose("&Setup", "&System Setup");
            o.exit();
        },
    .allows = office_sweep::CellsOverAnotherSave,
};

// Sales Tax Setup: the first tax's name changed, OK.
const sweep::Flow kTaxSetup{
    .name = "TaxSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("TaxForm", [](QDialog& d) {
                auto& w = static_cast<TaxForm&>(d);
                Type(w.Text3, "State Tax");
                w.SSCommand1_Click();
            });
            o.choose("&Setup", "Sales &Tax Setup");
        },
};

// Receipt/Invoice Setup: the store's first heading line changed, OK.
const sweep::Flow kReceiptSetup{
    .name = "ReceiptSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("rcptinpt", [](QDialog& d) {
                auto& w = static_cast<rcptinpt&>(d);
                Type(w.Text1[0], "Maple Street Goods & Co");
                w.vaBtn1[0]->setFocus();
                w.vaBtn1_Click(0);
            });
            o.choose("&Setup", "&Receipt/Invoice Setup");
        },
    .allows = office_sweep::CellsOverAnotherSave,
};

// Equipment Setup: the pole display's first line changed, OK; the office ends.
const sweep::Flow kEquipmentSetup{
    .name = "EquipmentSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("Equipment", [](QDialog& d) {
                auto& w = static_cast<Equipment&>(d);
                Type(w.Text2[0], "WELCOME TO MAPLE");
                w.Text2_LostFocus(0);
                w.vaBtn1_Click(0);
            });
            o.choose("&Setup", "&Equipment Setup");
            o.exit();
        },
    .allows = office_sweep::CellsOverAnotherSave,
};

// Charge Card Setup: the card program's folder changed, OK.
const sweep::Flow kChargeSetup{
    .name = "ChargeSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("pccharge", [](QDialog& d) {
                auto& w = static_cast<pccharge&>(d);
                Type(w.Text1, "/srv/card/");
                w.Text1_LostFocus();
                w.Command1_Click(0);
            });
            o.choose("&Setup", "&Charge Card Setup");
        },
};

// System Setup as above, over the vendor names an earlier setup kept in QBVendor.tvy: the first changed,
// the other two kept as they stand in the file.
const sweep::Flow kSystemSetupOverTheVendorNames{
    .name = "SystemSetupOverTheVendorNames",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            testsupport::WriteBytes((at.data / "QBVendor.tvy").string(), "Revenue Dept\r\nCounty Tax\r\nCity Tax\r\n");
        },
    .run = kSystemSetup.run,
    // Any text is a name: the first changed, and the other two as a file of three lines gave them (random
    // bytes saved over it), never the NONE the office shows for names it could not read.
    .allows = [](const std::string& what, const std::string& left, const std::string& clean) {
        if (what != "app/posdata/QBVendor.tvy") return kSystemSetup.allows(what, left, clean);
        std::vector<std::string> lines;
        size_t at = 0;
        for (size_t end; (end = left.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(left.substr(at, end - at));
        return at == left.size() && lines.size() == 3 && lines[0] == "State Revenue" && lines[1] != "NONE" &&
               lines[2] != "NONE";
    },
};

// charge.tvy as an earlier setup left it: the receipt printer, the processor NB, a merchant number, two
// slip copies, a result test and the card number masked.
constexpr const char* kChargeKept =
    "Default to Receipt Printer\r\nN/A\r\n/srv/old/\\\r\nUser1\r\n3\r\nNB\r\nBaker's Hardware\r\n\r\n\r\n"
    "\r\n\r\n4450012\r\n 2 \r\nAPPROVED\r\n 1 \r\n 1 \r\n";

// Charge Card Setup over the station's card settings: the card program's folder typed, OK; the rest kept as
// read. A person told that the file could not be used, and that OK saves the usual settings over it (the
// merchant number gone), keeps it with Cancel.
const sweep::Flow kChargeSetupOverItsFile{
    .name = "ChargeSetupOverItsFile",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            testsupport::WriteBytes((at.data / "charge.tvy").string(), kChargeKept);
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("pccharge", [&person](QDialog& d) {
                auto& w = static_cast<pccharge&>(d);
                for (const ui::ShownPrompt& p : person.shown())
                    if (p.kind == ui::PromptKind::MessageBox && p.text.find("charge.tvy") != std::string::npos)
                        return w.Command1_Click(2);
                Type(w.Text1, "/srv/card/");
                w.Text1_LostFocus();
                w.Command1_Click(0);
            });
            o.choose("&Setup", "&Charge Card Setup");
        },
};

// Password: a level changed, OK; the office ends.
const sweep::Flow kPasswordSetup{
    .name = "PasswordSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("passlist", [](QDialog& d) {
                auto& w = static_cast<passlist&>(d);
                Type(w.Text1[3], "12");
                w.Text1_LostFocus(3);
                w.Command1_Click(0);
            });
            o.choose("", "&Password");
            o.exit();
        },
    .allows = office_sweep::CellsOverAnotherSave,
};

// Second Monitor Setup: the message changed, OK.
const sweep::Flow kMonitorSetup{
    .name = "MonitorSetup",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("multiops", [](QDialog& d) {
                auto& w = static_cast<multiops&>(d);
                Type(w.Text1, "Thank you for shopping with us");
                w.Command2_Click();
            });
            o.choose("&Setup", "Second &Monitor Setup");
        },
};

// Monitor.tvy as an earlier setup left it: its own colours, a still message, the slide show all the time.
constexpr const char* kMonitorKept =
    "Summer sale\r\n 255 \r\n 65280 \r\n 16777215 \r\n 0 \r\n 1 \r\n 0 \r\n 4 \r\n 0 \r\n";

// Second Monitor Setup over the station's own settings: the message changed, OK; the rest kept as read. A
// person told that the file could not be used, and that OK saves the usual settings over it, keeps it with
// Cancel.
const sweep::Flow kMonitorSetupOverItsFile{
    .name = "MonitorSetupOverItsFile",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            testsupport::WriteBytes((at.data / "Monitor.tvy").string(), kMonitorKept);
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("multiops", [&person](QDialog& d) {
                auto& w = static_cast<multiops&>(d);
                for (const ui::ShownPrompt& p : person.shown())
                    if (p.kind == ui::PromptKind::MessageBox && p.text.find("Monitor.tvy") != std::string::npos)
                        return w.Command3_Click();
                Type(w.Text1, "Thank you for shopping with us");
                w.Command2_Click();
            });
            o.choose("&Setup", "Second &Monitor Setup");
        },
};

SWEEP_FILES(kStartUp, kSystemSetup, kTaxSetup, kReceiptSetup, kEquipmentSetup, kChargeSetup, kPasswordSetup,
            kMonitorSetup, kMonitorSetupOverItsFile, kChargeSetupOverItsFile,
            kSystemSetupOverTheVendorNames);

}  // namespace
