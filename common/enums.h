// The numbered vocabularies that the programs of the suite share: the settings cells of sysdef.tvy and
// Localdef.tvy, the guarded functions of the rights rule and the tax rounding of tax.tvy. Each is a
// namespace of constants so that they mix freely with the Integer members that hold them.
#pragma once

#include <cstdint>

// How a tax amount is rounded to cents.
namespace TaxRounding {
// Zero is half up, so a zero-initialised Integer member already holds a valid choice. These are
// plain int16_t constants and not a type of their own: the compiler accepts one where an
// AuthFunction index is meant, and HalfUp and ProtectionOn are both 0.
inline constexpr int16_t HalfUp = 0;
inline constexpr int16_t Up = 1;
inline constexpr int16_t Down = 2;
}  // namespace TaxRounding

// The guarded functions: index into Settings.AuthLevels. Index 0 switches protection on.
namespace AuthFunction {
// The numbers run from 0 to 42 without a gap, so an array indexed by all of them needs 43
// elements. Add a new function at the end: one put in the middle would shift every later index
// onto another function's level.
inline constexpr int16_t ProtectionOn = 0;
inline constexpr int16_t ShowInventoryCost = 1;
inline constexpr int16_t AcceptInHouseCredit = 2;
inline constexpr int16_t AcceptChecks = 3;
inline constexpr int16_t OpenDrawerNoSale = 4;
inline constexpr int16_t ChangeDrawerTotals = 5;
inline constexpr int16_t ChangePrices = 6;
inline constexpr int16_t ChangeDefaultTax = 7;
inline constexpr int16_t ApplyDiscounts = 8;
inline constexpr int16_t AcceptLayaways = 9;
inline constexpr int16_t AllowPaidOut = 10;
inline constexpr int16_t VoidLast = 11;
inline constexpr int16_t SalesReturn = 12;
inline constexpr int16_t ProductInfo = 13;
inline constexpr int16_t ChangeDefaultReceipt = 14;
inline constexpr int16_t AddOnTheFly = 15;
inline constexpr int16_t ShowDrawerTotals = 16;
inline constexpr int16_t AcceptCards = 17;
inline constexpr int16_t AcceptUserDefined1 = 18;
inline constexpr int16_t AcceptUserDefined2 = 19;
inline constexpr int16_t AcceptUserDefined3 = 20;
inline constexpr int16_t ShowLayaways = 21;
inline constexpr int16_t EditLayaways = 22;
inline constexpr int16_t ShowRentals = 23;
inline constexpr int16_t EditRentals = 24;
inline constexpr int16_t ShowSerialNumbers = 25;
inline constexpr int16_t EditSerialNumbers = 26;
inline constexpr int16_t ShowAccount = 27;
inline constexpr int16_t EditAccount = 28;
inline constexpr int16_t ShowCreditLimits = 29;
inline constexpr int16_t ChangeCreditLimits = 30;
inline constexpr int16_t ShowCustomerHistory = 31;
inline constexpr int16_t CustomerNotes = 32;
inline constexpr int16_t SetAutoCustomerTax = 33;
inline constexpr int16_t ChangePriceCode = 34;
inline constexpr int16_t BypassCloseWarning = 35;
inline constexpr int16_t EditReceipts = 36;
inline constexpr int16_t VoidPast = 37;
inline constexpr int16_t RentOut = 38;
inline constexpr int16_t CloseRegister = 39;
inline constexpr int16_t Report40 = 40;
// The digits in the name are not the index: Report40 is 40, but Report80 is 41. Index with the
// constant, not with the number in its name.
inline constexpr int16_t Report80 = 41;
// The highest guarded index. A function added after it takes 43, and the array of levels must then
// have at least 44 elements.
inline constexpr int16_t QuickInventory = 42;
}  // namespace AuthFunction

