// The order relay's follower: connects to a master terminal, logs in for
// one master account and repeats that account's done trades as orders of
// this terminal's current account (quantity times a ratio, price moved by a
// tolerance in ticks, side optionally reversed, T+1 where the market allows
// it), at once (Auto), after the user's Yes (Ask) or not at all (Pause).
// Every trade it takes on goes through its journal first (api/Relayjournal)
// so that a restart neither loses nor repeats it. It logs to the control
// window's memo and to a weekday file of the data folder. Everything runs
// on the main thread from the main poll; there is no reconnection.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/Relaycore.h"
#include "api/Relayjournal.h"
#include "api/Relaymsg.h"
#include "core/Kvtsockcli.h"

enum : int32_t { kRelaySendAuto = 0, kRelaySendAsk = 1, kRelaySendOff = 2 };
constexpr int32_t kRelayTriggerTrade = 0;
constexpr size_t kRelayAskListCapacity = 50;
constexpr size_t kRelayInstrumentCapacity = 1000;

// The follower's socket and its login request.
class TRacLink : public KvtSockCli {
  public:
    // -1 when the link is not connected.
    int32_t SendLogin(const TRelayLogin& login);
};

struct TRelayFollowerSettings {
    std::string host = "localhost"; // "name" or "name:port"
    double ratio = 1.0;
    std::string accNo{};
    int32_t marketTol = 0;
    bool counterSide = false;
    bool tPlus = false;
    int32_t sendMode = kRelaySendOff;
    int32_t triggerMode = kRelayTriggerTrade;
    // The instrument codes followed; empty follows every one.
    std::vector<std::string> instruments{};
};

// An order waiting for the user's answer.
struct TReqApiOrderReq {
    TAccOrder order{};
    int32_t change1 = 0;
    int32_t change2 = 0;
    std::string account{};
    uint8_t type = kRelayAdd;
    int64_t seq = 0;
    // Resumed after a restart from a state where it may already have gone out.
    bool maybeSent = false;
};

// A trade class of the price store with its market code.
struct TRelayTradeClass {
    std::string instrument{};
    std::string market{};
};
// T+1 may be chosen: no instrument is chosen, or one of them is a trade
// class of the markets HKIF, HKSF or HKSO.
bool RelayTPlusAllowed(const std::vector<std::string>& chosen, const std::vector<TRelayTradeClass>& classes);

class TRelayFollower {
  public:
    TRelayFollower(TRelayTerminal& terminal, TRelayPrompts& prompts);
    ~TRelayFollower();
    TRelayFollower(const TRelayFollower&) = delete;
    TRelayFollower& operator=(const TRelayFollower&) = delete;

    TRelayFollowerSettings& Settings() { return settings_; }
    const TRelayFollowerSettings& Settings() const { return settings_; }
    // The user's "MasterApiClient" section.
    void LoadSettings();
    void SaveSettings() const;

    // 0, -1 when already started, or the connect error.
    int32_t Start();
    void Stop();
    // Only while started: the link's poll, then the confirmation step.
    void Poll();
    // While a question holds the main poll (its own "Send Order" one among
    // them): the link alone, so its heartbeats go on and relayed trades are
    // journaled and queued behind the question; the master drops a follower
    // that falls silent, and what it relays meanwhile would be lost.
    void KeepAlive();

    bool Started() const { return started_; }
    bool LoggedIn() const { return loggedIn_; }
    bool IsConnected() const;
    std::string StatusText() const;
    // The Auto, Ask or Pause button.
    void SetSendMode(int32_t mode);
    const std::deque<TReqApiOrderReq>& AskList() const { return askList_; }
    const TRelayJournal& Journal() const { return journal_; }
    // The own trade link's reply to an order request.
    void OrderReply(uint8_t action, const TAccOrder& order, int32_t code);

    // A text line for "Client" (the window's buttons log theirs).
    void LogClientText(const std::string& text);
    // The window's memo; unset while it has none.
    void SetMemo(std::function<void(const std::string&)> memo) { memo_ = std::move(memo); }
    // The window's controls and status follow the follower's state.
    void SetUpdate(std::function<void()> update) { update_ = std::move(update); }
    // The day's log file (0 Sunday) in the data folder.
    static std::string LogFilePath(int weekday);
    // The port of the master, parsed from Host: after its first colon, else 8000.
    static bool SplitHost(const std::string& host, std::string& name, uint16_t& port);
    // A message from the master.
    void OnMessage(uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length);

  private:
    void MakeLink();
    // The link's poll, never from inside itself.
    void PollLink();
    void Update() const;
    void LinkLost(const std::string& message);
    void LoginReply(const TMsgData& body);
    void RelayedTrade(const TRelayedOrder& trade);
    bool BuildOrder(const TRelayedOrder& trade, TRelayEntry& entry) const;
    // The send of an entry by the send mode in force.
    void Send(const TRelayEntry& entry);
    void SendNow(const TAccOrder& order, const std::string& account, int64_t seq);
    void Ask(const TRelayEntry& entry, bool maybeSent);
    void Confirm();
    // The journal of the user and the followed account, read at the first
    // login; its unfinished entries are taken up before new trades.
    void OpenJournal();
    void JournalNotWritten();
    void LogOrder(const char* party, uint8_t type, const TAccOrder& order);
    void LogText(const char* party, const std::string& text);
    void WriteLine(const std::string& line);

    TRelayTerminal& terminal_;
    TRelayPrompts& prompts_;
    TRelayFollowerSettings settings_;
    std::unique_ptr<TRacLink> link_;
    bool started_ = false;
    bool loggedIn_ = false;
    std::deque<TReqApiOrderReq> askList_;
    bool questionShown_ = false;
    bool lastAnswer_ = false;
    // The confirmation question is open: a poll inside it does nothing.
    bool asking_ = false;
    bool pollingLink_ = false;
    TRelayJournal journal_;
    std::function<void(const std::string&)> memo_;
    std::function<void()> update_;
};
