/*
 * Checks two record lists that remember, for each viewer, which records have changed: a plain one
 * that is given a key description with each keyed call, and one that also keeps a sorted index
 * from key to record number. Most tests fill a list with small keyed records, clear the flags that
 * filling set, run an operation and then read the record flags and the list-wide changed and
 * structure flags. The indexed tests also check that records, index and flags still agree after
 * deletes, refusals and growth.
 */
#include "core/Updatedlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Eight bytes: the key at offset 0 and the tag at offset 4. The key offsets and lengths given to
// the lists below must match this layout.
struct UpdatedRec {
    char key[4];
    int32_t tag;
};

constexpr TKeyDesc kTextUnique{0, 4, kKeyCompareText | kKeyUnique};

UpdatedRec MakeUpdatedRec(const char* key, int32_t tag = 0)
{
    UpdatedRec r{};
    // strncpy fills the rest of a short key with zeros, so all four compared bytes are defined. A
    // four-character key would have no terminator.
    std::strncpy(r.key, key, sizeof r.key);
    r.tag = tag;
    return r;
}

// Gives record i the tag i and a two-letter key, so the keys are distinct and ascending up to 676
// records. A failed ASSERT leaves only this helper; the calling test goes on.
void AddAll(TBaseUpdatedList& list, int n)
{
    for (int i = 0; i < n; ++i) {
        // Record 5 gets "AF", record 27 gets "BB" (27 / 26 = 1, 27 % 26 = 1); the last two bytes
        // are zero.
        char key[4] = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
        const UpdatedRec r = MakeUpdatedRec(key, i);
        ASSERT_EQ(list.AddRecord(kTextUnique, &r), kListOk);
    }
}

// ----------------------------------------------------------- TBaseUpdatedList

TEST(UpdatedList, EveryChangeMarksAllViewersAndEachViewerClearsItsOwn)
{
    TBaseUpdatedList list(nullptr, 10, sizeof(UpdatedRec), 3);
    AddAll(list, 8);
    // Adding marked each record for all three viewers; without this the Replace below would prove
    // nothing.
    for (int v = 0; v < 3; ++v)
        list.ClearUpdatedFor(v);
    // "AF" is the key record 5 already has, so only the tag changes.
    const UpdatedRec r = MakeUpdatedRec("AF", 50);
    ASSERT_EQ(list.Replace(5, &r), kListOk);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(list.IsUpdatedFor(5, v), 1) << v;
        EXPECT_EQ(list.IsUpdatedFor(4, v), 0) << v;
    }
    list.ClearUpdatedFor(1);
    EXPECT_EQ(list.IsUpdatedFor(5, 0), 1);
    EXPECT_EQ(list.IsUpdatedFor(5, 1), 0);
    EXPECT_EQ(list.IsUpdatedFor(5, 2), 1);
    EXPECT_EQ(list.IsUpdatedFor(5, 3), 0); // no such viewer
    // Index 9 lies within the capacity of 10 but past the 8 records, and reads as not updated.
    EXPECT_EQ(list.IsUpdatedFor(9, 0), 0); // no such record
}

