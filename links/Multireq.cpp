/*
 * Queues order requests for the trade link and sends them in order, front first. AddReq and
 * AddReqForAccountOrders check a request, split or spread it where needed and put the result in
 * MRList. PollMRList takes the front request, asks for approval if its order needs it, sends it
 * and removes it, or leaves it there when the send fails. gLink keeps the link and the state that
 * lasts between polls. Trade actions, approval actions and quote requests bypass the queue and go
 * straight to the link.
 */
#include "links/Multireq.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Loopwake.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Linklog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"

std::unique_ptr<TMRList> MRList;

namespace {

constexpr uint8_t kReqActivateAll = 21;
constexpr uint8_t kProductTypeStockOption = 5;
constexpr char kSplitPrefix[] = "@SO";
constexpr int64_t kQuoteRepeatSeconds = 5;

// The latest quote request, kept to refuse a quick repeat. Only one is remembered, so a request
// that differs replaces it.
struct TLastQuote {
    char product[16] = {};
    int32_t qty = 0;
    int8_t side = 0;
    int64_t time = 0;
    bool sent = false;
};

// The trade link the requests go out on, and what sending on it keeps from
// one request to the next.
struct TOrderLink {
    TTccLink* link = nullptr;
    int splitCounter = 0;
    // Starts at 1 because 0 in a request means that it has no number yet.
    int32_t nextRequestNo = 1;
    // The log line of the queue's size is written when the size changes, not
    // on every tick of a queue that waits for the link.
    int32_t loggedCount = -1;
    // The approval reason given for the request at the front of the queue;
    // it travels with that request however many ticks its send takes.
    std::string frontReason;
    TLastQuote lastQuote;
} gLink;

bool IsAdd(uint8_t type)
{
    return type == kReqAddOrder || type == kReqAddInactive;
}

bool ChecksOpenClose(uint8_t type)
{
    return IsAdd(type) || type == kReqChangeOrder || type == kReqActivateAll;
}

// Looks at no more than 16 characters, so a full code field without a terminator is read within
// its bounds.
bool SameCode(const char* a, const char* b)
{
    return std::strncmp(a, b, 16) == 0;
}

void PadAccount(char (&field)[16], const char* account)
{
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, account, strnlen(account, sizeof(field)));
}

// Queues an oversized add as parts that share one Ref, once the user agrees. Each part takes the
// limit until less is left: 250 with a limit of 100 becomes 100, 100 and 50. The limit must be
// above zero, or the loop would not advance; AddReq checks that. Returns -1 if the user declines,
// else the first non-zero queue result or 0.
int SplitAndQueue(uint8_t type, const char* account, const TAccOrder& order, int32_t limit, int32_t priceDiff,
                  int32_t qtyDiff, const char* note, int32_t requestNo)
{
    char question[300];
    std::snprintf(question, sizeof(question), "%.100s%d%.100s", GetLangText(txt::QtyOver), limit,
                  GetLangText(txt::SplitOrderLotsContinue));
    if (!OrderQueueQuestions->AskYesNo(question, GetLangText(txt::AddOrder)))
        return -1;
    TAccOrder part = order;
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char reference[64];
    // Counter 3 at 09:05:07 gives @SO3090507. The counter keeps splits made in the same second
    // apart and wraps after 9 to stay one digit.
    std::snprintf(reference, sizeof(reference), "%.50s%d%02d%02d%02d", kSplitPrefix, gLink.splitCounter,
                  local.tm_hour, local.tm_min, local.tm_sec);
    if (++gLink.splitCounter > 9)
        gLink.splitCounter = 0;
    std::memset(part.Ref, 0, sizeof(part.Ref));
    std::memcpy(part.Ref, reference, strnlen(reference, sizeof(part.Ref)));
    for (int32_t remaining = order.Qty; remaining > 0;) {
        part.Qty = remaining < limit ? remaining : limit;
        const int result = QueueOrderReq(type, account, part, priceDiff, qtyDiff, note, requestNo);
        if (result != 0)
            return result;
        remaining -= part.Qty;
    }
    return 0;
}