// The settings cells: cell n is Settings.Cells[n] and byte n of sysdef.tvy / Localdef.tvy.
namespace SysDefCell {
// A cell number is a position in stored bytes, so renumbering a cell would misread the files
// already written. The list has holes: 6, 7, 14, 16, 30 and 50, among others, have no name here
// but still take up their place.
inline constexpr int DefaultLookup = 1;
inline constexpr int UseFoodStamps = 2;
inline constexpr int QtyDecimals = 3;
inline constexpr int NoNegativeQty = 4;
inline constexpr int NoDollarSigns = 5;
inline constexpr int NoDeletePrompt = 8;
inline constexpr int EnterAfterExactCash = 9;
inline constexpr int EnterAfterExactCheck = 10;
inline constexpr int IdentifyCustomer = 11;
inline constexpr int NotifyZeroInventory = 12;
inline constexpr int FoodStampsExact = 13;
inline constexpr int NoAverageCost = 15;
inline constexpr int RecordCustomerHistory = 17;
inline constexpr int NoLifeSales = 18;
inline constexpr int ReturnsOffCommissions = 19;
inline constexpr int RequireCashierId = 20;
inline constexpr int AlwaysCustomerPrice = 21;
inline constexpr int ZeroCustomerPrice = 22;
// First of the seven pole and drawer cells, 23 to 29, that FromStationFile gives to the station. A
// device cell added outside the ranges tested there would count as shared.
inline constexpr int PoleType = 23;
inline constexpr int PolePort = 24;
inline constexpr int PoleSettings = 25;
inline constexpr int DrawerType = 26;
inline constexpr int DrawerPort = 27;
inline constexpr int DrawerAscii = 28;
inline constexpr int DrawerTimes = 29;
inline constexpr int OtfTaxCode = 31;
inline constexpr int UseCreditLimit = 32;
inline constexpr int KeepNontaxable = 33;
inline constexpr int AuditLogOn = 34;
inline constexpr int TrackConsignment = 35;
inline constexpr int NoCloseWarning = 36;
inline constexpr int LockBetweenTransactions = 37;
inline constexpr int NoIdWhenExempt = 38;
inline constexpr int MonthTotalsOnReport = 39;
// The other drawer device cells end at 29, so this one depends on the second station range, 40 to
// 44.
inline constexpr int DrawerBaud = 40;
inline constexpr int ChargeProgram = 41;
inline constexpr int UseAvs = 42;
inline constexpr int TenderF11 = 43;
inline constexpr int TenderF12 = 44;
// Shared, unlike the drawer's device cells: 45 lies just past the station range that ends at 44,
// so FromStationFile(45) is false.
inline constexpr int DrawerOnlyCash = 45;
inline constexpr int TrySku = 46;
inline constexpr int ChargeScreen = 47;
inline constexpr int RecordQuickBooks = 48;
inline constexpr int SeparateQbTenders = 49;

// Receipt options of the three receipt printer types.
inline constexpr int TapeNameAddress = 51;
inline constexpr int TapeSalesperson = 52;
inline constexpr int TapeTaxMark = 53;
inline constexpr int TapeFormat = 54;
inline constexpr int TapePriceMethod = 55;
inline constexpr int TapeOnAccount = 56;
inline constexpr int TapeSignOrders = 57;
inline constexpr int TapeSignCards = 58;
inline constexpr int TapeSignInHouse = 59;
inline constexpr int TapeAdvance = 60;
// The tape run steps over 61, which CutCommand holds.
inline constexpr int TapeCopies = 62;
inline constexpr int TapePause = 63;
inline constexpr int TapeCustomerCode = 64;
inline constexpr int TapePhone = 65;
inline constexpr int TapeFoodStampMark = 66;
inline constexpr int TapeListVsYour = 67;
inline constexpr int TapeDueDate = 68;
inline constexpr int TapeRentalPrefix = 69;
inline constexpr int TapeRentalSignature = 70;
inline constexpr int TapeStatementFile = 71;
inline constexpr int TapeInvoiceDefault = 72;
inline constexpr int TapeTaxNumber = 143;
inline constexpr int TapeAutoInvoice = 144;

// The tractor cells do not follow the order of the tape cells, so no fixed offset leads from one
// type to the other: the name and address cell goes from 51 to 82, 31 up, but the salesperson cell
// from 52 to 80, 28 up.
inline constexpr int TractorNameAddress = 82;
inline constexpr int TractorSalesperson = 80;
inline constexpr int TractorTaxMark = 81;
inline constexpr int TractorFormat = 76;
inline constexpr int TractorPriceMethod = 83;
inline constexpr int TractorOnAccount = 84;
inline constexpr int TractorSignOrders = 85;
inline constexpr int TractorSignCards = 86;
inline constexpr int TractorSignInHouse = 87;
inline constexpr int TractorAdvance = 77;
inline constexpr int TractorCopies = 88;
inline constexpr int TractorPause = 89;
inline constexpr int TractorCustomerCode = 90;
inline constexpr int TractorPhone = 91;
inline constexpr int TractorFoodStampMark = 92;
inline constexpr int TractorListVsYour = 93;
inline constexpr int TractorDueDate = 94;
inline constexpr int TractorRentalPrefix = 95;
inline constexpr int TractorRentalSignature = 96;
inline constexpr int TractorStatementFile = 97;
inline constexpr int TractorInvoiceDefault = 99;
inline constexpr int TractorTaxNumber = 145;
inline constexpr int TractorAutoInvoice = 146;

// Most laser cells lie 27 above their tractor twin, as 82 and 109 or 76 and 103, but not all: the
// invoice default goes from 99 to 125, the tax number from 145 to 147, and the advance cell has no
// laser twin. Pick cells by name, not by arithmetic.
inline constexpr int LaserNameAddress = 109;
inline constexpr int LaserSalesperson = 107;
inline constexpr int LaserTaxMark = 108;
inline constexpr int LaserFormat = 103;
inline constexpr int LaserPriceMethod = 110;
inline constexpr int LaserOnAccount = 111;
inline constexpr int LaserSignOrders = 112;
inline constexpr int LaserSignCards = 113;
inline constexpr int LaserSignInHouse = 114;
inline constexpr int LaserCopies = 115;
inline constexpr int LaserPause = 116;
inline constexpr int LaserCustomerCode = 117;
inline constexpr int LaserPhone = 118;
inline constexpr int LaserFoodStampMark = 119;
inline constexpr int LaserListVsYour = 120;
inline constexpr int LaserDueDate = 121;
inline constexpr int LaserRentalPrefix = 122;
inline constexpr int LaserRentalSignature = 123;
inline constexpr int LaserStatementFile = 124;
inline constexpr int LaserInvoiceDefault = 125;
inline constexpr int LaserTaxNumber = 147;
inline constexpr int LaserAutoInvoice = 148;

// Other receipt and printer cells.
inline constexpr int CutCommand = 61;
inline constexpr int PrinterDriver = 73;
inline constexpr int TractorLineFormat = 75;
inline constexpr int TractorReverse = 78;
inline constexpr int TractorPaper = 79;
inline constexpr int TractorSkipPerf = 98;
inline constexpr int DefaultReceiptType = 100;
inline constexpr int LaserHeadingFont = 101;
inline constexpr int LaserLineFormat = 102;
inline constexpr int LaserLogo = 126;
inline constexpr int PrintReceipts = 140;
inline constexpr int KeepReceiptChanges = 142;
inline constexpr int TapeQtyLineOnlyMulti = 149;
inline constexpr int TapeWidth42 = 150;
inline constexpr int TapeStandardHeadingFont = 151;
inline constexpr int TapeLogo = 152;
inline constexpr int LogoAdvance = 153;
inline constexpr int StarTsp = 154;

// FromStationFile repeats 250 as a literal, so a new limit must be set in both places. An array
// that keeps cell n at index n needs 251 elements.
inline constexpr int LastCell = 250;

// Cells that the station file supplies, over the shared file's copies: 23 to 29, 40 to 44, 51 to 250.
constexpr bool FromStationFile(int n) {
    // Both ends of each range count: 22 is false, 23 and 29 are true, 30 is false, 45 to 50 are
    // false and 51 is true. Zero, negative numbers and numbers above 250 also give false, so false
    // does not prove that n is a valid shared cell.
    return (n >= 23 && n <= 29) || (n >= 40 && n <= 44) || (n >= 51 && n <= 250);
}
}  // namespace SysDefCell
