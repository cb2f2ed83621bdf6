// The live trades a chart window waits to hand to its chart: trades of the
// charted product queue up as they arrive, and a quarter-second timer folds
// the queued trades of one bar period into a single bar update, so that the
// chart does one update per pass however fast trades come.
#pragma once

#include "core/Vcltimer.h"
#include "links/Clientlog.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Deal sources that reach the chart: a normal trade and an auction trade.
inline constexpr int16_t kDealSourceNormal = 1;
inline constexpr int16_t kDealSourceAuction = 20;

// Queued trades of one bar period, folded: the last trade's time, the summed
// quantity, the first trade's code and decimals, and the scaled prices.
struct TFoldedTrades {
    time_t time = 0;
    std::string code;
    int32_t decimals = 0;
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t quantity = 0;
};

// How a fold treats a record that must not reach the chart: the frame of the
// order-entry windows logs a foreign deal source; the plain one also drops a
// record without a time, and logs nothing.
enum class TickerFoldRule { LogForeignSource, DropTimeless };

class TChartTickerQueue {
  public:
    static constexpr size_t kGrowBy = 1000;
    static constexpr double kFoldSeconds = 0.25;

    TChartTickerQueue();

    // Queues a trade of `chartProduct` (16 characters compared) from a
    // normal or auction deal; false when the trade is not the chart's.
    bool Accept(const TTickerData& trade, const std::string& chartProduct);
    void Clear();
    size_t Size() const { return queue_.size(); }
    size_t Capacity() const { return queue_.capacity(); }

    // Whether the fold timer has fallen due; it re-arms itself when it has.
    bool FoldDue() { return timer_.CheckDue(); }
    // Re-arms the fold timer from now (after a failed pass too).
    void ArmTimer() { timer_.Arm(); }
    // Folds the head of the queue: the trades that share the first one's
    // bucket (time divided by `barPeriod`) become one update and leave the
    // queue. False when nothing was folded. `log` hears the records that
    // were dropped under the rule.
    bool Fold(int32_t barPeriod, TickerFoldRule rule, TFoldedTrades& folded,
              const std::function<void(size_t index, time_t time)>& log = {});

  private:
    std::vector<TTickerData> queue_;
    TVclIntervalTimer timer_;
};

// The 16-character product field of a record as text.
std::string TickerProduct(const TTickerData& trade);
