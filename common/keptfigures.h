// Figures cleared by a close or a zeroing while registers keep selling: what a person was shown (a report
// printed, a question asked) is what goes, and a row keeps what it gained or lost since (a sale, a return
// or a void another station recorded after the read). The caller reads the figures again inside its write
// transaction, under the store's write lock, and writes each row's kept figures in place of 0.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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

// A table's figures by row key held compactly, for the clearings that read every row of a table of a
// million products before their question: blocks of rows, each with its keys end to end in one string and
// its figures in one array, and the rows' order by key beside them (about 40 bytes a row of two figures,
// where a map of strings and vectors took about 190). A block is never moved once made, so the reading
// never copies what it read before. Rows are added in any order, then sealed; only a sealed table is
// searched.
class FigureTable {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    FigureTable() = default;
    explicit FigureTable(size_t columns) : columns_(columns) {}

    // Empties the table for rows of `columns` figures.
    void clear(size_t columns) { *this = FigureTable(columns); }
    size_t columns() const { return columns_; }
    size_t size() const { return rows_; }
    bool empty() const { return rows_ == 0; }

    // A row: `figures` holds columns() amounts. A key added twice is found as the first added.
    void add(std::string_view key, const Money* figures) {
        if (rows_ % kBlockRows == 0) {
            blocks_.emplace_back();
            blocks_.back().starts.reserve(kBlockRows);
            blocks_.back().figures.reserve(kBlockRows * columns_);
        }
        Block& b = blocks_.back();
        b.starts.push_back(static_cast<uint32_t>(b.keys.size()));
        b.keys.append(key);
        b.figures.insert(b.figures.end(), figures, figures + columns_);
        ++rows_;
        sealed_ = false;
    }
    // Orders the rows by key, for find (rows of one key in the order added).
    void seal() {
        order_.resize(rows_);
        for (size_t r = 0; r < rows_; ++r) order_[r] = static_cast<uint32_t>(r);
        std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
            const std::string_view ka = key(a), kb = key(b);
            return ka < kb || (ka == kb && a < b);
        });
        sealed_ = true;
    }

    // The row of `key` (its exact bytes), npos when there is none; the table must be sealed.
    size_t find(std::string_view k) const {
        assert(sealed_);
        const auto at = std::lower_bound(order_.begin(), order_.end(), k,
                                         [&](uint32_t row, std::string_view x) { return key(row) < x; });
        return at != order_.end() && key(*at) == k ? *at : npos;
    }
    // The rows are numbered 0 .. size()-1 in the order they were added.
    std::string_view key(size_t row) const {
        const Block& b = blocks_[row / kBlockRows];
        const size_t i = row % kBlockRows;
        const size_t end = i + 1 < b.starts.size() ? b.starts[i + 1] : b.keys.size();
        return std::string_view(b.keys).substr(b.starts[i], end - b.starts[i]);
    }
    const Money* figures(size_t row) const {
        return blocks_[row / kBlockRows].figures.data() + (row % kBlockRows) * columns_;
    }

    // The bytes the table holds (its rows' room, taken or not).
    size_t bytes() const {
        size_t n = sizeof(*this) + blocks_.capacity() * sizeof(Block) + order_.capacity() * sizeof(uint32_t);
        for (const Block& b : blocks_)
            n += b.keys.capacity() + b.starts.capacity() * sizeof(uint32_t) + b.figures.capacity() * sizeof(Money);
        return n;
    }

private:
    static constexpr size_t kBlockRows = 8192;
    struct Block {
        std::string keys;              // the block's keys end to end
        std::vector<uint32_t> starts;  // where each row's key begins in keys
        std::vector<Money> figures;    // columns_ a row
    };

    size_t columns_ = 0;
    size_t rows_ = 0;
    std::vector<Block> blocks_;
    std::vector<uint32_t> order_;  // the rows by key once sealed
    bool sealed_ = true;
};

// What each row keeps (as KeptSinceRead), the rows as they stand now given one at a time: for a table read
// again whole inside the clearing's transaction without holding it a second time.
class KeptSince {
public:
    // `read` holds rows of `columns` figures, or none.
    KeptSince(const FigureTable& read, size_t columns) : read_(read), met_(read.size()), kept_(columns) {
        assert(read.empty() || read.columns() == columns);
    }

    // A row now: it keeps its figures less those read (all it has when it was not read).
    void now(std::string_view key, const Money* figures) {
        const size_t r = read_.find(key);
        if (r != FigureTable::npos) met_[r] = true;
        keep(key, figures, r == FigureTable::npos ? nullptr : read_.figures(r));
    }
    // The rows read but not met now keep the figures read, taken away; the table of what is kept, sealed.
    FigureTable take() {
        for (size_t r = 0; r < read_.size(); ++r)
            if (!met_[r]) keep(read_.key(r), nullptr, read_.figures(r));
        kept_.seal();
        return std::move(kept_);
    }

private:
    void keep(std::string_view key, const Money* figures, const Money* before) {
        const size_t n = kept_.columns();
        row_.assign(n, Money());
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            row_[i] = (figures ? figures[i] : Money()) - (before ? before[i] : Money());
            any = any || row_[i] != Money();
        }
        if (any) kept_.add(key, row_.data());
    }

    const FigureTable& read_;
    std::vector<bool> met_;
    FigureTable kept_;
    std::vector<Money> row_;
};
