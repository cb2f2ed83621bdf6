/*
 * Keeps change flags beside the records of a keyed list, one set per viewer, and finds records by
 * key through a side index. Methods that insert, replace or delete run the base operation first
 * and set flags for all viewers only when it succeeds. All flags share one allocated block, whose
 * rows must be widened before the records grow. The indexed list adds to each record an index_
 * entry of record number and key, so a lookup goes from key to entry to record number. Adds,
 * deletes and clears must therefore change both lists together.
 */
#include "core/Updatedlist.h"

#include <cstdlib>
#include <cstring>

// --------------------------------------------------------- TBaseUpdatedList

TBaseUpdatedList::TBaseUpdatedList(void* buffer, int32_t capacity, int32_t recordSize, int32_t viewers)
    : TBaseKeyList(buffer, capacity, recordSize)
{
    // When the base constructor fails, no flags are made and its error stays in lastError_.
    if (lastError_ == kListOk)
        InitFlags(viewers, capacity_);
}

TBaseUpdatedList::~TBaseUpdatedList()
{
    FreeFlags();
}

void TBaseUpdatedList::FreeFlags()
{
    std::free(flagBlock_);
    flagBlock_ = nullptr;
    changed_ = nullptr;
    structureChanged_ = nullptr;
    flagRowLength_ = 0;
}

int TBaseUpdatedList::InitFlags(int32_t viewers, int32_t capacity)
{
    FreeFlags();
    viewers_ = viewers > 0 ? viewers : 0;
    // No viewers or no capacity is not an error: no block is made, marking does nothing, queries
    // answer 0, and a later Grow adds no flags either.
    if (viewers_ == 0 || capacity <= 0)
        return kListOk;
    // The block holds one row of record flags per viewer, then a changed byte per viewer, then a
    // structure byte per viewer. With 2 viewers and capacity 10 that is 24 bytes: rows at 0 and
    // 10, changed_ at 20, structureChanged_ at 22.
    const size_t rows = static_cast<size_t>(viewers_) * capacity;
    flagBlock_ = static_cast<uint8_t*>(std::calloc(rows + 2 * static_cast<size_t>(viewers_), 1));
    if (flagBlock_ == nullptr)
        return SetError(kListNoMemory);
    flagRowLength_ = capacity;
    changed_ = flagBlock_ + rows;
    structureChanged_ = changed_ + viewers_;
    return kListOk;
}

int TBaseUpdatedList::GrowFlags(int32_t n)
{
    if (flagBlock_ == nullptr)
        return SetError(kListNoBuffer);
    if (growable_ == 0)
        return SetError(kListNotGrowable);
    // Added in 64 bits, as the sum could overflow an int32_t before it is compared.
    if (n < 0 || static_cast<int64_t>(flagRowLength_) + n > INT32_MAX)
        return SetError(kListBadIndex);
    const int32_t rowLength = flagRowLength_ + n;
    const size_t rows = static_cast<size_t>(viewers_) * rowLength;
    // The old block is kept until the new one is filled, so a failed allocation leaves the flags
    // as they were. calloc starts the added columns at 0.
    auto* block = static_cast<uint8_t*>(std::calloc(rows + 2 * static_cast<size_t>(viewers_), 1));
    if (block == nullptr)
        return SetError(kListNoMemory);
    // Rows must be copied one by one because each starts at a new offset: with 2 viewers, growing
    // from 10 to 15 moves the second row from 10 to 15 and changed_ from 20 to 30.
    for (int32_t v = 0; v < viewers_; ++v)
        std::memcpy(block + static_cast<size_t>(v) * rowLength,
                    flagBlock_ + static_cast<size_t>(v) * flagRowLength_, flagRowLength_);
    // One copy takes both the changed and the structure bytes, which lie next to each other.
    std::memcpy(block + rows, changed_, 2 * static_cast<size_t>(viewers_));
    std::free(flagBlock_);
    flagBlock_ = block;
    changed_ = block + rows;
    structureChanged_ = changed_ + viewers_;
    flagRowLength_ = rowLength;
    return SetError(kListOk);
}

int TBaseUpdatedList::Grow(int32_t n)
{
    if (flagBlock_ != nullptr && growable_ != 0 && n >= 0) {
        // The rows can already be wider than the records, when an earlier call widened them and
        // the record growth then failed. With capacity 10, rows of 15 and n = 5 nothing is
        // missing, so only the records grow.
        const int64_t missing = static_cast<int64_t>(capacity_) + n - flagRowLength_;
        if (missing > 0) {
            const int rc = GrowFlags(static_cast<int32_t>(missing));
            if (rc != kListOk)
                return rc;
        }
    }
    return TBaseKeyList::Grow(n);
}

