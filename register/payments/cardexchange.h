// The card program exchange without its window: the card-number rules, the request and answer records
// and line, the address-verification texts, the swipe reader and the charge slip's lines. The card
// entry window (cardwindow.h) fills the boxes, runs the wait and shows the boxes; everything it writes
// and reads is made and judged here.
//
// Card data at rest: the full number, expiry and track data go only into the request file the card
// program reads; the data folder's copy of the request and the slip carry the last four digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/money.h"
#include "register/core/state.h"

// The four-character issuer code of a card number ("Visa", "MC  ", "AMEX", "Disc", "CBLN", "DCCB",
// "JAL ", "JCB ", "UnKn"), by its leading characters compared as text.
std::string CardIssuer(std::string_view number);
// The mod-10 check digit test: blanks are skipped, a leading "F" is dropped, any other non-digit but the
// last character fails; one character or none passes when it is "0", a non-digit or nothing.
bool CardNumberValid(std::string_view number);

// Settings cell 41: the card program of the station.
namespace ChargeMode {
inline constexpr int None = 0;
inline constexpr int PcCharge = 1;    // fixed record: .INP / .OUT
inline constexpr int XCharge = 2;     // one line: .REQ / .ANS
inline constexpr int MultiCharge = 3; // one line in the card folder's action\ folder
}  // namespace ChargeMode

// The 256-byte request record, field by field (texts as set; the record cuts or pads them).
struct ChargeRequestRecord {
    std::string ProcessorCode;      // 4
    std::string MerchantNumber;     // 32
    std::string CardNumber;         // 20
    std::string ExpiryDate;         // 4, MMYY
    std::string ConstantCode;       // 2
    std::string SwipeFlag = "0";    // 1
    std::string Amount;             // 9, "######.00"
    std::string Reserved1;          // 8
    std::string TrackData;          // 80: track 2 and a NUL after a swipe
    std::string ZipCode;            // 9
    std::string Address;            // 20
    std::string TransactionNumber;  // 9
    std::string CardMember;         // 20
    std::string Reserved2;          // 15
    std::string Reserved3;          // 9
    std::string Reserved4;          // 14
};
inline constexpr int kChargeRequestLength = 256;
inline constexpr int kChargeAnswerLength = 128;

// Every field blank, the swipe flag "0".
void ClearChargeRequest(ChargeRequestRecord& r);
// The record as its 256 bytes on disk (Windows-1252, each field cut or padded with blanks).
std::string ChargeRequestBytes(const ChargeRequestRecord& r);
// The record as the data folder's copy keeps it: the card number's last four characters, no expiry,
// no track data.
ChargeRequestRecord MaskedChargeRequest(const ChargeRequestRecord& r);

// The 128-byte answer record of the fixed-record exchange.
struct ChargeAnswerRecord {
    std::string Result;             // 21
    std::string Authorization;      // 16
    std::string Reference;          // 16
    std::string AvsCode;            // 2
    std::string Spare1;             // 4
    std::string TransactionNumber;  // 10
    std::string SequenceNumber;     // 10
    std::string Spare2;             // 49
};
// The fields of the first 128 bytes (blanks for what is missing).
ChargeAnswerRecord ChargeAnswerFromBytes(std::string_view bytes);

// The amount as the request carries it: "######.00" (".50", "1250.00").
std::string ChargeAmountText(Money amount);
// The request's amount field holds 9 characters: a longer text would be cut and the wrong amount charged.
bool ChargeAmountFits(Money amount);
// The amount typed into the amount box, once: CleanMoneyText, then its value (0 when none).
Money TypedChargeAmount(std::string text);

// The items of the one-line request, in order ("C1", the cashier, the transaction number, the number,
// YYMM with the swiped text for a swiped card, the amount, zip code, address).
std::vector<std::string> ChargeRequestLineItems(const RegisterState& st, const ChargeRequestRecord& r,
                                                const std::string& swipeText);

// A judged answer line: its first item as read.
struct ChargeLineAnswer {
    bool approved = false;
    std::string approvalCode;  // characters 2 to 7
    std::string extra;         // approved: characters 8 on; declined: characters 2 on (the reason)
};
ChargeLineAnswer JudgeChargeAnswerLine(const std::string& item);
// The answer file's first item as Input # reads it (blank lines passed, Windows-1252), "" when it holds
// none. The register reads no more of an answer file than kChargeAnswerLineBound bytes.
std::string ChargeAnswerLineItem(std::string_view bytes);
inline constexpr int64_t kChargeAnswerLineBound = 4096;

// The text of an address-verification letter ("Address + 5 Zip Match" ...; empty for R, E and others).
std::string AvsMeaning(std::string_view code);

// What a swipe gives: the parts of track 1 and the track-2 text.
struct SwipeData {
    std::string CardNumber;  // from position 3 up to the first "^"
    std::string CardMember;  // between the two "^", at most 20 characters
    std::string ExpiryDate;  // MMYY, turned from the card's YYMM
    std::string TrackData;   // track 2 without sentinels, then a NUL
};
// Reads a swiped text; nothing when it lacks the two "?" or the two "^" where they must be.
std::optional<SwipeData> ReadSwipe(std::string_view text);

// The card folder of the exchange files: for MultiCharge with "action\" appended unless it ends so.
// Changes ChargeSettings.ProgramFolder in memory.
void PlaceMultiChargeFolder(RegisterState& st);
// The folder the exchange files go into: the card folder, for MultiCharge with its "action\" (whether or
// not PlaceMultiChargeFolder has run).
std::string CardExchangeFolder(const RegisterState& st);
// Removes what an exchange of this station may have left in the card folder: the request it wrote (the
// fixed record's .INP, or a one-line .REQ named after the station) and answers that came too late to be
// read (.OUT, .ANS), each as a name, never opened (cardfolder.h). Run at start-up, for a crash during the
// wait, and when the card window opens. Errors ignored; other stations' files are left alone, and a card
// folder that is refused (CardFolderRefusal) is not touched.
void SweepCardExchangeFiles(const RegisterState& st);
// The marker checks of the card program named by cell 41 on the folder as it stands: "PC-Charge is not
// running." or "MultiCharge is not running." (beep, information icon, "Warning!"); errors ignored.
void WarnCardProgramNotRunning(RegisterState& st);

// One line of the charge slip: blank, or text at a column (1 is the left edge) with an optional second
// text from a later column. `oneBlank` marks the line of one blank that follows the slip headings.
struct SlipLine {
    bool blank = false;
    int column = 1;
    std::string text;
    int column2 = 0;
    std::string text2;
};
// What the slip shows beyond the state.
struct SlipEntry {
    std::string cardNumber, issuer, member;
    Money amount;
    ChargeAnswerRecord answer;  // fixed-record exchange
    std::string approvalCode;   // one-line exchange
};
// Rows 1 to 28 of the slip.
std::vector<SlipLine> ChargeSlipLines(const RegisterState& st, const SlipEntry& entry);
// Writes the slip to the station's Tempslip.tvy (a blank line as two blanks when cell 73 is 3). Errors
// pass to the caller.
void WriteSlipFile(const RegisterState& st, const std::vector<SlipLine>& lines);
