/*
 * Builds the ring on two running counts: a slot is a count's remainder by the capacity, and the
 * fill is the difference between the counts. Push alone advances one count and Pop alone the
 * other, while Init resets both.
 */
#include "ctp/Cyclist.h"

#include <cstring>

void TCyclicList::Init(void* buffer, int32_t recordSize, int32_t capacity)
{
    buffer_ = static_cast<uint8_t*>(buffer);
    recordSize_ = recordSize;
    capacity_ = capacity > kMaxCapacity ? kMaxCapacity : (capacity < 0 ? 0 : capacity);
    pushed_.store(0, std::memory_order_relaxed);
    popped_.store(0, std::memory_order_release);
}

int32_t TCyclicList::Count() const
{
    // Popped is read first: it then cannot exceed the pushed value read after it, and the
    // difference does not go negative.
    const uint64_t popped = popped_.load(std::memory_order_acquire);
    const uint64_t pushed = pushed_.load(std::memory_order_acquire);
    return static_cast<int32_t>(pushed - popped);
}

int TCyclicList::Push(const void* record)
{
    if (!buffer_ || recordSize_ <= 0)
        return kNoBuffer;
    const uint64_t pushed = pushed_.load(std::memory_order_relaxed);
    const uint64_t popped = popped_.load(std::memory_order_acquire);
    // With capacity 0 this test always holds, so the remainder below never divides by 0.
    if (pushed - popped >= static_cast<uint64_t>(capacity_))
        return kFull;
    std::memcpy(buffer_ + (pushed % capacity_) * recordSize_, record, recordSize_);
    // Published only after the copy, so a consumer that sees the new count finds the whole record.
    pushed_.store(pushed + 1, std::memory_order_release);
    return 0;
}

int TCyclicList::Pop(void* out)
{
    if (!buffer_ || recordSize_ <= 0)
        return kNoBuffer;
    const uint64_t popped = popped_.load(std::memory_order_relaxed);
    const uint64_t pushed = pushed_.load(std::memory_order_acquire);
    if (pushed == popped)
        return kEmpty;
    std::memcpy(out, buffer_ + (popped % capacity_) * recordSize_, recordSize_);
    // Gives the slot back only after the copy; any earlier, the producer could overwrite it.
    popped_.store(popped + 1, std::memory_order_release);
    return 0;
}

uint8_t TCyclicList::ReadIndex() const
{
    if (capacity_ <= 0)
        return 0;
    return static_cast<uint8_t>(popped_.load(std::memory_order_acquire) % capacity_);
}

uint8_t TCyclicList::WriteIndex() const
{
    if (capacity_ <= 0)
        return 0;
    const uint64_t popped = popped_.load(std::memory_order_acquire);
    const uint64_t pushed = pushed_.load(std::memory_order_acquire);
    if (pushed - popped >= static_cast<uint64_t>(capacity_))
        return kFullMark;
    // At capacity 250, 250 pushed and 1 popped give slot 0.
    return static_cast<uint8_t>(pushed % capacity_);
}
