// The numbered vocabularies of the register: line and product tax codes, tax sets, line types and flags,
// price levels, tender slots, audit events and the small mode words that procedures and windows pass to
// each other (the settings cells and guarded functions that the suite shares are in common/enums.h).
// Each is a namespace of 16-bit constants so that they mix freely with the Integer members that hold them.
#pragma once

#include <cstdint>

#include "common/enums.h"

// Which of the three taxes apply to a line or a product. Coded differently from TaxSet.
namespace TaxCode {
inline constexpr int16_t Nontaxable = 0;
inline constexpr int16_t Tax1 = 1;
inline constexpr int16_t Tax2 = 2;
inline constexpr int16_t Tax3 = 3;
inline constexpr int16_t Tax1And2 = 4;
inline constexpr int16_t Tax1And3 = 5;
inline constexpr int16_t Tax2And3 = 6;
inline constexpr int16_t AllThree = 7;
inline constexpr int16_t Exempt = 8;
// A customer's tax code uses 9 for "none".
inline constexpr int16_t CustomerNone = 9;

// Whether tax k (1 to 3) applies under a tax code (0 to 7; also the coding of the discount tax set).
constexpr bool Includes(int code, int k) {
    switch (k) {
    case 1: return code == 1 || code == 4 || code == 5 || code == 7;
    case 2: return code == 2 || code == 4 || code == 6 || code == 7;
    case 3: return code == 3 || code == 5 || code == 6 || code == 7;
    default: return false;
    }
}
}  // namespace TaxCode

// The transaction's nontaxable and exempt sets.
namespace TaxSet {
inline constexpr int16_t None = 0;
inline constexpr int16_t All = 1;
inline constexpr int16_t Tax1 = 2;
inline constexpr int16_t Tax2 = 3;
inline constexpr int16_t Tax3 = 4;
inline constexpr int16_t Tax1And2 = 5;
inline constexpr int16_t Tax1And3 = 6;
inline constexpr int16_t Tax2And3 = 7;

// Whether tax k (1 to 3) is in a set.
constexpr bool Includes(int set, int k) {
    switch (k) {
    case 1: return set == 1 || set == 2 || set == 5 || set == 6;
    case 2: return set == 1 || set == 3 || set == 5 || set == 7;
    case 3: return set == 1 || set == 4 || set == 6 || set == 7;
    default: return false;
    }
}
}  // namespace TaxSet

// The kind of a line (the product field "Type Code"). Any other stored value is taken as Product.
namespace LineType {
inline constexpr int16_t Product = 0;
inline constexpr int16_t Service = 1;
inline constexpr int16_t Rental = 2;
inline constexpr int16_t Payment = 3;
inline constexpr int16_t GiftCertificate = 4;
inline constexpr int16_t SpecialCharge = 5;
}  // namespace LineType

// Bits of SaleLine.LineFlags.
namespace LineFlag {
inline constexpr int16_t Layaway = 1;
inline constexpr int16_t SerialNumber = 2;
inline constexpr int16_t FoodStamp = 4;
inline constexpr int16_t AvailabilityWarned = 8;
inline constexpr int16_t IdRequired = 16;
inline constexpr int16_t Kit = 32;
// A rental whose item was recorded as rented out when its line was entered, and the cashier chose to rent
// it in this transaction all the same.
inline constexpr int16_t RentOutAgreed = 64;
}  // namespace LineFlag

// How a line's price was chosen.
namespace PriceLevel {
inline constexpr int16_t Standard = 0;
inline constexpr int16_t SalePrice = 1;
inline constexpr int16_t QuantityA = 2;
inline constexpr int16_t QuantityB = 3;
inline constexpr int16_t QuantityC = 4;
inline constexpr int16_t QuantityD = 5;
inline constexpr int16_t QuantityE = 6;
inline constexpr int16_t CustomerA = 7;
inline constexpr int16_t CustomerB = 8;
inline constexpr int16_t CustomerC = 9;
inline constexpr int16_t CustomerD = 10;
inline constexpr int16_t CustomerE = 11;
inline constexpr int16_t OverRide = 12;
inline constexpr int16_t NoPrice = 13;
}  // namespace PriceLevel

// Index of the tender amounts, names, drawer totals and the tender rows of the sales totals.
namespace TenderSlot {
inline constexpr int16_t Cash = 0;
inline constexpr int16_t Check = 1;
inline constexpr int16_t Visa = 2;
inline constexpr int16_t MasterCard = 3;
inline constexpr int16_t Amex = 4;
inline constexpr int16_t Novus = 5;
inline constexpr int16_t InHouseCredit = 6;
inline constexpr int16_t UserDefined1 = 7;
inline constexpr int16_t UserDefined2 = 8;
inline constexpr int16_t UserDefined3 = 9;
inline constexpr int16_t GiftCertificate = 10;
inline constexpr int16_t FoodStamps = 11;
inline constexpr int16_t CashPaidOut = 12;  // drawer totals only
}  // namespace TenderSlot

// Argument of ComputeTotals: 99 food-stamp lines only, 98 all lines without display, below 98 shown.
namespace TotalsMode {
inline constexpr int16_t Display = 0;
inline constexpr int16_t Quiet = 98;
inline constexpr int16_t FoodStampOnly = 99;
}  // namespace TotalsMode

