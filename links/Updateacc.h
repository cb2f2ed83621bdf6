// Applies the records the trade link receives to the current client account
// (info, balances, positions, orders), keeps the price subscriptions of the
// account's products, and keeps the sent-order list: the orders this
// terminal has sent and not yet seen confirmed, plus every confirmed order,
// so that grids and quantity checks see an order from the moment it is sent.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>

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

using TSentOrderKeyList = __TSingleKeyList<TSentOrder, 248, int32_t, 4, 16, kKeyCompareBytes, 1>;

// The sent orders in the order they were sent, keyed by order number but not
// unique: every entry still waiting for its number holds 0, and a number may
// stand twice. Indexes beside the records find the first entry of a number
// and the entries waiting for theirs, so that an order's reply and its
// insert cost the same with a hundred thousand orders sent as with ten. The
// ways that would change the list behind the indexes' back (inserting at a
// place, adding a bare key, zeroing records) are not offered; an entry
// changes its number only through Replace.
class TSentOrderList : public TSentOrderKeyList {
  public:
    TSentOrderList(int32_t capacity, uint8_t growable) : TSentOrderKeyList(capacity, growable) {}

    // The first entry with the number, as a scan from the top finds it (0:
    // the first entry waiting for its number).
    int Find(const int32_t* orderNo);
    // The first entry at or after `from` waiting for its number, or -1.
    int32_t FindPending(int32_t from) const;

    int AddRecord(const TSentOrder& record);
    TSentOrder* AppendEmpty();
    int Replace(int32_t index, const TSentOrder& record);
    int Delete(int32_t index);
    int DeleteByKey(const int32_t* orderNo);
    int Clear();
    int ClearList();

    int ReplaceByKey(const int32_t*, const TSentOrder&) = delete;
    int InsertAt(int32_t, const TSentOrder&) = delete;
    TSentOrder* InsertKeyAt(int32_t, const int32_t*) = delete;
    TSentOrder* AddKey(const int32_t*) = delete;
    int Insert(int32_t, const void*) = delete;
    void* InsertEmpty(int32_t) = delete;
    void ZeroAll() = delete;
    int FillAll() = delete;
    void ZeroAllMarked() = delete;
    int InitList(void*, int32_t, int32_t) = delete;
    void FreeList() = delete;

  private:
    int32_t NumberAt(int32_t index) { return At(index)->Order.OrderNo; }
    // Enters the record at `index` in the indexes, or takes it out.
    void Index(int32_t index);
    void Unindex(int32_t index);
    // After a delete moved the records behind it up.
    void Reindex();

    std::unordered_map<int32_t, int32_t> firstOfNumber_; // numbers other than 0
    std::set<int32_t> pending_;                          // entries holding 0
};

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
