#include "common/sysdef.h"

#include <algorithm>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/officerules.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace suite {
namespace SysDefFile {

std::string Blank() {
    std::string bytes(static_cast<size_t>(Size), '\0');
    bytes[MarkerPosition - 1] = static_cast<char>(Marker & 0xFF);
    bytes[MarkerPosition] = static_cast<char>((Marker >> 8) & 0xFF);
    return bytes;
}

bool HasMarker(std::string_view bytes) { return HasMarker(bytes, MarkerPosition); }

bool HasMarker(std::string_view bytes, int64_t position) {
    if (static_cast<int64_t>(bytes.size()) < position + 1) return false;
    const auto lo = static_cast<uint8_t>(bytes[static_cast<size_t>(position - 1)]);
    const auto hi = static_cast<uint8_t>(bytes[static_cast<size_t>(position)]);
    return static_cast<int16_t>(lo | (hi << 8)) == Marker;
}

}  // namespace SysDefFile

namespace {

// "<file> was empty: it has been laid anew with blank settings." and the consequence.
std::string RenewedText(const std::string& path, const std::string& consequence) {
    return ShownPath(path) + " was empty: it has been laid anew with blank settings.  What it held is lost.\n\n" +
           consequence;
}

uint8_t ByteAt(const std::string& bytes, int64_t position) {
    return static_cast<uint8_t>(bytes[static_cast<size_t>(position - 1)]);
}

// Renewed: the file was there but empty (a creation cut short, or a file emptied), and has been laid anew
// with blank cells: what it held is lost, and its reader says so.
enum class ReadResult { Ok, Renewed, Damaged, Cancelled, Failed };

// Opens a settings file of positioned cells, creates it when missing or (with `layEmptyAnew`) empty, and
// gives its bytes at positions 1 to `upTo` (the cells a read takes; the rest of the file is not copied). A
// file without the marker, or empty where it is not laid anew, is left as it is. With a tag, the open
// follows the lock-retry rule. A failure leaves its error number in `error` (0 for a damaged file).
ReadResult ReadCellsFile(SuiteState& st, const RetryLimits& limits, const std::string& path, files::Share share,
                         const std::string* tag, int64_t upTo, bool layEmptyAnew, std::string& bytes,
                         std::string& problem, int& error) {
    error = 0;
    try {
        files::FileHandle fh;
        auto open = [&] {
            fh = files::FileHandle::Open(path, files::Access::ReadWrite, share, files::Create::IfMissing);
        };
        if (tag) {
            if (RetryFileStatement(st, limits, *tag, open) == RetryOutcome::Cancelled) return ReadResult::Cancelled;
        } else {
            open();
        }
        const int64_t size = fh.size();
        if (size == 0 && !fh.made() && !layEmptyAnew) {
            fh.close();
            problem = "it is empty";
            return ReadResult::Damaged;
        }
        if (size == 0) {
            // Laid beside and renamed into place, so a crash leaves the file empty or whole, never short.
            bytes = SysDefFile::Blank();
            const bool made = fh.made();
            files::ReplaceThrough(fh.path(), bytes);
            fh.close();
            return made ? ReadResult::Ok : ReadResult::Renewed;
        }
        bytes.assign(static_cast<size_t>(std::min(size, upTo)), '\0');
        const size_t got = fh.readAt(0, bytes.data(), bytes.size());
        // The marker's two bytes, read where they stand when the file is long enough to hold them.
        char mark[2] = {};
        const bool whole = got == bytes.size() && size >= SysDefFile::MarkerPosition + 1 &&
                           fh.readAt(SysDefFile::MarkerPosition - 1, mark, 2) == 2;
        fh.close();
        if (!whole || !SysDefFile::HasMarker(std::string_view(mark, 2), 1)) {
            const int64_t length = got < bytes.size() ? static_cast<int64_t>(got) : size;
            problem = length < SysDefFile::Size ? "it is " + std::to_string(length) + " bytes long instead of 30000"
                                                : "its marker is missing";
            return ReadResult::Damaged;
        }
        return ReadResult::Ok;
    } catch (const rt::RuntimeError& e) {
        problem = rt::WithNumber(e);
        error = e.number();
        return ReadResult::Failed;
    }
}

}  // namespace

bool GetSystemDefaults(SuiteState& st, const RetryLimits& limits, int16_t mode) {
    return GetSystemDefaults(st, limits, mode, SysDefReadRule{});
}

