// The receipt layouts as tables: where each item of a receipt stands, how wide its rules and fields are,
// and what it says, for the tape (Print40, File40), the tractor-fed receipt (Print55, File55) and the
// laser receipt (Print80, File80). The one composer (ComposeTapeReceipt, tapereceipt.h) walks a layout's
// table; everything that differs between two layouts is a field here, so that a difference shows as
// two rows of one table and never as a branch in the composer.
//
// A layout is three tables: its group of settings cells (CellGroup), its columns (ReceiptColumns: the
// tape's 40 columns or the 80 of the tractor-fed and laser receipts), and its own wording and shape
// (TapeLayout).
#pragma once

#include <climits>

#include "common/enums.h"

// A column or a width on a receipt line, counted from 1. On the tape the paper's extra width (2 columns
// at 42, 6 at 46) is added where `widens`: the right-hand amounts and the rules that span the line.
struct Span {
    int n = 0;
    bool widens = false;
};

// The settings cells of a layout's group: the same switch for the tape, the tractor-fed and the laser
// receipt.
struct CellGroup {
    int invoiceDefault, taxNumber, format, nameAddress, customerCode, phone, salesperson, taxMark, foodStampMark,
        rentalPrefix, priceMethod, onAccount, signOrders, signCards, signInHouse, listVsYour, rentalSignature, dueDate,
        statementFile;
};

inline constexpr CellGroup kTapeCells{
    .invoiceDefault = SysDefCell::TapeInvoiceDefault, .taxNumber = SysDefCell::TapeTaxNumber,
    .format = SysDefCell::TapeFormat, .nameAddress = SysDefCell::TapeNameAddress,
    .customerCode = SysDefCell::TapeCustomerCode, .phone = SysDefCell::TapePhone,
    .salesperson = SysDefCell::TapeSalesperson, .taxMark = SysDefCell::TapeTaxMark,
    .foodStampMark = SysDefCell::TapeFoodStampMark, .rentalPrefix = SysDefCell::TapeRentalPrefix,
    .priceMethod = SysDefCell::TapePriceMethod, .onAccount = SysDefCell::TapeOnAccount,
    .signOrders = SysDefCell::TapeSignOrders, .signCards = SysDefCell::TapeSignCards,
    .signInHouse = SysDefCell::TapeSignInHouse, .listVsYour = SysDefCell::TapeListVsYour,
    .rentalSignature = SysDefCell::TapeRentalSignature, .dueDate = SysDefCell::TapeDueDate,
    .statementFile = SysDefCell::TapeStatementFile};
inline constexpr CellGroup kTractorCells{
    .invoiceDefault = SysDefCell::TractorInvoiceDefault, .taxNumber = SysDefCell::TractorTaxNumber,
    .format = SysDefCell::TractorFormat, .nameAddress = SysDefCell::TractorNameAddress,
    .customerCode = SysDefCell::TractorCustomerCode, .phone = SysDefCell::TractorPhone,
    .salesperson = SysDefCell::TractorSalesperson, .taxMark = SysDefCell::TractorTaxMark,
    .foodStampMark = SysDefCell::TractorFoodStampMark, .rentalPrefix = SysDefCell::TractorRentalPrefix,
    .priceMethod = SysDefCell::TractorPriceMethod, .onAccount = SysDefCell::TractorOnAccount,
    .signOrders = SysDefCell::TractorSignOrders, .signCards = SysDefCell::TractorSignCards,
    .signInHouse = SysDefCell::TractorSignInHouse, .listVsYour = SysDefCell::TractorListVsYour,
    .rentalSignature = SysDefCell::TractorRentalSignature, .dueDate = SysDefCell::TractorDueDate,
    .statementFile = SysDefCell::TractorStatementFile};
inline constexpr CellGroup kLaserCells{
    .invoiceDefault = SysDefCell::LaserInvoiceDefault, .taxNumber = SysDefCell::LaserTaxNumber,
    .format = SysDefCell::LaserFormat, .nameAddress = SysDefCell::LaserNameAddress,
    .customerCode = SysDefCell::LaserCustomerCode, .phone = SysDefCell::LaserPhone,
    .salesperson = SysDefCell::LaserSalesperson, .taxMark = SysDefCell::LaserTaxMark,
    .foodStampMark = SysDefCell::LaserFoodStampMark, .rentalPrefix = SysDefCell::LaserRentalPrefix,
    .priceMethod = SysDefCell::LaserPriceMethod, .onAccount = SysDefCell::LaserOnAccount,
    .signOrders = SysDefCell::LaserSignOrders, .signCards = SysDefCell::LaserSignCards,
    .signInHouse = SysDefCell::LaserSignInHouse, .listVsYour = SysDefCell::LaserListVsYour,
    .rentalSignature = SysDefCell::LaserRentalSignature, .dueDate = SysDefCell::LaserDueDate,
    .statementFile = SysDefCell::LaserStatementFile};

