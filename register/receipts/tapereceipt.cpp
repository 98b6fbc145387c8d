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
    void counting(bool on) { counted_ = on || countAll_; }
    // Every line from here on is counted (the tractor-fed receipt's body).
    void countAll() { countAll_ = counted_ = true; }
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
    bool countAll_ = false;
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
std::string RepeatText(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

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


// The settings cells of a layout's group: the same switch for the tape and the tractor-fed receipt.
struct CellGroup {
    int invoiceDefault, taxNumber, format, nameAddress, customerCode, phone, salesperson, taxMark, foodStampMark,
        rentalPrefix, priceMethod, onAccount, signOrders, signCards, signInHouse, listVsYour, rentalSignature, dueDate,
        statementFile;
};
constexpr CellGroup kTapeCells{
    .invoiceDefault = C::TapeInvoiceDefault, .taxNumber = C::TapeTaxNumber, .format = C::TapeFormat,
    .nameAddress = C::TapeNameAddress, .customerCode = C::TapeCustomerCode, .phone = C::TapePhone,
    .salesperson = C::TapeSalesperson, .taxMark = C::TapeTaxMark, .foodStampMark = C::TapeFoodStampMark,
    .rentalPrefix = C::TapeRentalPrefix, .priceMethod = C::TapePriceMethod, .onAccount = C::TapeOnAccount,
    .signOrders = C::TapeSignOrders, .signCards = C::TapeSignCards, .signInHouse = C::TapeSignInHouse,
    .listVsYour = C::TapeListVsYour, .rentalSignature = C::TapeRentalSignature, .dueDate = C::TapeDueDate,
    .statementFile = C::TapeStatementFile};
constexpr CellGroup kTractorCells{
    .invoiceDefault = C::TractorInvoiceDefault, .taxNumber = C::TractorTaxNumber, .format = C::TractorFormat,
    .nameAddress = C::TractorNameAddress, .customerCode = C::TractorCustomerCode, .phone = C::TractorPhone,
    .salesperson = C::TractorSalesperson, .taxMark = C::TractorTaxMark, .foodStampMark = C::TractorFoodStampMark,
    .rentalPrefix = C::TractorRentalPrefix, .priceMethod = C::TractorPriceMethod, .onAccount = C::TractorOnAccount,
    .signOrders = C::TractorSignOrders, .signCards = C::TractorSignCards, .signInHouse = C::TractorSignInHouse,
    .listVsYour = C::TractorListVsYour, .rentalSignature = C::TractorRentalSignature, .dueDate = C::TractorDueDate,
    .statementFile = C::TractorStatementFile};

constexpr CellGroup kLaserCells{
    .invoiceDefault = C::LaserInvoiceDefault, .taxNumber = C::LaserTaxNumber, .format = C::LaserFormat,
    .nameAddress = C::LaserNameAddress, .customerCode = C::LaserCustomerCode, .phone = C::LaserPhone,
    .salesperson = C::LaserSalesperson, .taxMark = C::LaserTaxMark, .foodStampMark = C::LaserFoodStampMark,
    .rentalPrefix = C::LaserRentalPrefix, .priceMethod = C::LaserPriceMethod, .onAccount = C::LaserOnAccount,
    .signOrders = C::LaserSignOrders, .signCards = C::LaserSignCards, .signInHouse = C::LaserSignInHouse,
    .listVsYour = C::LaserListVsYour, .rentalSignature = C::LaserRentalSignature, .dueDate = C::LaserDueDate,
    .statementFile = C::LaserStatementFile};

const CellGroup& Cells(const TapeLayout& layout) {
    return layout.tractor ? kTractorCells : layout.laser ? kLaserCells : kTapeCells;
}

// Sets ReceiptKind as the layout's set-up does.
int16_t SetTapeReceiptKind(RegisterState& st, const TapeLayout& layout) {
    if (layout.openTransactions && st.OpenTransactionReceipt != 0) {
        st.OpenTransactionReceipt = 0;
        st.ReceiptKind = ReceiptKinds::OpenTransaction;
    } else {
        st.ReceiptKind = st.Settings.cell(Cells(layout).invoiceDefault) != 0 && st.TenderState.ChangeDue == Money()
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

    const CellGroup& G = Cells(layout);
    const bool tractor = layout.tractor;
    const bool laser = layout.laser;
    const bool wide = tractor || laser;  // the 80-column layouts
    // A column of the tape's 40 + w line, or of the 80 columns of the tractor-fed and laser receipts.
    auto at = [&](int tapeColumn, int wideColumn) { return wide ? wideColumn : tapeColumn; };
    const int driver = cell(C::PrinterDriver);
    const bool wideLine = driver == 2 && cell(C::StarTsp) == 1 &&
                          (!layout.wideLineNeedsStandardHeading || cell(C::TapeStandardHeadingFont) == 1);
    const int w = !wide && cell(C::TapeWidth42) == 1 ? (wideLine ? 6 : 2) : 0;
    int format = cell(G.format);
    const int kind = SetTapeReceiptKind(st, layout);
    const std::string qtyMask = QuantityMask(cell(C::QtyDecimals));
    const bool taxNumber = cell(G.taxNumber) == 1 &&
                           (st.TransTotals.Exempt1 != Money() || st.TransTotals.Exempt2 != Money() ||
                            st.TransTotals.Exempt3 != Money() || st.TransHeader.ExemptSet != 0);
    const bool salesReturn = st.TransHeader.SalesReturn != 0;
    int signature = 0, tenderLines = 0;
    bool rental = false;
    Money listTotal;

    LineWriter out(sink, wide ? " " : BlankLineText(st));
    auto blank = [&] {
        if (out.pending()) out.end();
        out.blank();
    };
    auto line = [&] { out.end(); };

    // Heading.
    if (laser) {
        // The captions centred on 80 (an empty one made " " in memory; the printed layout's heading is
        // PrintHeading's), then four blank lines.
        if (layout.textHeading) {
            for (size_t c = 1; c <= 4; ++c) {
                if (cap[c].empty()) cap[c] = " ";
                out.tab(CenterColumn(cap[c], 80)).text(cap[c]);
                line();
            }
        }
        for (int i = 0; i < 4; ++i) blank();
    } else if (tractor) {
        // The opening line, the captions that are set centred on 80 (not padded to four), a blank line.
        blank();
        for (size_t c = 1; c <= 4; ++c) {
            if (cap[c].empty()) continue;
            out.tab(CenterColumn(cap[c], 80)).text(cap[c]);
            line();
        }
        blank();
    } else if (layout.textHeading) {
        blank();
        int emptyCaptions = 0;
        for (int c = 1; c <= 4; ++c) {
            if (cap[static_cast<size_t>(c)].empty()) {
                ++emptyCaptions;
                continue;
            }
            out.tab(CenterColumn(cap[static_cast<size_t>(c)], static_cast<int16_t>(w + 39))).text(cap[static_cast<size_t>(c)]);
            line();
        }
        for (int i = 0; i < emptyCaptions; ++i) blank();
        blank();
    }

    if (salesReturn) {
        out.tab(at(9, 25)).text("******** SALES RETURN ********");
        line();
        blank();
        if (format == (wide ? 2 : 6)) format = 0;
        if (format == (wide ? 3 : 7)) format = 1;
    }
    if (!cap[7].empty() && kind == ReceiptKinds::OpenTransaction) {
        out.tab(CenterColumn(cap[7], static_cast<int16_t>(at(42, 80)))).text(cap[7]);
        line();
        blank();
    }

    if (laser) {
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
        if (cell(G.nameAddress) != 0 && identified) {
            const std::string name = rt::Trim(rt::Trim(cu.FirstName) + " " + rt::Trim(cu.LastName));
            const std::string company = rt::Trim(cu.Company);
            const std::string street = rt::Trim(cu.Address);
            const std::string city =
                rt::Trim(rt::Trim(cu.City) + ", " + rt::Trim(cu.State) + "  " + rt::Trim(cu.PostalCode));
            if (!name.empty()) address.push_back(name);
            if (!company.empty()) address.push_back(company);
            if (!street.empty()) address.push_back(street);
            if (city != ",") address.push_back(city);
            if (cell(G.phone) != 0) address.push_back(cu.Phone);  // an empty phone takes its line too
            if (taxNumber) address.push_back("Tax No.: " + cu.TaxNumber);
            if (cell(G.customerCode) != 0) customerNumber = cu.CustomerCode;
        }
        address.resize(6);
        auto twoColumns = [&](size_t left, const std::string& right) {
            out.tab(5).text(address[left]);
            if (!right.empty()) out.tab(50).text(right);
            line();
        };
        twoColumns(0, "No.: " + st.Numbering.NumberText);
        if (identified)
            twoColumns(1, Cols(customerNumber) > 16 ? customerNumber : "Customer No.: " + customerNumber);
        twoColumns(2, "Salesperson: " + (cell(G.salesperson) != 0 ? st.Cashier.ReceiptName : std::string("N/A")));
        twoColumns(3, "Date: " + rt::Format(rt::Today(), "Medium Date"));
        const std::string time = "Time: " + ReceiptMediumTime(st.TransHeader.RecordTime);
        twoColumns(4, kind == ReceiptKinds::Invoice ? std::string() : time);
        if (!address[5].empty()) twoColumns(5, std::string());
        blank();
        if (cell(G.invoiceDefault) != 0) {
            out.verbatim(cap[5]);
            out.verbatim(cap[6]);
        }
        // The column heads between two rules, for every format; the printed layout repeats them.
        out.columnHead(true);
        out.verbatim(std::string(79, '-'));
        const bool listFormat = format == 2 || format == 3;
        if (listFormat) {
            out.columnHead();
            out.tab(64).text("List").tab(73).text("Your");
            line();
        }
        out.columnHead();
        out.verbatim(std::string(" Product Code    Description                       Qty Unit    Price") +
                     (listFormat ? "    Price" : "  Extended"));
        out.columnHead(true);
        out.verbatim(std::string(79, '-'));
    } else {
        const CurrentCustomerRecord& cu = st.CurrentCustomer;
        if (cell(G.nameAddress) != 0 && cu.Identified == -1) {
            auto at5 = [&](const std::string& s) {
                out.tab(5).text(s);
                line();
            };
            at5(rt::Trim(rt::Trim(cu.FirstName) + " " + rt::Trim(cu.LastName)));
            if (!cu.Company.empty()) at5(cu.Company);
            if (!cu.Address.empty()) at5(cu.Address);
            const std::string city = rt::Trim(cu.City + ", " + cu.State + "  " + cu.PostalCode);
            if (city != ",") at5(city);
            if (cell(G.customerCode) != 0) at5(cu.CustomerCode);
            if (cell(G.phone) != 0 && !cu.Phone.empty()) at5(cu.Phone);
            if (taxNumber) at5("Tax No.: " + cu.TaxNumber);
            blank();
        }

        const std::string cashier = cell(G.salesperson) != 0 ? st.Cashier.ReceiptName : std::string(" ");
        if (tractor)
            out.text("   #" + st.Numbering.NumberText).tab(61).text(cashier);
        else
            out.text("   #" + st.Numbering.NumberText + Repeat(' ', 9) + cashier);
        line();
        const std::string timeText = "TIME: " + ReceiptMediumTime(st.TransHeader.RecordTime);
        out.text("   DATE: " + rt::Format(rt::Today(), "Medium Date") + "   ")
            .tab(at(w + 24, 61))
            .text(tractor && kind == ReceiptKinds::Invoice ? std::string() : timeText);
        line();
        if (tractor) {
            // No blank line; the invoice lines (captions 5 and 6, an empty one an empty line), then the
            // column heads between two rules, for every format.
            if (cell(G.invoiceDefault) != 0) {
                out.verbatim(cap[5]);
                out.verbatim(cap[6]);
            }
            const std::string rule = cell(C::TractorLineFormat) == 1 ? RepeatText("\u00c4", 79) : std::string(79, '-');
            out.verbatim(rule);
            const bool listFormat = format == 2 || format == 3;
            if (listFormat) {
                out.tab(64).text("List").tab(73).text("Your");
                line();
            }
            out.verbatim(std::string(" Product Code    Description                       Qty Unit    Price") +
                         (listFormat ? "    Price" : "  Extended"));
            out.verbatim(rule);
        } else if (layout.starSp212DateBlank && driver == 4)
            out.verbatim("  ");
        else
            blank();

        if (!tractor && (format == 6 || format == 7)) {
            out.tab(1).text("ITEM/QUANTITY").tab(20).text("LIST PRICE").tab(w + 31).text("YOUR PRICE");
            line();
            out.tab(1).text(Repeat('-', 40 + w));
            line();
            blank();
        }
    }
    sink.ColumnHeadsDone();

    out.counting(true);
    if (tractor) out.countAll();
    out.checking(laser);  // from the first item line on

    const SaleLineRecord& L = st.SaleLine;
    for (int i = 1; i <= st.TransHeader.LineCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        std::string mark;
        if (cell(G.taxMark) == 1 || (wide && cell(G.taxMark) != 0))
            mark = L.TaxCode[k] == 0 ? "N" : L.TaxCode[k] == 8 ? "E" : "T";
        else if (cell(G.taxMark) == 2)
            mark = L.TaxCode[k] == 0 ? "\u00aa" : L.TaxCode[k] == 8 ? "E" : "\u00ab";
        if (cell(G.foodStampMark) != 0 && st.TransHeader.FoodStampMode != 0) mark = "F";
        std::string prefix;
        if (L.TypeCode[k] == LineType::Rental && cell(G.rentalPrefix) != 0) {
            prefix = wide ? "RENT-" : "RENTAL-";
            rental = true;
        }
        const std::string qty = rt::Format(L.Quantity[k], qtyMask);
        const std::string unit = Amount9(L.Price[k]);
        const Money amount = RoundCents(L.Quantity[k] * L.Price[k]);
        const std::string amountText = Amount9(amount);

        auto quantityLine = [&] {
            out.field(1, qty, 9).tab(11).text(L.SalesUnit[k]).tab(14).text("@").field(15, unit, 9).tab(26).text(mark);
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
        if (wide) {
            // One line per item: code at 1, description at 17, quantity at 47, unit at 57, the price (the
            // list amount in formats C and D) at 60, the extended amount at 69, the mark at 78.
            if (format >= 0 && format <= 3) {
                const std::string price = format >= 2 ? Amount9(ListAmount(st, i, listTotal)) : unit;
                out.tab(1).text(L.ProductCode[k]).tab(17).text(prefix + L.DescriptionOne[k]).field(47, qty, 9);
                out.tab(57).text(L.SalesUnit[k]).field(60, price, 9).field(69, amountText, 9).tab(78).text(mark);
                line();
                if ((format == 0 || format == 2) && !L.DescriptionTwo[k].empty()) {
                    out.tab(17).text(L.DescriptionTwo[k]);
                    line();
                }
            }
        } else switch (format) {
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
            out.tab(at(2, 17)).text(layout.serialLabel + L.SerialNumber[k]);
            line();
        }
        if ((L.LineFlags[k] & LineFlag::Layaway) != 0 || st.TransHeader.Layaway == -1) {
            out.tab(at(4, 17)).text(wide ? "**Above Item placed on layaway**" : layout.layawayNote);
            line();
        }
        if (cell(G.priceMethod) != 0) {
            const std::string item = wide ? "** Above Item" : "** Item";
            if (L.PercentDiscount[k] != 0 || L.DollarDiscount[k] != Money()) {
                const std::string close = tractor && layout.tractorTightDiscount ? "**" : " **";
                out.tab(at(4, 17)).text(item + " Discounted ").tab(at(23, 42));
                out.text(rt::Format(L.PercentDiscount[k], "##0.0%") + close);
                line();
            } else if (L.PriceLevel[k] == 1) {
                out.tab(at(4, 17)).text(item + " Sale Priced **");
                line();
            } else if (L.PriceLevel[k] >= 2 && L.PriceLevel[k] <= 6) {
                out.tab(at(4, 17)).text(item + " Quantity Priced **");
                line();
            }
        }
        if (L.TypeCode[k] == LineType::Product || L.TypeCode[k] == LineType::Service) {
            for (const KitComponentLine& c : KitBlock(st, i)) {
                if (wide) {
                    out.tab(17).text(c.DescriptionOne).field(47, rt::Format(c.Quantity, qtyMask), 9);
                    line();
                    continue;
                }
                if (format == 5) continue;
                out.field(1, rt::Format(c.Quantity, qtyMask), 9).tab(11).text(c.DescriptionOne);
                line();
            }
        }
    }
    out.counting(false);
    out.itemsDone();
    blank();

    const TransTotalsRecord& T = st.TransTotals;
    const FoodStampTotalsRecord& F = st.FoodStampTotals;
    // The right-hand amount columns: 10-character amounts (totals) and 9-character ones (tenders).
    const int total10At = at(w + 31, 68), amount9At = at(w + 32, 69);
    auto total10 = [&](int col, const std::string& caption, Money m) {
        out.tab(col).text(caption).field(total10At, Amount10(m), 10);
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
            const int nameEnd = at(30, 67);
            out.tab(nameEnd + 1 - Cols(*t.name)).text(*t.name + Repeat(' ', w));
            out.field(total10At, Amount10(m), 10);  // directly after the name and the w blanks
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
                const int col = at(31, 68) - Cols(name);
                out.text(CommentBefore(st, i, col)).tab(col).text(name).field(amount9At, Amount9(A[s]), 9);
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
            out.tab(at(17, 54)).text("TOTAL RETURNED").field(amount9At, Amount9(total), 9);
            line();
        } else if (tenderLines > 1 && kind < 4) {
            out.tab(at(17, 54)).text("TOTAL TENDERED").field(amount9At, Amount9(total), 9);
            line();
        }
        out.counting(false);
    };
    auto foodStampsReceived = [&] {
        total10(at(11, 48), "FOOD STAMPS RECEIVED", F.Received);
        if (F.Returned != Money()) total10(at(11, 48), "FOOD STAMPS RETURNED", F.Returned);
    };

    switch (st.TransHeader.FoodStampMode) {
        case 1:
            total10(at(9, 46), "FOOD STAMP ITEMS TOTAL", F.Qualified);
            blank();
            foodStampsReceived();
            break;
        case 2:
            total10(at(11, 48), "NON-FOOD STAMP ITEMS", F.NonQualified);
            taxLines(true);
            total10(at(15, 52), "FOOD STAMP ITEMS", F.Qualified);
            blank();
            total10(at(26, 63), "TOTAL", T.SaleTotal + T.TaxTotal - F.TaxTotal);
            blank();
            tenderSection();
            foodStampsReceived();
            break;
        case 3:
            total10(at(9, 46), "FOOD STAMP ITEMS TOTAL", F.Qualified);
            blank();
            total10(at(8, 45), "FOOD STAMPS TO CUSTOMER", F.Received);
            total10(at(6, 43), "FOOD STAMPS FROM CUSTOMER", F.Returned);
            if (A[0] < Money())
                total10(at(13, 50), "CASH FROM CUSTOMER", A[0].abs());
            else
                total10(at(15, 52), "CASH TO CUSTOMER", A[0].abs());
            break;
        default:
            if (T.DiscountAmount > Money()) {
                // The tractor-fed receipt's caption ends in a blank.
                const std::string caption = wide ? "TRANSACTION DISCOUNT " : "TRANSACTION DISCOUNT";
                if (st.TransHeader.TransPercentDiscount > 0)
                    total10(at(4, 17),
                            rt::Format(static_cast<double>(st.TransHeader.TransPercentDiscount) / 100, "Percent") + " " +
                                caption,
                            -T.DiscountAmount);
                else
                    total10(at(11, 17), caption, -T.DiscountAmount);
            }
            if (st.TaxTable.On1 != 0 || st.TaxTable.On2 != 0 || st.TaxTable.On3 != 0)
                total10(at(23, 60), "SUBTOTAL", T.SaleTotal);
            taxLines(false);
            blank();
            total10(at(26, 63), "TOTAL", T.SaleTotal + T.TaxTotal);
            blank();
            tenderSection();
            break;
    }

    if (kind < 3 && !salesReturn) {
        out.tab(at(25, 62)).text("CHANGE").field(amount9At, Amount9(st.TenderState.ChangeDue), 9);
        line();
    } else if (kind == ReceiptKinds::Invoice) {
        const int col = at(21, 58);
        out.text(CommentBefore(st, 6, col)).tab(col).text(cell(G.onAccount) != 0 ? "ON ACCOUNT" : "AMOUNT DUE");
        out.field(amount9At, Amount9(A[6]), 9);
        line();
    }

    // From the savings summary on, every line counts but the closing blank lines of the rental
    // signature and of the footer.
    out.counting(true);
    if (cell(G.listVsYour) != 0 && (wide ? format > 1 : format == 6 || format == 7)) {
        if (const auto s = SavingsFigures(listTotal, T.SaleTotal)) {
            const std::string stars = wide ? Repeat('*', 41) : Repeat('*', 40 + w);
            const int starsAt = at(1, 20), labelAt = at(6, 25), amountAt = at(26, 46);
            blank();
            out.tab(starsAt).text(stars);
            line();
            out.tab(at(11, 30)).text("* * *  SUMMARY  * * *");
            line();
            out.tab(starsAt).text(stars);
            line();
            out.tab(labelAt).text("LIST PRICE").field(amountAt, Amount9(s->ListPrice), 9);
            line();
            out.tab(labelAt).text("YOUR PRICE").field(amountAt, Amount9(s->YourPrice), 9);
            line();
            out.tab(labelAt).text("YOU SAVED").field(amountAt, Amount9(s->YouSaved), 9);
            line();
            out.tab(starsAt).text(stars);
            line();
            blank();
        }
    }

    // The tractor-fed receipt's signature lines stand at 21 (the "X" at 23); its rental blocks and
    // statement file have no closing blank line.
    auto signatureLine = [&](bool closingCounted, bool closingBlank) {
        out.tab(at(3, 23)).text("X" + Repeat('_', 36));
        line();
        if (!closingBlank) return;
        out.counting(closingCounted);
        blank();
        out.counting(true);
    };
    if ((cell(G.signCards) != 0 && signature == 1) ||
        (cell(G.signOrders) != 0 && kind == ReceiptKinds::OpenTransaction) ||
        (cell(G.signInHouse) != 0 && signature == 2)) {
        const std::string rule = wide ? Repeat('_', 40) : Repeat('_', 40 + w);
        blank();
        if (laser) blank();
        out.tab(at(1, 21)).text(rule);
        line();
        if (layout.blankBetweenRules) blank();
        out.tab(at(1, 21)).text(rule);
        line();
        blank();
        out.tab(at(1, 21)).text("Authorization Signature:");
        line();
        out.checking(false);  // the "X" line stays on the page of the blank line above it
        blank();
        out.checking(laser);
        signatureLine(true, true);
    }
    if (cell(G.rentalSignature) != 0 && rental) {
        blank();
        out.tab(at(1, 21)).text("Signature:");
        line();
        blank();
        signatureLine(false, !wide);
    }
    if (cell(G.dueDate) != 0 && rental) {
        blank();
        out.tab(at(10, 30)).text("DUE DATE: " + rt::Format(rt::DateAdd("d", st.StationSettings.RentalTime, rt::Today()), "Medium Date"));
        line();
        const std::string dueTime = st.StationSettings.RentalKeep == -1
                                        ? ReceiptMediumTime(st.TransHeader.RecordTime)
                                        : rt::Format(st.StationSettings.RentalDue, "Medium Time");
        out.tab(at(10, 30)).text("DUE TIME: " + dueTime);
        line();
        if (!wide) blank();
    }

    const int letter = cell(G.statementFile);
    if (letter >= 1 && letter <= 26) {
        const std::string path =
            suite::DataFilePath(st, suite::ReceiptStatement(wide ? 80 : 40, static_cast<char>(64 + letter)));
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
                if (wide)  // cut to 79 columns, an empty line written as the blank line
                    out.verbatim(text.empty() ? std::string(" ") : LeftChars(text, 79));
                else
                    out.verbatim(text);
            }
            if (!wide) blank();
        }
        t.Close(n);
    }

    if (!cap[8].empty() || !cap[9].empty()) blank();
    const int16_t footerWidth = static_cast<int16_t>(wide ? 80 : layout.footerOnLineWidth ? 40 + w : 42);
    for (size_t c : {size_t{8}, size_t{9}}) {
        if (cap[c].empty()) continue;
        out.tab(CenterColumn(cap[c], footerWidth)).text(cap[c]);
        line();
    }
    if (tractor) return;  // the end of the form follows (the closing line and the fill)
    out.counting(false);
    out.checking(false);
    blank();
}

