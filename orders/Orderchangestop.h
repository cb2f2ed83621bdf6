// The limit price that the change form shows for an enhanced stop while its
// level and tolerance are edited: the price field is disabled and follows
// them, and the change sends what it shows.
#pragma once

#include "orders/Orderchange.h"

#include <cstdint>
#include <string>

// Level + tolerance for a buy, level - tolerance for a sell (the typed
// limit stands in for a level of 0; a tolerance that is switched off or is
// not a price counts as 0); empty when neither the level nor the limit is a
// price.
std::string ChangeStopLimitText(const TChangeValues& values, char side, int32_t decimals, int32_t tick);