// The columns of a line width: where the items stand (their first column) and how wide the rules are.
struct ReceiptColumns {
    int listFormat;  // the first of the two list-price formats (the other follows it)
    // The formats that end in the savings summary.
    struct Formats {
        int first, last;
        constexpr bool has(int format) const { return format >= first && format <= last; }
    } summaryFormats;
    int salesReturn;  // "******** SALES RETURN ********"
    int openCaptionWidth;  // caption 7 of an open transaction is centred on it
    Span time;  // "TIME: " on the date line
    int customer;  // the customer's name and address lines
    // An item line: the 80-column line has one shape in every format; the tape has formats A to H, its
    // quantity line ("@" before the price), its short line (the mark at shortMark) and its list-price
    // line (the mark at listMark, the list amount at list). 0: no such column in the layout.
    struct ItemLine {
        int code, description, quantity, unit, at, price, mark, shortMark, listMark, list;
        Span amount;
    } item;
    // Kit components under their kit line.
    int componentQuantity, componentDescription;
    // Notes under an item: the serial number, then the layaway and price-method notes, and the
    // discount's percentage.
    int serialNote, itemNote, discountPercent;
    // The totals and tenders: their captions end at one column, the 10-character totals and the
    // 9-character tender amounts stand right of it.
    int captionEnd;
    Span total, amount;
    int percentDiscount, discount;  // the transaction discount's caption, with and without a percentage
    // The savings summary.
    int summaryStars, summaryTitle, summaryLabel, summaryAmount;
    Span summaryWidth;
    // The signature and rental blocks.
    int signature, signatureX, dueDate;
    Span signatureRule;
    int statementWidth;  // the width in the statement file's name (Rcpt40A.txt, Rcpt80A.txt)
};

// The tape's 40 columns (42 or 46 with the wider paper).
inline constexpr ReceiptColumns kTapeColumns{
    .listFormat = 6,
    .summaryFormats = {6, 7},
    .salesReturn = 9,
    .openCaptionWidth = 42,
    .time = {24, true},
    .customer = 5,
    .item = {.code = 1, .description = 1, .quantity = 1, .unit = 11, .at = 14, .price = 15, .mark = 26,
             .shortMark = 28, .listMark = 19, .list = 21, .amount = {32, true}},
    .componentQuantity = 1,
    .componentDescription = 11,
    .serialNote = 2,
    .itemNote = 4,
    .discountPercent = 23,
    .captionEnd = 30,
    .total = {31, true},
    .amount = {32, true},
    .percentDiscount = 4,
    .discount = 11,
    .summaryStars = 1,
    .summaryTitle = 11,
    .summaryLabel = 6,
    .summaryAmount = 26,
    .summaryWidth = {40, true},
    .signature = 1,
    .signatureX = 3,
    .dueDate = 10,
    .signatureRule = {40, true},
    .statementWidth = 40};

// The 80 columns of the tractor-fed and laser receipts: one line per item, the totals 37 columns right.
inline constexpr ReceiptColumns kPageColumns{
    .listFormat = 2,
    .summaryFormats = {2, INT_MAX},  // every format above 1
    .salesReturn = 25,
    .openCaptionWidth = 80,
    .time = {61},
    .customer = 5,
    .item = {.code = 1, .description = 17, .quantity = 47, .unit = 57, .at = 0, .price = 60, .mark = 78,
             .shortMark = 0, .listMark = 0, .list = 0, .amount = {69}},
    .componentQuantity = 47,
    .componentDescription = 17,
    .serialNote = 17,
    .itemNote = 17,
    .discountPercent = 42,
    .captionEnd = 67,
    .total = {68},
    .amount = {69},
    .percentDiscount = 17,
    .discount = 17,
    .summaryStars = 20,
    .summaryTitle = 30,
    .summaryLabel = 25,
    .summaryAmount = 46,
    .summaryWidth = {41},
    .signature = 21,
    .signatureX = 23,
    .dueDate = 30,
    .signatureRule = {40},
    .statementWidth = 80};

// How a layout writes captions 1 to 4 at the top.
enum class HeadingCaptions {
    None,             // not written: the printer's own heading stands in their place
    SkipEmpty,        // the captions that are set
    BlankForEmpty,    // the captions that are set, then a blank line for each empty one
    SpaceForEmpty,    // all four, an empty one made " " in memory
};

// How a layout writes the customer and the transaction before the items.
enum class HeadBlock {
    Lines,       // the customer's lines, then the number and cashier, the date and time
    TwoColumns,  // the customer's address on the left, the transaction's data on the right
};

// A layout: its cells and columns, and its own shape and wording.
struct TapeLayout {
    CellGroup cells;
    ReceiptColumns columns;

