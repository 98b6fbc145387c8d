#include "register/receipts/tapereceipt.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QCoreApplication>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/files/filetable.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/enums.h"
#include "register/core/lockretry.h"
#include "register/core/totals.h"
#include "register/receipts/lookups.h"
#include "register/receipts/printer.h"
#include "register/receipts/receiptstore.h"

namespace {

namespace C = SysDefCell;

// Columns of a text: its characters, not its bytes (the marks are two bytes in memory, one on disk).
int Cols(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// One receipt line under construction, in the print statement's manner: items at columns.
class LineWriter {
public:
    LineWriter(ReceiptSink& sink, std::string blank) : sink_(sink), blank_(std::move(blank)) {}

    // Whether the lines from here on count toward the document breaks.
    void counting(bool on) { counted_ = on; }
    // Whether a page check follows the lines from here on (the laser page's).
    void checking(bool on) { checked_ = on; }
    // Marks of the next line ended (the laser page's column-head block and end of the items).
    void columnHead(bool rule = false) {
        marks_.columnHead = true;
        marks_.rule = rule;
    }
    void itemsDone() { marks_.itemsDone = true; }

    // Moves to column n (below 1: 1); to a new line first when the line has passed it, unless a widened
    // field passed it, which the item then follows directly.
    LineWriter& tab(int n) {
        n = std::max(n, 1);
        if (cols() > n - 1) {
            if (widened_) {
                next_ = 0;
                return *this;
            }
            flush();
        }
        next_ = n;
        return *this;
    }
    LineWriter& text(const std::string& s) {
        if (next_ != 0 || line_.items.empty()) {
            line_.items.push_back({next_ != 0 ? next_ : cols() + 1, s});
            next_ = 0;
        } else {
            line_.items.back().text += s;
        }
        return *this;
    }
    // A formatted amount filled from the right in a field of `width` at column n.
    LineWriter& field(int n, const std::string& formatted, int width) {
        const int len = Cols(formatted);
        if (len <= width) return tab(n).text(std::string(static_cast<size_t>(width - len), ' ') + formatted);
        if (cols() > n - 1 && !widened_) flush();
        trimEnd();
        const int start = std::max(n + width - len, cols() + 1);
        next_ = start > cols() + 1 ? start : 0;  // over blanks, or directly after the text
        text(formatted);
        if (start + len - 1 > n + width - 1) widened_ = true;
        return *this;
    }
    // Ends the line (an empty line is the blank-line text).
    void end() { flush(); }
    void blank() {
        ReceiptLine b;
        if (!blank_.empty()) b.items.push_back({1, blank_});
        send(b);
    }
    // A line of its own, as it is (the statement file's).
    void verbatim(const std::string& s) {
        ReceiptLine l;
        l.items.push_back({1, s});
        send(l);
    }
    bool pending() const { return !line_.items.empty() || next_ != 0; }

private:
    int cols() const {
        if (line_.items.empty()) return 0;
        const ReceiptLine::Item& last = line_.items.back();
        return last.column - 1 + Cols(last.text);
    }
    // Drops the blanks at the end of the line.
    void trimEnd() {
        while (!line_.items.empty()) {
            std::string& t = line_.items.back().text;
            t = rt::RTrim(t);
            if (!t.empty()) break;
            line_.items.pop_back();
        }
    }
    void send(ReceiptLine& l) {
        l.counted = counted_;
        l.pageCheck = checked_;
        l.columnHead = marks_.columnHead;
        l.rule = marks_.rule;
        l.itemsDone = marks_.itemsDone;
        marks_ = ReceiptLine{};
        sink_.Line(l);
    }
    void flush() {
        if (line_.items.empty()) {
            blank();
        } else {
            send(line_);
        }
        line_ = ReceiptLine{};
        next_ = 0;
        widened_ = false;
    }
    ReceiptSink& sink_;
    std::string blank_;
    ReceiptLine line_;
    int next_ = 0;  // the column of the next item; 0: it continues the last one
    bool counted_ = false;
    bool checked_ = false;
    ReceiptLine marks_;
    bool widened_ = false;
};

std::string Amount9(Money m) { return rt::Format(m, "#####0.00"); }
std::string Amount10(Money m) { return rt::Format(m, "######0.00"); }

std::string QuantityMask(int decimals) {
    switch (decimals) {
        case 1: return "########0";
        case 2: return "######0.0";
        case 3: return "####0.000";
        default: return "#####0.00";
    }
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(std::max(n, 0)), c); }

// The first `count` characters of a text.
std::string LeftChars(const std::string& s, int count) {
    size_t i = 0;
    for (int n = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == count) break;
    }
    return s.substr(0, i);
}

// A tender slot's comment cut to leave one blank before a text starting at column `column`.
std::string CommentBefore(const RegisterState& st, int slot, int column) {
    const std::string& c = st.TenderState.Comments.at(static_cast<size_t>(slot));
    const int room = std::max(column - 2, 0);
    return Cols(c) > room ? LeftChars(c, room) : c;
}