// Each case runs on a fresh list of A, B and C with its flags cleared. Changing a record in place
// sets its flag and the changed flag; adding or removing one sets the structure flag too. Refused
// calls and plain reads set none.
TEST(UpdatedList, FlagsOfEachOperation)
{
    struct Case {
        const char* name;
        std::function<int(TBaseUpdatedList&)> op;
        int expected;
        // This is whatever stands at index 1 after the operation. After Delete(0) that is the old
        // record 2, whose clear flag moved along with it; after InsertAt(1) it is the new record.
        int updated1; // record 1 afterwards
        int changed;
        int structure;
    };
    // The key is that of record 1, so Replace and ReplaceByKey reach the same record.
    const UpdatedRec x = MakeUpdatedRec("B", 9);
    const Case cases[] = {
        {"Replace", [&](TBaseUpdatedList& l) { return l.Replace(1, &x); }, kListOk, 1, 1, 0},
        {"ReplaceByKey", [&](TBaseUpdatedList& l) { return l.ReplaceByKey("B\0\0", kTextUnique, &x); },
         kListOk, 1, 1, 0},
        {"Replace bad index", [&](TBaseUpdatedList& l) { return l.Replace(7, &x); }, kListBadIndex, 0, 0, 0},
        {"Delete", [](TBaseUpdatedList& l) { return l.Delete(0); }, kListOk, 0, 1, 1},
        {"DeleteByKey absent", [](TBaseUpdatedList& l) { return l.DeleteByKey("Q\0\0", kTextUnique); },
         kListNotFound, 0, 0, 0},
        {"InsertAt",
         [](TBaseUpdatedList& l) {
             const UpdatedRec r = MakeUpdatedRec("Z");
             return l.InsertAt(1, kTextUnique, &r);
         },
         kListOk, 1, 1, 1},
        {"AddRecord duplicate",
         [](TBaseUpdatedList& l) {
             const UpdatedRec r = MakeUpdatedRec("A");
             return l.AddRecord(kTextUnique, &r);
         },
         kListDuplicate, 0, 0, 0},
        {"AppendEmpty", [](TBaseUpdatedList& l) { return l.AppendEmpty() ? kListOk : l.LastError(); },
         kListOk, 0, 1, 1},
        {"AddKey",
         [](TBaseUpdatedList& l) { return l.AddKey("Z\0\0", kTextUnique) ? kListOk : l.LastError(); },
         kListOk, 0, 1, 1},
        {"AtForUpdate", [](TBaseUpdatedList& l) { return l.AtForUpdate(1) ? kListOk : l.LastError(); },
         kListOk, 1, 1, 0},
        {"MarkUpdatedByKey",
         [](TBaseUpdatedList& l) {
             l.MarkUpdatedByKey("B\0\0", kTextUnique);
             return kListOk;
         },
         kListOk, 1, 1, 0},
        {"MarkUpdatedByKey absent",
         [](TBaseUpdatedList& l) {
             l.MarkUpdatedByKey("Q\0\0", kTextUnique);
             return kListOk;
         },
         kListOk, 0, 0, 0},
        {"ZeroAllMarked",
         [](TBaseUpdatedList& l) {
             l.ZeroAllMarked();
             return kListOk;
         },
         kListOk, 1, 1, 0},
        {"Get",
         [](TBaseUpdatedList& l) {
             // Get copies the record out, so unlike AtForUpdate it marks nothing.
             UpdatedRec r;
             return l.Get(1, &r);
         },
         kListOk, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBaseUpdatedList list(nullptr, 10, sizeof(UpdatedRec), 1);
        for (const char* k : {"A", "B", "C"}) {
            const UpdatedRec r = MakeUpdatedRec(k);
            ASSERT_EQ(list.AddRecord(kTextUnique, &r), kListOk);
        }
        list.ClearAllFlags();
        EXPECT_EQ(c.op(list), c.expected);
        EXPECT_EQ(list.IsUpdated(1), c.updated1);
        EXPECT_EQ(list.IsChanged(), c.changed);
        EXPECT_EQ(list.IsStructureChanged(), c.structure);
    }
}

TEST(UpdatedList, ClearListMarksOnlyWhenRecordsGo)
{
    TBaseUpdatedList list(nullptr, 4, sizeof(UpdatedRec), 2);
    // Clearing an empty list succeeds but is not a change.
    EXPECT_EQ(list.ClearList(), kListOk);
    EXPECT_EQ(list.IsChanged(), 0);
    EXPECT_EQ(list.IsStructureChanged(), 0);
    AddAll(list, 3);
    list.ClearAllFlags();
    list.MarkUpdated(2);
    EXPECT_EQ(list.ClearList(), kListOk);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IsStructureChanged(), 1);
    EXPECT_EQ(list.IsChanged(), 1);
    // Record 2 was marked for both viewers, but its mark must not outlive the record.
    EXPECT_EQ(list.IsUpdatedFor(2, 1), 0);
    // The two list-wide flags are cleared separately; neither call stands in for the other.
    list.ClearChanged();
    list.ClearStructureChanged();
    EXPECT_EQ(list.IsChanged(), 0);
    EXPECT_EQ(list.IsStructureChanged(), 0);
}

TEST(UpdatedList, GrowthWidensTheFlagRowsAndKeepsThem)
{
    TBaseUpdatedList list(nullptr, 10, sizeof(UpdatedRec), 2);
    // The second argument is the growth step: a full list of 10 goes to 20.
    list.SetGrowable(1, 10);
    AddAll(list, 10);
    list.ClearStructureChanged();
    // From here the two viewers differ: viewer 0 still has all ten marks, viewer 1 has none. Rows
    // mixed up during growth would therefore show.
    list.ClearUpdatedFor(1);
    list.MarkUpdated(3); // viewer 1 sees only record 3
    const UpdatedRec r = MakeUpdatedRec("ZZ", 10);
    // The eleventh record does not fit in 10, so this add has to grow both the records and the
    // flag rows.
    ASSERT_EQ(list.AddRecord(kTextUnique, &r), kListOk);
    EXPECT_EQ(list.Capacity(), 20);
    EXPECT_EQ(list.FlagRowLength(), 20);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(list.IsUpdatedFor(i, 0), 1) << i;
        // Viewer 1 keeps its old mark on record 3 and gains one for the new record 10.
        EXPECT_EQ(list.IsUpdatedFor(i, 1), i == 3 || i == 10) << i;
    }
    EXPECT_EQ(list.IsChanged(), 1);
    EXPECT_EQ(list.IsStructureChanged(), 1);
    list.ClearAllFlags();
    EXPECT_EQ(list.IsChanged(), 0);
    EXPECT_EQ(list.IsStructureChanged(), 0);
    EXPECT_EQ(list.IsUpdatedFor(10, 0), 0);
    // ClearAllFlags empties the list-wide flags and viewer 0's marks, but viewer 1's marks stay
    // until ClearUpdatedFor(1).
    EXPECT_EQ(list.IsUpdatedFor(10, 1), 1);
}

