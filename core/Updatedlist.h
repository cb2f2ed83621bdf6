// Keyed record lists that remember what changed, per viewer, so that windows
// redraw only the rows whose records changed (and everything when records
// were inserted or deleted); and the indexed list whose records keep their
// slots for the grids while a sorted side index finds them by key.
//
// The list-wide changed and structure-changed flags are read and cleared for
// viewer 0 only; record flags are kept and cleared per viewer.
#pragma once

#include "core/Baselist.h"

#include <cstdint>

class TBaseUpdatedList : public TBaseKeyList {
  public:
    TBaseUpdatedList(void* buffer, int32_t capacity, int32_t recordSize, int32_t viewers);
    ~TBaseUpdatedList() override;

    int InitFlags(int32_t viewers, int32_t capacity);
    int GrowFlags(int32_t n);
    // Record growth widens the flag rows first, so a record never exists
    // without its flags; when they cannot be widened the growth fails.
    int Grow(int32_t n) override;

    void MarkUpdated(int32_t index);
    void MarkUpdatedByKey(const void* key, const TKeyDesc& desc);
    void MarkChanged();
    void MarkStructureChanged();

    int IsUpdatedFor(int32_t index, int32_t viewer) const;
    int IsUpdated(int32_t index) const { return IsUpdatedFor(index, 0); }
    int IsUpdatedByKeyFor(const void* key, const TKeyDesc& desc, int32_t viewer);
    int IsUpdatedByKey(const void* key, const TKeyDesc& desc) { return IsUpdatedByKeyFor(key, desc, 0); }
    int IsChanged() const;
    void ClearChanged();
    int IsStructureChanged() const;
    void ClearStructureChanged();
    void ClearUpdatedFor(int32_t viewer);
    void ClearUpdated() { ClearUpdatedFor(0); }
    void ClearAllFlags();

    int ClearList();
    void ZeroAllMarked();
    void MarkInserted(int32_t index);

    int InsertAt(int32_t index, const TKeyDesc& desc, const void* record);
    int AddRecord(const TKeyDesc& desc, const void* record);
    void* AppendEmpty();
    void* AddKey(const void* key, const TKeyDesc& desc);
    int Replace(int32_t index, const void* record);
    int ReplaceByKey(const void* key, const TKeyDesc& desc, const void* record);
    int Delete(int32_t index);
    int DeleteByKey(const void* key, const TKeyDesc& desc);
    // Marks the record, then hands it out for a change in place.
    void* AtForUpdate(int32_t index);

    int32_t Viewers() const { return viewers_; }
    int32_t FlagRowLength() const { return flagRowLength_; }

  private:
    void FreeFlags();
    // The updated byte of a record for a viewer, or null outside the records
    // in use or outside the flag rows.
    uint8_t* UpdatedByte(int32_t index, int32_t viewer) const;

    int32_t flagRowLength_ = 0;
    int32_t viewers_ = 0;
    uint8_t* changed_ = nullptr;
    uint8_t* structureChanged_ = nullptr;
    uint8_t* flagBlock_ = nullptr;
};

// Records stay in the slot they were appended to; an index of
// {int32 record index, key bytes} entries, ordered by the caller's key flags,
// finds them. A key is at most kMaxIndexedKeySize bytes.
class TBaseIndexedKeyList : public TBaseUpdatedList {
  public:
    static constexpr int32_t kIndexEntryArea = 1000;
    static constexpr int32_t kMaxIndexedKeySize = kIndexEntryArea - 4;

    TBaseIndexedKeyList(void* buffer, int32_t capacity, int32_t recordSize, int32_t viewers, int32_t keySize,
                        int32_t keyOffset, uint8_t keyFlags);

    int InitIndex(int32_t capacity, int32_t keySize, int32_t keyOffset, uint8_t keyFlags);
    void SetGrowable(uint8_t growable, int32_t growStep);
    int ClearList();

    int IndexOf(const void* key);
    bool Exists(const void* key) { return IndexOf(key) >= 0; }
    bool NotExists(const void* key) { return !Exists(key); }
    int CheckExists(const void* key);
    int CheckUnique(const void* key);

    int AddIndexEntry(const void* record, int32_t recordIndex);
    int AddRecord(const void* record, int32_t* outIndex = nullptr);
    void* AddKey(const void* key, int32_t* outIndex = nullptr);

    // Replacing never changes a record's key: the index would no longer find
    // it. A record with another key is refused with -3.
    int ReplaceRecord(const void* record);
    int ReplaceByKey(const void* key, const void* record);
    int Replace(int32_t index, const void* record);
    int Delete(int32_t index);

    int GetByKey(const void* key, void* destination);
    int Get(int32_t index, void* destination) { return TBaseList::Get(index, destination); }
    void* FindRecord(const void* key);
    void* At(int32_t index) { return TBaseList::At(index); }
    void* FindRecordForUpdate(const void* key);

    void MarkUpdatedByKey(const void* key);
    void MarkUpdated(int32_t index) { TBaseUpdatedList::MarkUpdated(index); }
    int IsUpdatedByKey(const void* key);
    int IsUpdated(int32_t index) const { return TBaseUpdatedList::IsUpdated(index); }

    const TKeyDesc& RecordDesc() const { return recordDesc_; }
    const TKeyDesc& IndexDesc() const { return indexDesc_; }
    const TBaseUpdatedList& Index() const { return index_; }

  private:
    // The record list's own inserts, deletes and clears would leave the index
    // behind; only the operations above keep both in step.
    using TBaseUpdatedList::Clear;
    using TBaseUpdatedList::DeleteByKey;
    using TBaseUpdatedList::Insert;
    using TBaseUpdatedList::InsertAt;

    // Copies the index list's error into the record list's and returns it.
    int IndexError();
    // Index entry -> record index.
    int32_t RecordIndexAt(int32_t entry);
    // Indexes the record just appended at `recordIndex`; when that fails the
    // record is taken out again, so that no record exists that no key finds.
    int IndexAppended(int32_t recordIndex, int32_t* outIndex);
    void RenumberIndex(int32_t deletedIndex);

    uint8_t callerFlags_ = 0;
    TKeyDesc recordDesc_{};
    TKeyDesc indexDesc_{};
    TBaseUpdatedList index_;
};
