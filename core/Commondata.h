// Small program-wide pieces every window reads: the logged-in user's rights,
// the general messages that the servers push, and
// the user-activity tracker that reports idle time to the trade server and
// tells the login when the user has been idle too long.
#pragma once

#include "base/seam/Seam.h"
#include "core/Keylist.h"
#include "core/Kvttimer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The 256 right bits of the logged-in user, filled by the user-login reply:
// right bit n is bit n mod 8 of byte n / 8 (the reply's eight 32-bit words
// laid out as they arrive, low byte first).
struct TUserRights {
    uint8_t bytes[32];

    bool Has(int bit) const { return bit >= 0 && bit < 256 && (bytes[bit / 8] >> (bit % 8) & 1) != 0; }
    void Set(int bit, bool on);
    void Clear();
    // Takes the first `count` words (at most 8); the other words stay as they were.
    void SetWords(const uint32_t* words, int count);
    uint32_t Word(int index) const;
};
static_assert(sizeof(TUserRights) == 32);

extern TUserRights UserRights;
// The 32 option bits of the user-login reply (its tag 537); apart from the rights.
extern uint32_t UserOptionBits;

// Right bit n of the logged-in user.
inline bool HasRight(int bit)
{
    return UserRights.Has(bit);
}
// The same bit named by "right byte" (numbered from 100) and bit: byte 100
// bit 2 is right bit 2.
inline bool HasRightByte(int rightByte, int bit)
{
    return HasRight((rightByte - 100) * 8 + bit);
}

// Debug lines: "Options:", then per group of 32 bits with any bit set, the set bit numbers.
void DumpOptions();

// One general message pushed by a server (shown by the message window).
struct TGenMsgData {
    int32_t value;
    int32_t time; // seconds
    int16_t type;
    char text[80]; // at most 79 used, terminated
    uint8_t flag;
};
static_assert(sizeof(TGenMsgData) == 92);

// The general messages in arrival order, repeats allowed (keyed on the whole
// record), for one viewer: the message window.
using TGenMsgList = __TSingleKeyList<TGenMsgData, 92, TGenMsgData, 92, 0, kKeyCompareBytes, 1>;
constexpr int32_t kGenMsgCapacity = 1000; // and the step it grows by

// The list exists from the start-up list to the shut-down list.
int InitGenMsg();
void FreeGenMsg();
TGenMsgList* GenMsgList();
// Appends a message (text cut to 79 characters); type 8 is also logged.
// Nothing happens before InitGenMsg.
void AddGenMsg(int32_t time, int16_t type, const char* text, uint8_t flag, int32_t value);

// What the idle tracker needs of modules built elsewhere. None installed:
// nothing is sent and the idle limit is never checked.
class TIdleHost {
  public:
    virtual ~TIdleHost() = default;
    // Sends the idle-time message to the trade server.
    virtual void SendIdleTime(int32_t /*idleSeconds*/) {}
    // The preferences "CheckIdle" and "IdleTimeMin" of section General.
    virtual bool CheckIdle() { return false; }
    virtual int32_t IdleTimeMin() { return 0; }
};
inline qm::Seam<TIdleHost> IdleHost{"IdleHost"};

// Tracks the user's key and mouse input: reports the idle time to the trade
// server every 300 s while there was input, at once after a long pause, and
// tells the link check once per idle period that the idle limit was reached.
class TIdleTime {
  public:
    static constexpr int32_t kReportInterval = 300;

    void Init();
    void Start();
    void Stop() { enabled_ = false; }
    void NoteAction();
    bool IsIdleLimitReached();
    void Poll();
    void ReportIdle();
    void ShowIdle(bool show, const char* text);

    bool IsEnabled() const { return enabled_; }
    bool IsActionPending() const { return actionPending_; }

  private:
    bool enabled_ = false;
    bool limitReached_ = false;
    bool actionPending_ = false;
    bool popupShown_ = false;
    int64_t lastAction_ = 0;
    TIntervalTimer reportTimer_;
};

extern TIdleTime IdleTime;
void NoteUserAction();
