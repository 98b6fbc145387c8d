// The register under the files sweep while another station works: a sale and a close whose store another
// station holds (the person cancels the lock box: the sale's journal record and the close's master sales
// report are taken back), and a start-up after a stop that left two journal entries noted while another
// station reads the journal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/waits.h"
#include "tests/register/sweep/station.h"
#include "tests/support/store_holder.h"
#include "tests/support/support.h"

POS_TEST_CHILD(more_store_writer) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(more_store_reader) { return testsupport::HoldStoreReadLock(args.at(0)); }

// Another station reading the journal: its index held exclusively until the test writes a line.
POS_TEST_CHILD(more_index_reader) {
    files::FileHandle x =
        files::FileHandle::Open(args.at(0), files::Access::Read, files::Share::Exclusive, files::Create::MustExist);
    testsupport::ChildSay("held");
    testsupport::ChildHear();
    x.close();
    return 0;
}

namespace {

using register_sweep::Lay;
using register_sweep::LaySale;
using register_sweep::Station;

// Another station for the life of a run: a child holding what `child` holds of `path`, let go at the end;
// the lock-retry waits take no time meanwhile, and the database layer waits for the store 50 ms.
class Another {
public:
    Another(const char* child, const sweep::fs::path& path) : other_(child, {path.string()}) {
        held_ = other_.readLine() == "held";
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    ~Another() {
        other_.writeLine("go");
        (void)other_.wait();
        db::ResetWaitBounds();
    }
    Another(const Another&) = delete;
    Another& operator=(const Another&) = delete;
    bool held() const { return held_; }

private:
    rt::ScopedWaitHook quick_{[](int64_t) {}};
    testsupport::Child other_;
    bool held_ = false;
};

// A person who meets another station's hold cancels the box.
void CancelHeld(sweep::Places&, sweep::Person& person) {
    person.answer("currently locked by user", ui::vbCancel);
    person.answer("attempting to change the same data", ui::vbCancel);
    person.answer("(TFILE)", ui::vbCancel);
}

// The station started once before (its drawer's row made) and left.
void LayStarted(sweep::Places& at) {
    Lay(at);
    {
        sweep::Person person;
        Station r(at, person);
    }
}

// A sale tendered in cash while another station holds the store: the cashier cancels the lock box, the sale
// is not recorded and its journal record is cut off again.
const sweep::Flow kSaleStoreHeld{
    .name = "SaleStoreHeld",
    .lay = LayStarted,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            Another other("more_store_writer", at.data / std::string(suite::fn::Products));
            if (!other.held()) {
                ADD_FAILURE() << "the other station did not take the store";
                return;
            }
            r.tender(person, "4.00");
        },
    .answers = CancelHeld,
    .boxes = {"currently locked by user", "Transaction was NOT RECORDED!"},
    .allows = register_sweep::WithAuditLog(register_sweep::NumberSkipped),
};

// The close of the registers while another station reads the store in a long read: the master sales report is
// appended to DMSR.TXT, the close's commit cannot finish and is cancelled at its box, and the report is taken
// out again.
const sweep::Flow kCloseStoreHeld{
    .name = "CloseStoreHeld",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::EveryCloseChoice(person);
            Another other("more_store_reader", at.data / "store.db");
            if (!other.held()) {
                ADD_FAILURE() << "the other station did not take the store";
                return;
            }
            r.cr->menufilearray_Click(5);
        },
    .answers = CancelHeld,
    .boxes = {"Closing the register will clear", "attempting to change the same data", "MUST RECLOSE REGISTERS"},
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
};

// A sale made before (000001), then a stop that left two entries noted: that sale's (its index mark still
// to be written) and one of a sale 000002 whose recording never reached the store.
void LayTwoNotes(sweep::Places& at) {
    LaySale(at);
    const std::string index = testsupport::ReadBytes(at.data / "TF0.NDX");
    int32_t first = 0;
    std::memcpy(&first, index.data(), 4);
    const std::string day = rt::ToIso(rt::Today());
    for (const auto& entry : sweep::fs::directory_iterator(at.data)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("JNOTE-", 0) != 0) continue;
        testsupport::WriteBytes(entry.path(), "1,0,2,0," + std::to_string(first + 200) + ",\"000002\"," + day +
                                                  "\r\n1,0,1,0," + std::to_string(first) + ",\"000001\"," + day +
                                                  "\r\n");
    }
}

// The register started while another station reads the journal: the entry of the sale the store never got
// is settled, the other one's index mark waits (the person cancels the held index's box) and stays noted.
const sweep::Flow kNotesIndexHeld{
    .name = "NotesIndexHeld",
    .lay = LayTwoNotes,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Another other("more_index_reader", at.data / "TF0.NDX");
            if (!other.held()) {
                ADD_FAILURE() << "the other station did not take the journal index";
                return;
            }
            Station r(at, person);
        },
    .answers = CancelHeld,
    .boxes = {"(TFILE)"},
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
};

SWEEP_FILES(kSaleStoreHeld, kCloseStoreHeld, kNotesIndexHeld);

}  // namespace
