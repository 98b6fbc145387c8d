// The fixed names the register shows: price levels, tax sets and the tender kinds.
#pragma once

#include "register/core/state.h"

// The ten-character name of each price level ("Standard  ", "Sale Price", ... "No Price  ").
void SetPriceLevelNames(SettingsRecord& settings);
// The text shown for each tax set: the digits of the taxes in the set that are switched on with a rate.
void BuildTaxSetNames(SettingsRecord& settings, const TaxTableRecord& tax);
// The names of the built-in tender slots (0 to 6, 10 and 11); 7 to 9 come from the store texts.
void SetTenderNames(TenderStateRecord& tender);
