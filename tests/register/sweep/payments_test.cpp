// The register's payments under the files sweep (tests/support/sweep/sweep.h): a card sale through the card
// exchange with the stand-in card program, the close of the registers with its master sales report and drawer
// totals, and the backup of the data files into a folder the person chooses.
#include <gtest/gtest.h>

#include "register/payments/backupwin.h"
#include "register/payments/cardwindow.h"
#include "tests/register/sweep/station.h"
#include "tests/support/fakecard.h"
#include "tests/support/support.h"

POS_TEST_CHILD(fakecard) { return fakecard::Run(args); }

namespace {

using register_sweep::Lay;
using register_sweep::Station;

// A card sale of the notebook (3.49 and 7.25 % tax: 3.74) on VISA through the fixed-record exchange: the card
// keyed with its expiry in the card window, the stand-in card program approving it, one charge slip.
const sweep::Flow kCardSale{
    .name = "CardSale",
    .lay = [](sweep::Places& at) { register_sweep::LayCardProgram(at, 1); },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            register_sweep::CardProgram program(at);
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            person.window("Transaction", [](QDialog& d) {
                auto& w = static_cast<Transaction&>(d);
                w.CCNumber->setFocus();
                ui::TypeText(w.CCNumber, "4111111111111111");
                ui::SendKey(w.CCNumber, ui::vbKeyReturn);
                ui::TypeText(w.CCDate, "0704");
                w.TransOk1_Click();
            });
            if (!program.ready()) {
                ADD_FAILURE() << "the stand-in card program did not start";
                return;
            }
            register_sweep::TenderIn(r, person, 2, "3.74");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { register_sweep::WaitNoLonger(person); },
    .boxes = {" Result: APPROVED", "Remove the Charge Slip"},
    .varying = {register_sweep::kChargeFile},
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
};

// The close of the registers after the sample day, every choice on: the master sales report in 40 columns
// (appended to DMSR.TXT and printed), every drawer's totals, the products' day totals cleared.
const sweep::Flow kClose{
    .name = "Close",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::EveryCloseChoice(person);
            r.cr->menufilearray_Click(5);
        },
    .boxes = {"Closing the register will clear", "Register Closed - Daily Sales Totals Cleared."},
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
};

// The run's root, for the backup's copies to be judged against the data folder as it stands.
sweep::fs::path g_backupRoot;

// The backup copies the data folder's files as they stand: a copy in the chosen folder may hold what the data
// folder's file holds at the end of the run (a settings file another program saved over, one the register
// found damaged at its start and left as it was), as well as what it held before or in the clean run.
bool CopiedAsItStands(const std::string& what, const std::string& left, const std::string& clean) {
    if (register_sweep::CellsOverAnotherSave(what, left, clean)) return true;
    if (what.rfind("out/", 0) != 0) return false;
    const sweep::fs::path source = g_backupRoot / "app" / "posdata" / what.substr(4);
    std::error_code ec;
    return sweep::fs::is_regular_file(sweep::fs::symlink_status(source, ec)) && testsupport::ReadBytes(source) == left;
}

// The backup of the data files into the folder the person types in the backup window, on a station whose
// Backup folder is not there yet (the window makes it).
const sweep::Flow kBackup{
    .name = "Backup",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            sweep::fs::remove_all(at.program / "Backup");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            g_backupRoot = at.root;
            Station r(at, person);
            if (!r.up()) return;
            const std::string out = at.out.string();
            person.window("backit", [out](QDialog& d) {
                auto& w = static_cast<backit&>(d);
                w.Text1->setText(QString::fromStdString(out));
                w.command1_Click(0);
            });
            r.cr->menufilearray_Click(7);
        },
    .boxes = {"Backup Selvo data files to:", "Backup Successful."},
    .allows = register_sweep::WithAuditLog(CopiedAsItStands),
};

SWEEP_FILES(kCardSale, kClose, kBackup);
SWEEP_STATIONS(kCardSale, kClose);

}  // namespace
