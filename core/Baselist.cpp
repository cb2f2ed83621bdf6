/*
 * Keeps fixed-size records side by side in one memory block and finds them by index or by a key
 * inside the record. TBaseList owns or borrows the block and moves records within it; TBaseKeyList
 * adds searches driven by the key description passed with a call. Adding runs from FindAddPos to
 * an insert, and the calls by key run from Find to the matching call by index. Positions are zero
 * or more and errors are negative, so one int carries both. Pointers to records go stale when the
 * block grows or records shift.
 */
#include "core/Baselist.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// C-locale upper case: keys are codes and account numbers, never localised.
inline int AsciiUpper(uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

// The sign gives the order. A zero byte in both keys ends the comparison, so bytes behind the
// terminator do not count: "ab" equals "AB" whatever follows.
int CompareTextNoCase(const uint8_t* key, const uint8_t* recordKey, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const int diff = AsciiUpper(key[i]) - AsciiUpper(recordKey[i]);
        if (diff != 0 || key[i] == 0)
            return diff;
    }
    return 0;
}

// Over an empty list both fields stay 0, which reads like a hit on record 0, so callers must rule
// that case out first.
struct BisectResult {
    int32_t mid = 0; // the last record compared
    int compare = 0; // the key against it
};

// Binary search with early stops: it ends on the last record compared, so
// that the slot beside it is where the key keeps the list in order.
template <class Compare>
BisectResult Bisect(const uint8_t* keys, int32_t stride, int32_t count, bool descending, Compare compare)
{
    BisectResult r;
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (hi >= lo) {
        // With keys 10, 20, 30 and the key 25, mid is 1 (20, go right) and then 2 (30, go left),
        // where the search ends with mid 2 and a negative compare.
        r.mid = lo + (hi - lo) / 2;
        // Widened to 64 bits because the byte offset can exceed an int32_t even when the index
        // does not.
        r.compare = compare(keys + static_cast<int64_t>(r.mid) * stride);
        if (r.compare == 0)
            break;
        const bool before = descending ? r.compare > 0 : r.compare < 0;
        if (before) {
            if (r.mid <= lo)
                break;
            hi = r.mid - 1;
        } else {
            if (r.mid >= hi)
                break;
            lo = r.mid + 1;
        }
    }
    return r;
}

// The range is half open: the address just past the last byte is outside. A list without a buffer
// contains nothing.
bool IsInside(const void* p, const uint8_t* begin, int64_t bytes)
{
    const auto* q = static_cast<const uint8_t*>(p);
    return begin != nullptr && q >= begin && q < begin + bytes;
}

// A record or key handed in from inside the list's own buffer would move under
// the insert's block move or vanish with a growth; such callers get a copy.
class StableCopy {
  public:
    StableCopy(const void* data, int32_t size, const uint8_t* buffer, int64_t bufferBytes) : data_(data)
    {
        // Data outside the buffer is used in place without a copy, so it has to outlive this
        // object.
        if (data != nullptr && IsInside(data, buffer, bufferBytes)) {
            copy_.reset(new (std::nothrow) uint8_t[size]);
            if (copy_)
                std::memcpy(copy_.get(), data, size);
            data_ = copy_.get();
        }
    }
    // Null when a needed copy could not be made.
    const void* Get() const { return data_; }
    // Tells a failed copy from a null the caller passed on purpose, which Insert takes as a
    // request for a zeroed record.
    bool Failed(const void* original) const { return original != nullptr && data_ == nullptr; }

  private:
    const void* data_;
    std::unique_ptr<uint8_t[]> copy_;
};

} // namespace

// The last byte weighs most, which orders unsigned integers stored little-endian by value. In two
// bytes, 256 is 00 01 and 255 is FF 00: the last bytes 1 and 0 decide, while memcmp would put 256
// first.
int CompareBytesFromEnd(const void* a, const void* b, int32_t length)
{
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (int32_t i = length - 1; i >= 0; --i) {
        if (x[i] != y[i])
            return x[i] - y[i];
    }
    return 0;
}

