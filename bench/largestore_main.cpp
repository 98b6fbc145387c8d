// Lays the large store (bench/largestore.h) and checks that it opens: the seconds of each table, the rows,
// the size, then the rows counted again through the database layer as the programs open the store. A store
// that does not read back whole ends the program with 1 and what is wrong.
//
//   build/bench/largestore --folder /work/scale/store/posdata                 # the full store in a file
//   build/bench/largestore --folder /tmp/small/posdata --scale 0.01           # a hundredth of it
//   build/bench/largestore --folder /tmp/pg/posdata --server                  # on the server of POS_PG_*
//   build/bench/largestore --folder /work/scale/store/posdata --check         # only the check
//   build/bench/largestore --known                                            # the rows KnownOf names
//
// --server lays it into a database of its own on the server that POS_PG_HOST, POS_PG_PORT and POS_PG_USER
// name (a cluster as tools/pgtest.sh starts it), made when missing: --database NAME (default largestore).
#include <libpq-fe.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/largestore.h"
#include "office/close/openall.h"
#include "office/main/startup.h"
#include "platform/ui/prompts.h"

namespace {

// The prompts of the office's start-up: every box and dialog noted and answered with its way out, so that
// one shown on the large store is told, never waited on.
class NotedPrompts : public ui::PromptService {
public:
    std::vector<std::string> noted;

protected:
    int doMsgBox(const BoxRequest& box) override {
        noted.push_back(box.title + ": " + box.text);
        switch (box.flags & 7) {
            case ui::vbOKOnly: return ui::vbOK;
            case ui::vbAbortRetryIgnore: return ui::vbAbort;
            case ui::vbYesNo: return ui::vbNo;
            default: return ui::vbCancel;
        }
    }
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string&) override {
        return dialog(title + ": " + prompt), std::nullopt;
    }
    void doBeep() override {}
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override {
        return dialog("an Open dialog"), std::nullopt;
    }
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override {
        return dialog("a Save dialog"), std::nullopt;
    }
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice&) override {
        return dialog("a printer dialog"), std::nullopt;
    }
    std::optional<ui::FontChoice> doFont(const ui::FontChoice&) override {
        return dialog("a font dialog"), std::nullopt;
    }
    std::optional<long> doColor(long) override { return dialog("a colour dialog"), std::nullopt; }
    std::optional<std::string> doFolder(const std::string&, const std::string&) override {
        return dialog("a folder dialog"), std::nullopt;
    }

private:
    void dialog(const std::string& what) { noted.push_back(what); }
};

// The office's main window as its start-up sees it: the log-in answered as the manager.
class QuietScreen : public office::OfficeScreen {
public:
    explicit QuietScreen(OfficeState& st) : st_(st) {}
    void ShowSplash(bool) override {}
    void ShowClearingData(bool) override {}
    void SetCaption(const std::string&) override {}
    void ShowMain() override {}
    bool LogIn() override {
        std::string password = "4321";
        return office::CheckLogIn(st_, "MGR", password) == office::LogInResult::LoggedIn;
    }
    void LetEventsRun() override {}
    std::optional<std::string> ChooseDatabase(const std::string&, const std::string&,
                                              const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void ShowQwikProd() override {}
    bool OpenWindow(const std::string&) override { return false; }

private:
    OfficeState& st_;
};

// Starts the back office on the store as its program does (the program folder is the data folder's
// parent), then opens the tables of its OpenAll and counts their rows. What went wrong, one line each.
std::vector<std::string> StartTheOffice(const std::string& dataFolder, const largestore::Size& size) {
    std::vector<std::string> wrong;
    NotedPrompts prompts;
    ui::ScopedPromptService scoped(prompts);
    const std::string locks =
        (std::filesystem::temp_directory_path() / ("largestore_office_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(locks);
    {
        OfficeState st;
        st.Station.AppPath = std::filesystem::absolute(dataFolder).parent_path().string();
        QuietScreen screen(st);
        const office::StartResult started = office::StartUp(st, screen, locks);
        if (started.outcome != office::StartOutcome::Running) wrong.push_back("the back office did not start");
        const struct {
            int16_t mode;
            const char* table;
        } opened[] = {{office::OpenMode::Products, "product1"},   {office::OpenMode::Customers, "customer"},
                      {office::OpenMode::Employees, "employee"},  {office::OpenMode::Receipts, "Receipt"},
                      {office::OpenMode::TransactionLog, "Transaction Log"}, {office::OpenMode::QBImport, "QBImport"},
                      {office::OpenMode::Sales, "sales"}};
        for (const auto& o : opened) {
            if (started.outcome != office::StartOutcome::Running) break;
            st.FormArgs.ModeWord = 0;
            office::OpenAll(st, o.mode);
            if (st.FormArgs.ModeWord != 0) {
                wrong.push_back(std::string("the back office could not open ") + o.table);
                continue;
            }
            const int64_t rows = st.OfficeDb.Table.RecordCount();
            if (rows != largestore::RowsOf(size, o.table))
                wrong.push_back(std::string("the back office counts ") + std::to_string(rows) + " rows in " + o.table);
            office::CloseOfficeDb(st);
        }
    }
    std::filesystem::remove_all(locks);
    for (const std::string& box : prompts.noted) wrong.push_back("the back office showed " + box);
    return wrong;
}

std::string Setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: largestore --folder DATAFOLDER [--scale F] [--server [--database NAME]] [--check]\n"
                 "       largestore --known [--scale F]\n");
    return 2;
}

// The bytes of the files under a folder.
uintmax_t FolderBytes(const std::string& folder) {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) bytes += e.file_size(ec);
    return bytes;
}

