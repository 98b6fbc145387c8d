/*
 * Checks the register's plain state records and the small rules built on them, without a store or
 * a window. The tests fill a record, call one helper and read the record back, so they pin down
 * array sizes, number codings and the texts derived from settings. Other code indexes these arrays
 * with fixed numbers, so a changed size or coding shows up here first.
 */
#include <gtest/gtest.h>

#include "register/core/names.h"
#include "register/core/state.h"

TEST(State, FreshStateIsEmpty) {
    RegisterState st;
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    // The arrays have one element more than their highest index: 252 slots run from 0 to 251, and
    // 251 settings cells from 0 to 250.
    EXPECT_EQ(st.SaleLine.ProductCode.size(), 252u);
    EXPECT_TRUE(st.SaleLine.Price[251].isZero());
    EXPECT_EQ(st.Settings.Cells.size(), 251u);
    EXPECT_EQ(st.Settings.AuthLevels.size(), 101u);
    EXPECT_EQ(st.TenderState.DrawerTotals.size(), 13u);
    EXPECT_EQ(st.Numbering.LastSequence, -1);
    EXPECT_EQ(st.TouchSettings.MousePointer, 2);
}

TEST(State, SlotsMoveAcrossEveryArray) {
    SaleLineRecord s;
    s.ProductCode[1] = "A";
    s.Price[1] = Money::fromCents(150);
    s.LineFlags[1] = LineFlag::Kit;
    s.PercentDiscount[1] = 0.1;
    s.ProductCode[2] = "B";
    // Only the product code of slot 2 was set, so the swap must also carry the price, flags and
    // discount across. An array left out of it would leave a line with another line's values.
    s.swapSlots(1, 2);
    EXPECT_EQ(s.ProductCode[1], "B");
    EXPECT_EQ(s.ProductCode[2], "A");
    EXPECT_EQ(s.Price[2], Money::fromCents(150));
    EXPECT_EQ(s.LineFlags[2], LineFlag::Kit);
    EXPECT_DOUBLE_EQ(s.PercentDiscount[2], 0.1);
    s.copySlot(2, 251);
    EXPECT_EQ(s.ProductCode[251], "A");
    s.clearSlot(2);
    EXPECT_EQ(s.ProductCode[2], "");
    EXPECT_TRUE(s.Price[2].isZero());
    EXPECT_EQ(s.LineFlags[2], 0);
}

TEST(State, TaxCodeAndTaxSetCodingsDiffer) {
    // Tax code 7 is all three taxes; tax set 7 is taxes 2 and 3 only, set 1 all three.
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(TaxCode::Includes(TaxCode::AllThree, k));
    EXPECT_FALSE(TaxSet::Includes(TaxSet::Tax2And3, 1));
    EXPECT_TRUE(TaxSet::Includes(TaxSet::Tax2And3, 2));
    EXPECT_TRUE(TaxSet::Includes(TaxSet::Tax2And3, 3));
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(TaxSet::Includes(TaxSet::All, k));
    EXPECT_FALSE(TaxCode::Includes(TaxCode::Exempt, 1));
}

TEST(State, StationCellsAreTheOverlayRanges) {
    int count = 0;
    for (int n = 1; n <= 250; ++n) count += SysDefCell::FromStationFile(n) ? 1 : 0;
    // Three ranges with 7, 5 and 200 cells, 212 of the 250, come from the station's own file.
    EXPECT_EQ(count, 7 + 5 + 200);
    EXPECT_FALSE(SysDefCell::FromStationFile(22));
    EXPECT_TRUE(SysDefCell::FromStationFile(SysDefCell::PoleType));
    EXPECT_FALSE(SysDefCell::FromStationFile(SysDefCell::TrySku));
}

TEST(Names, PriceLevelsAndTaxSets) {
    SettingsRecord s;
    SetPriceLevelNames(s);
    for (const auto& n : s.PriceLevelNames) EXPECT_EQ(n.size(), 10u);
    // Names are filled up with blanks to ten characters: "OverRide" has eight and gets two.
    EXPECT_EQ(s.PriceLevelNames[PriceLevel::OverRide], "OverRide  ");
    TaxTableRecord t;
    t.Rate1 = 7.25f;
    t.On1 = 1;
    // A set's name lists the numbers of its taxes that are switched on. Tax 2 is off, so the set
    // of all three reads "13", taxes 2 and 3 read "3", and tax 2 alone is empty.
    t.Rate2 = 1.0f;  // a rate, but switched off
    t.Rate3 = 2.0f;
    t.On3 = 1;
    BuildTaxSetNames(s, t);
    EXPECT_EQ(s.TaxSetNames[TaxSet::None], "");
    EXPECT_EQ(s.TaxSetNames[TaxSet::All], "13");
    EXPECT_EQ(s.TaxSetNames[TaxSet::Tax2], "");
    EXPECT_EQ(s.TaxSetNames[TaxSet::Tax1And3], "13");
    EXPECT_EQ(s.TaxSetNames[TaxSet::Tax2And3], "3");
}

TEST(RegisterBuilds, EachBuildTitlesItsBoxesAndTheSuiteCoreFollows) {
    RegisterState st;
    EXPECT_EQ(st.Build, RegisterBuild::Touch);
    EXPECT_EQ(RegisterTitle(st), "Selvo\u00ae Cash Register");
    EXPECT_EQ(suite::BoxTitle(st), "Selvo\u00ae Cash Register");
    SetRegisterBuild(st, RegisterBuild::Keyboard);
    EXPECT_EQ(RegisterTitle(st), "Selvo\u00ae POS Cash Register");
    EXPECT_EQ(suite::BoxTitle(st), "Selvo\u00ae POS Cash Register");
}
