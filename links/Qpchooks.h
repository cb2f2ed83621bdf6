// What the price links hand to modules above them or not built here: the
// window broadcasts, the ticker store, the quote requests and the product
// query window. Each folder installs its consumer from its install function;
// a seam without one drops the call.
#pragma once

#include <cstdint>

#include "base/seam/Seam.h"

// One trade of the information server's ticker (4111).
struct TQpcTick {
    int32_t Time;
    char ProductCode[16];
    int32_t Price;
    int32_t Quantity;
    int16_t Value94;
    uint8_t Decimals;
    uint8_t TickerType;
    char Text640[16];
    char Text641[16];
};

// The windows' broadcasts of the price links' lists.
class TQpcBroadcasts {
  public:
    virtual ~TQpcBroadcasts() = default;
    // Product data is complete: the price and order windows may load it.
    virtual void PriceReady() {}
    // The long-price product list is complete.
    virtual void LongPriceReady() {}
};

inline qm::Seam<TQpcBroadcasts> QpcBroadcasts{"QpcBroadcasts"};

// The stores the information server's pushes go to.
class TQpcFeedStores {
  public:
    virtual ~TQpcFeedStores() = default;
    virtual void AddTicker(const TQpcTick& /*tick*/) {}
    // side: 'B', 'S' or 0 for both.
    virtual void AddQuoteRequest(const char* /*product*/, int32_t /*quantity*/, uint8_t /*side*/) {}
};

inline qm::Seam<TQpcFeedStores> QpcFeedStores{"QpcFeedStores"};

// The price server's answer to a product query, for the Insert Product dialog.
class TProductQueryReplies {
  public:
    virtual ~TProductQueryReplies() = default;
    virtual void Reply(const char* /*result*/, uint8_t /*language*/, int32_t /*returnCode*/) {}
};

inline qm::Seam<TProductQueryReplies> ProductQueryReplies{"ProductQueryReplies"};
