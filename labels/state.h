// The label program's state: the suite's state (the station with the program and data folders and the
// message title, the station settings' data mode and server path) and the label program's own values:
// the fourteen settings of kdata.tvy, the print media, the company-information flag, the price format,
// the bar-code name and the database handles. One object per run; a fresh one holds what the program
// starts with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/suitestate.h"
#include "labels/labelpage.h"
#include "platform/db/dao.h"
#include "platform/devices/help.h"

// The fourteen values of kdata.tvy, in file order. Items 9 and 10 are 32-bit, the others 16-bit.
struct LabelSettingsRecord {
    int16_t DefaultQuantity = 1;      // 1: the quantity the editors give new labels
    int16_t BarCodeSize = 0;          // 2: the bar-code control's number 2; 0 once start-up is over
    int16_t BarCodeType = 3;          // 3: the symbology (number 11); 3 is Code 39
    int16_t HorizontalOffset = 0;     // 4: twips, positive moves printing right
    int16_t VerticalOffset = 0;       // 5: twips, positive moves printing down
    int16_t BarCodeDirection = 0;     // 6: full page: 0 left to right, 1 right to left, 2 top down, 3 bottom up
    int16_t DistanceFromTop = 0;      // 7: full page, tenths of an inch
    int16_t DistanceFromLeft = 0;     // 8: full page, tenths of an inch
    int32_t EntryBoxColour = 0;       // 9: RGB; 0 in the file means the default blue
    int32_t BarCodeBoxColour = 0;     // 10: RGB; 0 in the file means the default yellow
    int16_t ProductDbConnected = 0;   // 11: labels are looked up in the products
    int16_t DollarSign = 0;           // 12: prices carry a dollar sign
    int16_t ContentMode = 0;          // 13: 0 description and price, 1 description, 2 price, 3 neither
    int16_t AutoEnter = 0;            // 14: the editors' auto enter on scanning

    bool operator==(const LabelSettingsRecord&) const = default;
};

// The database handles and the values that travel with them. The program only reads these databases.
struct LabelDbRecord {
    db::Database Products;        // products.mdb of the data folder, open after OpenProducts
    db::Recordset ProductTable;   // table product1, current index "Product Code"
    db::Database PODatabase;      // PO.mdb of the data folder, open after OpenPO
    db::Recordset PORecordset;    // the purchase orders to print
    std::string PONumber;         // the purchase order to print; empty for all of them
    std::string LabelSecondLine;  // the second line of a two-line label left by GetLabelProduct
};

// The labels that automatic printing prepares, and the partial sheet it hands to the editor.
struct PreparedLabelsRecord {
    std::vector<labels::PageLabel> Slots = std::vector<labels::PageLabel>(82);
    int16_t LastIndex = 0;    // the last slot left for the editor; 0 also before any run, -1 after a run
                              // that left no partial sheet
    bool HandedOver = false;  // a partial sheet waits for the editor's refill, which takes it once (LastIndex
                              // 0 alone cannot tell one handed-over label from none)
};

// What the automatic connection window (selvodata) leaves for an automatic printing run.
struct AutoPrintRequestRecord {
    int16_t Source = 0;    // 1 purchase orders' "Quantity Ordered", 2 their "Quantity Received", 3 the
                           // products' "Bar Code Labels"; 0 until the first run is started
    std::string PONumber;  // the purchase order typed, trimmed; empty for all of them
};

struct LabelState : suite::SuiteState {
    LabelSettingsRecord LabelSettings;
    LabelDbRecord LabelDb;
    int16_t PrintMedia = 0;      // 0 none chosen yet, 1 the 30-up sheet, 3 a full page, 4 the 80-up sheet
    int16_t HasCompanyInfo = 0;  // 1: company.inf holds a line with text
    std::string PriceFormat;     // "$########0.00" or "########0.00"
    std::string BarCodeName;     // "Code 3 of 9"
    dev::Help Help;
    PreparedLabelsRecord PreparedLabels;
    AutoPrintRequestRecord AutoPrintRequest;

    // kdata.tvy existed but could not be read whole (reported at start-up): Exit writes it back only
    // when the user changed a setting in this run.
    bool SettingsFileDamaged = false;
    // The user changed a setting in this run (quantity, offsets, colours, direction and distances, the
    // connection windows' choices); the program's own corrections do not count.
    bool SettingsChangedByUser = false;
};
