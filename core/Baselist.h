// Growable arrays of fixed-size records copied by value, and the keyed search
// over them. Every data module keeps its records (orders, positions, products,
// hosts, queued requests ...) in these lists, usually through the typed
// templates of core/Keylist.h. GUI thread only; no locks.
//
// Results: 0 for success or a negative code (the kList* values below). Most
// operations also keep their result as the list's last error, so a caller that
// got a null pointer can still ask why.
//
// A pointer returned by a lookup points into the record buffer and is valid
// only until the next insert, delete or growth of that list.
#pragma once

#include <cstdint>

// Result codes of every list operation.
constexpr int kListOk = 0;
constexpr int kListNoBuffer = -1;
constexpr int kListFull = -2;
constexpr int kListBadIndex = -3; // also a bad argument
constexpr int kListNotFound = -4;
constexpr int kListDuplicate = -5;
constexpr int kListNoMemory = -6;
constexpr int kListNotGrowable = -7;

// Key flags. Bits 0-1 are the compare mode.
constexpr uint8_t kKeyCompareMask = 0x03;
constexpr uint8_t kKeyCompareBytes = 0;        // memcmp
constexpr uint8_t kKeyCompareText = 1;         // strncmp: stops at a NUL
constexpr uint8_t kKeyCompareBytesFromEnd = 2; // last byte first: little-endian unsigned order
constexpr uint8_t kKeyCompareTextNoCase = 3;   // upper-cased in the C locale, stops at the searched key's NUL
constexpr uint8_t kKeyUnique = 0x04;
constexpr uint8_t kKeySorted = 0x08;
constexpr uint8_t kKeyDescending = 0x10;
constexpr uint8_t kKeyBinaryInsert = 0x80; // a sorted list finds its insert slot by binary search

// Where the key sits in a record and how keys compare. Passed to every keyed
// operation; the typed lists keep one.
struct TKeyDesc {
    int32_t KeyOffset;
    int32_t KeyLength;
    uint8_t Flags;
};

// Compares the searched key (first) with a record's key (second) the way the
// descriptor's compare mode says: < 0, 0 or > 0.
int CompareKeys(const void* key, const void* recordKey, const TKeyDesc& desc);

// Unsigned bytes compared from the last byte towards the first; the result is
// the difference of the first differing bytes met.
int CompareBytesFromEnd(const void* a, const void* b, int32_t length);

class TBaseList {
  public:
    // A null buffer makes the list own a zero-filled buffer of `capacity`
    // records; a supplied buffer stays the caller's and is never freed.
    TBaseList(void* buffer, int32_t capacity, int32_t recordSize);
    virtual ~TBaseList();
    TBaseList(const TBaseList&) = delete;
    TBaseList& operator=(const TBaseList&) = delete;

    int InitList(void* buffer, int32_t capacity, int32_t recordSize);
    void FreeList();

    void SetGrowable(uint8_t growable, int32_t growStep);
    // Adds n zeroed slots. A caller-supplied buffer is never replaced: the
    // list cannot free it, and the caller may still hold it, so it answers -7.
    virtual int Grow(int32_t n);

    int Clear();
    void ZeroAll();
    int FillAll();

    int Insert(int32_t index, const void* record);
    void* InsertEmpty(int32_t index);
    void* AppendEmpty();
    int Replace(int32_t index, const void* record);
    int Delete(int32_t index);
    int Get(int32_t index, void* destination);
    void* At(int32_t index);

    bool IsEmpty() const { return count_ <= 0; }
    bool IsFull() const { return count_ >= capacity_; }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t RecordSize() const { return recordSize_; }
    int32_t GrowStep() const { return growStep_; }
    bool IsGrowable() const { return growable_ != 0; }
    bool HasExternalBuffer() const { return external_ != 0; }
    int LastError() const { return lastError_; }
    int32_t LastIndex() const { return lastIndex_; }

  protected:
    int SetError(int code)
    {
        lastError_ = static_cast<int16_t>(code);
        return code;
    }
    uint8_t* Slot(int32_t index) const { return buffer_ + static_cast<int64_t>(index) * recordSize_; }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < count_; }

    uint8_t* buffer_ = nullptr;
    uint8_t external_ = 1;
    uint8_t growable_ = 0;
    int32_t recordSize_ = 0;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t growStep_ = 0;
    int16_t lastError_ = 0;
    int32_t lastIndex_ = 0;
};

class TBaseKeyList : public TBaseList {
  public:
    using TBaseList::TBaseList;

    int FindInsertPos(const void* key, const TKeyDesc& desc);
    int FindLinear(const void* key, const TKeyDesc& desc);
    int FindBinary(const void* key, const TKeyDesc& desc, int32_t* insertPos = nullptr);
    int Find(const void* key, const TKeyDesc& desc);
    bool Exists(const void* key, const TKeyDesc& desc) { return Find(key, desc) >= 0; }
    bool NotExists(const void* key, const TKeyDesc& desc) { return !Exists(key, desc); }
    int CheckExists(const void* key, const TKeyDesc& desc);
    int CheckUnique(const void* key, const TKeyDesc& desc);

    int InsertAt(int32_t index, const TKeyDesc& desc, const void* record);
    void* InsertKeyAt(int32_t index, const void* key, const TKeyDesc& desc);
    int AddRecord(const TKeyDesc& desc, const void* record);
    void* AddKey(const void* key, const TKeyDesc& desc);

    int ReplaceByKey(const void* key, const TKeyDesc& desc, const void* record);
    int DeleteByKey(const void* key, const TKeyDesc& desc);
    int GetByKey(const void* key, const TKeyDesc& desc, void* destination);
    void* FindRecord(const void* key, const TKeyDesc& desc);
    int GetKeyAt(int32_t index, void* destination, const TKeyDesc& desc);

  protected:
    bool IsValidDesc(const TKeyDesc& desc) const
    {
        return desc.KeyOffset >= 0 && desc.KeyLength > 0 &&
               static_cast<int64_t>(desc.KeyOffset) + desc.KeyLength <= recordSize_;
    }
    // The slot at which the key keeps a sorted list in order, or an error.
    // Duplicates of a unique key are refused here, so the insert itself
    // need not search again.
    int FindAddPos(const void* key, const TKeyDesc& desc);
    int SortedInsertPos(const void* key, const TKeyDesc& desc);
};
