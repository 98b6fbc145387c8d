/*
 * Works out the sums, summary rows and checks by which an open transaction is settled, working on
 * RegisterState and TenderMembers and handing back values to be drawn. SumTenders stores one
 * slot's amount and works out Tendered again; BalanceFor, ChangeFor and RecordingChecks read that
 * total, so it must be current before they run. FoodStampMode chooses the formula for the amount
 * due, the change and the summary. The summary grows over several ShowSummary calls, its position
 * kept in TenderMembers until ClearSummary resets it. The card functions compare each kept card
 * result with the slot's present amount, so a changed amount makes the result stale.
 */
#include "register/tender/tendersums.h"

#include "common/enums.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/enums.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/receipts/pole.h"
#include "register/tender/translog.h"

namespace {

std::string Shown(const RegisterState& st, Money amount) { return rt::Format(amount, st.Station.MoneyFormat); }

// SaleTotal is already net of the transaction discount: ShowSummary adds DiscountAmount back to it
// to get the first subtotal.
Money SaleDue(const RegisterState& st) { return st.TransTotals.SaleTotal + st.TransTotals.TaxTotal; }

// The summary rows and lines of one build, placed as they go.
class PanelBuilder {
public:
    // The row count, line count and next position live in `m`, not here, so a second builder
    // carries on below what an earlier one placed.
    PanelBuilder(RegisterState& st, TenderMembers& m) : st_(st), m_(m) {}

    // `money` asks for the station's money format, which the NoDollarSigns setting overrides;
    // otherwise the row takes the plain mask of the amount boxes.
    void row(const std::string& caption, Money amount, bool money) {
        const int k = m_.SummaryRows;
        const bool moneyFormat = money && st_.Settings.cell(SysDefCell::NoDollarSigns) == 0;
        SummaryItem item;
        item.caption = caption;
        item.amount = moneyFormat ? Shown(st_, amount) : rt::Format(amount, kTenderBoxMask);
        item.top = m_.SummaryTop;
        item.index = k;
        // Rows are 250 apart: after a fresh start the first stands at 460 and the second at 710.
        m_.SummaryTop = static_cast<int16_t>(m_.SummaryTop + 250);
        handOver(item);
        items_.push_back(item);
        m_.SummaryRows = static_cast<int16_t>(k + 1);
    }
    // A line takes 100 above it and 200 below. After a row at 460 the next position is 710, so the
    // line stands at 810 and the following row at 1010.
    void line() {
        const int k = m_.SummaryLines;
        m_.SummaryTop = static_cast<int16_t>(m_.SummaryTop + 100);
        SummaryItem item;
        item.line = true;
        item.top = m_.SummaryTop;
        item.index = k;
        items_.push_back(item);
        m_.SummaryTop = static_cast<int16_t>(m_.SummaryTop + 200);
        m_.SummaryLines = static_cast<int16_t>(k + 1);
    }
    // One row for each tax in use, named after it, with its amount less `less`.
    void taxes(const std::array<Money, 3>& less) {
        const auto& t = st_.TaxTable;
        const int16_t on[3] = {t.On1, t.On2, t.On3};
        const std::string* names[3] = {&t.Name1, &t.Name2, &t.Name3};
        const Money amounts[3] = {st_.TransTotals.Tax1, st_.TransTotals.Tax2, st_.TransTotals.Tax3};
        // A tax that is switched off takes no row, whatever its amount. Food stamp mode 2 passes
        // the tax on the stamp items as `less`; an ordinary sale passes zeros and shows the full
        // taxes.
        for (int i = 0; i < 3; ++i)
            if (on[i] != 0) row(*names[i] + ":", amounts[i] - less[static_cast<size_t>(i)], false);
    }
    // Moves the list out, so it is called once, after the last row.
    std::vector<SummaryItem> items() { return std::move(items_); }

private:
    void handOver(const SummaryItem& item) {
        // Food stamp rows stay off the customer display when NoFoodStampTotals is set; ordinary
        // rows are not affected by that setting.
        if (st_.TransHeader.FoodStampMode != 0 && st_.MonitorSettings.NoFoodStampTotals != 0) return;
        if (st_.Station.CustomerDisplayOn != 1) return;
        // At most twelve rows reach the customer display.
        if (item.index < 0 || item.index >= static_cast<int>(st_.TenderState.SummaryText.size())) return;
        const auto k = static_cast<size_t>(item.index);
        st_.TenderState.SummaryText[k] = item.caption;
        st_.TenderState.SummaryAmount[k] = item.amount;
        // Holds the index of the last row handed over, not a count: after five rows it is 4.
        st_.TenderState.SummaryShown = static_cast<int16_t>(item.index);
    }

