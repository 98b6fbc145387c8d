// Lays the large store (bench/largestore.h) and checks that it opens: the seconds of each table, the rows,
// the size, then the rows counted again through the database layer as the programs open the store. A store
// that does not read back whole ends the program with 1 and what is wrong.
//
//   build/bench/largestore --folder /work/scale/store/posdata                 # the full store in a file
//   build/bench/largestore --folder /tmp/small/posdata --scale 0.01           # a hundredth of it
//   build/bench/largestore --folder /tmp/pg/posdata --server                  # on the server of POS_PG_*
//   build/bench/largestore --folder /work/scale/store/posdata --check         # only the check
//
// --server lays it into a database of its own on the server that POS_PG_HOST, POS_PG_PORT and POS_PG_USER
// name (a cluster as tools/pgtest.sh starts it), made when missing: --database NAME (default largestore).
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/largestore.h"

namespace {

std::string Setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: largestore --folder DATAFOLDER [--scale F] [--server [--database NAME]] [--check]\n");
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
    std::string folder, database = "largestore";
    double scale = 1;
    bool server = false, checkOnly = false;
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
        else
            return Usage();
    }
    if (folder.empty() || !(scale > 0)) return Usage();
    const largestore::Size size = scale == 1 ? largestore::Full() : largestore::Scaled(scale);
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
    const std::vector<std::string> wrong = largestore::Check(folder, size);
    const double checked = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    for (const std::string& w : wrong) std::fprintf(stderr, "WRONG: %s\n", w.c_str());
    if (!wrong.empty()) return 1;
    std::printf("read back whole through the database layer in %.1f s\n", checked);
    return 0;
}
