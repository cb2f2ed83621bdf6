// The order request queue: every order action a window, a strategy or a
// local interface wants the trade server to perform passes through AddReq,
// which checks that it may be sent now, applies the open/close rule of stock
// options and splits a large new order into parts; PollMRList sends the
// queue in order on every tick of the main window's request timer, asking
// for an approval (and its reason) where an order needs one.
//
// A request keeps its request number from its first send attempt, enters
// the sent-order list only once it was sent, and is asked about approval
// once, however many ticks its send takes.
#pragma once

#include <cstdint>
#include <memory>

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "links/Clientacc.h"

class TTccLink;

// One queued request.
struct TOrderReqData {
    TAccOrder Order;
    char Account[16];
    char Note[200]; // shown in the approval question; at most 199 characters
    int64_t TradeNo;
    int32_t PriceDiff; // 86: old price - new price of a change
    int32_t QtyDiff;   // 87: old quantity - new quantity of a change
    int32_t RequestNo; // 91; 0: assigned at the first send attempt
    uint8_t RequestType;
};
static_assert(sizeof(TOrderReqData) == 480);

using TMRList = __TSingleKeyList<TOrderReqData, 480, TOrderReqData, 480, 0, 0, 0>;

// Null before InitMultiReq and after FreeMultiReq.
extern std::unique_ptr<TMRList> MRList;

// The questions the queue puts to the user, answered by the order windows.
class TOrderQueueQuestions {
  public:
    virtual ~TOrderQueueQuestions() = default;
    // The split question (text, caption); none installed answers Yes.
    virtual bool AskYesNo(const char* /*text*/, const char* /*caption*/) { return true; }
    // The approval reason dialog: fills the reason (at most 999 characters
    // and a terminator); false when the user cancels, as none installed does.
    virtual bool AskReason(char (&/*reason*/)[1000]) { return false; }
};
inline qm::Seam<TOrderQueueQuestions> OrderQueueQuestions{"OrderQueueQuestions"};

// "Do you request for approval?" with the order, asked by the order logic;
// none installed declines.
class TOrderApprovalQuestion {
  public:
    virtual ~TOrderApprovalQuestion() = default;
    virtual bool Confirm(uint8_t /*requestType*/, const char* /*account*/, const TAccOrder& /*order*/,
                         const char* /*note*/)
    {
        return false;
    }
};
inline qm::Seam<TOrderApprovalQuestion> OrderApprovalQuestion{"OrderApprovalQuestion"};
// The link the queue sends on; null: every send fails.
void SetOrderLink(TTccLink* link);

int InitMultiReq();
void FreeMultiReq();
void ClearMRList();
bool HasPendingRequests();
int32_t GetMRListCount();

// Requests go out for the accessed account, or for any account with the
// rights to act on accounts not accessed; AddReq refuses the others.
bool MayQueueOrderRequests();
int AddReq(uint8_t requestType, const char* account, TAccOrder& order, int32_t priceDiff, int32_t qtyDiff,
           const char* note, int32_t requestNo);
int QueueOrderReq(uint8_t requestType, const char* account, const TAccOrder& order, int32_t priceDiff,
                  int32_t qtyDiff, const char* note, int32_t requestNo);
int QueueOrderReqNoText(uint8_t requestType, const char* account, const TAccOrder& order, int64_t tradeNo);
int AddReqForAccountOrders(uint8_t requestType, const char* account, TAccOrder& order, int32_t priceDiff,
                           int32_t qtyDiff, bool allParts);
void PollMRList();
int32_t SendOrderReq(int32_t requestNo, uint8_t requestType, const char* account, const TAccOrder& order,
                     int64_t tradeNo, int32_t priceDiff, int32_t qtyDiff, const char* text);

bool IsSplitOrderRef(const TAccOrder& order);
// For a split part: asks whether to apply the action to the rest (answer 1
// or 0). Not a split part: answer 0.
int ConfirmSplitOrderRequest(uint8_t requestType, const TAccOrder& order, int* answer);
void SumSplitOrderQty(const TAccOrder& order, int64_t* qty, int64_t* value, int32_t* count);
int CheckAutoOpenClose(uint8_t requestType, TAccOrder& order);
bool IsCrossingOwnOrder(const TAccOrder& order);

int32_t SendTradeActionReq(uint8_t requestType, const char* account, const TAccOrder& order, int64_t tradeNo,
                           const char* text);
int32_t SendApprovalActionReq(const char* userId, int8_t action, int8_t kind, const char* account,
                              const TAccOrder& order, double amount, const char* reason);
// -1 when the same product, quantity and side were asked within 5 seconds.
int32_t SendQuoteReq(const char* product, int32_t qty, int8_t side);
