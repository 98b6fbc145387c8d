// What another register does to the store while a flow of the register waits at a box: whole pieces of work
// through the other register's own windows, as its cashier does them, on the row the flow has read as it
// stands (sweep::StationWork). A product sold (one unit, or every unit on hand), the store's last sale voided
// or returned, an open transaction recalled and stored again with one more item or deleted, a payment taken on
// an account and a sale charged to it, the registers closed, a layaway's account paid, a rental turned in.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/runtime/dates.h"
#include "register/accounts/lookup.h"
#include "register/accounts/rentin.h"
#include "tests/register/sweep/works.h"

namespace register_works {

using register_sweep::OtherRegister;
using Row = std::map<std::string, std::string>;

constexpr int kCash = 0;
constexpr int kInHouse = 6;

std::string Field(const Row& row, const std::string& name) {
    auto it = row.find(name);
    return it == row.end() ? std::string() : it->second;
}

double Number(const Row& row, const std::string& name) { return std::strtod(Field(row, name).c_str(), nullptr); }

std::string Amount(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// What the other register's cashier met that no register should show (a box while the store was held):
// the work ends with it, and the sweep reports it.
void Finish(OtherRegister& other, const std::string& what) {
    std::string all;
    for (const std::string& p : other.person.problems()) all += (all.empty() ? "" : "; ") + p;
    if (!all.empty()) throw std::runtime_error("another register that " + what + " met: " + all);
}

// A product a cashier rings up by its code alone: a plain product (no kit, rental, gift certificate or
// serial number) with a price.
bool PlainProduct(const Row& row) {
    return !Field(row, "Product Code").empty() && Field(row, "Type Code") == "0" && Number(row, "Standard Price") > 0 &&
           Number(row, "Serial Number") == 0;
}

// Rings up `quantity` of the product and tenders cash over the total (its change given).
bool Sell(const sweep::Places& at, const Row& row, double quantity, const std::string& what) {
    OtherRegister other(at);
    if (!other.up()) throw std::runtime_error("another register that " + what + " did not start");
    other.r.enter(Field(row, "Product Code"));
    if (quantity != 1) other.r.enter("=" + std::to_string(static_cast<long>(quantity)));
    other.r.tender(other.person, Amount(std::ceil(quantity * Number(row, "Standard Price") * 1.5) + 1));
    Finish(other, what);
    return true;
}

const sweep::StationWork kSoldOne{
    .table = "product1",
    .name = "another register sold one unit of the product",
    .run =
        [](const sweep::Places& at, const Row& row) {
            if (!PlainProduct(row)) return false;
            return Sell(at, row, 1, "sold one unit");
        },
};

const sweep::StationWork kSoldAll{
    .table = "product1",
    .name = "another register sold every unit of the product on hand",
    .run =
        [](const sweep::Places& at, const Row& row) {
            const double onHand = Number(row, "Inventory Qty");
            if (!PlainProduct(row) || onHand < 2 || onHand != std::floor(onHand) || onHand > 1000) return false;
            return Sell(at, row, onHand, "sold every unit on hand");
        },
};

// The store's last sale as the past-number window takes it (its receipt in the other cashier's hand): the
// newest number of the transaction log whose row is a sale (not a return, a void, a payment or a number not
// used) and that no later row voided or returned; "" when there is none.
std::string LastSale(const sweep::Places& at) {
    std::string out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((at.data / "store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 20000);
        sqlite3_stmt* st = nullptr;
        const char* sql =
            "SELECT [Transaction Number] FROM [Transaction Log] AS t WHERE [Sales Total] > 0 AND "
            "NOT EXISTS (SELECT 1 FROM [Transaction Log] AS u WHERE u.rowid > t.rowid AND "
            "u.[Transaction Number] LIKE t.[Transaction Number] || '%') ORDER BY rowid DESC";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (out.empty() && sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* v = sqlite3_column_text(st, 0);
                const std::string number = v ? reinterpret_cast<const char*>(v) : "";
                if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
                    out = std::to_string(std::strtol(number.c_str(), nullptr, 10));
            }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// The total of the store's transaction `number` (as the past-number window takes it).
double TotalOf(const sweep::Places& at, const std::string& number) {
    double out = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((at.data / "store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 20000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT [Transaction Total] FROM [Transaction Log] WHERE [Transaction Number] = ?", -1,
                               &st, nullptr) == SQLITE_OK) {
            char six[16];
            std::snprintf(six, sizeof six, "%06ld", std::strtol(number.c_str(), nullptr, 10));
            sqlite3_bind_text(st, 1, six, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_double(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// The void and the return of a past sale are keyed by the drawer's row, which every register reads as it
// starts: a past sale is read from the journal, not from the store's log, so no row of the log is read before
// the flow's own void or return.
const sweep::StationWork kVoided{
    .table = "Drawers",
    .name = "another register voided the store's last sale",
    .run =
        [](const sweep::Places& at, const Row&) {
            const std::string number = LastSale(at);
            if (number.empty()) return false;
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that voided a sale did not start");
            register_sweep::PastNumber(other.person, number);
            register_sweep::Recall(other.r, other.person, 5);
            Finish(other, "voided the last sale");
            return true;
        },
};

const sweep::StationWork kReturned{
    .table = "Drawers",
    .name = "another register returned the store's last sale",
    .run =
        [](const sweep::Places& at, const Row&) {
            const std::string number = LastSale(at);
            const double total = number.empty() ? 0 : TotalOf(at, number);
            if (total <= 0) return false;
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that returned a sale did not start");
            register_sweep::PastNumber(other.person, number);
            register_sweep::Recall(other.r, other.person, 6);
            other.r.tender(other.person, Amount(total));
            Finish(other, "returned the last sale");
            return true;
        },
};

// The list of open transactions (F6, recall) on `number`, `act` done there.
void OnOpen(OtherRegister& other, const std::string& number, std::function<void(LookUp&)> act) {
    other.person.window("LookUp", [number, act](QDialog& d) {
        auto& w = static_cast<LookUp&>(d);
        for (int i = 0; i < w.DBList1->loadedRows(); ++i) {
            w.DBList1->setCurrentRow(i);
            if (w.DBList1->BoundText() == number) break;
        }
        act(w);
    });
    register_sweep::Recall(other.r, other.person, 0);
}

const sweep::StationWork kOpenAddedTo{
    .table = "OpenTran",
    .name = "another register recalled the open transaction and stored it again with one more item",
    .run =
        [](const sweep::Places& at, const Row& row) {
            const std::string number = Field(row, "Transaction Number");
            if (number.empty()) return false;
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that recalled an open transaction did not start");
            OnOpen(other, number, [](LookUp& w) { w.command1_Click(); });
            other.r.enter("1003");
            register_sweep::StoreOpen(other.r, other.person);
            Finish(other, "recalled the open transaction");
            return true;
        },
};

const sweep::StationWork kOpenDeleted{
    .table = "OpenTran",
    .name = "another register deleted the open transaction",
    .run =
        [](const sweep::Places& at, const Row& row) {
            const std::string number = Field(row, "Transaction Number");
            if (number.empty()) return false;
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that deleted an open transaction did not start");
            OnOpen(other, number, [](LookUp& w) {
                w.command3_Click();
                w.Command2_Click();
            });
            Finish(other, "deleted the open transaction");
            return true;
        },
};

// A payment of `amount` in cash on the account of the customer `code` (code 8001, its amount typed).
bool PayOnAccount(const sweep::Places& at, const std::string& code, const std::string& amount, const std::string& what) {
    if (code.empty()) return false;
    OtherRegister other(at);
    if (!other.up()) throw std::runtime_error("another register that " + what + " did not start");
    register_sweep::Identify(other.r, other.person, code);
    register_sweep::EnterAmount(other.r, other.person, "8001", amount);
    register_sweep::TenderSplit(other.r, other.person, {{kCash, amount}});
    Finish(other, what);
    return true;
}

const sweep::StationWork kPaidOnAccount{
    .table = "customer",
    .name = "another register took a payment on the customer's account",
    .run = [](const sweep::Places& at, const Row& row) {
        return PayOnAccount(at, Field(row, "Customer Code"), "10.00", "took a payment on account");
    },
};

const sweep::StationWork kCharged{
    .table = "customer",
    .name = "another register charged a sale to the customer's account",
    .run =
        [](const sweep::Places& at, const Row& row) {
            const std::string code = Field(row, "Customer Code");
            if (code.empty()) return false;
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that charged a sale did not start");
            register_sweep::Identify(other.r, other.person, code);
            // The notebook, its total with the customer's tax charged whole.
            other.r.enter("1002");
            const std::string total = other.r.st.TransTotals.GrandTotal().toString();
            register_sweep::TenderSplit(other.r, other.person, {{kInHouse, total}});
            Finish(other, "charged a sale to the account");
            return true;
        },
};

const sweep::StationWork kClosed{
    .table = "Drawers",
    .name = "another register closed the registers",
    .run =
        [](const sweep::Places& at, const Row&) {
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that closed the registers did not start");
            register_sweep::EveryCloseChoice(other.person);
            other.r.cr->menufilearray_Click(5);
            Finish(other, "closed the registers");
            return true;
        },
};

const sweep::StationWork kLayawayPaid{
    .table = "layaway",
    .name = "another register took a payment on the layaway's account",
    .run = [](const sweep::Places& at, const Row& row) {
        return PayOnAccount(at, Field(row, "Customer Code"), "1.00", "took a layaway payment");
    },
};

const sweep::StationWork kTurnedIn{
    .table = "Rent",
    .name = "another register turned the rental in",
    .run =
        [](const sweep::Places& at, const Row& row) {
            const std::string code = Field(row, "Product Code");
            if (code.empty()) return false;
            OtherRegister other(at);
            if (!other.up()) throw std::runtime_error("another register that turned a rental in did not start");
            other.person.window("Rentin", [code](QDialog& d) {
                auto& w = static_cast<Rentin&>(d);
                w.Text1->setText(QString::fromStdString(code));
                w.vaBtn3_Click();
                w.vaBtn1_Click();
            });
            other.r.cr->mnuoptionarray_Click(12);
            Finish(other, "turned the rental in");
            return true;
        },
};

SWEEP_STATION_WORKS(kSoldOne, kSoldAll, kVoided, kReturned, kOpenAddedTo, kOpenDeleted, kPaidOnAccount, kCharged,
                    kClosed, kLayawayPaid, kTurnedIn);

}  // namespace register_works

// ------------------------------------------------------------------------------------------------ tests

namespace register_works {
namespace {

// One row of the store as a work is given it: its fields by name, as text.
Row RowOf(const sweep::Places& at, const std::string& sql) {
    Row out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((at.data / "store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* v = sqlite3_column_text(st, i);
                out[sqlite3_column_name(st, i)] = v ? reinterpret_cast<const char*>(v) : "";
            }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// The flow's register did `work` on the installed sample store before the other register's work.
void LayThen(sweep::Places& at, const std::function<void(register_sweep::Station&, sweep::Person&)>& work) {
    register_sweep::Lay(at);
    sweep::Person person;
    register_sweep::Station r(at, person);
    if (r.up()) work(r, person);
}

// Each work changes the store as its cashier means it to, from a register of its own (its station name on the
// rows it writes): a work that no longer does its work (a window that no longer opens) would sweep nothing.
TEST(OtherRegisterWorks, EachLeavesItsWorkInTheStore) {
    const std::string stock = "SELECT [Inventory Qty] FROM product1 WHERE [Product Code] = ";
    const std::string log = "SELECT [Transaction Number], [Transaction Total], [Computer Name] FROM [Transaction Log] "
                            "ORDER BY rowid";
    const std::string account = "SELECT [Customer Code], Payment, Charge FROM receive ORDER BY rowid DESC LIMIT 1";
    const auto sale = [](register_sweep::Station& r, sweep::Person& p) {
        r.enter("1002");
        r.tender(p, "4.00");
    };
    const auto stored = [](register_sweep::Station& r, sweep::Person& p) {
        r.enter("1002");
        register_sweep::StoreOpen(r, p);
    };
    const auto rented = [](register_sweep::Station& r, sweep::Person& p) {
        register_sweep::Identify(r, p, "C1001");
        r.enter("4001");
        register_sweep::TenderSplit(r, p, {{kCash, "40.00"}});
    };
    const auto nothing = [](register_sweep::Station&, sweep::Person&) {};
    const struct {
        const sweep::StationWork& work;
        std::function<void(register_sweep::Station&, sweep::Person&)> before;
        std::string row, sql, after;
    } cases[] = {
        {kSoldOne, nothing, "SELECT * FROM product1 WHERE [Product Code] = '1002'", stock + "'1002'", "59;"},
        {kSoldAll, nothing, "SELECT * FROM product1 WHERE [Product Code] = '1003'", stock + "'1003'", "0;"},
        {kSoldOne, nothing, "SELECT * FROM product1 WHERE [Product Code] = '1002'", log, "000001|3.74|REGISTER2;"},
        {kVoided, sale, "SELECT * FROM Drawers", stock + "'1002'", "60;"},
        {kReturned, sale, "SELECT * FROM Drawers", stock + "'1002'", "60;"},
        {kOpenAddedTo, stored, "SELECT * FROM OpenTran", "SELECT [Transaction Number] FROM OpenTran", "000001;"},
        {kOpenDeleted, stored, "SELECT * FROM OpenTran", "SELECT [Transaction Number] FROM OpenTran", ""},
        {kPaidOnAccount, nothing, "SELECT * FROM customer WHERE [Customer Code] = 'C1002'", account, "C1002|10|0;"},
        {kCharged, nothing, "SELECT * FROM customer WHERE [Customer Code] = 'C1001'", account, "C1001|0|3.74;"},
        {kClosed, sale, "SELECT * FROM Drawers", "SELECT Current FROM sales WHERE Record = 1", "0;"},
        {kTurnedIn, rented, "SELECT * FROM Rent", "SELECT [Product Code] FROM Rent", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.work.name + ": " + c.sql);
        testsupport::TempDir root;
        sweep::Places at{root.path(), root.path() / "app", root.path() / "app" / "posdata", root.path() / "out"};
        sweep::fs::create_directories(at.out);
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
        LayThen(at, c.before);
        const Row row = RowOf(at, c.row);
        ASSERT_FALSE(row.empty());
        EXPECT_TRUE(c.work.run(at, row));
        EXPECT_EQ(register_sweep::StoreRows(at, c.sql), c.after);
        rt::ResetClock();
    }
}

}  // namespace
}  // namespace register_works
