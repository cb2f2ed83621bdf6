/*
 * Keeps two lookups beside the sent-order records, so that finding an order by number needs no
 * walk through the list. One maps a non-zero number to the lowest position holding it; the other
 * is an ordered set of the positions whose number is still 0. Adding and replacing touch only the
 * position concerned, while a successful delete or clear rebuilds both from the records.
 */
#include "links/Updateacc.h"

int TSentOrderList::Find(const int32_t* orderNo)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (orderNo == nullptr)
        return SetError(kListBadIndex);
    int32_t index = -1;
    if (*orderNo == 0) {
        // Several orders can stand with number 0, so the lowest such position is the answer.
        index = FindPending(0);
    } else if (const auto found = firstOfNumber_.find(*orderNo); found != firstOfNumber_.end()) {
        index = found->second;
    }
    if (index < 0)
        return SetError(kListNotFound);
    SetError(kListOk);
    return index;
}

int32_t TSentOrderList::FindPending(int32_t from) const
{
    // The search includes `from` itself: with positions 2 and 5 pending, 3 gives 5 and 6 gives -1.
    const auto found = pending_.lower_bound(from);
    return found != pending_.end() ? *found : -1;
}

void TSentOrderList::Index(int32_t index)
{
    const int32_t orderNo = NumberAt(index);
    if (orderNo == 0) {
        pending_.insert(index);
        return;
    }
    const auto [first, added] = firstOfNumber_.try_emplace(orderNo, index);
    if (!added && index < first->second)
        first->second = index;
}

void TSentOrderList::Unindex(int32_t index)
{
    const int32_t orderNo = NumberAt(index);
    if (orderNo == 0) {
        pending_.erase(index);
        return;
    }
    const auto first = firstOfNumber_.find(orderNo);
    // A later duplicate is not in the map, so taking it out changes nothing.
    if (first == firstOfNumber_.end() || first->second != index)
        return;
    // The number's next entry, if it stands twice, becomes its first.
    for (int32_t i = index + 1; i < count_; ++i) {
        if (NumberAt(i) == orderNo) {
            first->second = i;
            return;
        }
    }
    firstOfNumber_.erase(first);
}

void TSentOrderList::Reindex()
{
    firstOfNumber_.clear();
    pending_.clear();
    for (int32_t i = 0; i < count_; ++i)
        Index(i);
}

int TSentOrderList::AddRecord(const TSentOrder& record)
{
    const int rc = TSentOrderKeyList::AddRecord(record);
    if (rc == kListOk)
        Index(lastIndex_);
    return rc;
}

TSentOrder* TSentOrderList::AppendEmpty()
{
    TSentOrder* record = TSentOrderKeyList::AppendEmpty();
    if (record != nullptr)
        Index(lastIndex_);
    return record;
}

int TSentOrderList::Replace(int32_t index, const TSentOrder& record)
{
    // An unchanged number leaves both lookups right, and a bad index must not reach NumberAt.
    if (buffer_ == nullptr || !IsValidIndex(index) || record.Order.OrderNo == NumberAt(index))
        return TSentOrderKeyList::Replace(index, record);
    // Has to run before the record is overwritten, because Unindex reads the old number from it.
    Unindex(index);
    const int rc = TSentOrderKeyList::Replace(index, record);
    // Runs whatever the result, so a replace that left the old record in place gets its entry
    // back.
    Index(index);
    return rc;
}

int TSentOrderList::Delete(int32_t index)
{
    const int rc = TSentOrderKeyList::Delete(index);
    if (rc == kListOk)
        Reindex();
    return rc;
}

int TSentOrderList::DeleteByKey(const int32_t* orderNo)
{
    const int index = Find(orderNo);
    return index < 0 ? index : Delete(index);
}

int TSentOrderList::Clear()
{
    const int rc = TSentOrderKeyList::Clear();
    if (rc == kListOk)
        Reindex();
    return rc;
}

int TSentOrderList::ClearList()
{
    const int rc = TSentOrderKeyList::ClearList();
    if (rc == kListOk)
        Reindex();
    return rc;
}
