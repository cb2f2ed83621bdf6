// Applies the records the trade link receives to the current client account
// (info, balances, positions, orders), keeps the price subscriptions of the
// account's products, and keeps the sent-order list: the orders this
// terminal has sent and not yet seen confirmed, plus every confirmed order,
// so that grids and quantity checks see an order from the moment it is sent.
#pragma once

#include <cstdint>
#include <memory>

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "links/Clientacc.h"

// One sent order: the order copy (OrderNo 0 while the server has not
// numbered it), the quantity filled by company trades, and the request
// number the queue gave it (0 when unknown or settled).
struct TSentOrder {
    TAccOrder Order;
    int32_t FilledQty;
    int32_t RequestNo;
};
static_assert(sizeof(TSentOrder) == 248);

using TSentOrderList = __TSingleKeyList<TSentOrder, 248, int32_t, 4, 16, kKeyCompareBytes, 1>;

// Null before InitUpdateAcc and after FreeUpdateAcc.
extern std::unique_ptr<TSentOrderList> SentOrderList;

// Action codes of the update messages, and the request types that create orders.
constexpr uint8_t kActionInsert = 1;
constexpr uint8_t kActionUpdate = 2;
constexpr uint8_t kActionDelete = 3;
constexpr uint8_t kReqAddOrder = 1;
constexpr uint8_t kReqChangeOrder = 2;
constexpr uint8_t kReqDeleteOrder = 3;
constexpr uint8_t kReqAddInactive = 10;
// Order statuses the updates look at.
constexpr uint8_t kOrderStatusWaitApproval = 18;
constexpr uint8_t kOrderStatusNeedApproval = 19;
constexpr uint8_t kOrderStatusPartTraded = 8;
constexpr uint8_t kOrderStatusTraded = 9;

// What the updates tell the modules above: an order of the account traded
// (the done-trade watchdog), and every applied order change (chart windows).
// By default nobody is told.
class TUpdateAccHost {
  public:
    virtual ~TUpdateAccHost() = default;

    virtual void OrderTraded(const char* /*account*/, const TAccOrder& /*order*/) {}
    virtual void OrderChanged(uint8_t /*action*/, const TAccOrder& /*order*/) {}
};
inline qm::Seam<TUpdateAccHost> UpdateAccHost{"UpdateAccHost"};

int InitUpdateAcc();
void FreeUpdateAcc();
void ClearAccountLists();

// 0 or the list error; -1 when the account is not the current one or the
// list does not exist. Actions: 1 insert, 2 update, 3 delete.
int UpdateAccInfo(const char* account, const TAccInfo& info);
int UpdateAccBal(uint8_t action, const char* account, const TAccBal& balance);
int UpdateAccPos(uint8_t action, const char* account, const TAccPos& position);
int UpdateAccOrder(int32_t requestNo, uint8_t action, const char* account, const TAccOrder& order);

// The reply to an order request: settles the pending sent order of an add.
int OnOrderReplyForAccount(int32_t requestNo, uint8_t requestType, const char* account,
                           const TAccOrder& order, int32_t returnCode);
// Records an add request just sent: 0; -1 without the list.
int RecordSentOrder(int32_t requestNo, uint8_t requestType, const TAccOrder& order);
// Counts a company trade against the sent order with its exchange id.
int MatchCompanyTrade(const TAccOrder& trade);
// Fills the product names of the sent orders (all, or those of one code):
// the count of misses, negated.
int FillSentOrderProductNames(bool all, const char* code);

// Same product, quantity and side, and the same price unless the order is
// an auction order.
bool SameSentOrder(const TSentOrder& entry, const TAccOrder& order);
// The account number as the lists keep it: 16 bytes, zero-padded.
bool IsCurrentAccount(const char* account);

// Empties one list of the current account for a reload, releasing the price
// subscriptions its records held (the order list also empties the sent
// orders).
void EmptyAccBalances();
void EmptyAccPositions();
void EmptyAccOrders();
