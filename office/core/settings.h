// The back office's readers and writers of the settings files. Each writer re-reads its file under its
// hold and writes only what this office changed since it last read or wrote it (common/settingswriters.h),
// so that an office left open for hours never reverts what another station saved meanwhile. A file that
// exists but is damaged is reported and left as it is; a failed read of the settings cells refuses every
// later write of them in the run.
#pragma once

#include <optional>

#include <cstdint>
#include <functional>
#include <string>

#include "common/lockretry.h"
#include "office/core/state.h"

namespace office {

// The office's lock-retry rule: RetryCount + 1000 quiet retries of a held file, waits of 1,000 to
// 20,999 steps.
suite::RetryLimits OfficeRetryLimits(const OfficeState& st);

// GetSystemDefaults: mode 0 reads cells 1 to 250 and levels 0 to 99 of sysdef.tvy with the station's
// cells of Localdef.tvy; false when the read failed or was cancelled (start-up then ends; the message
// has been shown). Any other mode writes the changed cells and levels to sysdef.tvy and the changed
// station cells (23 to 29, 40 to 44, 50 to 250) to Localdef.tvy; false when nothing could be saved.
bool GetSystemDefaults(OfficeState& st, int16_t mode);

// misc32.tvy: read (the places kept whole, the five captions defaulted); false only when the data
// folder cannot be reached (reported; FormArgs.ModeWord is 99).
bool InMiscInfo(OfficeState& st);
bool OutMiscInfo(OfficeState& st);

// sptdata.tvy: nine whole numbers. A failed read sets PoCounter to 0. After writing, a counter outside
// 0 to 999 becomes 0.
void InSptOnlyFile(OfficeState& st);
bool OutSptOnlyFile(OfficeState& st);
// The purchase-order counter as sptdata.tvy holds it now, read under the file's lock (the rule of
// InSptOnlyFile: missing, unreadable or cancelled gives 0). The value read becomes the counter in
// memory and the one this office last read.
int16_t ReadPoCounter(OfficeState& st);
// One hold of sptdata.tvy's lock: `take` gets the counter as the file holds it and gives the counter
// to write in its place; the other values are written as OutSptOnlyFile writes them. False when the
// file could not be written (said), and `take` then has not run or its result is not written.
bool TakeSptCounter(OfficeState& st, const std::function<int16_t(int16_t onDisk)>& take);

// QBVendor.tvy: three lines; "NONE" three times when the file is not there, or does not give them (told
// in a box naming it). OutQBVendor writes the names changed since over the file as it stands, and never
// over one that does not give its three names (told, false).
void InQBVendor(OfficeState& st);
bool OutQBVendor(OfficeState& st);

// Fonts.tvy (the station's): name and size.
bool OutFontsFile(OfficeState& st);

// griddefs.tvy in the program folder: fourteen numbers. GridDefaults sets members 1 to 13.
void GridDefaults(GridPrefsRecord& g);
void InGridDefs(OfficeState& st);
void OutGridDefs(OfficeState& st);

// Ndata.tvy. FromDisk reads the counters and the register-open word (into FormArgs.ModeWord), laying a
// missing file first; false (sequence 1, block 0, open word 0) when it could not be read or is damaged
// (reported, left as it is). ToandFrompdata writes Numbering.Sequence and Numbering.Block; a new file
// also gets 3, 0, today's date and the marker; a damaged one is reported and not written.
bool FromDisk(OfficeState& st);
// The same for the month and year close, which must know whether a register is open: a damaged file
// and any error but Cancel are reported, ending with `consequence`.
bool FromDisk(OfficeState& st, const std::string& consequence);
bool ToandFrompdata(OfficeState& st);
// The register-open word of the transaction-number file as it stands, read with no box (a run that holds
// the store asks it): a moment's hold of the file by a register taking a number is waited out a few
// times. None, with the reason in `why`, when the file is missing, damaged or cannot be read.
std::optional<int16_t> RegisterOpenNow(OfficeState& st, std::string& why);

// The six digits of Numbering.Block and Numbering.Sequence ("004012") into Numbering.NumberText.
void TransNumberText(OfficeState& st);

}  // namespace office
