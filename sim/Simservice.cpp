#include "sim/Simservice.h"

#include <ctime>

namespace qm::sim {

SimFrame BusinessDatePush(int32_t date)
{
    return Body().Int32(521, date).Push(kSimBusinessDate);
}

SimFrame WebCategoryPush(int32_t category, const std::string& link)
{
    return Body().Text(526, link).Int32(528, category).Push(kSimWebCategory);
}

SimFrame MarketStatusPush(uint8_t state)
{
    return Body().UInt8(51, state).Push(kSimMarketStatus);
}

SimFrame GeneralMessagePush(int32_t number, int32_t time, uint8_t type, const std::string& text)
{
    return Body().Int32(1, number).Int32(46, time).UInt8(89, type).Text(88, text).Push(kSimGeneralMessage);
}

int32_t LocalDate(int64_t time)
{
    const time_t seconds = static_cast<time_t>(time);
    struct tm local {};
    if (!localtime_r(&seconds, &local))
        return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void LoginServicePushes(const SimData& data, int64_t now, std::vector<SimFrame>& out)
{
    for (const auto& [category, link] : data.webLinks)
        out.push_back(WebCategoryPush(category, link));
    out.push_back(BusinessDatePush(data.businessDate != 0 ? data.businessDate : LocalDate(now)));
}

} // namespace qm::sim
