#include "register/receipts/tapereceipt.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QCoreApplication>

#include "common/enums.h"
#include "common/filenames.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/reading.h"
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
#include "register/receipts/reprint.h"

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
    // `marks`: the lines carry the laser page's marks (else none).
    LineWriter(ReceiptSink& sink, std::string blank, bool marks)
        : sink_(sink), blank_(std::move(blank)), marking_(marks) {}

    // Whether the lines from here on count toward the document breaks.
    void counting(bool on) { counted_ = on || countAll_; }
    // Every line from here on is counted (the tractor-fed receipt's body).
    void countAll() { countAll_ = counted_ = true; }
    // Whether a page check follows the lines from here on (the laser page's).
    void checking(bool on) { checked_ = on && marking_; }
    // Marks of the next line ended (the laser page's column-head block and end of the items).
    void columnHead(bool rule = false) {
        marks_.columnHead = marking_;
        marks_.rule = rule && marking_;
    }
    void itemsDone() { marks_.itemsDone = marking_; }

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
    bool marking_;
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


// Sets ReceiptKind as the layout's set-up does.
int16_t SetTapeReceiptKind(RegisterState& st, const TapeLayout& layout) {
    if (layout.openTransactions && st.OpenTransactionReceipt != 0) {
        st.OpenTransactionReceipt = 0;
        st.ReceiptKind = ReceiptKinds::OpenTransaction;
    } else {
        st.ReceiptKind = st.Settings.cell(layout.cells.invoiceDefault) != 0 && st.TenderState.ChangeDue == Money()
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

namespace {

// The statement file a layout's cells name on this station ("" where they name none).
std::string StatementPath(RegisterState& st, const CellGroup& cells, const ReceiptColumns& columns) {
    const auto letter = static_cast<int>(st.Settings.cell(cells.statementFile));
    if (letter < 1 || letter > 26) return {};
    return suite::DataFilePath(st, suite::ReceiptStatement(columns.statementWidth, static_cast<char>(64 + letter)));
}

// The lines of the statement file `path`, each step run through `run` (the rule for a file in use). The
// station's text is read as it stands; only a missing one is made (empty), so that a statement file the
// station may not write (laid read-only, a full disk) still ends every receipt. It is read whole, within
// kStatementFileLimit, and must be text (files::ReadTextLines). A failure names the file (once: the file
// layer's own words may name it already); a file in use keeps its own words for the lock-retry box.
std::vector<std::string> StatementLines(const std::string& path,
                                        const std::function<void(const std::function<void()>&)>& run) {
    const auto named = [&](const std::function<void()>& statement) {
        return [&, statement] {
            try {
                statement();
            } catch (const rt::RuntimeError& e) {
                if (e.number() == rt::err::kPermissionDenied) throw;
                std::string shown = path;
                try {
                    shown = files::ResolvePath(path);
                } catch (const rt::RuntimeError&) {
                }
                if (e.description().find(shown) != std::string::npos) throw;
                throw rt::RuntimeError(e.number(), e.description() + ": " + shown);
            }
        };
    };
    run(named([&] {
        if (files::FileExists(path)) return;
        files::FileTable t;
        const int n = t.FreeFile();
        t.Open(path, files::Mode::Append, n, {.storeFile = true});  // the station's own statement file
        t.Close(n);
    }));
    std::vector<std::string> lines;
    run(named([&] {
        // Opened as the station's other readers open it: one that holds it (another station writing it)
        // is waited for and asked about.
        const files::FileHandle h =
            files::FileHandle::Open(path, files::Access::Read, files::Share::Default, files::Create::MustExist);
        lines = files::TextLines(files::ReadWholeDescriptor(h.fd(), h.path(), kStatementFileLimit), h.path());
    }));
    return lines;
}

// One receipt composed in one layout. The sections run in the receipt's order; where an item stands,
// how wide it is and what it says come from the layout's tables (receiptlayout.h).
class Composer {
public:
    Composer(RegisterState& st, ReceiptSink& sink, const TapeLayout& layout)
        : st_(st),
          sink_(sink),
          L_(layout),
          K_(layout.columns),
          G_(layout.cells),
          driver_(cell(C::PrinterDriver)),
          format_(cell(G_.format)),
          kind_(SetTapeReceiptKind(st, layout)),
          qtyMask_(QuantityMask(cell(C::QtyDecimals))),
          salesReturn_(st.TransHeader.SalesReturn != 0),
          out_(sink, layout.spaceBlanks ? " " : BlankLineText(st), layout.pageMarks) {
        const bool wideLine = driver_ == 2 && cell(C::StarTsp) == 1 &&
                              (!L_.wideLineNeedsStandardHeading || cell(C::TapeStandardHeadingFont) == 1);
        w_ = L_.widerPaper && cell(C::TapeWidth42) == 1 ? (wideLine ? 6 : 2) : 0;
        const TransTotalsRecord& T = st.TransTotals;
        taxNumber_ = cell(G_.taxNumber) == 1 && (T.Exempt1 != Money() || T.Exempt2 != Money() ||
                                                 T.Exempt3 != Money() || st.TransHeader.ExemptSet != 0);
    }

    void Run() {
        Heading();
        Banners();
        if (L_.head == HeadBlock::TwoColumns) {
            TwoColumnBlock();
        } else {
            CustomerLines();
            NumberAndDate();
        }
        if (L_.columnHeads)
            ColumnHeads();
        else
            TapeListHeads();
        sink_.ColumnHeadsDone();
        Items();
        Totals();
        Savings();
        Signatures();
        RentalBlocks();
        StatementFile();
        Footer();
    }

private:
    int cell(int n) const { return static_cast<int>(st_.Settings.cell(n)); }
    // A column or width of the layout on this station's line.
    int at(Span s) const { return s.n + (s.widens ? w_ : 0); }
    bool listFormat() const { return format_ == K_.listFormat || format_ == K_.listFormat + 1; }
    // The column of a total's or tender's caption: it ends at the captions' column.
    int captionAt(const std::string& caption) const { return K_.captionEnd + 1 - Cols(caption); }

    void blank() {
        if (out_.pending()) out_.end();
        out_.blank();
    }
    void blanks(int n) {
        for (int i = 0; i < n; ++i) blank();
    }
    void line() { out_.end(); }
    // A caption with a 10-character total (at `column`, else ending at the captions' column).
    void total(const std::string& caption, Money m, int column = 0) {
        out_.tab(column != 0 ? column : captionAt(caption)).text(caption).field(at(K_.total), Amount10(m), 10);
        line();
    }
    // A caption with a 9-character amount, after the part of tender slot `slot`'s comment that fits.
    void amount(const std::string& caption, Money m, int slot = -1) {
        const int col = captionAt(caption);
        if (slot >= 0) out_.text(CommentBefore(st_, slot, col));
        out_.tab(col).text(caption).field(at(K_.amount), Amount9(m), 9);
        line();
    }

    void Heading() {
        auto& cap = st_.Settings.Captions;
        blanks(L_.blanksBeforeHeading);
        int emptyCaptions = 0;
        for (size_t c = 1; c <= 4 && L_.captions != HeadingCaptions::None; ++c) {
            if (cap[c].empty() && L_.captions != HeadingCaptions::SpaceForEmpty) {
                ++emptyCaptions;
                continue;
            }
            if (cap[c].empty()) cap[c] = " ";
            out_.tab(CenterColumn(cap[c], static_cast<int16_t>(at(L_.headingWidth)))).text(cap[c]);
            line();
        }
        if (L_.captions == HeadingCaptions::BlankForEmpty) blanks(emptyCaptions);
        blanks(L_.blanksAfterHeading);
    }

    void Banners() {
        if (salesReturn_) {
            out_.tab(K_.salesReturn).text("******** SALES RETURN ********");
            line();
            blank();
            // A return shows no list prices: the list-price formats become their plain twins.
            if (format_ == K_.listFormat) format_ = 0;
            if (format_ == K_.listFormat + 1) format_ = 1;
        }
        const std::string& caption = st_.Settings.Captions[7];
        if (!caption.empty() && kind_ == ReceiptKinds::OpenTransaction) {
            out_.tab(CenterColumn(caption, static_cast<int16_t>(K_.openCaptionWidth))).text(caption);
            line();
            blank();
        }
    }

    // The customer's name and address on the left, the transaction's data on the right.
    void TwoColumnBlock() {
        if (kind_ == ReceiptKinds::Invoice) {
            out_.tab(50).text("** I N V O I C E **");
            line();
            blank();
        }
        const CurrentCustomerRecord& cu = st_.CurrentCustomer;
        const bool identified = cu.Identified == -1;
        std::vector<std::string> address;
        std::string customerNumber = "N/A";
        if (cell(G_.nameAddress) != 0 && identified) {
            const std::string name = rt::Trim(rt::Trim(cu.FirstName) + " " + rt::Trim(cu.LastName));
            const std::string company = rt::Trim(cu.Company);
            const std::string street = rt::Trim(cu.Address);
            const std::string city =
                rt::Trim(rt::Trim(cu.City) + ", " + rt::Trim(cu.State) + "  " + rt::Trim(cu.PostalCode));
            if (!name.empty()) address.push_back(name);
            if (!company.empty()) address.push_back(company);
            if (!street.empty()) address.push_back(street);
            if (city != ",") address.push_back(city);
            if (cell(G_.phone) != 0) address.push_back(cu.Phone);  // an empty phone takes its line too
            if (taxNumber_) address.push_back("Tax No.: " + cu.TaxNumber);
            if (cell(G_.customerCode) != 0) customerNumber = cu.CustomerCode;
        }
        address.resize(6);
        auto twoColumns = [&](size_t left, const std::string& right) {
            out_.tab(K_.customer).text(address[left]);
            if (!right.empty()) out_.tab(50).text(right);
            line();
        };
        twoColumns(0, "No.: " + st_.Numbering.NumberText);
        if (identified)
            twoColumns(1, Cols(customerNumber) > 16 ? customerNumber : "Customer No.: " + customerNumber);
        twoColumns(2, "Salesperson: " + (cell(G_.salesperson) != 0 ? st_.Cashier.ReceiptName : std::string("N/A")));
        twoColumns(3, "Date: " + rt::Format(rt::Today(), "Medium Date"));
        const std::string time = "Time: " + ReceiptMediumTime(st_.TransHeader.RecordTime);
        twoColumns(4, L_.invoiceHidesTime && kind_ == ReceiptKinds::Invoice ? std::string() : time);
        if (!address[5].empty()) twoColumns(5, std::string());
        blank();
    }

    void CustomerLines() {
        const CurrentCustomerRecord& cu = st_.CurrentCustomer;
        if (cell(G_.nameAddress) == 0 || cu.Identified != -1) return;
        auto customerLine = [&](const std::string& s) {
            out_.tab(K_.customer).text(s);
            line();
        };
        customerLine(rt::Trim(rt::Trim(cu.FirstName) + " " + rt::Trim(cu.LastName)));
        if (!cu.Company.empty()) customerLine(cu.Company);
        if (!cu.Address.empty()) customerLine(cu.Address);
        const std::string city = rt::Trim(cu.City + ", " + cu.State + "  " + cu.PostalCode);
        if (city != ",") customerLine(city);
        if (cell(G_.customerCode) != 0) customerLine(cu.CustomerCode);
        if (cell(G_.phone) != 0 && !cu.Phone.empty()) customerLine(cu.Phone);
        if (taxNumber_) customerLine("Tax No.: " + cu.TaxNumber);
        blank();
    }

    void NumberAndDate() {
        const std::string number = "   #" + st_.Numbering.NumberText;
        const std::string cashier = cell(G_.salesperson) != 0 ? st_.Cashier.ReceiptName : std::string(" ");
        if (L_.cashierColumn != 0)
            out_.text(number).tab(L_.cashierColumn).text(cashier);
        else
            out_.text(number + Repeat(' ', 9) + cashier);
        line();
        const std::string time = "TIME: " + ReceiptMediumTime(st_.TransHeader.RecordTime);
        out_.text("   DATE: " + rt::Format(rt::Today(), "Medium Date") + "   ")
            .tab(at(K_.time))
            .text(L_.invoiceHidesTime && kind_ == ReceiptKinds::Invoice ? std::string() : time);
        line();
    }

    // The invoice lines (captions 5 and 6, an empty one an empty line), then the column heads between
    // two rules, for every format; the printed laser page repeats the heads on each new page.
    void ColumnHeads() {
        if (cell(G_.invoiceDefault) != 0) {
            out_.verbatim(st_.Settings.Captions[5]);
            out_.verbatim(st_.Settings.Captions[6]);
        }
        const std::string rule =
            L_.boxRules && cell(C::TractorLineFormat) == 1 ? RepeatText("\u00c4", 79) : std::string(79, '-');
        out_.columnHead(true);
        out_.verbatim(rule);
        if (listFormat()) {
            out_.columnHead();
            out_.tab(64).text("List").tab(73).text("Your");
            line();
        }
        out_.columnHead();
        out_.verbatim(std::string(" Product Code    Description                       Qty Unit    Price") +
                      (listFormat() ? "    Price" : "  Extended"));
        out_.columnHead(true);
        out_.verbatim(rule);
    }

    // The tape's blank line after the date, and the heads of its list-price formats.
    void TapeListHeads() {
        if (L_.starSp212DateBlank && driver_ == 4)
            out_.verbatim("  ");
        else
            blank();
        if (!listFormat()) return;
        out_.tab(1).text("ITEM/QUANTITY").tab(20).text("LIST PRICE").tab(w_ + 31).text("YOUR PRICE");
        line();
        out_.tab(1).text(Repeat('-', 40 + w_));
        line();
        blank();
    }

    // What one item line shows.
    struct Item {
        int line = 0;
        size_t k = 0;
        std::string mark, prefix, qty, unit, amount;
    };

    void Items() {
        out_.counting(true);
        if (L_.countBody) out_.countAll();
        out_.checking(true);  // from the first item line on
        const SaleLineRecord& S = st_.SaleLine;
        for (int i = 1; i <= st_.TransHeader.LineCount; ++i) {
            const size_t k = static_cast<size_t>(i);
            Item item;
            item.line = i;
            item.k = k;
            const int taxMark = cell(G_.taxMark);
            if (taxMark == 1 || (!L_.taxMarkSymbols && taxMark != 0))
                item.mark = S.TaxCode[k] == 0 ? "N" : S.TaxCode[k] == 8 ? "E" : "T";
            else if (taxMark == 2)
                item.mark = S.TaxCode[k] == 0 ? "\u00aa" : S.TaxCode[k] == 8 ? "E" : "\u00ab";
            if (cell(G_.foodStampMark) != 0 && st_.TransHeader.FoodStampMode != 0) item.mark = "F";
            if (S.TypeCode[k] == LineType::Rental && cell(G_.rentalPrefix) != 0) {
                item.prefix = L_.rentalPrefix;
                rental_ = true;
            }
            item.qty = rt::Format(S.Quantity[k], qtyMask_);
            item.unit = Amount9(S.Price[k]);
            item.amount = Amount9(RoundCents(S.Quantity[k] * S.Price[k]));
            if (L_.oneLineItems)
                PageItem(item);
            else
                TapeItem(item);
            ItemNotes(k);
            if (S.TypeCode[k] == LineType::Product || S.TypeCode[k] == LineType::Service) Components(i);
        }
        out_.counting(false);
        out_.itemsDone();
        blank();
    }

    // One line per item: code, description, quantity, unit, the price (the list amount in the list-price
    // formats), the extended amount and the mark; the second description under it in formats A and C.
    void PageItem(const Item& it) {
        if (format_ < 0 || format_ > 3) return;
        const SaleLineRecord& S = st_.SaleLine;
        const ReceiptColumns::ItemLine& I = K_.item;
        const std::string price = listFormat() ? Amount9(ListAmount(st_, it.line, listTotal_)) : it.unit;
        out_.tab(I.code).text(S.ProductCode[it.k]).tab(I.description).text(it.prefix + S.DescriptionOne[it.k]);
        out_.field(I.quantity, it.qty, 9).tab(I.unit).text(S.SalesUnit[it.k]).field(I.price, price, 9);
        out_.field(at(I.amount), it.amount, 9).tab(I.mark).text(it.mark);
        line();
        if ((format_ == 0 || format_ == 2) && !S.DescriptionTwo[it.k].empty()) {
            out_.tab(I.description).text(S.DescriptionTwo[it.k]);
            line();
        }
    }

    // The tape's formats A to H.
    void TapeItem(const Item& it) {
        const SaleLineRecord& S = st_.SaleLine;
        const ReceiptColumns::ItemLine& I = K_.item;
        const size_t k = it.k;
        auto text = [&](const std::string& s) {
            out_.text(s);
            line();
        };
        auto secondDescription = [&] {
            if (!S.DescriptionTwo[k].empty()) text(S.DescriptionTwo[k]);
        };
        auto quantityLine = [&] {
            out_.field(I.quantity, it.qty, 9).tab(I.unit).text(S.SalesUnit[k]).tab(I.at).text("@");
            out_.field(I.price, it.unit, 9).tab(I.mark).text(it.mark).field(at(I.amount), it.amount, 9);
            line();
        };
        auto shortLine = [&](int column, const std::string& s) {
            out_.tab(column).text(s).tab(I.shortMark).text(it.mark).field(at(I.amount), it.amount, 9);
            line();
        };
        switch (format_) {
            case 0:
            case 1: {
                const int onlyMulti = cell(C::TapeQtyLineOnlyMulti);
                const bool quantity = onlyMulti == 0 ||
                                      (onlyMulti == 1 && S.Quantity[k] != Money::fromWhole(1) && it.prefix.empty());
                if (quantity) {
                    text(it.prefix + S.DescriptionOne[k]);
                    if (format_ == 0) secondDescription();
                    quantityLine();
                } else {
                    shortLine(I.description, S.DescriptionOne[k]);
                    if (format_ == 0) secondDescription();
                }
                break;
            }
            case 2:
                text(S.DescriptionOne[k] + " " + S.ProductCode[k].substr(0, 13));
                quantityLine();
                break;
            case 3: shortLine(I.description, S.DescriptionOne[k]); break;
            case 4: shortLine(I.code, S.ProductCode[k]); break;
            case 5:
                out_.tab(I.shortMark).text(it.mark).field(at(I.amount), it.amount, 9);
                line();
                break;
            case 6:
            case 7: {
                const Money list = ListAmount(st_, it.line, listTotal_);
                text(it.prefix + (format_ == 6 ? S.DescriptionOne[k] : S.ProductCode[k]));
                if (format_ == 6) secondDescription();
                out_.field(I.quantity, it.qty, 9).tab(I.unit).text(S.SalesUnit[k]).tab(I.listMark).text(it.mark);
                out_.field(I.list, Amount9(list), 9).field(at(I.amount), it.amount, 9);
                line();
                break;
            }
            default: break;
        }
    }

    // The serial number, the layaway note and the price method's note under an item.
    void ItemNotes(size_t k) {
        const SaleLineRecord& S = st_.SaleLine;
        if ((S.LineFlags[k] & LineFlag::SerialNumber) != 0 && !S.SerialNumber[k].empty()) {
            out_.tab(K_.serialNote).text(L_.serialLabel + S.SerialNumber[k]);
            line();
        }
        auto note = [&](const std::string& s) {
            out_.tab(K_.itemNote).text(s);
            line();
        };
        if ((S.LineFlags[k] & LineFlag::Layaway) != 0 || st_.TransHeader.Layaway == -1) note(L_.layawayNote);
        if (cell(G_.priceMethod) == 0) return;
        const std::string item = L_.itemNote;
        if (S.PercentDiscount[k] != 0 || S.DollarDiscount[k] != Money()) {
            out_.tab(K_.itemNote).text(item + " Discounted ").tab(K_.discountPercent);
            out_.text(rt::Format(S.PercentDiscount[k], "##0.0%") + L_.discountNoteEnd);
            line();
        } else if (S.PriceLevel[k] == 1) {
            note(item + " Sale Priced **");
        } else if (S.PriceLevel[k] >= 2 && S.PriceLevel[k] <= 6) {
            note(item + " Quantity Priced **");
        }
    }

    // A kit's components listed under it (none in the tape's format F).
    void Components(int saleLine) {
        if (!L_.oneLineItems && format_ == 5) return;
        for (const KitComponentLine& c : KitBlock(st_, saleLine)) {
            const std::string qty = rt::Format(c.Quantity, qtyMask_);
            // The quantity and the description in the order of their columns.
            if (K_.componentQuantity < K_.componentDescription)
                out_.field(K_.componentQuantity, qty, 9).tab(K_.componentDescription).text(c.DescriptionOne);
            else
                out_.tab(K_.componentDescription).text(c.DescriptionOne).field(K_.componentQuantity, qty, 9);
            line();
        }
    }

    void TaxLines(bool lessFoodStamps) {
        const TransTotalsRecord& T = st_.TransTotals;
        const FoodStampTotalsRecord& F = st_.FoodStampTotals;
        TaxTableRecord& tt = st_.TaxTable;
        struct Tax {
            int16_t on;
            std::string* name;
            Money amount;
            Money fs;
        };
        Tax taxes[] = {{tt.On1, &tt.Name1, T.Tax1, F.Tax1}, {tt.On2, &tt.Name2, T.Tax2, F.Tax2},
                       {tt.On3, &tt.Name3, T.Tax3, F.Tax3}};
        for (Tax& t : taxes) {
            if (t.on == 0) continue;
            *t.name = rt::UCase(*t.name);
            const Money m = lessFoodStamps ? t.amount - t.fs : t.amount;
            out_.tab(captionAt(*t.name)).text(*t.name + Repeat(' ', w_));
            out_.field(at(K_.total), Amount10(m), 10);  // directly after the name and the w blanks
            line();
        }
    }

    void Tenders() {
        const auto& A = st_.TenderState.Amount;
        out_.counting(true);
        int tenderLines = 0;
        for (int i = 0; i <= 10; ++i) {
            const size_t s = static_cast<size_t>(i);
            if (A[s] <= Money()) continue;
            if (!(kind_ == ReceiptKinds::Invoice && i == 6)) {
                amount(st_.TenderState.Names[s], A[s], i);
                ++tenderLines;
            }
            if (!salesReturn_) {
                if (i >= 2 && i <= 9 && i != 6) signature_ = 1;
                if (i == 6) signature_ = 2;
            }
        }
        Money tendered = st_.TenderState.Tendered;
        if (kind_ == ReceiptKinds::Invoice) tendered = tendered - A[6];
        if (salesReturn_)
            amount("TOTAL RETURNED", tendered);
        else if (tenderLines > 1 && kind_ < 4)
            amount("TOTAL TENDERED", tendered);
        out_.counting(false);
    }

    void FoodStampsReceived() {
        const FoodStampTotalsRecord& F = st_.FoodStampTotals;
        total("FOOD STAMPS RECEIVED", F.Received);
        if (F.Returned != Money()) total("FOOD STAMPS RETURNED", F.Returned);
    }

    // The totals, taxes and tenders by the food stamp mode, then the change or the amount due.
    void Totals() {
        const TransTotalsRecord& T = st_.TransTotals;
        const FoodStampTotalsRecord& F = st_.FoodStampTotals;
        const Money cash = st_.TenderState.Amount[0];
        switch (st_.TransHeader.FoodStampMode) {
            case 1:
                total("FOOD STAMP ITEMS TOTAL", F.Qualified);
                blank();
                FoodStampsReceived();
                break;
            case 2:
                total("NON-FOOD STAMP ITEMS", F.NonQualified);
                TaxLines(true);
                total("FOOD STAMP ITEMS", F.Qualified);
                blank();
                total("TOTAL", T.SaleTotal + T.TaxTotal - F.TaxTotal);
                blank();
                Tenders();
                FoodStampsReceived();
                break;
            case 3:
                total("FOOD STAMP ITEMS TOTAL", F.Qualified);
                blank();
                total("FOOD STAMPS TO CUSTOMER", F.Received);
                total("FOOD STAMPS FROM CUSTOMER", F.Returned);
                if (cash < Money())
                    total("CASH FROM CUSTOMER", cash.abs());
                else
                    total("CASH TO CUSTOMER", cash.abs());
                break;
            default:
                if (T.DiscountAmount > Money()) {
                    const int percent = st_.TransHeader.TransPercentDiscount;
                    if (percent > 0)
                        total(rt::Format(static_cast<double>(percent) / 100, "Percent") + " " + L_.discountCaption,
                              -T.DiscountAmount, K_.percentDiscount);
                    else
                        total(L_.discountCaption, -T.DiscountAmount, K_.discount);
                }
                if (st_.TaxTable.On1 != 0 || st_.TaxTable.On2 != 0 || st_.TaxTable.On3 != 0)
                    total("SUBTOTAL", T.SaleTotal);
                TaxLines(false);
                blank();
                total("TOTAL", T.SaleTotal + T.TaxTotal);
                blank();
                Tenders();
                break;
        }
        if (kind_ < 3 && !salesReturn_)
            amount("CHANGE", st_.TenderState.ChangeDue);
        else if (kind_ == ReceiptKinds::Invoice)
            amount(cell(G_.onAccount) != 0 ? "ON ACCOUNT" : "AMOUNT DUE", st_.TenderState.Amount[6], 6);
        // From the savings summary on, every line counts but the closing blank lines of the rental
        // signature and of the footer.
        out_.counting(true);
    }

    void Savings() {
        if (cell(G_.listVsYour) == 0 || !K_.summaryFormats.has(format_)) return;
        const auto s = SavingsFigures(listTotal_, st_.TransTotals.SaleTotal);
        if (!s) return;
        const std::string stars = Repeat('*', at(K_.summaryWidth));
        auto starsLine = [&] {
            out_.tab(K_.summaryStars).text(stars);
            line();
        };
        auto figure = [&](const char* label, Money m) {
            out_.tab(K_.summaryLabel).text(label).field(K_.summaryAmount, Amount9(m), 9);
            line();
        };
        blank();
        starsLine();
        out_.tab(K_.summaryTitle).text("* * *  SUMMARY  * * *");
        line();
        starsLine();
        figure("LIST PRICE", s->ListPrice);
        figure("YOUR PRICE", s->YourPrice);
        figure("YOU SAVED", s->YouSaved);
        starsLine();
        blank();
    }

    void SignatureLine(bool closingCounted, bool closingBlank) {
        out_.tab(K_.signatureX).text("X" + Repeat('_', 36));
        line();
        if (!closingBlank) return;
        out_.counting(closingCounted);
        blank();
        out_.counting(true);
    }

    void Signatures() {
        const bool wanted = (cell(G_.signCards) != 0 && signature_ == 1) ||
                            (cell(G_.signOrders) != 0 && kind_ == ReceiptKinds::OpenTransaction) ||
                            (cell(G_.signInHouse) != 0 && signature_ == 2);
        if (!wanted) return;
        auto atSignature = [&](const std::string& s) {
            out_.tab(K_.signature).text(s);
            line();
        };
        const std::string rule = Repeat('_', at(K_.signatureRule));
        blanks(L_.blanksBeforeSignature);
        atSignature(rule);
        if (L_.blankBetweenRules) blank();
        atSignature(rule);
        blank();
        atSignature("Authorization Signature:");
        out_.checking(false);  // the "X" line stays on the page of the blank line above it
        blank();
        out_.checking(true);
        SignatureLine(true, true);
    }

    void RentalBlocks() {
        if (!rental_) return;
        if (cell(G_.rentalSignature) != 0) {
            blank();
            out_.tab(K_.signature).text("Signature:");
            line();
            blank();
            SignatureLine(false, L_.blockClosingBlanks);
        }
        if (cell(G_.dueDate) != 0) {
            blank();
            const rt::Date due = rt::DateAdd("d", st_.StationSettings.RentalTime, rt::Today());
            out_.tab(K_.dueDate).text("DUE DATE: " + rt::Format(due, "Medium Date"));
            line();
            const std::string dueTime = st_.StationSettings.RentalKeep == -1
                                            ? ReceiptMediumTime(st_.TransHeader.RecordTime)
                                            : rt::Format(st_.StationSettings.RentalDue, "Medium Time");
            out_.tab(K_.dueDate).text("DUE TIME: " + dueTime);
            line();
            if (L_.blockClosingBlanks) blank();
        }
    }

    // The statement file's lines (the file made empty when it is missing): those read for the transaction
    // under way (SaleStatement), else read here.
    void StatementFile() {
        const std::string path = StatementPath(st_, G_, K_);
        if (path.empty()) return;
        std::vector<std::string> lines;
        if (!st_.SaleStatement.path.empty() && st_.SaleStatement.path == path)
            lines = st_.SaleStatement.lines;
        else
            lines = StatementLines(path, [&](const std::function<void()>& statement) { sink_.Statement(statement); });
        if (lines.empty()) return;
        blank();
        for (const std::string& text : lines) {
            if (L_.statementCut == 0)
                out_.verbatim(text);
            else if (text.empty())
                out_.blank();
            else
                out_.verbatim(LeftChars(text, L_.statementCut));
        }
        if (L_.blockClosingBlanks) blank();
    }

    void Footer() {
        auto& cap = st_.Settings.Captions;
        if (!cap[8].empty() || !cap[9].empty()) blank();
        for (size_t c : {size_t{8}, size_t{9}}) {
            if (cap[c].empty()) continue;
            out_.tab(CenterColumn(cap[c], static_cast<int16_t>(at(L_.footerWidth)))).text(cap[c]);
            line();
        }
        if (!L_.closingBlank) return;
        out_.counting(false);
        out_.checking(false);
        blank();
    }

    RegisterState& st_;
    ReceiptSink& sink_;
    const TapeLayout& L_;
    const ReceiptColumns& K_;
    const CellGroup& G_;
    const int driver_;
    int format_;
    const int kind_;
    const std::string qtyMask_;
    const bool salesReturn_;
    LineWriter out_;
    int w_ = 0;  // the tape's extra width
    bool taxNumber_ = false;
    int signature_ = 0;  // 1: a card signs, 2: an in-house account signs
    bool rental_ = false;
    Money listTotal_;
};

}  // namespace

void ComposeTapeReceipt(RegisterState& st, ReceiptSink& sink, const TapeLayout& layout) {
    Composer(st, sink, layout).Run();
}

bool SaleStatement::Read(int type, Work work) {
    st_.SaleStatement = {};
    if (type < 0 || type > 2) return true;
    const TapeLayout& layout = type == 0 ? kFiledTape : type == 1 ? kFiledTractor : kFiledLaser;
    const std::string path = StatementPath(st_, layout.cells, layout.columns);
    if (path.empty()) return true;
    try {
        bool cancelled = false;
        std::vector<std::string> lines = StatementLines(path, [&](const std::function<void()>& statement) {
            if (!cancelled && RetryFileStatement(st_, "", statement) == suite::RetryOutcome::Cancelled)
                cancelled = true;
        });
        if (cancelled) return false;
        st_.SaleStatement.path = path;
        st_.SaleStatement.lines = std::move(lines);
        return true;
    } catch (const rt::RuntimeError& e) {
        const bool storing = work == Work::Storing;
        ui::MsgBox("The receipt's statement text could not be read: " + e.description() +
                       "\n\nThe transaction was not " + (storing ? "stored" : "recorded") +
                       ".  Mend the statement file, or choose another statement or none (Modify Receipt), then " +
                       (storing ? "store it again." : "accept the tenders again."),
                   ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        return false;
    }
}

void ReceiptFileSink::Line(const ReceiptLine& line) { lines_.push_back(line.Text()); }

void ReceiptFileSink::Statement(const std::function<void()>& statement) {
    const std::string sub = "  (Sub: File" + std::to_string(static_cast<int>(group_)) + ")";
    if (RetryFileStatement(st_, sub, statement) == suite::RetryOutcome::Cancelled) throw CompositionCancelled{};
}

void ReceiptFileSink::FileReceipt(StationDevices& devices, const std::function<void()>& compose,
                                  bool receiptFont) {
    lines_.clear();
    try {
        // The font only matters to a printer; a station without one still composes and files its receipt.
        int16_t font = 0;
        if (receiptFont && devices.Printer) PrinterFont(st_, devices, font);
        compose();
    } catch (const CompositionCancelled&) {
        return;
    } catch (const rt::RuntimeError& e) {
        std::string why = e.description();
        if (!why.empty() && why.back() == '.') why.pop_back();
        ui::MsgBox("The receipt was not filed: " + why + ". (ERROR:  " + std::to_string(e.number()) + ")",
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st_));
        return;
    }
    // The receipt as composed, line by line, for the receipt store, whose row is written inside the
    // transaction's recording or storing (FileComposedReceipt); the last-receipt file is written once the
    // transaction is recorded (KeepLastReceipt): a sale that fails keeps the last receipt of the one before
    // and leaves no row.
    GroupReceiptText(st_, group_) = ReceiptTextOf(lines_);
    st_.LastReceiptToKeep.pending = true;
    st_.LastReceiptToKeep.lines = std::move(lines_);
    st_.LastReceiptToKeep.layout = group_ == ReceiptGroup::Printer40   ? ReceiptPrinterType::Tape
                                   : group_ == ReceiptGroup::Printer55 ? ReceiptPrinterType::Tractor
                                                                       : ReceiptPrinterType::Page;
    st_.ReceiptToFile = static_cast<int16_t>(group_);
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
    // The document so far goes to the printer; the next one begins with an empty line. A PDF file takes the
    // receipt whole.
    void Break() {
        if (PrintsIntoFile(p_)) return;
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

void AbandonPrint(RegisterState& st, StationDevices& devices, const std::string& reason) {
    if (devices.Printer) devices.Printer->KillDoc();
    NotePrintFailure(st, reason);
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
            // A copy, its cut (and a drawer kick held before it) leave as one job.
            prn::OneJob copy(&p);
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
            copy.Send();
            if (--copiesLeft <= 0) break;
            if (cell(C::TapePause) != 0 &&
                ui::MsgBox("Print Another Receipt?", ui::vbOKCancel + ui::vbQuestion, "Mutiple Receipts") != ui::vbOK)
                break;
        }
        st.DialogExchange.DialogResult = 0;
    } catch (const CompositionCancelled&) {
        AbandonPrint(st, devices);
    } catch (const rt::RuntimeError& e) {
        AbandonPrint(st, devices, e.description());
    }
}