TEST(UpdatedList, GrowthThroughThePlainInsertAlsoWidensTheFlags)
{
    // A plain insert marks nothing, but the flag rows must still cover every
    // record: a later mark of the new record must land in its own byte.
    TBaseUpdatedList list(nullptr, 2, sizeof(UpdatedRec), 2);
    list.SetGrowable(1, 2);
    // Five records in steps of 2 take the capacity from 2 to 4 to 6. The repeated key is accepted
    // because Insert is given no key description to compare with.
    for (int i = 0; i < 5; ++i) {
        const UpdatedRec r = MakeUpdatedRec("K", i);
        ASSERT_EQ(list.Insert(list.Count(), &r), kListOk);
    }
    EXPECT_EQ(list.Capacity(), 6);
    EXPECT_EQ(list.FlagRowLength(), 6);
    list.MarkUpdated(4);
    list.ClearUpdatedFor(0);
    EXPECT_EQ(list.IsUpdatedFor(4, 0), 0);
    EXPECT_EQ(list.IsUpdatedFor(4, 1), 1);
    // Still clear: the plain insert marked nothing, and the mark of record 4 did not land on
    // another record.
    EXPECT_EQ(list.IsUpdatedFor(0, 1), 0);
}

// With zero viewers there is nothing to mark, so marks are ignored and the flags read 0, while
// adding and deleting records still work.
TEST(UpdatedList, WithoutViewersEveryFlagCallIsANoOp)
{
    TBaseUpdatedList list(nullptr, 4, sizeof(UpdatedRec), 0);
    AddAll(list, 2);
    list.MarkUpdated(0);
    list.MarkChanged();
    list.MarkStructureChanged();
    list.ZeroAllMarked();
    EXPECT_EQ(list.IsUpdated(0), 0);
    EXPECT_EQ(list.IsChanged(), 0);
    EXPECT_EQ(list.IsStructureChanged(), 0);
    EXPECT_EQ(list.GrowFlags(4), kListNoBuffer);
    EXPECT_EQ(list.Delete(0), kListOk);
}

TEST(UpdatedList, GrowFlagsChecksItsArguments)
{
    TBaseUpdatedList list(nullptr, 4, sizeof(UpdatedRec), 1);
    EXPECT_EQ(list.GrowFlags(2), kListNotGrowable);
    // Growth is allowed before the next call, so the refusal of -1 comes from the argument itself.
    list.SetGrowable(1, 4);
    EXPECT_EQ(list.GrowFlags(-1), kListBadIndex);
    // The argument is the number of records to add, not the new length: 4 + 2 = 6.
    EXPECT_EQ(list.GrowFlags(2), kListOk);
    EXPECT_EQ(list.FlagRowLength(), 6);
}

// -------------------------------------------------------- TBaseIndexedKeyList

class IndexedList : public testing::Test {
  protected:
    static constexpr uint8_t kFlags = kKeyCompareTextNoCase | kKeyUnique | kKeySorted; // 15
    // Tags count on across calls, so a tag gives a record's order of arrival and identifies it
    // even after its index has moved.
    void Add(std::initializer_list<const char*> keys)
    {
        for (const char* k : keys) {
            const UpdatedRec r = MakeUpdatedRec(k, tag_++);
            ASSERT_EQ(list_.AddRecord(&r), kListOk) << k;
        }
    }
    // Pads the key with zeros to the full four bytes that the lookup compares. Returns null when
    // the key is absent.
    const UpdatedRec* Find(const char* key)
    {
        char k[4] = {};
        std::strncpy(k, key, 4);
        return static_cast<const UpdatedRec*>(list_.FindRecord(k));
    }
    // Room for 8 records and one viewer; the key is 4 bytes long at offset 0.
    TBaseIndexedKeyList list_{nullptr, 8, sizeof(UpdatedRec), 1, 4, 0, kFlags};
    int32_t tag_ = 0;
};