    RegisterState& st_;
    TenderMembers& m_;
    std::vector<SummaryItem> items_;
};

}  // namespace

// In mode 2 the stamp items and their tax are left out. With 10.00 of nonqualified items, 1.20 of
// tax and 0.40 of that on stamp items, 10.80 is due.
Money AmountDue(const RegisterState& st) {
    if (st.TransHeader.FoodStampMode == 2)
        return st.FoodStampTotals.NonQualified + st.TransTotals.TaxTotal - st.FoodStampTotals.TaxTotal;
    return SaleDue(st);
}

// A slot outside 0 to 9 stores nothing and just refreshes the sums from the amounts already held.
TenderSums SumTenders(RegisterState& st, int slot, Money checked) {
    TenderSums out;
    // A food stamp return has no tendered total to show: the stored amounts and Tendered stay as
    // they are and the caller gets `cleared`.
    if (st.TransHeader.FoodStampMode == 3) {
        out.cleared = true;
        return out;
    }
    auto& amounts = st.TenderState.Amount;
    if (slot >= 0 && slot < 10) {
        // A negative entry counts as zero, in the stored amount as well as in the text for the
        // box.
        if (checked.isNegative()) checked = Money();
        amounts[static_cast<size_t>(slot)] = checked;
        out.box = Shown(st, checked);
    }
    // Summed afresh from all slots rather than adjusted by the difference, so correcting a box
    // cannot count its old amount as well.
    Money sum;
    for (const Money& a : amounts) sum += a;
    st.TenderState.Tendered = sum;
    out.tendered = Shown(st, sum);

    Money balance;
    // Mode 1 shows a zero balance here; its change comes from CoinChange, through ChangeFor.
    if (st.TransHeader.FoodStampMode == 1) {
        balance = Money();
    } else {
        balance = AmountDue(st) - sum;
    }
    // With 18.25 due and 20.00 tendered the balance is -1.75, shown as "Change:" 1.75. An exact
    // tender leaves zero and reads "Due:".
    if (balance.isNegative()) {
        out.dueCaption = "Change:";
        out.due = Shown(st, -balance);
    } else {
        out.dueCaption = "Due:";
        out.due = Shown(st, balance);
    }

    const Money gift = amounts[TenderSlot::GiftCertificate];
    const Money stamps = amounts[TenderSlot::FoodStamps];
    const Money zero;
    // The two amounts share one caption and one figure, added together when both are above zero.
    // With neither, the caption and figure keep their initial values.
    if (gift > zero && stamps > zero) {
        out.giftCaption = "Gift/Food Stamp:";
        out.gift = Shown(st, gift + stamps);
    } else if (gift > zero) {
        out.giftCaption = "Gift Certificate:";
        out.gift = Shown(st, gift);
    } else if (stamps > zero) {
        out.giftCaption = "Fd Stmp Applied:";
        out.gift = Shown(st, stamps);
    }
    return out;
}

// What the slot must hold for the tenders to meet the amount due exactly. The slot's own amount is
// taken out first: with 50.00 due and 30.00 tendered, 10.00 of it in this slot, the others make
// 20.00 and the answer is 40.00. Nothing is returned when the others already exceed the due; when
// they equal it the answer is zero.
std::optional<Money> BalanceFor(const RegisterState& st, int slot) {
    if (slot < 0 || slot > 9) return std::nullopt;
    const Money due = AmountDue(st);
    const Money others = st.TenderState.Tendered - st.TenderState.Amount[static_cast<size_t>(slot)];
    if (others > due) return std::nullopt;
    return due - others;
}

// Rounds up to whole dollars: 12.00 gives 12 and 12.01 gives 13. Totals below one cent or above
// 99.00 give 0, so 98.50 still gives 99 but 99.01 gives 0.
int16_t QuickCashDollars(Money total) {
    if (total < Money::fromCents(1) || total > Money::fromWhole(99)) return 0;
    const int64_t whole = total.wholePart();
    const bool fraction = total != Money::fromWhole(whole);
    return static_cast<int16_t>(whole + (fraction ? 1 : 0));
}

