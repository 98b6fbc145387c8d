/*
 * Turns the register's state into the texts of the customer display, without changing that state.
 * CustomerDisplayRowsFor chooses between sale lines alone, lines with the summary right below
 * them, and lines cut off above a summary held at the bottom, filling rows through SaleRow and
 * SummaryRow. The other functions build the scrolling text, picture paths and title.
 */
#include "register/receipts/customerdisplay.h"

#include <algorithm>

#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"

namespace {

// The line number is 1-based and the price is the line's total: 3 at 2.50 shows 7.50.
CustomerDisplayRow SaleRow(const RegisterState& st, int line) {
    const auto l = static_cast<size_t>(line);
    const Money qty = st.SaleLine.Quantity[l];
    CustomerDisplayRow r;
    r.Qty = qty.toString();
    r.Description = st.SaleLine.DescriptionOne[l];
    r.Price = rt::Format(qty * st.SaleLine.Price[l], "########.00");
    return r;
}

CustomerDisplayRow SummaryRow(const RegisterState& st, int k) {
    const auto i = static_cast<size_t>(k);
    return {"", st.TenderState.SummaryText[i], st.TenderState.SummaryAmount[i], true};
}

}  // namespace

CustomerDisplayRows CustomerDisplayRowsFor(const RegisterState& st) {
    CustomerDisplayRows rows{};
    const int n = std::clamp<int>(st.TransHeader.LineCount, 0, kMaxLines);
    // Index a is the last summary entry, so a + 1 rows are needed; the cap of 11 keeps them within
    // twelve.
    const int a = std::min<int>(st.TenderState.SummaryShown, kCustomerDisplayRows - 1);
    if (a < 1) {
        // The last twelve lines, or all of them from the top.
        const int first = n >= kCustomerDisplayRows ? n - (kCustomerDisplayRows - 1) : 1;
        for (int line = first, row = 0; line <= n; ++line, ++row) rows[static_cast<size_t>(row)] = SaleRow(st, line);
        return rows;
    }
    if (n + a <= kCustomerDisplayRows - 1) {
        for (int line = 1; line <= n; ++line) rows[static_cast<size_t>(line - 1)] = SaleRow(st, line);
        for (int k = 0; k <= a; ++k) rows[static_cast<size_t>(n + k)] = SummaryRow(st, k);
        return rows;
    }
    // The summary keeps rows 11 - a to 11; the lines give way above it, line n in row 10 - a.
    for (int k = 0; k <= a; ++k) rows[static_cast<size_t>(kCustomerDisplayRows - 1 - a + k)] = SummaryRow(st, k);
    for (int row = 10 - a, line = n; row >= 0 && line >= 1; --row, --line)
        rows[static_cast<size_t>(row)] = SaleRow(st, line);
    return rows;
}

// "ABCD" at position 3 gives "CDABCD".
std::string ScrollLine(const std::string& text, int position) { return rt::Mid(text, position) + text; }

std::string DisplayPicturePath(const RegisterState& st, const std::string& name) {
    return st.Station.AppPath + "\\images\\" + name;
}

std::string SlidePicturePath(const RegisterState& st, int number) {
    return DisplayPicturePath(st, "Slide" + std::to_string(number) + ".bmp");
}

std::string CustomerDisplayTitle(const RegisterState& st, rt::Date day) {
    const std::string head =
        st.MonitorSettings.TitleFromReceipt == 1 ? st.Settings.Captions[1] : std::string("Selvo\u00ae Point-of-Sale");
    return head + "    (" + rt::Format(day, "d mmm yyyy") + ")";
}
