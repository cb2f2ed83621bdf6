/*
 * Checks the lists of core/Baselist.h through their public calls: result codes, positions, last
 * error, last index and the bytes left in unused slots. The tests build small lists of Rec with
 * MakeRec and read them back through Keys, RecAt and SlotsZeroFrom. Tests driven by a table name
 * the current row with SCOPED_TRACE, so a failure shows which input caused it. Plain index
 * operations come first; the key compare modes, the searches and the keyed inserts follow, where
 * the tag shows which of several equal keys was placed or found.
 */
#include "core/Baselist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An 8-byte record: a 4-character text key and a 4-byte tag that tells
// records with equal keys apart.
struct Rec {
    // Has no terminating NUL when all four characters are used, so whoever reads it as text must
    // bound the length.
    char key[4];
    int32_t tag;
};

// Describes Rec::key as offset 0 and length 4. Both numbers must follow a change to the layout of
// Rec, or the keyed tests compare the wrong bytes.
constexpr TKeyDesc Desc(uint8_t flags)
{
    return TKeyDesc{0, 4, flags};
}

Rec MakeRec(const char* key, int32_t tag = 0)
{
    Rec r{};
    // strncpy pads a short key with zeros up to four bytes and adds no NUL to a four-character
    // key. "A" becomes 'A', 0, 0, 0.
    std::strncpy(r.key, key, sizeof r.key);
    r.tag = tag;
    return r;
}

// The result of At is used without a null check, so i must be below Count(). The reference points
// into the list's buffer and must not be kept across an insert, delete or growth.
const Rec& RecAt(TBaseList& list, int32_t i)
{
    return *static_cast<const Rec*>(list.At(i));
}

// Joins the keys in list order, each followed by a comma, so three records give "A,B,C," and an
// empty list gives "". strnlen stops at four characters because a full key has no NUL.
std::string Keys(TBaseList& list)
{
    std::string out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out += std::string(RecAt(list, i).key, strnlen(RecAt(list, i).key, 4)) + ",";
    return out;
}

// Tells whether the bytes from slot `first` to the end of the capacity are zero. The list must
// hold at least one record, since At(0) supplies the base address and answers null otherwise. With
// `first` equal to the capacity there is nothing to read and the result is true.
bool SlotsZeroFrom(TBaseList& list, int32_t first)
{
    // Slots behind the records are read through the raw buffer: one record past At's reach.
    const auto* base = static_cast<const uint8_t*>(list.At(0));
    // Works in bytes: with first 11, record size 8 and capacity 15 it reads bytes 88 to 119.
    for (int64_t b = int64_t{first} * list.RecordSize(); b < int64_t{list.Capacity()} * list.RecordSize();
         ++b)
        if (base[b] != 0)
            return false;
    return true;
}

// ------------------------------------------------------------------ TBaseList

TEST(BaseListInit, RefusesBadArgumentsAndOwnsOnlyItsOwnBuffer)
{
    struct Case {
        bool supplyBuffer;
        int32_t capacity;
        int32_t recordSize;
        int expected;
        bool hasBuffer;
        bool external;
    };
    // A null buffer with capacity 0 is accepted but leaves the list without a buffer, whereas a
    // supplied buffer with capacity 0 is refused. The external flag is cleared only in the row
    // where the list allocates for itself.
    const Case cases[] = {
        {false, 10, 8, kListOk, true, false},       {false, 0, 8, kListOk, false, true},
        {true, 4, 8, kListOk, true, true},          {true, 0, 8, kListBadIndex, false, true},
        {false, -1, 8, kListBadIndex, false, true}, {false, 10, 0, kListBadIndex, false, true},
    };
    for (const Case& c : cases) {
        // Four 8-byte records, which matches the capacity of 4 in the row that is expected to use
        // this buffer.
        Rec storage[4] = {};
        TBaseList list(c.supplyBuffer ? storage : nullptr, c.capacity, c.recordSize);
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " size " << c.recordSize);
        EXPECT_EQ(list.LastError(), c.expected);
        EXPECT_EQ(list.HasExternalBuffer(), c.external);
        const Rec r = MakeRec("A");
        // The buffer is not visible from outside, so an insert probes for it: without one the
        // answer is kListNoBuffer, even though index 0 would suit an empty list.
        EXPECT_EQ(list.Insert(0, &r), c.hasBuffer ? kListOk : kListNoBuffer);
    }
}