// Makes the database on the server when it is missing; returns the connection text of the store.
std::string ServerDatabase(const std::string& name, uintmax_t* bytes) {
    const std::string host = Setting("POS_PG_HOST", "127.0.0.1"), port = Setting("POS_PG_PORT", "55474"),
                      user = Setting("POS_PG_USER", "pos");
    const std::string admin = "host=" + host + " port=" + port + " user=" + user + " dbname=postgres";
    PGconn* c = PQconnectdb(admin.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "no server at %s:%s: %s", host.c_str(), port.c_str(), PQerrorMessage(c));
        std::exit(1);
    }
    const char* values[] = {name.c_str()};
    PGresult* r = PQexecParams(c, "SELECT pg_database_size($1) FROM pg_database WHERE datname = $1", 1, nullptr,
                               values, nullptr, nullptr, 0);
    const bool there = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    if (there && bytes) *bytes = std::strtoull(PQgetvalue(r, 0, 0), nullptr, 10);
    PQclear(r);
    if (!there && !bytes) {
        char* quoted = PQescapeIdentifier(c, name.c_str(), name.size());
        const std::string sql = std::string("CREATE DATABASE ") + quoted +
                                " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'";
        PQfreemem(quoted);
        r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(c));
            std::exit(1);
        }
        PQclear(r);
    }
    PQfinish(c);
    return "host=" + host + " port=" + port + " dbname=" + name + " user=" + user;
}

}  // namespace

int main(int argc, char** argv) {
    // The office's start-up reads fonts and pictures as its program does: a screen it never shows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string folder, database = "largestore";
    double scale = 1;
    bool server = false, checkOnly = false, known = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "--scale" && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (a == "--database" && i + 1 < argc)
            database = argv[++i];
        else if (a == "--server")
            server = true;
        else if (a == "--check")
            checkOnly = true;
        else if (a == "--known")
            known = true;
        else
            return Usage();
    }
    if ((folder.empty() && !known) || !(scale > 0)) return Usage();
    const largestore::Size size = scale == 1 ? largestore::Full() : largestore::Scaled(scale);
    if (known) {
        const largestore::Known k = largestore::KnownOf(size);
        std::printf("product %s (SKU %s, \"%s\", department %s, vendor %s); products %s to %s; kit %s; "
                    "serial-numbered %s\n"
                    "customer %s (%s), A/R balance %lld cents; last customer %s\n"
                    "busy day %s at %s: %d transactions from %s; transactions %s to %s\n"
                    "layaway %s of %s; rental %s out with %s; purchase order %s of %d lines; cashier %s, manager %s\n",
                    k.product.c_str(), k.sku.c_str(), k.description.c_str(), k.department.c_str(), k.vendor.c_str(),
                    k.firstProduct.c_str(), k.lastProduct.c_str(), k.kit.c_str(), k.serialProduct.c_str(),
                    k.customer.c_str(), k.customerLastName.c_str(), static_cast<long long>(k.customerBalanceCents),
                    k.lastCustomer.c_str(), k.busyDay.c_str(), k.busyStation.c_str(), k.busyDayTransactions,
                    k.busyFirstTransaction.c_str(), k.firstTransaction.c_str(), k.lastTransaction.c_str(),
                    k.layaway.c_str(), k.layawayCustomer.c_str(), k.rental.c_str(), k.rentalCustomer.c_str(),
                    k.purchaseOrder.c_str(), k.purchaseOrderLines, k.cashier.c_str(), k.manager.c_str());
        return 0;
    }
    std::printf("%d products, %d customers x %d A/R rows, %d transactions x %d lines over %d days (%d on the busy "
                "day), %d purchase orders, %d layaways, %d rentals\n",
                size.products, size.customers, size.arRowsPerCustomer, size.transactions, size.linesPerTransaction,
                size.periodDays, size.busyDayTransactions, size.purchaseOrders, size.layaways, size.rentals);
    std::fflush(stdout);

    if (!checkOnly) {
        const auto t0 = std::chrono::steady_clock::now();
        auto told = [](const largestore::TableTime& t) {
            std::printf("  %-32s %12lld rows %9.1f s\n", t.table.c_str(), static_cast<long long>(t.rows), t.seconds);
            std::fflush(stdout);
        };
        try {
            if (server)
                largestore::LayOnServer(folder, ServerDatabase(database, nullptr), size, told);
            else
                largestore::LayFiles(folder, size, told);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the store was not laid: %s\n", e.what());
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("laid in %.1f s (%.1f min)\n", seconds, seconds / 60);
    }
    uintmax_t bytes = FolderBytes(folder);
    if (server) ServerDatabase(database, &bytes);
    std::printf("%s: %.2f GB\n", server ? "the server's database" : "the data folder", double(bytes) / 1e9);

    const auto t1 = std::chrono::steady_clock::now();
    std::vector<std::string> wrong = largestore::Check(folder, size);
    const double checked = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    for (const std::string& w : wrong) std::fprintf(stderr, "WRONG: %s\n", w.c_str());
    if (!wrong.empty()) return 1;
    std::printf("read back whole through the database layer in %.1f s\n", checked);

    const auto t2 = std::chrono::steady_clock::now();
    wrong = StartTheOffice(folder, size);
    for (const std::string& w : wrong) std::fprintf(stderr, "WRONG: %s\n", w.c_str());
    if (!wrong.empty()) return 1;
    std::printf("the back office started on it without a box and counted its tables in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count());
    return 0;
}
