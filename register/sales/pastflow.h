// Past transactions from the sales screen: the recall key (F6) and its seven choices, the take-over of a
// journalled transaction (commonpast, checkrecall, restorepast), and the past-receipt menu item. The
// windows these flows open (the recall menu, the past-number window, the open-transaction list, the
// receipt window) are reached through PastWindows, which the sales window implements and tests fake.
//
//   RecallKey(st, screen, windows);          // F6: the recall menu, then its choice
//   ViewPastReceipts(st, screen, windows);   // File "View or Print Past &Receipts"
//
// The last transaction (Numbering.LastBlock/LastSequence, LastSequence -1 none) is what choices 5 and 7
// void; the past one (Numbering.PastBlock/PastSequence) is what commonpast reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "register/core/enums.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

// The windows of the past-transaction flows. Every method must be implemented.
class PastWindows {
public:
    virtual ~PastWindows() = default;
    // The recall menu `Recall`, modal; its choice in DialogExchange.DialogResult (left 0 by the close box).
    virtual void Recall() = 0;
    // The past-number window `TPast`, modal: sets Numbering.PastBlock/PastSequence, or
    // DialogExchange.DialogResult -1 when cancelled.
    virtual void TPast() = 0;
    // The open-transaction list (the look-up list in mode -8): the chosen six-digit number, "" for none.
    virtual std::string OpenTransactionList() = 0;
    // The receipt window for Numbering.PastBlock/PastSequence: -1 when no receipt of it is kept.
    virtual int16_t PastReceipt() = 0;
    // The last receipt printed again (the "Printing...." notice meanwhile).
    virtual void ReprintLast() = 0;
};

// ---- the past-number window's rule ----

// A typed past transaction number: numeric, at most 8 characters, its value cut towards zero from 0 to
// 999999. Below 1000 it is block 0; otherwise block value / 1000 and sequence value % 1000. Nothing
// when the text is refused ("Invalid Transaction Number").
struct PastNumber {
    int16_t block = 0, sequence = 0;
};
std::optional<PastNumber> ParsePastNumber(const std::string& text);

// ---- the recall menu's buttons ----

// Button `button` (0 to 7) of the recall menu pressed: the result the window closes with, or nothing when
// it stays open (buttons 3 and 4 without a last transaction, or a right refused with its box). With lines
// on the screen buttons 0 and 3 to 6 first ask "Current Transaction will be Lost.  Proceed Anyway?";
// anything but Yes is Cancel (-1).
std::optional<int16_t> RecallPress(RegisterState& st, int button);

// ---- the take-over ----

// Takes over Numbering.PastBlock/PastSequence from the journal. The caller has set the operation's flags
// (TransHeader.VoidMode 1, 2 or 3 for a void, TransHeader.SalesReturn -1 for a return; neither for a
// recall). DialogExchange.DialogResult 0: taken over (a void is left in memory for its posting, anything
// else is on the screen); -1: refused or failed, with its box, the number reloaded and the transaction
// cleared.
void commonpast(RegisterState& st, SalesScreen& screen);

// The taken-over transaction's customer and every product still exist; DialogExchange.DialogResult -1
// (with its box) at the first one missing.
void checkrecall(RegisterState& st);

// The transaction in memory drawn on the screen: a grid row for every line, the totals, both boxes.
void restorepast(RegisterState& st, SalesScreen& screen);

// ---- the flows ----

// F6: the recall menu over the greyed keys, then the flow of its choice.
void RecallKey(RegisterState& st, SalesScreen& screen, PastWindows& windows);
// The flow after the recall menu chose `choice`.
void AfterRecall(RegisterState& st, SalesScreen& screen, PastWindows& windows, int16_t choice);
// Recalls the stored open transaction numbered `number` (six digits, block first) under its own number;
// TransHeader.Recalled 1 when taken over.
void RecallOpenTransaction(RegisterState& st, SalesScreen& screen, const std::string& number);
// File "View or Print Past &Receipts": the past number, then its receipt.
void ViewPastReceipts(RegisterState& st, SalesScreen& screen, PastWindows& windows);
