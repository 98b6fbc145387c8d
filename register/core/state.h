// The register's shared state: the one open transaction (lines, header, totals, tender amounts), the
// settings read at start-up, the values that modal windows hand back, and the records of the customer,
// product and cashier of the moment. One RegisterState per running register, passed by reference to the
// windows and procedures that use it; a fresh object holds zeros and empty texts, as at program start.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "common/suitestate.h"
#include "platform/devices/help.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"
#include "register/core/dbhandles.h"
#include "register/core/enums.h"

// Limits of a transaction.
inline constexpr int kMaxLines = 250;
inline constexpr int kScratchLine = 251;  // the line the posting and receipt procedures fill for themselves
inline constexpr int kLineSlots = 252;    // slots 0 to 251; slot 0 is never a line

// Every running total, line amount and typed amount lies between these, inclusive.
inline const Money kLowestAmount = Money::fromWhole(-999999);
inline const Money kHighestAmount = Money::fromCents(999999999);

template <typename T>
using LineArray = std::array<T, kLineSlots>;

// A line, slot or key number as an index into the state's arrays.
inline size_t At(int i) { return static_cast<size_t>(i); }

// The lines of the open transaction: parallel arrays, slot i of each belonging to line i.
struct SaleLineRecord {
    LineArray<std::string> ProductCode{};
    LineArray<std::string> DescriptionOne{};  // at most 25 characters
    LineArray<int16_t> TaxCode{};             // TaxCode
    LineArray<std::string> SalesUnit{};       // at most 2 characters
    LineArray<Money> Price{};                 // unit price after the per-unit dollar discount, if above 0.01
    LineArray<int16_t> PriceLevel{};          // PriceLevel
    LineArray<Money> Quantity{};              // negative for a returned, traded-in or exchanged item
    LineArray<Money> DollarDiscount{};        // per unit; taken off Price only above 0.01 (PriceBeforeDiscount)
    LineArray<double> PercentDiscount{};      // a fraction: 0.1 is 10 percent
    LineArray<std::string> DescriptionTwo{};  // at most 25 characters
    LineArray<int16_t> LineFlags{};           // LineFlag bits
    LineArray<std::string> SerialNumber{};    // serial number, or a gift certificate's number
    LineArray<int16_t> TypeCode{};            // LineType

    // Clears slot i in every array.
    void clearSlot(int i);
    // Copies slot `from` over slot `to` in every array.
    void copySlot(int from, int to);
    // Swaps two slots across every array.
    void swapSlots(int a, int b);
};

struct TransHeaderRecord {
    int16_t LineCount = 0;     // 0 to 250
    int16_t CurrentLine = 0;   // the highlighted line; 0 none; 251 while a posting step uses the scratch line
    int16_t SalesReturn = 0;   // non-zero (-1 or 1) while the whole transaction is a return
    int16_t VoidMode = 0;      // 0 none, 1 void last, 2 void and restore last, 3 void a past one
    int16_t Stored = 0;        // 1 when the tender window stored the transaction as an open one
    int16_t Recalled = 0;      // 1 when the transaction was recalled from the open transactions
    // The journal index record the transaction was read back from (TFILE 0): a recalled open transaction is
    // as it was recalled while its index record still holds it (see CheckRecalledPlace).
    int32_t RecalledPlace = 0;
    // The recalled transaction's open-transaction row as the recall read it, every field by name: its storing
    // and recording go on only while the row still holds these (see putWO). Empty when the row was not there.
    std::vector<std::pair<std::string, db::Variant>> RecalledRow;
    int16_t FoodStampMode = 0; // 0 none, 1 all qualified, 2 mixed, 3 food-stamp return
    int16_t NontaxableSet = 0; // TaxSet
    int16_t ExemptSet = 0;     // TaxSet
    Money ManualTax1, ManualTax2, ManualTax3;
    int16_t Layaway = 0;       // -1 while the transaction is a layaway
    std::string CommissionId;
    Money TransDollarDiscount;
    float TransPercentDiscount = 0;  // a percentage: 10 is 10 percent; wins over the dollar discount
    std::string RecordTime;
    // The past transaction (six digits) a sales return was taken over from (the recall menu's return); its
    // recording asks the store again whether it was voided meanwhile. Empty for any other transaction.
    std::string ReturnOf;
};