// Asks about the approval of the front request once: its order then reads
// "wait approval" in the queue, and the reason is kept for its send.
// False when the user declined.
bool AskApproval(TOrderReqData& front)
{
    TAccOrder& order = front.Order;
    if (order.Status != kOrderStatusNeedApproval && (order.Flags & kOrderFlagNeedsApproval) == 0)
        return true;
    if (order.Flags & kOrderFlagNeedsApproval) {
        order.Flags |= kOrderFlagWaitingApproval;
        order.Flags &= ~kOrderFlagNeedsApproval;
    }
    order.Status = kOrderStatusWaitApproval;
    // The caller holds a copy, so the new status is written back to the queue. On a later poll the
    // request then passes the test at the top without a second question, and the reason kept for
    // it is still there.
    MRList->Replace(0, front);
    gLink.frontReason.clear();
    const bool agreed = OrderApprovalQuestion->Confirm(front.RequestType, front.Account, order, front.Note);
    if (!agreed)
        return false;
    if (!HasRight(Right::ApprovalReason))
        return true;
    char reason[1000] = {};
    if (!OrderQueueQuestions->AskReason(reason))
        return false;
    reason[sizeof(reason) - 1] = '\0';
    gLink.frontReason = reason;
    return true;
}

// The reason belongs to the request removed, so it goes too. Storing the new count keeps
// PollMRList from logging the same size again.
void DeleteFront()
{
    MRList->Delete(0);
    gLink.frontReason.clear();
    LinkLog("MRList AfterDel  Count: %d", MRList->Count());
    LinkDebug("Poll, MRList Del:%d", MRList->Count());
    gLink.loggedCount = MRList->Count();
}

} // namespace

// Without a link, sends return -1 and queued requests wait in the queue.
void SetOrderLink(TTccLink* link)
{
    gLink.link = link;
}

int InitMultiReq()
{
    MRList = std::make_unique<TMRList>(10, 1);
    return 0;
}

void FreeMultiReq()
{
    MRList.reset();
    gLink.frontReason.clear();
}

void ClearMRList()
{
    if (MRList)
        MRList->ClearList();
    gLink.frontReason.clear();
    // Matches no real count, so the next poll that finds requests logs the size.
    gLink.loggedCount = -1;
}

bool HasPendingRequests()
{
    return MRList && MRList->Count() > 0;
}

int32_t GetMRListCount()
{
    return MRList ? MRList->Count() : 0;
}

namespace {

// Zeroing the record gives the fields a caller leaves out a defined value: an empty note, trade
// number 0, and request number 0, which PollMRList replaces with a fresh one.
TOrderReqData NewRequest(uint8_t requestType, const char* account, const TAccOrder& order)
{
    TOrderReqData request;
    std::memset(&request, 0, sizeof(request));
    request.Order = order;
    PadAccount(request.Account, account);
    request.RequestType = requestType;
    return request;
}

// Queues a request and wakes the loop, whose request step sends it at once.
int Enqueue(const TOrderReqData& request)
{
    const int result = MRList->AddRecord(request);
    qm::WakeMainLoop();
    return result;
}

} // namespace

// Queues a request as it stands, without the checks and the split of AddReq. A note is cut at 199
// characters. Returns -1 when there is no queue.
int QueueOrderReq(uint8_t requestType, const char* account, const TAccOrder& order, int32_t priceDiff,
                  int32_t qtyDiff, const char* note, int32_t requestNo)
{
    if (!MRList)
        return -1;
    TOrderReqData request = NewRequest(requestType, account, order);
    if (note)
        std::snprintf(request.Note, sizeof(request.Note), "%.199s", note);
    request.PriceDiff = priceDiff;
    request.QtyDiff = qtyDiff;
    request.RequestNo = requestNo;
    return Enqueue(request);
}

int QueueOrderReqNoText(uint8_t requestType, const char* account, const TAccOrder& order, int64_t tradeNo)
{
    if (!MRList)
        return -1;
    TOrderReqData request = NewRequest(requestType, account, order);
    request.TradeNo = tradeNo;
    return Enqueue(request);
}

bool MayQueueOrderRequests()
{
    return AccLoginStatus == AccStatus::Accessed ||
           (HasRight(Right::AnyAccountOrders) && HasRight(Right::Administrator));
}

