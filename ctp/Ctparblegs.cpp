/*
 * Places, reprices and cancels the two leg orders of a spread, and turns what comes back about
 * them into per-leg progress on the spread order. A leg on the own system is tied to its spread by
 * the reference text, a futures Y leg by its RequestID, so an event carries the spread number and
 * the record is looked up in the shared arbitrage store. Senders do not mark a leg as sent; the
 * cancel and reprice calls set flags that the reply and update handlers later read and clear. Leg
 * position and futures trade totals are worked out on demand from the account and trade lists.
 */
#include "ctp/Ctparblegs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Accvalue.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "strategy/Programorderdata.h"

namespace {

// Statuses an own order reply is tested for in CtpArbOnOwnOrderReply. Other values are copied to
// the leg without further action.
constexpr uint8_t kOwnStatusWorking = 1;
constexpr uint8_t kOwnStatusChanging = 5;
constexpr uint8_t kOwnStatusDeleted = 10;

// Compares at most n characters and is case-sensitive, so codes must be stored in the same case as
// the order system reports them.
bool SameLegCode(const char* a, const char* b, size_t n)
{
    return std::strncmp(a, b, n) == 0;
}

bool IsLegX(const TCTPArbOrder& order, const char* code)
{
    return SameLegCode(code, order.Pair.XProdCode, kCodeSize);
}
bool IsLegY(const TCTPArbOrder& order, const char* code)
{
    return SameLegCode(code, order.Pair.YProdCode, kCodeSize);
}
// The leg an own order or trade of the spread is on, the second leg's code
// matched first; false when the code is neither leg's.
bool OwnLegOf(const TCTPArbOrder& spread, const char* code, bool* legX)
{
    const bool legY = IsLegY(spread, code);
    *legX = !legY && IsLegX(spread, code);
    return *legX || legY;
}

// An empty account number means no account is current, and events are then ignored.
bool HasCurrentAccount()
{
    return ClientAcc.AccNo[0] != '\0';
}

// The spread order an own-system record belongs to, or null.
TCTPArbOrder* SpreadOfOwnRecord(const char* ref)
{
    int32_t no = 0;
    TCtpArbStore* store = CtpArbData();
    // ParseSpreadRef both tests the reference and fills in the number, so it must run before the
    // lookup below.
    if (!HasCurrentAccount() || !store || !store->OrderList || !ParseSpreadRef(ref, &no))
        return nullptr;
    return store->OrderList->FindRecord(&no);
}

// The field is zeroed first so no old characters stay behind the new text. The longest positive
// number gives "@CTP_2147483647", 15 characters, which leaves room for the terminator in the 16.
void WriteArbRef(char (&ref)[16], int32_t orderNo)
{
    char text[32];
    std::snprintf(text, sizeof text, "@CTP_%d", orderNo);
    std::memset(ref, 0, sizeof ref);
    std::memcpy(ref, text, std::min(std::strlen(text), sizeof ref));
}

// The entry of the futures order with this exchange id, added when new;
// null when the spread's list is full.
TArbCtpLegOrder* CtpLegEntry(TCTPArbOrder& order, const CThostFtdcOrderField& record)
{
    for (int32_t i = 0; i < order.YCtpOrderCount; ++i) {
        TArbCtpLegOrder& entry = order.YCtpOrders[i];
        // Both ids must match, because an order id is unique only within its exchange.
        if (std::strcmp(entry.OrderSysID, record.OrderSysID) == 0 &&
            std::strcmp(entry.ExchangeID, record.ExchangeID) == 0)
            return &entry;
    }
    if (order.YCtpOrderCount >= kArbMaxCtpOrders)
        return nullptr;
    // The new slot is blanked before use, so its traded volume starts at zero.
    TArbCtpLegOrder& entry = order.YCtpOrders[order.YCtpOrderCount++];
    entry = {};
    std::snprintf(entry.OrderSysID, sizeof entry.OrderSysID, "%s", record.OrderSysID);
    std::snprintf(entry.ExchangeID, sizeof entry.ExchangeID, "%s", record.ExchangeID);
    return &entry;
}

// Each entry holds the latest cumulative volume of one futures order, so a repeated report does
// not count twice. If a first order traded 3 before it was cancelled and its replacement traded 2,
// the sum is 5.
int32_t SumCtpLegTraded(const TCTPArbOrder& order)
{
    int32_t traded = 0;
    for (int32_t i = 0; i < order.YCtpOrderCount; ++i)
        traded += order.YCtpOrders[i].VolumeTraded;
    return traded;
}

bool IsSpreadTrade(const TCTPArbOrder& order, const CThostFtdcTradeField& trade)
{
    for (int32_t i = 0; i < order.YCtpOrderCount; ++i) {
        const TArbCtpLegOrder& entry = order.YCtpOrders[i];
        // The test for an empty id keeps an entry without one from matching a trade whose id is
        // blank too.
        if (entry.OrderSysID[0] != '\0' && std::strcmp(entry.OrderSysID, trade.OrderSysID) == 0 &&
            std::strcmp(entry.ExchangeID, trade.ExchangeID) == 0)
            return true;
    }
    return false;
}

// Calls visit for each logged trade that belongs to one of the spread's recorded futures orders.
// When the store, the trade log or the spread is missing, visit is not called and the callers'
// sums stay zero.
template <typename Visit> void ForEachSpreadTrade(int32_t orderNo, Visit&& visit)
{
    TCtpArbStore* store = CtpArbData();
    const TCtpDataLink* data = CtpData();
    if (!store || !store->OrderList || !data || !data->TradeLogList)
        return;
    const TCTPArbOrder* order = store->OrderList->FindRecord(&orderNo);
    if (!order)
        return;
    for (int32_t i = 0; i < data->TradeLogList->Count(); ++i) {
        const CThostFtdcTradeField& trade = data->TradeLogList->At(i)->Trade;
        if (IsSpreadTrade(*order, trade))
            visit(trade);
    }
}

} // namespace