// Cell 0 leaves `act` at its initial value. Cells 1 to 6 pick from the table, so 4 gives 20
// dollars; any other value sets `act` but leaves the amount at its default.
PresetCash PresetCashFor(int cell) {
    static const int64_t kDollars[6] = {1, 5, 10, 20, 50, 100};
    PresetCash p;
    if (cell == 0) return p;
    p.act = true;
    if (cell >= 1 && cell <= 6) p.amount = Money::fromWhole(kDollars[cell - 1]);
    return p;
}

std::vector<SummaryItem> ShowSummary(RegisterState& st, TenderMembers& m) {
    const auto& h = st.TransHeader;
    // A return has no tendered or change rows to add, so once its summary is built there is
    // nothing more to place.
    if (m.SummaryBuilt == 1 && h.SalesReturn != 0) return {};
    m.DialogOpen = 0;

    // Modes 0 and 2 build once, and later calls append below. Modes 1 and 3 start again from the
    // top at each call. The flag does not tell which mode built the panel, so ClearSummary must
    // run before a switch from 0 to 2, or the mode 2 rows would be skipped.
    const bool fresh = !(m.SummaryBuilt == 1 && h.FoodStampMode == 2) &&
                       !(m.SummaryBuilt == 1 && h.FoodStampMode == 0);
    if (fresh) {
        m.SummaryBuilt = 1;
        m.SummaryTop = 460;
        m.SummaryRows = 0;
        m.SummaryLines = 0;
    }
    PanelBuilder panel(st, m);
    const auto& fs = st.FoodStampTotals;
    const auto& t = st.TransTotals;
    const auto& tender = st.TenderState;

    if (h.FoodStampMode == 3) {
        panel.row("Fd Stmp Returned:", fs.Received, false);
        panel.row("Fd Stmp Received:", fs.Returned, false);
        const Money cash = tender.Amount[TenderSlot::Cash];
        // The caption carries the direction of the cash, so the amount is shown without its sign.
        panel.row(cash.isNegative() ? "Cash Received:" : "Cash Returned:", cash.abs(), false);
        panel.line();
        panel.row("Balance Returned:", fs.Qualified, false);
    } else if (h.FoodStampMode == 1) {
        panel.row("Fd Stmp Items:", fs.Qualified, false);
        panel.row("Fd Stmp Received:", fs.Received, false);
        panel.row("Fd Stmp Returned:", fs.Returned, false);
        panel.line();
        panel.row("Change:", ChangeFor(st), true);
    } else if (h.FoodStampMode == 2 && fresh) {
        panel.row("NonQualified Items:", fs.NonQualified, true);
        panel.taxes({fs.Tax1, fs.Tax2, fs.Tax3});
        panel.row("Food Stamp Items:", fs.Qualified, false);
        panel.line();
        // The total is that of the whole sale less the tax on the stamp items, whereas AmountDue
        // in this mode starts from the nonqualified items alone.
        panel.row("Total:", SaleDue(st) - fs.TaxTotal, false);
        panel.row("Fd Stmp Received:", fs.Received, false);
        panel.row("Fd Stmp Returned:", fs.Returned, false);
    } else if (fresh) {
        panel.line();
        // With a SaleTotal of 45.00 and a discount of 5.00 the rows read 50.00, -5.00 and 45.00.
        // Without a discount the first subtotal stands alone.
        panel.row("Subtotal:", t.SaleTotal + t.DiscountAmount, true);
        if (t.DiscountAmount > Money()) {
            panel.row("Discount:", -t.DiscountAmount, false);
            panel.line();
            panel.row("Subtotal:", t.SaleTotal, true);
        }
        panel.taxes({});
        panel.line();
        panel.row(h.SalesReturn != 0 ? "Return Total:" : "Total Due:", SaleDue(st), true);
    } else {
        // Built: the tendered and change rows (mode 2's change is against its own amount due).
        panel.row("Tendered:", tender.Tendered, false);
        panel.line();
        panel.row("Change:", ChangeFor(st), true);
    }
    return panel.items();
}

// SummaryTop needs no reset here: with SummaryBuilt at 0 the next ShowSummary starts fresh and
// sets it to 460.
void ClearSummary(RegisterState& st, TenderMembers& m) {
    m.SummaryRows = 0;
    m.SummaryLines = 0;
    m.SummaryBuilt = 0;
    st.TenderState.SummaryShown = 0;
}

