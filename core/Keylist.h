// The typed record lists every data module declares: a record type, its key
// and a viewer count bound to the lists of core/Updatedlist.h at compile time.
//
//   __TSingleKeyList<TAccOrder, 240, int32_t, 4, 16, kKeyUnique, 1> orders(100, 1);
//   __TBaseIndexedKeyList<TProduct, 1512, char, 16, 832, 15, 1> products(10000);
//
// Key type `char` names a text field of `KeySize` characters (product codes,
// account numbers); any other key type is one value of exactly `KeySize` bytes.
// A key type equal to the record type, sized as the record, with flags 0 makes
// a list without a real key: a plain queue or array.
#pragma once

#include "core/Updatedlist.h"

#include <cstdint>
#include <type_traits>

namespace qm::detail {

// Checks at compile time that the sizes and offsets written in a list declaration fit the record
// and key types. The asserts inside do the work; the returned true only lets the function stand in
// a static_assert, so that instantiating a list class triggers them.
template <class TRec, int32_t RecSize, class TKey, int32_t KeySize, int32_t KeyOffset>
constexpr bool CheckRecordAndKey()
{
    // Records live in raw buffers and are moved with memcpy/memmove.
    static_assert(std::is_trivially_copyable_v<TRec>, "list records must be trivially copyable");
    // The base list is given RecSize as its record size, so a field added to a record without
    // changing its declarations has to stop the build here.
    static_assert(sizeof(TRec) == RecSize, "record size differs from the record type");
    static_assert(std::is_trivially_copyable_v<TKey>, "keys must be trivially copyable");
    // A `char` key is exempt because sizeof(char) is 1 while KeySize counts the characters of the
    // whole field, such as 16. An int32_t key must be declared with 4.
    static_assert(std::is_same_v<TKey, char> || sizeof(TKey) == KeySize,
                  "key size differs from the key type");
    // For a product of 1512 bytes with its 16-byte code at 832, the key ends at 848, inside the
    // record. A key that is the whole record, at offset 0, just fits as well.
    static_assert(KeySize > 0 && KeyOffset >= 0 && KeyOffset + KeySize <= RecSize,
                  "key lies outside the record");
    return true;
}

} // namespace qm::detail

// A typed front for TBaseUpdatedList. The base works on untyped records and is given the key
// description with each keyed call, so the methods here add `desc_`, take typed pointers or
// references and cast record pointers back to TRec. They hide the base methods of the same name,
// which is why each call names the base class.
template <class TRec, int32_t RecSize, class TKey, int32_t KeySize, int32_t KeyOffset, uint8_t KeyFlags,
          int32_t ViewerCount>
class __TSingleKeyList : public TBaseUpdatedList {
    static_assert(qm::detail::CheckRecordAndKey<TRec, RecSize, TKey, KeySize, KeyOffset>());

  public:
    // A growable list grows by its initial capacity each time it fills.
    __TSingleKeyList(int32_t capacity, uint8_t growable)
        : TBaseUpdatedList(nullptr, capacity, RecSize, ViewerCount), desc_{KeyOffset, KeySize, KeyFlags}
    {
        // Without growth the capacity is a fixed limit, and adding to a full list answers
        // kListFull.
        if (growable)
            SetGrowable(1, capacity);
    }

    const TKeyDesc& Desc() const { return desc_; }

    // The pointer leads to the stored record itself, so a change made through it is seen by later
    // reads. Adding or deleting can move records; fetch the pointer again afterwards.
    TRec* At(int32_t index) { return static_cast<TRec*>(TBaseUpdatedList::At(index)); }
    TRec* AtForUpdate(int32_t index) { return static_cast<TRec*>(TBaseUpdatedList::AtForUpdate(index)); }
    // Taking a TRec reference gives the base a buffer of exactly RecSize bytes, which an untyped
    // pointer could not promise.
    int Get(int32_t index, TRec& destination) { return TBaseUpdatedList::Get(index, &destination); }
    int Replace(int32_t index, const TRec& record) { return TBaseUpdatedList::Replace(index, &record); }
    TRec* AppendEmpty() { return static_cast<TRec*>(TBaseUpdatedList::AppendEmpty()); }

    int FindInsertPos(const TKey* key) { return TBaseUpdatedList::FindInsertPos(key, desc_); }
    int FindLinear(const TKey* key) { return TBaseUpdatedList::FindLinear(key, desc_); }
    int FindBinary(const TKey* key, int32_t* insertPos = nullptr)
    {
        return TBaseUpdatedList::FindBinary(key, desc_, insertPos);
    }
    int Find(const TKey* key) { return TBaseUpdatedList::Find(key, desc_); }
    bool Exists(const TKey* key) { return TBaseUpdatedList::Exists(key, desc_); }
    bool NotExists(const TKey* key) { return TBaseUpdatedList::NotExists(key, desc_); }
    int CheckExists(const TKey* key) { return TBaseUpdatedList::CheckExists(key, desc_); }
    int CheckUnique(const TKey* key) { return TBaseUpdatedList::CheckUnique(key, desc_); }