TEST(BaseListInsert, ResultCodesAndPositions)
{
    struct Case {
        int32_t index;
        int expected;
        const char* keys;
    };
    // Starting from A, B, C in a list of 10.
    const Case cases[] = {
        {0, kListOk, "X,A,B,C,"},     {1, kListOk, "A,X,B,C,"},      {3, kListOk, "A,B,C,X,"},
        {4, kListBadIndex, "A,B,C,"}, {-1, kListBadIndex, "A,B,C,"},
    };
    // Each row gets a fresh list, so an insert that succeeded in one row cannot shift the
    // positions expected in the next.
    for (const Case& c : cases) {
        TBaseList list(nullptr, 10, sizeof(Rec));
        for (const char* k : {"A", "B", "C"}) {
            const Rec r = MakeRec(k);
            ASSERT_EQ(list.Insert(list.Count(), &r), kListOk);
        }
        const Rec x = MakeRec("X");
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.Insert(c.index, &x), c.expected);
        EXPECT_EQ(list.LastError(), c.expected);
        EXPECT_EQ(Keys(list), c.keys);
        // The last index is compared only after a success; this test sets no expectation for it
        // after a refused insert.
        if (c.expected == kListOk) {
            EXPECT_EQ(list.LastIndex(), c.index);
        }
        // The block move that opens a slot must not leave stray bytes behind the last record,
        // whether the insert succeeded or was refused.
        EXPECT_TRUE(SlotsZeroFrom(list, list.Count()));
    }
}

// The first ten inserts fill the capacity. The eleventh, at i = 10, triggers one growth by the
// step of 5, giving 15. The tags 0 to 10 show that the old records were carried over in order.
TEST(BaseListInsert, GrowsByItsStepAndKeepsTheOldRecords)
{
    TBaseList list(nullptr, 10, sizeof(Rec));
    list.SetGrowable(1, 5);
    for (int32_t i = 0; i < 11; ++i) {
        const Rec r = MakeRec("K", i);
        ASSERT_EQ(list.Insert(i, &r), kListOk);
    }
    EXPECT_EQ(list.Capacity(), 15);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(RecAt(list, i).tag, i);
    EXPECT_TRUE(SlotsZeroFrom(list, 11));
}

TEST(BaseListInsert, FullListWithoutGrowthRefuses)
{
    TBaseList list(nullptr, 2, sizeof(Rec));
    const Rec r = MakeRec("A");
    ASSERT_EQ(list.Insert(0, &r), kListOk);
    ASSERT_EQ(list.Insert(0, &r), kListOk);
    EXPECT_TRUE(list.IsFull());
    EXPECT_EQ(list.Insert(0, &r), kListFull);
    EXPECT_EQ(list.Count(), 2);
    // An explicit Grow is refused as well, because SetGrowable was never called on this list.
    EXPECT_EQ(list.Grow(5), kListNotGrowable);
    EXPECT_EQ(list.LastError(), kListNotGrowable);
}

// The growable flag does not outweigh the caller's ownership of the buffer. The tag read from
// `storage` shows that the list writes directly into the caller's array.
TEST(BaseListInsert, CallerBufferIsNeverReplaced)
{
    Rec storage[1] = {};
    TBaseList list(storage, 1, sizeof(Rec));
    list.SetGrowable(1, 4);
    const Rec r = MakeRec("A", 7);
    ASSERT_EQ(list.Insert(0, &r), kListOk);
    EXPECT_EQ(storage[0].tag, 7);
    // The list is full here, yet the code is kListNotGrowable and not kListFull: the growable flag
    // makes Insert try to grow, and the refusal of that growth is what comes back.
    EXPECT_EQ(list.Insert(1, &r), kListNotGrowable);
    EXPECT_EQ(list.Capacity(), 1);
}

