// What the tender window keeps while the cashier tenders, as procedures over the state: the slot amounts
// and their sum with the due or change line, the summary panel's rows, the window's refusal messages,
// the shortcuts' amounts (balance, quick cash, preset cash), the gift-certificate and food-stamp checks,
// and Cancel. The touch register's Tender window and the keyboard register's tender window call them and
// only draw what they return.
//
//   TenderMembers m;                                  // one per window, 0 when it is loaded
//   TenderSums sums = SumTenders(st, slot, amount);   // a box left: its checked amount taken
//   for (const SummaryItem& item : ShowSummary(st, m)) ...   // rows and lines to draw, in order
//   CancelTender(st, screen, m);                      // the Cancel button, after the window hid itself
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/money.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

// A card slot's result kept between OK presses: the ChargeResult of its card window and the amount sent.
struct KeptCard {
    int16_t result = -1;  // -1 none kept; 1 record without authorisation; 2 authorised
    Money amount;
};

// The members of the tender window (0 or empty when it is loaded).
struct TenderMembers {
    int16_t CurrentSlot = 0;      // the row (0 to 9) of the box that has, or last had, the focus
    int16_t CurrentColumn = 0;    // keyboard build: 1 an amount box had the focus last, 2 a comment box
    int16_t Recording = 0;        // 1 while OK runs
    int16_t DialogOpen = 0;       // 1 while a dialog of the window shows: its closing keeps the summary
    int16_t ClearOnCancel = 0;    // 1: Cancel clears the whole transaction
    std::string MessageText;      // the text of the window's last message, or the outcome
    int16_t QuickCashDollars = 0; // the whole dollars the rounded quick-cash button offers
    std::vector<std::string> GiftCertNumbers;  // the certificates tendered, in the order chosen
    std::array<KeptCard, 12> Cards{};          // by TenderSlot: what each card window answered
    // The summary panel.
    int16_t SummaryRows = 0;      // rows in the panel, the index of the next one
    int16_t SummaryLines = 0;     // separator lines in the panel, the index of the next one
    int16_t SummaryBuilt = 0;     // 1 once built for the transaction: the next build appends
    int16_t SummaryTop = 0;       // twips: where the next row or line stands in the summary frame
};

// The amount frame's labels after a sum, as shown.
struct TenderSums {
    bool cleared = false;         // a food-stamp return: every label below is empty
    std::string box;              // the slot's box, in the money format
    std::string tendered;         // Label4
    std::string dueCaption;       // Label10: "Due:" or "Change:"
    std::string due;              // Label11
    std::string giftCaption;      // Label5
    std::string gift;             // Label6
};

// The mask a box's text passes through before it becomes its slot amount.
inline constexpr const char* kTenderBoxMask = "########0.00";

// The slot amounts summed. `slot` (0 to 9) takes `checked`, the amount of its box's text after cleaning
// and the range check; below 0 it becomes 0. Then TenderState.Tendered is the sum of the twelve slots.
// In a food-stamp return nothing is taken and the labels are emptied.
TenderSums SumTenders(RegisterState& st, int slot, Money checked);

// What the customer still owes before any tender: the rest of a mixed food-stamp sale with its tax, or
// the sale's total.
Money AmountDue(const RegisterState& st);

// F2: the amount that makes `slot` settle the balance given the other slots as last summed; none when the
// other slots already pass the amount due.
std::optional<Money> BalanceFor(const RegisterState& st, int slot);

// The rounded quick-cash button's whole dollars for the total T: T rounded up to a dollar when
// 0.01 <= T <= 99, else 0 (no button).
int16_t QuickCashDollars(Money total);

// The preset cash of F11 and F12 for the value of its settings cell: 0 none (nothing happens); 1 to 6 the
// amounts 1, 5, 10, 20, 50, 100; any other value keeps the cash amount (an empty optional with `act`).
struct PresetCash {
    bool act = false;
    std::optional<Money> amount;
};
PresetCash PresetCashFor(int cell);

// ---- the summary panel ----

