#include "register/tender/inventory.h"

#include <optional>

#include "common/fieldhelpers.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "register/tender/postfields.h"

namespace {

const char* const kInventory = "Inventory Qty";

using postfields::Amount;
std::string Code(const db::Recordset& rs, const char* field) { return suite::NullToText(rs(field)); }

using postfields::DropEdit;

// One posting of a product's quantity: the table, the rule and the way back to where the table was.
class InventoryWork {
public:
    InventoryWork(RegisterState& st, const char* name, const char* leadIn, suite::PostingNotes* notes)
        : st_(st), rs_(st.DbHandles.Product1), rule_(st, std::string("  (") + name + ")", leadIn, notes) {}

    // Remembers the record the table is on (none when it has no current record).
    bool RememberEntry() {
        return rule_.Step([&] {
            // Without a current record there is no entry to come back to. (Not AbsolutePosition: it counts
            // the rows before the record, a scan of the table on every line.)
            try {
                entry_ = rs_.Bookmark();
            } catch (const rt::RuntimeError& e) {
                if (e.number() != db::err::kNoCurrentRecord) throw;
            }
        });
    }
    // Seeks `code`; false (without a failure) when it is not there.
    bool Seek(const std::string& code, bool& found) {
        return rule_.Step([&] {
            if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
            rs_.SeekRow("=", {code});
            found = !rs_.NoMatch();
        });
    }
    // The line's own product: a product that is gone fails as an edit without a current record would.
    // The table already on a record of that very code (the line's sales figures were just written through
    // it) stays there: the code is the table's primary key, so the seek could find no other.
    bool SeekProduct(const std::string& code) {
        return rule_.Step([&] {
            if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
            if (OnCode(code)) return;
            rs_.SeekRow("=", {code});
            if (rs_.NoMatch()) db::Fail(db::err::kNoCurrentRecord);
        });
    }
    // Opens the current record for editing and cancels at once (another station's lock is met here),
    // then remembers its position and reads it.
    bool Touch(std::string& position, const std::function<void()>& read) {
        return rule_.Step([&] {
            rs_.Edit();
            rs_.CancelUpdate();
            position = rs_.Bookmark();
            read();
        });
    }
    bool Read(const std::function<void()>& read) { return rule_.Step(read); }
    // Writes `qty` into the record at `position`.
    bool Write(const std::string& position, const Money& qty) {
        return rule_.Step([&] {
            if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
            MoveTo(position);
            rs_.Edit();
            rs_.Fields(kInventory).setValue(qty);
            rs_.Update();
        });
    }
    bool GoTo(const std::string& position) {
        return rule_.Step([&] { MoveTo(position); });
    }
    bool BackToEntry() {
        return rule_.Step([&] {
            if (entry_) MoveTo(*entry_);
        });
    }
    void Fail() {
        st_.DialogExchange.PostFailed = 1;
        DropEdit(rs_);
    }
    db::Recordset& table() { return rs_; }

private:
    bool OnCode(const std::string& code) const {
        try {
            const db::Variant current = rs_("Product Code");
            return !current.IsNull() && current.toText() == code;
        } catch (const rt::RuntimeError&) {  // no current record
            return false;
        }
    }

    // Moves to the record at `position`. The record the table is on already stays current as it is: an
    // edit reads it again when anything changed it since it was read, and a record deleted meanwhile has
    // no bookmark to match.
    void MoveTo(const std::string& position) {
        try {
            if (rs_.Bookmark() == position) return;
        } catch (const rt::RuntimeError&) {  // no current record
        }
        rs_.setBookmark(position);
    }

    RegisterState& st_;
    db::Recordset& rs_;
    DbStepRule rule_;
    std::optional<std::string> entry_;
};

// Whole packs of `per` in `n`: the quotient to four decimals, then its whole part.
int64_t WholePacks(const Money& n, const Money& per) { return (n / per).wholePart(); }

}  // namespace

std::optional<Money> StockAfterSale(const RegisterState& st, int line) {
    const Money q = st.SaleLine.Quantity[line];
    if (!(q > Money())) return std::nullopt;
    const db::Recordset& rs = st.DbHandles.Product1;
    try {
        if (rs.EditMode() == db::dbEditNone || Code(rs, "Product Code") != st.SaleLine.ProductCode[line])
            return std::nullopt;
        // As inventoryupdate decides between a single write and opening packs.
        const Money inv = Amount(rs, kInventory);
        if (inv >= q || Code(rs, "Bulk Product Code").empty() || Amount(rs, "Bulk Brkdwn Qty") <= Money()) return inv - q;
    } catch (const rt::RuntimeError&) {
    }
    return std::nullopt;
}

