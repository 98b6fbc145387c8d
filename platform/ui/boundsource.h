// What a bound list (boundlist.h) reads its rows from, without a widget: procedures implement it over
// their queries.
#pragma once

#include <string>
#include <vector>

namespace ui {

// The rows a bound list reads at a time.
inline constexpr int kBoundPageRows = 40;

// One row of a bound list: the key handed back and the text shown.
struct BoundRow {
    std::string Key;
    std::string Shown;
};

// Where a bound list reads its rows, in the list's order.
class BoundSource {
public:
    virtual ~BoundSource() = default;
    // Up to `count` rows that follow `after` (nullptr: from the first row). Fewer than `count` rows means
    // the end. Errors are thrown.
    virtual std::vector<BoundRow> Page(const BoundRow* after, int count) = 0;
};

}  // namespace ui
