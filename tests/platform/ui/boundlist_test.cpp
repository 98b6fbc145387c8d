#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/ui/boundcombo.h"
#include "platform/ui/boundlist.h"
#include "platform/ui/modal.h"

namespace {

// Rows "R0000000" ... in order, keyed "K0000000" ..., as many as asked for, none held: each row is made
// when read. Counts the rows it gave and how deep in the stack it was read.
class Numbers : public ui::BoundSource {
public:
    explicit Numbers(int n) : n_(n) {}
    std::vector<ui::BoundRow> Page(const ui::BoundRow* after, int count) override {
        return Rows(after ? Number(after->Key) + 1 : 0, count);
    }
    std::vector<ui::BoundRow> Before(const ui::BoundRow* before, int count) override {
        const int end = before ? Number(before->Key) : n_;
        return Rows(std::max(0, end - count), std::min(count, end));
    }
    std::vector<ui::BoundRow> From(const std::string& shown, int count) override {
        // The first number whose text is at or after `shown`, capitals and small letters alike.
        std::string upper = shown;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int lo = 0, hi = n_;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Text('R', mid) < upper) lo = mid + 1; else hi = mid;
        }
        return Rows(lo, count);
    }
    int pages = 0;
    long read = 0;
    long deepest = 0;  // bytes of stack between the first read and the deepest
    bool failNext = false;

private:
    static std::string Text(char c, int i) {
        char t[16];
        std::snprintf(t, sizeof t, "%c%07d", c, i);
        return t;
    }
    static int Number(const std::string& key) { return std::stoi(key.substr(1)); }
    std::vector<ui::BoundRow> Rows(int from, int count) {
        char here = 0;
        if (!first_) first_ = &here;
        deepest = std::max(deepest, static_cast<long>(first_ - &here));
        ++pages;
        if (failNext) throw std::runtime_error("gone");
        std::vector<ui::BoundRow> rows;
        for (int i = from; i < n_ && static_cast<int>(rows.size()) < count; ++i) rows.push_back({Text('K', i), Text('R', i)});
        read += static_cast<long>(rows.size());
        return rows;
    }
    int n_;
    const char* first_ = nullptr;
};

constexpr int kPage = ui::BoundList::kPageRows;
constexpr int kMillion = 1000000;

TEST(BoundList, ReadsOnlyThePagesThatComeIntoView) {
    Numbers source(10000);
    ui::BoundList list;
    list.resize(200, 300);
    list.setSource(&source);
    list.show();
    ui::DoEvents();
    EXPECT_EQ(source.read, kPage);

    list.setCurrentRow(0);
    EXPECT_EQ(list.BoundText(), "K0000000");
    // Scrolling to the bottom reads the next page, not the rest.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ui::DoEvents();
    EXPECT_EQ(source.read, 2 * kPage);
    EXPECT_FALSE(list.complete());
}

TEST(BoundList, PositionsOnATypedTextByAKeyedReadAndReadsBackUpFromThere) {
    Numbers source(kMillion);
    ui::BoundList list;
    list.resize(200, 300);
    list.setSource(&source);
    list.show();
    ui::DoEvents();

    // Far down the list: the page from there and the page before, nothing between.
    source.read = 0;
    ASSERT_TRUE(list.positionOn("r0999950"));
    EXPECT_EQ(list.BoundText(), "K0999950");
    EXPECT_EQ(source.read, 2 * kPage);
    EXPECT_FALSE(list.atFirst());
    // A row already held is selected without a new stretch.
    ASSERT_TRUE(list.positionOn("R099993"));
    EXPECT_EQ(list.BoundText(), "K0999930");
    EXPECT_EQ(list.loadedRows(), 2 * kPage);
    // No row begins with the text: the selection stays, after one read.
    source.read = 0;
    EXPECT_FALSE(list.positionOn("X"));
    EXPECT_FALSE(list.positionOn("R1"));
    EXPECT_EQ(list.BoundText(), "K0999930");

    // Up from the first row held reads the page before it; Home and End land on the list's ends.
    list.setCurrentRow(0);
    EXPECT_EQ(list.BoundText(), "K0999910");
    EXPECT_EQ(list.loadedRows(), 3 * kPage);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.BoundText(), "K0999999");
    EXPECT_TRUE(list.complete());
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.BoundText(), "K0000000");
    EXPECT_TRUE(list.atFirst());
    EXPECT_LT(source.read, 10 * kPage);

    // Scrolling to the top of a stretch read the rows above it, the rows in sight staying put.
    ASSERT_TRUE(list.positionOn("R0500000"));
    ui::DoEvents();
    const int held = list.loadedRows();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->minimum());
    ui::DoEvents();
    EXPECT_EQ(list.loadedRows(), held + kPage);
    EXPECT_EQ(list.row(list.indexAt(QPoint(1, 1)).row()).Key, "K0499960");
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
    EXPECT_EQ(list.BoundText(), "K0000003");
    list.setCurrentRow(9);  // beyond the end: nothing moves
    EXPECT_EQ(list.BoundText(), "K0000003");

    // Far down a large list, a refresh reads around the selected row, not down to it.
    Numbers large(kMillion);
    list.setSource(&large);
    ASSERT_TRUE(list.positionOn("R0700000"));
    large.read = 0;
    list.Refresh();
    EXPECT_EQ(list.BoundText(), "K0700000");
    EXPECT_EQ(large.read, 2 * kPage);
}