void inventoryupdate(RegisterState& st, suite::PostingNotes* notes) {
    const int line = st.TransHeader.CurrentLine;
    const Money q = st.SaleLine.Quantity[line];
    if (q.isNegative()) return inventoryreturn(st, notes);
    if (q.isZero()) return;
    const std::string code = st.SaleLine.ProductCode[line];

    InventoryWork w(st, "inventoryupdate", "In Sub inventoryupdate.  ERROR: ", notes);
    db::Recordset& rs = w.table();
    std::string productPos, bulkPos, topPos;
    Money inv, per, bulk, perTop, top;
    std::string bulkCode, topCode;
    int levels = 0;

    auto simple = [&] {
        if (!w.Write(productPos, inv - q)) return w.Fail();
        if (!w.BackToEntry()) return w.Fail();
    };

    if (!w.RememberEntry()) return w.Fail();
    if (!w.SeekProduct(code)) return w.Fail();
    if (!w.Touch(productPos, [&] {
            inv = Amount(rs, kInventory);
            bulkCode = Code(rs, "Bulk Product Code");
            per = Amount(rs, "Bulk Brkdwn Qty");
        }))
        return w.Fail();
    if (inv >= q || bulkCode.empty() || per <= Money()) return simple();

    bool found = false;
    if (!w.Seek(bulkCode, found)) return w.Fail();
    if (!found) {
        if (!w.GoTo(productPos)) return w.Fail();
        return simple();
    }
    if (!w.Touch(bulkPos, [&] {
            bulk = Amount(rs, kInventory);
            topCode = Code(rs, "Bulk Product Code");
            perTop = Amount(rs, "Bulk Brkdwn Qty");
        }))
        return w.Fail();
    levels = 2;
    if (!topCode.empty()) {
        if (!w.Seek(topCode, found)) return w.Fail();
        if (found) {
            if (!w.Touch(topPos, [&] { top = Amount(rs, kInventory); })) return w.Fail();
            levels = 3;
        }
    }
    if (inv.isNegative() || bulk.isNegative()) {
        if (!w.GoTo(productPos)) return w.Fail();
        return simple();
    }
    if (top <= Money() || perTop <= Money()) levels = 2;

    // Open packs until the need is met: a need met exactly opens one more.
    const Money one = Money::fromWhole(1);
    Money need = q - inv;
    inv = Money();
    for (;;) {
        bulk -= one;
        if (!bulk.isNegative()) {
            need -= per;
            if (!need.isNegative()) continue;
            inv = need.abs();
            break;
        }
        bulk += one;
        if (levels == 3) {
            top -= one;
            if (!top.isNegative()) {
                bulk = perTop;
                continue;
            }
            top += one;
        }
        inv -= need;
        break;
    }

    if (!w.Write(productPos, inv)) return w.Fail();
    if (!w.Write(bulkPos, bulk)) return w.Fail();
    if (levels == 3 && !w.Write(topPos, top)) return w.Fail();
    if (!w.BackToEntry()) return w.Fail();
}