struct TransTotalsRecord {
    Money SaleTotal;
    Money TaxTotal;
    Money Tax1, Tax2, Tax3;
    Money Taxable1, Taxable2, Taxable3;
    Money Exempt1, Exempt2, Exempt3;
    Money DiscountAmount;
    Money ReturnsTotal;
    Money PaymentsTotal;
    // Filled by the sale-recording step, not by the totals.
    Money ServiceSales, RentalSales, GiftCertSales, SpecialCharges;

    Money GrandTotal() const { return SaleTotal + TaxTotal; }
};

struct TenderStateRecord {
    std::array<Money, 12> Amount{};           // by TenderSlot
    std::array<std::string, 12> Names{};      // by TenderSlot
    Money Tendered;
    Money ChangeDue;
    std::array<Money, 13> DrawerTotals{};     // by TenderSlot; 12 cash paid out
    std::array<std::string, 11> Comments{};   // keyboard register: a comment of up to 18 characters a slot
    int16_t GiftCertCount = 0;
    int16_t PrinterFailed = 0;
    std::array<std::string, 12> SummaryText{};
    std::array<std::string, 12> SummaryAmount{};
    int16_t SummaryShown = 0;

    // The amounts and comments of a tender emptied for the next one.
    void clearAmountsAndComments() {
        Amount.fill(Money());
        Comments.fill(std::string());
    }
};

struct FoodStampTotalsRecord {
    Money Returned, Received, Qualified, NonQualified;
    Money Tax1, Tax2, Tax3, TaxTotal;
    Money Taxable1, Taxable2, Taxable3;
    Money NonQualifiedTax;
    Money CoinChange;
};

struct CurrentCustomerRecord {
    std::string CustomerCode;
    int16_t Identified = 0;  // -1 while a customer is identified for the transaction
    std::string FirstName, LastName, Company, Address, City, State, PostalCode, Phone;
    int16_t AutoTaxCode = 0;
    std::string TaxNumber;
    std::string PriceCode;   // "S", or "A" to "E"
    int16_t TaxCode = 0;     // 0 to 8, 9 none
    Money CreditLimit;
    Money Balance;
};

struct CurrentProductRecord {
    std::string ProductCode;
    std::string DescriptionOne;
    std::string SalesUnit;
    int16_t TaxCode = 0;
    Money StandardPrice;
    int16_t PromotionalOR = 0;
    Money PromotionalPrice;
    int16_t CommissionCode = 0;
    std::string Location;
    int16_t KitOrCarryAlong = 0;  // 1 kitted ("K"), -1 carry-along ("C")
    Money QtyA, QtyB, QtyC, QtyD, QtyE;
    Money QtyAPrice, QtyBPrice, QtyCPrice, QtyDPrice, QtyEPrice;
    Money CustomerAPrice, CustomerBPrice, CustomerCPrice, CustomerDPrice, CustomerEPrice;
    Money CurrentCost;
    Money BulkInventoryQty;
};

struct CashierRecord {
    std::string EmployeeId;  // "No Match" after a look-up that found nothing
    std::string Password;
    std::string ReceiptName;
    int16_t Level = 0;
    int16_t OverrideLevel = 0;
};

// The values that modal windows and steps hand back to their callers.
struct DialogExchangeRecord {
    int16_t DialogResult = 0;
    int16_t LookupMode = 0;
    std::string LookupResult;
    std::array<std::string, 5> ProdSelCodes{};
    int16_t PostFailed = 0;            // 1 when a database or posting step failed or was cancelled
    std::string BulkInfoText;
    int16_t KeypadPriceMode = 0;       // 0: the quantity keypad asks for a quantity, else for a price
    Money LookupAmount;                // face value of the gift certificate chosen in the look-up
    int16_t LookupPending = 0;         // 1 while the product list is hidden by its Search
    int16_t Confirmed = 0;             // -1 when a line or transaction window was confirmed
    std::string DialogMessage;
    int16_t LetterCase = 0;            // 0 or 32
    Money ChargeAmount;                // the amount handed to the card entry
    std::string PrintError;            // why the printing that left DialogResult 1 failed ("" when not known)
};

