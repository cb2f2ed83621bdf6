// The option series lists of the market-data store, as the series selector
// and the deziva devevo's non-web mode show them: the markets and the
// instruments of the trade-class list (flagged trade classes left out) and
// the delivery months of an instrument's options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every distinct market code of the trade classes, in list order.
std::vector<std::string> OptStoreMarkets();
// The trade classes of one market, in list order.
std::vector<std::string> OptStoreInstruments(const std::string& market);
// Every shown trade class, in list order.
std::vector<std::string> OptStoreTradeClasses();
// The market of a trade class; "" when it is not listed.
std::string OptStoreMarketOf(const std::string& instrument);
// "yyyy/mm" of every option of the instrument expiring on or after the
// business date (yyyymmdd), in store order, each once; with `withDay`, a
// contract month that names a day gives "yyyy/mm/dd".
std::vector<std::string> OptStoreMonths(const std::string& instrument, int32_t businessDate,
                                        bool withDay = false);
// The market item to preselect: "HKIF" when listed, else "HKSF", else
// "HKSO"; "" when none is.
std::string OptPreferredMarket(const std::vector<std::string>& markets);
