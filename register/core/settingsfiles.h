// The register's settings files: its station file Sdata.tvy (data folder, retry allowance, colours,
// rentals, receipt printer) in Station.AppPath + "\\POSDATA\\", and the register's use of the suite's
// readers (common/settingsfiles.h, sysdef.h) with its own retry limits and what only the register keeps:
// the tax labels' hint and the names of the user-defined tenders.
#pragma once

#include <functional>
#include <string>

#include "common/settingsfiles.h"
#include "common/stationfile.h"
#include "common/sysdef.h"
#include "platform/print/printers.h"
#include "register/core/state.h"

// The platform's current printer, for a station file that gives none (common/stationfile.h).
using suite::CurrentPrinterFn;
using suite::DefaultPrinterInfo;

// Reads Sdata.tvy into StationSettings. On any failure the allowance is 3, the colours their defaults
// and the receipt printer the current one; items read before the failure stay. A file that exists with
// content but cannot be read is reported, and OutStationFile will not write over it.
void InStationFile(RegisterState& st, const CurrentPrinterFn& currentPrinter = DefaultPrinterInfo);
// Writes StationSettings to Sdata.tvy, whole through a temporary file. Nothing is written before the
// start-up has read the transaction numbers, nor after a failed read of an existing file.
void OutStationFile(RegisterState& st);
// The seven colours' defaults.
void DefaultColors(RegisterState& st);

// The station file's writer (common/stationfile.h), under the name the register's callers use.
using suite::WriteStationFile;

// The suite's readers with the register's retry limits (see common/settingsfiles.h and sysdef.h).
bool GetSystemDefaults(RegisterState& st, int16_t mode);
bool TestTaxFile(RegisterState& st);
// ... and the sales window's tax labels are enabled only when some tax is on.
suite::TaxFileRead InTaxFile(RegisterState& st);
// ... and names the three user-defined tenders after their captions.
bool InMiscInfo(RegisterState& st);
// Whether the drawer's starting cash of misc32.tvy is known: true while the file read whole; one found
// not to read whole is read again (it may have been repaired since, and its own box tells it when it still
// does not read whole). Work that puts the starting cash in a drawer (the close, the drawer window's Zero
// All) is refused while it is not known.
bool StartingCashKnown(RegisterState& st);
bool InInvoiceLines(RegisterState& st);