// A row (caption and amount as shown) or a separator line, and where it stands (twips within the frame:
// a row's Top, or the height of a line).
struct SummaryItem {
    bool line = false;
    std::string caption;
    std::string amount;
    int top = 0;
    int index = 0;  // the row's or the line's index in its array
};

// Builds the panel for the transaction, or appends the tendered and change rows once it is built; nothing
// for a return's built panel. The rows are handed to the customer display while it is on, except in a
// food-stamp transaction when MonitorSettings.NoFoodStampTotals is set. Sets DialogOpen to 0; the change
// row shows ChangeFor, and TenderState.ChangeDue is left to OK.
std::vector<SummaryItem> ShowSummary(RegisterState& st, TenderMembers& m);
// The panel emptied: counts back to 0, the customer display back to the sale lines.
void ClearSummary(RegisterState& st, TenderMembers& m);

// ---- messages ----

// The window's refusals 1 to 4 shown in their box (MessageText keeps the text); other numbers show none.
void TenderMessage(RegisterState& st, TenderMembers& m, int n);

// ---- gift certificates and food stamps ----

// F9 after the chooser left DialogExchange.LookupResult and LookupAmount: false when nothing was chosen,
// or the certificate was already chosen (its box shown); otherwise it is added to the numbers and its
// amount to the gift-certificate slot.
bool TakeGiftCertificate(RegisterState& st, TenderMembers& m);

// What F10 may open, after its own checks (their messages shown).
enum class FoodStampStep { Nothing, Foodstamp, FSReturn };
// With food stamps in use: a transaction discount or manual tax refuses; a sale needs a food-stamp line
// and no negative quantity; a return only food-stamp lines. When a window may open the summary is
// cleared, FoodStampMode and DialogOpen are 0.
FoodStampStep FoodStampChecks(RegisterState& st, TenderMembers& m);

// ---- Cancel ----

// The Cancel button after the window hid its panel and itself: food-stamp mode, dialog flag and gift
// certificates back to 0, the summary cleared, the pole display cleared, the number given back unless
// the transaction was recalled, the cancel written to the audit log unless a posting failed, and the
// whole transaction cleared when ClearOnCancel is set. A register that must stop throws RegisterStop.
void CancelTender(RegisterState& st, SalesScreen& screen, TenderMembers& m);

// ---- OK ----

// The checks of OK before anything leaves the register: a return's amount, a large tender (asked), the
// in-house credit's customer and limit, a short tender; each refusal shows its box. True when they pass.
bool RecordingChecks(RegisterState& st, TenderMembers& m);

// The slots offered to the card window, in order, by settings cell 47 (in-house credit never).
std::vector<int> CardSlots(const RegisterState& st);
// A slot's name as its box is captioned, without the colon.
std::string CardSlotName(const RegisterState& st, int slot);
// True when a kept result lets the slot go unsent: authorised (or recorded without authorisation) for
// the amount the slot holds now.
bool CardAlreadyTaken(const RegisterState& st, const TenderMembers& m, int slot);
// Drops the kept results whose slot amount changed (every one with `all`). Dropping an authorised
// result tells the cashier to void it in the card program, since the next OK charges the card again.
void DropCardResults(RegisterState& st, TenderMembers& m, bool all);
// The kept results forgotten without a word: the transaction was recorded with them.
void ForgetCardResults(TenderMembers& m);

// The change the customer is given, worked out from the tenders as last summed: the coins of an all
// food-stamp sale, what the tenders pass the amount due by in a sale, none in a return or a food-stamp
// return. OK keeps it in TenderState.ChangeDue once the tenders are final.
Money ChangeFor(const RegisterState& st);
// Cash changes hands: cash tendered or change given.
bool CashChangesHands(const RegisterState& st);
// In-house credit switches on the invoice option of each printer type whose automatic-invoice cell is
// set (in memory only).
void SetAutoInvoice(RegisterState& st);

// The texts of the recording's outcome.
inline constexpr const char* kRecordedText = "Transaction Recorded";
inline constexpr const char* kStoredText = "Transaction Stored";
std::string NotRecordedText();
