// The position figures the Advance Order ticket's closing pages read: the
// signed net quantity of a product (negative for a short position) and its
// average price. The strategy folder's installation answers them; the
// orders folder cannot reach the figures itself.
#pragma once

#include "base/seam/Seam.h"

#include <cstdint>

// The marks of a position without figures.
constexpr int32_t kNoPositionFigures = -999999999;
constexpr double kNoAveragePrice = -999999999.0;

class TTicketPositionHost {
  public:
    virtual ~TTicketPositionHost() = default;
    // Writes the figures of a 16-character product code; it may write nothing.
    virtual void Figures(const char* /*code16*/, int32_t* /*netQty*/, double* /*avgPrice*/) {}
    // The same with the open position's profit and loss (money).
    virtual void Profit(const char* code16, int32_t* netQty, double* avgPrice, double* /*openPL*/)
    {
        Figures(code16, netQty, avgPrice);
    }
};
inline qm::Seam<TTicketPositionHost> TicketPositionHost{"TicketPositionHost"};

struct TTicketPosition {
    int32_t netQty = 0; // 0: no position
    double avgPrice = kNoAveragePrice;
};
// The figures of the product. When nothing is written, or with the
// no-figures mark, there is no position (net 0).
TTicketPosition TicketPosition(const char* code16);

// The figures with the open profit as the host gives them: the no-figures
// mark stays, and `delivered` tells whether anything was written at all.
struct TTicketProfit {
    int32_t netQty = 0;
    double avgPrice = 0;
    double openPL = 0;
    bool delivered = false;
};
TTicketProfit TicketProfit(const char* code16);