void ReceiptFileSink::Line(const ReceiptLine& line) {
    const std::string text = line.Text();
    Statement([&] { t_.Print(n_, {text}); });
}

void ReceiptFileSink::Statement(const std::function<void()>& statement) {
    const std::string sub = "  (Sub: File" + std::to_string(static_cast<int>(group_)) + ")";
    if (RetryFileStatement(st_, sub, statement) == suite::RetryOutcome::Cancelled) throw CompositionCancelled{};
}

void ReceiptFileSink::FileReceipt(StationDevices& devices, const std::function<void()>& compose,
                                  bool receiptFont) {
    try {
        // The font only matters to a printer; a station without one still composes and files its receipt.
        int16_t font = 0;
        if (receiptFont && devices.Printer) PrinterFont(st_, devices, font);
        Statement([&] { t_.Open(LastReceiptPath(st_), files::Mode::Output, n_); });
        compose();
        Statement([&] { t_.Close(n_); });
        Statement([&] { LoadTempReceipt(st_, group_); });
    } catch (const CompositionCancelled&) {
        t_.CloseAll();
        return;
    } catch (const rt::RuntimeError& e) {
        t_.CloseAll();
        ui::MsgBox(e.description() + " in file" + std::to_string(static_cast<int>(group_)) + ". (ERROR:  " +
                       std::to_string(e.number()) + ")",
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st_));
        return;
    }
    putreceipt(st_, group_);
    st_.DialogExchange.DialogResult = 0;
}

