// The small settings files the register reads at start-up. The station's own files lie in
// Station.AppPath + "\POSDATA\": Sdata.tvy (data folder, retry allowance, colours, rentals, receipt
// printer), Fonts.tvy, charge.tvy and open.txt. The store's lie in the data folder and are held
// exclusively while read: tax.tvy, misc32.tvy and captions.tvy.
#pragma once

#include <functional>
#include <string>

#include "platform/print/printers.h"
#include "register/core/state.h"

// The platform's current printer, for a station file that gives none.
using CurrentPrinterFn = std::function<prn::PrinterInfo()>;
prn::PrinterInfo DefaultPrinterInfo();

// Reads Sdata.tvy into StationSettings. On any failure the allowance is 3, the colours their defaults
// and the receipt printer the current one; items read before the failure stay. A file that exists with
// content but cannot be read is reported, and OutStationFile will not write over it.
void InStationFile(RegisterState& st, const CurrentPrinterFn& currentPrinter = DefaultPrinterInfo);
// Writes StationSettings to Sdata.tvy, whole through a temporary file. Nothing is written before the
// start-up has read the transaction numbers, nor after a failed read of an existing file.
void OutStationFile(RegisterState& st);
// The seven colours' defaults.
void DefaultColors(RegisterState& st);

// The tax setup as a new store has it: tax 1 named "Sales Tax", everything else 0, every tax off.
TaxTableRecord DefaultTaxTable();
// The four readers of the store files below return false only when the file stayed held by another
// station and the box was answered Cancel (the reader then goes on as it does after a failed read);
// callers that cannot do without the file stop there.
//
// Checks that tax.tvy reads completely: a missing or empty file is created with the defaults; a damaged
// one is reported and left as it is.
bool TestTaxFile(RegisterState& st);
// Reads tax.tvy into TaxTable. Items a damaged file does not give take their defaults. Then: a tax
// switched off gets rate 0, a tax switched on without a name is "Tax One", "Tax Two" or "Tax Three",
// and the sales window's tax labels are enabled only when some tax is on.
bool InTaxFile(RegisterState& st);
// Reads misc32.tvy into MiscText and names the three user-defined tenders.
bool InMiscInfo(RegisterState& st);
// Reads the nine lines of captions.tvy into Settings.Captions 1 to 9.
bool InInvoiceLines(RegisterState& st);
// Reads Fonts.tvy: "Courier New" and size 12 where the file gives nothing usable.
void InFontsFile(RegisterState& st);
// Reads charge.tvy into ChargeSettings.
void InChargeFile(RegisterState& st);
// Appends to DrawerOpenString the characters whose codes open.txt holds (up to six).
void InOpenFile(RegisterState& st);

// Writers of the store's files, for a new or sample store. Each file is replaced whole.
void WriteTaxFile(const std::string& path, const TaxTableRecord& tax);
void WriteMiscFile(const std::string& path, const MiscTextRecord& misc);
void WriteCaptionsFile(const std::string& path, const std::array<std::string, 10>& captions);
void WriteStationFile(const std::string& path, const StationSettingsRecord& s);