// A leg that was cancelled and sent again leaves several orders with one reference, so the list is
// walked from its end and the first match wins.
int32_t FindOwnLegOrder(const TCTPArbOrder& order, const char* code, bool workingOnly, TAccOrder* found)
{
    TAccOrderList* list = ClientAcc.AccOrderList.get();
    if (!list)
        return -1;
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
        const TAccOrder* o = list->At(i);
        int32_t no = 0;
        // The number is compared last because ParseSpreadRef fills it in; before that call it is
        // just zero.
        if (!SameLegCode(o->ProdCode, code, kCodeSize) || (workingOnly && !IsOrderDeletable(*o)) ||
            !ParseSpreadRef(o->Ref, &no) || no != order.OrderNo)
            continue;
        // Callers that only want to know whether such an order exists may pass null.
        if (found)
            *found = *o;
        return 0;
    }
    return -1;
}

// Asks for the leg's working order to be cancelled. The leg stays marked as sent until
// CtpArbOnOwnOrderUpdate sees the order removed.
void DeleteOwnLegOrder(TCTPArbOrder& order, const char* code)
{
    TCtpArbStore* store = CtpArbData();
    TAccOrder found;
    if (!store || FindOwnLegOrder(order, code, true, &found) != 0)
        return;
    // The flag is set only after the request was accepted, since the update handler takes it as
    // proof that the spread itself asked for the cancel.
    if (!store->Market.addReq || store->Market.addReq(kReqDeleteOrder, ClientAcc.AccNo, found, 0) != 0)
        return;
    if (IsLegX(order, found.ProdCode))
        order.XDeleteSent = 1;
    if (IsLegY(order, found.ProdCode))
        order.YDeleteSent = 1;
}

