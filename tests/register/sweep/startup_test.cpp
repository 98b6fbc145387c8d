// The register's start-up under the files sweep: a station with every setting its start-up reads (a card
// program, a drawer opened by codes, a picture on a product key) ringing up an item, and a second register
// started while the first runs.
#include <QImage>

#include "platform/db/dao.h"
#include "register/sales/imagefrm.h"
#include "tests/register/sweep/station.h"
#include "tests/support/lock_holder.h"

namespace {

using register_sweep::Station;

// The first register, running in a process of its own: holds the station's register lock until told.
POS_TEST_CHILD(sweep_first_register) { return testsupport::HoldInstanceLock(args.at(0), args.at(1)); }

// The sample store with a card program (the fixed-record exchange), drawer type 19 with its opening codes
// in open.txt, and a picture (images/mug.bmp) on the first product key.
void LayFullStation(sweep::Places& at) {
    register_sweep::LayCardProgram(at, 1);
    const sweep::fs::path local = at.data / "Localdef.tvy";
    std::string cells = testsupport::ReadBytes(local);
    cells.at(SysDefCell::DrawerType - 1) = 19;
    testsupport::WriteBytes(local, cells);
    testsupport::WriteBytes(at.data / "open.txt", "27\r\n112\r\n0\r\n25\r\n250\r\n");
    sweep::fs::create_directories(at.program / "images");
    QImage mug(8, 8, QImage::Format_RGB32);
    mug.fill(Qt::red);
    mug.save(QString::fromStdString((at.program / "images" / "mug.bmp").string()), "BMP");
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "pkeys.mdb").string());
    db::Recordset rs = d.OpenRecordset("Programmable Key Matrix", db::dbOpenTable);
    rs.setIndex("Number");
    rs.Seek("=", {db::Variant(1)});
    rs.Edit();
    rs.Fields("icon").setValue(db::Variant(std::string("MUG.BMP")));
    rs.Update();
    rs.Close();
    d.Close();
    // The station left showing the product keys (its touch settings keep it): they show at the start, the
    // mug's picture on the first.
    sweep::Person person;
    Station r(at, person);
    for (int press = 0; r.up() && press < 3 && r.st.TouchSettings.DisplayMode != 2; ++press) r.cr->vaBtn10_Click();
}

// That station's register started showing its product keys, its card program running, and the notebook
// rung up (the drawer, whose codes go to the receipt printer's port, is not opened: the station has no port
// here).
const sweep::Flow kStartAtAFullStation{
    .name = "StartAtAFullStation",
    .lay = LayFullStation,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            register_sweep::CardProgram program(at);
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
        },
    .varying = {register_sweep::kChargeFile},
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
};

// The register started again while it runs (the first one holds the station's lock): refused.
const sweep::Flow kSecondRegister{
    .name = "SecondRegister",
    .lay =
        [](sweep::Places& at) {
            register_sweep::Lay(at);
            sweep::fs::create_directories(at.root / "locks");
        },
    .run =
        [](sweep::Places& at, sweep::Person&) {
            testsupport::Child first("sweep_first_register", {(at.root / "locks").string(), "tamber"});
            if (first.readLine() != "held") {
                ADD_FAILURE() << "the first register did not take the lock";
                return;
            }
            RegisterState st;
            SetRegisterBuild(st, RegisterBuild::Touch);
            ui::ScopedScreens screens({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}});
            imagefrm splash(st, register_sweep::Environment(at), (at.root / "locks").string());
            if (splash.Form_Load()) ADD_FAILURE() << "a second register started while the first runs";
            first.writeLine("done");
            (void)first.wait();
        },
    .boxes = {"Selvo POS Cash Register is already running."},
};

SWEEP_FILES(kStartAtAFullStation, kSecondRegister);

}  // namespace