// Only the sign of the result matters: negative means the key sorts before the record's key in
// ascending order. Callers apply the descending flag themselves, so it must not be applied here
// too.
int CompareKeys(const void* key, const void* recordKey, const TKeyDesc& desc)
{
    switch (desc.Flags & kKeyCompareMask) {
    case kKeyCompareBytes:
        return std::memcmp(key, recordKey, desc.KeyLength);
    case kKeyCompareText:
        return std::strncmp(static_cast<const char*>(key), static_cast<const char*>(recordKey),
                            desc.KeyLength);
    case kKeyCompareBytesFromEnd:
        return CompareBytesFromEnd(key, recordKey, desc.KeyLength);
    default:
        return CompareTextNoCase(static_cast<const uint8_t*>(key), static_cast<const uint8_t*>(recordKey),
                                 desc.KeyLength);
    }
}

// ---------------------------------------------------------------- TBaseList

TBaseList::TBaseList(void* buffer, int32_t capacity, int32_t recordSize)
{
    InitList(buffer, capacity, recordSize);
}

TBaseList::~TBaseList()
{
    FreeList();
}

// Starts over with either the caller's buffer, which is borrowed and not freed here, or a zeroed
// block of its own. FreeList also clears the growth settings, so SetGrowable has to come after
// this call.
int TBaseList::InitList(void* buffer, int32_t capacity, int32_t recordSize)
{
    FreeList();
    if (capacity < 0 || recordSize <= 0 || (buffer != nullptr && capacity == 0))
        return SetError(kListBadIndex);
    recordSize_ = recordSize;
    if (buffer != nullptr) {
        buffer_ = static_cast<uint8_t*>(buffer);
        external_ = 1;
        capacity_ = capacity;
        return SetError(kListOk);
    }
    // Until calloc succeeds there is nothing to free. With capacity 0 the list stays without a
    // buffer, and inserts report kListNoBuffer until Grow supplies one.
    external_ = 1;
    if (capacity == 0)
        return SetError(kListOk);
    buffer_ = static_cast<uint8_t*>(std::calloc(capacity, recordSize));
    if (buffer_ == nullptr)
        return SetError(kListNoMemory);
    external_ = 0;
    capacity_ = capacity;
    return SetError(kListOk);
}

void TBaseList::FreeList()
{
    // A borrowed buffer stays with its owner; only a block allocated here is released.
    if (external_ == 0)
        std::free(buffer_);
    buffer_ = nullptr;
    external_ = 1;
    growable_ = 0;
    recordSize_ = 0;
    capacity_ = 0;
    count_ = 0;
    growStep_ = 0;
    lastError_ = 0;
    lastIndex_ = 0;
}

// The step is used when Insert meets a full list; Grow itself takes the count it is given.
void TBaseList::SetGrowable(uint8_t growable, int32_t growStep)
{
    growable_ = growable != 0;
    growStep_ = growStep;
}

int TBaseList::Grow(int32_t n)
{
    // A borrowed buffer did not come from this list's allocation and cannot go to realloc. A list
    // without a buffer may grow, which allocates its first block.
    if (growable_ == 0 || (buffer_ != nullptr && external_ != 0))
        return SetError(kListNotGrowable);
    // The sum is taken in 64 bits so that the test itself cannot overflow.
    if (n < 0 || recordSize_ <= 0 || static_cast<int64_t>(capacity_) + n > INT32_MAX)
        return SetError(kListBadIndex);
    if (n == 0)
        return SetError(kListOk);
    // realloc can move a large buffer by remapping its pages instead of copying them.
    const size_t oldBytes = static_cast<size_t>(capacity_) * recordSize_;
    const size_t addedBytes = static_cast<size_t>(n) * recordSize_;
    auto* grown = static_cast<uint8_t*>(std::realloc(buffer_, oldBytes + addedBytes));
    // When realloc fails the old block remains valid, and since buffer_ is not yet changed the
    // list keeps its records.
    if (grown == nullptr)
        return SetError(kListNoMemory);
    // realloc leaves the added part undefined; zeroing it matches the calloc'd block.
    std::memset(grown + oldBytes, 0, addedBytes);
    buffer_ = grown;
    // From here on the block is the list's own, also when the list began without one.
    external_ = 0;
    capacity_ += n;
    return SetError(kListOk);
}

