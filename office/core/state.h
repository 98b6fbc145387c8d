// office/core/: what every office folder shares (state, settings, helpers, screen interfaces); includes no other.
//
// The back office's state: the suite's records (Station, StationSettings, Settings, MiscText,
// FontSettings, Numbering ...) and the office's own, one object per run, passed by reference to every
// procedure and window. A fresh object holds zeros and empty texts, as at program start.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/suitestate.h"
#include "platform/db/dao.h"
#include "platform/devices/help.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

// The employee who logged in.
struct OfficeUserRecord {
    int16_t Level = 0;  // 0 until somebody logs in, and with protection off
};

// What a window leaves for the modal window it opens next.
struct FormArgsRecord {
    int16_t ModeWord = 0;     // also the stop code 99 of the misc32.tvy reader
    int16_t ModeWord2 = 0;    // the report the sales report window shows
    int16_t TableNumber = 0;  // the table the grid window opens, 0 to 23
    std::string SalesColumn;
    std::string PONumber;
    std::string VendorCode;
    int16_t DueInMode = 0;
    int16_t CostMode = 0;
    std::string Pick1;  // poorder: "1" hides the item cost on the printed order, "0" shows it
    std::string Pick2;  // poorder: the printed order's template, "0" product code, "1" SKU, "2" open indexed
    rt::Date ClearDate;  // the cut-off day of the receipts and transaction-log clearing
    std::string QBFilePath;
};

// sptdata.tvy, in file order.
struct SptOnlyDataRecord {
    int16_t PoCounter = 0;  // behind the purchase-order numbers, 0 to 999
    int16_t ARWindowLeft = 0, ARWindowTop = 0;
    int16_t ConsignLeft = 0, ConsignTop = 0;
    int16_t LabelLeft = 0, LabelTop = 0;
    int16_t POAddressLeft = 0, POAddressTop = 0;
    bool operator==(const SptOnlyDataRecord&) const = default;
};

// QBVendor.tvy: the accounting export's vendor of each tax.
struct QBVendorNamesRecord {
    std::string Tax1Vendor, Tax2Vendor, Tax3Vendor;
};

// griddefs.tvy in the program folder: the grid window's display preferences, in file order.
struct GridPrefsRecord {
    int16_t PrintGridlines = 0;
    int16_t PrintColourMode = 0;
    int16_t PrintFontSize = 0;
    int16_t ShowGridlines = 0;
    int16_t ScreenColourMode = 0;
    int16_t ScreenFontSize = 0;
    int32_t HeadingBackColour = 0;
    int32_t HeadingTextColour = 0;
    int32_t EvenRowBackColour = 0;
    int32_t EvenRowTextColour = 0;
    int32_t OddRowBackColour = 0;
    int32_t OddRowTextColour = 0;
    int16_t YesNoStyle = 0;
    int16_t RememberWidths = 0;
    bool operator==(const GridPrefsRecord&) const = default;
};

// What this office last read from or wrote to each shared file: a writer puts on disk only the values
// that differ from these, over what the file holds by then, so that another station's save in between
// stays. The cells are Settings.Cells as read (the station's own cells included).
struct OfficeSavedRecord {
    std::array<uint8_t, 251> Cells{};
    std::array<uint8_t, 101> AuthLevels{};
    MiscTextRecord MiscText;
    SptOnlyDataRecord SptOnlyData;
    FontSettingsRecord FontSettings;
    QBVendorNamesRecord QBVendorNames;
    // A read of sysdef.tvy or Localdef.tvy failed in this run: the cells in memory are not the files', and
    // neither file is written again.
    bool CellsRefused = false;
};

// The system preferences' working copy of the misc32.tvy and QBVendor.tvy values they edit; page two
// changes only these, and only "&OK / Save" copies them back.
struct PrefsEditRecord {
    Money DrawerCash;
    Money NewCustomerCredit;
    std::string CommonCity, CommonState, CommonZip;
    std::string OpenText1Caption, OpenText2Caption;
    std::string UserTender1, UserTender2, UserTender3;
    std::string Tax1Vendor, Tax2Vendor, Tax3Vendor;
};

// The period close's and the reports' shared database handles, filled by OpenAll (office/close/openall.h).
struct OfficeDbRecord {
    db::Database Database;  // the database of the last OpenAll
    db::Recordset Table;    // its table (mode 4: the product1 snapshot)
    db::Recordset Table2;   // mode 4 only: product2
};

struct OfficeState : suite::SuiteState {
    OfficeUserRecord OfficeUser;
    FormArgsRecord FormArgs;
    SptOnlyDataRecord SptOnlyData;
    QBVendorNamesRecord QBVendorNames;
    GridPrefsRecord GridPrefs;
    OfficeSavedRecord Saved;
    dev::Help Help;
    int16_t StartupFlag = 0;  // 1 from the end of the start-up to the first activation
    int16_t ARMenuBusy = 0;   // the "&A/R" entry's request is in progress
    int16_t ARButtonBusy = 0; // the toolbar's "Accounts Receivable" request is in progress
    PrefsEditRecord PrefsEdit;
    // griddefs.tvy was there but damaged (reported at start-up): it is written at a close only when a
    // preference differs from what the start-up put in place of it.
    bool GridDefsDamaged = false;
    GridPrefsRecord GridPrefsAsRead;
    OfficeDbRecord OfficeDb;
    // One column of the sales table, rows 0 to 117 by their Record number; 118 to 125 are the reports'
    // work slots.
    std::array<Money, 126> SalesColumnTotals{};
};

namespace office {

// "Selvo® Point-of-Sale Office": the main window's caption and the title of the office's boxes from
// start-up step 14 on (before it they carry an empty title).
inline constexpr const char* kMessageTitle = "Selvo\u00ae Point-of-Sale Office";

}  // namespace office