TEST(BoundList, AFailingReadEndsTheListAndAFailingFirstPageIsThrown) {
    Numbers source(1000);
    ui::BoundList list;
    list.setSource(&source);
    source.failNext = true;
    list.setCurrentRow(kPage - 1);  // onto the last row read: the next read fails
    EXPECT_EQ(list.loadedRows(), kPage);
    EXPECT_TRUE(list.complete());
    EXPECT_THROW(list.setSource(&source), std::runtime_error);
    EXPECT_EQ(list.loadedRows(), 0);
    EXPECT_EQ(list.BoundText(), "");
}

TEST(BoundCombo, OverAMillionRowsShowsItsFirstPageAndCompletesATypedCodeByAKeyedRead) {
    Numbers source(kMillion);
    ui::BoundCombo combo;
    combo.setText("kept");
    combo.setSource(&source);
    combo.show();
    ui::DoEvents();
    EXPECT_LE(source.read, 2 * kPage);
    EXPECT_EQ(combo.Text(), "kept");

    // Typing completes with the first row that begins with it, the rest marked; the list opens there.
    combo.lineEdit()->clear();
    source.read = 0;
    QTest::keyClicks(combo.lineEdit(), "r09999");
    EXPECT_EQ(combo.Text(), "R0999900");
    EXPECT_EQ(combo.lineEdit()->selectedText().toStdString(), "00");
    EXPECT_EQ(combo.itemText(combo.currentIndex()).toStdString(), "R0999900");
    EXPECT_LE(source.read, 6 * 3 * kPage);  // each key: the page from there and the page before at most
    // The next key replaces the marked rest; a deletion is left as typed.
    QTest::keyClicks(combo.lineEdit(), "5");
    EXPECT_EQ(combo.Text(), "R0999950");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo.Text(), "R09999");
    // A text no row begins with stays as typed.
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), "Z1");
    EXPECT_EQ(combo.Text(), "Z1");

    // Down from the last row held reads on; the list's view opens on the chosen row.
    combo.setCurrentIndex(combo.loadedRows() - 1);
    EXPECT_EQ(combo.Text(), "R0999989");
    EXPECT_TRUE(combo.complete());

    // End and Home in the dropped-down list reach the list's ends, reading only there.
    combo.setSource(&source);
    source.read = 0;
    combo.showPopup();
    ui::DoEvents();
    QTest::keyClick(combo.view(), Qt::Key_End);
    EXPECT_EQ(combo.view()->currentIndex().data().toString().toStdString(), "R0999999");
    QTest::keyClick(combo.view(), Qt::Key_Home);
    EXPECT_EQ(combo.view()->currentIndex().data().toString().toStdString(), "R0000000");
    EXPECT_LE(source.read, 6 * kPage);
    combo.hidePopup();
}

// Walks to the end of a million rows as a view does, a page a step, and tells how deep the stack went.
TEST(BoundCombo, ReadsToTheEndOfAMillionRowsAPageAStepWithoutTheStackGrowing) {
    Numbers source(kMillion);
    ui::BoundCombo combo;
    combo.setSource(&source);
    combo.show();
    ui::DoEvents();
    int steps = 0;
    while (!combo.complete()) {
        const int pages = source.pages;
        combo.setCurrentIndex(combo.loadedRows() - 1);  // onto the last row held: the next page
        ASSERT_EQ(source.pages, pages + 1) << "at row " << combo.loadedRows();
        ++steps;
    }
    EXPECT_EQ(combo.loadedRows(), kMillion);
    EXPECT_EQ(steps, kMillion / kPage);
    EXPECT_LT(source.deepest, 16 * 1024);
}

// The model alone on a thread of a 256 KB stack, with a listener that asks for more from inside each
// arrival of rows (as an item view's completer does): to the end of a million rows, a read a call.
TEST(BoundListModel, ReadsToTheEndOnASmallStackThoughAListenerAsksFromInsideEachArrival) {
    struct Run {
        Numbers source{kMillion};
        long loaded = 0;
        bool complete = false;
        int nested = 0;
    } run;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto& r = *static_cast<Run*>(p);
                      ui::BoundListModel model;
                      QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] {
                          if (model.canFetchMore(QModelIndex())) {
                              ++r.nested;
                              model.fetchMore(QModelIndex());
                          }
                      });
                      model.setSource(&r.source);
                      while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
                      r.loaded = model.loaded();
                      r.complete = model.complete();
                      return nullptr;
                  },
                  &run),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.loaded, kMillion);
    EXPECT_TRUE(run.complete);
    EXPECT_EQ(run.source.pages, kMillion / kPage + 1);  // the last read finds no more
    EXPECT_GT(run.nested, 0);
}

}  // namespace
