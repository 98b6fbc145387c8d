#include "register/core/lookup.h"

#include <algorithm>
#include <vector>

#include "common/fieldhelpers.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "register/core/messages.h"
#include "register/core/pricing.h"
#include "register/core/totals.h"

namespace {

constexpr int kKitSlots = 16;

std::string Text(const db::Recordset& rs, std::string_view field) { return suite::NullToText(rs(field)); }
Money Amount(const db::Recordset& rs, std::string_view field) { return suite::NullToZero(rs(field)).toMoney(); }
int16_t Whole(const db::Recordset& rs, std::string_view field) { return suite::NullToZero(rs(field)).toInt(); }
bool YesNo(const db::Recordset& rs, std::string_view field) { return suite::NullToZero(rs(field)).toBool(); }

size_t CurrentSlot(const RegisterState& st) {
    const int line = st.TransHeader.CurrentLine;
    if (line < 0 || line >= kLineSlots) throw rt::RuntimeError(9);  // subscript out of range
    return static_cast<size_t>(line);
}

// The product table on its "Product Code" index, at `code`; false when no product has it.
bool SeekProduct(db::Recordset& p, const std::string& code) {
    p.SeekRow("=", {code});
    return !p.NoMatch();
}

// Puts the product table back on its usual index, "Product Code", whatever happens on the way.
struct ProductIndexBack {
    db::Recordset& p;
    explicit ProductIndexBack(db::Recordset& table) : p(table) {}
    ProductIndexBack(const ProductIndexBack&) = delete;
    ProductIndexBack& operator=(const ProductIndexBack&) = delete;
    ~ProductIndexBack() {
        try {
            if (p.Index() != "Product Code") p.setIndex("Product Code");
        } catch (...) {
        }
    }
};

// The product table at `code`: by product code, then, with settings cell 46 at 1, by SKU, when the table
// is left on the "SKU" index. False, with the table on "Product Code", when neither finds it.
bool FindProduct(RegisterState& st, const std::string& code) {
    db::Recordset& p = st.DbHandles.Product1;
    if (SeekProduct(p, code)) return true;
    if (st.Settings.cell(SysDefCell::TrySku) != 1) return false;
    p.setIndex("SKU");
    if (SeekProduct(p, code)) return true;
    p.setIndex("Product Code");
    return false;
}

// The bulk pack a product names, and how many of the product one pack holds.
struct BulkPack {
    std::string code;
    Money breakdown;
};
BulkPack BulkOf(const db::Recordset& p) { return {Text(p, "Bulk Product Code"), Amount(p, "Bulk Brkdwn Qty")}; }

// The quantities available at each level for the product of the current line: [0] the product alone,
// then with its bulk pack and that pack's own bulk pack where they are named and found. The product table
// is put back on the product's record when a bulk product was named. Empty when the product is not found;
// a failure on the way ends the list where it is.
std::vector<Money> AvailableLevels(RegisterState& st, const std::string& code) {
    db::Recordset& p = st.DbHandles.Product1;
    std::vector<Money> levels;
    std::string bookmark;
    try {
        if (!SeekProduct(p, code)) return levels;
        bookmark = p.Bookmark();
        const Money inventory = Amount(p, "Inventory Qty");
        st.CurrentProduct.BulkInventoryQty = inventory;
        levels.push_back(inventory);
        const BulkPack first = BulkOf(p);
        if (first.code.empty()) return levels;
        if (SeekProduct(p, first.code)) {
            const Money level1 = inventory + Amount(p, "Inventory Qty") * first.breakdown;
            levels.push_back(level1);
            const BulkPack second = BulkOf(p);
            if (!second.code.empty() && SeekProduct(p, second.code))
                levels.push_back(level1 + Amount(p, "Inventory Qty") * second.breakdown * first.breakdown);
        }
    } catch (const rt::RuntimeError&) {
        // What was reached stands.
    }
    try {
        if (!bookmark.empty()) p.setBookmark(bookmark);
    } catch (const rt::RuntimeError&) {
    }
    return levels;
}

}  // namespace

