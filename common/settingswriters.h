// Writers of the shared settings files for a program that keeps them in memory for a long time (the
// back office): each re-reads its file under its hold and writes only the values that this program
// changed since it last read or wrote them, so that what another station saved in between stays.
//
//   std::vector<std::pair<int64_t, uint8_t>> changed = ...;   // cells that differ from the last read
//   if (suite::UpdateCellFile(st, limits, path, files::Share::Exclusive, "  (Get System Defaults)",
//                             changed, title) == suite::WriteOutcome::Written) ...
//
// A file that exists but is damaged (no marker, too short, items that are not of their kind) is
// reported and left byte for byte as it was; a missing or empty file is laid anew.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/lockretry.h"
#include "common/suitestate.h"
#include "platform/files/handle.h"

namespace suite {

enum class WriteOutcome {
    Written,    // the changes are on disk (also when there were none to write)
    Damaged,    // the file is damaged: reported, nothing written
    Cancelled,  // it stayed held by another station and the box was answered Cancel
    Failed,     // another failure (reported as the damaged file's report names it)
};

// Writes the given one-byte cells of a sysdef.tvy-layout file in place (positions 1-based), after
// re-reading it under the hold. With an empty tag a held file is not waited for (it fails at once).
WriteOutcome UpdateCellFile(SuiteState& st, const RetryLimits& limits, const std::string& path, files::Share share,
                            const std::string& tag, const std::vector<std::pair<int64_t, uint8_t>>& cells,
                            const std::string& title);

// misc32.tvy: the values of `now` that differ from `lastKnown` go over what the file holds now; the file
// is rewritten whole, and `now` takes what was written (the other stations' values included).
WriteOutcome UpdateMiscFile(SuiteState& st, const RetryLimits& limits, const MiscTextRecord& lastKnown,
                            MiscTextRecord& now, const std::string& tag, const std::string& title);

// Fonts.tvy in the station folder (no lock, no retry): the same rule for its name and size.
WriteOutcome UpdateFontsFile(SuiteState& st, const FontSettingsRecord& lastKnown, FontSettingsRecord& now,
                             const std::string& title);

// The lines of a text settings file (CR LF, LF or CR ends a line), Windows-1252 turned into UTF-8.
std::vector<std::string> SettingsLines(const std::string& bytes);

// Rewrites a text settings file whole through `edit`, holding it from the read until the new file is in
// place; `edit` gets the old bytes ("" for a missing file) and throws DamagedSettings to leave it as it is.
// The damaged file's report ends in `consequence` where one is given ("The taxes were not saved."), and so
// does the report of a failed write.
struct DamagedSettings {
    std::string problem;
};
WriteOutcome UpdateTextFile(SuiteState& st, const RetryLimits* limits, const std::string& path, files::Share share,
                            const std::string& tag, const std::function<std::string(const std::string&)>& edit,
                            const std::string& title, const std::string& consequence = "");

// The store files that a setup window rewrites, read whole from their bytes as the writers lay them: a
// file that does not give every item of its kind, each on a line of its own, is damaged (DamagedSettings,
// saying where), so that no save takes it for a file of defaults and writes them over what it held.
// tax.tvy: its 18 items.
TaxTableRecord TaxFileOf(const std::string& bytes);
// captions.tvy: its nine lines, each ended by its line break, none holding a zero byte; captions[1] to [9].
std::array<std::string, 10> CaptionsFileOf(const std::string& bytes);

// captions.tvy: the lines of `now` that differ from `*lastKnown` (every line, without it) go over what the
// file holds now, rewritten whole; a missing or empty file is laid with `now`. `now` takes what was written.
WriteOutcome UpdateCaptionsFile(SuiteState& st, const RetryLimits& limits, const std::array<std::string, 10>* lastKnown,
                                std::array<std::string, 10>& now, const std::string& tag, const std::string& title);

}  // namespace suite