// The columns of the totals and everything after them.
struct TailColumns {
    int amount10, amount9;  // the 10- and 9-character amount fields
    int nameEnd;            // a tax or tender name ends just before this column
    const char* discountEnd;
    int discountPercent, discount, subtotal, total;
    int stampItemsTotal, stampsReceived, nonStampItems, stampItems, stampsToCustomer, stampsFromCustomer;
    int cashFrom, cashTo;
    int tenderTotal, change, onAccount;
    int starsAt, summaryAt, savingsLabel, savingsAmount;
    int signatureAt, dueAt;
};

TailColumns TapeTail(int w) {
    return {.amount10 = w + 31, .amount9 = w + 32, .nameEnd = 31, .discountEnd = "",
            .discountPercent = 4, .discount = 11, .subtotal = 23, .total = 26,
            .stampItemsTotal = 9, .stampsReceived = 11, .nonStampItems = 11, .stampItems = 15,
            .stampsToCustomer = 8, .stampsFromCustomer = 6, .cashFrom = 13, .cashTo = 15,
            .tenderTotal = 17, .change = 25, .onAccount = 21,
            .starsAt = 1, .summaryAt = 11, .savingsLabel = 6, .savingsAmount = 26,
            .signatureAt = 1, .dueAt = 10};
}
// The laser receipt's: every amount ends at column 77, every label but the discount's at 67.
constexpr TailColumns kLaserTail{.amount10 = 68, .amount9 = 69, .nameEnd = 68, .discountEnd = " ",
                                 .discountPercent = 17, .discount = 17, .subtotal = 60, .total = 63,
                                 .stampItemsTotal = 46, .stampsReceived = 48, .nonStampItems = 48, .stampItems = 52,
                                 .stampsToCustomer = 45, .stampsFromCustomer = 43, .cashFrom = 50, .cashTo = 52,
                                 .tenderTotal = 54, .change = 62, .onAccount = 58,
                                 .starsAt = 20, .summaryAt = 30, .savingsLabel = 25, .savingsAmount = 46,
                                 .signatureAt = 21, .dueAt = 30};

// Sets ReceiptKind as the layout's set-up does.
int16_t SetTapeReceiptKind(RegisterState& st, const TapeLayout& layout) {
    if (layout.openTransactions && st.OpenTransactionReceipt != 0) {
        st.OpenTransactionReceipt = 0;
        st.ReceiptKind = ReceiptKinds::OpenTransaction;
    } else {
        const int invoiceCell = layout.laser ? SysDefCell::LaserInvoiceDefault : SysDefCell::TapeInvoiceDefault;
        st.ReceiptKind = st.Settings.cell(invoiceCell) != 0 && st.TenderState.ChangeDue == Money()
                             ? ReceiptKinds::Invoice
                             : ReceiptKinds::Receipt;
    }
    return st.ReceiptKind;
}

// The text of an empty line: two blanks for the text-only driver row 3.
std::string BlankLineText(const RegisterState& st) {
    return st.Settings.cell(SysDefCell::PrinterDriver) == 3 ? "  " : "";
}

}  // namespace

std::string ReceiptMediumTime(const std::string& recordTime) {
    const std::optional<rt::Date> t = rt::ParseDate(recordTime);
    return t ? rt::Format(*t, "Medium Time") : recordTime;
}

std::string ReceiptLine::Text() const {
    std::string s;
    int cols = 0;
    for (const Item& item : items) {
        if (cols < item.column - 1) {
            s.append(static_cast<size_t>(item.column - 1 - cols), ' ');
            cols = item.column - 1;
        }
        s += item.text;
        cols += Cols(item.text);
    }
    return s;
}

