// A large store for the benchmarks, laid in minutes on either engine: products with SKUs, departments,
// vendors, prices and stock (kits and serial-numbered products among them), customers with their account
// (A/R) rows, a year of register transactions with their lines as a register records them, purchase
// orders, layaways and rentals, and the period figures the month and year close read.
//
//   largestore::LayFiles("/work/scale/store/posdata", largestore::Full());
//   largestore::LayOnServer("/tmp/pgstore/posdata", "host=127.0.0.1 port=55474 dbname=big user=pos",
//                           largestore::Scaled(0.01));
//   const largestore::Known k = largestore::KnownOf(largestore::Full());
//   ... Seek k.product, look up k.customer, close k.busyDay at k.busyStation ...
//
// Everything is a function of the Size alone: the same Size lays the same rows, so KnownOf names rows that
// are there without reading the store. The dates run over `periodDays` days from kFirstDay.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace largestore {

struct Size {
    int products;
    int customers;
    int arRowsPerCustomer;    // receive rows of each customer: charges and payments alternating
    int transactions;         // Transaction Log rows, each a sale at a station
    int linesPerTransaction;  // History rows of each transaction
    int purchaseOrders;       // PO numbers, each of several lines
    int layaways;             // layaway transactions, each a layaway row ("On Layaway") for each line
    int rentals;              // rental products, each out on rent (a Rent row)
    int periodDays;           // days of transactions and of QBImport figures
    int busyDayTransactions;  // transactions of the busy day at the busy station (within `transactions`)
};

// 1,000,000 products, 500,000 customers with 4 A/R rows each, 2,000,000 transactions of 3 lines over 365
// days (20,000 of them on the busy day at one station), 50,000 purchase orders, 50,000 layaways and 50,000
// rentals.
Size Full();
// Every count of Full() times `factor`, at least 1 each; the year of days, the A/R rows of a customer and the
// lines of a transaction stay as they are.
Size Scaled(double factor);

// The first day of the store's year of transactions (ISO), and the one day of many transactions.
inline constexpr const char* kFirstDay = "2025-12-01";

// What a benchmark looks up: rows that the Size lays, named without reading the store.
struct Known {
    std::string product;         // a stock product in the middle of the codes
    std::string firstProduct;    // the lowest and highest product codes
    std::string lastProduct;
    std::string sku;             // the SKU of `product`
    std::string description;     // Description One of `product`
    std::string department;      // the Department of `product`
    std::string vendor;          // the Vendor Code of `product` (a vendor row has it)
    std::string kit;             // a kit ("K") with its Kits row of components
    std::string serialProduct;   // a product sold with serial numbers (serialno rows name it)
    std::string customer;        // a customer in the middle of the codes, with arRowsPerCustomer A/R rows
    std::string customerLastName;
    std::string lastCustomer;
    int64_t customerBalanceCents = 0;  // the charges less the payments of `customer`'s A/R rows
    std::string busyDay;         // ISO date of the day with busyDayTransactions at busyStation
    std::string busyStation;     // its Computer Name
    int busyDayTransactions = 0;
    std::string firstTransaction;  // the first and last transaction numbers of the store
    std::string lastTransaction;
    std::string busyFirstTransaction;  // the first of the busy day's at the busy station
    std::string layaway;         // a layaway's transaction number (layaway rows "On Layaway")
    std::string layawayCustomer;
    std::string rental;          // the product code of a Rent row (a rental product out on rent)
    std::string rentalCustomer;
    std::string purchaseOrder;   // a PO Number with its lines
    int purchaseOrderLines = 0;
    std::string cashier;         // an employee ID (level 1) and the manager's, whose password is "4321"
    std::string manager;
    std::vector<std::string> stations;  // the Computer Names of the drawers
};
Known KnownOf(const Size&);

// The rows of each table laid, and the seconds each took (its indexes included).
struct TableTime {
    std::string table;
    int64_t rows = 0;
    double seconds = 0;
};
using Progress = std::function<void(const TableTime&)>;

// Lays the store into `dataFolder` (made when missing; refused when it already holds a store): the
// store's files as the programs make them (store::make_data_folder), then each table filled with bound
// statements in large transactions, its secondary indexes dropped before and made again after with the
// very statements the store made them with; and Ndata.tvy at the last transaction's number. `done`
// hears of each table as it is finished. Throws std::runtime_error naming the table on a failure.
void LayFiles(const std::string& dataFolder, const Size&, const Progress& done = {});

// The same store on a database server: an empty store laid into the empty database `conninfo` names
// (store::make_server_data_folder: the data folder gets storeserver.ini), then each table filled by
// COPY, its indexes dropped and made again as on the file.
void LayOnServer(const std::string& dataFolder, const std::string& conninfo, const Size&,
                 const Progress& done = {});

// The rows the Size lays into a table (its name in any case); -1 for a table the store leaves as made.
int64_t RowsOf(const Size&, const std::string& table);

// Opens the store in `dataFolder` (either engine) as the programs do, through the database layer with
// the suite set up, and counts the rows of every filled table; reads the known rows back through the
// layer (the product by its index, the customer's A/R rows and balance, the busy day's transactions).
// Returns what is wrong, one line each, empty when the store is whole.
std::vector<std::string> Check(const std::string& dataFolder, const Size&);

}  // namespace largestore