// The touch keys' settings (touchdef.tvy).
struct TouchSettingsRecord {
    int32_t LetterKeyColour = 0xFF8080;
    int32_t FunctionKeyColour = 0xFF00FF;
    int32_t PageZeroKeyColour = 0x8080FF;
    int32_t PageKeyColour = 0x8080FF;
    int16_t DisplayMode = 0;
    int16_t KeyPage = 0;
    int16_t ReturnToPageZero = 0;
    int16_t DisplayCycle = 0;
    int16_t MousePointer = 2;
};

// The customer display's options (Monitor.tvy) that the rest of the register reads; the display window
// keeps its message, colours and intervals for itself. Read again each time the window loads.
struct MonitorSettingsRecord {
    // 1: the display never shows the sale and runs the slide show all the time.
    int16_t SlideShowOnly = 0;
    // 1: the display's title is receipt caption line 1 with the date.
    int16_t TitleFromReceipt = 0;
    // Not 0: the rows of a food-stamp transaction's summary are not handed to the customer display.
    int16_t NoFoodStampTotals = 0;
};

// The receipt logos that the tender window holds (its Picture1 and Picture2), loaded once a run by
// LoadReceiptLogos (register/receipts/printer.h). A picture that could not be loaded stays null.
struct ReceiptLogosRecord {
    bool Loaded = false;
    QImage Picture1;  // the laser receipt's logo, "\images\logo.bmp" under the server root
    QImage Picture2;  // the tape receipt's logo, "\images\poslogo.bmp" under the server root
};

// What the start-up's readers learn for windows that are built later.
struct WindowHintsRecord {
    // The sales window's tax caption and amount are enabled only while a tax is switched on.
    bool TaxLabelsEnabled = true;
};

// The two builds of the register: the touch register (tamber) and the keyboard register (Selvo). Each program
// sets its build once, at start, through SetRegisterBuild.
enum class RegisterBuild : int16_t { Touch, Keyboard };

// The last receipt of each layout group, line by line with CR LF ends.
struct ReceiptTextRecord {
    std::string Printer40, Printer55, Printer80;
};

// A journal entry laid ahead of the database transaction that records it (register/core/journal.h): the
// record is in its block's journal file and noted for this station; the index points at it once the
// store holds the transaction.
struct JournalEntryRecord {
    enum Kind : int16_t { None = 0, Recorded = 1, Stored = 2, Voided = 3 };
    int16_t Kind = None;
    int16_t Block = 0, Sequence = 0;
    int32_t Before = 0;      // the index record when the entry was laid
    int32_t Value = 0;       // what the index record becomes: the record's 1-based position, -1 for a void
    int64_t End = 0;         // the journal file's length with the record laid
    std::string Number;      // the row that shows the commit: the transaction log's number, or the open
                             // transaction's number for a stored one
    std::string Day;         // the day it was laid (ISO): the log row is of that day or a later one
    std::string Failure;     // not empty: nothing could be laid, for this reason
    // A recalled open transaction's storing points the index at its entry inside its database transaction
    // (CheckRecalledPlace); until the commit, the index is pointed back to ClaimedFrom should it fail.
    bool Claimed = false;
    int32_t ClaimedFrom = 0;
};

// A recording or storing of the transaction on screen whose commit met a broken connection to the store's
// server, which then could not say whether it saved it (3720). Until the server says, the transaction keeps
// its number and its journal entry stays noted (start-up reconciliation completes it should the store hold
// it); before it is recorded or stored again the server is asked about that very commit (its doubt), so
// that it is never recorded twice, and one the server saved goes on as it was saved (the transaction put
// back as it was then). The audit events are those the recording would have written.
struct RecordingDoubtRecord {
    suite::WorkInDoubt Work;  // the commit; its `what` is the transaction's journal record as it was saved
    JournalEntryRecord Journal;
    std::vector<int16_t> AuditEvents;
    SaleLineRecord SaleLine;
    TransHeaderRecord TransHeader;
    TransTotalsRecord TransTotals;
    TenderStateRecord TenderState;
    FoodStampTotalsRecord FoodStampTotals;
    CurrentCustomerRecord CurrentCustomer;
    // The transaction left the screen (cleared) while the doubt was open: it is asked about before the next
    // recording or storing all the same, and one the server saved is journalled then; the next transaction
    // takes a number of its own.
    bool Cleared = false;
    bool open() const { return Work.open(); }
};

