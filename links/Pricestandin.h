// A stand-in for the market-data store while it is not built: prices are
// shown as plain decimals (no fraction display), and every product is
// unknown, so an order's product name is asked for later through the
// deferred-product queue kept here. The account texts reach it only through
// qm::ClientAccHooks, which the real store replaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// "%.*f" of the scaled price with `decimals` digits, computed on the integer
// so that no rounding creeps in; the tick is not used.
std::string StandinFormatPrice(int32_t price, int32_t decimals, int32_t tick);
std::string StandinFormatInt64Price(int64_t value, int32_t decimals);
// Base tick of a product: 0, the product is unknown.
int32_t StandinProductTickByCode(const char* prodCode);
// 0: the product is unknown (its name is not loaded).
int StandinProductShortName(const char* prodCode, char* name40);
// Queues a 16-character code once; an empty code is not queued.
void StandinDeferProduct(const char* prodCode);
// The codes queued so far (terminated strings), and emptying the queue.
std::vector<std::string> StandinDeferredProducts();
void ClearStandinDeferredProducts();

} // namespace qm