TEST_F(IndexedList, DescriptorsFollowTheCallerFlags)
{
    struct Case {
        uint8_t flags;
        uint8_t recordFlags;
    };
    // The record description loses the bit worth 8 and keeps the others: 15 becomes 7, 136 becomes
    // 128, and 7 stays 7. The index description keeps the caller's flags whole.
    for (const Case& c : {Case{15, 7}, Case{136, 0x80}, Case{7, 7}, Case{12, 4}, Case{1, 1}}) {
        TBaseIndexedKeyList list(nullptr, 4, sizeof(UpdatedRec), 1, 4, 0, c.flags);
        EXPECT_EQ(list.RecordDesc().Flags, c.recordFlags) << int(c.flags);
        EXPECT_EQ(list.IndexDesc().Flags, c.flags);
        // In an index entry the key starts at 4, not at its record offset 0; with the 4-byte key
        // that makes entries of 8 bytes.
        EXPECT_EQ(list.IndexDesc().KeyOffset, 4);
        EXPECT_EQ(list.Index().RecordSize(), 8);
    }
    // The record is large enough to hold the key, so it is the key length of 997 that is refused.
    // A constructor returns no code, so the error is read from LastError.
    TBaseIndexedKeyList tooLong(nullptr, 4, 2000, 1, 997, 0, 15);
    EXPECT_EQ(tooLong.LastError(), kListBadIndex);
}

TEST_F(IndexedList, RecordsStayInArrivalOrderAndAreFoundByKey)
{
    Add({"C", "A", "B"});
    EXPECT_EQ(static_cast<const UpdatedRec*>(list_.At(0))->key[0], 'C');
    EXPECT_EQ(Find("a")->tag, 1);
    EXPECT_EQ(Find("B")->tag, 2);
    EXPECT_EQ(Find("D"), nullptr);
    EXPECT_EQ(list_.LastError(), kListNotFound);
    EXPECT_EQ(list_.IndexOf("c\0\0"), 0);
    // Starts at an impossible index, so the 3 below must have been written by AddRecord.
    int32_t where = -1;
    const UpdatedRec d = MakeUpdatedRec("D");
    EXPECT_EQ(list_.AddRecord(&d, &where), kListOk);
    EXPECT_EQ(where, 3);
}

TEST_F(IndexedList, AKeyDifferingOnlyInCaseIsADuplicate)
{
    Add({"ABC"});
    const UpdatedRec r = MakeUpdatedRec("abc");
    EXPECT_EQ(list_.AddRecord(&r), kListDuplicate);
    EXPECT_EQ(list_.LastError(), kListDuplicate);
    EXPECT_EQ(list_.AddKey("aBc\0"), nullptr);
    // A refused add must leave both the records and the index as they were.
    EXPECT_EQ(list_.Count(), 1);
    EXPECT_EQ(list_.Index().Count(), 1);
}

TEST_F(IndexedList, DeleteRenumbersTheIndex)
{
    Add({"A", "B", "C"});
    // C moves from index 2 to 1, so its index entry must be lowered as well, or a lookup would
    // point past the end.
    EXPECT_EQ(list_.Delete(1), kListOk);
    EXPECT_EQ(list_.IndexOf("A\0\0"), 0);
    EXPECT_EQ(list_.IndexOf("C\0\0"), 1);
    EXPECT_EQ(list_.IndexOf("B\0\0"), kListNotFound);
    EXPECT_EQ(list_.Index().Count(), 2);
    EXPECT_EQ(list_.IsStructureChanged(), 1);
    EXPECT_EQ(list_.Delete(2), kListBadIndex);
    EXPECT_EQ(Find("C")->tag, 2);
}

