#include "strategy/Scriptercommonddata.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "strategy/Strategybacktest.h"
#include "strategy/Strategypos.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::unique_ptr<TStrategyList> StrategyList;
std::unique_ptr<TScriptOrderList> ScriptOrderList;
std::unique_ptr<TSlotOrderList> SlotOrderList;

namespace {

constexpr const char* kStrategyRefHead = "@VQOrd";
constexpr const char* kSlotRefHead = "@VQSOrd";

// Order statuses the engine tells apart.
constexpr uint8_t kStatusWorking = 1;
constexpr uint8_t kStatusInactive = 2;
constexpr uint8_t kStatusPartTraded = 8;
constexpr uint8_t kStatusTraded = 9;
constexpr uint8_t kStatusDeleted = 10;

// Order update kind: the order left the account's order list.
constexpr uint8_t kUpdateRemoved = 3;

// Reply codes that only keep the trade link's own message from showing.
constexpr int32_t kSuppressedCodes[] = {-90009028, -90009022, -90009021, -15270033, -15270026, -15230000, -1};

int32_t gLastStrategyNo = 0;

bool IsSuppressedCode(int32_t code)
{
    for (int32_t c : kSuppressedCodes)
        if (c == code)
            return true;
    return false;
}

bool AccountLoggedIn()
{
    return AccLoginStatus == AccStatus::Accessed && ClientAcc.AccOrderList != nullptr;
}

bool SameRef(const char (&a)[16], const char (&b)[16])
{
    return std::memcmp(a, b, sizeof a) == 0;
}

// The newest order with the reference that has not finished (traded in full
// or deleted); older finished orders of the same reference stay in the list.
const TAccOrder* FindLiveOrder(const char (&ref)[16])
{
    for (int32_t i = ClientAcc.AccOrderList->Count() - 1; i >= 0; --i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        if (SameRef(order.Ref, ref) && order.Status != kStatusTraded && order.Status != kStatusDeleted)
            return &order;
    }
    return nullptr;
}

const TAccOrder* FindOrderByNo(int32_t orderNo)
{
    return ClientAcc.AccOrderList->FindRecord(&orderNo);
}

int32_t DoneTradeQty(int32_t orderNo)
{
    int64_t qty = 0;
    if (TradeLogList)
        for (int32_t i = 0; i < TradeLogList->Count(); ++i)
            if (TradeLogList->At(i)->Order.OrderNo == orderNo)
                qty += TradeLogList->At(i)->Order.Qty;
    return static_cast<int32_t>(qty);
}

// The engine's order is done with once it has finished (or left the list)
// and every trade of it is in the done-trade list and the position record:
// only then may the next order be worked out from the position, or the
// same quantity would be bought twice.
template <typename Road> void SettleOrder(Road& road, const char* prodCode)
{
    if (!road.HasOrder || road.Busy || road.OrderNo == 0)
        return;
    if (const TAccOrder* order = FindOrderByNo(road.OrderNo)) {
        if (order->Status != kStatusTraded && order->Status != kStatusDeleted)
            return;
        road.TradedQty = order->TradedQty;
    }
    if (DoneTradeQty(road.OrderNo) < road.TradedQty || !IsPositionInSync(prodCode))
        return;
    road.HasOrder = 0;
    road.OrderNo = 0;
    road.TradedQty = 0;
}

// Follows the engine's order in the updates: learns its number when the add
// is pushed before its reply, and its traded quantity.
template <typename Road> void FollowOrderUpdate(Road& road, const TAccOrder& order, uint8_t kind)
{
    if (!road.HasOrder)
        return;
    if (road.OrderNo == 0 && kind != kUpdateRemoved && road.PendingReq == kReqAddOrder)
        road.OrderNo = order.OrderNo;
    if (road.OrderNo != order.OrderNo)
        return;
    road.TradedQty = order.TradedQty;
}

// Takes the reply its road waits for: true when it was awaited.
template <typename Road> bool TakeReply(Road& road, uint8_t action, const TAccOrder& order, int32_t code)
{
    if (!road.Busy || road.PendingReq != action)
        return false;
    road.Busy = 0;
    road.PendingReq = 0;
    if (code == 0 && action == kReqAddOrder)
        road.OrderNo = order.OrderNo;
    return true;
}

void LogFormatted(int32_t no, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogFormatted(int32_t no, const char* format, ...)
{
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    StrategyLog(no, text);
}

// The replies to a strategy's own orders go to its log and message window,
// not to a pop-up each: a strategy that re-prices its order would open one
// box per re-price.
void LogRequestSent(int32_t no, uint8_t requestType)
{
    LogFormatted(no, "%.100s%.100s!", RequestTypeText(requestType), GetLangText(txt::HasBeenSent));
}

double PriceAsDouble(int32_t price, int32_t decimals)
{
    return static_cast<double>(price) / static_cast<double>(Pow10(decimals));
}

// Queues a request for the current account: true when queued.
bool Queue(uint8_t requestType, TAccOrder& order, int32_t priceDiff = 0, int32_t qtyDiff = 0)
{
    return AddReq(requestType, ClientAcc.AccNo, order, priceDiff, qtyDiff, nullptr, 0) == 0;
}

TAccOrder NewOrder(const TProduct& product, char side, int32_t price, int32_t qty, const char (&ref)[16])
{
    TAccOrder order{};
    std::memcpy(order.ProdCode, product.ProductCode, sizeof order.ProdCode);
    order.DecInPrice = product.Decimals;
    order.BuySell = side;
    order.Price = price;
    order.Qty = qty;
    std::memcpy(order.Ref, ref, sizeof order.Ref);
    order.OrderType = kOrderTypeLimit;
    order.ValidType = 0;
    return order;
}

// Deletes every working order, newest first, whose reference `mine` accepts.
template <typename Mine> void DeleteWorkingOrders(int32_t no, Mine mine)
{
    if (!AccountLoggedIn())
        return;
    for (int32_t i = ClientAcc.AccOrderList->Count() - 1; i >= 0; --i) {
        TAccOrder order = *ClientAcc.AccOrderList->At(i);
        if (!IsWorkingOrder(order) || !mine(order))
            continue;
        if (Queue(kReqDeleteOrder, order))
            LogFormatted(no, "Strategy %d deleted all orders with the No. %d", no, no);
    }
}

void ComputeStrategyOrder(TScriptOrder& s)
{
    int32_t size = s.TradeSize > 0 ? s.TradeSize : s.PosLimit;
    if (s.MaxSize != 0 && size > s.MaxSize)
        size = s.MaxSize;
    else if (s.MinSize != 0 && size < s.MinSize)
        size = s.MinSize;
    int64_t net = 0;
    GetStrategyNetPosition(s.ProdCode, &net);
    int64_t q = 0;
    switch (s.Action) {
    case kActionOpenLong:
        s.Side = 'B';
        q = size - net;
        if (q < 0)
            s.Side = 'S';
        break;
    case kActionOpenShort:
        s.Side = 'S';
        q = size + net;
        if (q < 0)
            s.Side = 'B';
        break;
    case kActionCloseLong:
        s.Side = 'S';
        q = net >= 0 ? net : 0;
        break;
    case kActionCloseShort:
        s.Side = 'B';
        q = net <= 0 ? -net : 0;
        break;
    default:
        break;
    }
    s.OrderNeeded = q != 0;
    s.Qty = static_cast<int32_t>(q < 0 ? -q : q);
}

void PriceStrategyOrder(TScriptOrder& s)
{
    if (!s.OrderNeeded)
        return;
    const TProduct* product = FindProduct(s.ProdCode);
    // Without a last price (none yet, or an auction mark) there is nothing
    // to price the order from.
    const int32_t last = product != nullptr ? product->TradePrice[0] : 0;
    if (last == 0 || last == INT32_MAX || last == INT32_MIN || (s.Side != 'B' && s.Side != 'S')) {
        s.OrderNeeded = 0;
        return;
    }
    const int64_t offset = int64_t{s.TickOffset} * GetProductTick(*product);
    s.Price = static_cast<int32_t>(s.Side == 'B' ? last + offset : last - offset);
}

// Queues the new order of a strategy or a slot: the product it is in, or
// null when nothing was queued.
template <typename Road> const TProduct* SendNewOrder(Road& road, const char (&ref)[16])
{
    const TProduct* product = FindProduct(road.ProdCode);
    if (product == nullptr)
        return nullptr;
    TAccOrder order = NewOrder(*product, road.Side, road.Price, road.Qty, ref);
    if (!Queue(kReqAddOrder, order))
        return nullptr;
    road.Busy = 1;
    road.PendingReq = kReqAddOrder;
    road.HasOrder = 1;
    road.OrderNo = 0;
    road.TradedQty = 0;
    return product;
}

void SendStrategyOrder(TScriptOrder& s)
{
    char ref[16];
    MakeStrategyRef(ref, s.StrategyNo);
    const TProduct* product = SendNewOrder(s, ref);
    if (product == nullptr)
        return;
    LogFormatted(s.StrategyNo, "Strategy %d sent a order at %.*f@%d", s.StrategyNo, product->Decimals,
                 PriceAsDouble(s.Price, product->Decimals), s.Side == 'B' ? s.Qty : -s.Qty);
}

void CheckStrategyRiskLimits(TScriptOrder& s)
{
    double grossPL = 0, openPL = 0, avgPrice = 0;
    int32_t netQty = 0;
    GetPosProfitInfo(s.ProdCode, &grossPL, &openPL, &netQty, &avgPrice);
    if (!(grossPL > kScriptNoValueDouble) || !(openPL > kScriptNoValueDouble) ||
        !(avgPrice > kScriptNoValueDouble) || !(netQty > kScriptNoValue))
        return;
    const uint8_t close = netQty > 0   ? uint8_t{kActionCloseLong}
                          : netQty < 0 ? uint8_t{kActionCloseShort}
                                       : s.Action;
    if (s.PerTradeStopLoss != 0 || s.PerTradeStopProfit != 0) {
        if ((s.PerTradeStopLoss != 0 && openPL < 0 && -openPL >= s.PerTradeStopLoss) ||
            (s.PerTradeStopProfit != 0 && openPL > 0 && openPL >= s.PerTradeStopProfit))
            s.Action = close;
    }
    if (s.PerDayStopLoss != 0 || s.PerDayStopProfit != 0) {
        if ((s.PerDayStopLoss != 0 && grossPL < 0 && -grossPL >= s.PerDayStopLoss) ||
            (s.PerDayStopProfit != 0 && grossPL > 0 && grossPL >= s.PerDayStopProfit)) {
            if (netQty != 0) {
                s.Action = close;
            } else {
                s.Action = kActionNone;
                StopStrategyWindow(s.StrategyNo);
            }
        }
    }
}

void PollStrategy(int32_t no)
{
    TScriptOrder* record = FindScriptOrder(no);
    if (record == nullptr || !record->Running || record->Action == kActionStopped)
        return;
    SettleOrder(*record, record->ProdCode);
    CheckStrategyRiskLimits(*record);
    // A limit may have stopped the strategy through its window, which may
    // have removed the record.
    record = FindScriptOrder(no);
    if (record == nullptr || !record->Running || record->Action == kActionNone || record->Busy)
        return;
    TScriptOrder& s = *record;
    s.OrderNeeded = 0;
    ComputeStrategyOrder(s);
    PriceStrategyOrder(s);
    char ref[16];
    MakeStrategyRef(ref, s.StrategyNo);
    const TAccOrder* live = FindLiveOrder(ref);
    if (live != nullptr && s.HasOrder) {
        if (IsWorkingOrder(*live) &&
            (live->BuySell != s.Side || live->Qty != s.Qty || live->Price != s.Price)) {
            TAccOrder order = *live;
            if (Queue(kReqDeleteOrder, order)) {
                s.Busy = 1;
                s.PendingReq = kReqDeleteOrder;
                LogFormatted(s.StrategyNo, "Strategy %d deleted a order", s.StrategyNo);
            }
        }
    } else if (!s.HasOrder && s.OrderNeeded && !s.Busy) {
        SendStrategyOrder(s);
    }
    s.Action = kActionNone;
}

void FreeSlot(TProgramSlotOrder& slot)
{
    const int32_t number = slot.SlotNo;
    slot = {};
    slot.SlotNo = number;
    slot.Owner = -1;
}

void PollSlot(TProgramSlotOrder& slot)
{
    SettleOrder(slot, slot.ProdCode);
    if (slot.State != kSlotPlace && slot.State != kSlotDelete)
        return;
    const uint8_t state = slot.State;
    slot.State = kSlotIdle;
    if (slot.Busy)
        return;
    char ref[16];
    MakeSlotRef(ref, slot.SlotNo, slot.Owner);
    const TAccOrder* live = FindLiveOrder(ref);
    if (live == nullptr) {
        if (state != kSlotPlace || slot.HasOrder)
            return;
        const TProduct* product = SendNewOrder(slot, ref);
        if (product == nullptr)
            return;
        LogFormatted(slot.Owner, "Order %d sent a order at %.*f@%d", slot.SlotNo, product->Decimals,
                     PriceAsDouble(slot.Price, product->Decimals), slot.Side == 'B' ? slot.Qty : -slot.Qty);
        return;
    }
    if (!slot.HasOrder || !IsWorkingOrder(*live))
        return;
    TAccOrder order = *live;
    if (state == kSlotDelete) {
        if (Queue(kReqDeleteOrder, order)) {
            slot.Busy = 1;
            slot.PendingReq = kReqDeleteOrder;
            LogFormatted(slot.Owner, "Order %d deleted the order", slot.SlotNo);
        }
        return;
    }
    if (order.Price == slot.Price)
        return;
    order.Price = slot.Price;
    if (slot.ChangeQty)
        order.Qty = slot.Qty;
    if (Queue(kReqChangeOrder, order, live->Price - order.Price, live->Qty - order.Qty)) {
        slot.Busy = 1;
        slot.PendingReq = kReqChangeOrder;
        LogFormatted(slot.Owner, "Order %d changed a order at %.*f", slot.SlotNo, order.DecInPrice,
                     PriceAsDouble(order.Price, order.DecInPrice));
    }
}

// Sets a strategy's wish when it may trade on it now.
void SetAction(int32_t no, uint8_t action, int32_t ticks, int32_t qty)
{
    TScriptOrder* s = FindScriptOrder(no);
    if (s == nullptr)
        return;
    if (s->Backtesting) {
        BacktestAction(action, *s);
        return;
    }
    if (s->Action == kActionStopped || !IsPositionInSync(s->ProdCode))
        return;
    if (action == kActionCloseLong || action == kActionCloseShort) {
        int64_t net = 0;
        GetStrategyNetPosition(s->ProdCode, &net);
        if ((action == kActionCloseLong && net <= 0) || (action == kActionCloseShort && net >= 0))
            return;
    } else {
        s->TradeSize = qty > 0 ? qty : 0;
    }
    s->Action = action;
    s->TickOffset = ticks;
}

bool ParseNumber(const char* text, int32_t* value)
{
    if (*text == 0)
        return false;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (*end != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(number);
    return true;
}

// Splits a reference at '_': the head and up to two numbers.
bool SplitRef(const char (&ref)[16], const char* head, int32_t* numbers, int count)
{
    char text[17] = {};
    std::memcpy(text, ref, sizeof ref);
    char* rest = text;
    char* part = strsep(&rest, "_");
    if (part == nullptr || std::strcmp(part, head) != 0)
        return false;
    for (int i = 0; i < count; ++i) {
        part = strsep(&rest, "_");
        if (part == nullptr || !ParseNumber(part, &numbers[i]))
            return false;
    }
    return rest == nullptr;
}

} // namespace

void TStrategyHost::StopStrategy(int32_t no)
{
    StopStrategyOrders(no);
}

int ScripterCommonDataInit()
{
    StrategyList = std::make_unique<TStrategyList>(kStrategyListCapacity, 0);
    ScriptOrderList = std::make_unique<TScriptOrderList>(kStrategyListCapacity, 0);
    SlotOrderList = std::make_unique<TSlotOrderList>(kSlotCount, 0);
    for (int32_t number = 1; number <= kSlotCount; ++number) {
        TProgramSlotOrder slot{};
        slot.SlotNo = number;
        FreeSlot(slot);
        if (SlotOrderList->AddRecord(slot) != 0)
            return -1;
    }
    return 0;
}

void ScripterCommonDataFree()
{
    SlotOrderList.reset();
    ScriptOrderList.reset();
    StrategyList.reset();
}

void ScripterCommonDataPoll()
{
    if (ScriptOrderList)
        PollStrategyOrders();
    if (SlotOrderList)
        PollSlotOrders();
}

void AttachStrategyEngine(TTccLink& link)
{
    link.orderReplied.Connect(
        [](uint8_t action, const char*, const TAccOrder& order, int32_t code, const char* text,
           bool& handled) {
            OnStrategyOrderReply(action, order, code, text, handled);
            OnSlotOrderReply(action, order, code, text, handled);
        },
        TTccLink::kRankProgramOrders);
    link.orderUpdated.Connect(
        [](uint8_t action, const char*, const TAccOrder& order) {
            OnStrategyOrderDone(order, action);
            OnSlotOrderDone(order, action);
        },
        TTccLink::kRankProgramOrders);
}

int32_t NextStrategyNo()
{
    return ++gLastStrategyNo;
}

TScriptOrder MakeScriptOrder(int32_t no, const char* prodCode)
{
    TScriptOrder s{};
    s.StrategyNo = no;
    qm::CopyCode(s.ProdCode, prodCode);
    s.EndBar = -1;
    return s;
}

TScriptOrder* FindScriptOrder(int32_t no)
{
    return ScriptOrderList ? ScriptOrderList->FindRecord(&no) : nullptr;
}

TProgramSlotOrder* FindSlot(int32_t slotNo)
{
    return SlotOrderList ? SlotOrderList->FindRecord(&slotNo) : nullptr;
}

void MakeStrategyRef(char (&ref)[16], int32_t no)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.20s_%d", kStrategyRefHead, no);
    qm::CopyCode(ref, text);
}

void MakeSlotRef(char (&ref)[16], int32_t slotNo, int32_t no)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.20s_%d_%d", kSlotRefHead, slotNo, no);
    qm::CopyCode(ref, text);
}

