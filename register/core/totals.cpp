#include "register/core/totals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "common/fieldhelpers.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/messages.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/pricing.h"

namespace {

const Money kRoundLimit = Money::fromWhole(99999999);

// 10 to the power n, n from 0 to 38.
__int128 Pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// The product table's "Tax Code" of a product; nothing when the product is not in the table (or the
// table cannot be read).
std::optional<int16_t> ProductTaxCode(RegisterState& st, const std::string& code) {
    try {
        db::Recordset& p = st.DbHandles.Product1;
        p.SeekRow("=", {code});
        if (p.NoMatch()) return std::nullopt;
        return suite::NullToZero(p("Tax Code")).toInt();
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

void ClearTaxOverrides(RegisterState& st) {
    auto& h = st.TransHeader;
    h.NontaxableSet = 0;
    h.ExemptSet = 0;
    h.ManualTax1 = Money();
    h.ManualTax2 = Money();
    h.ManualTax3 = Money();
}

}  // namespace

ExactDecimal DecimalOf(float value) {
    if (!std::isfinite(value)) return {};
    char buf[128];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return {};
    const std::string_view text(buf, static_cast<size_t>(result.ptr - buf));
    bool negative = false;
    bool afterPoint = false;
    int scale = 0;
    __int128 digits = 0;
    for (char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            if (afterPoint) ++scale;
            if (digits > static_cast<__int128>(1000000000000000000LL) || scale > 18) {
                // Far outside any rate or percentage: four decimals are as good as any.
                const Money m = Money::fromDouble(static_cast<double>(value));
                return {m.raw(), 4};
            }
        }
    }
    const auto d = static_cast<int64_t>(digits);
    return {negative ? -d : d, scale};
}

int64_t PercentCents(Money amount, float factor, int64_t bias) {
    const ExactDecimal f = DecimalOf(factor);
    const __int128 scale = Pow10(f.scale);
    __int128 n = static_cast<__int128>(amount.raw()) * f.digits;  // ten-thousandths of a cent × scale
    const __int128 b = static_cast<__int128>(bias) * scale;
    n += n < 0 ? -b : b;
    const __int128 cents = n / (scale * Money::kScale);
    const __int128 top = INT64_MAX / 100, bottom = INT64_MIN / 100;
    return static_cast<int64_t>(cents > top ? top : cents < bottom ? bottom : cents);
}

Money RoundCentsOf(Money a, Money b) {
    // The exact product is in units of 10^-8; cents are 10^6 of them.
    const __int128 n = static_cast<__int128>(a.raw()) * b.raw();
    const __int128 unit = 1000000;
    __int128 cents = (n + (n < 0 ? -unit / 2 : unit / 2)) / unit;
    const __int128 limit = static_cast<__int128>(9999999900);  // 99,999,999 in cents
    if (cents > limit || cents < -limit) return Money();
    // An exact product just past the limit that rounds onto it is past it as well.
    const __int128 whole = static_cast<__int128>(99999999) * 100000000;
    if (n > whole || n < -whole) return Money();
    return Money::fromCents(static_cast<int64_t>(cents));
}

Money LineAmount(const SaleLineRecord& lines, int line) {
    const auto s = static_cast<size_t>(line);
    return RoundCentsOf(lines.Price[s], lines.Quantity[s]);
}

Money GoodsTotal(const RegisterState& st) {
    const auto& lines = st.SaleLine;
    const int count = std::min<int>(st.TransHeader.LineCount, kMaxLines);
    Money goods;
    for (int i = 1; i <= count; ++i)
        if (lines.TypeCode[static_cast<size_t>(i)] != LineType::Payment) goods += LineAmount(lines, i);
    return goods;
}

Money RoundCents(Money& amount) {
    if (amount < -kRoundLimit || amount > kRoundLimit) {
        amount = Money();
        return amount;
    }
    amount = amount.roundedToCents();
    return amount;
}

bool InsideLimits(Money amount) { return amount >= kLowestAmount && amount <= kHighestAmount; }

void CheckLimits(RegisterState& st, SalesScreen& screen, Money& amount, int16_t& status) {
    status = 0;
    if (InsideLimits(amount)) return;
    RegisterMessage(st, screen, RegisterMessageCode::LimitsExceeded);
    FromDisk(st);
    NewTransaction(st, screen, 0);
    status = 1;
}

Money NumberCheck(Money& amount) {
    if (InsideLimits(amount)) return amount;
    ui::MsgBox(rt::Str(amount) + "\nThis number is too large or too small.\nPlease check the number and enter again.",
               ui::vbOKOnly + ui::vbCritical, "Illegal Numeric Expression");
    return Money();
}

int16_t ComputeTotals(RegisterState& st, SalesScreen& screen, int16_t mode) {
    auto& t = st.TransTotals;
    auto& h = st.TransHeader;
    auto& lines = st.SaleLine;
    const auto& table = st.TaxTable;

    Money* const taxable[4] = {nullptr, &t.Taxable1, &t.Taxable2, &t.Taxable3};
    Money* const exempt[4] = {nullptr, &t.Exempt1, &t.Exempt2, &t.Exempt3};
    Money* const tax[4] = {nullptr, &t.Tax1, &t.Tax2, &t.Tax3};
    const float rate[4] = {0, table.Rate1, table.Rate2, table.Rate3};
    const int16_t rounding[4] = {0, table.Rounding1, table.Rounding2, table.Rounding3};
    const Money limit[4] = {Money(), table.Limit1, table.Limit2, table.Limit3};
    const Money manual[4] = {Money(), h.ManualTax1, h.ManualTax2, h.ManualTax3};
    Money discountSum[4];

    // 1. Everything from zero.
    t.PaymentsTotal = t.SaleTotal = t.ReturnsTotal = t.DiscountAmount = Money();
    for (int k = 1; k <= 3; ++k) *taxable[k] = *exempt[k] = *tax[k] = Money();

    // A total is checked against the limits (an abort ends the run at once) and rounded.
    auto checkAndRound = [&](Money& m) {
        int16_t status = 0;
        CheckLimits(st, screen, m, status);
        if (status != 0) return false;
        RoundCents(m);
        return true;
    };

    // 2. The lines.
    int count = h.LineCount;
    if (count > kMaxLines) count = kMaxLines;
    for (int i = 1; i <= count; ++i) {
        const auto s = static_cast<size_t>(i);
        if (mode == TotalsMode::FoodStampOnly && (lines.LineFlags[s] & LineFlag::FoodStamp) == 0) continue;
        if (lines.Quantity[s].isNegative() && (h.TransDollarDiscount > Money() || h.TransPercentDiscount > 0)) {
            RegisterMessage(st, screen, RegisterMessageCode::ReturnWithDiscount);
            h.TransDollarDiscount = Money();
            h.TransPercentDiscount = 0;
            // The transaction box stops showing the discount as the totals drop it.
            screen.updatetransbox();
        }
        // The line amount, exact to the cent (a four-decimal price times a four-decimal quantity).
        Money amount = lines.Price[s] * lines.Quantity[s];
        {
            int16_t status = 0;
            CheckLimits(st, screen, amount, status);
            if (status != 0) return 1;
        }
        amount = LineAmount(lines, i);
        if (amount.isNegative()) t.ReturnsTotal += amount.abs();
        t.SaleTotal += amount;
        if (!checkAndRound(t.SaleTotal)) return 1;
        if (lines.TypeCode[s] == LineType::Payment) {
            t.PaymentsTotal += amount;
            if (!checkAndRound(t.PaymentsTotal)) return 1;
            lines.TaxCode[s] = 0;
        }
        const int16_t code = lines.TaxCode[s];
        // The line's dollar discount is per unit: what it took off the price, for the whole quantity, goes
        // back to a tax that applies to discounts. A discount of a cent or less never came off the price.
        const Money takenOff = PriceBeforeDiscount(lines.Price[s], lines.DollarDiscount[s]) - lines.Price[s];
        const Money lineDiscount = RoundCentsOf(takenOff, lines.Quantity[s]);
        for (int k = 1; k <= 3; ++k) {
            if (!TaxCode::Includes(code, k)) continue;
            *taxable[k] += amount;
            if (!checkAndRound(*taxable[k])) return 1;
            discountSum[k] += lineDiscount;
        }
        if (code == TaxCode::Exempt && h.ExemptSet == 0) {
            for (int k = 1; k <= 3; ++k) {
                if (!(rate[k] > 0)) continue;
                *exempt[k] += amount;
                if (!checkAndRound(*exempt[k])) return 1;
            }
        }
    }

    // 3. Discounts added back to the taxes that apply to them.
    const int16_t discountSet = table.DiscountTaxSet;
    for (int k = 1; k <= 3; ++k)
        if (TaxCode::Includes(discountSet, k)) *taxable[k] += discountSum[k];

    // 4. The transaction discount, taken from the goods only: payments on account are never discounted, and
    // a dollar discount never comes to more than the goods (their lines may have gone since it was given).
    const Money goods = t.SaleTotal - t.PaymentsTotal;
    if (h.TransPercentDiscount > 0) {
        t.DiscountAmount = Money::fromCents(PercentCents(goods, h.TransPercentDiscount, 5000));
        t.SaleTotal -= t.DiscountAmount;
    } else if (h.TransDollarDiscount > Money()) {
        t.DiscountAmount = std::min(h.TransDollarDiscount, std::max(goods, Money()));
        t.SaleTotal -= t.DiscountAmount;
    }

    // 5. The discount goes first to the part of the sale a tax does not cover, then lowers its base.
    if (t.DiscountAmount > Money() && discountSet >= 0 && discountSet <= 7) {
        for (int k = 1; k <= 3; ++k) {
            if (TaxCode::Includes(discountSet, k) || !(*taxable[k] > Money())) continue;
            const Money untaxed = (t.SaleTotal - t.PaymentsTotal + t.DiscountAmount) - *taxable[k];
            Money share = t.DiscountAmount - untaxed;
            if (share.isNegative()) share = Money();
            *taxable[k] -= share;
            if (taxable[k]->isNegative()) *taxable[k] = Money();
        }
        if (discountSet == 0) {
            for (int k = 1; k <= 3; ++k) {
                if (!(*exempt[k] > Money())) continue;
                *exempt[k] -= t.DiscountAmount;
                if (exempt[k]->isNegative()) *exempt[k] = Money();
            }
        }
    }

    // 6. Nontaxable taxes; 7. exempt taxes (after, so a tax both nontaxable and exempt exempts nothing).
    for (int k = 1; k <= 3; ++k)
        if (TaxSet::Includes(h.NontaxableSet, k)) *taxable[k] = Money();
    for (int k = 1; k <= 3; ++k) {
        if (!TaxSet::Includes(h.ExemptSet, k)) continue;
        *exempt[k] = *taxable[k];
        *taxable[k] = Money();
    }

    // 8. The taxes: the taxable amount times the rate is the tax in cents, rounded as the tax says.
    auto computeTax = [&](int k) {
        int64_t bias = 0;
        switch (rounding[k]) {
        case TaxRounding::HalfUp: bias = 5000; break;
        case TaxRounding::Up: bias = 9900; break;
        case TaxRounding::Down: break;
        default: return;
        }
        *tax[k] = Money::fromCents(PercentCents(*taxable[k], rate[k], bias));
    };
    if (rate[1] > 0) computeTax(1);
    if (rate[2] > 0) {
        if (table.Method2 == 1) {
            if (!manual[1].isZero()) t.Tax1 = manual[1];
            if (!t.Taxable2.isZero()) t.Taxable2 += t.Tax1;
        }
        computeTax(2);
    }
    if (rate[3] > 0) {
        if (table.Method3 == 1) {
            if (!manual[1].isZero()) t.Tax1 = manual[1];
            if (!t.Taxable3.isZero()) t.Taxable3 += t.Tax1;
        } else if (table.Method3 == 2) {
            if (!manual[1].isZero()) t.Tax1 = manual[1];
            if (!manual[2].isZero()) t.Tax2 = manual[2];
            if (!t.Taxable3.isZero()) t.Taxable3 += t.Tax1 + t.Tax2;
        }
        computeTax(3);
    }

    // 9. Minimums: a taxable amount up to its tax's minimum is not taxed.
    for (int k = 1; k <= 3; ++k) {
        if (*taxable[k] > Money() && *taxable[k] <= limit[k]) *taxable[k] = *tax[k] = Money();
    }
    // 10. Manual taxes win.
    for (int k = 1; k <= 3; ++k)
        if (!manual[k].isZero()) *tax[k] = manual[k];

    // 11. The tax total, the sale total and the grand total.
    t.TaxTotal = t.Tax1 + t.Tax2 + t.Tax3;
    if (!checkAndRound(t.TaxTotal)) return 1;
    if (!checkAndRound(t.SaleTotal)) return 1;
    Money grand = t.SaleTotal + t.TaxTotal;
    int16_t status = 0;
    CheckLimits(st, screen, grand, status);
    if (status != 0) return 1;

    // 12. On the window.
    if (mode < TotalsMode::Quiet) {
        Money quantity;
        for (int i = 1; i <= count; ++i) quantity += lines.Quantity[static_cast<size_t>(i)];
        TotalTexts texts;
        texts.SubTotal = rt::Format(t.SaleTotal, st.Station.MoneyFormat);
        texts.Tax = rt::Format(t.TaxTotal, st.Station.MoneyFormat);
        texts.Total = rt::Format(grand, st.Station.MoneyFormat);
        texts.QuantityTotal = "(Quantity Total: " + rt::Format(quantity, st.Station.QuantityFormat) + ")";
        screen.ShowTotals(texts);
    }
    return 0;
}

void putcusttax(RegisterState& st) {
    ClearTaxOverrides(st);
    auto& lines = st.SaleLine;
    const int count = std::min<int>(st.TransHeader.LineCount, kMaxLines);
    for (int i = 1; i <= count; ++i) {
        const auto s = static_cast<size_t>(i);
        if (st.Settings.cell(SysDefCell::KeepNontaxable) != 0) {
            // A line whose product has gone keeps its own code as the product's.
            const int16_t code = ProductTaxCode(st, lines.ProductCode[s]).value_or(lines.TaxCode[s]);
            lines.TaxCode[s] = code != 0 ? st.CurrentCustomer.TaxCode : int16_t{0};
        } else {
            const int16_t type = lines.TypeCode[s];
            if (type == LineType::Product || type == LineType::Service || type == LineType::Rental ||
                type == LineType::SpecialCharge)
                lines.TaxCode[s] = st.CurrentCustomer.TaxCode;
        }
    }
}

void putdefaulttax(RegisterState& st) {
    ClearTaxOverrides(st);
    auto& lines = st.SaleLine;
    const int count = std::min<int>(st.TransHeader.LineCount, kMaxLines);
    for (int i = 1; i <= count; ++i) {
        const auto s = static_cast<size_t>(i);
        if (auto code = ProductTaxCode(st, lines.ProductCode[s])) lines.TaxCode[s] = *code;
        if (lines.TypeCode[s] == LineType::Payment || lines.TypeCode[s] == LineType::GiftCertificate)
            lines.TaxCode[s] = 0;
    }
}

void ClearPriceLevels(RegisterState& st) {
    auto& p = st.CurrentProduct;
    for (Money* m : {&p.QtyA, &p.QtyB, &p.QtyC, &p.QtyD, &p.QtyE, &p.QtyAPrice, &p.QtyBPrice, &p.QtyCPrice,
                     &p.QtyDPrice, &p.QtyEPrice, &p.CustomerAPrice, &p.CustomerBPrice, &p.CustomerCPrice,
                     &p.CustomerDPrice, &p.CustomerEPrice})
        *m = Money();
}
