#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/ui/boundlist.h"
#include "platform/ui/modal.h"

namespace {

// Rows "R0000" ... in order, keyed "K0000" ...; counts what it was asked for.
class Numbers : public ui::BoundSource {
public:
    explicit Numbers(int n) : n_(n) {}
    std::vector<ui::BoundRow> Page(const ui::BoundRow* after, int count) override {
        ++pages;
        if (failNext) throw std::runtime_error("gone");
        int from = after ? std::stoi(after->Key.substr(1)) + 1 : 0;
        std::vector<ui::BoundRow> rows;
        for (int i = from; i < n_ && static_cast<int>(rows.size()) < count; ++i) {
            char k[16], s[16];
            std::snprintf(k, sizeof k, "K%04d", i);
            std::snprintf(s, sizeof s, "R%04d", i);
            rows.push_back({k, s});
        }
        read += static_cast<int>(rows.size());
        return rows;
    }
    int pages = 0, read = 0;
    bool failNext = false;

private:
    int n_;
};

TEST(BoundList, ReadsOnlyThePagesThatComeIntoView) {
    Numbers source(10000);
    ui::BoundList list;
    list.resize(200, 300);
    list.setSource(&source);
    list.show();
    ui::DoEvents();
    EXPECT_EQ(source.read, ui::BoundList::kPageRows);

    list.setCurrentRow(0);
    EXPECT_EQ(list.BoundText(), "K0000");
    // Scrolling to the bottom reads the next page, not the rest.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ui::DoEvents();
    EXPECT_EQ(source.read, 2 * ui::BoundList::kPageRows);
    EXPECT_FALSE(list.complete());

    // Positioning by text reads on as far as it must.
    ASSERT_TRUE(list.positionOn("r0150"));
    EXPECT_EQ(list.BoundText(), "K0150");
    EXPECT_LT(source.read, 200);
    EXPECT_FALSE(list.positionOn("X"));  // the whole list read, the selection kept
    EXPECT_EQ(list.BoundText(), "K0150");
    EXPECT_TRUE(list.complete());
}

TEST(BoundList, FollowsItsSelectionAndKeepsItThroughARefresh) {
    Numbers source(5);
    ui::BoundList list;
    int changes = 0;
    list.CurrentChanged = [&] { ++changes; };
    list.setSource(&source);
    EXPECT_TRUE(list.complete());
    EXPECT_EQ(list.loadedRows(), 5);
    list.setCurrentRow(3);
    EXPECT_EQ(changes, 1);
    list.Refresh();
    EXPECT_EQ(list.BoundText(), "K0003");
    list.setCurrentRow(9);  // beyond the end: nothing moves
    EXPECT_EQ(list.BoundText(), "K0003");
}

TEST(BoundList, AFailingReadEndsTheListAndAFailingFirstPageIsThrown) {
    Numbers source(1000);
    ui::BoundList list;
    list.setSource(&source);
    source.failNext = true;
    list.setCurrentRow(ui::BoundList::kPageRows - 1);  // onto the last row read: the next read fails
    EXPECT_EQ(list.loadedRows(), ui::BoundList::kPageRows);
    EXPECT_TRUE(list.complete());
    EXPECT_THROW(list.setSource(&source), std::runtime_error);
    EXPECT_EQ(list.loadedRows(), 0);
    EXPECT_EQ(list.BoundText(), "");
}

}  // namespace