uint8_t* TBaseUpdatedList::UpdatedByte(int32_t index, int32_t viewer) const
{
    // The index is held against count_, so a new record must be counted before it can be marked.
    // That is why the insert methods call the base list first.
    if (flagBlock_ == nullptr || viewer < 0 || viewer >= viewers_ || index < 0 || index >= count_ ||
        index >= flagRowLength_)
        return nullptr;
    return flagBlock_ + static_cast<size_t>(viewer) * flagRowLength_ + index;
}

void TBaseUpdatedList::MarkUpdated(int32_t index)
{
    for (int32_t v = 0; v < viewers_; ++v) {
        uint8_t* flag = UpdatedByte(index, v);
        // An index refused for one viewer is refused for all, so the loop can end here; no changed
        // byte has been set by then.
        if (flag == nullptr)
            return;
        *flag = 1;
        changed_[v] = 1;
    }
}

void TBaseUpdatedList::MarkUpdatedByKey(const void* key, const TKeyDesc& desc)
{
    const int index = Find(key, desc);
    if (index >= 0)
        MarkUpdated(index);
}

void TBaseUpdatedList::MarkChanged()
{
    if (flagBlock_ != nullptr)
        std::memset(changed_, 1, viewers_);
}

// Inserts and deletes do not shift the record flags along with the records, so afterwards a flag
// may stand beside a different record. The structure byte tells the reader not to rely on single
// record flags.
void TBaseUpdatedList::MarkStructureChanged()
{
    if (flagBlock_ == nullptr)
        return;
    std::memset(changed_, 1, viewers_);
    std::memset(structureChanged_, 1, viewers_);
}

int TBaseUpdatedList::IsUpdatedFor(int32_t index, int32_t viewer) const
{
    const uint8_t* flag = UpdatedByte(index, viewer);
    return flag != nullptr ? *flag : 0;
}

int TBaseUpdatedList::IsUpdatedByKeyFor(const void* key, const TKeyDesc& desc, int32_t viewer)
{
    const int index = Find(key, desc);
    return index >= 0 ? IsUpdatedFor(index, viewer) : 0;
}

int TBaseUpdatedList::IsChanged() const
{
    return flagBlock_ != nullptr ? changed_[0] : 0;
}

void TBaseUpdatedList::ClearChanged()
{
    if (flagBlock_ != nullptr)
        changed_[0] = 0;
}

int TBaseUpdatedList::IsStructureChanged() const
{
    return flagBlock_ != nullptr ? structureChanged_[0] : 0;
}

void TBaseUpdatedList::ClearStructureChanged()
{
    if (flagBlock_ != nullptr)
        structureChanged_[0] = 0;
}

void TBaseUpdatedList::ClearUpdatedFor(int32_t viewer)
{
    if (flagBlock_ == nullptr || viewer < 0 || viewer >= viewers_)
        return;
    // Clears only the records in use. After a delete, a flag behind the last record can stay 1,
    // which does no harm: a record added there is marked by MarkInserted anyway.
    const int32_t n = count_ < flagRowLength_ ? count_ : flagRowLength_;
    if (n > 0)
        std::memset(flagBlock_ + static_cast<size_t>(viewer) * flagRowLength_, 0, n);
}

// Touches viewer 0 alone; the record flags of other viewers stay until ClearUpdatedFor is called
// for them.
void TBaseUpdatedList::ClearAllFlags()
{
    ClearUpdatedFor(0);
    ClearChanged();
    ClearStructureChanged();
}

int TBaseUpdatedList::ClearList()
{
    // Tested before Clear, while count_ still tells whether there were records. Clearing an empty
    // list reports no change, so nothing is redrawn for it.
    if (flagBlock_ != nullptr && count_ > 0) {
        std::memset(flagBlock_, 0, static_cast<size_t>(viewers_) * flagRowLength_);
        MarkStructureChanged();
    }
    return Clear();
}

void TBaseUpdatedList::ZeroAllMarked()
{
    for (int32_t i = 0; i < count_; ++i)
        MarkUpdated(i);
    ZeroAll();
}