void File40(RegisterState& st, StationDevices& devices) {
    ReceiptFileSink sink(st, ReceiptGroup::Printer40);
    sink.FileReceipt(devices, [&] { ComposeTapeReceipt(st, sink); });
}

void PrintReceiptLine(prn::Printer& printer, const ReceiptLine& line) {
    // The line ends with its last item that has text: an empty item after it (a tab to an empty mark)
    // prints nothing, and a line end carried by nothing printed would never reach the paper of a
    // receipt printer, so that the next job's first line would print over this one.
    size_t end = line.items.size();
    while (end > 0 && line.items[end - 1].text.empty()) --end;
    if (end == 0) {
        printer.Print();
        return;
    }
    for (size_t i = 0; i < end; ++i) {
        printer.Tab(line.items[i].column);
        printer.Print(line.items[i].text, i + 1 == end ? prn::PrintEnd::NewLine : prn::PrintEnd::Continue);
    }
}

namespace {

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
            throw CompositionCancelled{};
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

void AbandonPrint(RegisterState& st, StationDevices& devices) {
    if (devices.Printer) devices.Printer->KillDoc();
    st.DialogExchange.DialogResult = 1;
}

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
    } catch (const CompositionCancelled&) {
        AbandonPrint(st, devices);
    } catch (const rt::RuntimeError&) {
        AbandonPrint(st, devices);
    }
}
