/*
 * Runs the ring from a single thread to check its capacity limit, its order and its result codes.
 * The fixture owns the storage and numbers the records, so a lost or misplaced one shows in the
 * number popped. Each test calls Init before using the fixture's ring, which sets the capacity and
 * resets the counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ctp/Cyclist.h"

namespace {

struct RingRecord {
    int32_t seq;
    char text[12];
};

class CyclicListTest : public ::testing::Test {
  protected:
    void Init(int32_t capacity) { ring_.Init(slots_.data(), sizeof(RingRecord), capacity); }
    int Push(int32_t seq)
    {
        const RingRecord record{seq, "x"};
        return ring_.Push(&record);
    }
    int32_t Pop()
    {
        RingRecord out{-1, ""};
        // -100 marks a pop that found nothing; the numbers pushed start at 0, so none is mistaken
        // for it.
        return ring_.Pop(&out) == 0 ? out.seq : -100;
    }

    // 255 slots are enough for every Init here, as larger requests are cut to that.
    std::vector<RingRecord> slots_ = std::vector<RingRecord>(255);
    TCyclicList ring_;
};

TEST_F(CyclicListTest, CapacityIsCutTo255BecauseTheWriteIndexMarksAFullRing)
{
    const struct {
        int32_t requested;
        int32_t capacity;
    } cases[] = {{250, 250}, {255, 255}, {256, 255}, {300, 255}, {1, 1}};
    for (const auto& c : cases) {
        Init(c.requested);
        EXPECT_EQ(ring_.Capacity(), c.capacity) << c.requested;
        int32_t accepted = 0;
        // Pushes until the first refusal, so the count is the room the ring really has.
        while (Push(accepted) == 0)
            ++accepted;
        EXPECT_EQ(accepted, c.capacity) << c.requested;
        EXPECT_EQ(ring_.Count(), c.capacity);
        EXPECT_EQ(ring_.WriteIndex(), TCyclicList::kFullMark);
    }
}

TEST_F(CyclicListTest, AFullRingDropsTheNewRecordAndOnePopMakesRoomForOne)
{
    Init(250);
    for (int32_t i = 0; i < 250; ++i)
        ASSERT_EQ(Push(i), 0);
    // Refused with all 250 slots taken. The pop then frees slot 0, and the write index is 250 %
    // 250 = 0.
    EXPECT_EQ(Push(250), TCyclicList::kFull);
    EXPECT_EQ(Pop(), 0);
    // The write index comes back to the slot just freed.
    EXPECT_EQ(ring_.WriteIndex(), 0);
    EXPECT_EQ(Push(251), 0);
    EXPECT_EQ(Push(252), TCyclicList::kFull);
    for (int32_t i = 1; i < 250; ++i)
        ASSERT_EQ(Pop(), i);
    EXPECT_EQ(Pop(), 251) << "the dropped record never comes";
    EXPECT_EQ(ring_.Count(), 0);
}

TEST_F(CyclicListTest, CountAndOrderHoldAcrossTheWrap)
{
    Init(5);
    int32_t next = 0;
    int32_t expected = 0;
    for (int round = 0; round < 7; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Push(next++), 0);
        EXPECT_EQ(ring_.Count(), 3);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Pop(), expected++);
        EXPECT_EQ(ring_.Count(), 0);
        EXPECT_EQ(ring_.ReadIndex(), ring_.WriteIndex());
    }
    // 21 records have passed through 5 slots, so both indices stand at 1. Four more pushes bring
    // the pushed count to 25 and the write index to 0.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Push(next++), 0);
    EXPECT_EQ(ring_.Count(), 4);
    EXPECT_LT(ring_.WriteIndex(), ring_.ReadIndex()) << "the write index wrapped past the end";
}

TEST_F(CyclicListTest, EmptyAndUnusableRingsAnswerTheirCodes)
{
    Init(10);
    RingRecord out{};
    EXPECT_EQ(ring_.Pop(&out), TCyclicList::kEmpty);
    // Storage is tested before the fill, so a pop here gives -1 and not the code for an empty
    // ring.
    TCyclicList unusable;
    unusable.Init(nullptr, sizeof(RingRecord), 10);
    EXPECT_EQ(unusable.Push(&out), TCyclicList::kNoBuffer);
    EXPECT_EQ(unusable.Pop(&out), TCyclicList::kNoBuffer);
}

} // namespace
