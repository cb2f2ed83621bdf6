// The order relay's master: a socket server that lets follower terminals
// log in for the account this terminal has open, once its user authorized
// each of them, and then pushes this terminal's successful order events and
// done trades to the followers of that account. Plain TCP: no peer is
// authenticated beyond the user's Yes. Everything runs on the main thread
// from the main poll.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/Relaycore.h"
#include "api/Relaymsg.h"
#include "core/Kvtsocksvr.h"

constexpr uint16_t kRelayDefaultPort = 8000;
constexpr int32_t kRelayDefaultMaxLink = 50;

// The master's socket server and its message builders. Each builder's
// result is SendMsgTo's: -1 when the client is gone.
class TRasLink : public KvtSockSvr {
  public:
    explicit TRasLink(int maxLink) : KvtSockSvr(maxLink) {}
    int32_t SendLoginReply(int client, const std::string& userId, int32_t result);
    int32_t SendLogoutReply(int client, const std::string& userId, int32_t result);
    int32_t SendAccountReply(int client, const std::string& account, int32_t result);
    int32_t SendOrder(int client, const TRelayedOrder& event);
    int32_t SendTrade(int client, const TRelayedOrder& trade);

  private:
    template <class Write, class Item>
    int32_t SendBody(int client, uint16_t id, uint8_t type, Write write, const Item& item);
};

// One connected follower.
struct TReqApiUser {
    int clientId = -1;
    std::string userId{};     // empty while not logged in
    std::string account{};    // of the login (or of a set-account request)
    std::string serverName{}; // at most 40 characters
    bool loginRequested = false;
    bool authorized = false;
};

struct TRelayMasterSettings {
    uint16_t port = kRelayDefaultPort;
    int32_t maxLink = kRelayDefaultMaxLink;
    // The listen address; empty listens on all interfaces.
    std::string address{};
};

class TRelayMaster {
  public:
    TRelayMaster(TRelayTerminal& terminal, TRelayPrompts& prompts);
    ~TRelayMaster();
    TRelayMaster(const TRelayMaster&) = delete;
    TRelayMaster& operator=(const TRelayMaster&) = delete;

    TRelayMasterSettings& Settings() { return settings_; }
    const TRelayMasterSettings& Settings() const { return settings_; }
    // Port, MaxLink and Address of the user's "MasterApiServer" section.
    void LoadSettings();
    void SaveSettings() const;

    // 0, -1 when already started, or the listen error.
    int32_t Start();
    void Stop();
    bool Started() const { return started_; }
    // The server's poll, then the authorization step.
    void Poll();

    // A reply to an own order request: relayed when started, accepted and
    // not pending.
    void RelayOrder(uint8_t requestType, const char* account, const TAccOrder& order, int32_t result);
    // A done trade the trade link recorded.
    void RelayTrade(const char* account, const TAccOrder& order);

    const std::vector<TReqApiUser>& Users() const { return users_; }
    // The dotted address of a follower's peer; empty when it is gone.
    std::string PeerText(int clientId) const;
    // Disconnects the follower at that index of the list.
    void DisconnectUser(int index);
    // The port listened on (the system's choice for 0).
    uint16_t ListenPort() const { return link_->ListenPort(); }
    // The client grid follows the list.
    void SetRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }

    // The server's events: a follower connected or left; a message of one.
    void OnAccepted(int client);
    void OnClosed(int client);
    void OnMessage(int client, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length);

  private:
    void MakeLink();
    void Refresh() const;
    TReqApiUser* FindUser(int clientId);
    void LoginRequest(int client, const TMsgData& body);
    void LogoutRequest(int client);
    void AccountRequest(int client, const TMsgData& body);
    void Authorize();
    // Sends the event to every authorized follower of its account.
    void Relay(TRelayedOrder& event, bool trade);

    TRelayTerminal& terminal_;
    TRelayPrompts& prompts_;
    TRelayMasterSettings settings_;
    std::unique_ptr<TRasLink> link_;
    std::vector<TReqApiUser> users_;
    bool started_ = false;
    // The authorization question is open: a poll inside it asks nothing.
    bool asking_ = false;
    std::function<void()> refresh_;
};

// A port or count typed by the user: an optional sign and fewer than ten
// digits, from `low` to `high`; -1 otherwise.
int32_t ParseRelayNumber(const std::string& text, int32_t low, int32_t high);
