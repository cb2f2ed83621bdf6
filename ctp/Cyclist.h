// A fixed ring of records handed from a futures API thread to the GUI thread:
// one producing thread pushes, the GUI thread pops, and neither waits for the
// other. The owner supplies the storage; the ring never allocates.
//
// A ring holds at most 255 records: its write index reads 255 while it is
// full, so a larger capacity is cut to 255. A push to a full ring drops the
// record (-2) and a pop from an empty one finds nothing (-4); a ring without
// storage answers -1 to both.
//
// Push and Pop are safe against each other for one producer and one
// consumer: each side publishes its own running count with release order and
// reads the other's with acquire order, so a slot is never written while it
// is being read. A ring with two producers serialises them itself.
#pragma once

#include <atomic>
#include <cstdint>

class TCyclicList {
  public:
    static constexpr int32_t kMaxCapacity = 255;
    static constexpr uint8_t kFullMark = 255;
    static constexpr int kNoBuffer = -1;
    static constexpr int kFull = -2;
    static constexpr int kEmpty = -4;

    // Before either thread uses the ring.
    void Init(void* buffer, int32_t recordSize, int32_t capacity);

    int32_t Count() const;
    // Copies one record in; 0, -1 or -2.
    int Push(const void* record);
    // Copies the oldest record out; 0, -1 or -4.
    int Pop(void* out);

    int32_t Capacity() const { return capacity_; }
    int32_t RecordSize() const { return recordSize_; }
    // The slot of the oldest record, and the slot the next record goes to
    // (kFullMark while the ring is full).
    uint8_t ReadIndex() const;
    uint8_t WriteIndex() const;

  private:
    uint8_t* buffer_ = nullptr;
    int32_t recordSize_ = 0;
    int32_t capacity_ = 0;
    // Records pushed and popped since Init; only their difference and their
    // remainders by the capacity matter, and 64 bits never wrap.
    std::atomic<uint64_t> pushed_{0};
    std::atomic<uint64_t> popped_{0};
};