bool ParseStrategyRef(const char (&ref)[16], int32_t* no)
{
    return SplitRef(ref, kStrategyRefHead, no, 1);
}

bool ParseSlotRef(const char (&ref)[16], int32_t* slotNo, int32_t* no)
{
    int32_t numbers[2] = {};
    if (!SplitRef(ref, kSlotRefHead, numbers, 2))
        return false;
    *slotNo = numbers[0];
    *no = numbers[1];
    return true;
}

bool IsWorkingOrder(const TAccOrder& order)
{
    return order.Status == kStatusWorking || order.Status == kStatusInactive ||
           order.Status == kStatusPartTraded;
}

void StrategyOpenLong(int32_t no, int32_t ticks, int32_t qty)
{
    SetAction(no, kActionOpenLong, ticks, qty);
}

void StrategyOpenShort(int32_t no, int32_t ticks, int32_t qty)
{
    SetAction(no, kActionOpenShort, ticks, qty);
}

void StrategyCloseLong(int32_t no, int32_t ticks)
{
    SetAction(no, kActionCloseLong, ticks, 0);
}

void StrategyCloseShort(int32_t no, int32_t ticks)
{
    SetAction(no, kActionCloseShort, ticks, 0);
}

bool StrategyIsReplaying(int32_t no)
{
    const TScriptOrder* s = FindScriptOrder(no);
    return s != nullptr && (s->Backtesting || s->Replaying);
}

