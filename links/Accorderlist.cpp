/*
 * Keeps orders in a buffer by position and finds them by order number through index_, which maps
 * each number to its slot. The calls that take a key look up the slot with Find and then work by
 * position. Adding, replacing, deleting and clearing change the base list first and index_ only
 * once that returned kListOk, so a failed change leaves the two in agreement. A number changed
 * directly in a stored record would bypass index_.
 */
#include "links/Clientacc.h"

int32_t TAccOrderList::IndexOf(int32_t orderNo) const
{
    const auto found = index_.find(orderNo);
    return found != index_.end() ? found->second : -1;
}

void TAccOrderList::RenumberFrom(int32_t index)
{
    for (int32_t i = index; i < count_; ++i)
        index_[reinterpret_cast<const TAccOrder*>(Slot(i))->OrderNo] = i;
}

// Callers recognise failure by a negative result, so the error codes must stay below zero. A hit
// also resets the error state.
int TAccOrderList::Find(const int32_t* orderNo)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (orderNo == nullptr)
        return SetError(kListBadIndex);
    const int32_t index = IndexOf(*orderNo);
    if (index < 0)
        return SetError(kListNotFound);
    SetError(kListOk);
    return index;
}

int TAccOrderList::CheckExists(const int32_t* orderNo)
{
    const int rc = Find(orderNo);
    return rc >= 0 ? kListOk : rc;
}

// Here a missing number is the good outcome, so the error Find has just set is replaced by
// kListOk; its other errors pass through.
int TAccOrderList::CheckUnique(const int32_t* orderNo)
{
    const int rc = Find(orderNo);
    if (rc == kListNotFound)
        return SetError(kListOk);
    return rc >= 0 ? SetError(kListDuplicate) : rc;
}

TAccOrder* TAccOrderList::FindRecord(const int32_t* orderNo)
{
    const int index = Find(orderNo);
    return index < 0 ? nullptr : At(index);
}

int TAccOrderList::GetByKey(const int32_t* orderNo, TAccOrder& destination)
{
    const int index = Find(orderNo);
    return index < 0 ? index : Get(index, destination);
}

void TAccOrderList::MarkUpdatedByKey(const int32_t* orderNo)
{
    const int index = Find(orderNo);
    if (index >= 0)
        MarkUpdated(index);
}

int TAccOrderList::IsUpdatedByKeyFor(const int32_t* orderNo, int32_t viewer)
{
    const int index = Find(orderNo);
    return index >= 0 ? IsUpdatedFor(index, viewer) : 0;
}

int TAccOrderList::AddRecord(const TAccOrder& record)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (IndexOf(record.OrderNo) >= 0)
        return SetError(kListDuplicate);
    // Read before the insert: the record may lie in the buffer that grows.
    const int32_t orderNo = record.OrderNo;
    const int32_t at = count_;
    // Appending moves no other record, so one new index entry is enough.
    const int rc = TAccOrderKeyList::Insert(at, &record);
    if (rc != kListOk)
        return rc;
    index_.emplace(orderNo, at);
    MarkInserted(at);
    return rc;
}

int TAccOrderList::Replace(int32_t index, const TAccOrder& record)
{
    if (buffer_ == nullptr || !IsValidIndex(index))
        return TAccOrderKeyList::Replace(index, record);
    const int32_t before = At(index)->OrderNo;
    const int32_t after = record.OrderNo;
    // An unchanged number skips this test, as it would find its own record. Changing slot 2 from
    // 17 to 23 fails if 23 is listed; otherwise 17 is dropped and 23 maps to 2.
    if (after != before && IndexOf(after) >= 0)
        return SetError(kListDuplicate);
    const int rc = TAccOrderKeyList::Replace(index, record);
    if (rc == kListOk && after != before) {
        index_.erase(before);
        index_[after] = index;
    }
    return rc;
}

int TAccOrderList::ReplaceByKey(const int32_t* orderNo, const TAccOrder& record)
{
    const int index = Find(orderNo);
    return index < 0 ? index : Replace(index, record);
}

int TAccOrderList::Delete(int32_t index)
{
    if (buffer_ == nullptr || !IsValidIndex(index))
        return TAccOrderKeyList::Delete(index);
    // Read first, because the deletion removes the record. With 11, 12, 13 in slots 0 to 2,
    // deleting slot 0 erases 11 and renumbers 12 to 0 and 13 to 1.
    const int32_t orderNo = At(index)->OrderNo;
    const int rc = TAccOrderKeyList::Delete(index);
    if (rc == kListOk) {
        index_.erase(orderNo);
        RenumberFrom(index);
    }
    return rc;
}

int TAccOrderList::DeleteByKey(const int32_t* orderNo)
{
    const int index = Find(orderNo);
    return index < 0 ? index : Delete(index);
}

int TAccOrderList::Clear()
{
    const int rc = TAccOrderKeyList::Clear();
    if (rc == kListOk)
        index_.clear();
    return rc;
}

int TAccOrderList::ClearList()
{
    const int rc = TAccOrderKeyList::ClearList();
    if (rc == kListOk)
        index_.clear();
    return rc;
}
