// Moving a user between the broker's trading systems. `MultiTserverSwitching`
// notices that an account the user opens lives in another system (the AE
// account list of the margin-check server says so, or its answer to an
// account query), asks, logs out, logs in on that system's trade server with
// the stored password and opens the account there. `MultiClientAcc` keeps
// the client accounts the trade server gives a multi-account user.
//
// The connect to the other system's host goes through the trade link's
// verified TLS: the password reaches only a server whose certificate
// chains to the broker's CA and names the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where an account lives, from the AE account list or an account query.
struct TSwitchTarget {
    std::string account;
    std::string systemId;
    std::string host;
    uint16_t port = 0;
    std::string name;
};

// What the switch needs of other modules; unset hooks mean "none".
struct TMultiSwitchHooks {
    // The AE account list exists; and an account's entry in it.
    std::function<bool()> hasAccountList;
    std::function<bool(const char* account, TSwitchTarget& target)> findAccount;
    // The margin-check server is asked where an account lives; 0 when sent.
    std::function<int32_t(const char* account)> sendAccountQuery;
    // A Yes/No question; true for Yes.
    std::function<bool(const char* text, const char* caption)> askYesNo;
    // Opens an account here; the account access result.
    std::function<int32_t(const char* account, int32_t access)> accessAccount;
    std::function<void()> userLogoutQuiet;
    // The trade link connects to the one host with the user id (the stored
    // password goes with it).
    std::function<void(const char* host, const char* userId)> connectTo;
    std::function<void()> closePopup;
};
extern TMultiSwitchHooks MultiSwitchHooks;

// States of a switch.
enum : int32_t {
    kSwitchFailed = -2,      // the user is logged out
    kSwitchLoginFailed = -1, // becomes -2 at the logout
    kSwitchIdle = 0,
    kSwitchHostAsked = 1,
    kSwitchLoggingOut = 2,
    kSwitchLoggedOut = 3,
    kSwitchReady = 4,
    kSwitchConnecting = 5,
    kSwitchOpening = 6,
};

struct TSwitchInfo {
    char systemId[17];
    char account[17];
    char accountName[41];
};

class TMultiTserverSwitching {
  public:
    static constexpr const char* kCaption = "Change account";

    // The user opens an account that is not the current one. -1 when busy or
    // without an AE account list, 0 when a question or a host query started,
    // else the account access result.
    int32_t AskSwitch(const char* account, int32_t access);
    // The margin-check server's answer to the account query.
    void OnHostReply(const TSwitchTarget& reply, int32_t code);
    void StartSwitch();
    void Connect();
    void OnLogoutDone();
    void OnPollTick();
    void OnConnectFailed();
    void OnLoginFailed();
    void OnLoggedIn();
    void OnAccessResult(int32_t code);
    // The connect step: the switching flag follows the state.
    void UpdateSwitching() { switching_ = state_ > 0; }
    bool IsSwitching() const { return switching_; }
    bool GetSwitchInfo(TSwitchInfo& info) const;
    int32_t State() const { return state_; }
    const std::string& TargetHost() const { return targetHost_; }
    void Reset();

    // Set by the margin link when its server answers account queries.
    bool hostRequestMode = false;

  private:
    // A target in another system: ask, and on Yes keep it and go.
    bool OfferSwitch(const TSwitchTarget& target, bool connectWhenFailed);
    int32_t OpenHere();

    std::string targetHost_; // "host:port", or the host alone for port 0
    std::string userId_;
    std::string account_;
    std::string accountName_;
    std::string targetSystemId_;
    int32_t access_ = 0;
    int32_t state_ = kSwitchIdle;
    bool switching_ = false;
};
extern TMultiTserverSwitching MultiTserverSwitching;

// The client accounts of a multi-account user, at most 100.
class TMultiClientAcc {
  public:
    static constexpr size_t kCapacity = 100;
    // The first `count` ';'-separated accounts of the text (16 characters each).
    void SetAccounts(int32_t count, const char* text);
    void FillStrings(std::vector<std::string>& out) const;
    void Clear() { accounts_.clear(); }
    size_t Count() const { return accounts_.size(); }

  private:
    std::vector<std::string> accounts_;
};
extern TMultiClientAcc MultiClientAcc;