void TBaseUpdatedList::MarkInserted(int32_t index)
{
    // The flag rows were widened by Grow before the record buffer grew.
    MarkUpdated(index);
    MarkStructureChanged();
}

int TBaseUpdatedList::InsertAt(int32_t index, const TKeyDesc& desc, const void* record)
{
    const int rc = TBaseKeyList::InsertAt(index, desc, record);
    if (rc == kListOk)
        MarkInserted(index);
    return rc;
}

int TBaseUpdatedList::AddRecord(const TKeyDesc& desc, const void* record)
{
    const int rc = TBaseKeyList::AddRecord(desc, record);
    // The base call leaves the new record's position in lastIndex_, which need not be the end of
    // the list when the key flags ask for sorting.
    if (rc == kListOk)
        MarkInserted(lastIndex_);
    return rc;
}

void* TBaseUpdatedList::AppendEmpty()
{
    void* record = TBaseKeyList::AppendEmpty();
    // The record is marked before the caller has filled it, so filling it through the returned
    // pointer needs no further mark.
    if (record != nullptr)
        MarkInserted(lastIndex_);
    return record;
}

void* TBaseUpdatedList::AddKey(const void* key, const TKeyDesc& desc)
{
    void* record = TBaseKeyList::AddKey(key, desc);
    if (record != nullptr)
        MarkInserted(lastIndex_);
    return record;
}

int TBaseUpdatedList::Replace(int32_t index, const void* record)
{
    const int rc = TBaseKeyList::Replace(index, record);
    if (rc == kListOk)
        MarkUpdated(index);
    return rc;
}

int TBaseUpdatedList::ReplaceByKey(const void* key, const TKeyDesc& desc, const void* record)
{
    const int index = Find(key, desc);
    // A negative result of Find is passed on as the error code.
    return index < 0 ? index : Replace(index, record);
}

int TBaseUpdatedList::Delete(int32_t index)
{
    const int rc = TBaseKeyList::Delete(index);
    if (rc == kListOk)
        MarkStructureChanged();
    return rc;
}

int TBaseUpdatedList::DeleteByKey(const void* key, const TKeyDesc& desc)
{
    const int index = Find(key, desc);
    return index < 0 ? index : Delete(index);
}

void* TBaseUpdatedList::AtForUpdate(int32_t index)
{
    MarkUpdated(index);
    return TBaseKeyList::At(index);
}

// ------------------------------------------------------ TBaseIndexedKeyList

TBaseIndexedKeyList::TBaseIndexedKeyList(void* buffer, int32_t capacity, int32_t recordSize, int32_t viewers,
                                         int32_t keySize, int32_t keyOffset, uint8_t keyFlags)
    : TBaseUpdatedList(buffer, capacity, recordSize, viewers), index_(nullptr, 0, 1, 0)
{
    // index_ was built with no capacity and no viewers, so it keeps no flags; InitIndex gives it
    // its real record size. If this step is skipped, the key length stays 0, and the add methods
    // refuse on that.
    if (lastError_ == kListOk)
        InitIndex(capacity, keySize, keyOffset, keyFlags);
}

int TBaseIndexedKeyList::InitIndex(int32_t capacity, int32_t keySize, int32_t keyOffset, uint8_t keyFlags)
{
    // The key must lie wholly inside the record: in a 68-byte record an 8-byte key may start at 60
    // but not at 61. The upper size limit lets an entry fit the fixed buffer in AddIndexEntry.
    if (keySize <= 0 || keySize > kMaxIndexedKeySize || keyOffset < 0 ||
        static_cast<int64_t>(keyOffset) + keySize > recordSize_)
        return SetError(kListBadIndex);
    callerFlags_ = keyFlags;
    const uint8_t mode = keyFlags & kKeyCompareMask;
    // Records are only ever appended: the order lives in the index.
    recordDesc_ = {keyOffset, keySize,
                   static_cast<uint8_t>(
                       mode | ((keyFlags & kKeyBinaryInsert) ? kKeyBinaryInsert : (keyFlags & kKeyUnique)))};
    // In an index entry the key comes after the 4-byte record number, so an 8-byte key makes
    // entries of 12 bytes with the key at offset 4.
    indexDesc_ = {4, keySize, keyFlags};
    index_.InitList(nullptr, capacity, keySize + 4);
    return SetError(index_.LastError());
}