    // ---- the heading ----
    int blanksBeforeHeading;
    HeadingCaptions captions;
    Span headingWidth;  // the captions are centred on it
    int blanksAfterHeading;
    // A pending OpenTransactionReceipt is consumed and the receipt is an open transaction's (kind 5).
    bool openTransactions;
    // Cell 150 widens the line to 42 columns (46 with driver row 2 and cell 154).
    bool widerPaper;
    // The 46-column line needs cell 151 on too.
    bool wideLineNeedsStandardHeading;
    // Every blank line is " " (else the driver's: two blanks with driver row 3, else empty).
    bool spaceBlanks;

    // ---- the customer and transaction ----
    HeadBlock head;
    int cashierColumn;  // the cashier's column on the number line; 0: nine blanks after the number
    bool invoiceHidesTime;  // an invoice's date line (or block) has no time
    // With driver row 4 the blank line after the date and time line holds two blanks.
    bool starSp212DateBlank;
    // The invoice lines (captions 5 and 6) and the column heads between two rules, for every format; a
    // tape has none, only its list-price formats' heads after a blank line.
    bool columnHeads;
    // The column heads' rules in box characters when the tractor's line-format cell is 1.
    bool boxRules;
    // The lines carry the laser page's marks (ReceiptLine) for Print80.
    bool pageMarks;
    // Every line of the body counts (the tractor form's line step), from the first item line on.
    bool countBody;

    // ---- the items ----
    bool oneLineItems;  // one line per item, in every format (else the tape's formats A to H)
    bool taxMarkSymbols;  // tax mark 2 is the marks ª and « (else every mark on is N, E, T)
    const char* rentalPrefix;
    const char* serialLabel;
    const char* layawayNote;
    const char* itemNote;  // "<itemNote> Discounted", "… Sale Priced **", "… Quantity Priced **"
    const char* discountNoteEnd;  // after the discount's percentage

    // ---- the totals and the rest ----
    const char* discountCaption;
    int blanksBeforeSignature;
    bool blankBetweenRules;  // the signature block has a blank line between its two rules
    // The rental blocks and the statement file end in a blank line.
    bool blockClosingBlanks;
    int statementCut;  // statement lines cut to this many columns, an empty one the blank line; 0: as is
    Span footerWidth;  // captions 8 and 9 are centred on it
    // The receipt ends in an uncounted blank line; the tractor-fed form's end is its sink's instead.
    bool closingBlank;
};

// File40: the last-receipt file of the tape.
inline constexpr TapeLayout kFiledTape{
    .cells = kTapeCells, .columns = kTapeColumns, .blanksBeforeHeading = 1,
    .captions = HeadingCaptions::BlankForEmpty, .headingWidth = {39, true}, .blanksAfterHeading = 1,
    .openTransactions = true, .widerPaper = true, .wideLineNeedsStandardHeading = true, .spaceBlanks = false,
    .head = HeadBlock::Lines, .cashierColumn = 0, .invoiceHidesTime = false, .starSp212DateBlank = false,
    .columnHeads = false, .boxRules = false, .pageMarks = false, .countBody = false, .oneLineItems = false,
    .taxMarkSymbols = true, .rentalPrefix = "RENTAL-", .serialLabel = "Serial Number: ",
    .layawayNote = "** Item placed on layaway **", .itemNote = "** Item", .discountNoteEnd = " **",
    .discountCaption = "TRANSACTION DISCOUNT", .blanksBeforeSignature = 1, .blankBetweenRules = true,
    .blockClosingBlanks = true, .statementCut = 0, .footerWidth = {42}, .closingBlank = true};

// Print40: the tape on the receipt printer, under the printer's own heading.
inline constexpr TapeLayout kPrintedTape{
    .cells = kTapeCells, .columns = kTapeColumns, .blanksBeforeHeading = 0, .captions = HeadingCaptions::None,
    .headingWidth = {39, true}, .blanksAfterHeading = 0, .openTransactions = false, .widerPaper = true,
    .wideLineNeedsStandardHeading = false, .spaceBlanks = false, .head = HeadBlock::Lines, .cashierColumn = 0,
    .invoiceHidesTime = false, .starSp212DateBlank = true, .columnHeads = false, .boxRules = false,
    .pageMarks = false, .countBody = false, .oneLineItems = false, .taxMarkSymbols = true, .rentalPrefix = "RENTAL-",
    .serialLabel = "Serial No. ", .layawayNote = "**Item placed on layaway**", .itemNote = "** Item",
    .discountNoteEnd = " **", .discountCaption = "TRANSACTION DISCOUNT", .blanksBeforeSignature = 1,
    .blankBetweenRules = false, .blockClosingBlanks = true, .statementCut = 0, .footerWidth = {40, true},
    .closingBlank = true};