void RequestReplayStop(int32_t no)
{
    TScriptOrder* s = FindScriptOrder(no);
    if (s != nullptr && (s->Backtesting || s->Replaying))
        s->ReplayStop = 1;
}

bool ReplayStopRequested(int32_t no)
{
    const TScriptOrder* s = FindScriptOrder(no);
    return s != nullptr && s->ReplayStop != 0;
}

void OnStrategyOrderReply(uint8_t action, const TAccOrder& order, int32_t returnCode, const char* text,
                          bool& suppress)
{
    int32_t no = 0;
    if (!ParseStrategyRef(order.Ref, &no))
        return;
    TScriptOrder* s = FindScriptOrder(no);
    const bool suppressed = IsSuppressedCode(returnCode);
    if (suppressed || s != nullptr)
        suppress = true;
    if (s == nullptr || !TakeReply(*s, action, order, returnCode))
        return;
    if (returnCode == 0) {
        LogRequestSent(no, action);
        return;
    }
    if (!suppressed)
        s->Action = kActionStopped;
    StrategyLog(no, text);
}

void OnStrategyOrderDone(const TAccOrder& order, uint8_t updateKind)
{
    int32_t no = 0;
    if (!ParseStrategyRef(order.Ref, &no))
        return;
    if (TScriptOrder* s = FindScriptOrder(no)) {
        FollowOrderUpdate(*s, order, updateKind);
        if (updateKind == kUpdateRemoved && s->OrderNo == order.OrderNo && AccountLoggedIn())
            SettleOrder(*s, s->ProdCode);
    }
}

