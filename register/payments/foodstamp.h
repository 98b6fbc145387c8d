// The food-stamp windows of the tender window's F10: `Foodstamp` splits a sale between food stamps and the
// rest, `FSReturn` settles a food-stamp return in stamps and cash. Both are modal; what they leave is in
// FoodStampTotals, TransHeader.FoodStampMode and TenderState.Amount[TenderSlot::FoodStamps].
#pragma once

#include "register/core/state.h"

class QWidget;

// The food-stamp tender of a sale. Leaves TransHeader.FoodStampMode 1 (the stamps pay the whole sale),
// 2 (the rest is to be tendered) or 0 (cancelled).
void ShowFoodstamp(RegisterState& st, QWidget* parent = nullptr);

// The food-stamp return. Leaves TransHeader.FoodStampMode 3 when the return is settled, else 0.
void ShowFSReturn(RegisterState& st, QWidget* parent = nullptr);
