// The register's own records under the stations sweep: a product made on the fly at the entry box and its
// notes written in the product information window, a customer's code changed in the customer window (the
// record and every row of hers moving to the new code), and the close of the registers recording its
// figures for the books; each done as the cashier does it while another station works on the same
// products, customers and figures.
#include <functional>

#include "register/accounts/info.h"
#include "register/accounts/onthefly.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Station;

const auto kAllows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave);

// A code the store does not hold typed at the entry box, Yes to making it: the on-the-fly window given a
// price of 2.50, nontaxable, and OK; the product information window of its line (View, Product
// Information) given notes, Close, Yes to saving them (the new product has no second record yet); the
// sale tendered in cash.
const sweep::Flow kOnTheFlyNotes{
    .name = "OnTheFlyNotes",
    .lay = register_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("Onthefly", [](QDialog& d) {
                auto& w = static_cast<Onthefly&>(d);
                w.Text1->setFocus();
                ui::TypeText(w.Text1, "2.50");
                w.Combo1->setCurrentIndex(0);
                w.Text3->setFocus();
                ui::TypeText(w.Text3, "Garden Gnome");
                w.command1_Click();
            });
            r.enter("9901");
            person.window("info", [](QDialog& d) {
                auto& w = static_cast<info&>(d);
                w.Text1->setFocus();
                ui::TypeText(w.Text1, "Back room, top shelf");
                w.vaBtn1_Click(1);
            });
            r.cr->menuviewarray_Click(3);
            r.tender(person, "2.50");
        },
    .boxes = {"9901 does not exist.\nWould you like to create it?", "Save changes to Product Notes?"},
    .allows = kAllows,
    .severalPieces = true,
};

// The notebook's notes written in the product information window of its line: notes typed, Close, Yes to
// saving them over the notes its record holds; the sale tendered in cash.
const sweep::Flow kProductNotes{
    .name = "ProductNotes",
    .lay = register_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            person.window("info", [](QDialog& d) {
                auto& w = static_cast<info&>(d);
                w.Text1->setFocus();
                ui::TypeText(w.Text1, "Ruled, 80 sheets");
                w.vaBtn1_Click(1);
            });
            r.cr->menuviewarray_Click(3);
            r.tender(person, "4.00");
        },
    .boxes = {"Save changes to Product Notes?"},
    .allows = kAllows,
    .severalPieces = true,
};

// C1001's code changed in the customer window: C3000 typed over it, Yes to keeping the new code (her record,
// account, layaways and history move to it at once), then OK.
const sweep::Flow kNewCustomerCode{
    .name = "NewCustomerCode",
    .lay = register_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::Identify(r, person, "C1001", [](cstmrMngr& w) {
                w.Text1->setFocus();
                w.Text1->setText("C3000");
                w.Text2->setFocus();
            });
        },
    .boxes = {"You have changed the customer 's code number."},
    .allows = kAllows,
};

// The close of the registers after the sample day on a store that records each close for the books
// (settings cell 48): the day's figures added as a row of the books' import table, every choice on.
const sweep::Flow kCloseForTheBooks{
    .name = "CloseForTheBooks",
    .lay =
        [](sweep::Places& at) {
            register_sweep::Lay(at);
            const sweep::fs::path sysdef = at.data / "sysdef.tvy";
            std::string cells = testsupport::ReadBytes(sysdef);
            cells.at(SysDefCell::RecordQuickBooks - 1) = 1;
            testsupport::WriteBytes(sysdef, cells);
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::EveryCloseChoice(person);
            r.cr->menufilearray_Click(5);
        },
    .boxes = {"Closing the register will clear", "Register Closed - Daily Sales Totals Cleared."},
    .allows = kAllows,
};

// The station's receipt printer, which runs `whilePrinting` once, after the first document it prints
// while armed: what the person does at another register while a report of this one prints.
class SlowPrinter : public prn::RecordingBackend {
public:
    SlowPrinter() : prn::RecordingBackend(std::make_shared<prn::Recording>()) {}
    void EndDoc() override {
        prn::RecordingBackend::EndDoc();
        if (whilePrinting) std::exchange(whilePrinting, nullptr)();
    }
    std::function<void()> whilePrinting;
};

// The close of the registers while another register sells: the close window answered (every choice on),
// and while its master sales report prints, the notebook sold at the other register and tendered in cash.
// The day's figures that sale moved after the close read them (the product's, the cashier's, the drawer's)
// are kept by the close; the rest return to 0.
const sweep::Flow kCloseWhileSelling{
    .name = "CloseWhileSelling",
    .lay = register_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            SlowPrinter* printer = nullptr;
            RegisterEnvironment env = register_sweep::Environment(at);
            env.MakePrinter = [&printer] {
                auto backend = std::make_unique<SlowPrinter>();
                printer = backend.get();
                return std::make_unique<prn::Printer>(
                    std::move(backend), prn::PrinterInfo{"Receipt", "usb://receipt", "Local Raw Printer", true});
            };
            // The register as register_sweep::Station starts it, on this printer.
            RegisterState st;
            SetRegisterBuild(st, RegisterBuild::Touch);
            ui::ScopedScreens screens({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}});
            person.window("password", [](QDialog& d) {
                auto& w = static_cast<password&>(d);
                w.Text1->setText("CASH");
                w.Text2->setText("1234");
                w.FirstEnterPending = 0;
                w.Command1_Click();
            });
            auto cr = std::make_unique<CR>(st, env);
            const bool up = cr->Form_Load();
            if (up && printer) {
                register_sweep::EveryCloseChoice(person);
                printer->whilePrinting = [&at, &person] {
                    Station other(at, person);
                    if (!other.up()) return;
                    other.enter("1002");
                    other.tender(person, "4.00");
                };
                cr->menufilearray_Click(5);
            }
            cr->Form_Unload();
        },
    .boxes = {"Closing the register will clear", "Register Closed - Daily Sales Totals Cleared."},
    .allows = kAllows,
    .severalPieces = true,
};

SWEEP_STATIONS(kOnTheFlyNotes, kProductNotes, kNewCustomerCode, kCloseForTheBooks, kCloseWhileSelling);

}  // namespace
