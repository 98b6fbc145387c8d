// The settings files of the sample store, as a configured store has them: one tax (7.25 %) switched
// on, receipt captions with the store's name and address, the store texts, and the settings cells that
// make the register ask for a cashier at start-up, look codes up as SKUs when no product has them and
// warn when a product is not available.
#pragma once

#include <string>

// Writes sysdef.tvy, tax.tvy, misc32.tvy and captions.tvy into the data folder and Localdef.tvy into
// the station's folder (the two may be one folder). Existing files are replaced. Throws
// rt::RuntimeError when a file cannot be written.
namespace store {

void WriteSampleSettings(const std::string& dataFolder, const std::string& stationFolder);

}  // namespace store