void TBaseIndexedKeyList::SetGrowable(uint8_t growable, int32_t growStep)
{
    TBaseUpdatedList::SetGrowable(growable, growStep);
    // Both lists start with the same capacity and hold one entry per record. An index that could
    // not grow along would refuse entries, and IndexAppended would take the new records out again.
    index_.SetGrowable(growable, growStep);
}

int TBaseIndexedKeyList::ClearList()
{
    index_.ClearList();
    return TBaseUpdatedList::ClearList();
}

int TBaseIndexedKeyList::IndexError()
{
    return SetError(index_.LastError());
}

int32_t TBaseIndexedKeyList::RecordIndexAt(int32_t entry)
{
    // -1 stands for an entry that does not exist. The number is copied out bytewise, since entries
    // of odd sizes (a 5-byte key gives 9) do not keep it aligned.
    int32_t recordIndex = -1;
    if (const void* p = index_.At(entry))
        std::memcpy(&recordIndex, p, sizeof recordIndex);
    return recordIndex;
}

// Returns the record's current number or a negative error. The number holds only until a delete,
// which moves later records down by one.
int TBaseIndexedKeyList::IndexOf(const void* key)
{
    const int entry = index_.Find(key, indexDesc_);
    if (entry < 0)
        return IndexError();
    SetError(kListOk);
    return RecordIndexAt(entry);
}

int TBaseIndexedKeyList::CheckExists(const void* key)
{
    const int rc = IndexOf(key);
    return rc >= 0 ? kListOk : rc;
}

int TBaseIndexedKeyList::CheckUnique(const void* key)
{
    if (index_.CheckUnique(key, indexDesc_) != kListOk)
        return IndexError();
    return SetError(kListOk);
}

int TBaseIndexedKeyList::AddIndexEntry(const void* record, int32_t recordIndex)
{
    if (record == nullptr || indexDesc_.KeyLength <= 0)
        return SetError(kListBadIndex);
    uint8_t entry[kIndexEntryArea] = {};
    std::memcpy(entry, &recordIndex, sizeof recordIndex);
    std::memcpy(entry + 4, static_cast<const uint8_t*>(record) + recordDesc_.KeyOffset, indexDesc_.KeyLength);
    return SetError(index_.AddRecord(indexDesc_, entry));
}

int TBaseIndexedKeyList::IndexAppended(int32_t recordIndex, int32_t* outIndex)
{
    // Slot is asked after the append, because the append may have moved the buffer.
    const int rc = AddIndexEntry(Slot(recordIndex), recordIndex);
    if (rc != kListOk) {
        // The base delete is called directly, as this class's own Delete refuses a record without
        // an index entry. The error is set again afterwards, so the caller learns why the indexing
        // failed and not how the delete went.
        TBaseList::Delete(recordIndex);
        return SetError(rc);
    }
    if (outIndex != nullptr)
        *outIndex = recordIndex;
    return SetError(kListOk);
}

int TBaseIndexedKeyList::AddRecord(const void* record, int32_t* outIndex)
{
    if (record == nullptr || indexDesc_.KeyLength <= 0)
        return SetError(kListBadIndex);
    // Uniqueness is decided on the index: the same compare as a scan of the
    // records, but a binary search when the index is sorted.
    if (callerFlags_ & kKeyUnique) {
        // Checked before anything is appended, so a duplicate key leaves records, index and flags
        // untouched.
        const int rc = CheckUnique(static_cast<const uint8_t*>(record) + recordDesc_.KeyOffset);
        if (rc != kListOk)
            return rc;
    }
    TKeyDesc append = recordDesc_;
    // The index has already settled uniqueness; with the flag left on, the record list would be
    // asked to check it a second time.
    append.Flags &= ~kKeyUnique;
    const int rc = TBaseUpdatedList::AddRecord(append, record);
    if (rc != kListOk)
        return rc;
    return IndexAppended(lastIndex_, outIndex);
}

void* TBaseIndexedKeyList::AddKey(const void* key, int32_t* outIndex)
{
    if (key == nullptr || indexDesc_.KeyLength <= 0) {
        SetError(kListBadIndex);
        return nullptr;
    }
    if ((callerFlags_ & kKeyUnique) && CheckUnique(key) != kListOk)
        return nullptr;
    // The key may live in this list's own buffer, which the append can move.
    uint8_t keyCopy[kMaxIndexedKeySize];
    std::memcpy(keyCopy, key, indexDesc_.KeyLength);
    auto* record = static_cast<uint8_t*>(TBaseUpdatedList::AppendEmpty());
    if (record == nullptr)
        return nullptr;
    // The key must be in the record before IndexAppended runs, which reads it from there to build
    // the entry.
    std::memcpy(record + recordDesc_.KeyOffset, keyCopy, indexDesc_.KeyLength);
    const int32_t recordIndex = lastIndex_;
    return IndexAppended(recordIndex, outIndex) == kListOk ? Slot(recordIndex) : nullptr;
}