void ComposeTapeReceipt(RegisterState& st, ReceiptSink& sink, const TapeLayout& layout) {
    auto cell = [&](int n) { return static_cast<int>(st.Settings.cell(n)); };
    auto& cap = st.Settings.Captions;
    const bool laser = layout.laser;
    // The layout's own cell of a tape cell: the laser cells replace the tape's one for one.
    auto own = [&](int tapeCell, int laserCell) { return cell(laser ? laserCell : tapeCell); };

    const int driver = cell(C::PrinterDriver);
    const bool wideLine = driver == 2 && cell(C::StarTsp) == 1 &&
                          (!layout.wideLineNeedsStandardHeading || cell(C::TapeStandardHeadingFont) == 1);
    const int w = !laser && cell(C::TapeWidth42) == 1 ? (wideLine ? 6 : 2) : 0;
    int format = own(C::TapeFormat, C::LaserFormat);
    const int kind = SetTapeReceiptKind(st, layout);
    const std::string qtyMask = QuantityMask(cell(C::QtyDecimals));
    const bool taxNumber = own(C::TapeTaxNumber, C::LaserTaxNumber) == 1 &&
                           (st.TransTotals.Exempt1 != Money() || st.TransTotals.Exempt2 != Money() ||
                            st.TransTotals.Exempt3 != Money() || st.TransHeader.ExemptSet != 0);
    const bool salesReturn = st.TransHeader.SalesReturn != 0;
    int signature = 0, tenderLines = 0;
    bool rental = false;
    Money listTotal;

    LineWriter out(sink, laser ? " " : BlankLineText(st));
    auto blank = [&] {
        if (out.pending()) out.end();
        out.blank();
    };
    auto line = [&] { out.end(); };

    // The laser layout's heading, customer and transaction block, column heads and item lines.
    auto laserTop = [&] {
        if (layout.textHeading) {
            for (size_t c = 1; c <= 4; ++c) {
                if (cap[c].empty()) cap[c] = " ";
                out.tab(CenterColumn(cap[c], 80)).text(cap[c]);
                line();
            }
        }
        for (int i = 0; i < 4; ++i) blank();
        if (salesReturn) {
            out.tab(25).text("******** SALES RETURN ********");
            line();
            blank();
            if (format == 2) format = 0;
            if (format == 3) format = 1;
        }
        if (!cap[7].empty() && kind == ReceiptKinds::OpenTransaction) {
            out.tab(CenterColumn(cap[7], 80)).text(cap[7]);
            line();
            blank();
        }
        if (kind == ReceiptKinds::Invoice) {
            out.tab(50).text("** I N V O I C E **");
            line();
            blank();
        }

        // The customer's name and address on the left, the transaction's data on the right.
        const CurrentCustomerRecord& cu = st.CurrentCustomer;
        const bool identified = cu.Identified == -1;
        std::vector<std::string> address;
        std::string customerNumber = "N/A";
        if (cell(C::LaserNameAddress) != 0 && identified) {
            const std::string name = rt::Trim(rt::Trim(cu.FirstName) + " " + rt::Trim(cu.LastName));
            const std::string company = rt::Trim(cu.Company);
            const std::string street = rt::Trim(cu.Address);
            const std::string city =
                rt::Trim(rt::Trim(cu.City) + ", " + rt::Trim(cu.State) + "  " + rt::Trim(cu.PostalCode));
            if (!name.empty()) address.push_back(name);
            if (!company.empty()) address.push_back(company);
            if (!street.empty()) address.push_back(street);
            if (city != ",") address.push_back(city);
            if (cell(C::LaserPhone) != 0) address.push_back(cu.Phone);
            if (taxNumber) address.push_back("Tax No.: " + cu.TaxNumber);
            if (cell(C::LaserCustomerCode) != 0) customerNumber = cu.CustomerCode;
        }
        address.resize(6);
        const std::string salesperson = cell(C::LaserSalesperson) != 0 ? st.Cashier.ReceiptName : "N/A";
        auto twoColumns = [&](size_t left, const std::string* right) {
            out.tab(5).text(address[left]);
            if (right != nullptr) out.tab(50).text(*right);
            line();
        };
        const std::string number = "No.: " + st.Numbering.NumberText;
        twoColumns(0, &number);
        if (identified) {
            const std::string customer =
                Cols(customerNumber) > 16 ? customerNumber : "Customer No.: " + customerNumber;
            twoColumns(1, &customer);
        }
        const std::string seller = "Salesperson: " + salesperson;
        twoColumns(2, &seller);
        const std::string date = "Date: " + rt::Format(rt::Today(), "Medium Date");
        twoColumns(3, &date);
        const std::string time = "Time: " + ReceiptMediumTime(st.TransHeader.RecordTime);
        twoColumns(4, kind == ReceiptKinds::Invoice ? nullptr : &time);
        if (!address[5].empty()) twoColumns(5, nullptr);
        blank();

        if (cell(C::LaserInvoiceDefault) != 0) {
            out.verbatim(cap[5]);
            out.verbatim(cap[6]);
        }

        out.columnHead(true);
        out.text(Repeat('-', 79));
        line();
        if (format == 2 || format == 3) {
            out.columnHead();
            out.tab(64).text("List").tab(73).text("Your");
            line();
            out.columnHead();
            out.text(" Product Code    Description                       Qty Unit    Price    Price");
        } else {
            out.columnHead();
            out.text(" Product Code    Description                       Qty Unit    Price  Extended");
        }
        line();
        out.columnHead(true);
        out.text(Repeat('-', 79));
        line();
        sink.ColumnHeadsDone();

        out.checking(true);
        const SaleLineRecord& L = st.SaleLine;
        for (int i = 1; i <= st.TransHeader.LineCount; ++i) {
            const size_t k = static_cast<size_t>(i);
            std::string mark;
            if (cell(C::LaserTaxMark) != 0) mark = L.TaxCode[k] == 0 ? "N" : L.TaxCode[k] == 8 ? "E" : "T";
            if (cell(C::LaserFoodStampMark) != 0 && st.TransHeader.FoodStampMode != 0) mark = "F";
            std::string prefix;
            if (L.TypeCode[k] == LineType::Rental && cell(C::LaserRentalPrefix) != 0) {
                prefix = "RENT-";
                rental = true;
            }
            if (format >= 0 && format <= 3) {
                const Money price = format >= 2 ? ListAmount(st, i, listTotal) : L.Price[k];
                out.tab(1).text(L.ProductCode[k]).tab(17).text(prefix + L.DescriptionOne[k]);
                out.field(47, rt::Format(L.Quantity[k], qtyMask), 9).tab(57).text(L.SalesUnit[k]);
                out.field(60, Amount9(price), 9).field(69, Amount9(RoundCents(L.Quantity[k] * L.Price[k])), 9);
                out.tab(78).text(mark);
                line();
                if ((format == 0 || format == 2) && !L.DescriptionTwo[k].empty()) {
                    out.tab(17).text(L.DescriptionTwo[k]);
                    line();
                }
            }
            if ((L.LineFlags[k] & LineFlag::SerialNumber) != 0 && !L.SerialNumber[k].empty()) {
                out.tab(17).text("Serial Number: " + L.SerialNumber[k]);
                line();
            }
            if ((L.LineFlags[k] & LineFlag::Layaway) != 0 || st.TransHeader.Layaway == -1) {
                out.tab(17).text("**Above Item placed on layaway**");
                line();
            }
            if (cell(C::LaserPriceMethod) != 0) {
                if (L.PercentDiscount[k] != 0 || L.DollarDiscount[k] != Money()) {
                    out.tab(17).text("** Above Item Discounted ").tab(42);
                    out.text(rt::Format(L.PercentDiscount[k], "##0.0%") + " **");
                    line();
                } else if (L.PriceLevel[k] == 1) {
                    out.tab(17).text("** Above Item Sale Priced **");
                    line();
                } else if (L.PriceLevel[k] >= 2 && L.PriceLevel[k] <= 6) {
                    out.tab(17).text("** Above Item Quantity Priced **");
                    line();
                }
            }
            if (L.TypeCode[k] == LineType::Product || L.TypeCode[k] == LineType::Service) {
                for (const KitComponentLine& c : KitBlock(st, i)) {
                    out.tab(17).text(c.DescriptionOne).field(47, rt::Format(c.Quantity, qtyMask), 9);
                    line();
                }
            }
        }
        out.itemsDone();
    };

    if (laser) {
        laserTop();
    } else {
        // Heading.
        if (layout.textHeading) {
            blank();
            int emptyCaptions = 0;
            for (int c = 1; c <= 4; ++c) {
                if (cap[static_cast<size_t>(c)].empty()) {
                    ++emptyCaptions;
                    continue;
                }
                const std::string& caption = cap[static_cast<size_t>(c)];
                out.tab(CenterColumn(caption, static_cast<int16_t>(w + 39))).text(caption);
                line();
            }
            for (int i = 0; i < emptyCaptions; ++i) blank();
            blank();
        }

        if (salesReturn) {
            out.tab(9).text("******** SALES RETURN ********");
            line();
            blank();
            if (format == 6) format = 0;
            if (format == 7) format = 1;
        }
        if (!cap[7].empty() && kind == ReceiptKinds::OpenTransaction) {
            out.tab(CenterColumn(cap[7], 42)).text(cap[7]);
            line();
            blank();
        }

        const CurrentCustomerRecord& cu = st.CurrentCustomer;
        if (cell(C::TapeNameAddress) != 0 && cu.Identified == -1) {
            auto at5 = [&](const std::string& s) {
                out.tab(5).text(s);
                line();
            };
            at5(rt::Trim(rt::Trim(cu.FirstName) + " " + rt::Trim(cu.LastName)));
            if (!cu.Company.empty()) at5(cu.Company);
            if (!cu.Address.empty()) at5(cu.Address);
            const std::string city = rt::Trim(cu.City + ", " + cu.State + "  " + cu.PostalCode);
            if (city != ",") at5(city);
            if (cell(C::TapeCustomerCode) != 0) at5(cu.CustomerCode);
            if (cell(C::TapePhone) != 0 && !cu.Phone.empty()) at5(cu.Phone);
            if (taxNumber) at5("Tax No.: " + cu.TaxNumber);
            blank();
        }

        out.text("   #" + st.Numbering.NumberText + Repeat(' ', 9) +
                 (cell(C::TapeSalesperson) != 0 ? st.Cashier.ReceiptName : std::string(" ")));
        line();
        out.text("   DATE: " + rt::Format(rt::Today(), "Medium Date") + "   ")
            .tab(w + 24)
            .text("TIME: " + ReceiptMediumTime(st.TransHeader.RecordTime));
        line();
        if (layout.starSp212DateBlank && driver == 4)
            out.verbatim("  ");
        else
            blank();

        if (format == 6 || format == 7) {
            out.tab(1).text("ITEM/QUANTITY").tab(20).text("LIST PRICE").tab(w + 31).text("YOUR PRICE");
            line();
            out.tab(1).text(Repeat('-', 40 + w));
            line();
            blank();
        }
        sink.ColumnHeadsDone();

        out.counting(true);

        const SaleLineRecord& L = st.SaleLine;
        for (int i = 1; i <= st.TransHeader.LineCount; ++i) {
            const size_t k = static_cast<size_t>(i);
            std::string mark;
            if (cell(C::TapeTaxMark) == 1)
                mark = L.TaxCode[k] == 0 ? "N" : L.TaxCode[k] == 8 ? "E" : "T";
            else if (cell(C::TapeTaxMark) == 2)
                mark = L.TaxCode[k] == 0 ? "\u00aa" : L.TaxCode[k] == 8 ? "E" : "\u00ab";
            if (cell(C::TapeFoodStampMark) != 0 && st.TransHeader.FoodStampMode != 0) mark = "F";
            std::string prefix;
            if (L.TypeCode[k] == LineType::Rental && cell(C::TapeRentalPrefix) != 0) {
                prefix = "RENTAL-";
                rental = true;
            }
            const std::string qty = rt::Format(L.Quantity[k], qtyMask);
            const std::string unit = Amount9(L.Price[k]);
            const Money amount = RoundCents(L.Quantity[k] * L.Price[k]);
            const std::string amountText = Amount9(amount);

            auto quantityLine = [&] {
                out.field(1, qty, 9).tab(11).text(L.SalesUnit[k]).tab(14).text("@");
                out.field(15, unit, 9).tab(26).text(mark);
                out.field(w + 32, amountText, 9);
                line();
            };
            auto shortLine = [&](const std::string& s) {
                out.tab(1).text(s).tab(28).text(mark).field(w + 32, amountText, 9);
                line();
            };
            auto listLine = [&] {
                const Money list = ListAmount(st, i, listTotal);
                return list;
            };
            switch (format) {
                case 0:
                case 1: {
                    const bool wanted = cell(C::TapeQtyLineOnlyMulti) == 0 ||
                                        (cell(C::TapeQtyLineOnlyMulti) == 1 && L.Quantity[k] != Money::fromWhole(1) &&
                                         prefix.empty());
                    if (wanted) {
                        out.text(prefix + L.DescriptionOne[k]);
                        line();
                        if (format == 0 && !L.DescriptionTwo[k].empty()) {
                            out.text(L.DescriptionTwo[k]);
                            line();
                        }
                        quantityLine();
                    } else {
                        shortLine(L.DescriptionOne[k]);
                        if (format == 0 && !L.DescriptionTwo[k].empty()) {
                            out.text(L.DescriptionTwo[k]);
                            line();
                        }
                    }
                    break;
                }
                case 2:
                    out.text(L.DescriptionOne[k] + " " + L.ProductCode[k].substr(0, 13));
                    line();
                    quantityLine();
                    break;
                case 3: shortLine(L.DescriptionOne[k]); break;
                case 4: shortLine(L.ProductCode[k]); break;
                case 5:
                    out.tab(28).text(mark).field(w + 32, amountText, 9);
                    line();
                    break;
                case 6:
                case 7: {
                    const Money list = listLine();
                    out.text(prefix + (format == 6 ? L.DescriptionOne[k] : L.ProductCode[k]));
                    line();
                    if (format == 6 && !L.DescriptionTwo[k].empty()) {
                        out.text(L.DescriptionTwo[k]);
                        line();
                    }
                    out.field(1, qty, 9).tab(11).text(L.SalesUnit[k]).tab(19).text(mark).field(21, Amount9(list), 9);
                    out.field(w + 32, amountText, 9);
                    line();
                    break;
                }
                default: break;
            }
            if ((L.LineFlags[k] & LineFlag::SerialNumber) != 0 && !L.SerialNumber[k].empty()) {
                out.tab(2).text(layout.serialLabel + L.SerialNumber[k]);
                line();
            }
            if ((L.LineFlags[k] & LineFlag::Layaway) != 0 || st.TransHeader.Layaway == -1) {
                out.tab(4).text(layout.layawayNote);
                line();
            }
            if (cell(C::TapePriceMethod) != 0) {
                if (L.PercentDiscount[k] != 0 || L.DollarDiscount[k] != Money()) {
                    out.tab(4).text("** Item Discounted ").tab(23);
                    out.text(rt::Format(L.PercentDiscount[k], "##0.0%") + " **");
                    line();
                } else if (L.PriceLevel[k] == 1) {
                    out.tab(4).text("** Item Sale Priced **");
                    line();
                } else if (L.PriceLevel[k] >= 2 && L.PriceLevel[k] <= 6) {
                    out.tab(4).text("** Item Quantity Priced **");
                    line();
                }
            }
            if (L.TypeCode[k] == LineType::Product || L.TypeCode[k] == LineType::Service) {
                for (const KitComponentLine& c : KitBlock(st, i)) {
                    if (format == 5) continue;
                    out.field(1, rt::Format(c.Quantity, qtyMask), 9).tab(11).text(c.DescriptionOne);
                    line();
                }
            }
        }
    }
    out.counting(false);
    blank();

    const TailColumns col = laser ? kLaserTail : TapeTail(w);
    const TransTotalsRecord& T = st.TransTotals;
    const FoodStampTotalsRecord& F = st.FoodStampTotals;
    auto total10 = [&](int at, const std::string& caption, Money m) {
        out.tab(at).text(caption).field(col.amount10, Amount10(m), 10);
        line();
    };
    auto taxLines = [&](bool lessFoodStamps) {
        TaxTableRecord& tt = st.TaxTable;
        struct Tax { int16_t on; std::string* name; Money amount; Money fs; };
        Tax taxes[] = {{tt.On1, &tt.Name1, T.Tax1, F.Tax1}, {tt.On2, &tt.Name2, T.Tax2, F.Tax2},
                       {tt.On3, &tt.Name3, T.Tax3, F.Tax3}};
        for (Tax& t : taxes) {
            if (t.on == 0) continue;
            *t.name = rt::UCase(*t.name);
            const Money m = lessFoodStamps ? t.amount - t.fs : t.amount;
            out.tab(col.nameEnd - Cols(*t.name)).text(*t.name + Repeat(' ', w));
            out.field(col.nameEnd + w, Amount10(m), 10);  // directly after the name and the w blanks
            line();
        }
    };
    const auto& A = st.TenderState.Amount;
    auto tenderSection = [&] {
        out.counting(true);
        for (int i = 0; i <= 10; ++i) {
            const size_t s = static_cast<size_t>(i);
            if (A[s] <= Money()) continue;
            if (!(kind == ReceiptKinds::Invoice && i == 6)) {
                const std::string& name = st.TenderState.Names[s];
                const int at = col.nameEnd - Cols(name);
                out.text(CommentBefore(st, i, at)).tab(at).text(name).field(col.amount9, Amount9(A[s]), 9);
                line();
                ++tenderLines;
            }
            if (!salesReturn) {
                if (i >= 2 && i <= 9 && i != 6) signature = 1;
                if (i == 6) signature = 2;
            }
        }
        Money total = st.TenderState.Tendered;
        if (kind == ReceiptKinds::Invoice) total = total - A[6];
        if (salesReturn) {
            out.tab(col.tenderTotal).text("TOTAL RETURNED").field(col.amount9, Amount9(total), 9);
            line();
        } else if (tenderLines > 1 && kind < 4) {
            out.tab(col.tenderTotal).text("TOTAL TENDERED").field(col.amount9, Amount9(total), 9);
            line();
        }
        out.counting(false);
    };
    auto foodStampsReceived = [&] {
        total10(col.stampsReceived, "FOOD STAMPS RECEIVED", F.Received);
        if (F.Returned != Money()) total10(col.stampsReceived, "FOOD STAMPS RETURNED", F.Returned);
    };

    switch (st.TransHeader.FoodStampMode) {
        case 1:
            total10(col.stampItemsTotal, "FOOD STAMP ITEMS TOTAL", F.Qualified);
            blank();
            foodStampsReceived();
            break;
        case 2:
            total10(col.nonStampItems, "NON-FOOD STAMP ITEMS", F.NonQualified);
            taxLines(true);
            total10(col.stampItems, "FOOD STAMP ITEMS", F.Qualified);
            blank();
            total10(col.total, "TOTAL", T.SaleTotal + T.TaxTotal - F.TaxTotal);
            blank();
            tenderSection();
            foodStampsReceived();
            break;
        case 3:
            total10(col.stampItemsTotal, "FOOD STAMP ITEMS TOTAL", F.Qualified);
            blank();
            total10(col.stampsToCustomer, "FOOD STAMPS TO CUSTOMER", F.Received);
            total10(col.stampsFromCustomer, "FOOD STAMPS FROM CUSTOMER", F.Returned);
            if (A[0] < Money())
                total10(col.cashFrom, "CASH FROM CUSTOMER", A[0].abs());
            else
                total10(col.cashTo, "CASH TO CUSTOMER", A[0].abs());
            break;
        default:
            if (T.DiscountAmount > Money()) {
                if (st.TransHeader.TransPercentDiscount > 0)
                    total10(col.discountPercent,
                            rt::Format(static_cast<double>(st.TransHeader.TransPercentDiscount) / 100, "Percent") +
                                " TRANSACTION DISCOUNT" + col.discountEnd,
                            -T.DiscountAmount);
                else
                    total10(col.discount, std::string("TRANSACTION DISCOUNT") + col.discountEnd, -T.DiscountAmount);
            }
            if (st.TaxTable.On1 != 0 || st.TaxTable.On2 != 0 || st.TaxTable.On3 != 0)
                total10(col.subtotal, "SUBTOTAL", T.SaleTotal);
            taxLines(false);
            blank();
            total10(col.total, "TOTAL", T.SaleTotal + T.TaxTotal);
            blank();
            tenderSection();
            break;
    }

    if (kind < 3 && !salesReturn) {
        out.tab(col.change).text("CHANGE").field(col.amount9, Amount9(st.TenderState.ChangeDue), 9);
        line();
    } else if (kind == ReceiptKinds::Invoice) {
        out.text(CommentBefore(st, 6, col.onAccount)).tab(col.onAccount);
        out.text(own(C::TapeOnAccount, C::LaserOnAccount) != 0 ? "ON ACCOUNT" : "AMOUNT DUE");
        out.field(col.amount9, Amount9(A[6]), 9);
        line();
    }

    // From the savings summary on, every line counts but the closing blank lines of the rental
    // signature and of the footer.
    out.counting(true);
    const bool listFormat = laser ? format == 2 || format == 3 : format == 6 || format == 7;
    if (own(C::TapeListVsYour, C::LaserListVsYour) != 0 && listFormat) {
        if (const auto s = SavingsFigures(listTotal, T.SaleTotal)) {
            const int stars = laser ? 41 : 40 + w;
            blank();
            out.tab(col.starsAt).text(Repeat('*', stars));
            line();
            out.tab(col.summaryAt).text("* * *  SUMMARY  * * *");
            line();
            out.tab(col.starsAt).text(Repeat('*', stars));
            line();
            out.tab(col.savingsLabel).text("LIST PRICE").field(col.savingsAmount, Amount9(s->ListPrice), 9);
            line();
            out.tab(col.savingsLabel).text("YOUR PRICE").field(col.savingsAmount, Amount9(s->YourPrice), 9);
            line();
            out.tab(col.savingsLabel).text("YOU SAVED").field(col.savingsAmount, Amount9(s->YouSaved), 9);
            line();
            out.tab(col.starsAt).text(Repeat('*', stars));
            line();
            blank();
        }
    }

    auto signatureLine = [&](bool closingCounted) {
        out.tab(col.signatureAt + 2).text("X" + Repeat('_', 36));
        line();
        out.counting(closingCounted);
        blank();
        out.counting(true);
    };
    const int ruleWidth = laser ? 40 : 40 + w;
    if ((own(C::TapeSignCards, C::LaserSignCards) != 0 && signature == 1) ||
        (own(C::TapeSignOrders, C::LaserSignOrders) != 0 && kind == ReceiptKinds::OpenTransaction) ||
        (own(C::TapeSignInHouse, C::LaserSignInHouse) != 0 && signature == 2)) {
        blank();
        if (laser) blank();
        out.tab(col.signatureAt).text(Repeat('_', ruleWidth));
        line();
        if (layout.blankBetweenRules) blank();
        out.tab(col.signatureAt).text(Repeat('_', ruleWidth));
        line();
        blank();
        out.tab(col.signatureAt).text("Authorization Signature:");
        line();
        out.checking(false);  // the "X" line stays on the page of the blank line above it
        blank();
        out.checking(laser);
        signatureLine(true);
    }
    if (own(C::TapeRentalSignature, C::LaserRentalSignature) != 0 && rental) {
        blank();
        out.tab(col.signatureAt).text("Signature:");
        line();
        blank();
        if (laser) {
            out.tab(col.signatureAt + 2).text("X" + Repeat('_', 36));
            line();
        } else {
            signatureLine(false);
        }
    }
    if (own(C::TapeDueDate, C::LaserDueDate) != 0 && rental) {
        blank();
        const rt::Date dueDate = rt::DateAdd("d", st.StationSettings.RentalTime, rt::Today());
        out.tab(col.dueAt).text("DUE DATE: " + rt::Format(dueDate, "Medium Date"));
        line();
        const std::string dueTime = st.StationSettings.RentalKeep == -1
                                        ? ReceiptMediumTime(st.TransHeader.RecordTime)
                                        : rt::Format(st.StationSettings.RentalDue, "Medium Time");
        out.tab(col.dueAt).text("DUE TIME: " + dueTime);
        line();
        if (!laser) blank();
    }

    const int letter = own(C::TapeStatementFile, C::LaserStatementFile);
    if (letter >= 1 && letter <= 26) {
        const std::string path =
            suite::DataFilePath(st, suite::ReceiptStatement(laser ? 80 : 40, static_cast<char>(64 + letter)));
        files::FileTable t;
        const int n = t.FreeFile();
        sink.Statement([&] {
            t.Open(path, files::Mode::Append, n);
            t.Close(n);
        });
        files::OpenOptions userText;
        userText.encoding = files::Encoding::UserText;
        sink.Statement([&] { t.Open(path, files::Mode::Input, n, userText); });
        if (t.Lof(n) > 0) {
            blank();
            std::string text;
            for (;;) {
                bool more = false;
                sink.Statement([&] {
                    more = !t.Eof(n);
                    if (more) text = t.LineInput(n);
                });
                if (!more) break;
                if (laser)  // cut to 79 characters, an empty line written as " "
                    out.verbatim(text.empty() ? " " : LeftChars(text, 79));
                else
                    out.verbatim(text);
            }
            if (!laser) blank();
        }
        t.Close(n);
    }

    if (!cap[8].empty() || !cap[9].empty()) blank();
    const int16_t footerWidth = static_cast<int16_t>(laser ? 80 : layout.footerOnLineWidth ? 40 + w : 42);
    for (size_t c : {size_t{8}, size_t{9}}) {
        if (cap[c].empty()) continue;
        out.tab(CenterColumn(cap[c], footerWidth)).text(cap[c]);
        line();
    }
    out.counting(false);
    out.checking(false);
    blank();
}