void OnSlotOrderReply(uint8_t action, const TAccOrder& order, int32_t returnCode, const char* text,
                      bool& suppress)
{
    int32_t slotNo = 0, no = 0;
    if (!ParseSlotRef(order.Ref, &slotNo, &no))
        return;
    TProgramSlotOrder* slot = FindSlot(slotNo);
    const bool suppressed = IsSuppressedCode(returnCode);
    const bool own = slot != nullptr && slot->Owner == no;
    if (suppressed || own)
        suppress = true;
    if (!own || !TakeReply(*slot, action, order, returnCode))
        return;
    if (returnCode == 0) {
        LogRequestSent(no, action);
        return;
    }
    if (!suppressed)
        slot->State = kSlotStopped;
    LogFormatted(no, "err_code:%d,%.100s", returnCode, text);
}

void OnSlotOrderDone(const TAccOrder& order, uint8_t updateKind)
{
    int32_t slotNo = 0, no = 0;
    if (!ParseSlotRef(order.Ref, &slotNo, &no))
        return;
    TProgramSlotOrder* slot = FindSlot(slotNo);
    if (slot == nullptr || slot->Owner != no)
        return;
    FollowOrderUpdate(*slot, order, updateKind);
    if (updateKind == kUpdateRemoved && slot->OrderNo == order.OrderNo && AccountLoggedIn())
        SettleOrder(*slot, slot->ProdCode);
}