int TBaseIndexedKeyList::Replace(int32_t index, const void* record)
{
    // Only a valid record and index are compared here; for others the base Replace gives the
    // answer. Keys count as equal when CompareKeys says so under recordDesc_.
    if (record != nullptr && IsValidIndex(index) && indexDesc_.KeyLength > 0 &&
        CompareKeys(static_cast<const uint8_t*>(record) + recordDesc_.KeyOffset,
                    Slot(index) + recordDesc_.KeyOffset, recordDesc_) != 0)
        return SetError(kListBadIndex);
    return TBaseUpdatedList::Replace(index, record);
}

int TBaseIndexedKeyList::ReplaceRecord(const void* record)
{
    if (record == nullptr)
        return SetError(kListBadIndex);
    return ReplaceByKey(static_cast<const uint8_t*>(record) + recordDesc_.KeyOffset, record);
}

int TBaseIndexedKeyList::ReplaceByKey(const void* key, const void* record)
{
    // The key finds the record, but the new record's own key counts too: Replace refuses it when
    // the two differ.
    const int index = IndexOf(key);
    return index < 0 ? index : Replace(index, record);
}

int TBaseIndexedKeyList::Delete(int32_t index)
{
    bool indexed = false;
    // The index is ordered by key, not by record number, so the entry has to be searched from the
    // start. This also serves as the range check: a number outside the list, such as -1, has no
    // entry and is refused before any record is deleted.
    for (int32_t e = 0; e < index_.Count() && !indexed; ++e)
        indexed = RecordIndexAt(e) == index;
    if (!indexed)
        return SetError(kListBadIndex);
    const int rc = TBaseUpdatedList::Delete(index);
    if (rc != kListOk)
        return rc;
    RenumberIndex(index);
    return SetError(kListOk);
}

void TBaseIndexedKeyList::RenumberIndex(int32_t deletedIndex)
{
    // Brings the record numbers back in step: after record 2 of 0 to 4 is deleted, its entry goes,
    // 3 becomes 2 and 4 becomes 3. The loop runs backwards because deleting an entry moves later
    // ones down; forwards, the entry that moves into the gap would be skipped. The keys are not
    // touched, so the index order holds.
    for (int32_t e = index_.Count() - 1; e >= 0; --e) {
        const int32_t recordIndex = RecordIndexAt(e);
        if (recordIndex > deletedIndex) {
            const int32_t moved = recordIndex - 1;
            std::memcpy(index_.At(e), &moved, sizeof moved);
        } else if (recordIndex == deletedIndex) {
            index_.Delete(e);
        }
    }
}

int TBaseIndexedKeyList::GetByKey(const void* key, void* destination)
{
    const int index = IndexOf(key);
    return index < 0 ? index : TBaseList::Get(index, destination);
}

// Marks nothing, so a change made through this pointer goes unnoticed by the viewers;
// FindRecordForUpdate is the one for changes.
void* TBaseIndexedKeyList::FindRecord(const void* key)
{
    const int index = IndexOf(key);
    return index < 0 ? nullptr : TBaseList::At(index);
}

// The caller must leave the key bytes as they are: the index holds its own copy of the key and
// would go on finding the record under the old one.
void* TBaseIndexedKeyList::FindRecordForUpdate(const void* key)
{
    const int index = IndexOf(key);
    return index < 0 ? nullptr : AtForUpdate(index);
}

void TBaseIndexedKeyList::MarkUpdatedByKey(const void* key)
{
    const int index = IndexOf(key);
    if (index >= 0)
        TBaseUpdatedList::MarkUpdated(index);
}

// Answers for viewer 0, and gives 0 both for an unchanged record and for a key that is not found;
// after the latter, lastError_ holds the reason.
int TBaseIndexedKeyList::IsUpdatedByKey(const void* key)
{
    const int index = IndexOf(key);
    return index < 0 ? 0 : TBaseUpdatedList::IsUpdated(index);
}