void TenderMessage(RegisterState& st, TenderMembers& m, int n) {
    struct Message {
        int icon;
        const char* text;
    };
    static const Message kMessages[4] = {
        {ui::vbCritical, "Amount Tendered is Less than Purchase Price!"},
        {ui::vbCritical, "A Transaction Discount or Manual Tax OverRide is not allowed with a food stamp transaction!"},
        {ui::vbCritical,
         "Exchanges (negative quantities) are not allowed on or with Food Stamp Items.  Process any "
         "Returns/Exchanges/tradeins separately as a SALES RETURN TRANSACTION."},
        {ui::vbExclamation, "This transaction contains no food stamp qualified items."},
    };
    // Messages count from 1 and the table from 0; a number outside 1 to 4 shows nothing and leaves
    // MessageText as it was.
    if (n < 1 || n > 4) return;
    const Message& msg = kMessages[n - 1];
    m.MessageText = msg.text;
    ui::MsgBox(m.MessageText, ui::vbOKOnly + msg.icon, RegisterTitle(st));
}

// Adds the chosen certificate to the gift slot and returns true, or false when none was chosen or
// it is already in this transaction. Tendered is not touched, so the sums must be taken again
// afterwards.
bool TakeGiftCertificate(RegisterState& st, TenderMembers& m) {
    auto& d = st.DialogExchange;
    if (d.LookupResult.empty()) return false;
    // GiftCertCount, not the list's length, tells how many numbers are valid: CancelTender sets
    // the count to 0 without emptying the list.
    const int count = st.TenderState.GiftCertCount;
    for (int i = 0; i < count && i < static_cast<int>(m.GiftCertNumbers.size()); ++i) {
        if (m.GiftCertNumbers[static_cast<size_t>(i)] == d.LookupResult) {
            ui::MsgBox("That Gift Certificate has already been selected.", ui::vbOKOnly + ui::vbInformation,
                       RegisterTitle(st));
            return false;
        }
    }
    // Cuts off numbers left from an earlier tender so that the new one lands at index `count`.
    // With three old numbers and a count of 0, the list is emptied and the new number becomes
    // element 0.
    m.GiftCertNumbers.resize(static_cast<size_t>(count));
    m.GiftCertNumbers.push_back(d.LookupResult);
    st.TenderState.GiftCertCount = static_cast<int16_t>(count + 1);
    st.TenderState.Amount[TenderSlot::GiftCertificate] += d.LookupAmount;
    return true;
}

// Tells which food stamp step may follow. Each refusal returns Nothing before any state is reset,
// so the summary and mode on display stay valid.
FoodStampStep FoodStampChecks(RegisterState& st, TenderMembers& m) {
    const auto& h = st.TransHeader;
    if (st.Settings.cell(SysDefCell::UseFoodStamps) == 0) return FoodStampStep::Nothing;
    const Money zero;
    if (st.TransTotals.DiscountAmount > zero || h.ManualTax1 > zero || h.ManualTax2 > zero || h.ManualTax3 > zero) {
        TenderMessage(st, m, 2);
        return FoodStampStep::Nothing;
    }
    auto isStampItem = [&](int line) {
        return (st.SaleLine.LineFlags[static_cast<size_t>(line)] & LineFlag::FoodStamp) != 0;
    };
    const int lines = h.LineCount;
    if (h.SalesReturn == 0) {
        bool any = false;
        for (int i = 1; i <= lines; ++i) any = any || isStampItem(i);
        if (!any) {
            TenderMessage(st, m, 4);
            return FoodStampStep::Nothing;
        }
        // Looks at every line of the sale, not just the stamp items: one negative quantity
        // anywhere refuses the food stamp tender.
        for (int i = 1; i <= lines; ++i) {
            if (st.SaleLine.Quantity[static_cast<size_t>(i)].isNegative()) {
                TenderMessage(st, m, 3);
                return FoodStampStep::Nothing;
            }
        }
    } else {
        for (int i = 1; i <= lines; ++i) {
            if (!isStampItem(i)) {
                ui::MsgBox("Only food stamp qualified items can be returned in a food stamp sales return.  Return any "
                           "non-qualified food stamp items in a separate return transaction.",
                           ui::vbOKOnly + ui::vbInformation, "Food Stamp Return");
                return FoodStampStep::Nothing;
            }
        }
    }
    // The summary built for the ordinary sale is dropped, so that the next ShowSummary builds the
    // food stamp rows from the top.
    ClearSummary(st, m);
    st.TransHeader.FoodStampMode = 0;
    m.DialogOpen = 0;
    return h.SalesReturn == 0 ? FoodStampStep::Foodstamp : FoodStampStep::FSReturn;
}

