// The follower's journal: every relayed trade the follower took on, and
// every step it made with it, appended to a file of the data folder and
// flushed before the step is carried out, so that after a restart each
// trade is acted on once: what was never handed to the order queue is
// handled again, and an order that may have gone out is never sent again
// without the user's Yes. One file per terminal user and followed account.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "links/Clientacc.h"

// What the follower knows of one journal entry.
enum class TRelayEntryState : uint8_t {
    Received, // passed the checks, not yet queued, asked or sent
    Queued,   // waiting for the user's answer
    Sent,     // handed to the order queue, no reply yet
    Done,     // replied, refused by the queue, answered No or dropped
};

struct TRelayEntry {
    int64_t seq = 0;
    // The relayed trade.
    int32_t masterOrderNo = 0;
    char tradeSide = 0;
    int32_t tradeQty = 0;
    int32_t tradePrice = 0;
    std::string instrument{};
    // The order built from it.
    TAccOrder order{};
    TRelayEntryState state = TRelayEntryState::Received;
    // Handed to the order queue at some time (a later question does not undo it).
    bool everSent = false;
};

class TRelayJournal {
  public:
    TRelayJournal() = default;
    ~TRelayJournal();
    TRelayJournal(const TRelayJournal&) = delete;
    TRelayJournal& operator=(const TRelayJournal&) = delete;

    // The journal of a user and a followed account in `folder`.
    static std::string PathFor(const std::string& folder, const std::string& user,
                               const std::string& account);

    enum class TOpenResult : uint8_t { Ok, Damaged, Failed };
    // Reads the file (none is an empty journal), keeps its unfinished entries
    // and rewrites it with them alone. A damaged file is renamed aside (its
    // new name in `asideName`) and the journal starts empty; Failed when the
    // file cannot be written.
    TOpenResult Open(const std::string& path, std::string& asideName);
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }
    void Close();

    // The unfinished entries, in journal order.
    const std::vector<TRelayEntry>& Entries() const { return entries_; }
    TRelayEntry* Find(int64_t seq);

    // Each appends one line and flushes it to the disk; false when it could
    // not be written (the step must then not be carried out).
    // A new trade: the entry with its sequence number set.
    bool Received(TRelayEntry& entry);
    bool Queued(int64_t seq);
    bool Answered(int64_t seq, bool yes);
    bool Sent(int64_t seq);
    bool Refused(int64_t seq, int32_t code);
    bool Dropped(int64_t seq);
    // The reply of an own new order: the first sent entry of that master
    // order number; false when none waits for it.
    bool Replied(int32_t masterOrderNo, int32_t code);

  private:
    bool Append(const std::string& line);
    bool Apply(const std::string& line);
    void Forget(int64_t seq);

    std::string path_{};
    std::FILE* file_ = nullptr;
    std::vector<TRelayEntry> entries_;
    int64_t nextSeq_ = 1;
};
