/*
 * Prices spread orders and keeps them: the difference between two legs is worked out from current
 * best prices, and orders are numbered, added, found and reset. CtpArbData fetches the shared
 * store from the installed host at every call, and the functions that use it return a neutral or
 * failing result when there is none. CtpArbDataInit makes the lists, so it has to run before
 * orders can be added or found. Leg prices pass through the checks of CalcArbPriceDiff and come
 * out rounded; a price of 0 counts as missing.
 */
#include "ctp/Ctparb.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Clock.h"
#include "core/Kvttimer.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"

namespace {

constexpr int32_t kArbPriceCapacity = 50;
constexpr int32_t kArbOrderCapacity = 1000;
constexpr int32_t kArbTradeCapacity = 20000;

const TProduct* OwnLegProduct(const char* code)
{
    return FindProduct(code);
}

// An own leg's decimals and tick; false when the product is missing or its
// first bid or ask level holds the no-price mark.
bool OwnLegFigures(const char* code, int32_t* decimals, double* tick)
{
    const TProduct* product = OwnLegProduct(code);
    if (!product)
        return false;
    *decimals = product->Decimals;
    *tick = IntToPrice(GetProductTick(*product), product->Decimals, false);
    // Both outputs are already written when the marks are tested, so a false result can leave them
    // filled; CalcArbPriceDiff clears them itself.
    return product->BidPrice[0] != INT_MAX && product->AskPrice[0] != INT_MIN;
}

// The own leg's best bid and ask as prices; false when either is 0.
bool OwnLegBest(const char* code, double* bid, double* ask)
{
    const TProduct* product = OwnLegProduct(code);
    if (!product)
        return false;
    const int32_t b = GetBestBid(*product);
    const int32_t a = GetBestAsk(*product);
    if (b == 0 || a == 0)
        return false;
    *bid = IntToPrice(b, product->Decimals, false);
    *ask = IntToPrice(a, product->Decimals, false);
    return true;
}

// Steady-clock milliseconds wrapped to 0..INT32_MAX - 1 so that the cast cannot overflow. The
// count can fall back to 0, which NextArbOrderNo makes up for.
int32_t TickCount()
{
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int32_t>(ticks.count() % INT32_MAX);
}

} // namespace

double RoundArbDecimals(double value, int32_t decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), value);
    return std::strtod(text, nullptr);
}

TCtpArbStore* CtpArbData()
{
    return CtpSpreadHost->ArbStore();
}

// Replaces the lists, dropping records they held, and clears CurrentPair; LastOrderNo, Market and
// the trading periods stay as they are.
int CtpArbDataInit(TCtpArbStore& store)
{
    store.PriceList = std::make_unique<TCTPArbPriceList>(kArbPriceCapacity, 0);
    store.OrderList = std::make_unique<TCTPArbOrderList>(kArbOrderCapacity, 0);
    store.TradeList = std::make_unique<TCTPArbOrderTradeList>(kArbTradeCapacity, 0);
    store.CurrentPair = {};
    return store.PriceList && store.OrderList && store.TradeList ? 0 : -1;
}

