// Spread orders: a pair of legs traded against each other, leg X always an
// own-system product and leg Y an own-system product or a futures
// instrument. The pair and order records, their three lists, the live price
// difference Y - X * ER * M, the trading-time test and the spread reference
// that own-system leg orders carry. GUI thread only.
//
// Time-of-day values are time_t values on the base day (the local date of
// time_t 86400, core/Kvttimer.h), in the program's configured time zone. The
// pair (57600, 57600) is the whole day: it is 00:00 of the base day in a
// UTC+8 zone (the terminal's home zone, and the tests'), and it keeps that
// meaning as a literal in any zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "core/Keylist.h"
#include "links/Clientacc.h"

constexpr int32_t kArbCodeSize = 31;
constexpr int32_t kArbWholeDay = 57600;

// Price sources of a leg (XCodeType, YCodeType).
constexpr int32_t kArbSourceOwn = 1;
constexpr int32_t kArbSourceCtp = 2;

// Spread order states.
enum TArbState : int8_t {
    kArbStopped = 0,
    kArbNew = 1,
    kArbWorking = 2,
    kArbTriggered = 3,
    kArbBothTraded = 4,
    kArbError = 5,
};

struct TCTPArbPrice {
    char XProdCode[kArbCodeSize];
    char YProdCode[kArbCodeSize]; // key
    char Reserved[2];
    int32_t XCodeType;
    int32_t YCodeType;
    double MValue;
    double ExchangeRate;
    int32_t TimeZone[4][2]; // (open, close) time-of-day values; 0 = not set
    int64_t Stamp;
    double HighBuyPD;
    double LowBuyPD;
    double HighSellPD;
    double LowSellPD;
    uint8_t OrderFirst; // 0 both legs at once, 1 Y first, 2 X first
    uint8_t XAutoChange;
    uint8_t YAutoChange;
    uint8_t Reserved2;
    int32_t XQty;
    double XOffset;
    int32_t XTimeBreak; // ms
    int32_t YQty;
    double YOffset;
    int32_t YTimeBreak;
    int32_t Reserved3;
};
static_assert(sizeof(TCTPArbPrice) == 200);
static_assert(offsetof(TCTPArbPrice, YProdCode) == 31);

// The futures orders one spread sent for its Y leg, with what each traded:
// the Y leg's traded quantity is their sum, so a cancel and resend never
// forgets what the cancelled order filled.
constexpr int32_t kArbMaxCtpOrders = 16;
struct TArbCtpLegOrder {
    char OrderSysID[21];
    char ExchangeID[9];
    char Reserved[2];
    int32_t VolumeTraded;
};
static_assert(sizeof(TArbCtpLegOrder) == 36);

struct TCTPArbOrder {
    TCTPArbPrice Pair; // quantities are the order's totals
    int32_t OrderNo;   // key
    int8_t State;
    char Side; // '0' buy the spread (buy Y, sell X), '1' sell it
    uint8_t TPlus1;
    uint8_t Reserved;
    double OrderPD;
    double TradedPD;
    int64_t AddTime;
    int32_t XResendQty;
    int32_t XSendCtl; // 0 normal, 1 delete requested, 2 resend XResendQty
    int32_t XChangeState;
    int32_t XTraded;
    double XTradedValue; // scaled own price x quantity
    int8_t XStatus;
    uint8_t XSent;
    uint8_t XError;
    uint8_t XDeleteSent;
    int32_t XAcceptTime;
    char XAccNo[16];
    int32_t YResendQty;
    int32_t YSendCtl;
    int32_t YChangeState;
    int32_t YTraded;
    double YTradedValue;
    int8_t YStatus;
    uint8_t YSent;
    uint8_t YError;
    uint8_t YDeleteSent;
    int32_t YAcceptTime;
    char YAccNo[16];
    int32_t Lots;
    int32_t YCtpOrderCount;
    TArbCtpLegOrder YCtpOrders[kArbMaxCtpOrders];
};
static_assert(offsetof(TCTPArbOrder, OrderNo) == 200);
static_assert(sizeof(TCTPArbOrder) == 336 + kArbMaxCtpOrders * sizeof(TArbCtpLegOrder));

struct TCtpArbTradeLog {
    int32_t SeqNo; // key
    int32_t Reserved;
    TCTPArbOrder Order;
};
static_assert(sizeof(TCtpArbTradeLog) == 8 + sizeof(TCTPArbOrder));