void inventoryreturn(RegisterState& st, suite::PostingNotes* notes) {
    const int line = st.TransHeader.CurrentLine;
    const Money q = st.SaleLine.Quantity[line];
    const std::string code = st.SaleLine.ProductCode[line];

    InventoryWork w(st, "inventoryreturn", "In Sub inventoryreturn.  ERROR: ", notes);
    db::Recordset& rs = w.table();
    std::string productPos, bulkPos, topPos;
    Money n, per, perTop;
    std::string bulkCode, topCode;

    // The product alone takes the units.
    auto productOnly = [&] {
        if (!w.Write(productPos, n)) return w.Fail();
        if (!w.BackToEntry()) return w.Fail();
    };

    if (!w.RememberEntry()) return w.Fail();
    if (!w.SeekProduct(code)) return w.Fail();
    if (!w.Touch(productPos, [&] {
            n = Amount(rs, kInventory) - q;
            bulkCode = Code(rs, "Bulk Product Code");
            per = Amount(rs, "Bulk Brkdwn Qty");
        }))
        return w.Fail();
    if (bulkCode.empty() || per <= Money()) return productOnly();

    bool found = false;
    if (!w.Seek(bulkCode, found)) return w.Fail();
    if (!found) return productOnly();
    if (!w.Touch(bulkPos, [] {})) return w.Fail();
    if (n < per) return productOnly();

    const int64_t packs = WholePacks(n, per);
    n -= per * packs;
    if (!w.Write(productPos, n)) return w.Fail();
    Money bulk;
    if (!w.GoTo(bulkPos)) return w.Fail();
    if (!w.Read([&] {
            bulk = Amount(rs, kInventory) + Money::fromWhole(packs);
            topCode = Code(rs, "Bulk Product Code");
            perTop = Amount(rs, "Bulk Brkdwn Qty");
        }))
        return w.Fail();
    if (!w.Write(bulkPos, bulk)) return w.Fail();
    if (topCode.empty() || perTop <= Money()) {
        if (!w.BackToEntry()) w.Fail();
        return;
    }

    if (!w.Seek(topCode, found)) return w.Fail();
    if (!found || bulk < perTop) {
        if (found && !w.Touch(topPos, [] {})) return w.Fail();
        if (!w.BackToEntry()) w.Fail();
        return;
    }
    Money top;
    if (!w.Touch(topPos, [&] { top = Amount(rs, kInventory); })) return w.Fail();
    const int64_t packsTop = WholePacks(bulk, perTop);
    bulk -= perTop * packsTop;
    if (!w.Write(bulkPos, bulk)) return w.Fail();
    if (!w.Write(topPos, top + Money::fromWhole(packsTop))) return w.Fail();
    if (!w.BackToEntry()) return w.Fail();
}

void putkit(RegisterState& st, const std::string& kitCode, const Money& kitQuantity, suite::PostingNotes* notes) {
    db::Recordset& kits = st.DbHandles.Kits;
    db::Recordset& products = st.DbHandles.Product1;
    DbStepRule rule(st, "  (putkit)", "In Sub putkit.  ERROR: ", notes);
    auto close = [&] {
        try {
            if (kits.isOpen()) kits.Close();
        } catch (const rt::RuntimeError&) {
        }
    };
    auto fail = [&] {
        st.DialogExchange.PostFailed = 1;
        close();
    };

    bool found = false;
    if (!rule.Step([&] {
            kits.SeekRow("=", {kitCode});
            found = !kits.NoMatch();
        }))
        return fail();
    if (!found) return close();

    for (int k = 1; k <= 16; ++k) {
        std::string component;
        Money count;
        if (!rule.Step([&] {
                component = suite::NullToText(kits("Product " + std::to_string(k)));
                count = suite::NullToZero(kits("Qty " + std::to_string(k))).toMoney();
            }))
            return fail();
        st.SaleLine.Quantity[kScratchLine] = count * kitQuantity;
        st.SaleLine.ProductCode[kScratchLine] = rt::UCase(rt::Trim(component));
        const std::string& code = st.SaleLine.ProductCode[kScratchLine];
        if (code.empty()) continue;
        bool isStock = false;
        if (!rule.Step([&] {
                products.SeekRow("=", {code});
                if (products.NoMatch()) return;
                const int64_t type = suite::NullToZero(products("Type Code")).toLong();
                isStock = type < LineType::Service || type > LineType::SpecialCharge;
            }))
            return fail();
        // A component that fails sets PostFailed; the remaining rows are still posted.
        if (isStock) inventoryupdate(st, notes);
    }
    close();
}

void inventoryzero(RegisterState& st, suite::PostingNotes* notes) {
    db::Recordset& rs = st.DbHandles.Product1;
    DbStepRule rule(st, "  (inventoryzero)", "In Sub inventoryzero.  (ERROR: ", notes);
    const bool sale = st.TransHeader.SalesReturn == 0 && st.TransHeader.VoidMode == 0;
    if (!rule.Step([&] {
            if (rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
            rs.Edit();
            rs.Fields(kInventory).setValue(Money::fromWhole(sale ? 0 : 1));
            rs.Update();
        })) {
        st.DialogExchange.PostFailed = 1;
        DropEdit(rs);
    }
}
