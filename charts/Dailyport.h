// The daily chart's port onto the terminal: the user's chart rights, the
// login's chart link and web query, the verified HTTP client, the ticker
// subscriptions, the price list and the ticker list.
#pragma once

#include "charts/Dailychart.h"

#include <memory>

std::unique_ptr<TDailyChartPort> MakeTerminalDailyPort();
