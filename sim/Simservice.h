// The trade server's service pushes: the business date and the broker's web
// links, sent after every accepted login, and the general messages and market
// state sent on command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Simdata.h"
#include "sim/Simwire.h"

namespace qm::sim {

constexpr uint16_t kSimMarketStatus = 3131;
constexpr uint16_t kSimGeneralMessage = 3162;
constexpr uint16_t kSimBusinessDate = 3165;
constexpr uint16_t kSimWebCategory = 3170;

SimFrame BusinessDatePush(int32_t date);
SimFrame WebCategoryPush(int32_t category, const std::string& link);
SimFrame MarketStatusPush(uint8_t state);
// A message the terminal acknowledges (3162, class 3, its number) when the
// user closes it; type 0 is never acknowledged.
SimFrame GeneralMessagePush(int32_t number, int32_t time, uint8_t type, const std::string& text);
// yyyymmdd of a time in the local time zone.
int32_t LocalDate(int64_t time);
// The web links, then the business date (which also ends the terminal's run
// of web links): the data's date, or the local date of `now` when it has none.
void LoginServicePushes(const SimData& data, int64_t now, std::vector<SimFrame>& out);

} // namespace qm::sim
