// The classic chart's port onto the terminal: the login's chart link and
// query values, the verified HTTP client, the price and ticker
// subscriptions and the market-data store.
#pragma once

#include "charts/Classicchart.h"

#include <memory>

std::unique_ptr<TClassicChartPort> MakeTerminalClassicPort();