// Insert must secure the source record before it moves or frees anything. Here the source is B in
// slot 1 of a full list of two; the result must be B, A, B with tag 2 in front.
TEST(BaseListInsert, RecordTakenFromTheListItselfSurvivesGrowth)
{
    TBaseList list(nullptr, 2, sizeof(Rec));
    list.SetGrowable(1, 2);
    const Rec a = MakeRec("A", 1), b = MakeRec("B", 2);
    ASSERT_EQ(list.Insert(0, &a), kListOk);
    ASSERT_EQ(list.Insert(1, &b), kListOk);
    // The source slot moves with the block move and its buffer is freed by the growth.
    ASSERT_EQ(list.Insert(0, list.At(1)), kListOk);
    EXPECT_EQ(Keys(list), "B,A,B,");
    EXPECT_EQ(RecAt(list, 0).tag, 2);
}

// Rows start from A, B, C in four slots. Deleting index 0 gives B, C, and the slot that held the
// last record must then read as zero. Index 3 is refused although the slot exists, because only
// three records are counted.
TEST(BaseListDelete, MovesDownAndZeroesTheFreedSlot)
{
    struct Case {
        int32_t index;
        int expected;
        const char* keys;
    };
    const Case cases[] = {
        {0, kListOk, "B,C,"},
        {2, kListOk, "A,B,"},
        {3, kListBadIndex, "A,B,C,"},
        {-1, kListBadIndex, "A,B,C,"},
    };
    for (const Case& c : cases) {
        TBaseList list(nullptr, 4, sizeof(Rec));
        for (const char* k : {"A", "B", "C"}) {
            const Rec r = MakeRec(k);
            list.Insert(list.Count(), &r);
        }
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.Delete(c.index), c.expected);
        EXPECT_EQ(Keys(list), c.keys);
        EXPECT_TRUE(SlotsZeroFrom(list, list.Count()));
    }
}

TEST(BaseListAccess, GetReplaceAndAtCheckTheIndex)
{
    TBaseList list(nullptr, 4, sizeof(Rec));
    const Rec a = MakeRec("A", 1), z = MakeRec("Z", 9);
    list.Insert(0, &a);
    Rec out{};
    EXPECT_EQ(list.Get(0, &out), kListOk);
    EXPECT_EQ(out.tag, 1);
    EXPECT_EQ(list.Get(1, &out), kListBadIndex);
    EXPECT_EQ(list.Replace(1, &z), kListBadIndex);
    EXPECT_EQ(list.Replace(0, &z), kListOk);
    EXPECT_EQ(RecAt(list, 0).tag, 9);
    // Slot 1 lies inside the capacity of 4 but behind the only record, so the index is checked
    // against the count.
    EXPECT_EQ(list.At(1), nullptr);
    EXPECT_EQ(list.LastError(), kListBadIndex);

    // A list without a buffer reports kListNoBuffer and not kListBadIndex, so the buffer is
    // checked before the index.
    TBaseList empty(nullptr, 0, sizeof(Rec));
    EXPECT_EQ(empty.At(0), nullptr);
    EXPECT_EQ(empty.LastError(), kListNoBuffer);
    EXPECT_EQ(empty.Get(0, &out), kListNoBuffer);
    EXPECT_EQ(empty.Delete(0), kListNoBuffer);
    EXPECT_EQ(empty.FillAll(), kListNoBuffer);
}

TEST(BaseListClear, ZeroFillsRecordsAndCounts)
{
    TBaseList list(nullptr, 3, sizeof(Rec));
    const Rec a = MakeRec("A");
    list.Insert(0, &a);
    list.Get(5, nullptr); // leaves a last error behind
    EXPECT_EQ(list.Clear(), kListOk);
    EXPECT_EQ(list.LastError(), kListOk);
    EXPECT_EQ(list.Count(), 0);
    // FillAll raises the count to the capacity without any insert. Slot 0 held A before Clear, so
    // reading zeros from slot 0 onwards shows that no old record comes back into view.
    list.FillAll();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(SlotsZeroFrom(list, 0));
}

