// Files of positioned cells: the store's sysdef.tvy and the station's Localdef.tvy through their
// readers, and the cell file itself with a small layout.
//
// Input: a first byte that picks the file (its value / 3 picks the reading mode), then either the whole
// file (an odd choice byte past the first three) or patches laid on a good file: pairs of a 16-bit
// position and a byte, so that a fuzzer reaches whole-length files with and without their marker.
// What must hold: a file that exists with content is never written by a read; a damaged one is
// reported as damaged (an empty store file too, which the register does not start on); an empty
// station file is created anew with its marker and told; the cells read are the file's bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/sysdef.h"
#include "fuzz/support.h"
#include "platform/files/cells.h"
#include "platform/runtime/errors.h"

namespace {

using fuzzsupport::Refusal;

std::string Patched(std::string file, std::string_view patches) {
    for (size_t i = 0; i + 3 <= patches.size(); i += 3) {
        const size_t pos = (static_cast<uint8_t>(patches[i]) | (static_cast<uint8_t>(patches[i + 1]) << 8)) % 30100;
        if (pos >= file.size()) file.resize(pos + 1, '\0');
        file[pos] = patches[i + 2];
    }
    return file;
}

void SystemFiles(bool shared, int mode, const std::string& bytes) {
    suite::SuiteState st;
    fuzzsupport::OnTheFolders(st);
    const std::string sysdef = fuzzsupport::DataFolder() + "/sysdef.tvy";
    const std::string localdef = fuzzsupport::DataFolder() + "/Localdef.tvy";
    const std::string good = suite::SysDefFile::Blank();
    fuzzsupport::WriteBytes(shared ? sysdef : localdef, bytes);
    fuzzsupport::WriteBytes(shared ? localdef : sysdef, good);
    auto& prompts = fuzzsupport::ThePrompts();
    prompts.Clear();

    bool ok = true;
    Refusal(
        [&] {
            if (shared)
                ok = suite::GetSystemDefaults(st, {3 + 1001, 3, 0, 0}, static_cast<int16_t>(mode));
            else
                suite::InLocalDefaults(st, mode == 0);
        },
        {});

    const std::string after = fuzzsupport::ReadBytes(shared ? sysdef : localdef);
    // An empty store file is damage the register does not start on (left as it is, told); an empty station
    // file is laid anew, and told.
    const bool damaged = shared ? !suite::SysDefFile::HasMarker(bytes) : !bytes.empty() && !suite::SysDefFile::HasMarker(bytes);
    if (bytes.empty() && !shared) {
        FUZZ_CHECK(after == good, "an empty station settings file was not made anew");
        FUZZ_CHECK(prompts.Shown("was empty: it has been laid anew with blank settings."), "an emptied file was not told");
    } else {
        FUZZ_CHECK(after == bytes, "a read wrote the settings file");
    }
    FUZZ_CHECK(fuzzsupport::ReadBytes(shared ? localdef : sysdef) == good, "a read wrote the other settings file");
    if (damaged) {
        FUZZ_CHECK(prompts.Shown("is damaged: "), "a damaged file was not reported");
        if (shared && mode == 0) FUZZ_CHECK(!ok, "the start-up went on without its settings");
    } else if (!bytes.empty()) {
        FUZZ_CHECK(prompts.boxes().empty(), "a good file was reported");
        const std::string& cells = bytes.empty() ? good : bytes;
        if (shared)
            for (int n = mode == 1 ? 51 : 1; n <= 22; ++n)
                FUZZ_CHECK(st.Settings.Cells[static_cast<size_t>(n)] == static_cast<uint8_t>(cells[n - 1]),
                           "cell " + std::to_string(n) + " is not the file's byte");
    }
}

void CellFiles(int mode, const std::string& bytes) {
    const std::string path = fuzzsupport::DataFolder() + "/cells.tvy";
    fuzzsupport::WriteBytes(path, bytes);
    const files::CellLayout layout{64, 61, 1212};
    files::CellFile f;
    const auto refused = Refusal(
        [&] { f = files::CellFile::Open(path, layout, files::Access::ReadWrite, files::Share::Exclusive, mode != 1); },
        {});
    FUZZ_CHECK(!refused, "open");
    const bool damaged = f.damaged();
    if (bytes.empty()) FUZZ_CHECK(f.state() == (mode != 1 ? files::CellState::Created : files::CellState::Missing), "");
    for (int64_t p = 1; p <= 70; ++p) {
        Refusal([&] { (void)f.Byte(p); }, {});
        Refusal([&] { (void)f.Int16(p); }, {});
        Refusal([&] { (void)f.Text(p, 8); }, {});
    }
    // A write to a damaged file is refused and changes nothing.
    const auto write = Refusal([&] { f.SetInt16(1, 4321); }, {rt::err::kPathFileAccess, 63});
    if (damaged || f.state() == files::CellState::Missing)
        FUZZ_CHECK(write && *write == rt::err::kPathFileAccess, "a damaged or missing cell file took a write");
    else
        FUZZ_CHECK(!write && f.Int16(1) == 4321, "a good cell file refused a write");
    Refusal([&] { f.SetText(60, "overlong text", 20); }, {rt::err::kPathFileAccess, 63});
    f.Close();
    if (damaged) FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "a damaged cell file was written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [choice, rest] = fuzzsupport::Choose(data, size, 12);
    const unsigned file = choice % 3;
    const int mode = static_cast<int>(choice / 3) % 3;
    const bool literal = choice >= 6;
    std::string bytes;
    if (literal) {
        bytes = std::string(rest);
    } else if (file == 2) {
        std::string blank(64, '\0');
        const int16_t marker = 1212;
        std::memcpy(blank.data() + 60, &marker, 2);
        bytes = Patched(blank, rest);
    } else {
        bytes = Patched(suite::SysDefFile::Blank(), rest);
    }
    if (file == 2)
        CellFiles(mode, bytes);
    else
        SystemFiles(file == 0, mode, bytes);
    return 0;
}
