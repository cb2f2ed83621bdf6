// The clear-trade download page of the loopback broker ("/load_cleartrade.php"):
// the done trades of an account, or of one of its orders, as the text the
// page zips under "cleartrade": "length:0:0:" and then one line of 58
// comma-separated fields per trade, the order status in fields 15 and 24.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Simaccount.h"

namespace qm::sim {

class SimTradeLogic;

// Every account's done trades as the page answers them.
std::map<std::string, std::vector<SimTrade>> DoneTradesByAccount(SimTradeLogic& trade);

// `orderNo` above 0 keeps only that order's trades.
std::string ClearTradeDownloadText(const std::string& account, const std::vector<SimTrade>& trades,
                                   int32_t orderNo);

} // namespace qm::sim