int32_t PlaceSlotOrder(int32_t no, int32_t slotNo, const char* prodCode, char side, double price, int32_t qty,
                       bool changeQty)
{
    if (!AccountLoggedIn() || StrategyIsReplaying(no))
        return kScriptNoValue;
    TProgramSlotOrder* slot = FindSlot(slotNo);
    if (slot == nullptr || (slot->Owner != -1 && slot->Owner != no))
        return kScriptNoValue;
    if (qty < 0) {
        StrategyLog(no, "Quantity is less than 0");
        return kScriptNoValue;
    }
    const TProduct* product = FindProduct(prodCode);
    if (product == nullptr || (side != 'B' && side != 'S'))
        return kScriptNoValue;
    slot->Owner = no;
    if (slot->Busy || slot->State == kSlotStopped)
        return 0;
    if (qty == 0) {
        slot->State = kSlotDelete;
        return 0;
    }
    std::memcpy(slot->ProdCode, product->ProductCode, sizeof slot->ProdCode);
    slot->Side = side;
    slot->Price = PriceToInt(price, product->Decimals);
    slot->Qty = qty;
    slot->ChangeQty = changeQty;
    slot->State = kSlotPlace;
    return 0;
}

void ResetAllSlots()
{
    if (!SlotOrderList)
        return;
    for (int32_t i = 0; i < SlotOrderList->Count(); ++i)
        FreeSlot(*SlotOrderList->At(i));
}