// Checks an order, splits an oversized add and queues the result. It works on the caller's order:
// the check may set OpenClose, and an add gets OrderNo 0.
int AddReq(uint8_t requestType, const char* account, TAccOrder& order, int32_t priceDiff, int32_t qtyDiff,
           const char* note, int32_t requestNo)
{
    const bool anyAccount = HasRight(Right::AnyAccountOrders);
    if (!MayQueueOrderRequests())
        return -1;
    if (IsAdd(requestType) || requestType == kReqChangeOrder) {
        // The check reads the orders and positions in ClientAcc, whatever account is named here,
        // so it is skipped for users who order for any account.
        if (!anyAccount && CheckAutoOpenClose(requestType, order) != 0)
            return -1;
        if (IsAdd(requestType))
            order.OrderNo = 0;
    }
    if (IsAdd(requestType)) {
        if (!PriceList)
            return -1;
        if (const TProduct* product = FindProduct(order.ProdCode)) {
            // Multiplied in 64 bits so that it cannot overflow. A lot size of 10 and 5 lots give
            // 50, so an add of 120 is queued as 50, 50 and 20. A limit of 0 or less, or one too
            // large for int32_t, means no split.
            const int64_t limit = static_cast<int64_t>(product->LotSize) * MachineOptions.SplitOrderMaxLots;
            if (product->GatewayType == MachineOptions.SplitOrderGatewayType && order.Qty > limit &&
                limit > 0 && limit <= INT32_MAX)
                return SplitAndQueue(requestType, account, order, static_cast<int32_t>(limit), priceDiff,
                                     qtyDiff, note, requestNo);
        }
    }
    return QueueOrderReq(requestType, account, order, priceDiff, qtyDiff, note, requestNo);
}

// Queues a request for one order or, with allParts, for each stored order that has the same Ref. A
// plain add goes out as it is even with allParts.
int AddReqForAccountOrders(uint8_t requestType, const char* account, TAccOrder& order, int32_t priceDiff,
                           int32_t qtyDiff, bool allParts)
{
    if (ChecksOpenClose(requestType) && IsCurrentAccount(account)) {
        if (CheckAutoOpenClose(requestType, order) != 0)
            return -1;
        if (IsAdd(requestType))
            order.OrderNo = 0;
    }
    if (!allParts || requestType == kReqAddOrder)
        return QueueOrderReq(requestType, account, order, priceDiff, qtyDiff, nullptr, 0);
    if (!ClientAcc.AccOrderList)
        return -1;
    // A change takes the reduction from the last stored part backwards. With parts of 100, 100 and
    // 50 and a reduction of 70, the 50 is deleted, the next part drops by 20 to 80, and nothing is
    // left to take from the first.
    int32_t reduction = qtyDiff;
    for (int32_t i = ClientAcc.AccOrderList->Count() - 1; i >= 0; --i) {
        const TAccOrder& stored = *ClientAcc.AccOrderList->At(i);
        if (std::memcmp(stored.Ref, order.Ref, sizeof(order.Ref)) != 0)
            continue;
        TAccOrder part = stored;
        part.Price = order.Price;
        part.ValidType = order.ValidType;
        part.SpecTime = order.SpecTime;
        part.OrderType = order.OrderType;
        uint8_t partType = requestType;
        int32_t partDiff = qtyDiff;
        if (requestType == kReqChangeOrder) {
            if (reduction < part.Qty) {
                part.Qty -= reduction;
                partDiff = reduction;
                reduction = 0;
                // Nothing was taken from this part and its other terms are the same, so there is
                // no change to send.
                if (std::memcmp(&part, &stored, sizeof(part)) == 0)
                    continue;
            } else {
                // A reduction equal to the part's quantity also lands here, since a change would
                // leave the part at 0.
                partType = kReqDeleteOrder;
                partDiff = 0;
                reduction -= part.Qty;
            }
        }
        QueueOrderReq(partType, account, part, priceDiff, partDiff, nullptr, 0);
    }
    return 0;
}

int32_t SendOrderReq(int32_t requestNo, uint8_t requestType, const char* account, const TAccOrder& order,
                     int64_t tradeNo, int32_t priceDiff, int32_t qtyDiff, const char* text)
{
    if (requestNo == 0)
        requestNo = gLink.nextRequestNo++;
    if (!gLink.link)
        return -1;
    const int32_t result = gLink.link->SendOrderRequest(requestNo, account, requestType, order, tradeNo,
                                                        priceDiff, qtyDiff, text);
    // Only a request that left is a sent order; a failed send is retried
    // and must not leave a pending entry behind each time.
    if (result == 0 && IsCurrentAccount(account))
        RecordSentOrder(requestNo, requestType, order);
    return result;
}

