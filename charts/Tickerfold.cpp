/*
 * Queues the charted product's trades and merges them from the front of the queue into bar
 * updates. Accept filters and appends; each Fold call then takes the leading run of trades in one
 * time bucket and erases it, leaving later buckets for later calls. The timer only tells the
 * caller when a pass is due, and Fold does not consult it.
 */
#include "charts/Tickerfold.h"

#include <algorithm>
#include <cstring>
#include <limits>

std::string TickerProduct(const TTickerData& trade)
{
    return std::string(trade.ProdCode, strnlen(trade.ProdCode, sizeof trade.ProdCode));
}

namespace {

bool ReachesChart(const TTickerData& trade)
{
    return trade.Value94 == kDealSourceNormal || trade.Value94 == kDealSourceAuction;
}

} // namespace

TChartTickerQueue::TChartTickerQueue()
{
    queue_.reserve(kGrowBy);
    timer_.Start(kFoldSeconds);
}

bool TChartTickerQueue::Accept(const TTickerData& trade, const std::string& chartProduct)
{
    if (!ReachesChart(trade) || chartProduct.empty() || TickerProduct(trade) != chartProduct.substr(0, 16))
        return false;
    // Grows by a fixed 1000 places instead of the vector's own growth factor.
    if (queue_.size() == queue_.capacity())
        queue_.reserve(queue_.capacity() + kGrowBy);
    queue_.push_back(trade);
    return true;
}

void TChartTickerQueue::Clear()
{
    queue_.clear();
}

bool TChartTickerQueue::Fold(int32_t barPeriod, TickerFoldRule rule, TFoldedTrades& folded,
                             const std::function<void(size_t, time_t)>& log)
{
    // The period is always positive; a zero must not divide.
    const int64_t width = barPeriod > 0 ? barPeriod : 1;
    size_t taken = 0;
    int64_t quantity = 0;
    for (size_t i = 0; i < queue_.size(); ++i) {
        const TTickerData& trade = queue_[i];
        const bool timeless = rule == TickerFoldRule::DropTimeless && trade.Time == 0;
        if (!ReachesChart(trade) || timeless) {
            if (log && rule == TickerFoldRule::LogForeignSource)
                log(i, trade.Time);
            // Dropping a record ends the pass. The trades already taken lie before it, so they are
            // still at the front for the erase below; with none taken, the call returns false.
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        if (taken == 0) {
            folded.time = trade.Time;
            folded.code = TickerProduct(trade);
            folded.decimals = trade.DecInPrice;
            folded.open = folded.high = folded.low = folded.close = trade.Price;
        } else {
            // `folded.time` moves with each trade but stays in the first one's bucket. With width
            // 60, seconds 59 and 61 fall in buckets 0 and 1.
            if (trade.Time / width != folded.time / width)
                break;
            folded.high = std::max(folded.high, trade.Price);
            folded.low = std::min(folded.low, trade.Price);
            folded.close = trade.Price;
            folded.time = trade.Time;
        }
        quantity += trade.Qty;
        ++taken;
    }
    if (taken == 0)
        return false;
    // Summed in 64 bits and clamped, so a huge total stops at the 32-bit maximum instead of
    // wrapping.
    folded.quantity =
        static_cast<int32_t>(std::clamp<int64_t>(quantity, 0, std::numeric_limits<int32_t>::max()));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
    return true;
}
