// The order approval lists that dealers and AEs work from, fed by the trade
// server's approval pushes (3144): list 1 holds the orders waiting for
// approval (kind 'O'), list 2 the others (kinds 'C' and 'U').
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "links/Clientacc.h"

struct TApprovalKey {
    char AccNo[16];
    int32_t OrderNo;
};
static_assert(sizeof(TApprovalKey) == 20);

struct TApprovalData {
    char AccNo[16];
    int32_t OrderNo;  // with the account, the key
    TAccOrder Order;  // the order waiting for approval
    double Amount;    // 47
    char Reason[256]; // 588, not terminated when full
    char Kind;        // 'O' pending approval, 'C' or 'U'
};
static_assert(sizeof(TApprovalData) == 536 && offsetof(TApprovalData, Order) == 24);

using TApprovalList =
    __TSingleKeyList<TApprovalData, 536, TApprovalKey, 20, 0, kKeyCompareBytes | kKeyUnique, 1>;
constexpr int32_t kApprovalListCapacity = 1000;

// What the approval lists need of the session. By default there is no user.
class TApprovalHost {
  public:
    virtual ~TApprovalHost() = default;

    virtual std::string CurrentUserId() { return {}; }
};
inline qm::Seam<TApprovalHost> ApprovalHost{"ApprovalHost"};

// The approval windows a new request calls for. By default there are none.
class TApprovalWindows {
  public:
    virtual ~TApprovalWindows() = default;

    // While logged in, brings the open approval window of the kind's list
    // ('O' orders, 'C' and 'U' cash) forward, or opens one.
    virtual void PopupApprovalWindow(char /*kind*/) {}
};
inline qm::Seam<TApprovalWindows> ApprovalWindows{"ApprovalWindows"};

// List 1 or 2; null outside 1 and 2 or before InitApprovalData.
TApprovalList* ApprovalList(int index);

int InitApprovalData();
void FreeApprovalData();
// Empties both lists (logout).
void ClearApprovalData();
// Asks the trade server for the approval lists; the send result.
int32_t RequestApprovalList();
// Applies one approval push: action 1 insert, 2 update (or insert), 3 delete.
void UpdateApproval(uint8_t action, bool begin, bool end, char kind, const char* account,
                    const TAccOrder& order, double amount, const char* reason);
