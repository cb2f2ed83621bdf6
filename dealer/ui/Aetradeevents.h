// The broadcast that reaches the open AE trade windows: a product that one of
// them showed before its price data arrived has loaded.
#pragma once

#include "shell/ui/Fanoutevents.h"

namespace qm::wm {

struct ProductLoadedInAETradeEvent {
    ProductCode product;
};

} // namespace qm::wm