// File55: the tractor-fed receipt's text, the body counted on the form.
inline constexpr TapeLayout kFiledTractor{
    .cells = kTractorCells, .columns = kPageColumns, .blanksBeforeHeading = 1, .captions = HeadingCaptions::SkipEmpty,
    .headingWidth = {80}, .blanksAfterHeading = 1, .openTransactions = true, .widerPaper = false,
    .wideLineNeedsStandardHeading = true, .spaceBlanks = true, .head = HeadBlock::Lines, .cashierColumn = 61,
    .invoiceHidesTime = true, .starSp212DateBlank = false, .columnHeads = true, .boxRules = true, .pageMarks = false,
    .countBody = true, .oneLineItems = true, .taxMarkSymbols = false, .rentalPrefix = "RENT-",
    .serialLabel = "Serial No. ", .layawayNote = "**Above Item placed on layaway**", .itemNote = "** Above Item",
    .discountNoteEnd = " **", .discountCaption = "TRANSACTION DISCOUNT ", .blanksBeforeSignature = 1,
    .blankBetweenRules = true, .blockClosingBlanks = false, .statementCut = 79, .footerWidth = {80},
    .closingBlank = false};

// Print55: the tractor-fed receipt on continuous paper.
inline constexpr TapeLayout kPrintedTractor{
    .cells = kTractorCells, .columns = kPageColumns, .blanksBeforeHeading = 1, .captions = HeadingCaptions::SkipEmpty,
    .headingWidth = {80}, .blanksAfterHeading = 1, .openTransactions = false, .widerPaper = false,
    .wideLineNeedsStandardHeading = true, .spaceBlanks = true, .head = HeadBlock::Lines, .cashierColumn = 61,
    .invoiceHidesTime = true, .starSp212DateBlank = false, .columnHeads = true, .boxRules = true, .pageMarks = false,
    .countBody = true, .oneLineItems = true, .taxMarkSymbols = false, .rentalPrefix = "RENT-",
    .serialLabel = "Serial Number: ", .layawayNote = "**Above Item placed on layaway**", .itemNote = "** Above Item",
    .discountNoteEnd = "**", .discountCaption = "TRANSACTION DISCOUNT ", .blanksBeforeSignature = 1,
    .blankBetweenRules = true, .blockClosingBlanks = false, .statementCut = 79, .footerWidth = {80},
    .closingBlank = false};

// File80: the laser receipt's text, its heading written out.
inline constexpr TapeLayout kFiledLaser{
    .cells = kLaserCells, .columns = kPageColumns, .blanksBeforeHeading = 0,
    .captions = HeadingCaptions::SpaceForEmpty, .headingWidth = {80}, .blanksAfterHeading = 4,
    .openTransactions = true, .widerPaper = false, .wideLineNeedsStandardHeading = true, .spaceBlanks = true,
    .head = HeadBlock::TwoColumns, .cashierColumn = 0, .invoiceHidesTime = true, .starSp212DateBlank = false,
    .columnHeads = true, .boxRules = false, .pageMarks = true, .countBody = false, .oneLineItems = true,
    .taxMarkSymbols = false, .rentalPrefix = "RENT-", .serialLabel = "Serial Number: ",
    .layawayNote = "**Above Item placed on layaway**", .itemNote = "** Above Item", .discountNoteEnd = " **",
    .discountCaption = "TRANSACTION DISCOUNT ", .blanksBeforeSignature = 2, .blankBetweenRules = true,
    .blockClosingBlanks = false, .statementCut = 79, .footerWidth = {80}, .closingBlank = true};

// Print80: the laser receipt's lines; PrintHeading prints the heading in the captions' place.
inline constexpr TapeLayout kPrintedLaser{
    .cells = kLaserCells, .columns = kPageColumns, .blanksBeforeHeading = 0, .captions = HeadingCaptions::None,
    .headingWidth = {80}, .blanksAfterHeading = 4, .openTransactions = false, .widerPaper = false,
    .wideLineNeedsStandardHeading = true, .spaceBlanks = true, .head = HeadBlock::TwoColumns, .cashierColumn = 0,
    .invoiceHidesTime = true, .starSp212DateBlank = false, .columnHeads = true, .boxRules = false, .pageMarks = true,
    .countBody = false, .oneLineItems = true, .taxMarkSymbols = false, .rentalPrefix = "RENT-",
    .serialLabel = "Serial Number: ", .layawayNote = "**Above Item placed on layaway**", .itemNote = "** Above Item",
    .discountNoteEnd = " **", .discountCaption = "TRANSACTION DISCOUNT ", .blanksBeforeSignature = 2,
    .blankBetweenRules = true, .blockClosingBlanks = false, .statementCut = 79, .footerWidth = {80},
    .closingBlank = true};
