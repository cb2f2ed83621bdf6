// Prices for a code of either trading system. A futures instrument's
// references are counted in the price-request list and sent to the
// market-data front in batches by the session poll, once a second; any
// other code is subscribed through the own price store. Subscribing a
// futures instrument also queues its margin rates (once per instrument) and
// its commission rates (once per product) for the query cycle. GUI thread.
#pragma once

#include <cstdint>

// Price sources: 0 decide by the code, 1 the own trading system, 2 futures.
constexpr int32_t kPriceSourceByCode = 0;
constexpr int32_t kPriceSourceOwn = 1;
constexpr int32_t kPriceSourceCtp = 2;

// 2 while the session runs and the code is a futures instrument, else 1.
int32_t CtpPriceSourceOf(const char* code);
void SubscribeArbLegPrice(const char* code, int32_t source);
void ReleaseArbLegPrice(const char* code, int32_t source);

// One reference more or less on the code's instrument. A full list (300
// instruments) refuses a new one; a record whose count reaches 0 stays
// until the next unsubscribe flush.
void CtpPriceRequestAdd(const char* code);
void CtpPriceRequestRelease(const char* code);
// Queues the margin and commission rates that the instruments of the
// referenced records lack, as when they were first referenced: after the
// instrument list was asked for again.
void CtpQueueHeldRateQueries();

// Every referenced instrument not yet subscribed, in one call; a record
// counts as subscribed only when the call went out. After the market-data
// front reconnected, every referenced instrument is subscribed again. Held
// while the market-data front is not connected.
void CtpFlushSubscriptions();
// Every record without references leaves the list (last to first); their
// instruments are unsubscribed in one call while the front is connected.
void CtpFlushUnsubscriptions();
