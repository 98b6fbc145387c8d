// What a bound list (boundlist.h) reads its rows from, without a widget: procedures implement it over
// their queries. A list holds a stretch of its rows at a time, never the whole of them: it reads on
// from either end of what it has as its rows come into view, and starts a new stretch where typing or
// the ends of the list put it (keyed reads on the list's index, however many rows lie between).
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

// Where a bound list reads its rows, in the list's order. Every read is of at most `count` rows and
// errors are thrown.
class BoundSource {
public:
    virtual ~BoundSource() = default;
    // Up to `count` rows that follow `after` (nullptr: from the first row). Fewer than `count` rows means
    // the end.
    virtual std::vector<BoundRow> Page(const BoundRow* after, int count) = 0;
    // Up to `count` rows that come before `before` (nullptr: the last rows of the list), in the list's
    // order, the nearest last. Fewer than `count` rows means the first row was reached.
    virtual std::vector<BoundRow> Before(const BoundRow* before, int count) = 0;
    // Up to `count` rows from the first whose shown text is at or after `shown` in the list's order (the
    // order of the list's index, small and capital letters alike), as a typed text finds its place.
    // Fewer than `count` rows means the end.
    virtual std::vector<BoundRow> From(const std::string& shown, int count) = 0;
};

}  // namespace ui
