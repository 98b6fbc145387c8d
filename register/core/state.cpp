/*
 * Keeps the parallel arrays of the sale lines in step, and derives the register's title and mouse
 * pointer from its build. A field added to SaleLineRecord must join all three slot operations, or
 * lines would mix their values. The line count is left to the caller. The title is stored when the
 * build is set, the pointer worked out at each call.
 */
#include "register/core/state.h"

#include <utility>

void SaleLineRecord::clearSlot(int i) {
    const auto s = static_cast<size_t>(i);
    // Only this access checks the range, so it comes first: slot 252 or -1 (huge once cast) throws
    // before anything is cleared.
    ProductCode.at(s).clear();
    DescriptionOne[s].clear();
    TaxCode[s] = 0;
    SalesUnit[s].clear();
    Price[s] = Money();
    PriceLevel[s] = 0;
    Quantity[s] = Money();
    DollarDiscount[s] = Money();
    PercentDiscount[s] = 0;
    DescriptionTwo[s].clear();
    LineFlags[s] = 0;
    SerialNumber[s].clear();
    TypeCode[s] = 0;
}

void SaleLineRecord::copySlot(int from, int to) {
    const auto f = static_cast<size_t>(from), t = static_cast<size_t>(to);
    // Both slots are checked here, before the first write.
    ProductCode.at(t) = ProductCode.at(f);
    DescriptionOne[t] = DescriptionOne[f];
    TaxCode[t] = TaxCode[f];
    SalesUnit[t] = SalesUnit[f];
    Price[t] = Price[f];
    PriceLevel[t] = PriceLevel[f];
    Quantity[t] = Quantity[f];
    DollarDiscount[t] = DollarDiscount[f];
    PercentDiscount[t] = PercentDiscount[f];
    DescriptionTwo[t] = DescriptionTwo[f];
    LineFlags[t] = LineFlags[f];
    SerialNumber[t] = SerialNumber[f];
    TypeCode[t] = TypeCode[f];
}

void SaleLineRecord::swapSlots(int a, int b) {
    const auto x = static_cast<size_t>(a), y = static_cast<size_t>(b);
    std::swap(ProductCode.at(x), ProductCode.at(y));
    std::swap(DescriptionOne[x], DescriptionOne[y]);
    std::swap(TaxCode[x], TaxCode[y]);
    std::swap(SalesUnit[x], SalesUnit[y]);
    std::swap(Price[x], Price[y]);
    std::swap(PriceLevel[x], PriceLevel[y]);
    std::swap(Quantity[x], Quantity[y]);
    std::swap(DollarDiscount[x], DollarDiscount[y]);
    std::swap(PercentDiscount[x], PercentDiscount[y]);
    std::swap(DescriptionTwo[x], DescriptionTwo[y]);
    std::swap(LineFlags[x], LineFlags[y]);
    std::swap(SerialNumber[x], SerialNumber[y]);
    std::swap(TypeCode[x], TypeCode[y]);
}

// Build already holds its default, Touch, when this body runs.
RegisterState::RegisterState() { ProgramTitle = RegisterTitle(*this); }

std::string RegisterTitle(const RegisterState& st) {
    return st.Build == RegisterBuild::Keyboard ? "Selvo\u00ae POS Cash Register" : "Selvo\u00ae Cash Register";
}

int16_t RegisterPointer(const RegisterState& st) {
    return st.Build == RegisterBuild::Keyboard ? int16_t{0} : st.TouchSettings.MousePointer;
}

void SetRegisterBuild(RegisterState& st, RegisterBuild build) {
    // Build goes first because RegisterTitle reads it; the other order would store the previous
    // build's title.
    st.Build = build;
    st.ProgramTitle = RegisterTitle(st);
}