// Moves the working order to the current market price in place, without cancelling it. The change
// state then runs from 1 (requested here) to 2 (reply says changing) and back to 0 (reply says
// working again).
void RepriceOwnLegOrder(TCTPArbOrder& order, const char* code)
{
    TCtpArbStore* store = CtpArbData();
    TAccOrder found;
    if (!store || FindOwnLegOrder(order, code, true, &found) != 0)
        return;
    const bool legX = IsLegX(order, found.ProdCode);
    const bool legY = !legX && IsLegY(order, found.ProdCode);
    const TProduct* product = FindProduct(found.ProdCode);
    if (!product || (!legX && !legY))
        return;
    // The pair's offset is a decimal, while own prices are integers scaled by the product's
    // decimals, so it is converted before the two are added.
    const int32_t offset = PriceToInt(legX ? order.Pair.XOffset : order.Pair.YOffset, product->Decimals);
    // A buy goes to the best ask plus the offset and a sell to the best bid minus it, so a
    // positive offset reaches further into the market. With a best ask of 20120 and an offset of 5
    // in integer prices, a buy is moved to 20125.
    const int32_t price =
        found.BuySell == 'B' ? GetBestAsk(*product) + offset : GetBestBid(*product) - offset;
    // An order already at the wanted price is left alone, so no needless change request goes out.
    if (price == found.Price)
        return;
    // Old price minus new, taken before the price is overwritten: 20100 moved to 20125 gives -25.
    const int32_t priceDiff = found.Price - price;
    found.Price = price;
    // When the request cannot be made or is refused, the change state stays as it was and a later
    // call can try again.
    if (!store->Market.changeReq ||
        store->Market.changeReq(kReqChangeOrder, ClientAcc.AccNo, found, priceDiff) != 0)
        return;
    (legX ? order.XChangeState : order.YChangeState) = 1;
    MarkArbOrderUpdated(order);
}

// Builds a limit order and hands it to the market callback, returning the callback's result, or -1
// without a store, product or callback. base is an integer price, while offset is a decimal. The
// spread is known here by number only, so the caller has to record the leg as sent.
int32_t SendOwnLegOrder(int32_t orderNo, const char* code, int32_t base, double offset, int32_t qty,
                        char side, bool tPlus1, const char* account)
{
    TCtpArbStore* store = CtpArbData();
    const TProduct* product = FindProduct(code);
    if (!store || !product)
        return -1;
    TAccOrder o{};
    qm::CopyCode(o.ProdCode, code);
    o.BuySell = side;
    o.DecInPrice = product->Decimals;
    const int32_t move = PriceToInt(offset, product->Decimals);
    // With a base of 20000 and a move of 5, a buy goes in at 20005 and a sell at 19995.
    o.Price = side == 'B' ? base + move : base - move;
    o.Qty = qty;
    // Replies, trades and updates find their way back to the spread through this reference alone.
    WriteArbRef(o.Ref, orderNo);
    o.OrderType = kOrderTypeLimit;
    o.ValidType = 0;
    if (tPlus1)
        o.Flags |= kOrderFlagTPlus1;
    char accountNo[16] = {};
    std::strncpy(accountNo, account, sizeof accountNo);
    return store->Market.addReq ? store->Market.addReq(kReqAddOrder, accountNo, o, 0) : -1;
}

int32_t FindCtpLegOrder(const TCTPArbOrder& order, CThostFtdcOrderField* found)
{
    const TCtpDataLink* data = CtpData();
    if (!data || !data->AccOrderList)
        return -1;
    for (int32_t i = data->AccOrderList->Count() - 1; i >= 0; --i) {
        const TCtpAccOrder* o = data->AccOrderList->At(i);
        // RequestID is the spread number put there by SendCtpLegOrder. The Y code is checked as
        // well, so an order on another instrument with an equal request number is passed over.
        if (o->Order.RequestID != order.OrderNo ||
            !SameLegCode(o->Code, order.Pair.YProdCode, kArbCodeSize) ||
            (o->Order.OrderStatus != '1' && o->Order.OrderStatus != '3'))
            continue;
        if (found)
            *found = o->Order;
        return 0;
    }
    return -1;
}