void CancelTender(RegisterState& st, SalesScreen& screen, TenderMembers& m) {
    st.TransHeader.FoodStampMode = 0;
    m.DialogOpen = 0;
    st.TenderState.GiftCertCount = 0;
    ClearSummary(st, m);
    screen.ShowOnPole(PoleKind::Clear, Money());
    if (!KeepsItsNumber(st)) BumpTNum(st, BumpMode::GiveBack, TransactionLogRows());
    if (st.DialogExchange.PostFailed == 0) AuditLog(st, AuditEvent::TenderCanceled);
    // Last, because the steps before it still concern the cancelled transaction: its number is
    // given back and the cancellation journalled before a new one starts.
    if (m.ClearOnCancel != 0) NewTransaction(st, screen, 0);
}

// ---- OK ----

bool RecordingChecks(RegisterState& st, TenderMembers& m) {
    const auto& h = st.TransHeader;
    const auto& t = st.TenderState;
    const std::string title = RegisterTitle(st);
    // A return must match to the cent, since no change is worked out for it: for 18.25, both 18.24
    // and 18.26 are refused.
    if (h.FoodStampMode == 0 && h.SalesReturn != 0 && t.Tendered != SaleDue(st)) {
        ui::MsgBox("The Amount being returned must equal the return total.", ui::vbOKOnly + ui::vbExclamation, title);
        return false;
    }
    // The limit is 99,999.00, and that amount itself passes unasked. No is the default button, so
    // a stray Enter goes back to the tender.
    if (t.Tendered > Money::fromCents(9999900)) {
        ui::Beep();
        const std::string asked = "A LARGE value has been tendered:  " + rt::Trim(rt::Str(t.Tendered)) +
                                  "  Is this what you intended?    Select No to Cancel or Yes to Continue.";
        if (ui::MsgBox(asked, ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, "Large Value") != ui::vbYes)
            return false;
    }
    const Money credit = t.Amount[TenderSlot::InHouseCredit];
    if (credit > Money()) {
        const auto& c = st.CurrentCustomer;
        if (c.Identified == 0) {
            ui::MsgBox("Customer must be identified when in-house credit is given.", ui::vbOKOnly + ui::vbCritical,
                       title);
            return false;
        }
        // With a limit of 500.00 and a balance of 450.00, a credit of 60.00 is refused and 50.00
        // is named as available; a credit of exactly 50.00 passes. Returns are exempt.
        if (c.Balance + credit > c.CreditLimit && st.Settings.cell(SysDefCell::UseCreditLimit) == 1 &&
            h.SalesReturn == 0) {
            // A customer already over the limit is told zero, not a negative amount.
            Money available = c.CreditLimit - c.Balance;
            if (available.isNegative()) available = Money();
            ui::MsgBox("Transaction exceeds authorized credit limit.  Credit currently available is " +
                           Shown(st, available) + ".",
                       ui::vbOKOnly + ui::vbCritical, title);
            return false;
        }
    }
    if (h.FoodStampMode == 2) {
        const auto& f = st.FoodStampTotals;
        // The same sum as AmountDue gives in mode 2; the two must stay in step, or the window
        // could show nothing due while OK refuses. Modes 1 and 3 have no check for too small a
        // tender here.
        if (t.Tendered < f.NonQualified + st.TransTotals.TaxTotal - f.TaxTotal) {
            TenderMessage(st, m, 1);
            return false;
        }
    } else if (h.FoodStampMode == 0 && t.Tendered < SaleDue(st)) {
        TenderMessage(st, m, 1);
        return false;
    }
    return true;
}

std::vector<int> CardSlots(const RegisterState& st) {
    const int screen = st.Settings.cell(SysDefCell::ChargeScreen);
    // The setting decides the last slot offered: 3 ends with the four cards at slot 5, 1 goes on
    // to slot 7, 2 to slot 8 and any other value to slot 9. In-house credit lies within the longer
    // ranges and is skipped.
    const int last = screen == 1 ? 7 : screen == 2 ? 8 : screen == 3 ? 5 : 9;
    std::vector<int> offered;
    for (int slot = TenderSlot::Visa; slot <= last; ++slot)
        if (slot != TenderSlot::InHouseCredit) offered.push_back(slot);
    return offered;
}

