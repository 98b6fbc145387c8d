// The office's compaction of a database of the person's own under the files sweep, another program
// taking the database's name between the office's steps.
#include <filesystem>
#include <fstream>

#include "platform/db/dbfiles.h"
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::ChooseDatabase;
using office_sweep::Lay;
using office_sweep::Office;

// The sample store, and a database file of the person's own outside it (a copy of the vendors).
void LayWithADatabaseOfHisOwn(sweep::Places& at) {
    Lay(at);
    db::CopyFile((at.data / "vendor.mdb").string(), (at.out / "old.mdb").string());
}

// File > Compact Database... > Other File...: while the office has the database set aside as temp.bak and
// is about to put the compacted copy under its name, another program saves a file of its own there. That
// file stays; the database is kept as temp.bak and its compacted copy as temp.mdb, and the box says so
// (where the copy cannot be kept, the box says why and that it is gone; the database stands as temp.bak).
const sweep::Flow kCompactTakenMeanwhile{
    .name = "CompactOtherFileTakenMeanwhile",
    .lay = LayWithADatabaseOfHisOwn,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            // Where an earlier compaction's box said the database was kept as temp.bak and its compacted copy
            // is gone (it could not be kept beside it), the person puts the database back under its name by
            // hand as the box asks, in place of the other program's file, before compacting it again (that
            // program saves its file there again meanwhile, as it did the first time).
            if (std::filesystem::exists(at.out / "temp.bak") && !std::filesystem::exists(at.out / "temp.mdb"))
                std::filesystem::rename(at.out / "temp.bak", at.out / "old.mdb");
            Office o(at, person);
            if (!o.up()) return;
            db::SetCompactStepHook([&at](db::CompactStep step) {
                if (step != db::CompactStep::PutInPlace) return;
                std::ofstream((at.out / "old.mdb").string(), std::ios::binary) << "another program's own file";
            });
            struct Unhook {
                ~Unhook() { db::SetCompactStepHook(nullptr); }
            } unhook;
            person.window("DatabaseChooser", [](QDialog& d) { ChooseDatabase(d, ""); });
            o.choose("&File", "&Compact Database...");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("Compact", (at.out / "old.mdb").string()); },
    .boxes = {"was taken by another file meanwhile: the database was kept as"},
    // The compacted copy that could not be kept beside the database kept (its box names temp.mdb): the
    // database stands whole as temp.bak, as in the clean run.
    .allows = [](const std::string& what, const std::string& left, const std::string&) {
        return what.rfind("out/temp.mdb|", 0) == 0 && left == "<none>";
    },
};

SWEEP_FILES(kCompactTakenMeanwhile);

}  // namespace
