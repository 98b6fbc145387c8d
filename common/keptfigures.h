// Figures cleared by a close or a zeroing while registers keep selling: what a person was shown (a report
// printed, a question asked) is what goes, and a row keeps what it gained or lost since (a sale, a return
// or a void another station recorded after the read). The caller reads the figures again inside its write
// transaction, under the store's write lock, and writes each row's kept figures in place of 0.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/money.h"

// A table's figures by row key, one amount a column, in the caller's column order.
using FigureRows = std::map<std::string, std::vector<Money>>;

// The figures each row keeps: its figures now less those read (a row not read keeps all it has; a row read
// but 0 now, or gone from `now`, keeps the figures read taken away). Rows that keep nothing are left out.
inline FigureRows KeptSinceRead(const FigureRows& now, const FigureRows& read, size_t columns) {
    FigureRows kept;
    const std::vector<Money> none(columns);
    auto keep = [&](const std::string& key, const std::vector<Money>& figures, const std::vector<Money>& before) {
        std::vector<Money> k(columns);
        bool any = false;
        for (size_t i = 0; i < columns; ++i) {
            k[i] = figures[i] - before[i];
            any = any || k[i] != Money();
        }
        if (any) kept.emplace(key, std::move(k));
    };
    for (const auto& [key, figures] : now) {
        const auto r = read.find(key);
        keep(key, figures, r == read.end() ? none : r->second);
    }
    for (const auto& [key, figures] : read)
        if (!now.count(key)) keep(key, none, figures);
    return kept;
}