// Sends until the queue is empty or a send fails. A failed request stays at the front, so later
// ones do not overtake it and the next poll tries it again. A declined one is removed and the loop
// goes on.
void PollMRList()
{
    if (!MRList)
        return;
    // A request's lines go out in one write.
    LogBurst burst;
    while (MRList->Count() > 0) {
        if (MRList->Count() != gLink.loggedCount) {
            gLink.loggedCount = MRList->Count();
            LinkDebug("Poll, MRList:%d", gLink.loggedCount);
            LinkLog("MRList Count: %d", gLink.loggedCount);
        }
        TOrderReqData front = *MRList->At(0);
        if (!AskApproval(front)) {
            DeleteFront();
            continue;
        }
        // The number is given once, so every attempt carries the same one.
        if (front.RequestNo == 0) {
            front.RequestNo = gLink.nextRequestNo++;
            MRList->Replace(0, front);
        }
        if (SendOrderReq(front.RequestNo, front.RequestType, front.Account, front.Order, front.TradeNo,
                         front.PriceDiff, front.QtyDiff, gLink.frontReason.c_str()) != 0)
            return;
        DeleteFront();
    }
}

bool IsSplitOrderRef(const TAccOrder& order)
{
    return std::strncmp(order.Ref, kSplitPrefix, sizeof(kSplitPrefix) - 1) == 0;
}

// Sets the answer to 1 only if the order is part of a split and the user agrees to apply the
// request to the rest. The return value is 0 either way.
int ConfirmSplitOrderRequest(uint8_t requestType, const TAccOrder& order, int* answer)
{
    *answer = 0;
    if (!IsSplitOrderRef(order))
        return 0;
    char question[220];
    std::snprintf(question, sizeof(question), "%.100s%.100s", RequestTypeText(requestType),
                  GetLangText(txt::ApplyToRestOfSplit));
    *answer = OrderQueueQuestions->AskYesNo(question, RequestTypeText(requestType)) ? 1 : 0;
    return 0;
}

// Totals the stored orders with the same Ref; an order outside a split counts alone. Parts of 100
// at 50 and 50 at 52 give quantity 150, value 7600 and count 2. Without an order list the outputs
// are left as they were.
void SumSplitOrderQty(const TAccOrder& order, int64_t* qty, int64_t* value, int32_t* count)
{
    if (!ClientAcc.AccOrderList)
        return;
    if (!IsSplitOrderRef(order)) {
        *qty = order.Qty;
        *value = static_cast<int64_t>(order.Price) * order.Qty;
        *count = 1;
        return;
    }
    *qty = 0;
    *value = 0;
    *count = 0;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& part = *ClientAcc.AccOrderList->At(i);
        if (std::memcmp(part.Ref, order.Ref, sizeof(order.Ref)) != 0)
            continue;
        *qty += part.Qty;
        *value += static_cast<int64_t>(part.Price) * part.Qty;
        ++*count;
    }
}