// Buying the spread buys Y at its ask and sells X at its bid; selling it does the reverse. With X
// 100/102, Y 300/303 and a factor of 1, buy is 303 - 100 = 203 and sell is 300 - 102 = 198; a
// factor of 2 gives 103 and 96.
int32_t CalcArbPriceDiff(const TCTPArbPrice& pair, double* buyPD, double* sellPD, int32_t* decX,
                         int32_t* decY, double* tickX, double* tickY)
{
    *buyPD = *sellPD = *tickX = *tickY = 0;
    *decX = *decY = 0;
    // Needed besides the zeroing above: when a later check fails, the decimals and tick of one or
    // both legs may already be written.
    const auto fail = [&] {
        *buyPD = *sellPD = *tickX = *tickY = 0;
        *decX = *decY = 0;
        return -1;
    };
    if (pair.XCodeType != kArbSourceOwn || !OwnLegFigures(pair.XProdCode, decX, tickX))
        return fail();
    double xBid = 0;
    double xAsk = 0;
    if (!OwnLegBest(pair.XProdCode, &xBid, &xAsk))
        return fail();
    const double factor = pair.MValue * pair.ExchangeRate;
    if (pair.YCodeType == kArbSourceCtp) {
        *decY = CtpPriceDecimals(pair.YProdCode);
        *tickY = CtpTickSizeOf(pair.YProdCode);
        // A missing price fails the whole call, whereas a price with too many decimals only turns
        // its own side to 0; ArbSidePriced tells such a 0 from a real difference.
        const double yBid = CtpBidPriceOf(pair.YProdCode);
        const double yAsk = CtpAskPriceOf(pair.YProdCode);
        if (yBid == 0 || yAsk == 0)
            return fail();
        *buyPD = HasAtMostDecimals(yAsk, *decY) ? yAsk - factor * xBid : 0;
        *sellPD = HasAtMostDecimals(yBid, *decY) ? yBid - factor * xAsk : 0;
    } else if (pair.YCodeType == kArbSourceOwn) {
        double yBid = 0;
        double yAsk = 0;
        if (!OwnLegFigures(pair.YProdCode, decY, tickY) || !OwnLegBest(pair.YProdCode, &yBid, &yAsk))
            return fail();
        *buyPD = yAsk - factor * xBid;
        *sellPD = yBid - factor * xAsk;
    } else {
        return fail();
    }
    // The finer leg sets the precision: legs of 0 and 1 decimals give a result with 1.
    const int32_t decimals = std::max(*decX, *decY);
    *buyPD = RoundArbDecimals(*buyPD, decimals);
    *sellPD = RoundArbDecimals(*sellPD, decimals);
    return 0;
}

TArbPriceDiff ArbPriceDiff(const TCTPArbPrice& pair)
{
    TArbPriceDiff d;
    d.ok = CalcArbPriceDiff(pair, &d.buy, &d.sell, &d.decX, &d.decY, &d.tickX, &d.tickY) == 0;
    return d;
}

bool ArbSidePriced(const TCTPArbPrice& pair, char side)
{
    if (pair.YCodeType != kArbSourceCtp)
        return true;
    // The side picks the one futures price its difference uses, as in CalcArbPriceDiff; a side
    // other than '0' is taken as a sell.
    const double y = side == '0' ? CtpAskPriceOf(pair.YProdCode) : CtpBidPriceOf(pair.YProdCode);
    return y != 0 && HasAtMostDecimals(y, CtpPriceDecimals(pair.YProdCode));
}

bool ArbLegsHavePrice(const TCTPArbOrder& order)
{
    const TCTPArbPrice& pair = order.Pair;
    // An order with neither side passes, as does one with an unknown Y source at the end.
    if (order.Side != '0' && order.Side != '1')
        return true;
    const bool buy = order.Side == '0';
    const TProduct* x = OwnLegProduct(pair.XProdCode);
    if (!x || (buy ? x->BidPrice[0] : x->AskPrice[0]) == 0)
        return false;
    if (pair.YCodeType == kArbSourceOwn) {
        const TProduct* y = OwnLegProduct(pair.YProdCode);
        return y && (buy ? y->AskPrice[0] : y->BidPrice[0]) != 0;
    }
    if (pair.YCodeType == kArbSourceCtp)
        return (buy ? CtpAskPriceOf(pair.YProdCode) : CtpBidPriceOf(pair.YProdCode)) != 0;
    return true;
}

// With a tick of 5000 and a last number of 5000 the result is 5001; a tick of 7000 would be taken
// as it is. Without a store the plain tick is returned and not remembered.
int32_t NextArbOrderNo()
{
    TCtpArbStore* store = CtpArbData();
    const int32_t tick = TickCount();
    if (!store)
        return tick;
    store->LastOrderNo = std::max(tick, store->LastOrderNo + 1);
    return store->LastOrderNo;
}