TEST_F(IndexedList, MarksByKey)
{
    Add({"A", "B"});
    list_.ClearAllFlags();
    list_.MarkUpdatedByKey("Q\0\0");
    EXPECT_EQ(list_.IsChanged(), 0);
    // A miss marks nothing and is reported only through LastError.
    EXPECT_EQ(list_.LastError(), kListNotFound);
    list_.MarkUpdatedByKey("b\0\0");
    EXPECT_EQ(list_.IsUpdated(1), 1);
    EXPECT_EQ(list_.IsUpdatedByKey("B\0\0"), 1);
    EXPECT_EQ(list_.IsUpdatedByKey("A\0\0"), 0);
    list_.ClearAllFlags();
    // Handing out a record for writing counts as a change, so the lookup itself marks it.
    auto* a = static_cast<UpdatedRec*>(list_.FindRecordForUpdate("A\0\0"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(list_.IsUpdated(0), 1);
}

// The index holds a copy of each key, so a replacement may change the other fields but not the key
// as compared.
TEST_F(IndexedList, ReplaceKeepsTheKey)
{
    Add({"A", "B"});
    const UpdatedRec a2 = MakeUpdatedRec("a", 77); // same key under the no-case compare
    EXPECT_EQ(list_.ReplaceRecord(&a2), kListOk);
    EXPECT_EQ(Find("A")->tag, 77);
    const UpdatedRec moved = MakeUpdatedRec("Z", 5);
    // Index 1 exists; the refusal is for the new key Z, which would leave the index entry for B
    // wrong.
    EXPECT_EQ(list_.Replace(1, &moved), kListBadIndex);
    EXPECT_EQ(list_.ReplaceByKey("B\0\0", &moved), kListBadIndex);
    EXPECT_EQ(Find("B")->tag, 1);
    // ReplaceRecord finds its target by the record's own key, so an unknown key is a miss and not
    // a forbidden key change.
    EXPECT_EQ(list_.ReplaceRecord(&moved), kListNotFound);
    UpdatedRec out{};
    EXPECT_EQ(list_.GetByKey("b\0\0", &out), kListOk);
    EXPECT_EQ(out.tag, 1);
}

TEST_F(IndexedList, ARecordWhoseIndexEntryFailsIsTakenOutAgain)
{
    // Only the record list may grow: the index fills first.
    TBaseIndexedKeyList list(nullptr, 2, sizeof(UpdatedRec), 1, 4, 0, kFlags);
    // The qualified call sets growth for the records alone; the indexed list's own SetGrowable
    // covers the index too.
    list.TBaseUpdatedList::SetGrowable(1, 2);
    const UpdatedRec a = MakeUpdatedRec("A"), b = MakeUpdatedRec("B"), c = MakeUpdatedRec("C");
    ASSERT_EQ(list.AddRecord(&a), kListOk);
    ASSERT_EQ(list.AddRecord(&b), kListOk);
    // The third record fits after growth but its index entry does not, so the record is removed
    // again and the index's error is returned.
    EXPECT_EQ(list.AddRecord(&c), kListFull);
    EXPECT_EQ(list.LastError(), kListFull);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AddKey("C\0\0"), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Delete(1), kListOk); // every remaining record still has its entry
    EXPECT_EQ(list.IndexOf("A\0\0"), 0);
}

TEST_F(IndexedList, GrowsRecordsIndexAndFlagsTogether)
{
    list_.SetGrowable(1, 8);
    for (int i = 0; i < 20; ++i) {
        char key[4] = {static_cast<char>('a' + i)};
        ASSERT_NE(list_.AddKey(key), nullptr) << i;
    }
    // Twenty records in steps of 8 take the capacity from 8 to 16 to 24, the same for records,
    // index and flag rows.
    EXPECT_EQ(list_.Capacity(), 24);
    EXPECT_EQ(list_.Index().Capacity(), 24);
    EXPECT_EQ(list_.FlagRowLength(), 24);
    // The last key added was 't' ('a' + 19), found here without regard to case.
    EXPECT_EQ(list_.IndexOf("T\0\0"), 19);
    EXPECT_EQ(list_.ClearList(), kListOk);
    EXPECT_EQ(list_.Index().Count(), 0);
    EXPECT_EQ(list_.IndexOf("T\0\0"), kListNotFound);
}

TEST(IndexedListBinaryInsert, SocketHandleKeyWithoutViewers)
{
    // The socket server's client list: byte compare, sorted index with binary insert, not unique.
    TBaseIndexedKeyList list(nullptr, 4, 16, 0, 4, 8, 136);
    // Only the handle at offset 8 is ever filled in; it is the 4-byte key.
    uint8_t rec[16] = {};
    for (uint32_t handle : {30u, 10u, 20u}) {
        std::memcpy(rec + 8, &handle, 4);
        ASSERT_EQ(list.AddRecord(rec), kListOk);
    }
    const uint32_t ten = 10, twenty = 20;
    // Positions follow arrival (30, 10, 20), although the index is sorted.
    EXPECT_EQ(list.IndexOf(&ten), 1);
    EXPECT_EQ(list.IndexOf(&twenty), 2);
    // The buffer still holds handle 20 from the last turn of the loop.
    EXPECT_EQ(list.AddRecord(rec), kListOk); // not unique: a second entry for 20
    EXPECT_EQ(list.Count(), 4);
}

} // namespace