void ReleaseStrategySlots(int32_t no)
{
    if (!SlotOrderList)
        return;
    for (int32_t i = 0; i < SlotOrderList->Count(); ++i) {
        TProgramSlotOrder& slot = *SlotOrderList->At(i);
        if (slot.Owner == no)
            FreeSlot(slot);
    }
}

void ArmStrategyRecord(int32_t no)
{
    StopStrategyOrders(no);
    TScriptOrder* s = FindScriptOrder(no);
    if (s == nullptr)
        return;
    s->Busy = 0;
    s->PendingReq = 0;
    s->HasOrder = 0;
    s->OrderNo = 0;
    s->TradedQty = 0;
    // An order of an earlier run still in the market (its delete is on its
    // way) holds the next order back until it has finished.
    char ref[16];
    MakeStrategyRef(ref, no);
    if (AccountLoggedIn())
        if (const TAccOrder* live = FindLiveOrder(ref)) {
            s->HasOrder = 1;
            s->OrderNo = live->OrderNo;
            s->TradedQty = live->TradedQty;
        }
    s->Running = 1;
}

void StopStrategyOrders(int32_t no)
{
    DeleteStrategyOrders(no);
    DeleteStrategySlotOrders(no);
    ReleaseStrategySlots(no);
    if (TScriptOrder* s = FindScriptOrder(no)) {
        s->Running = 0;
        s->Action = kActionNone;
    }
}