bool GetSystemDefaults(SuiteState& st, const RetryLimits& limits, int16_t mode, const SysDefReadRule& rule) {
    const int first = mode == 1 ? 51 : 1;
    const std::string path = st.Station.DataPath + std::string(suite::fn::SysDef);
    const std::string tag = "  (Get System Defaults)";
    std::string bytes, problem;
    int error = 0;
    // The levels are read at start-up only; a reload takes the cells alone.
    const int64_t upTo = mode == 0 ? SysDefFile::Size : SysDefCell::LastCell;
    const ReadResult r =
        ReadCellsFile(st, limits, path, files::Share::Exclusive, &tag, upTo, rule.layEmptyAnew, bytes, problem, error);
    if (r == ReadResult::Renewed && (mode == 0 || !st.SettingsHealth.SharedFileWarned)) {
        // The blank cells are taken: the file holds nothing else now. Told once a run.
        st.SettingsHealth.SharedFileWarned = mode != 0;
        ui::MsgBox(RenewedText(path, "The store's settings and the password levels are blank until they are set up "
                                     "again."),
                   ui::vbOKOnly + ui::vbExclamation, BoxTitle(st));
    }
    if (r != ReadResult::Ok && r != ReadResult::Renewed) {
        const std::string& consequence = mode == 0 ? rule.startUpConsequence : rule.reloadConsequence;
        // A file that could not be opened in a folder that cannot be reached is not damaged.
        auto report = [&] {
            if (r == ReadResult::Failed && !FolderReachable(st.Station.DataPath))
                ui::MsgBox(DataFolderUnreachableText(st.Station.DataPath) + "\n\n" + consequence,
                           ui::vbOKOnly + ui::vbExclamation, BoxTitle(st));
            else
                ReportUnusableFile(path, error, problem, consequence, BoxTitle(st));
        };
        if (mode == 0) {
            if (r == ReadResult::Damaged || r == ReadResult::Failed) report();
            return false;
        }
        // A reload that fails keeps the cells in effect; one warning per run is enough.
        if (r != ReadResult::Cancelled && !st.SettingsHealth.SharedFileWarned) {
            st.SettingsHealth.SharedFileWarned = true;
            report();
        }
        return true;
    }
    for (int n = first; n <= SysDefCell::LastCell; ++n) st.Settings.Cells[static_cast<size_t>(n)] = ByteAt(bytes, n);
    if (mode == 0) {
        for (int k = 0; k <= rule.lastLevel; ++k)
            st.Settings.AuthLevels[static_cast<size_t>(k)] = ByteAt(bytes, SysDefFile::LevelBase + k);
    }
    InLocalDefaults(st, mode == 0, rule.stationTenders);
    return true;
}

void InLocalDefaults(SuiteState& st, bool startUp, bool stationTenders) {
    const std::string path = StationFilePath(st, suite::fn::LocalDef);
    std::string bytes, problem;
    int error = 0;
    const ReadResult r = ReadCellsFile(st, RetryLimits{}, path, files::Share::Default, nullptr, SysDefCell::LastCell,
                                       true, bytes, problem, error);
    auto& kept = st.SettingsHealth.StationCells;
    if (r == ReadResult::Renewed) {
        // Laid anew blank: at start-up the station's cells are blank, as they are in the file now; a reload
        // keeps those it read before. Either way the station's cells are not to be saved from this run
        // (StationFileWarned), which would spread the blanks over the store's own settings.
        if (startUp) kept.fill(0);
        if (startUp || !st.SettingsHealth.StationFileWarned)
            ui::MsgBox(RenewedText(path, startUp ? "The station's own settings (pole display, cash drawer, card "
                                                   "program, receipts) are blank until they are set up again."
                                                 : "The register goes on with the station settings it read before."),
                       ui::vbOKOnly + ui::vbExclamation, BoxTitle(st));
        st.SettingsHealth.StationFileWarned = true;
    } else if (r == ReadResult::Ok) {
        for (int n = 1; n <= SysDefCell::LastCell; ++n)
            if (SysDefCell::FromStationFile(n)) kept[static_cast<size_t>(n)] = ByteAt(bytes, n);
        st.SettingsHealth.StationFileWarned = false;
    } else if (startUp) {
        kept.fill(0);
        ReportUnusableFile(path, error, problem,
                          "The station's own settings (pole display, cash drawer, card program, receipts) are "
                          "off until it is repaired.",
                          BoxTitle(st));
        st.SettingsHealth.StationFileWarned = true;
    } else if (!st.SettingsHealth.StationFileWarned) {
        st.SettingsHealth.StationFileWarned = true;
        ReportUnusableFile(path, error, problem, "The register goes on with the station settings it read before.",
                          BoxTitle(st));
    }
    for (int n = 1; n <= SysDefCell::LastCell; ++n) {
        if (!SysDefCell::FromStationFile(n)) continue;
        if (!stationTenders && (n == SysDefCell::TenderF11 || n == SysDefCell::TenderF12)) continue;
        st.Settings.Cells[static_cast<size_t>(n)] = kept[static_cast<size_t>(n)];
    }
}

}  // namespace suite
