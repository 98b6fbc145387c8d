// The store's own sums, as an oracle of the stations sweep: what the store's figures say about each other,
// read from store.db after a run and from the same store before it.
//
//   for (const std::string& line : sweep::StoreSums(before / "posdata", at.data)) ADD_FAILURE() << line;
//
// What is summed (sums.cpp tells each rule and where the programs keep it):
//   - each row of the transaction log: its total is its sales, tax, payments on account and certificates sold;
//     its sales are its product, service, rental and special-charge sales; its tax is its three taxes;
//   - each station's drawer moved by the totals of the transactions recorded there in the run (a void of a
//     past transaction may leave the drawer as it was: the cashier's answer), the drawers' cash paid out by
//     the paid outs recorded;
//   - the sales table's day, month and year figures moved alike, its item figures by the transactions recorded;
//   - each product's day, month, year (and life, where kept) quantities and sales moved alike; the stock of a
//     product sold in the run by its sales and those of the kits it is part of;
//   - each customer with a transaction recorded in the run: the month, year (and life) figures moved by the
//     sales recorded for the customer;
//   - each transaction's payments on account in the A/R rows, and its certificates sold in the certificates'
//     rows, as in the transaction log;
//   - no open transaction recorded; no transaction number the run logged held twice by
//     the log (its key is not unique).
// A period the run closed (its figures cleared) is left out of the sums that span it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

// What does not add up in the store at `data` (the data folder holding store.db), after a run that started
// from the store at `before` (another data folder, the same store before the run): one line each, naming the
// table, the row's key and the figures. Empty when everything adds up. A store that cannot be read is one line
// saying so.
// The periods a run closed (a close cleared their figures, or cleared them keeping what another register
// added after the close read them): the day, month and year of the sales table, and the products' day,
// month, year and life quantities and sales.
struct ClosedPeriods {
    bool sales[3] = {};
    bool productQty[4] = {};
    bool productSales[4] = {};
};
ClosedPeriods PeriodsClosed(const std::filesystem::path& before, const std::filesystem::path& data);

// `closed`: periods taken as closed in the run whatever its figures show (those a flow's clean run closed:
// in a run where another station sold between the close's read and its clearing, the period keeps that
// sale, and what it then holds tells no close).
std::vector<std::string> StoreSums(const std::filesystem::path& before, const std::filesystem::path& data,
                                   const ClosedPeriods& closed = {});

}  // namespace sweep