// Cancels the working futures order; a price move is handled by cancelling and sending again, not
// by changing the order. Returns -1 when no order is working, and 0 both after a cancel and when
// the order was left in place.
int32_t DeleteCtpLegOrder(TCTPArbOrder& order, bool onlyWhenMoved)
{
    CThostFtdcOrderField working;
    const int32_t result = FindCtpLegOrder(order, &working);
    if (result != 0)
        return result;
    if (onlyWhenMoved) {
        // The same pricing rule as for a new order: with an ask of 3500 and an offset of 2 a buy
        // should stand at 3502, and an order already there keeps its place in the queue.
        const double wanted = working.Direction == '0'
                                  ? CtpAskPriceOf(working.InstrumentID) + order.Pair.YOffset
                                  : CtpBidPriceOf(working.InstrumentID) - order.Pair.YOffset;
        if (wanted == working.LimitPrice)
            return 0;
    }
    // The action names the order by exchange, instrument and exchange order id, so these are
    // copied from the found record; fields not set stay zero.
    CThostFtdcInputOrderActionField action{};
    std::memcpy(action.BrokerID, working.BrokerID, sizeof action.BrokerID);
    std::memcpy(action.InvestorID, working.InvestorID, sizeof action.InvestorID);
    std::memcpy(action.InstrumentID, working.InstrumentID, sizeof action.InstrumentID);
    std::memcpy(action.ExchangeID, working.ExchangeID, sizeof action.ExchangeID);
    std::memcpy(action.OrderSysID, working.OrderSysID, sizeof action.OrderSysID);
    action.RequestID = working.RequestID;
    // In the CTP API this flag asks for the order to be deleted.
    action.ActionFlag = '0';
    (void)CtpSendOrderAction(action);
    WriteLog("Arb Del Ctp Order: %s", working.InstrumentID);
    order.YDeleteSent = 1;
    return 0;
}

// Sends the futures leg as a limit order. Unlike the own leg, prices are plain decimals here and
// need no scaling.
int32_t SendCtpLegOrder(int32_t orderNo, const char* code, double base, double offset, int32_t volume,
                        char direction, char openClose)
{
    CThostFtdcInputOrderField input{};
    std::snprintf(input.InstrumentID, sizeof input.InstrumentID, "%s", CtpInstrumentIdOf(code).c_str());
    input.Direction = direction;
    input.LimitPrice = direction == '0' ? base + offset : base - offset;
    input.VolumeTotalOriginal = volume;
    // The link back to the spread: CtpArbOnCtpOrder and FindCtpLegOrder both look the order up by
    // this number.
    input.RequestID = orderNo;
    (void)CtpSendOrderInsert(input, openClose);
    return 0;
}

// A result outside this list, zero included, gives false; the reply handler asks only about
// nonzero results and marks the leg with an error for those.
bool IsHarmlessArbResult(int32_t result)
{
    switch (result) {
    case -90009028:
    case -90009022:
    case -90009021:
    case -15270033:
    case -15270026:
    case -15230000:
    case -1:
        return true;
    default:
        return false;
    }
}

// Copies an own order reply to its leg. A deleted order also leaves its unfilled quantity in the
// leg's resend quantity: if 10 were ordered and 6 are reported as remaining, 6 is kept. The
// caller's pop-up is suppressed by setting suppress; it is otherwise left untouched, so the caller
// must initialise it.
void CtpArbOnOwnOrderReply(const TAccOrder& order, int32_t result, bool* suppress, int32_t remaining)
{
    int32_t no = 0;
    TCtpArbStore* store = CtpArbData();
    if (!HasCurrentAccount() || !store || !store->OrderList || !ParseSpreadRef(order.Ref, &no))
        return;
    // For a spread that already has a trade log entry the reply changes no progress; just the
    // pop-up is held back.
    if (FindArbTradeLog(no)) {
        *suppress = true;
        return;
    }
    TCTPArbOrder* spread = store->OrderList->FindRecord(&no);
    if (!spread)
        return;
    bool legX = false;
    if (!OwnLegOf(*spread, order.ProdCode, &legX))
        return;
    if (result != 0) {
        if (IsHarmlessArbResult(result))
            *suppress = true;
        else
            (legX ? spread->XError : spread->YError) = 1;
    }
    // The references pick the leg once, so the code below serves both. The status is taken over
    // even when the result was an error.
    int8_t& status = legX ? spread->XStatus : spread->YStatus;
    int32_t& changeState = legX ? spread->XChangeState : spread->YChangeState;
    status = static_cast<int8_t>(order.Status);
    if (order.Status == kOwnStatusWorking) {
        (legX ? spread->XAcceptTime : spread->YAcceptTime) = CtpElapsedMs();
        // Only a change already seen in progress is closed here. A working reply that arrives
        // while the state is still 1 leaves the request pending.
        if (changeState == 2)
            changeState = 0;
    } else if (order.Status == kOwnStatusDeleted) {
        (legX ? spread->XSendCtl : spread->YSendCtl) = 2;
        (legX ? spread->XResendQty : spread->YResendQty) = remaining;
        DebugPrint(legX ? "Arb Del Order X %.16s Count:%d, stat:%d, Ydel:%d"
                        : "Arb Del Order Y %.16s Count:%d, stat:%d, Ydel:%d",
                   order.ProdCode, order.Qty, order.Status, remaining);
    } else if (order.Status == kOwnStatusChanging) {
        changeState = 2;
    }
    MarkArbOrderUpdated(*spread);
}

