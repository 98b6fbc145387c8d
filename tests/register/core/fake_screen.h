// A sales screen for tests of the register's procedures without the window: a strict mock, so a call the
// test did not expect fails it. A test names what it expects:
//
//   FakeScreen screen;
//   EXPECT_CALL(screen, ShowTotals(_)).WillOnce(SaveArg<0>(&shown));
//   ComputeTotals(st, screen, TotalsMode::Display);
//
// AllowDrawing lets the procedures redraw (totals, boxes, lines, pointer, pole) as often as they like, for
// a test that asserts on the state and not on the window.
#pragma once

#include <gmock/gmock.h>

#include "register/core/salesscreen.h"

class MockSalesScreen : public SalesScreen {
public:
    MOCK_METHOD(void, FocusEntryBox, (), (override));
    MOCK_METHOD(void, ClearEntryBox, (), (override));
    MOCK_METHOD(void, EnterLine, (), (override));
    MOCK_METHOD(void, CommandKey, (int keyCode), (override));
    MOCK_METHOD(void, ShowTotals, (const TotalTexts& texts), (override));
    MOCK_METHOD(void, ClearLines, (int oldLineCount), (override));
    MOCK_METHOD(void, HideProductInformation, (), (override));
    MOCK_METHOD(void, SetMousePointer, (int pointer), (override));
    MOCK_METHOD(void, greykeys, (int grey), (override));
    MOCK_METHOD(void, updateproductbox, (), (override));
    MOCK_METHOD(void, updatetransbox, (), (override));
    MOCK_METHOD(void, showit, (), (override));
    MOCK_METHOD(void, ShowLine, (), (override));
    MOCK_METHOD(void, EnsureGridRow, (int line), (override));
    MOCK_METHOD(void, removeLine, (int line), (override));
    MOCK_METHOD(void, ShowOnPole, (int mode, Money amount), (override));
    MOCK_METHOD(void, ShowIdRequired, (bool shown), (override));
    MOCK_METHOD(void, AskQuantity, (), (override));
    MOCK_METHOD(void, AskSerial, (), (override));
    MOCK_METHOD(void, OpenTender, (), (override));
    MOCK_METHOD(void, OpenCloseRegisters, (), (override));
    MOCK_METHOD(void, OpenCustomerSelection, (), (override));
    MOCK_METHOD(void, OpenLookUp, (), (override));
    MOCK_METHOD(void, SetEntryText, (const std::string& text), (override));
    MOCK_METHOD(void, DoEvents, (), (override));
    MOCK_METHOD(bool, ProductInformationFirst, (), (override));
    MOCK_METHOD(void, ShowProductInformation, (const std::string& code), (override));
    MOCK_METHOD(bool, MakeProductOnTheFly, (), (override));
    MOCK_METHOD(void, ChooseProducts, (), (override));
    MOCK_METHOD(void, RemoveOnlyGridRow, (), (override));
    MOCK_METHOD(void, RemoveGridRow, (int line), (override));
    MOCK_METHOD(void, RedrawLinesFrom, (int from), (override));
    MOCK_METHOD(void, RestoreRowHeights, (int row), (override));
    MOCK_METHOD(void, DrawRow, (int line), (override));
    MOCK_METHOD(void, ScrollUpTo, (int line), (override));
    MOCK_METHOD(void, ScrollDownTo, (int line), (override));
    MOCK_METHOD(void, RestoreWindow, (), (override));
    MOCK_METHOD(void, ColourWindow, (), (override));
    MOCK_METHOD(int, ScreenHeight, (), (override));
    MOCK_METHOD(void, LayOutWindow, (), (override));
    MOCK_METHOD(void, sizeadjust, (), (override));
    MOCK_METHOD(void, SetRowMoneyFormat, (const std::string& format), (override));
    MOCK_METHOD(void, LoadQuantityKeypad, (), (override));
    MOCK_METHOD(void, LoadCustomerSelection, (), (override));
    MOCK_METHOD(void, ShowWindow, (), (override));
    MOCK_METHOD(void, CloseSplash, (), (override));
    MOCK_METHOD(bool, SignOn, (), (override));
    MOCK_METHOD(void, Unload, (), (override));
    MOCK_METHOD(void, StopRegister, (), (override));
    MOCK_METHOD(void, RestoreMouseToolbar, (), (override));
    MOCK_METHOD(void, CheckCustomerDisplay, (bool checked), (override));
};

using FakeScreen = ::testing::StrictMock<MockSalesScreen>;

// The redrawing calls, any number of times: the totals, the transaction and product boxes, the lines and
// their grid rows, the mouse pointer, the pole display, the entry box's focus, pending events run.
inline void AllowDrawing(MockSalesScreen& screen) {
    using ::testing::_;
    using ::testing::AnyNumber;
    EXPECT_CALL(screen, ShowTotals(_)).Times(AnyNumber());
    EXPECT_CALL(screen, ClearLines(_)).Times(AnyNumber());
    EXPECT_CALL(screen, HideProductInformation()).Times(AnyNumber());
    EXPECT_CALL(screen, SetMousePointer(_)).Times(AnyNumber());
    EXPECT_CALL(screen, updateproductbox()).Times(AnyNumber());
    EXPECT_CALL(screen, updatetransbox()).Times(AnyNumber());
    EXPECT_CALL(screen, showit()).Times(AnyNumber());
    EXPECT_CALL(screen, ShowLine()).Times(AnyNumber());
    EXPECT_CALL(screen, EnsureGridRow(_)).Times(AnyNumber());
    EXPECT_CALL(screen, ShowOnPole(_, _)).Times(AnyNumber());
    EXPECT_CALL(screen, FocusEntryBox()).Times(AnyNumber());
    EXPECT_CALL(screen, DoEvents()).Times(AnyNumber());
}
