// The trade server's side of the session messages, apart from any socket:
// the user login (3101) with its reply (rights, versions, system id, proof,
// session token), the addresses of the other servers (3164), account access
// (3121) and release (3122), a dealer's account control (3130), trade
// actions (3135) and reallocations (3180), the password change (3161), the
// second factor (3200-3202), user control (3195), the device list (3203,
// 3204), the approval list (3143) and logout (3102). It records every message it
// receives so that tests can look at what the terminal sent, and answers a
// body it cannot decode with a refusal instead of guessing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Simaccount.h"
#include "sim/Simdata.h"
#include "sim/Simfaults.h"
#include "sim/Simoddlot.h"
#include "sim/Simservice.h"
#include "sim/Simwire.h"

class TMsgData;

namespace qm::sim {

struct SimReceived {
    int connection = 0;
    uint16_t id = 0;
    uint8_t msgClass = 0;
    std::vector<uint8_t> body;
    std::string refusal; // why the body was refused, empty when it was taken
};

// Return codes of the simulated server's own refusals.
enum : int32_t {
    kSimMalformed = -1001,
    kSimBadUser = -1002,
    kSimBadLoginKey = -1003,
    kSimNotLoggedIn = -1004,
    kSimUnknownAccount = -1005,
    kSimLoginsRefused = -1006,
    kSimWrongOldPassword = -1007,
    kSimWrongChallengeCode = -1008,
    kSimRedirect = -11460007,
};

class SimTradeLogic {
  public:
    explicit SimTradeLogic(SimData data) : data_(std::move(data)), accounts_(data_), oddLots_(data_) {}

    // One received message of a connection; appends the replies to `out`.
    void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
                   std::vector<SimFrame>& out);
    void OnClosed(int connection);

    // Frames for connections other than the one a message came on.
    using Outbox = std::vector<std::pair<int, SimFrame>>;
    // A new last price: fills every accessed account's orders that cross it.
    void SetLastPrice(const std::string& product, int32_t price, Outbox& out);
    // Fills part of an order of an accessed account (see SimAccountServer::FillPart).
    bool FillPart(const std::string& account, int32_t orderNo, int32_t qty, Outbox& out);
    // Once a second: sends again the trades not acknowledged for a while.
    void Tick(int64_t now, Outbox& out);
    SimAccountServer& Accounts() { return accounts_; }
    SimOddLotBook& OddLots() { return oddLots_; }
    // The orders and cash requests waiting for approval, listed to an
    // approver who asks (3143).
    std::vector<SimApproval>& Approvals() { return approvals_; }

    // Test controls: how a user's next login is answered, and the addresses
    // handed out for a link code.
    SimUser* MutableUser(const std::string& id);
    void SetAddresses(int code, std::vector<SimHost> hosts) { data_.addresses[code] = std::move(hosts); }
    void SetWebLink(int32_t category, std::string link) { data_.webLinks[category] = std::move(link); }
    const SimData& Data() const { return data_; }
    // Refuses every login while it is closed.
    SimLoginGate& LoginGate() { return loginGate_; }

    const std::vector<SimReceived>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    // The user logged in on a connection ("" when none).
    std::string LoggedInUser(int connection) const;

  private:
    struct Session {
        std::string user;
        std::string account;
        std::string deviceId;
        int32_t loginTime = 0; // the login reply's server time
        // The second-factor challenge waiting for its answer (request 0: none).
        int32_t challengeRequest = 0;
        int32_t challengeTime = 0;
    };

    void OnUserLogin(int connection, const TMsgData& body, SimReceived& record, std::vector<SimFrame>& out);
    void OnServerAddress(const Session& session, const TMsgData& body, SimReceived& record,
                         std::vector<SimFrame>& out);
    void OnAccAccess(Session& session, const TMsgData& body, SimReceived& record, std::vector<SimFrame>& out);
    // A dealer's account control (3130): the account's new control level.
    void OnAccControl(const Session& session, const TMsgData& body, SimReceived& record,
                      std::vector<SimFrame>& out);
    // A dealer's cash change (3123): the reply echoes the request; a cash
    // movement changes the account's cash.
    void OnCashChange(const Session& session, const TMsgData& body, SimReceived& record,
                      std::vector<SimFrame>& out);
    // The account control query (3128): the push 3129 with whether a session
    // has the account open (tag 54) and its control level (tag 95).
    void OnAccControlQuery(int connection, const TMsgData& body, SimReceived& record,
                           std::vector<SimFrame>& out);
    // A trade action (3135) other than an odd-lot trade: a dealer adds,
    // changes or deletes a trade of one of his accounts; an allocation (24)
    // of a trade the reallocation already moved is answered as passed on.
    void OnDealerTradeAction(const Session& session, const TMsgData& body, SimReceived& record,
                             std::vector<SimFrame>& out);
    // A dealer's reallocation (3180): the trade moves to the target account.
    void OnReallocTrade(const Session& session, const TMsgData& body, SimReceived& record,
                        std::vector<SimFrame>& out);
    const SimAccount* DealerAccount(const Session& session, const std::string& account) const;
    void OnAccRelease(Session& session, std::vector<SimFrame>& out);
    // A password change (3161: 30, 31 and 92 fixed 16, 93 int8): the old
    // password must be the user's; the new one holds from the next login
    // (kept in memory only).
    void OnPasswordChange(const Session& session, const TMsgData& body, SimReceived& record,
                          std::vector<SimFrame>& out);
    void OnUserLogout(int connection, std::vector<SimFrame>& out);
    // The second factor of a user with a challenge code: a device registered
    // before is asked with its registration time, any other with a new one.
    void PushChallenge(Session& session, std::vector<SimFrame>& out);
    // The answer (3200, class 3: 1 request, 614 type, 678 response, 684
    // mode) proves the code; the result is 3201, and a right answer
    // registers the device.
    void OnChallengeAnswer(int connection, const TMsgData& body, SimReceived& record,
                           std::vector<SimFrame>& out);
    // Removes one device's right (3203: 586 scope 2, 637 id) or all (scope 1).
    void OnRemoveDevice(const Session& session, const TMsgData& body, SimReceived& record);
    static SimFrame Refusal(uint16_t id, int32_t code, const char* text);
    SimFrame LoginAccepted(const SimUser& user, int32_t serverTime, bool goodProof) const;

    SimData data_;
    SimLoginGate loginGate_;
    SimAccountServer accounts_;
    SimOddLotBook oddLots_;
    std::vector<SimApproval> approvals_;
    std::map<int, Session> sessions_;
    std::vector<SimReceived> received_;
    uint64_t tokenCounter_ = 0;
    int32_t challengeCounter_ = 0;
};

} // namespace qm::sim
