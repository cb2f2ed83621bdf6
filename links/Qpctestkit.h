// A recorder of what the price links hand upward, for the links' tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "links/Qpchooks.h"

namespace qm::test {

// Stands in for the program's consumers of what the price links hand
// upward while it lives, and records what reached it.
class RecordingQpcUpward final : public TQpcBroadcasts, public TQpcFeedStores, public TProductQueryReplies {
  public:
    RecordingQpcUpward()
        : broadcasts_(QpcBroadcasts.Install(*this)), stores_(QpcFeedStores.Install(*this)),
          replies_(ProductQueryReplies.Install(*this))
    {
    }
    void PriceReady() override { ++priceReady; }
    void LongPriceReady() override { ++longPriceReady; }
    void AddTicker(const TQpcTick& tick) override { ticks.push_back(tick); }
    void AddQuoteRequest(const char* product, int32_t quantity, uint8_t side) override
    {
        quotes.push_back(std::string(product) + " " + std::to_string(quantity) + " " +
                         static_cast<char>(side));
    }
    void Reply(const char* result, uint8_t /*language*/, int32_t returnCode) override
    {
        query = std::string(result) + " " + std::to_string(returnCode);
    }

    int priceReady = 0;
    int longPriceReady = 0;
    std::vector<TQpcTick> ticks;
    std::vector<std::string> quotes;
    std::string query;

  private:
    qm::SeamToken broadcasts_;
    qm::SeamToken stores_;
    qm::SeamToken replies_;
};

} // namespace qm::test