int32_t CtpArbAddOrder(TCTPArbOrder& order)
{
    TCtpArbStore* store = CtpArbData();
    if (!store || !store->OrderList)
        return -1;
    order.AddTime = qm::NowSeconds();
    const int result = store->OrderList->AddRecord(order);
    if (result < 0)
        return result;
    // Reached only by a kept order; raising the number here stops NextArbOrderNo from giving out
    // one that was chosen elsewhere.
    store->LastOrderNo = std::max(store->LastOrderNo, order.OrderNo);
    SubscribeArbLegPrice(order.Pair.XProdCode, order.Pair.XCodeType);
    SubscribeArbLegPrice(order.Pair.YProdCode, order.Pair.YCodeType);
    return result;
}

// Clears what the legs have done but keeps the pair, number, side, state, accounts and OrderPD.
// The futures order entries go together with YTraded, which is their sum; leaving them would bring
// old fills into a new run.
void ResetArbLegProgress(TCTPArbOrder& order)
{
    order.XResendQty = order.XSendCtl = order.XChangeState = order.XTraded = 0;
    order.XTradedValue = 0;
    order.XStatus = 0;
    order.XSent = order.XError = order.XDeleteSent = 0;
    order.XAcceptTime = 0;
    order.YResendQty = order.YSendCtl = order.YChangeState = order.YTraded = 0;
    order.YTradedValue = 0;
    order.YStatus = 0;
    order.YSent = order.YError = order.YDeleteSent = 0;
    order.YAcceptTime = 0;
    order.YCtpOrderCount = 0;
    std::memset(order.YCtpOrders, 0, sizeof order.YCtpOrders);
    order.TradedPD = 0;
}

bool InTradingTime(const int32_t (&periods)[4][2])
{
    return InTradingTimeAt(periods, TimeOfDay(static_cast<time_t>(qm::NowSeconds())));
}

bool InTradingTimeAt(const int32_t (&periods)[4][2], time_t t)
{
    for (const auto& period : periods) {
        const int32_t open = period[0];
        const int32_t close = period[1];
        if (open == kArbWholeDay && close == kArbWholeDay)
            return true;
        if (open <= 0 || close <= 0)
            continue;
        // The close is exclusive. For 21:00-02:30, 23:00 passes by t >= open, 01:00 by t < close,
        // and 08:00 by neither.
        if (open <= close ? (open <= t && t < close) : (t >= open || t < close))
            return true;
    }
    return false;
}

bool ParseSpreadRef(const char* ref, int32_t* orderNo)
{
    if (!ref)
        return false;
    // At most 16 characters are read and the last byte stays zero, so a full, unterminated field
    // can be passed. After the five of "@CTP_", 11 remain, just enough for -2147483648.
    char text[17] = {};
    std::strncpy(text, ref, 16);
    static constexpr char kHead[] = "@CTP_";
    if (std::strncmp(text, kHead, sizeof kHead - 1) != 0)
        return false;
    const char* digits = text + sizeof kHead - 1;
    if (*digits == '\0')
        return false;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    // Only a whole decimal number, up to the next '_' or the end.
    if (end == digits || (*end != '\0' && *end != '_') || value < INT32_MIN || value > INT32_MAX)
        return false;
    *orderNo = static_cast<int32_t>(value);
    return true;
}

int32_t FindArbOrderIndex(int32_t orderNo)
{
    TCtpArbStore* store = CtpArbData();
    return store && store->OrderList ? store->OrderList->Find(&orderNo) : -1;
}

bool FindArbTradeLog(int32_t orderNo)
{
    TCtpArbStore* store = CtpArbData();
    if (!store || !store->TradeList)
        return false;
    // The list is keyed by SeqNo, so an order number can only be found by walking it.
    for (int32_t i = 0; i < store->TradeList->Count(); ++i)
        if (store->TradeList->At(i)->Order.OrderNo == orderNo)
            return true;
    return false;
}

void MarkArbOrderUpdated(const TCTPArbOrder& order)
{
    if (TCtpArbStore* store = CtpArbData(); store && store->OrderList)
        store->OrderList->MarkUpdatedByKey(&order.OrderNo);
}
