#include "register/receipts/lookups.h"

#include <cmath>
#include <string>

#include "common/fieldhelpers.h"
#include "platform/db/dao.h"
#include "platform/runtime/strings.h"
#include "register/core/enums.h"
#include "register/core/opendb.h"
#include "register/core/totals.h"

namespace {

constexpr auto kScratch = static_cast<size_t>(kScratchLine);
constexpr int16_t kKitComponents = 16;

void CloseKits(RegisterState& st) {
    if (st.DbHandles.Kits.isOpen()) st.DbHandles.Kits.Close();
}

std::string Text(const db::Recordset& rs, const std::string& field) { return suite::NullToText(rs(field)); }
db::Variant Number(const db::Recordset& rs, const std::string& field) { return suite::NullToZero(rs(field)); }

// The list amount, before rounding to cents, of `quantity` of the product SavingsLine has just looked
// up, for an amount of 0 or above.
Money UnsignedListAmount(const RegisterState& st, Money quantity, Money amount) {
    const Money atListPrice = quantity * st.SaleLine.Price[kScratch];
    if (atListPrice > amount) return atListPrice;
    double discount = st.SaleLine.PercentDiscount[kScratch];
    if (discount > 1) discount /= 100;  // kept as a whole percentage
    if (discount <= 0 || discount >= 1) return amount;
    // The one step in double precision: the standard price grossed up by the discount.
    const Money price = Money::fromDouble(st.SaleLine.DollarDiscount[kScratch].toDouble() / (1 - discount));
    const Money grossedUp = quantity * price;
    return grossedUp > amount ? grossedUp : amount;
}

}  // namespace

std::string IsKitShown(RegisterState& st, const std::string& code) {
    db::Recordset& kits = st.DbHandles.Kits;
    kits.SeekRow("=", {code});
    if (!kits.NoMatch() && Number(kits, "Show Kit").toInt() != 0 && st.TransHeader.SalesReturn == 0) return "";
    CloseKits(st);
    return std::string(kNotOneKit);
}

bool KitLines(RegisterState& st, int16_t n) {
    if (n > kKitComponents) {
        CloseKits(st);
        return false;
    }
    const db::Recordset& kits = st.DbHandles.Kits;
    const std::string number = std::to_string(n);
    st.SaleLine.Quantity[kScratch] = Number(kits, "Qty " + number).toMoney();
    st.SaleLine.ProductCode[kScratch] = rt::UCase(rt::Trim(Text(kits, "Product " + number)));
    const std::string& code = st.SaleLine.ProductCode[kScratch];
    if (code.empty()) return false;

    db::Recordset& products = st.DbHandles.Product1;
    products.SeekRow("=", {code});
    if (products.NoMatch()) return false;
    const int16_t type = Number(products, "Type Code").toInt();
    if (type == LineType::Rental || type == LineType::Payment || type == LineType::GiftCertificate) return false;
    st.SaleLine.DescriptionOne[kScratch] = Text(products, "Description One");
    return true;
}

void SavingsLine(RegisterState& st) {
    db::Recordset& products = st.DbHandles.Product1;
    products.SeekRow("=", {st.SaleLine.ProductCode[kScratch]});
    if (products.NoMatch()) {
        st.SaleLine.PercentDiscount[kScratch] = 0;
        st.SaleLine.Price[kScratch] = Money();
        st.SaleLine.DollarDiscount[kScratch] = Money();
        return;
    }
    st.SaleLine.PercentDiscount[kScratch] = Number(products, "List Discount").toDouble();
    st.SaleLine.Price[kScratch] = Number(products, "List Price").toMoney();
    st.SaleLine.DollarDiscount[kScratch] = Number(products, "Standard Price").toMoney();
}

int16_t CenterColumn(std::string_view text, int16_t width) {
    // nearbyint rounds halves to even in the default rounding mode, as does CInt.
    const float half = std::nearbyint(static_cast<float>(rt::Len(text)) / 2.0f);
    return rt::CInt(static_cast<double>(static_cast<float>(width) / 2.0f - half + 1.0f));
}

std::vector<KitComponentLine> KitBlock(RegisterState& st, int line) {
    const auto s = static_cast<size_t>(line);
    const int16_t type = st.SaleLine.TypeCode[s];
    if (type != LineType::Product && type != LineType::Service) return {};
    if ((st.SaleLine.LineFlags[s] & LineFlag::Kit) == 0) return {};

    // A failed open that the user cancelled leaves the kits table closed: the seek below then fails and
    // the failure passes to the receipt.
    int16_t number = DbNumber::Kits;
    OPENFILE(st, number);
    if (IsKitShown(st, st.SaleLine.ProductCode[s]) == kNotOneKit) return {};

    std::vector<KitComponentLine> components;
    for (int16_t n = 1; n <= kKitComponents; ++n) {
        if (KitLines(st, n)) components.push_back({st.SaleLine.DescriptionOne[kScratch], st.SaleLine.Quantity[kScratch]});
    }
    KitLines(st, 20);
    return components;
}

Money ListAmount(RegisterState& st, int line, Money& listTotal) {
    const auto s = static_cast<size_t>(line);
    const Money amount = LineAmount(st.SaleLine, line);
    Money list = amount;
    const int16_t type = st.SaleLine.TypeCode[s];
    if (type != LineType::Payment && type != LineType::GiftCertificate) {
        st.SaleLine.ProductCode[kScratch] = st.SaleLine.ProductCode[s];
        SavingsLine(st);
        // A line that gives money back (a return, an exchange, a negative price) lists as the same line
        // sold, with the sign turned: its list amount is as far above its amount in size as a sale's, so
        // that it takes back the savings its sale gave and never shows a refund as money saved.
        const bool refund = amount.isNegative();
        list = UnsignedListAmount(st, refund ? -st.SaleLine.Quantity[s] : st.SaleLine.Quantity[s],
                                  refund ? -amount : amount);
        if (refund) list = -list;
    }
    RoundCents(list);
    listTotal += list;
    return list;
}

std::optional<SavingsSummary> SavingsFigures(Money listTotal, Money saleTotal) {
    if (listTotal <= saleTotal) return std::nullopt;
    return SavingsSummary{listTotal, saleTotal, listTotal - saleTotal};
}