int TBaseList::Clear()
{
    if (buffer_ == nullptr)
        return kListNoBuffer;
    // The block and its capacity are kept for refilling. The wipe covers the whole capacity, and
    // an already empty list skips it.
    if (count_ > 0) {
        std::memset(buffer_, 0, static_cast<size_t>(capacity_) * recordSize_);
        count_ = 0;
    }
    return SetError(kListOk);
}

// Leaves count_ alone: the records still count, but their bytes are zero.
void TBaseList::ZeroAll()
{
    if (buffer_ != nullptr)
        std::memset(buffer_, 0, static_cast<size_t>(capacity_) * recordSize_);
}

int TBaseList::FillAll()
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    ZeroAll();
    // Makes every slot of the block a valid index, each holding a zeroed record.
    count_ = capacity_;
    return SetError(kListOk);
}

// Index count_ appends, and a smaller one shifts the records from there on back by one slot. A
// null record inserts a zeroed one.
int TBaseList::Insert(int32_t index, const void* record)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (index < 0 || index > count_)
        return SetError(kListBadIndex);
    // Must be taken before Grow and the memmove below, as either can move the bytes `record`
    // points to.
    const StableCopy source(record, recordSize_, buffer_, static_cast<int64_t>(capacity_) * recordSize_);
    if (source.Failed(record))
        return SetError(kListNoMemory);
    if (count_ >= capacity_) {
        if (growable_ == 0)
            return SetError(kListFull);
        // A zero step would leave the list full; one slot is the least growth that helps.
        const int rc = Grow(growStep_ > 0 ? growStep_ : 1);
        if (rc != kListOk)
            return rc;
    }
    // Worked out after Grow, because realloc may have moved the block.
    uint8_t* slot = Slot(index);
    // Source and target overlap, so this needs memmove. Inserting at 1 among 3 records moves 3 - 1
    // = 2 of them.
    if (index < count_)
        std::memmove(slot + recordSize_, slot, static_cast<size_t>(count_ - index) * recordSize_);
    if (source.Get() != nullptr)
        std::memcpy(slot, source.Get(), recordSize_);
    else
        std::memset(slot, 0, recordSize_);
    lastIndex_ = index;
    ++count_;
    return SetError(kListOk);
}

void* TBaseList::InsertEmpty(int32_t index)
{
    // The address is taken after the insert, when a growth has already happened.
    return Insert(index, nullptr) == kListOk ? Slot(index) : nullptr;
}

void* TBaseList::AppendEmpty()
{
    return InsertEmpty(count_);
}

int TBaseList::Replace(int32_t index, const void* record)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (!IsValidIndex(index) || record == nullptr)
        return SetError(kListBadIndex);
    // The source may be a record of this same list, even the one being replaced, which memcpy does
    // not allow. Key order is not checked here.
    std::memmove(Slot(index), record, recordSize_);
    lastIndex_ = index;
    return SetError(kListOk);
}

int TBaseList::Delete(int32_t index)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (!IsValidIndex(index))
        return SetError(kListBadIndex);
    uint8_t* slot = Slot(index);
    // Deleting index 1 of 4 records leaves 4 - 1 - 1 = 2 behind it to move forward.
    const int32_t behind = count_ - index - 1;
    if (behind > 0)
        std::memmove(slot, slot + recordSize_, static_cast<size_t>(behind) * recordSize_);
    // The last record now exists twice; its old slot is zeroed before the count drops.
    std::memset(Slot(count_ - 1), 0, recordSize_);
    lastIndex_ = index;
    --count_;
    return SetError(kListOk);
}

