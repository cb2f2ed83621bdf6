#include "sim/Simmatching.h"

namespace qm::sim {

std::optional<int32_t> SimMatcher::LastPrice(const std::string& product) const
{
    auto found = lastPrices_.find(product);
    if (found == lastPrices_.end())
        return std::nullopt;
    return found->second;
}

std::optional<SimFill> SimMatcher::Match(const std::string& product, char side, int32_t limitPrice,
                                         uint8_t orderType, int32_t openQty) const
{
    constexpr uint8_t kLimitOrder = 0;
    const std::optional<int32_t> last = LastPrice(product);
    if (!last || orderType != kLimitOrder || openQty <= 0)
        return std::nullopt;
    const bool crosses = side == 'B' ? limitPrice >= *last : side == 'S' && limitPrice <= *last;
    if (!crosses)
        return std::nullopt;
    return SimFill{openQty, *last};
}

} // namespace qm::sim