void getproduct(RegisterState& st, std::string& code, int16_t mode) {
    db::Recordset& p = st.DbHandles.Product1;
    auto& cp = st.CurrentProduct;

    if (!FindProduct(st, code)) {
        code = "1";
        return;
    }
    // From here the table stands on the product.
    const ProductIndexBack back{p};

    cp.ProductCode = Text(p, "Product Code");
    cp.DescriptionOne = Text(p, "Description One");
    cp.SalesUnit = Text(p, "Sales Unit");
    cp.TaxCode = Whole(p, "Tax Code");
    cp.StandardPrice = Amount(p, "Standard Price");
    cp.PromotionalOR = Whole(p, "Promotional O/R");
    cp.PromotionalPrice = Amount(p, "Promotional Price");
    cp.CurrentCost = Amount(p, "Current Cost");
    if (Whole(p, "Commission Code") == 1) cp.CommissionCode = 1;

    if (mode == 1) {
        cp.Location = Text(p, "Location");
    } else {
        auto& lines = st.SaleLine;
        const size_t l = CurrentSlot(st);
        lines.DescriptionTwo[l] = Text(p, "Description Two");
        lines.Quantity[l] = Amount(p, "Standard Sales Qty");
        int16_t flags = 0;
        if (YesNo(p, "Serial Number")) flags |= LineFlag::SerialNumber;
        if (YesNo(p, "Food Stamp")) flags |= LineFlag::FoodStamp;
        if (Text(p, "Matrix Code").substr(0, 2) == "?1") flags |= LineFlag::IdRequired;
        const std::string kit = rt::UCase(Text(p, "Kitted/Carry Along"));
        if (kit == "K") {
            cp.KitOrCarryAlong = 1;
            flags |= LineFlag::Kit;
        } else if (kit == "C") {
            cp.KitOrCarryAlong = -1;
        } else {
            cp.KitOrCarryAlong = 0;
        }
        lines.LineFlags[l] = flags;
        int16_t type = Whole(p, "Type Code");
        if (type < LineType::Product || type > LineType::SpecialCharge) type = LineType::Product;
        lines.TypeCode[l] = type;
        if (type == LineType::Payment || type == LineType::GiftCertificate) {
            cp.TaxCode = 0;
            lines.Quantity[l] = Money::fromWhole(1);
        }
        if (st.CurrentCustomer.AutoTaxCode != 0) {
            if (st.Settings.cell(SysDefCell::KeepNontaxable) == 0) {
                if (type != LineType::Payment && type != LineType::GiftCertificate)
                    cp.TaxCode = st.CurrentCustomer.TaxCode;
            } else {
                // A nontaxable product stays nontaxable, whatever the line's kind.
                const int16_t own = Whole(p, "Tax Code");
                cp.TaxCode = own != 0 ? st.CurrentCustomer.TaxCode : int16_t{0};
            }
        }
    }

    db::Recordset& p2 = st.DbHandles.Product2;
    p2.SeekRow("=", {cp.ProductCode});
    if (p2.NoMatch()) {
        ClearPriceLevels(st);
    } else {
        Money* const prices[] = {&cp.QtyAPrice, &cp.QtyBPrice, &cp.QtyCPrice, &cp.QtyDPrice, &cp.QtyEPrice};
        Money* const breaks[] = {&cp.QtyA, &cp.QtyB, &cp.QtyC, &cp.QtyD, &cp.QtyE};
        Money* const customer[] = {&cp.CustomerAPrice, &cp.CustomerBPrice, &cp.CustomerCPrice, &cp.CustomerDPrice,
                                   &cp.CustomerEPrice};
        for (int i = 0; i < 5; ++i) {
            const std::string letter(1, static_cast<char>('A' + i));
            *prices[i] = Amount(p2, "Qty " + letter + " Price");
            *breaks[i] = Amount(p2, "Qty " + letter);
            *customer[i] = Amount(p2, "Customer " + letter + " Price");
        }
    }
    code.clear();
}

int16_t AvailableQty(RegisterState& st) {
    int16_t answer = 0;
    try {
        const size_t l = CurrentSlot(st);
        if (st.SaleLine.TypeCode[l] != LineType::Product) return 0;
        if (st.Settings.cell(SysDefCell::NotifyZeroInventory) == 0) return 0;
        if (st.CurrentProduct.KitOrCarryAlong == 1) return 0;
        const Money wanted = st.SaleLine.Quantity[l];
        const std::vector<Money> levels = AvailableLevels(st, st.SaleLine.ProductCode[l]);
        for (const Money& available : levels) {
            if (available >= wanted) return 0;
            answer = -1;
            st.DialogExchange.BulkInfoText = rt::Str(available);
        }
    } catch (const rt::RuntimeError&) {
        // The answer reached so far stands.
    }
    return answer;
}

void BulkInfo(RegisterState& st) {
    auto& text = st.DialogExchange.BulkInfoText;
    text.clear();
    try {
        const size_t l = CurrentSlot(st);
        if (st.SaleLine.TypeCode[l] != LineType::Product) {
            text = "N/A";
            return;
        }
        for (const Money& available : AvailableLevels(st, st.SaleLine.ProductCode[l])) text = rt::Str(available);
    } catch (const rt::RuntimeError&) {
        // The text reached so far stands.
    }
}

