// The chart engine's orders over the strategy engine's order workers and
// the order dialogs: what every chart window gives its engine, so that the
// order lines it draws place, cancel, re-price and activate real orders.
#pragma once

#include "charts/Chartorders.h"

#include <memory>

std::unique_ptr<TChartOrderPort> MakeChartOrderPort();
