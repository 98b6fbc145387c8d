// The station file Sdata.tvy: the station's data mode, the path to the server's data folder, the retry
// allowance, the colours, the rental defaults and the receipt printer, in the station's own folder
// (Station.AppPath + "\POSDATA\"). Seventeen items in a fixed order, one to a line: texts in double
// quotes, numbers bare, item 8 a date literal (#yyyy-mm-dd hh:mm:ss#).
//
// Every program reads and writes it through these two calls and keeps its own defaults and its own
// rule for a file that reads short on top of them:
//
//   StationSettingsRecord s = MyDefaults();          // what the items not read will hold
//   StationFileRead r = suite::ReadStationFile(path, s);
//   if (!r.Complete() && r.HadContent) ... report the damaged file ...
//   suite::WriteStationFile(path, s);                // whole, through a temporary file
#pragma once

#include <functional>
#include <string>

#include "common/suitestate.h"
#include "platform/print/printers.h"

namespace suite {

inline constexpr int kStationItems = 17;

// What a read of the station file gave.
struct StationFileRead {
    int Items = 0;            // the items read, in file order (kStationItems: the whole record)
    int Error = 0;            // the error that stopped the read (0 when complete): 53 no file, 62 it ends
                              // early, 13 or 6 an item not of its kind ...
    std::string Description;  // that error's text
    // A short read of a file that exists and is not empty (a damaged file), or a name that holds what
    // cannot be opened (a FIFO, a file this station may not read).
    bool HadContent = false;

    bool Complete() const { return Items == kStationItems; }
};

// Reads the items of `path` into `s` in file order, each straight into its member, and stops at the
// first that fails: the members of the items read hold the file's values, the others keep what they
// held. Never throws.
StationFileRead ReadStationFile(const std::string& path, StationSettingsRecord& s);

// The problem a damaged file's report names for a short read: "it ends before its 17 items", "an item
// is not of its kind", or the error's own text.
std::string StationFileProblem(const StationFileRead& read);

// Writes the seventeen items of `s` to `path`, replacing the file whole through a temporary file beside
// it: on a failure (rt::RuntimeError) the file keeps what it had. A path or printer name that Input # could not
// read back (a line break, a character Windows-1252 has not) is such a failure: files::kTextNotKept, naming it.
void WriteStationFile(const std::string& path, const StationSettingsRecord& s);

// Writes onto the file as it stands only the items that `now` changed from `asRead` (the items as this
// program read them), so that what another program saved meanwhile stays (the network setup's data path
// while a register runs, a register's rental defaults while the network setup is open); a file that
// cannot be read whole now is written whole from `now`. Throws as WriteStationFile.
void UpdateStationFile(const std::string& path, const StationSettingsRecord& asRead, const StationSettingsRecord& now);

// The seven colours' defaults: items 4 and 5 RGB(0,0,255), 6 RGB(255,255,255), 7 RGB(255,255,0), 11
// RGB(0,0,0), 12 RGB(0,255,0), and item 13 as the program has it (the registers RGB(155,0,0), the
// network setup RGB(255,0,0)).
void DefaultColors(StationSettingsRecord& s, int32_t item13);
inline constexpr int32_t kRegisterItem13 = 155;       // RGB(155,0,0)
inline constexpr int32_t kNetworkSetupItem13 = 255;   // RGB(255,0,0)

// The printer that items 16 and 17 take when the file does not give them: the platform's current one.
using CurrentPrinterFn = std::function<prn::PrinterInfo()>;
// The system's default printer (nothing when there is none).
prn::PrinterInfo DefaultPrinterInfo();

}  // namespace suite