// Adds one trade to its leg. Quantity and value grow together, so value divided by quantity is the
// average price: 2 at 20000 and 3 at 20010 give 100030 over 5, or 20006.
void CtpArbOnOwnTrade(const TTradeLogData& trade)
{
    TCTPArbOrder* spread = SpreadOfOwnRecord(trade.Order.Ref);
    if (!spread || (spread->State != kArbWorking && spread->State != kArbTriggered))
        return;
    bool legX = false;
    if (!OwnLegOf(*spread, trade.Order.ProdCode, &legX))
        return;
    // The price is widened first, so that a large price times quantity does not overflow 32 bits.
    const double value = static_cast<double>(trade.Order.Price) * trade.Order.Qty;
    int32_t& traded = legX ? spread->XTraded : spread->YTraded;
    traded += trade.Order.Qty;
    (legX ? spread->XTradedValue : spread->YTradedValue) += value;
    // The leg is done when the running total reaches the pair's quantity, however many orders it
    // took.
    if (traded == (legX ? spread->Pair.XQty : spread->Pair.YQty))
        (legX ? spread->XStatus : spread->YStatus) = kOrderStatusTraded;
    DebugPrint(legX ? "X Trade: %d, %d" : "Y Trade: %d, %d", trade.Order.Qty, traded);
    MarkArbOrderUpdated(*spread);
}

// Reopens a leg once its cancelled order has left the order list.
void CtpArbOnOwnOrderUpdate(const TAccOrder& order, uint8_t action)
{
    if (action != kActionDelete)
        return;
    TCTPArbOrder* spread = SpreadOfOwnRecord(order.Ref);
    if (!spread)
        return;
    bool legX = false;
    if (!OwnLegOf(*spread, order.ProdCode, &legX))
        return;
    uint8_t& sent = legX ? spread->XSent : spread->YSent;
    uint8_t& deleteSent = legX ? spread->XDeleteSent : spread->YDeleteSent;
    // Both flags are needed: an order that leaves the list without a cancel from the spread must
    // not make the leg look unsent, or it would be sent a second time.
    if (!sent || !deleteSent)
        return;
    // The order is gone: whatever it traded is counted by the trades, and
    // the rest goes out again with the next send.
    deleteSent = 0;
    sent = 0;
    // A leg with no trades goes back to its starting state; one with trades keeps its status and
    // value.
    if ((legX ? spread->XTraded : spread->YTraded) == 0) {
        (legX ? spread->XStatus : spread->YStatus) = 0;
        (legX ? spread->XTradedValue : spread->YTradedValue) = 0;
    }
    MarkArbOrderUpdated(*spread);
}