int TBaseList::Get(int32_t index, void* destination)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (!IsValidIndex(index) || destination == nullptr)
        return SetError(kListBadIndex);
    std::memmove(destination, Slot(index), recordSize_);
    return SetError(kListOk);
}

void* TBaseList::At(int32_t index)
{
    if (buffer_ == nullptr) {
        SetError(kListNoBuffer);
        return nullptr;
    }
    if (!IsValidIndex(index)) {
        SetError(kListBadIndex);
        return nullptr;
    }
    SetError(kListOk);
    return Slot(index);
}

// ------------------------------------------------------------- TBaseKeyList

int TBaseKeyList::FindInsertPos(const void* key, const TKeyDesc& desc)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (key == nullptr || !IsValidDesc(desc))
        return SetError(kListBadIndex);
    const bool descending = desc.Flags & kKeyDescending;
    // Stops at the first record that sorts behind the key, so a new record lands after its equals.
    // This relies on the list being in key order already.
    for (int32_t i = 0; i < count_; ++i) {
        const int c = CompareKeys(key, Slot(i) + desc.KeyOffset, desc);
        if (c == 0 && (desc.Flags & kKeyUnique))
            return SetError(kListDuplicate);
        if ((!descending && c < 0) || (descending && c > 0)) {
            SetError(kListOk);
            return i;
        }
    }
    SetError(kListOk);
    return count_;
}

// Needs no order and returns the first of several equal keys, whereas FindBinary returns whichever
// equal one it meets.
int TBaseKeyList::FindLinear(const void* key, const TKeyDesc& desc)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (key == nullptr || !IsValidDesc(desc))
        return SetError(kListBadIndex);
    for (int32_t i = 0; i < count_; ++i) {
        if (CompareKeys(key, Slot(i) + desc.KeyOffset, desc) == 0) {
            SetError(kListOk);
            return i;
        }
    }
    return SetError(kListNotFound);
}

int TBaseKeyList::FindBinary(const void* key, const TKeyDesc& desc, int32_t* insertPos)
{
    // Set before the checks so that the caller has a defined position on every way out; for an
    // empty list 0 is also the right one.
    if (insertPos != nullptr)
        *insertPos = 0;
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    if (key == nullptr || !IsValidDesc(desc))
        return SetError(kListBadIndex);
    // Bisect over no records would look like a hit on record 0.
    if (count_ <= 0)
        return SetError(kListNotFound);

    const bool descending = desc.Flags & kKeyDescending;
    // Points at the key of the first record; stepping by the record size then goes from key to
    // key.
    const uint8_t* keys = buffer_ + desc.KeyOffset;
    const int32_t length = desc.KeyLength;
    const auto* k = static_cast<const uint8_t*>(key);
    // The compare mode is chosen once, outside the loop: lookups are the hot path.
    BisectResult r;
    switch (desc.Flags & kKeyCompareMask) {
    case kKeyCompareBytes:
        r = Bisect(keys, recordSize_, count_, descending,
                   [&](const uint8_t* recordKey) { return std::memcmp(k, recordKey, length); });
        break;
    case kKeyCompareText:
        r = Bisect(keys, recordSize_, count_, descending, [&](const uint8_t* recordKey) {
            return std::strncmp(reinterpret_cast<const char*>(k), reinterpret_cast<const char*>(recordKey),
                                length);
        });
        break;
    case kKeyCompareBytesFromEnd:
        r = Bisect(keys, recordSize_, count_, descending,
                   [&](const uint8_t* recordKey) { return CompareBytesFromEnd(k, recordKey, length); });
        break;
    default:
        r = Bisect(keys, recordSize_, count_, descending,
                   [&](const uint8_t* recordKey) { return CompareTextNoCase(k, recordKey, length); });
        break;
    }
    const int32_t mid = r.mid;
    const int c = r.compare;
    // The slot is behind the last record compared when the key belongs after it or equals it. With
    // 10, 20, 30 the key 25 ends on index 2 and goes before it, at 2; the key 35 ends there too
    // and goes behind it, at 3.
    const bool atOrAfter = c == 0 || (descending ? c < 0 : c > 0);
    if (insertPos != nullptr)
        *insertPos = atOrAfter ? mid + 1 : mid;
    if (c == 0) {
        SetError(kListOk);
        return mid;
    }
    return SetError(kListNotFound);
}

