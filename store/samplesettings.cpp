/*
 * Fills in a sample store's settings in code and hands each set to the writer of its file format.
 * The two cell files start as a blank image with single bytes set by position, while the tax,
 * text, caption and station files go through the suite's own record writers. The files are written
 * one after another with no undo, so a failure part way leaves the earlier ones in place.
 */
#include "store/samplesettings.h"

#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "common/stationfile.h"
#include "common/sysdef.h"
#include "platform/files/handle.h"

namespace {

// A closing slash of either kind is kept as the separator, so "/data" and "/data/" give the same
// path.
std::string In(const std::string& folder, std::string_view name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// Positions count from 1 and the string from 0, so position 5 sets bytes[4]. Each position must
// lie between 1 and the length of the blank image.
void WriteCells(const std::string& path, std::initializer_list<std::pair<int64_t, uint8_t>> cells) {
    std::string bytes = suite::SysDefFile::Blank();
    for (auto [position, value] : cells) bytes[static_cast<size_t>(position - 1)] = static_cast<char>(value);
    auto f = files::FileHandle::Open(path, files::Access::ReadWrite, files::Share::Exclusive, files::Create::IfMissing);
    // Emptying the file first keeps a longer old one from leaving bytes behind the new image.
    f.truncate(0);
    f.writeAt(0, bytes);
    f.sync();
    f.close();
}

}  // namespace

namespace store {

void WriteSampleSettings(const std::string& dataFolder, const std::string& stationFolder,
                         const std::optional<prn::PrinterInfo>& stationPrinter) {
    WriteCells(In(dataFolder, suite::fn::SysDef), {
                                                 {SysDefCell::RequireCashierId, 1},
                                                 {SysDefCell::NotifyZeroInventory, 1},
                                                 {SysDefCell::TrySku, 1},
                                                 {SysDefCell::AuditLogOn, 1},
                                             });
    WriteCells(In(stationFolder, suite::fn::LocalDef), {
                                                      {SysDefCell::TapeCopies, 1},
                                                      {SysDefCell::TractorCopies, 1},
                                                      {SysDefCell::LaserCopies, 1},
                                                  });

    // Starting from the default table means only the first tax is changed here. The rate is in
    // percent, 7.25 and not 0.0725.
    TaxTableRecord tax = suite::DefaultTaxTable();
    tax.Rate1 = 7.25f;
    tax.On1 = 1;
    suite::WriteTaxFile(In(dataFolder, suite::fn::Tax), tax);

    MiscTextRecord misc;
    misc.DrawerCash = Money::fromWhole(100);
    misc.NewCustomerCredit = Money::fromWhole(500);
    misc.CommonCity = "Springfield";
    misc.CommonState = "IL";
    misc.CommonZip = "62701";
    misc.OpenText1Caption = "Birthday:";
    misc.OpenText2Caption = "Referred By:";
    misc.PoleLine1 = "Welcome to";
    misc.PoleLine2 = "Maple Street Goods";
    misc.UserTender1 = "Store Credit:";
    misc.UserTender2 = "Voucher:";
    misc.UserTender3 = "User defined:";
    suite::WriteMiscFile(In(dataFolder, suite::fn::Misc), misc);

    // Entries 0, 5 and 6 are not set below and go to the writer as empty strings.
    std::array<std::string, 10> captions{};
    captions[1] = "Maple Street Goods";
    captions[2] = "418 Maple Street";
    captions[3] = "Springfield, IL 62701";
    captions[4] = "(217) 555-0142";
    captions[7] = "OPEN TRANSACTION";
    captions[8] = "Thank you for shopping with us!";
    captions[9] = "Returns within 30 days with receipt.";
    suite::WriteCaptionsFile(In(dataFolder, suite::fn::Captions), captions);

    // Without a printer no station file is written, and one already there stays as it is.
    if (stationPrinter) {
        StationSettingsRecord station;
        station.ServerMode = 1;
        station.RetryCount = 3;
        suite::DefaultColors(station, suite::kRegisterItem13);
        station.PrinterDevice = stationPrinter->deviceName;
        station.PrinterPort = stationPrinter->port;
        suite::WriteStationFile(In(stationFolder, suite::fn::StationSettings), station);
    }
}

}  // namespace store