// Decides whether a stock option order opens ('O') or closes ('C') and writes that into the order.
// Returns 0 if the order may go on, which includes orders the check does not cover, and -1 if it
// is refused or a list is missing.
int CheckAutoOpenClose(uint8_t requestType, TAccOrder& order)
{
    if (!MachineOptions.ClientAutoOpenClose || HasRight(Right::NoOpenCloseCheck) ||
        !ChecksOpenClose(requestType))
        return 0;
    if (!ClientAcc.AccPosList || !ClientAcc.AccOrderList || !PriceList)
        return -1;
    if (!FindProduct(order.ProdCode) || GetProductType(order.ProdCode) != kProductTypeStockOption)
        return 0;
    const bool skipSame = requestType == kReqAddOrder || requestType == kReqChangeOrder;
    int64_t sameSide = 0;
    int64_t otherSide = 0;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& other = *ClientAcc.AccOrderList->At(i);
        // On a change, the stored version of the same order is left out, so its old quantity does
        // not count against the new one.
        if (!SameCode(other.ProdCode, order.ProdCode) || (skipSame && other.OrderNo == order.OrderNo))
            continue;
        (other.BuySell == order.BuySell ? sameSide : otherSide) += other.Qty;
    }
    char netSide = 'B';
    int64_t netQty = 0;
    if (const TAccPos* position = ClientAcc.AccPosList->FindRecord(order.ProdCode)) {
        int64_t amount = 0;
        GetNetPosition(*position, &netSide, &netQty, &amount);
    }
    // With no net position the order can only open, and it is refused while stored orders stand on
    // the other side.
    if (netQty == 0) {
        if (otherSide == 0) {
            order.OpenClose = 'O';
            return 0;
        }
        QueuePopupMsg(GetLangText(txt::BuySellOpenOrdersPlaced), GetLangText(txt::OpenClose));
        return -1;
    }
    if (order.BuySell == netSide) {
        order.OpenClose = 'O';
        return 0;
    }
    // Stored orders on this side already claim part of the position. A net 10 bought with 4 on
    // sell orders leaves 6: selling 6 closes, selling 7 is refused.
    const int64_t available = netQty > sameSide ? netQty - sameSide : 0;
    if (order.Qty <= available) {
        order.OpenClose = 'C';
        return 0;
    }
    QueuePopupMsg(GetLangText(txt::CloseOrderSizeBiggerThan), GetLangText(txt::OpenClose));
    return -1;
}

// True if the order could match a stored order of the opposite side in the same product: a buy at
// 100 crosses a sell at 100 or 99, a sell at 100 crosses a buy at 100 or 101. Orders whose price
// cannot be compared are left out on both sides.
bool IsCrossingOwnOrder(const TAccOrder& order)
{
    auto priced = [](const TAccOrder& o) {
        return o.Price != INT32_MAX && o.OrderType != kOrderTypeAuction && o.OrderType != kOrderTypeOddLot;
    };
    if (!ClientAcc.AccOrderList || !priced(order))
        return false;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& other = *ClientAcc.AccOrderList->At(i);
        if (!SameCode(other.ProdCode, order.ProdCode) || !priced(other) || other.BuySell == order.BuySell)
            continue;
        if (order.BuySell == 'B' ? other.Price <= order.Price : other.Price >= order.Price)
            return true;
    }
    return false;
}

// Sent at once and not kept for a retry, so a failure is the caller's to handle.
int32_t SendTradeActionReq(uint8_t requestType, const char* account, const TAccOrder& order, int64_t tradeNo,
                           const char* text)
{
    if (!gLink.link)
        return -1;
    return gLink.link->SendTradeAction(
        account, static_cast<int8_t>(requestType), order.BuySell, order.ProdCode, order.Qty, order.Price,
        order.ExtOrderNo, order.OrderType, order.Ref2, static_cast<int8_t>(order.DecInPrice), tradeNo, text);
}

int32_t SendApprovalActionReq(const char* userId, int8_t action, int8_t kind, const char* account,
                              const TAccOrder& order, double amount, const char* reason)
{
    if (!gLink.link)
        return -1;
    return gLink.link->SendApprovalAction(userId, action, kind, account, order, amount, reason);
}

// Returns -1 for the same product, quantity and side within five seconds: after a request at
// second 100, a repeat is refused up to 104 and passes at 105.
int32_t SendQuoteReq(const char* product, int32_t qty, int8_t side)
{
    const int64_t now = qm::NowSeconds();
    if (gLink.lastQuote.sent && now < gLink.lastQuote.time + kQuoteRepeatSeconds &&
        SameCode(product, gLink.lastQuote.product) && qty == gLink.lastQuote.qty &&
        side == gLink.lastQuote.side)
        return -1;
    std::memset(gLink.lastQuote.product, 0, sizeof(gLink.lastQuote.product));
    std::memcpy(gLink.lastQuote.product, product, strnlen(product, sizeof(gLink.lastQuote.product)));
    gLink.lastQuote.qty = qty;
    gLink.lastQuote.side = side;
    gLink.lastQuote.time = now;
    gLink.lastQuote.sent = true;
    if (!gLink.link)
        return -1;
    return gLink.link->SendQuoteRequest(product, qty, side);
}
