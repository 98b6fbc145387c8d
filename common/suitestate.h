// What every program of the suite keeps: its station, the settings it reads from the shared and the
// station's settings files, the store's texts, fonts, taxes and card settings, and the transaction
// numbers. Each program's state derives from SuiteState, so the suite's procedures (namespace suite)
// take any of them; a fresh object holds zeros and empty texts, as at program start.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/enums.h"
#include "common/station.h"
#include "common/workdoubt.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

// The contents of the station file Sdata.tvy, in file order.
struct StationSettingsRecord {
    int16_t ServerMode = 0;           // 1: this machine holds the data
    std::string ServerPath;           // the data folder as this station reaches it, ending in "\"
    int32_t RetryCount = 0;           // retry allowance of the lock-retry rule
    int32_t TextColour = 0;
    int32_t BoxBackColour = 0;
    int32_t BoxTextColour = 0;
    int32_t FocusColour = 0;
    rt::Date RentalDue;               // its time of day is the rentals' due time
    int16_t RentalTime = 0;           // days to a rental's due date
    int16_t RentalKeep = 0;           // -1: the due time is the time of recording
    int32_t CustomerDisplayBackColour = 0;
    int32_t CustomerDisplayTextColour = 0;
    int32_t CustomerDisplayFrameColour = 0;
    int16_t Layout800 = 0;            // item 14: the touch register's layout switch
    int16_t MouseToolbar = 0;         // item 15: the keyboard register's mouse-controlled toolbar
    std::string PrinterDevice;
    std::string PrinterPort;

    // Item 14 as the keyboard register reads it: the on-screen customer display's switch (one member,
    // so the file keeps its bytes whichever register wrote it).
    int16_t& CustomerDisplayScreen() { return Layout800; }
    int16_t CustomerDisplayScreen() const { return Layout800; }
};

// The settings cells and levels of sysdef.tvy and Localdef.tvy, and the names and captions shown.
struct SettingsRecord {
    std::array<uint8_t, 251> Cells{};       // cell n at index n; index 0 unused
    std::array<uint8_t, 101> AuthLevels{};  // level of guarded function k at index k; 0 switches protection
                                            // (the back office sets 0 to 100, the registers read 0 to 50)
    std::array<std::string, 14> PriceLevelNames{};
    std::array<std::string, 8> TaxSetNames{};
    std::array<std::string, 10> Captions{}; // receipt caption lines 1 to 9
    // Working copies that the settings windows edit before they save.
    std::array<uint8_t, 251> EditCells{};
    std::array<std::string, 10> EditCaptions{};

    uint8_t cell(int n) const { return Cells.at(static_cast<size_t>(n)); }
};

// The transaction numbers and the journal name.
struct NumberingRecord {
    int16_t Sequence = 0;
    int16_t Block = 0;
    int16_t JournalBlocks = 0;
    int16_t RegisterOpen = 0;
    std::string NdataDate;      // mm-dd-yyyy
    std::string JournalName;    // "TF" + block
    std::string NumberText;     // "000000"
    int16_t PastSequence = 0, PastBlock = 0;
    int16_t LastSequence = -1, LastBlock = 0;  // -1: no last transaction
    int16_t SavedSequence = 0, SavedBlock = 0, SavedRegisterOpen = 0;
    std::string SavedDate;
};

// The contents of misc32.tvy.
struct MiscTextRecord {
    Money DrawerCash;
    Money NewCustomerCredit;
    std::string CommonCity, CommonState, CommonZip;
    std::string OpenText1Caption, OpenText2Caption;
    std::string PoleLine1, PoleLine2;
    std::string UserTender1, UserTender2, UserTender3;
};

// The contents of Fonts.tvy.
struct FontSettingsRecord {
    std::string FontName;
    float FontSize = 0;
};

// The contents of charge.tvy.
struct ChargeSettingsRecord {
    std::string SlipPrinter;
    std::string SlipPort;
    std::string ProgramFolder;
    std::string BaseName;
    std::string ProcessorCode;
    std::array<std::string, 5> SlipHeadings{};
    std::string MerchantNumber;
    int16_t SlipCopies = 0;
    std::string ResultText;
    int16_t ResultTest = 0;
    int16_t SlipMasking = 0;
};

// The contents of tax.tvy.
struct TaxTableRecord {
    float Rate1 = 0, Rate2 = 0, Rate3 = 0;  // percent
    int16_t Rounding1 = 0, Rounding2 = 0, Rounding3 = 0;  // TaxRounding
    int16_t Method2 = 0, Method3 = 0;
    std::string Name1, Name2, Name3;
    Money Limit1, Limit2, Limit3;
    int16_t DiscountTaxSet = 0;  // coded like TaxCode 0 to 7
    int16_t On1 = 0, On2 = 0, On3 = 0;
};

// What the settings loaders remember between loads.
struct SettingsHealthRecord {
    // The station cells of the last good read of Localdef.tvy (0 until one succeeds).
    std::array<uint8_t, 251> StationCells{};
    bool StationFileWarned = false;
    bool SharedFileWarned = false;
    // Sdata.tvy existed with content but could not be read: it is not written back at shutdown.
    bool StationFileUnreadable = false;
    // Why Sdata.tvy, there, did not give the server path (the file's report, as
    // suite::UnusableFileText words it), for the box of a station left without one; empty otherwise.
    std::string StationFileUnread;
    // A block of the audit log was given up for a failure of auditlog.txt: told once a run. A failure met
    // inside a transaction of the store, where no box may wait, keeps its text until the next append
    // outside one.
    bool AuditLogWarned = false;
    // captions.tvy was there but did not give its nine lines at a register's last read, which was told.
    bool CaptionsUnread = false;
    // misc32.tvy was there but did not read whole at its last read, which was told: what it holds (the
    // drawer's starting cash above all) is not known.
    bool MiscUnread = false;
    std::string AuditLogUntold;
};

namespace suite {

struct SuiteState {
    StationRecord Station;
    StationSettingsRecord StationSettings;
    // The station file's items as this program read them: a save writes over the file as it stands only
    // the items changed since (suite::UpdateStationFile).
    StationSettingsRecord StationSettingsAsRead;
    SettingsRecord Settings;
    NumberingRecord Numbering;
    MiscTextRecord MiscText;
    FontSettingsRecord FontSettings;
    ChargeSettingsRecord ChargeSettings;
    TaxTableRecord TaxTable;
    SettingsHealthRecord SettingsHealth;

    std::string ProgramTitle;           // title of the program's boxes: each program sets its own
    std::string DrawerOpenString;       // characters that open the drawer for drawer method 19

    // Work whose commit the store's server did not tell about, by the work (common/workdoubt.h): asked
    // about before the same work runs again. Reached through KeptDoubt, which reads the station's file
    // into it once (DoubtsReadFrom: that file, once read).
    std::map<std::string, WorkInDoubt> Doubts;
    std::string DoubtsReadFrom;
};

// A file of the station's own folder (AppPath + "\POSDATA\" + name) and of the data folder.
std::string StationFilePath(const SuiteState& st, std::string_view name);
std::string DataFilePath(const SuiteState& st, std::string_view name);

// The title of the program's boxes: the station's message title once the program has set it, else the
// program's own.
std::string BoxTitle(const SuiteState& st);

}  // namespace suite
