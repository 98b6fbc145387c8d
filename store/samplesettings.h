// The settings files of the sample store, as a configured store has them: one tax (7.25 %) switched
// on, receipt captions with the store's name and address, the store texts, and the settings cells that
// make the register ask for a cashier at start-up, look codes up as SKUs when no product has them and
// warn when a product is not available.
#pragma once

#include <optional>
#include <string>

#include "platform/print/printers.h"

// Writes sysdef.tvy, tax.tvy, misc32.tvy and captions.tvy into the data folder and Localdef.tvy into
// the station's folder (the two may be one folder). Existing files are replaced. Throws
// rt::RuntimeError when a file cannot be written.
//
// Given the station's printer, also Sdata.tvy into the station's folder, as the network setup writes it
// on the machine that holds the data (item 1 = 1, item 2 empty), with the values a register takes when
// it has no station file (3 retries, its colours) and that printer as items 16 and 17. The label
// program, installed beside the network setup, stops at start-up without it.
namespace store {

void WriteSampleSettings(const std::string& dataFolder, const std::string& stationFolder,
                         const std::optional<prn::PrinterInfo>& stationPrinter = std::nullopt);

}  // namespace store
