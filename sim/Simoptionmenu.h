// The option menu of the loopback broker's product service: the markets,
// instruments and delivery months of its option products, answered as
// Base64 of the menu JSON under the program cipher (AES-256-CBC with PKCS#7
// padding), and the series of one instrument and month as plain JSON.
#pragma once

#include <map>
#include <string>

#include "sim/Simdata.h"

namespace qm::sim {

// The plain menu JSON: one market per market code of the option products,
// its instruments and their months "yyyy-mm" of the expiry times in Hong
// Kong (the terminal drops the past ones).
std::string SimOptionsMenuJson(const std::map<std::string, SimProduct>& products);
// The menu as the service sends it; "" when the cipher fails.
std::string SimOptionsMenuAnswer(const std::map<std::string, SimProduct>& products, const std::string& key,
                                 const std::string& iv);
// The series of ".../optionsProduct/<instrument>/<yyyy-mm>/<language>": the
// month's underlying and every strike's call and put.
std::string SimOptionsSeriesAnswer(const std::map<std::string, SimProduct>& products,
                                   const std::string& path);

// AES-256-CBC under a 32-character key and 16-character IV, in Base64.
std::string SimCipherToBase64(const std::string& plain, const std::string& key, const std::string& iv);

} // namespace qm::sim