std::string CardSlotName(const RegisterState& st, int slot) {
    static const char* const kNames[7] = {"Cash", "Check", "VISA", "MasterCard", "AMEX", "Discover/Novus",
                                          "In-House Credit"};
    std::string name = slot == TenderSlot::UserDefined1   ? st.MiscText.UserTender1
                       : slot == TenderSlot::UserDefined2 ? st.MiscText.UserTender2
                       : slot == TenderSlot::UserDefined3 ? st.MiscText.UserTender3
                       : slot >= 0 && slot < 7            ? kNames[slot]
                                                          : "";
    // The store's own tender names may end in a colon, as box captions do; it is dropped so the
    // name reads well inside a sentence. The empty test must come first, as an unknown slot yields
    // an empty name.
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

// A kept result counts only while the amount is unchanged: a card taken for 40.00 is not taken
// once the box says 45.00. `slot` must be a valid index into Cards.
bool CardAlreadyTaken(const RegisterState& st, const TenderMembers& m, int slot) {
    const KeptCard& k = m.Cards[static_cast<size_t>(slot)];
    return k.result > 0 && k.amount == st.TenderState.Amount[static_cast<size_t>(slot)];
}

void DropCardResults(RegisterState& st, TenderMembers& m, bool all) {
    for (size_t slot = 0; slot < m.Cards.size(); ++slot) {
        KeptCard& k = m.Cards[slot];
        if (k.result < 0) continue;
        // Without `all`, a result whose amount still matches its slot is kept, so the next OK need
        // not charge that card again.
        if (!all && k.amount == st.TenderState.Amount[slot]) continue;
        // Copied before the slot is reset, because the message below still needs the amount and
        // the result.
        const KeptCard dropped = k;
        k = KeptCard{};
        if (dropped.result != 2) continue;
        ui::MsgBox("The " + CardSlotName(st, static_cast<int>(slot)) + " charge of " + Shown(st, dropped.amount) +
                       " was approved, but this transaction will not use it.  Void it in the Charge Card Program: "
                       "the next OK charges the card again.",
                   ui::vbOKOnly + ui::vbExclamation, "Approved Charge Dropped");
    }
}

// Clears every slot without a message, unlike DropCardResults, which warns of approved charges.
void ForgetCardResults(TenderMembers& m) { m.Cards.fill(KeptCard{}); }

// Mode 1 gives the coin change already worked out, while mode 3 and returns give zero. Otherwise
// the result is negative as long as too little is tendered.
Money ChangeFor(const RegisterState& st) {
    const auto& h = st.TransHeader;
    if (h.FoodStampMode == 1) return st.FoodStampTotals.CoinChange;
    if (h.FoodStampMode == 3 || h.SalesReturn != 0) return Money();
    return st.TenderState.Tendered - AmountDue(st);
}

// Also true for a sale paid without cash when change is given back, so ChangeDue must be set
// before this is asked.
bool CashChangesHands(const RegisterState& st) {
    return st.TenderState.Amount[TenderSlot::Cash] > Money() || st.TenderState.ChangeDue > Money();
}

void SetAutoInvoice(RegisterState& st) {
    if (!(st.TenderState.Amount[TenderSlot::InHouseCredit] > Money())) return;
    auto& cells = st.Settings.Cells;
    const std::pair<int, int> rules[3] = {{SysDefCell::TapeAutoInvoice, SysDefCell::TapeInvoiceDefault},
                                          {SysDefCell::TractorAutoInvoice, SysDefCell::TractorInvoiceDefault},
                                          {SysDefCell::LaserAutoInvoice, SysDefCell::LaserInvoiceDefault}};
    // For each printer type whose rule is 1, the invoice option is switched on in the live
    // settings. Nothing here switches it off again, and the other options keep their values.
    for (auto [rule, option] : rules)
        if (st.Settings.cell(rule) == 1) cells[static_cast<size_t>(option)] = 1;
}

std::string NotRecordedText() { return "Transaction was NOT RECORDED!\n\nPress OK to return to the transaction."; }