// The register databases opened by number.
namespace DbNumber {
inline constexpr int16_t Products = 1;
inline constexpr int16_t Kits = 2;
inline constexpr int16_t Gift = 3;
inline constexpr int16_t Customer = 4;
inline constexpr int16_t History = 5;
inline constexpr int16_t SerialNo = 6;
inline constexpr int16_t TaxExempt = 7;
inline constexpr int16_t Employee = 8;
inline constexpr int16_t OpenTran = 9;
inline constexpr int16_t Drawers = 10;
inline constexpr int16_t QBImport = 11;
inline constexpr int16_t PKeys = 12;
// Set into the argument (and the dialog result) when the user cancelled a failed open.
inline constexpr int16_t Cancelled = 99;
}  // namespace DbNumber

// Mode of the sign-on window, handed over in DialogExchange.DialogResult.
namespace SignOnMode {
inline constexpr int16_t RegisterLocked = 0;
inline constexpr int16_t IdentifyCashier = 1;
inline constexpr int16_t SwitchCashier = 2;
inline constexpr int16_t ManagerOverride = 3;
inline constexpr int16_t StartUp = 4;
}  // namespace SignOnMode

// Argument of BumpTNum.
namespace BumpMode {
inline constexpr int16_t Take = 0;
inline constexpr int16_t GiveBack = 1;
inline constexpr int16_t CloseDay = 2;
inline constexpr int16_t Create = 3;
}  // namespace BumpMode

// Kind of a transaction-log row.
namespace TransLogKind {
inline constexpr int16_t Transaction = 0;
inline constexpr int16_t NotUsed = 1;
inline constexpr int16_t OpenClose = 2;
// The mark a sales return taken over from a past sale leaves beside its own row: "000001 (Returned as
// 000002)", a short row like the two above.
inline constexpr int16_t Returned = 3;
}  // namespace TransLogKind

// Result of the recall window.
namespace RecallChoice {
inline constexpr int16_t RecallOpen = 2;
inline constexpr int16_t ReprintLast = 3;
inline constexpr int16_t PastReceipt = 4;
inline constexpr int16_t VoidRestoreLast = 5;
inline constexpr int16_t VoidLast = 7;
inline constexpr int16_t VoidPast = 8;
inline constexpr int16_t ReturnPast = 9;
}  // namespace RecallChoice

// Result of the open-transaction window.
namespace OpenTransChoice {
inline constexpr int16_t StoreAndPrint = 2;
inline constexpr int16_t StoreOnly = 3;
}  // namespace OpenTransChoice

// Codes of RegisterMessage.
namespace RegisterMessageCode {
inline constexpr int16_t LineLimit = 1;
inline constexpr int16_t NoProduct = 2;
inline constexpr int16_t NothingToDelete = 3;
inline constexpr int16_t ReturnWithDiscount = 4;
inline constexpr int16_t GiftCertSold = 5;
inline constexpr int16_t GiftDbMissing = 6;
inline constexpr int16_t CustomerRequired = 7;
inline constexpr int16_t LimitsExceeded = 8;
inline constexpr int16_t NotAvailable = 9;
inline constexpr int16_t RentedOut = 10;
inline constexpr int16_t PastNotFound = 11;
inline constexpr int16_t IdRequired = 12;
}  // namespace RegisterMessageCode

// Virtual-key codes of the command keys.
namespace RegisterKey {
inline constexpr int16_t PageUp = 33;
inline constexpr int16_t PageDown = 34;
inline constexpr int16_t End = 35;
inline constexpr int16_t Home = 36;
inline constexpr int16_t Up = 38;
inline constexpr int16_t Down = 40;
inline constexpr int16_t Delete = 46;
inline constexpr int16_t F1 = 112;
inline constexpr int16_t F2 = 113;
inline constexpr int16_t F3 = 114;
inline constexpr int16_t F4 = 115;
inline constexpr int16_t F5 = 116;
inline constexpr int16_t F6 = 117;
inline constexpr int16_t F7 = 118;
inline constexpr int16_t F8 = 119;
inline constexpr int16_t F9 = 120;
inline constexpr int16_t F10 = 121;
inline constexpr int16_t F11 = 122;
inline constexpr int16_t F12 = 123;
}  // namespace RegisterKey

// Events of the audit log.
namespace AuditEvent {
inline constexpr int16_t ManagerOverride = 1;
inline constexpr int16_t CashierIdentified = 2;
inline constexpr int16_t IdentificationFailed = 3;
inline constexpr int16_t NoSale = 4;
inline constexpr int16_t AbortedTransaction = 5;
inline constexpr int16_t VoidAdjusted = 6;
inline constexpr int16_t DeletedAllLines = 7;
inline constexpr int16_t DrawerTotalsChanged = 8;
inline constexpr int16_t TenderCanceled = 9;
inline constexpr int16_t SaleRecorded = 10;
inline constexpr int16_t SalesReturn = 11;
inline constexpr int16_t OpenTransactionStored = 12;
inline constexpr int16_t VoidNotAdjusted = 13;
inline constexpr int16_t CashPaidOut = 14;
inline constexpr int16_t PaidOutDrawerOpened = 15;
inline constexpr int16_t QuickAdjustStart = 16;
inline constexpr int16_t QuickAdjustLine = 17;
}  // namespace AuditEvent
