// What the back office reads and names differently from the registers, beside the suite's shared
// rules: the guarded functions of the back office (levels 50 to 90 of AuthFunction), its program name,
// how it reads sysdef.tvy (levels 0 to 99, its own wording) and misc32.tvy (the places kept whole).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/enums.h"
#include "common/lockretry.h"
#include "common/suitestate.h"

namespace AuthFunction {
inline constexpr int16_t AccessOffice = 50;
inline constexpr int16_t AccessProductDbs = 51;
inline constexpr int16_t AccessPoDb = 52;
inline constexpr int16_t AccessCustomerDb = 53;
inline constexpr int16_t AccessEmployeeDb = 54;
inline constexpr int16_t AccessVendorDb = 55;
inline constexpr int16_t AccessLayawayDb = 56;
inline constexpr int16_t AccessArDb = 57;
inline constexpr int16_t AccessRentalDb = 58;
inline constexpr int16_t AccessHistoryDb = 59;
inline constexpr int16_t AccessKitsDb = 60;
inline constexpr int16_t AccessSalesDb = 61;
inline constexpr int16_t AccessOpenTranDb = 62;
inline constexpr int16_t AccessTaxExemptDb = 63;
inline constexpr int16_t AccessSerialDb = 64;
inline constexpr int16_t AccessGiftDb = 65;
inline constexpr int16_t AccessPaidOutDb = 66;
inline constexpr int16_t AccessInfoDb = 67;
inline constexpr int16_t AccessConsignorDb = 68;
inline constexpr int16_t CompactRepair = 69;
inline constexpr int16_t ModifyTaxes = 70;
inline constexpr int16_t ModifyReceiptDefaults = 71;
inline constexpr int16_t ModifyPreferences = 72;
inline constexpr int16_t ModifyPasswordLevels = 73;
inline constexpr int16_t ModifyEquipment = 74;
inline constexpr int16_t SalesReports = 75;
inline constexpr int16_t MgtReports = 76;
inline constexpr int16_t AccountsReceivable = 77;
inline constexpr int16_t CustomerLabels = 78;
inline constexpr int16_t CloseMonth = 79;
inline constexpr int16_t CloseYear = 80;
inline constexpr int16_t ZeroLifeSales = 81;
inline constexpr int16_t Commissions = 82;
inline constexpr int16_t Consignments = 83;
inline constexpr int16_t MatchProducts = 84;
inline constexpr int16_t Import = 85;
inline constexpr int16_t ClearReceipts = 86;
inline constexpr int16_t AccessTransLogDb = 87;
inline constexpr int16_t AccessArchives = 88;
inline constexpr int16_t QuickBooksFiles = 89;
inline constexpr int16_t AccessDrawersDb = 90;
}  // namespace AuthFunction

namespace suite {

namespace fn {
inline constexpr std::string_view OfficeProgram = "office";  // the back office, in the program folder
}  // namespace fn

// What a program reads of the levels and how its boxes word a failed read. The registers read levels
// 0 to 50 with the defaults here; the back office reads 0 to 99 and says that it closes.
struct SysDefReadRule {
    int lastLevel = 50;
    std::string startUpConsequence = "The register cannot start without its settings and will close.";
    std::string reloadConsequence = "The register goes on with the settings it read before.";
    // Cells 43 and 44 (the F11 and F12 preset cash) taken from the station file as the registers take
    // them; the back office shows and edits the shared file's.
    bool stationTenders = true;
    // The shared file there but empty (its settings lost) at start-up: false leaves it as it is and the
    // program ends, told (the registers: they do not sell on blank settings); true lays it anew with blank
    // cells, told, where they are set up again (the back office).
    bool layEmptyAnew = false;
};
// GetSystemDefaults (common/sysdef.h) under a program's own rule.
bool GetSystemDefaults(SuiteState& st, const RetryLimits& limits, int16_t mode, const SysDefReadRule& rule);

// InMiscInfo (common/settingsfiles.h); `cutPlaces` false keeps the city, state and zip whole.
bool InMiscInfo(SuiteState& st, const RetryLimits& limits, bool cutPlaces);

}  // namespace suite
