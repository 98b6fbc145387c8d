#include "register/sales/entertext.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "common/moneytext.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/fatal.h"
#include "register/core/lookup.h"
#include "register/core/messages.h"
#include "register/core/opendb.h"
#include "register/core/pricing.h"
#include "register/core/rights.h"
#include "register/core/totals.h"
#include "register/receipts/pole.h"
#include "register/sales/salesflows.h"

namespace {

constexpr int kEntryLength = 16;       // what Enter keeps of the box
constexpr size_t kNumberLength = 14;   // the longest number after "="

size_t Slot(int line) { return static_cast<size_t>(std::clamp(line, 0, kLineSlots - 1)); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A typed amount as money, or nothing when it lies outside the transaction limits (the range box has
// then been shown). The number is read as the register reads typed numbers: leading blanks skipped,
// reading stops at the first character that cannot continue it.
std::optional<Money> TypedAmount(const std::string& text) {
    Money amount = suite::MoneyOfText(text);
    // Far outside the limits: refused as the first amount past them.
    const Money far = Money::fromWhole(1000000000000LL);
    if (amount >= far || amount <= -far) amount = kHighestAmount + Money::fromWhole(1);
    if (!InsideLimits(amount)) {
        NumberCheck(amount);  // its box
        return std::nullopt;
    }
    return amount;
}

// One Enter on the sales screen: the road of the text and the steps each kind of entry ends with.
class Entry {
public:
    Entry(RegisterState& st, SalesScreen& screen) : s(st), screen(screen) {}

    void run(const std::string& text);
    void availabilityWarning();

private:
    // The road of one text; a failure goes up to run().
    void road(const std::string& text);
    void enterQuantity(const std::string& text);
    void enterPrice(const std::string& text);
    void enterProduct(const std::string& text);
    void newLineRoad(int line);
    // The box emptied and given the focus; with `pole` the current line's amount on the pole display.
    void closingStep(bool pole);
    // The quantity keypad (priceMode 0) or price keypad over the greyed keys.
    void askKeypad(int16_t priceMode);
    void askSerial();

    RegisterState& s;
    SalesScreen& screen;
};

void Entry::run(const std::string& typed) {
    // 1.
    const std::string text = QString::fromStdString(typed).left(kEntryLength).toStdString();
    if (text != typed) screen.SetEntryText(text);
    // A lost link to the store offers Retry, which runs the whole entry again.
    for (;;) {
        try {
            road(text);
            return;
        } catch (const RegisterStop&) {
            screen.StopRegister();
            return;
        } catch (const rt::RuntimeError& e) {
            if (ErrorBoxOrRetry(s, static_cast<int16_t>(e.number()), e.description())) continue;
            closingStep(false);
            return;
        } catch (const std::exception& e) {
            ErrorBox(s, static_cast<int16_t>(rt::NumberOf(e)), rt::DescriptionOf(e));
            closingStep(false);
            return;
        }
    }
}

void Entry::road(const std::string& text) {
    // 2. A command number: the last three characters are the key code.
    if (StartsWith(text, "XXYZ")) {
        const int key = static_cast<int>(std::nearbyint(rt::Val(text.substr(text.size() - 3))));
        screen.ClearEntryBox();
        screen.CommandKey(key);
        return;
    }
    // 3. Nothing typed: the product chooser; its codes come back through this processing.
    if (text.empty()) {
        ProductLookup(s, screen);
        return;
    }
    if (text[0] == '=') {
        enterQuantity(text);
        return;
    }
    if (text[0] == '$') {
        enterPrice(text);
        return;
    }
    enterProduct(text);
}

void Entry::enterQuantity(const std::string& text) {
    auto& h = s.TransHeader;
    if (h.LineCount < 1) return closingStep(false);
    if (h.CurrentLine < 1 || h.CurrentLine > h.LineCount) h.CurrentLine = h.LineCount;
    if (text == "=") {
        askKeypad(0);
        return closingStep(true);
    }
    const std::string number = text.substr(1);
    if (number.size() > kNumberLength) return closingStep(true);
    // An amount outside the limits has been reported; the line keeps the quantity it had.
    const std::optional<Money> value = TypedAmount(number);
    if (!value) return closingStep(true);
    if (value->isNegative() && s.Settings.cell(SysDefCell::NoNegativeQty) != 0) return closingStep(true);
    const size_t l = Slot(h.CurrentLine);
    Money q = *value;
    s.SaleLine.Quantity[l] = RoundCents(q);
    Determineprice(s);
    screen.showit();
    if (ComputeTotals(s, screen, TotalsMode::Display) != 0) return closingStep(false);
    screen.updateproductbox();
    availabilityWarning();
    closingStep(true);
}

void Entry::enterPrice(const std::string& text) {
    auto& h = s.TransHeader;
    if (h.LineCount >= 1 && (h.CurrentLine < 1 || h.CurrentLine > h.LineCount)) h.CurrentLine = h.LineCount;
    const size_t l = Slot(h.CurrentLine);
    // A payment on account takes its amount without the right to change prices.
    if (s.SaleLine.TypeCode[l] != LineType::Payment && CheckAuthorization(s, AuthFunction::ChangePrices, 0) != 0)
        return closingStep(true);
    if (text == "$" || h.LineCount < 1) return closingStep(true);
    const std::string number = text.substr(1);
    if (rt::Val(number) <= 0) return closingStep(true);
    const std::optional<Money> value = TypedAmount(number);
    if (!value) return closingStep(true);
    Money p = *value;
    s.SaleLine.Price[l] = RoundCents(p);
    s.SaleLine.PriceLevel[l] = PriceLevel::OverRide;
    s.SaleLine.DollarDiscount[l] = Money();
    s.SaleLine.PercentDiscount[l] = 0;
    screen.showit();
    if (ComputeTotals(s, screen, TotalsMode::Display) != 0) return closingStep(false);
    screen.updateproductbox();
    closingStep(true);
}

void Entry::enterProduct(const std::string& text) {
    auto& h = s.TransHeader;
    // 1.
    s.CurrentProduct.ProductCode = rt::Trim(text);
    // 2. The product information window first, when the View menu asks for it. The window is the function
    // of its right whichever way it opens: the menu's switch outlives the cashier who set it (another
    // cashier signs on within the sale), so the right is asked again here. Refused, the switches go off
    // and the product goes in without the window.
    if (screen.ProductInformationFirst()) {
        if (CheckAuthorization(s, AuthFunction::ProductInfo, 0) != 0) {
            screen.HideProductInformation();
        } else {
            s.DialogExchange.DialogResult = 0;
            screen.greykeys(1);
            screen.ShowProductInformation(text);
            screen.greykeys(0);
            screen.DoEvents();
            // Closed without "Enter Product", or no such product: nothing is entered.
            if (s.DialogExchange.DialogResult != 0) return closingStep(false);
        }
    }
    // 3.
    std::string code = rt::UCase(s.CurrentProduct.ProductCode);
    // 4. The line limit.
    if (h.LineCount + 1 > kMaxLines) {
        h.LineCount = kMaxLines;
        RegisterMessage(s, screen, RegisterMessageCode::LineLimit);
        return;
    }
    ++h.LineCount;
    // 5. The new line starts from an empty slot.
    h.CurrentLine = h.LineCount;
    const int line = h.CurrentLine;
    s.SaleLine.clearSlot(line);
    auto takeBackNew = [&] {
        s.SaleLine.clearSlot(line);
        h.LineCount = static_cast<int16_t>(line - 1);
        h.CurrentLine = h.LineCount;
    };
    try {
        getproduct(s, code, 0);
    } catch (...) {
        takeBackNew();
        throw;
    }
    // 6. Not a product: offered as a product made on the fly.
    if (code == "1") {
        ui::Beep();
        const std::string question = text + " does not exist.\nWould you like to create it?";
        bool made = false;
        if (ui::MsgBox(question, ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, RegisterTitle(s)) == ui::vbYes &&
            CheckAuthorization(s, AuthFunction::AddOnTheFly, 0) == 0) {
            s.DialogExchange.DialogResult = 0;
            screen.greykeys(1);
            made = screen.MakeProductOnTheFly();
            screen.greykeys(0);
            screen.DoEvents();
            made = made && s.DialogExchange.DialogResult == 0;
        }
        if (!made) {
            takeBackNew();
            return closingStep(true);
        }
    }
    // 7. From here a failure takes back everything this entry added; after a lost link to the store,
    // Retry enters the product again.
    bool again = false;
    try {
        newLineRoad(line);
        return;
    } catch (const RegisterStop&) {
        throw;
    } catch (const std::exception& e) {
        again = ErrorBoxOrRetry(s, static_cast<int16_t>(rt::NumberOf(e)), rt::DescriptionOf(e));
        try {
            while (h.LineCount >= line) RemoveLine(s, screen, h.LineCount);
        } catch (const std::exception&) {
            // The arrays at least are put back.
            while (h.LineCount >= line) TakeBackLine(s, h.LineCount);
        }
    }
    if (again) return enterProduct(text);
    closingStep(true);
}

void Entry::newLineRoad(int line) {
    auto& h = s.TransHeader;
    auto& L = s.SaleLine;
    const size_t l = Slot(line);
    // 8.
    screen.EnsureGridRow(line);
    // 9.
    if (L.Quantity[l].isNegative() && s.Settings.cell(SysDefCell::NoNegativeQty) != 0) L.Quantity[l] = Money();
    L.ProductCode[l] = s.CurrentProduct.ProductCode;
    L.DescriptionOne[l] = s.CurrentProduct.DescriptionOne;
    L.SalesUnit[l] = s.CurrentProduct.SalesUnit;
    if (L.Quantity[l].isZero()) {
        askKeypad(0);
        screen.DoEvents();
    }
    // 10.
    Determineprice(s);
    if (L.Price[l].isZero()) {
        askKeypad(1);
        if (!L.Price[l].isZero()) L.PriceLevel[l] = PriceLevel::OverRide;
    }
    // 11.
    L.TaxCode[l] = s.CurrentProduct.TaxCode;
    screen.showit();
    if (ComputeTotals(s, screen, 1) != 0) return closingStep(false);
    screen.updateproductbox();
    // 12.
    availabilityWarning();
    // 13. A rental whose item is out.
    if (RentalAvailable(s) == 0) {
        RegisterMessage(s, screen, RegisterMessageCode::RentedOut);
        if (s.DialogExchange.BulkInfoText == "Cancel") {
            RemoveLine(s, screen, line);
            return closingStep(true);
        }
        L.LineFlags[l] = static_cast<int16_t>(L.LineFlags[l] | LineFlag::RentOutAgreed);
    }
    auto earlierCertificate = [&](const std::string& number) {
        for (int i = 1; i < line && i <= h.LineCount; ++i) {
            if (L.TypeCode[Slot(i)] == LineType::GiftCertificate && L.SerialNumber[Slot(i)] == number) return true;
        }
        return false;
    };
    auto alreadySelected = [&] {
        ui::MsgBox("That Gift Certificate has already been selected.", ui::vbInformation, RegisterTitle(s));
        RemoveLine(s, screen, line);
        closingStep(false);
    };
    // 14. A gift certificate taken back in a sales return is chosen from the list of sold ones.
    if (L.TypeCode[l] == LineType::GiftCertificate && h.SalesReturn != 0) {
        s.DialogExchange.LookupResult.clear();
        s.DialogExchange.LookupMode = -7;
        screen.OpenLookUp();
        if (rt::Trim(s.DialogExchange.LookupResult).empty()) {
            RemoveLine(s, screen, line);
            return closingStep(false);
        }
        L.SerialNumber[l] = rt::Trim(s.DialogExchange.LookupResult);
        L.Price[l] = s.DialogExchange.LookupAmount;
        if (earlierCertificate(L.SerialNumber[l])) return alreadySelected();
        screen.showit();
        if (ComputeTotals(s, screen, TotalsMode::Display) != 0) return closingStep(false);
        screen.updateproductbox();
        return closingStep(true);
    }
    // 15. A serial number, or the number of a gift certificate sold.
    if ((L.LineFlags[l] & LineFlag::SerialNumber) || L.TypeCode[l] == LineType::GiftCertificate) {
        screen.DoEvents();
        askSerial();
        screen.DoEvents();
        const std::string number = L.SerialNumber[l];
        if (L.TypeCode[l] == LineType::GiftCertificate && number.empty()) {
            RemoveLine(s, screen, line);
            return closingStep(false);
        }
        // A product line left without a number passes the checks below.
        if (!number.empty()) {
            if (earlierCertificate(number)) return alreadySelected();
            int16_t db = DbNumber::Gift;
            OPENFILE(s, db);
            if (db == DbNumber::Cancelled) {
                RegisterMessage(s, screen, RegisterMessageCode::GiftDbMissing);
                RemoveLine(s, screen, line);
                return closingStep(false);
            }
            std::string check = rt::UCase(number);
            CheckGiftSN(s, check);
            if (check != "OKSN") {
                RegisterMessage(s, screen, RegisterMessageCode::GiftCertSold);
                RemoveLine(s, screen, line);
                return closingStep(false);
            }
        }
    }
    // 16. A carry-along product brings its components.
    if (s.CurrentProduct.KitOrCarryAlong == -1) {
        int16_t db = DbNumber::Kits;
        OPENFILE(s, db);
        if (db != DbNumber::Cancelled) {
            std::string kit = rt::UCase(rt::Trim(L.ProductCode[l]));
            ExplodeKit(s, screen, kit);
        }
    }
    closingStep(true);
}

void Entry::availabilityWarning() {
    const auto& h = s.TransHeader;
    if (h.CurrentLine < 1 || h.CurrentLine > h.LineCount) return;
    if (AvailableQty(s) != 0) RegisterMessage(s, screen, RegisterMessageCode::NotAvailable);
}

void Entry::closingStep(bool pole) {
    const auto& h = s.TransHeader;
    if (pole && h.LineCount >= 1 && h.CurrentLine >= 1 && h.CurrentLine <= h.LineCount)
        screen.ShowOnPole(PoleKind::CurrentLine, LineAmount(s.SaleLine, h.CurrentLine));
    screen.ClearEntryBox();
    screen.FocusEntryBox();
}

void Entry::askKeypad(int16_t priceMode) {
    s.DialogExchange.KeypadPriceMode = priceMode;
    screen.greykeys(1);
    screen.AskQuantity();
    screen.greykeys(0);
}

void Entry::askSerial() {
    screen.greykeys(1);
    screen.AskSerial();
    screen.greykeys(0);
}

}  // namespace

void EnterText(RegisterState& st, SalesScreen& screen, const std::string& text) { Entry(st, screen).run(text); }

void EntryBoxRefresh(RegisterState& s, SalesScreen& screen) {
    if (s.DialogExchange.Confirmed != -1) return;
    // Cleared first: a message below gives the focus back to the box and must not refresh again.
    s.DialogExchange.Confirmed = 0;
    try {
        const auto& h = s.TransHeader;
        if (h.LineCount >= 1 && h.CurrentLine >= 1 && h.CurrentLine <= h.LineCount) screen.ShowLine();
        if (ComputeTotals(s, screen, TotalsMode::Display) != 0) return;
        screen.updateproductbox();
        screen.updatetransbox();
        Entry(s, screen).availabilityWarning();
    } catch (const rt::RuntimeError& e) {
        ErrorBox(s, static_cast<int16_t>(e.number()), e.description());
    }
}
