/*
 * Keeps two keyed lists of approval records and applies each pushed action to the one its kind
 * selects. UpdateApproval copies its arguments into one record, adds, replaces or deletes by
 * account and order number, and then decides from rights and options whether to play a sound or
 * bring up a window. The lists exist from InitApprovalData to FreeApprovalData; a push outside
 * that span finds no list and returns at once.
 */
#include "links/Approvaldata.h"

#include <cstring>
#include <memory>

#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"

namespace {

std::unique_ptr<TApprovalList> gApprovalLists[2];

// Kind 'O' goes to list 1, 'C' and 'U' to list 2; other kinds nowhere.
TApprovalList* ListOfKind(char kind)
{
    if (kind == 'O')
        return ApprovalList(1);
    if (kind == 'C' || kind == 'U')
        return ApprovalList(2);
    return nullptr;
}

bool CallsForAttention(char kind)
{
    return (kind == 'O' && HasRight(Right::OrderApproval)) ||
           ((kind == 'C' || kind == 'U') && HasRight(Right::CashApproval));
}

TApprovalData MakeApproval(char kind, const char* account, const TAccOrder& order, double amount,
                           const char* reason)
{
    TApprovalData record{};
    // strncpy pads a short account with zeros to all 16 bytes, which the byte-wise key comparison
    // relies on.
    std::strncpy(record.AccNo, account, sizeof record.AccNo);
    record.OrderNo = order.OrderNo;
    record.Order = order;
    record.Amount = amount;
    std::strncpy(record.Reason, reason, sizeof record.Reason);
    record.Kind = kind;
    return record;
}

} // namespace

TApprovalList* ApprovalList(int index)
{
    return index == 1 || index == 2 ? gApprovalLists[index - 1].get() : nullptr;
}

int InitApprovalData()
{
    for (auto& list : gApprovalLists)
        list = std::make_unique<TApprovalList>(kApprovalListCapacity, 0);
    return 0;
}

void FreeApprovalData()
{
    gApprovalLists[1].reset();
    gApprovalLists[0].reset();
}

void ClearApprovalData()
{
    for (auto& list : gApprovalLists)
        if (list)
            list->Clear();
}

int32_t RequestApprovalList()
{
    if (!TccLink)
        return -1;
    const std::string userId = ApprovalHost->CurrentUserId();
    return TccLink->SendApprovalQuery(userId.c_str());
}

void UpdateApproval(uint8_t action, bool begin, bool /*end*/, char kind, const char* account,
                    const TAccOrder& order, double amount, const char* reason)
{
    TApprovalList* list = ListOfKind(kind);
    if (!list)
        return;
    // The clear comes before the action, so the record that carries begin is the first of the
    // fresh list. 'C' and 'U' share list 2, so a begin of either kind drops the records of both.
    if (begin)
        list->Clear();
    const bool attention = CallsForAttention(kind);
    const TApprovalData record = MakeApproval(kind, account, order, amount, reason);
    TApprovalKey key{};
    // Copied from the record, so key and record hold the same padded or cut bytes.
    std::memcpy(key.AccNo, record.AccNo, sizeof key.AccNo);
    key.OrderNo = record.OrderNo;
    bool isNew = false;
    switch (action) {
    case 1:
        list->AddRecord(record); // a full list or a repeated key keeps what it has
        if (HasRight(Right::Administrator)) {
            if (attention)
                PlayEventSound(sndNewApproval);
            isNew = true;
        }
        break;
    case 2:
        if (list->ReplaceByKey(&key, record) != 0)
            list->AddRecord(record);
        isNew = true;
        break;
    case 3:
        list->DeleteByKey(&key);
        break;
    default:
        break;
    }
    if (!HasRight(Right::SingleWindow) && attention && isNew && !WindowOptions.ApprovalNotPopup)
        ApprovalWindows->PopupApprovalWindow(kind);
}