// clang-format off
using TCTPArbPriceList = __TSingleKeyList<TCTPArbPrice, sizeof(TCTPArbPrice), char, kArbCodeSize,
                                          offsetof(TCTPArbPrice, YProdCode), kKeyCompareTextNoCase, 1>;
using TCTPArbOrderList = __TSingleKeyList<TCTPArbOrder, sizeof(TCTPArbOrder), int32_t, 4,
                                          offsetof(TCTPArbOrder, OrderNo), kKeyCompareBytes | kKeyUnique, 1>;
using TCTPArbOrderTradeList = __TSingleKeyList<TCtpArbTradeLog, sizeof(TCtpArbTradeLog), int32_t, 4, 0,
                                               kKeyCompareBytes | kKeyUnique, 1>;
// clang-format on

// Where the engine's requests go: the own order queue and the futures
// trader API. A test records them instead.
struct TArbMarket {
    std::function<int(uint8_t requestType, const char* account, TAccOrder& order, int32_t priceDiff)> addReq;
    std::function<int(uint8_t requestType, const char* account, TAccOrder& order, int32_t priceDiff)>
        changeReq;
};

// The spread module's lists and numbers, owned by the spread engine that
// ctp's install function makes; they live as long as the program, and a
// futures login or logout keeps them (own-only spreads run without one).
struct TCtpArbStore {
    std::unique_ptr<TCTPArbPriceList> PriceList;
    std::unique_ptr<TCTPArbOrderList> OrderList;
    std::unique_ptr<TCTPArbOrderTradeList> TradeList;
    TCTPArbPrice CurrentPair{};
    // The windows that show the pair list now.
    int32_t PairListHolders = 0;
    // The trading-time window's last accepted periods (ctp/Ctptratime.h).
    int32_t TradingPeriods[4][2] = {};
    int32_t LastOrderNo = 0;
    TArbMarket Market;
    // Shows the spread order list window (when spread orders block a close).
    std::function<void()> ShowOrderList;
};

// The installed store, or null.
TCtpArbStore* CtpArbData();
// Makes the three empty lists (program start); 0 or -1.
int CtpArbDataInit(TCtpArbStore& store);

// 0 with both differences, or -1 (every output 0) when a product or price
// is missing.
int32_t CalcArbPriceDiff(const TCTPArbPrice& pair, double* buyPD, double* sellPD, int32_t* decX,
                         int32_t* decY, double* tickX, double* tickY);
// The same as one value; `ok` false where it fails.
struct TArbPriceDiff {
    bool ok = false;
    double buy = 0, sell = 0;   // the buy and sell differences
    int32_t decX = 0, decY = 0; // each leg's price decimals
    double tickX = 0, tickY = 0;
};
TArbPriceDiff ArbPriceDiff(const TCTPArbPrice& pair);
bool ArbLegsHavePrice(const TCTPArbOrder& order);
// Whether the difference of the order's side (side '0' buys, '1' sells) is
// made of real prices: a futures price off its decimals gives that side a
// difference of 0, which must never trigger the spread.
bool ArbSidePriced(const TCTPArbPrice& pair, char side);
// A new order number: the millisecond tick count, or the last number + 1
// when that is not larger, so two orders never share one.
int32_t NextArbOrderNo();
// -1 without the list; else the list's result of adding (a refusal is
// negative and the order is not kept).
int32_t CtpArbAddOrder(TCTPArbOrder& order);
void ResetArbLegProgress(TCTPArbOrder& order);
// A period with open > close runs over midnight: it holds from open to the
// end of the day and from the start of the day to close.
bool InTradingTime(const int32_t (&periods)[4][2]);
// The same at a time-of-day value (a step tests many orders at one time).
bool InTradingTimeAt(const int32_t (&periods)[4][2], time_t timeOfDay);
// "@CTP_<number>": true with the number.
bool ParseSpreadRef(const char* ref, int32_t* orderNo);
// Rounded to the decimals through their "%.*f" text, at any count.
double RoundArbDecimals(double value, int32_t decimals);
// The order's index in the order list, or -1.
int32_t FindArbOrderIndex(int32_t orderNo);
bool FindArbTradeLog(int32_t orderNo);
void MarkArbOrderUpdated(const TCTPArbOrder& order);
