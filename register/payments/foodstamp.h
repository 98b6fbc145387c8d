// The food-stamp windows of the tender window's F10: `Foodstamp` splits a sale between food stamps and the
// rest, `FSReturn` settles a food-stamp return in stamps and cash. Both are modal; what they leave is in
// FoodStampTotals, TransHeader.FoodStampMode and TenderState.Amount (the classes: foodstampwindows.h).
//
//   ShowFoodstamp(st, this);   // from the tender window, itself opened by the sales window
//   if (st.TransHeader.FoodStampMode == 1) ... // the stamps pay the whole sale: record it at once
#pragma once

#include "register/core/salesscreen.h"
#include "register/core/state.h"

class QWidget;

// The food-stamp tender of a sale. Leaves TransHeader.FoodStampMode 1 (the stamps pay the whole sale),
// 2 (the rest is to be tendered) or 0 (cancelled). Its totals are recomputed quietly; a total beyond the
// limits aborts the transaction on the sales window, which the two-argument form finds among the owners
// of `parent` (else among the program's top-level windows; a program without one is a programming error
// and throws std::logic_error).
void ShowFoodstamp(RegisterState& st, QWidget* parent = nullptr);
void ShowFoodstamp(RegisterState& st, SalesScreen& screen, QWidget* parent);

// The food-stamp return. Leaves TransHeader.FoodStampMode 3 when the return is settled, else 0.
void ShowFSReturn(RegisterState& st, QWidget* parent = nullptr);
