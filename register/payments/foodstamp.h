// The food-stamp windows of the tender window's F10: `Foodstamp` splits a sale between food stamps and the
// rest, `FSReturn` settles a food-stamp return in stamps and cash. Both are modal; what they leave is in
// FoodStampTotals, TransHeader.FoodStampMode and TenderState.Amount (the classes: foodstampwindows.h).
//
//   ShowFoodstamp(st, screen_, this);   // from the tender window, over the sales window `screen_`
//   if (st.TransHeader.FoodStampMode == 1) ... // the stamps pay the whole sale: record it at once
#pragma once

#include "register/core/salesscreen.h"
#include "register/core/state.h"

class QWidget;

// The food-stamp tender of a sale. Leaves TransHeader.FoodStampMode 1 (the stamps pay the whole sale),
// 2 (the rest is to be tendered) or 0 (cancelled). Its totals are recomputed quietly; a total beyond the
// limits aborts the transaction on the sales window `screen`.
void ShowFoodstamp(RegisterState& st, SalesScreen& screen, QWidget* parent);

// The food-stamp return. Leaves TransHeader.FoodStampMode 3 when the return is settled, else 0.
void ShowFSReturn(RegisterState& st, QWidget* parent = nullptr);