// The sorted flag is a promise by the caller: bisection can miss keys in a list that is not in the
// described order.
int TBaseKeyList::Find(const void* key, const TKeyDesc& desc)
{
    return (desc.Flags & kKeySorted) ? FindBinary(key, desc) : FindLinear(key, desc);
}

int TBaseKeyList::CheckExists(const void* key, const TKeyDesc& desc)
{
    const int rc = Find(key, desc);
    // Turns the index into a plain status, so a hit at index 5 is reported as kListOk.
    return rc >= 0 ? kListOk : rc;
}

int TBaseKeyList::CheckUnique(const void* key, const TKeyDesc& desc)
{
    const int rc = Find(key, desc);
    // Not finding the key is the good outcome here, so the error left by the search is replaced.
    // Failures other than that are passed on.
    if (rc == kListNotFound)
        return SetError(kListOk);
    if (rc >= 0)
        return SetError(kListDuplicate);
    return rc;
}

// Checks the key's uniqueness but not whether `index` fits the sort order; for a sorted list the
// caller must bring the right position.
int TBaseKeyList::InsertAt(int32_t index, const TKeyDesc& desc, const void* record)
{
    if (record == nullptr || !IsValidDesc(desc))
        return SetError(kListBadIndex);
    if (desc.Flags & kKeyUnique) {
        const int rc = CheckUnique(static_cast<const uint8_t*>(record) + desc.KeyOffset, desc);
        if (rc != kListOk)
            return rc;
    }
    return Insert(index, record);
}

void* TBaseKeyList::InsertKeyAt(int32_t index, const void* key, const TKeyDesc& desc)
{
    if (key == nullptr || !IsValidDesc(desc)) {
        SetError(kListBadIndex);
        return nullptr;
    }
    if ((desc.Flags & kKeyUnique) && CheckUnique(key, desc) != kListOk)
        return nullptr;
    // InsertEmpty is given no record and cannot protect the key, so a key lying inside the buffer
    // is copied before the records shift.
    const StableCopy source(key, desc.KeyLength, buffer_, static_cast<int64_t>(capacity_) * recordSize_);
    if (source.Failed(key)) {
        SetError(kListNoMemory);
        return nullptr;
    }
    // The rest of the record stays zero; only the key bytes are filled in.
    auto* record = static_cast<uint8_t*>(InsertEmpty(index));
    if (record != nullptr)
        std::memcpy(record + desc.KeyOffset, source.Get(), desc.KeyLength);
    return record;
}

// Chooses where a new key goes: at the end of an unsorted list, otherwise where the order wants
// it. Uniqueness is checked only on the sorted paths, so callers must check it themselves for an
// unsorted list.
int TBaseKeyList::FindAddPos(const void* key, const TKeyDesc& desc)
{
    if (!(desc.Flags & kKeySorted))
        return count_;
    if (desc.Flags & kKeyBinaryInsert) {
        int32_t pos = 0;
        const int rc = FindBinary(key, desc, &pos);
        // Without the unique flag a hit is fine, and the position is just behind the equal record
        // found, possibly between other equals.
        if (rc >= 0 && (desc.Flags & kKeyUnique))
            return SetError(kListDuplicate);
        // kListNotFound is the normal case for a new key and comes with a usable position; other
        // errors do not.
        if (rc < 0 && rc != kListNotFound)
            return rc;
        return pos;
    }
    return SortedInsertPos(key, desc);
}