// A void whose commit the server did not tell about: its journal mark stays noted until the server says,
// and the next void asks about it first, so that a void is never posted twice.
struct VoidDoubtRecord {
    suite::WorkInDoubt Work;  // its `what`: the voided transaction's number
    JournalEntryRecord Mark;
    int16_t AuditEvent = 0;
    bool open() const { return Work.open(); }
};

struct RegisterState : suite::SuiteState {
    RegisterState();

    RegisterBuild Build = RegisterBuild::Touch;

    SaleLineRecord SaleLine;
    TransHeaderRecord TransHeader;
    TransTotalsRecord TransTotals;
    TenderStateRecord TenderState;
    FoodStampTotalsRecord FoodStampTotals;
    CurrentCustomerRecord CurrentCustomer;
    CurrentProductRecord CurrentProduct;
    CashierRecord Cashier;
    DialogExchangeRecord DialogExchange;
    TouchSettingsRecord TouchSettings;
    DbHandlesRecord DbHandles;
    WindowHintsRecord WindowHints;
    MonitorSettingsRecord MonitorSettings;

    dev::Help Help;                     // the program's help file (HelpInit and the help calls)

    int16_t OpenTransactionReceipt = 0; // 1 while an open transaction's receipt is to be composed
    int16_t ReceiptKind = 0;            // 1 receipt, 4 invoice-type, 5 open transaction (set by each layout)
    // The layout (0 tape, 1 tractor-fed, 2 page) in which the last-receipt file was written this run; -1
    // before one was written.
    int16_t LastReceiptLayout = -1;
    ReceiptTextRecord ReceiptText;      // each layout group's last receipt, as one text
    // The last-receipt file's bytes of the receipt composed for the transaction under way and its layout:
    // written (whole) once the transaction is recorded or stored, never before (KeepLastReceipt).
    struct {
        bool pending = false;
        std::vector<std::string> lines;  // as the composition gave them (UTF-8)
        int16_t layout = 0;
    } LastReceiptToKeep;
    // The layout group (40, 55 or 80) whose text (ReceiptText) was composed for the transaction under way, to be
    // filed in the receipt store inside the transaction's recording or storing (putreceipt), so that the row
    // stands or falls with it; 0 when none waits.
    int16_t ReceiptToFile = 0;
    // The statement text that the receipts of the transaction under way end with, read once as its tenders
    // are accepted (SaleStatement), so that every printed copy and the filed receipt end with the same
    // text: the file's resolved name and its lines. An empty name: none read for it (the composition then
    // reads the file itself).
    struct {
        std::string path;
        std::vector<std::string> lines;
    } SaleStatement;
    // The receipt printed for the transaction under way while it is not recorded (a recording that failed
    // after it): the transaction as printed (ReceiptPrintedFingerprint) and the time it showed. An OK again
    // for the transaction unchanged does not print a second receipt. Cleared with the transaction's lines.
    struct {
        std::string what;  // empty: none printed
        std::string time;
    } ReceiptPrinted;
    int16_t ReceiptCopies = 0;          // copies of the next printed receipt (set by the tender window)
    ReceiptLogosRecord ReceiptLogos;
    JournalEntryRecord LaidJournal;     // the transaction's journal entry laid before its recording
    RecordingDoubtRecord RecordingDoubt;  // the last recording of the transaction, if its save is in doubt
    VoidDoubtRecord VoidDoubt;            // the last void, if its save is in doubt
};

// The title of the register's message boxes: "Selvo® Cash Register" in the touch build, "Selvo® POS Cash
// Register" in the keyboard build. The only source of that title.
std::string RegisterTitle(const RegisterState& st);
// The mouse pointer a window puts back after an hourglass: the touch settings' pointer (0 the default
// arrow, 2 the cross) in the touch build, the default pointer (0) in the keyboard build. The only source
// of that pointer.
int16_t RegisterPointer(const RegisterState& st);
// Sets the build and, with it, the title that the suite core's boxes take (SuiteState::ProgramTitle).
void SetRegisterBuild(RegisterState& st, RegisterBuild build);
