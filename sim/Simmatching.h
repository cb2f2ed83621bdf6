// The simulated exchange's matching: a last price per product, and the fill
// of a limit order that crosses it (a buy at or above, a sell at or below),
// for the whole open quantity at the last price.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace qm::sim {

struct SimFill {
    int32_t qty = 0;
    int32_t price = 0;
};

class SimMatcher {
  public:
    void SetLastPrice(const std::string& product, int32_t price) { lastPrices_[product] = price; }
    std::optional<int32_t> LastPrice(const std::string& product) const;
    // The fill of a limit order (order type 0) with `openQty` still open;
    // nothing for other order types, products without a price or an order
    // that does not cross.
    std::optional<SimFill> Match(const std::string& product, char side, int32_t limitPrice, uint8_t orderType,
                                 int32_t openQty) const;

  private:
    std::map<std::string, int32_t> lastPrices_;
};

} // namespace qm::sim