// A caller may ask for the last error late, so these helpers must not reset it. The error of the
// failed Delete has to outlive SetGrowable, ZeroAll, IsEmpty and IsFull.
TEST(BaseListLastError, FlagAndZeroOperationsKeepIt)
{
    TBaseList list(nullptr, 3, sizeof(Rec));
    list.Delete(7);
    ASSERT_EQ(list.LastError(), kListBadIndex);
    list.SetGrowable(1, 3);
    list.ZeroAll();
    (void)list.IsEmpty();
    (void)list.IsFull();
    EXPECT_EQ(list.LastError(), kListBadIndex);
    EXPECT_EQ(list.Grow(-1), kListBadIndex);
    // Grow adds the number it is given, not the step of 3 set above: 3 + 2 gives the capacity of 5
    // checked below. Its success also replaces the old error.
    EXPECT_EQ(list.Grow(2), kListOk);
    EXPECT_EQ(list.LastError(), kListOk);
    EXPECT_EQ(list.Capacity(), 5);
}

// --------------------------------------------------------------- TBaseKeyList

TEST(KeyCompare, Modes)
{
    struct Case {
        uint8_t mode;
        std::vector<uint8_t> key;
        std::vector<uint8_t> record;
        int sign;
    };
    // Every key and record here has four bytes to match the key length of 4 used below. In the row
    // with 0xFF the first byte is larger, but the last bytes 1 and 2 decide, so the key sorts
    // lower.
    const Case cases[] = {
        {kKeyCompareBytes, {'A', 0, 'X', 0}, {'A', 0, 'Y', 0}, -1},
        {kKeyCompareText, {'A', 0, 'X', 0}, {'A', 0, 'Y', 0}, 0}, // stops at the NUL
        {kKeyCompareText, {'a', 'b', 0, 0}, {'A', 'B', 0, 0}, 1},
        {kKeyCompareTextNoCase, {'a', 'b', 'c', 0}, {'A', 'B', 'C', 0}, 0},
        {kKeyCompareTextNoCase, {'a', 'b', 0, 'x'}, {'A', 'B', 0, 'y'}, 0},
        {kKeyCompareTextNoCase, {'a', 'b', 0, 0}, {'A', 'B', 'C', 0}, -1},
        {kKeyCompareTextNoCase, {0xE9, 0, 0, 0}, {0xC9, 0, 0, 0}, 1},    // C locale: no accents folded
        {kKeyCompareBytesFromEnd, {0xFF, 0, 0, 1}, {0x00, 0, 0, 2}, -1}, // last byte decides first
        {kKeyCompareBytesFromEnd, {2, 0, 0, 0}, {1, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        const int r = CompareKeys(c.key.data(), c.record.data(), TKeyDesc{0, 4, c.mode});
        // Only the sign of a comparison is promised, so the result is reduced to -1, 0 or 1 before
        // the check.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    const uint8_t a[2] = {5, 9}, b[2] = {7, 9};
    // This function does promise the value itself: the last bytes are both 9, so the first pair
    // decides with 5 - 7 = -2.
    EXPECT_EQ(CompareBytesFromEnd(a, b, 2), -2);
}

// Googletest builds a new fixture for each test, so every test starts with an empty list and tags
// from 0. The list is not made growable, so a test that needs more than 16 records must enlarge
// it.
class KeyListAdd : public testing::Test {
  protected:
    // Appends by index without sorting or checking uniqueness; the caller must pass the keys in
    // the order its descriptor expects. Tags follow the call order, so Fill({"B", "D"}) on a new
    // fixture gives D the tag 1.
    void Fill(std::initializer_list<const char*> keys)
    {
        for (const char* k : keys) {
            const Rec r = MakeRec(k, tag_++);
            ASSERT_EQ(list_.Insert(list_.Count(), &r), kListOk);
        }
    }
    TBaseKeyList list_{nullptr, 16, sizeof(Rec)};
    int32_t tag_ = 0;
};

TEST_F(KeyListAdd, PositionsAndResultCodes)
{
    constexpr uint8_t text = kKeyCompareText, sorted = kKeySorted, unique = kKeyUnique;
    struct Case {
        const char* name;
        uint8_t flags;
        std::vector<const char*> existing;
        const char* added;
        int expected;
        int32_t index; // where the added record lands
    };
    // For B, D, D, D, F the linear search passes all equals and lands at 4, while the binary
    // search stops at the D in slot 2 and lands at 3. Changing the search method therefore changes
    // the order among equal keys. Refused rows carry index -1, which is not used.
    const std::vector<Case> cases = {
        {"unique duplicate", text | sorted | unique, {"B", "D", "F"}, "D", kListDuplicate, -1},
        {"unique between", text | sorted | unique, {"B", "D", "F"}, "E", kListOk, 2},
        {"equal goes behind", text | sorted, {"B", "D", "F"}, "D", kListOk, 2},
        {"linear: behind all equals", text | sorted, {"B", "D", "D", "D", "F"}, "D", kListOk, 4},
        {"binary: behind the equal met",
         text | sorted | kKeyBinaryInsert,
         {"B", "D", "D", "D", "F"},
         "D",
         kListOk,
         3},
        {"binary unique duplicate",
         text | sorted | unique | kKeyBinaryInsert,
         {"B", "D", "F"},
         "F",
         kListDuplicate,
         -1},
        {"binary front", text | sorted | kKeyBinaryInsert, {"B", "D", "F"}, "A", kListOk, 0},
        {"binary end", text | sorted | kKeyBinaryInsert, {"B", "D", "F"}, "G", kListOk, 3},
        {"binary into empty", text | sorted | kKeyBinaryInsert, {}, "G", kListOk, 0},
        {"descending", text | sorted | kKeyDescending, {"F", "D", "B"}, "E", kListOk, 1},
        {"descending binary",
         text | sorted | kKeyDescending | kKeyBinaryInsert,
         {"F", "D", "B"},
         "E",
         kListOk,
         1},
        {"descending end", text | sorted | kKeyDescending, {"F", "D", "B"}, "A", kListOk, 3},
        {"unsorted appends", text, {"F", "B"}, "A", kListOk, 2},
        {"unsorted unique duplicate", text | unique, {"F", "B"}, "B", kListDuplicate, -1},
        {"no-case unique", kKeyCompareTextNoCase | sorted | unique, {"AB", "CD"}, "cd", kListDuplicate, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_.Clear();
        for (const char* k : c.existing) {
            const Rec r = MakeRec(k, tag_++);
            ASSERT_EQ(list_.Insert(list_.Count(), &r), kListOk);
        }
        // Tag 999 is above any tag that the counter reaches in this test, so the added record can
        // be told from existing ones with the same key.
        const Rec added = MakeRec(c.added, 999);
        EXPECT_EQ(list_.AddRecord(Desc(c.flags), &added), c.expected);
        EXPECT_EQ(list_.LastError(), c.expected);
        if (c.expected == kListOk) {
            EXPECT_EQ(RecAt(list_, c.index).tag, 999);
            EXPECT_EQ(list_.LastIndex(), c.index);
        } else {
            EXPECT_EQ(list_.Count(), static_cast<int32_t>(c.existing.size()));
        }
        // AddKey places a bare key exactly where AddRecord places the record.
        list_.Clear();
        for (const char* k : c.existing) {
            const Rec r = MakeRec(k, tag_++);
            ASSERT_EQ(list_.Insert(list_.Count(), &r), kListOk);
        }
        // AddKey returns a pointer or null, so the reason for a refusal is available only through
        // the last error.
        void* added2 = list_.AddKey(added.key, Desc(c.flags));
        EXPECT_EQ(added2 != nullptr, c.expected == kListOk);
        EXPECT_EQ(list_.LastError(), c.expected);
        if (added2 != nullptr) {
            EXPECT_EQ(added2, list_.At(c.index));
        }
    }
}

TEST_F(KeyListAdd, BinarySearchSetsTheInsertPosition)
{
    // Text mode allows short literals as search keys, because the comparison ends at their NUL. A
    // byte mode would read all four bytes of the key.
    const TKeyDesc desc = Desc(kKeyCompareText | kKeySorted);
    int32_t pos = 77;
    EXPECT_EQ(list_.FindBinary("A", desc, &pos), kListNotFound);
    EXPECT_EQ(pos, 0);
    Fill({"B", "D", "F"});
    struct Case {
        const char* key;
        int found;
        int32_t pos;
    };
    // A hit gives the position behind the record found, a miss gives the slot where the key
    // belongs. B is found at 0 with position 1, and C is missing, also with position 1.
    for (const Case& c : {Case{"A", kListNotFound, 0}, Case{"B", 0, 1}, Case{"C", kListNotFound, 1},
                          Case{"E", kListNotFound, 2}, Case{"F", 2, 3}, Case{"G", kListNotFound, 3}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(list_.FindBinary(c.key, desc, &pos), c.found);
        EXPECT_EQ(pos, c.pos);
    }
    // The position is set to 0 even when the search fails for lack of a buffer, so the old value 5
    // does not survive.
    TBaseKeyList none(nullptr, 0, sizeof(Rec));
    pos = 5;
    EXPECT_EQ(none.FindBinary("A", desc, &pos), kListNoBuffer);
    EXPECT_EQ(pos, 0);
}

TEST_F(KeyListAdd, KeyedOperationsKeepTheSearchError)
{
    Fill({"B", "D"});
    // Without kKeySorted the order of the records does not matter to the search.
    const TKeyDesc desc = Desc(kKeyCompareText | kKeyUnique);
    const Rec x = MakeRec("X", 5);
    Rec out{};
    EXPECT_EQ(list_.ReplaceByKey("X", desc, &x), kListNotFound);
    EXPECT_EQ(list_.DeleteByKey("X", desc), kListNotFound);
    EXPECT_EQ(list_.GetByKey("X", desc, &out), kListNotFound);
    EXPECT_EQ(list_.FindRecord("X", desc), nullptr);
    EXPECT_EQ(list_.LastError(), kListNotFound);
    EXPECT_EQ(list_.CheckExists("X", desc), kListNotFound);
    // D sits at index 1, but CheckExists answers 0 for success; a caller that needs the index must
    // use Find.
    EXPECT_EQ(list_.CheckExists("D", desc), kListOk);
    EXPECT_EQ(list_.CheckUnique("D", desc), kListDuplicate);
    EXPECT_EQ(list_.LastError(), kListDuplicate);
    EXPECT_EQ(list_.CheckUnique("X", desc), kListOk);
    EXPECT_TRUE(list_.Exists("B", desc));
    EXPECT_TRUE(list_.NotExists("C", desc));

    EXPECT_EQ(list_.GetByKey("D", desc, &out), kListOk);
    EXPECT_EQ(out.tag, 1);
    const Rec d = MakeRec("D", 42);
    // Replacing D by another D is accepted under a unique key, since the number of records with
    // that key stays the same.
    EXPECT_EQ(list_.ReplaceByKey("D", desc, &d), kListOk);
    char key[4];
    EXPECT_EQ(list_.GetKeyAt(1, key, desc), kListOk);
    EXPECT_EQ(key[0], 'D');
    EXPECT_EQ(list_.GetKeyAt(2, key, desc), kListBadIndex);
    // Removing B moves D from slot 1 to slot 0, where its replaced tag 42 is expected.
    EXPECT_EQ(list_.DeleteByKey("B", desc), kListOk);
    EXPECT_EQ(Keys(list_), "D,");
    EXPECT_EQ(RecAt(list_, 0).tag, 42);

    EXPECT_EQ(list_.InsertAt(0, desc, &d), kListDuplicate);
    // The literal has three characters plus its own NUL, which gives the four bytes of a whole
    // key. A plain "D" would be too short to copy from.
    EXPECT_EQ(list_.InsertKeyAt(0, "D\0\0", desc), nullptr);
    EXPECT_NE(list_.InsertKeyAt(0, "A\0\0", desc), nullptr); // a whole 4-byte key
    EXPECT_EQ(Keys(list_), "A,D,");
}

TEST_F(KeyListAdd, DescriptorOutsideTheRecordIsRefused)
{
    Fill({"A"});
    // Offset 6 plus length 4 ends at 10, beyond the 8-byte record. The zero length and the
    // negative offset below are refused in the same way, before any record is compared or added.
    EXPECT_EQ(list_.Find("A", TKeyDesc{6, 4, 0}), kListBadIndex);
    EXPECT_EQ(list_.Find("A", TKeyDesc{0, 0, 0}), kListBadIndex);
    const Rec r = MakeRec("B");
    EXPECT_EQ(list_.AddRecord(TKeyDesc{-1, 4, 0}, &r), kListBadIndex);
    EXPECT_EQ(list_.Count(), 1);
}

} // namespace
