// The loopback broker's margin-check server. A dealer or AE (right bit 2)
// logs in (5009) with the login key the trade server handed out; the server
// lists the user's accounts (5003) and AEs (5006), answers margin
// subscriptions (5004, 5007) with figures worked out from the account
// server's books, pushes every subscribed account's figures again each
// update period (5011) and the margin-call lists (5014, 5015), and answers
// account identity queries (5016). A test or the command file can put an
// account under margin call at a level of its choosing and lift the call
// again, set an account's equity and hold its figures uncomputed; the
// figures and the margin-call list follow.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/Simdealer.h"

class TMsgData;

namespace qm::sim {

class SimTradeLogic;

// An account's margin figures, as the server works them out: from the
// same cash, limits and margins that the account server gives the account's
// own terminal, with the positions at the market's last prices, so that a
// dealer sees the figures the account's holder sees.
struct SimMarginFigures {
    double totalCash = 0;
    double initialMargin = 0;
    double maintenanceMargin = 0;
    double marginLevel = 0; // the part of the initial margin the equity covers (1.0 = 100 %)
    double currentCall = 0;
    double marketValue = 0;   // of the securities positions
    double profitLoss = 0;    // of the derivatives positions
    double creditGranted = 0; // the account's limits, as the account server holds them
    double maxMargin = 0;
    double maxLoan = 0;
    double tradingLimit = 0;
    double nav = 0;       // cash, the securities' value and the derivatives' P/L
    double equity = 0;    // net and total equity: cash, the credit line and the derivatives' P/L
    bool computed = true; // false: sent with UpdateTime 0, the figures not worked out yet
};

// The account margin body (5004 reply, 5011 push; 642 only in the reply).
std::vector<uint8_t> EncodeAccMargin(const std::string& account, const std::string& name,
                                     const std::string& systemId, const SimMarginFigures& figures,
                                     int32_t time, bool with642);
// A margin-call list body (5014, 5015).
std::vector<uint8_t> EncodeMarginCallList(uint8_t kind, const std::vector<std::string>& accounts,
                                          const std::vector<float>& fig577, const std::vector<float>& levels);

class SimMarginLogic {
  public:
    static constexpr int64_t kUpdateSeconds = 2;
    static constexpr const char* kAeId = "AE01";

    explicit SimMarginLogic(SimTradeLogic& trade) : trade_(trade) {}

    void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
                   std::vector<SimFrame>& out);
    void OnClosed(int connection) { sessions_.erase(connection); }
    // Each update period: 5011 for every subscribed account, then the lists.
    void Tick(int64_t now, SimOutbox& out);

    SimMarginFigures Figures(const std::string& account) const;
    // The account shows `level` and stays in the margin-call list until
    // lifted; its equity falls to the level (an account without margin, or
    // with an equity set, is given the margin the level implies instead).
    void PutUnderCall(const std::string& account, double level) { calls_[account] = level; }
    void LiftCall(const std::string& account) { calls_.erase(account); }
    // The account's equity (and so its NAV, level and call) is `equity`
    // until cleared.
    void SetEquity(const std::string& account, double equity) { equities_[account] = equity; }
    void ClearEquity(const std::string& account) { equities_.erase(account); }
    // The account's figures go out uncomputed (UpdateTime 0) while held.
    void HoldUncomputed(const std::string& account, bool hold)
    {
        if (hold)
            uncomputed_.insert(account);
        else
            uncomputed_.erase(account);
    }
    // The messages each connection sent, in order.
    std::vector<uint16_t> Received(int connection) const;

  private:
    struct Session {
        std::string user;
        std::set<std::string> subscribed;
        std::vector<uint16_t> received;
    };

    void OnLogin(int connection, const TMsgData& body, std::vector<SimFrame>& out);
    void ListAccounts(const std::vector<std::string>& accounts, std::vector<SimFrame>& out) const;
    SimFrame AccMargin(const std::string& account, uint16_t id, uint8_t msgClass, bool with642) const;
    std::vector<std::string> AccountsOf(const Session& session) const;

    SimTradeLogic& trade_;
    std::map<int, Session> sessions_;
    int64_t lastUpdate_ = 0;
    std::map<std::string, double> calls_; // accounts put under call, with their level
    std::map<std::string, double> equities_;
    std::set<std::string> uncomputed_;
};

using SimMarginServer = SimDealerServer<SimMarginLogic>;

} // namespace qm::sim
