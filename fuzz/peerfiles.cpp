// The register's readers of files that outside programs, peers or its own earlier runs leave for it, over
// any bytes: the station's device map platform.ini, the card program's answers (the 128-byte record and
// the one-line answer), the transaction-number file Ndata.tvy, the station's kept doubts doubts.tvy, and
// the kept receipt Temprcpt.tvy with the layout it was kept in (Temprcpt.lay).
//
// Input: a first byte that picks the file, then the file's bytes.
// What must hold: no exception but the reader's own refusal leaves a reader, and reading changes no file.
// platform.ini: every port resolves, every printer line read names a device without "=" or ",". The
// card answers: each field of the record at most its width, an approval code at most six characters.
// Ndata.tvy: a damaged file stops the register with its message and is left byte for byte; a whole one
// gives the counters its cells hold, and a number taken from it changes only the counter's cells. doubts.tvy:
// one that cannot be read whole is never written over (a doubt kept meanwhile is refused), and a doubt
// kept in a whole one reads back. The kept receipt: printed again (a failure said, never thrown) and left as
// it was; the layout is 0, 1, 2 or the station's own type.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/filenames.h"
#include "common/ndatafile.h"
#include "common/workdoubt.h"
#include "fuzz/support.h"
#include "platform/devices/devicemap.h"
#include "platform/runtime/ansi.h"
#include "platform/files/filetable.h"
#include "register/core/enums.h"
#include "register/core/fatal.h"
#include "register/core/numbering.h"
#include "register/payments/cardexchange.h"
#include "platform/print/recording.h"
#include "register/receipts/devices.h"
#include "register/receipts/reprint.h"