// Applies a futures order report to the Y leg. The report is ignored unless the spread exists, the
// instrument maps to its Y code and the leg is marked as sent.
void CtpArbOnCtpOrder(const CThostFtdcOrderField& record)
{
    TCtpArbStore* store = CtpArbData();
    if (!HasCurrentAccount() || !store || !store->OrderList)
        return;
    int32_t no = record.RequestID;
    TCTPArbOrder* spread = store->OrderList->FindRecord(&no);
    char code[kArbCodeSize] = {};
    if (!spread || CtpMappedCodeOf(record.InstrumentID, code) != 0 ||
        !SameLegCode(code, spread->Pair.YProdCode, kArbCodeSize) || !spread->YSent)
        return;
    if (record.OrderSubmitStatus == '9') {
        spread->YError = 1;
        spread->YSent = 0;
        MarkArbOrderUpdated(*spread);
        return;
    }
    // A report without an exchange order id cannot be told apart from another order's, so its
    // volume is not recorded.
    if (record.OrderSysID[0] != '\0')
        if (TArbCtpLegOrder* entry = CtpLegEntry(*spread, record))
            entry->VolumeTraded = record.VolumeTraded;
    // The status character itself is stored, so '3' becomes 51, whereas an own leg stores small
    // status numbers in the same field.
    spread->YStatus = static_cast<int8_t>(record.OrderStatus);
    // Recomputed from all entries instead of added to, since reports repeat cumulative volumes.
    spread->YTraded = SumCtpLegTraded(*spread);
    if (record.OrderStatus == '3')
        spread->YAcceptTime = CtpElapsedMs();
    if (record.OrderStatus == '5') {
        // What the cancelled order traded stays counted.
        spread->YSent = 0;
        spread->YDeleteSent = 0;
        spread->YStatus = 0;
    }
    MarkArbOrderUpdated(*spread);
}

// Without a position list both outputs are left as they were, so callers should set them
// beforehand.
double OwnLegPosition(const char* code, char (&currency)[4], int32_t* net)
{
    TAccPosList* positions = ClientAcc.AccPosList.get();
    if (!positions)
        return 0;
    TProduct product{};
    if (const TProduct* found = FindProduct(code))
        product = *found;
    // The key is a zero-filled buffer of full code size, so nothing undefined follows a short
    // code.
    char key[kCodeSize] = {};
    std::strncpy(key, code, sizeof key);
    const TAccPos* position = positions->FindRecord(key);
    if (!position) {
        if (HasCurrentAccount()) {
            std::memcpy(currency, product.Currency, sizeof currency);
            *net = 0;
        }
        return 0;
    }
    char side = 'B';
    int64_t qty = 0;
    int64_t amount = 0;
    (void)GetNetPosition(*position, &side, &qty, &amount);
    int32_t price = 0;
    int64_t profit = 0;
    (void)GetPosRecordPL(product, *position, side, qty, amount, &price, &profit);
    std::memcpy(currency, product.Currency, sizeof currency);
    *net = static_cast<int32_t>(qty);
    // The profit is an integer scaled by the product's decimals: 12500 with 2 decimals and a
    // contract size of 10 gives 125.00 times 10, or 1250.
    return static_cast<double>(profit) / std::pow(10.0, product.Decimals) * product.ContractSize;
}

double ArbLegPosition(const char* code, char (&currency)[4], int32_t* longQty, int32_t* net, int32_t source)
{
    // Deciding by code must come first, because the branches below know only the two definite
    // sources.
    if (source == kPriceSourceByCode)
        source = CtpPriceSourceOf(code);
    if (source == kPriceSourceOwn)
        return OwnLegPosition(code, currency, net);
    // Any other source gives 0 and leaves the outputs untouched.
    if (source != kPriceSourceCtp)
        return 0;
    // The literal with its terminator is exactly the 4 bytes copied.
    std::memcpy(currency, "CNY", sizeof currency);
    int32_t shortQty = 0;
    int32_t ydNet = 0;
    *longQty = *net = 0;
    (void)GetCtpPosQty(code, *longQty, shortQty, *net, ydNet);
    return CalcCtpPosPL(code, '0', '1');
}

// No contract multiplier is applied: 2 at 3500 and 1 at 3503 give 10503, which divided by the
// volume of 3 is the average price 3501.
double CtpArbTradedValue(int32_t orderNo)
{
    double value = 0;
    ForEachSpreadTrade(orderNo,
                       [&](const CThostFtdcTradeField& trade) { value += trade.Price * trade.Volume; });
    return value;
}

// Zero when nothing has traded, so test it before dividing the traded value by it.
int32_t CtpArbTradedVolume(int32_t orderNo)
{
    int32_t volume = 0;
    ForEachSpreadTrade(orderNo, [&](const CThostFtdcTradeField& trade) { volume += trade.Volume; });
    return volume;
}