namespace {

// The composition's way out after a Cancel of the file-in-use box.
struct CompositionCancelled {};

class FileSink : public ReceiptSink {
public:
    FileSink(RegisterState& st, files::FileTable& t, int n, std::string tag)
        : st_(st), t_(t), n_(n), tag_(std::move(tag)) {}
    void Line(const ReceiptLine& line) override {
        const std::string text = line.Text();
        Statement([&] { t_.Print(n_, {text}); });
    }
    void ColumnHeadsDone() override {}  // a file has no documents to break
    void Statement(const std::function<void()>& statement) override {
        if (RetryFileStatement(st_, tag_, statement) == suite::RetryOutcome::Cancelled)
            throw CompositionCancelled{};
    }

private:
    RegisterState& st_;
    files::FileTable& t_;
    int n_;
    std::string tag_;
};

}  // namespace

void FileReceipt(RegisterState& st, const TapeLayout& layout, ReceiptGroup group, const std::string& name) {
    files::FileTable t;
    const int n = t.FreeFile();
    FileSink sink(st, t, n, "  (Sub: " + name + ")");
    try {
        sink.Statement([&] { t.Open(LastReceiptPath(st), files::Mode::Output, n); });
        ComposeTapeReceipt(st, sink, layout);
        sink.Statement([&] { t.Close(n); });
        sink.Statement([&] { LoadTempReceipt(st, group); });
    } catch (const CompositionCancelled&) {
        t.CloseAll();
        return;
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        ui::MsgBox(e.description() + " in " + rt::LCase(name) + ". (ERROR:  " + std::to_string(e.number()) + ")",
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
        return;
    }
    putreceipt(st, group);
    st.DialogExchange.DialogResult = 0;
}

void File40(RegisterState& st, StationDevices& devices) {
    // The font only matters to a printer; a station without one still composes and files its receipt.
    try {
        int16_t font = 0;
        if (devices.Printer) PrinterFont(st, devices, font);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + " in file40. (ERROR:  " + std::to_string(e.number()) + ")",
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
        return;
    }
    FileReceipt(st, kFiledTape, ReceiptGroup::Printer40, "File40");
}

void PrintReceiptLine(prn::Printer& p, const ReceiptLine& line) {
    if (line.items.empty()) {
        p.Print();
        return;
    }
    for (size_t i = 0; i < line.items.size(); ++i) {
        p.Tab(line.items[i].column);
        p.Print(line.items[i].text, i + 1 == line.items.size() ? prn::PrintEnd::NewLine : prn::PrintEnd::Continue);
    }
}

namespace {

// Print40's way out after a Cancel of the file-in-use box.
struct PrintCancelled {};

// The receipt printer as the printed receipt's sink: each line one print operation, its items at their
// columns of the current font; with the text-only drivers 0 and 3, a document break after every 11th
// (51st) counted line, and with driver 3 after the column heads.
class PrinterSink : public ReceiptSink {
public:
    PrinterSink(RegisterState& st, prn::Printer& printer, int driver)
        : st_(st), p_(printer), driver_(driver), threshold_(driver == 0 ? 10 : driver == 3 ? 50 : -1) {}

    void Line(const ReceiptLine& line) override {
        Print(line);
        if (line.counted && threshold_ >= 0 && ++counted_ > threshold_) {
            counted_ = 0;
            Break();
        }
    }
    void Statement(const std::function<void()>& statement) override {
        if (RetryFileStatement(st_, "  (Sub: Print40)", statement) == suite::RetryOutcome::Cancelled)
            throw PrintCancelled{};
    }
    void ColumnHeadsDone() override {
        if (driver_ == 3) Break();
    }

    // A new copy counts its lines afresh.
    void StartCopy() { counted_ = 0; }
    // Prints a line (counting nothing).
    void Print(const ReceiptLine& line) { PrintReceiptLine(p_, line); }

private:
    // The document so far goes to the printer; the next one begins with an empty line.
    void Break() {
        p_.EndDoc();
        p_.Print();
        p_.SetCurrentX(0);
    }

    RegisterState& st_;
    prn::Printer& p_;
    int driver_;
    int threshold_;
    int counted_ = 0;
};

ReceiptLine TextLine(const std::string& text, bool counted = false) {
    ReceiptLine line;
    if (!text.empty()) line.items.push_back({1, text});
    line.counted = counted;
    return line;
}

}  // namespace

void Print40(RegisterState& st, StationDevices& devices) {
    auto cell = [&](int n) { return static_cast<int>(st.Settings.cell(n)); };
    const int driver = cell(C::PrinterDriver);
    SetTapeReceiptKind(st, kPrintedTape);
    try {
        prn::Printer& p = StationPrinter(devices);
        PrinterSink sink(st, p, driver);
        int copiesLeft = st.ReceiptCopies;
        for (;;) {
            sink.StartCopy();
            int16_t heading = PrinterFontKind::Heading;
            PrinterFont(st, devices, heading);
            if (driver != ReceiptPrinterDriver::EpsonTmT88) sink.Print(TextLine(BlankLineText(st)));
            PrintLogo(st, devices);
            sink.Print(TextLine(BlankLineText(st)));
            ComposeTapeReceipt(st, sink, kPrintedTape);
            for (int i = 0; i < cell(C::TapeAdvance); ++i) sink.Line(TextLine(" ", true));
            p.EndDoc();
            QCoreApplication::processEvents();
            CutPaper(st, devices);
            if (--copiesLeft <= 0) break;
            if (cell(C::TapePause) != 0 &&
                ui::MsgBox("Print Another Receipt?", ui::vbOKCancel + ui::vbQuestion, "Mutiple Receipts") != ui::vbOK)
                break;
        }
        st.DialogExchange.DialogResult = 0;
    } catch (const PrintCancelled&) {
        if (devices.Printer) devices.Printer->KillDoc();
        st.DialogExchange.DialogResult = 1;
    } catch (const rt::RuntimeError&) {
        // A printer failure has aborted its job already; any other failure throws away the half-printed
        // document too, so that it is never glued onto the next job.
        if (devices.Printer) devices.Printer->KillDoc();
        st.DialogExchange.DialogResult = 1;
    }
}