int16_t RentalAvailable(RegisterState& st) {
    const size_t l = CurrentSlot(st);
    if (st.SaleLine.TypeCode[l] != LineType::Rental) return 1;
    // The line's own product, not whichever record the table was left on.
    db::Recordset& p = st.DbHandles.Product1;
    if (!SeekProduct(p, st.SaleLine.ProductCode[l])) return 1;
    return Amount(p, "Inventory Qty").isZero() ? 0 : 1;
}

void CheckGiftSN(RegisterState& st, std::string& number) {
    db::Recordset gift;
    try {
        gift = st.DbHandles.GiftDb.OpenRecordset("Gift", db::dbOpenTable);
        gift.setIndex("Certificate SN");
        gift.Seek("=", {number});
        if (gift.NoMatch()) number = "OKSN";
    } catch (const rt::RuntimeError&) {
        // Unreadable: the number stays, which the caller takes as a refusal.
    }
    try {
        if (gift.isOpen()) gift.Close();
    } catch (const rt::RuntimeError&) {
    }
}

void TakeBackLine(RegisterState& st, int line) {
    auto& h = st.TransHeader;
    const int count = std::min<int>(h.LineCount, kMaxLines);
    if (line < 1 || line > count) return;
    for (int i = line; i < count; ++i) st.SaleLine.copySlot(i + 1, i);
    st.SaleLine.clearSlot(count);
    h.LineCount = static_cast<int16_t>(count - 1);
    if (h.CurrentLine > h.LineCount) h.CurrentLine = h.LineCount;
}

bool ExplodeKit(RegisterState& st, SalesScreen& screen, std::string& code) {
    db::Recordset& kits = st.DbHandles.Kits;
    auto closeKits = [&] {
        try {
            if (kits.isOpen()) kits.Close();
        } catch (const rt::RuntimeError&) {
        }
    };
    kits.Seek("=", {code});
    if (kits.NoMatch()) {
        closeKits();
        return true;
    }

    // The components, read before any line is added.
    struct Component {
        std::string code;
        Money quantity;
    };
    std::vector<Component> components;
    for (int d = 1; d <= kKitSlots; ++d) {
        const std::string n = std::to_string(d);
        const std::string product = rt::UCase(rt::Trim(Text(kits, "Product " + n)));
        Money q = Amount(kits, "Qty " + n);
        if (q.isNegative() && st.Settings.cell(SysDefCell::NoNegativeQty) != 0) q = Money();
        if (!product.empty()) components.push_back({product, q});
    }
    closeKits();

    // Only the components that are products become lines, so only they count toward the line limit.
    int products = 0;
    for (const Component& c : components) {
        const ProductIndexBack back{st.DbHandles.Product1};  // a SKU find leaves the "SKU" index
        if (FindProduct(st, c.code)) ++products;
    }

    auto& h = st.TransHeader;
    if (h.LineCount + products > kMaxLines) {
        const int carryAlong = h.CurrentLine;
        RegisterMessage(st, screen, RegisterMessageCode::LineLimit);
        screen.removeLine(carryAlong);
        return false;
    }

    auto& lines = st.SaleLine;
    for (const Component& c : components) {
        // Only a code made a product by another station since the count can find the transaction full.
        if (h.LineCount >= kMaxLines) break;
        code = c.code;
        st.CurrentProduct.ProductCode = c.code;
        ++h.LineCount;
        h.CurrentLine = h.LineCount;
        const auto l = static_cast<size_t>(h.CurrentLine);
        lines.clearSlot(h.CurrentLine);
        std::string lookFor = c.code;
        try {
            getproduct(st, lookFor, 0);
        } catch (...) {
            lines.clearSlot(h.CurrentLine);
            --h.LineCount;
            h.CurrentLine = h.LineCount;
            throw;
        }
        if (lookFor == "1") {
            // Not a product: the line goes back, without a message.
            lines.clearSlot(h.CurrentLine);
            --h.LineCount;
            h.CurrentLine = h.LineCount;
            continue;
        }
        screen.EnsureGridRow(h.CurrentLine);
        lines.ProductCode[l] = st.CurrentProduct.ProductCode;
        lines.DescriptionOne[l] = st.CurrentProduct.DescriptionOne;
        lines.SalesUnit[l] = st.CurrentProduct.SalesUnit;
        if (!c.quantity.isZero()) {
            lines.Quantity[l] = c.quantity;
        } else {
            st.DialogExchange.KeypadPriceMode = 0;
            screen.AskQuantity();
        }
        Determineprice(st);
        lines.TaxCode[l] = st.CurrentProduct.TaxCode;
        screen.ShowLine();
        if (ComputeTotals(st, screen, TotalsMode::Display) != 0) return false;
        screen.updateproductbox();
        if (lines.LineFlags[l] & LineFlag::SerialNumber) screen.AskSerial();
    }
    return true;
}