void RemoveStrategyRecord(int32_t no)
{
    StopStrategyOrders(no);
    if (ScriptOrderList)
        ScriptOrderList->DeleteByKey(&no);
}

void DeleteStrategyOrders(int32_t no)
{
    char ref[16];
    MakeStrategyRef(ref, no);
    DeleteWorkingOrders(no, [&ref](const TAccOrder& order) { return SameRef(order.Ref, ref); });
}

void DeleteStrategySlotOrders(int32_t no)
{
    DeleteWorkingOrders(no, [no](const TAccOrder& order) {
        int32_t slotNo = 0, owner = 0;
        return ParseSlotRef(order.Ref, &slotNo, &owner) && owner == no;
    });
}

void StrategyLog(int32_t no, const char* text)
{
    if (text == nullptr || *text == 0 || !StrategyList)
        return;
    TStrategyNode* node = StrategyList->FindRecord(&no);
    if (node == nullptr)
        return;
    std::snprintf(node->LastMsg, sizeof node->LastMsg, "%.99s", text);
    StrategyList->MarkUpdatedByKey(&no);
    if (no >= 0)
        StrategyHost->WriteLog(no, node->LastMsg);
}

void ClearChartBinding(int32_t no)
{
    if (!StrategyList)
        return;
    if (TStrategyNode* node = StrategyList->FindRecord(&no)) {
        node->ChartExists = 0;
        StrategyList->MarkUpdatedByKey(&no);
    }
}

void StopStrategyWindow(int32_t no)
{
    if (no < 0)
        return;
    StrategyHost->StopStrategy(no);
}

void PollStrategyOrders()
{
    if (!AccountLoggedIn() || !ScriptOrderList)
        return;
    // By number: a record may be removed while the list is walked.
    for (int32_t i = 0; i < ScriptOrderList->Count(); ++i) {
        PollStrategy(ScriptOrderList->At(i)->StrategyNo);
    }
}

void PollSlotOrders()
{
    if (!AccountLoggedIn() || !SlotOrderList)
        return;
    for (int32_t i = 0; i < SlotOrderList->Count(); ++i)
        PollSlot(*SlotOrderList->At(i));
}