int TBaseKeyList::SortedInsertPos(const void* key, const TKeyDesc& desc)
{
    if (buffer_ == nullptr)
        return SetError(kListNoBuffer);
    // The slot FindInsertPos's scan stops at (behind every equal key), found
    // by bisection: the scan is quadratic over a list filled in key order.
    const bool descending = desc.Flags & kKeyDescending;
    int32_t lo = 0;
    // Starts one past the last record so that appending is a possible answer. Records before lo
    // sort at or before the key, and those from hi on sort behind it.
    int32_t hi = count_;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = CompareKeys(key, Slot(mid) + desc.KeyOffset, desc);
        // Equal keys send the search right. For 20 in 10, 20, 20, 30, mid 2 is equal and lo
        // becomes 3; mid 3 is greater and hi becomes 3, so the answer is 3.
        if (descending ? c > 0 : c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    // The search ends behind the equals, so a duplicate can only be the record directly before lo.
    if ((desc.Flags & kKeyUnique) && lo > 0 && CompareKeys(key, Slot(lo - 1) + desc.KeyOffset, desc) == 0)
        return SetError(kListDuplicate);
    SetError(kListOk);
    return lo;
}

int TBaseKeyList::AddRecord(const TKeyDesc& desc, const void* record)
{
    if (record == nullptr || !IsValidDesc(desc))
        return SetError(kListBadIndex);
    const int pos = FindAddPos(static_cast<const uint8_t*>(record) + desc.KeyOffset, desc);
    // A negative position is an error code, such as kListDuplicate, and nothing has been inserted.
    if (pos < 0)
        return pos;
    // A sorted list has checked uniqueness while it searched; an unsorted one checks now.
    return (desc.Flags & kKeySorted) ? Insert(pos, record) : InsertAt(pos, desc, record);
}

void* TBaseKeyList::AddKey(const void* key, const TKeyDesc& desc)
{
    if (key == nullptr || !IsValidDesc(desc)) {
        SetError(kListBadIndex);
        return nullptr;
    }
    const int pos = FindAddPos(key, desc);
    if (pos < 0)
        return nullptr;
    // No search has been made for an unsorted list, so the unique flag stays on and InsertKeyAt
    // checks it.
    if (!(desc.Flags & kKeySorted))
        return InsertKeyAt(pos, key, desc);
    TKeyDesc checked = desc;
    // FindAddPos has already ruled out a duplicate; dropping the flag in a local copy saves a
    // second search.
    checked.Flags &= ~kKeyUnique;
    return InsertKeyAt(pos, key, checked);
}

int TBaseKeyList::ReplaceByKey(const void* key, const TKeyDesc& desc, const void* record)
{
    const int index = Find(key, desc);
    // The new record takes the old slot without a look at its key, so in a sorted list that key
    // must still fit between its neighbours.
    return index < 0 ? index : Replace(index, record);
}

// Removes one record per call, so further records with an equal key remain.
int TBaseKeyList::DeleteByKey(const void* key, const TKeyDesc& desc)
{
    const int index = Find(key, desc);
    return index < 0 ? index : Delete(index);
}

int TBaseKeyList::GetByKey(const void* key, const TKeyDesc& desc, void* destination)
{
    const int index = Find(key, desc);
    return index < 0 ? index : Get(index, destination);
}

void* TBaseKeyList::FindRecord(const void* key, const TKeyDesc& desc)
{
    const int index = Find(key, desc);
    // Null stands for a missing key as well as for a failed check; the last error tells them
    // apart.
    return index < 0 ? nullptr : At(index);
}

int TBaseKeyList::GetKeyAt(int32_t index, void* destination, const TKeyDesc& desc)
{
    if (destination == nullptr || !IsValidDesc(desc))
        return SetError(kListBadIndex);
    const auto* record = static_cast<const uint8_t*>(At(index));
    // At has just recorded why it failed, and that code is passed on.
    if (record == nullptr)
        return lastError_;
    // Copies exactly KeyLength bytes and adds no terminator, so the destination needs that much
    // room and a text key filling its field must be read with a bound.
    std::memcpy(destination, record + desc.KeyOffset, desc.KeyLength);
    return kListOk;
}