namespace {

using fuzzsupport::Refusal;

void Prepare(RegisterState& st) {
    fuzzsupport::OnTheFolders(st);
    st.ProgramTitle = "Register";
}

int16_t Cell(const std::string& image, int position) {
    int16_t v;
    std::memcpy(&v, image.data() + position - 1, 2);
    return v;
}

void DeviceMap(const std::string& bytes) {
    const std::string path = fuzzsupport::DataFolder() + "/platform.ini";
    fuzzsupport::WriteBytes(path, bytes);
    dev::DeviceMap map;
    Refusal([&] { map = dev::DeviceMap::LoadFile(path); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading platform.ini changed it");
    for (const char* port : {"COM1", "com2:", "LPT1:", "lpt2", "LPT9"})
        Refusal([&] { (void)map.Resolve(port); }, {});
    for (int n = 1; n <= 4; ++n) FUZZ_CHECK(!map.SerialDevice(n).empty(), "a serial port without a device");
    for (const dev::PrinterEntry& p : map.Printers())
        FUZZ_CHECK(p.deviceName.find_first_of("=,") == std::string::npos, "a printer's name holds = or ,");
}

void CardAnswers(const std::string& bytes) {
    const ChargeAnswerRecord r = ChargeAnswerFromBytes(bytes);
    const size_t widths[] = {21, 16, 16, 2, 4, 10, 10, 49};
    const std::string* fields[] = {&r.Result, &r.Authorization, &r.Reference, &r.AvsCode,
                                   &r.Spare1, &r.TransactionNumber, &r.SequenceNumber, &r.Spare2};
    for (size_t i = 0; i < 8; ++i)
        FUZZ_CHECK(rt::ToAnsi(*fields[i]).size() <= widths[i], "an answer field past its width");
    std::string item;
    Refusal([&] { item = ChargeAnswerLineItem(bytes); }, {});
    const ChargeLineAnswer judged = JudgeChargeAnswerLine(item);
    FUZZ_CHECK(rt::ToAnsi(judged.approvalCode).size() <= 6, "an approval code longer than six characters");
    if (!judged.approved) FUZZ_CHECK(judged.approvalCode.empty(), "a declined answer with an approval code");
}

void Numbers(const std::string& bytes) {
    const std::string path = fuzzsupport::DataFolder() + "/" + std::string(suite::fn::Numbers);
    fuzzsupport::WriteBytes(path, bytes);
    RegisterState st;
    Prepare(st);
    bool stopped = false;
    try {
        FromDisk(st);
    } catch (const RegisterStop&) {
        stopped = true;
    } catch (const rt::RuntimeError&) {
        fuzzsupport::Fail("FromDisk let an error out instead of stopping the register");
    }
    const std::string after = fuzzsupport::ReadBytes(path);
    const auto inRange = [](int16_t v) { return v >= 0 && v <= 999; };
    const bool whole = bytes.size() >= 100 && Cell(bytes, NdataCell::Marker) == NdataCell::MarkerValue &&
                       inRange(Cell(bytes, NdataCell::Sequence)) && inRange(Cell(bytes, NdataCell::Block));
    if (bytes.empty()) {
        FUZZ_CHECK(!stopped && after.size() == 100, "an empty Ndata.tvy was not laid anew");
        return;
    }
    if (!whole) {
        FUZZ_CHECK(stopped, "a damaged Ndata.tvy did not stop the register");
        FUZZ_CHECK(after == bytes, "a damaged Ndata.tvy was changed");
        return;
    }
    FUZZ_CHECK(!stopped && after == bytes, "reading a whole Ndata.tvy changed it or stopped the register");
    FUZZ_CHECK(st.Numbering.Sequence == Cell(bytes, NdataCell::Sequence) &&
                   st.Numbering.Block == Cell(bytes, NdataCell::Block),
               "the counters read are not the file's");
    try {
        BumpTNum(st, BumpMode::Take, nullptr);
    } catch (const RegisterStop&) {
        return;  // told; the file is the lock's to keep
    }
    const std::string taken = fuzzsupport::ReadBytes(path);
    FUZZ_CHECK(taken.size() == bytes.size(), "taking a number changed the file's length");
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cells the register keeps: the sequence, the block, the journal blocks, the open word, the date.
        const bool counter = i < 2 || (i >= 4 && i < 6) || (i >= 8 && i < 10) || (i >= 12 && i < 14) ||
                             (i >= 16 && i < 26);
        if (!counter) FUZZ_CHECK(taken[i] == bytes[i], "taking a number changed a byte beside the counters");
    }
}

void Doubts(const std::string& bytes) {
    suite::SuiteState st;
    fuzzsupport::OnTheFolders(st);
    const std::string path = fuzzsupport::DataFolder() + "/" + std::string(suite::fn::Doubts);
    fuzzsupport::WriteBytes(path, bytes);
    Refusal([&] { (void)suite::KeptDoubt(st, "paid out"); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading doubts.tvy changed it");
    // Written again with a doubt of this station's: a file not read whole stays byte for byte.
    suite::WorkInDoubt* d = nullptr;
    Refusal([&] { d = &suite::KeptDoubt(st, "close of registers"); }, {});
    if (!d) return;
    d->commit.mark = "m";
    d->told = "the close\r\n\"of\", today";
    std::optional<std::string> why;
    Refusal([&] { why = suite::KeepDoubt(*d); }, {});
    if (why) {
        FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "a doubts.tvy that was not kept to was written over");
        return;
    }
    suite::SuiteState again;
    fuzzsupport::OnTheFolders(again);
    const suite::WorkInDoubt& back = suite::KeptDoubt(again, "close of registers");
    FUZZ_CHECK(back.told == d->told && back.commit.mark == "m", "a doubt kept does not read back");
}

void KeptReceipt(const std::string& bytes) {
    RegisterState st;
    Prepare(st);
    // The station folder is the data folder here.
    const std::string path = fuzzsupport::DataFolder() + "/" + std::string(suite::fn::LastReceipt);
    fuzzsupport::WriteBytes(path, bytes);
    fuzzsupport::WriteBytes(fuzzsupport::DataFolder() + "/" + std::string(suite::fn::LastReceiptLayout), bytes);
    int16_t layout = LastReceiptLayout(st);
    FUZZ_CHECK(layout >= 0 && layout <= 2, "a layout the register has not");
    // Print Last Receipt, on a printer that records what it is given.
    StationDevices devices;
    devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()),
                                                     prn::PrinterInfo{"Receipt", "usb://receipt", "", true});
    std::string failure;
    Refusal([&] { failure = PrintTempReceiptQuietly(st, devices, layout); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "printing the kept receipt again changed it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ThePrompts().Clear();
    fuzzsupport::ClearDataFolder();
    const auto [which, rest] = fuzzsupport::Choose(data, size, 5);
    const std::string bytes(rest);
    switch (which) {
        case 0: DeviceMap(bytes); break;
        case 1: CardAnswers(bytes); break;
        case 2: Numbers(bytes); break;
        case 3: Doubts(bytes); break;
        default: KeptReceipt(bytes); break;
    }
    return 0;
}