    int InsertAt(int32_t index, const TRec& record)
    {
        return TBaseUpdatedList::InsertAt(index, desc_, &record);
    }
    TRec* InsertKeyAt(int32_t index, const TKey* key)
    {
        return static_cast<TRec*>(TBaseUpdatedList::InsertKeyAt(index, key, desc_));
    }
    int AddRecord(const TRec& record) { return TBaseUpdatedList::AddRecord(desc_, &record); }
    // Null when the record cannot be added, for example because a unique key is already there;
    // LastError then tells the reason.
    TRec* AddKey(const TKey* key) { return static_cast<TRec*>(TBaseUpdatedList::AddKey(key, desc_)); }
    int ReplaceByKey(const TKey* key, const TRec& record)
    {
        return TBaseUpdatedList::ReplaceByKey(key, desc_, &record);
    }
    int DeleteByKey(const TKey* key) { return TBaseUpdatedList::DeleteByKey(key, desc_); }
    int GetByKey(const TKey* key, TRec& destination)
    {
        return TBaseUpdatedList::GetByKey(key, desc_, &destination);
    }
    // Null when no record has the key.
    TRec* FindRecord(const TKey* key) { return static_cast<TRec*>(TBaseUpdatedList::FindRecord(key, desc_)); }
    int GetKeyAt(int32_t index, TKey* destination)
    {
        return TBaseUpdatedList::GetKeyAt(index, destination, desc_);
    }

    void MarkUpdatedByKey(const TKey* key) { TBaseUpdatedList::MarkUpdatedByKey(key, desc_); }
    int IsUpdatedByKeyFor(const TKey* key, int32_t viewer)
    {
        return TBaseUpdatedList::IsUpdatedByKeyFor(key, desc_, viewer);
    }
    int IsUpdatedByKey(const TKey* key) { return TBaseUpdatedList::IsUpdatedByKey(key, desc_); }

  private:
    // Set once from the declaration, for example {16, 4, kKeyUnique} for a list of orders, so that
    // each keyed call looks for the key at the same place and under the same flags.
    TKeyDesc desc_;
};

// A typed front for TBaseIndexedKeyList. Unlike the single-key list it hands the key's size,
// offset and flags to the base once, in the constructor, so its keyed calls pass the key alone and
// no key description is kept here.
template <class TRec, int32_t RecSize, class TKey, int32_t KeySize, int32_t KeyOffset, uint8_t KeyFlags,
          int32_t ViewerCount>
class __TBaseIndexedKeyList : public TBaseIndexedKeyList {
    static_assert(qm::detail::CheckRecordAndKey<TRec, RecSize, TKey, KeySize, KeyOffset>());
    // An index entry is built in a fixed work area: {int32 record index, key}.
    static_assert(KeySize <= TBaseIndexedKeyList::kMaxIndexedKeySize, "key too long for the index");

  public:
    // Growth is set by the owning module with SetGrowable.
    explicit __TBaseIndexedKeyList(int32_t capacity)
        : TBaseIndexedKeyList(nullptr, capacity, RecSize, ViewerCount, KeySize, KeyOffset, KeyFlags)
    {
    }

    TRec* At(int32_t index) { return static_cast<TRec*>(TBaseIndexedKeyList::At(index)); }
    TRec* AtForUpdate(int32_t index) { return static_cast<TRec*>(TBaseIndexedKeyList::AtForUpdate(index)); }
    int Get(int32_t index, TRec& destination) { return TBaseIndexedKeyList::Get(index, &destination); }
    int Replace(int32_t index, const TRec& record) { return TBaseIndexedKeyList::Replace(index, &record); }

    int IndexOf(const TKey* key) { return TBaseIndexedKeyList::IndexOf(key); }
    bool Exists(const TKey* key) { return TBaseIndexedKeyList::Exists(key); }
    bool NotExists(const TKey* key) { return TBaseIndexedKeyList::NotExists(key); }
    int CheckExists(const TKey* key) { return TBaseIndexedKeyList::CheckExists(key); }
    int CheckUnique(const TKey* key) { return TBaseIndexedKeyList::CheckUnique(key); }

    int AddRecord(const TRec& record, int32_t* outIndex = nullptr)
    {
        return TBaseIndexedKeyList::AddRecord(&record, outIndex);
    }
    TRec* AddKey(const TKey* key, int32_t* outIndex = nullptr)
    {
        return static_cast<TRec*>(TBaseIndexedKeyList::AddKey(key, outIndex));
    }
    // No key is passed, so the record to replace can only be found by the key inside `record`;
    // ReplaceByKey takes the key separately.
    int ReplaceRecord(const TRec& record) { return TBaseIndexedKeyList::ReplaceRecord(&record); }
    int ReplaceByKey(const TKey* key, const TRec& record)
    {
        return TBaseIndexedKeyList::ReplaceByKey(key, &record);
    }
    int GetByKey(const TKey* key, TRec& destination)
    {
        return TBaseIndexedKeyList::GetByKey(key, &destination);
    }
    TRec* FindRecord(const TKey* key) { return static_cast<TRec*>(TBaseIndexedKeyList::FindRecord(key)); }
    TRec* FindRecordForUpdate(const TKey* key)
    {
        return static_cast<TRec*>(TBaseIndexedKeyList::FindRecordForUpdate(key));
    }
    void MarkUpdatedByKey(const TKey* key) { TBaseIndexedKeyList::MarkUpdatedByKey(key); }
    int IsUpdatedByKey(const TKey* key) { return TBaseIndexedKeyList::IsUpdatedByKey(key); }
};
