// The trade server apart from any socket. Every message it takes has one row
// in its route table (id, class, whether a login must come first, handler),
// sorted by id and class: the session (login 3101 with its reply, server
// addresses 3164, account access 3121 and release 3122, logout 3102), orders
// (3103) and trades (their acknowledgements, trade loads 3181 and 3182),
// the dealer's administration (cash, positions, limits, account and market
// control, trade actions and reallocations, approvals, admin messages, data
// loads), the services (text queries, quote requests, target positions) and
// the second factor and device list. It records every message it receives so
// that tests can look at what the terminal sent, and answers a body it
// cannot decode with a refusal instead of guessing. Orders fill against the
// market it shares with the price servers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sim/Simaccount.h"
#include "sim/Simdata.h"
#include "sim/Simfaults.h"
#include "sim/Simmarket.h"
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
    kSimNotADealer = -1107,
};

class SimTradeLogic : private SimBookListener {
  public:
    // Trades on `market` when given (a market shared with other servers),
    // else on a market of its own.
    explicit SimTradeLogic(SimData data, SimMarket* market = nullptr);
    ~SimTradeLogic() override;
    // The account server calls back into this object.
    SimTradeLogic(const SimTradeLogic&) = delete;
    SimTradeLogic& operator=(const SimTradeLogic&) = delete;

    // Frames for connections other than the one a message came on.
    using Outbox = std::vector<std::pair<int, SimFrame>>;

    // One received message of a connection; appends the replies to `out`
    // and what goes to other connections to `others`.
    void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
                   std::vector<SimFrame>& out, Outbox* others = nullptr);
    void OnClosed(int connection);

    SimMarket& Market() { return *market_; }
    // A new last price: the market trades there, stops it reaches trigger and
    // orders that cross the book fill. False for an unknown product.
    bool SetLastPrice(const std::string& product, int32_t price, Outbox& out, const SimTouch& touch = {});
    // A product the broker lists from now on: the market trades it, and the
    // whole trade-class list goes out again (to every connection, `classes`).
    void AddProduct(const SimProduct& product, std::vector<SimFrame>& classes);
    // Matches the orders of every account in each product whose market
    // moved since the last call; the pushes go to the sessions of the account.
    void MatchMarket(Outbox& out);
    // Fills part of an order of an accessed account (see SimAccountServer::FillPart).
    bool FillPart(const std::string& account, int32_t orderNo, int32_t qty, Outbox& out);
    // Once a second: sends again the trades and trade updates not
    // acknowledged for a while.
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

    // While `code` is not 0 every dealer message (SimDealerRefusal) is
    // answered with it and `text`.
    void SetDealerRefusal(int32_t code, std::string text);

    // AE orders: while on, the AE's acknowledgements (3147 class 3) are
    // taken and forgotten, so every push stays waiting for its resend.
    void SetDropAEAcks(bool on) { dropAEAcks_ = on; }
    // The AE order pushes a user has not acknowledged yet.
    size_t PendingAEPushes(const std::string& user) const;

    const std::vector<SimReceived>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    // The user logged in on a connection ("" when none).
    std::string LoggedInUser(int connection) const;

  private:
    struct Session;
    // One received message as its handler sees it.
    struct Call {
        int connection;
        Session* session; // nullptr before the login
        const TMsgData& body;
        SimReceived& record;
        std::vector<SimFrame>& out;
        Outbox& others;
    };
    using Handler = void (SimTradeLogic::*)(Call&);
    struct Route {
        uint16_t id;
        uint8_t msgClass;
        bool needsLogin;
        Handler handle;
    };
    // Sorted by id, then class.
    static std::span<const Route> Routes();
    static const Route* FindRoute(uint16_t id, uint8_t msgClass);

    struct Session {
        std::string user;
        std::string account;
        std::string deviceId;
        int32_t loginTime = 0; // the login reply's server time
        // The second-factor challenge waiting for its answer (request 0: none).
        int32_t challengeRequest = 0;
        int32_t challengeTime = 0;
    };

    // Session (Simtrade.cpp).
    void OnUserLogin(Call& call);
    void OnUserLogout(Call& call);
    void OnServerAddress(Call& call);
    void OnAccAccess(Call& call);
    void OnAccRelease(Call& call);
    void OnPasswordChange(Call& call);
    void OnOrderRequest(Call& call);
    // A trade (3109) or trade update (3171) acknowledged by the session's account.
    void OnTradeAck(Call& call);
    // Acknowledgements of pushes that are not sent again: kept for the tests.
    void OnAckKept(Call& call);
    // The trades after a time (3181, 44: time_t), without a reset.
    void OnLoadTrades(Call& call);
    // Every trade again after a trade reset (3182).
    void OnReloadTrades(Call& call);
    // The second factor of a user with a challenge code: a device registered
    // before is asked with its registration time, any other with a new one.
    void PushChallenge(Session& session, std::vector<SimFrame>& out);
    void OnChallengeRenew(Call& call);
    // The answer (3200, class 3: 1 request, 614 type, 678 response, 684
    // mode) proves the code; the result is 3201, and a right answer
    // registers the device.
    void OnChallengeAnswer(Call& call);
    // An answer to a 3196 challenge, which this server never pushes.
    void OnChallengeTimeAnswer(Call& call);
    // Removes one device's right (3203: 586 scope 2, 637 id) or all (scope 1).
    void OnRemoveDevice(Call& call);
    void OnDeviceListQuery(Call& call);
    void OnUserCtrl(Call& call);
    void OnChangeLanguage(Call& call);
    void OnIdleTime(Call& call);

    // Dealer's administration (Simtradeadmin.cpp).
    // A dealer's account control (3130): the account's new control level.
    void OnAccControl(Call& call);
    // The account control query (3128): the push 3129 with whether a session
    // has the account open (tag 54) and its control level (tag 95).
    void OnAccControlQuery(Call& call);
    // A dealer's cash change (3123): the reply echoes the request; a cash
    // movement changes the account's cash.
    void OnCashChange(Call& call);
    // A stock or commodity moved in or out of an account (3179): the reply,
    // then the position as it now stands.
    void OnPosChange(Call& call);
    // Credit limit, maximum margin, maximum loan, trading limit (3132, 3133,
    // 3136, 3148): the account takes the new value.
    void OnLimitChange(Call& call);
    // Market control (3125): the market state as the market control window
    // reads it (3131).
    void OnMarketControl(Call& call);
    // A trade action (3135): the odd-lot market's add-trade, or a dealer
    // adding, changing or deleting a trade of one of his accounts; an
    // allocation (24) of a trade the reallocation already moved is answered
    // as passed on.
    void OnTradeAction(Call& call);
    void OnDealerTradeAction(Call& call);
    // A dealer's reallocation (3180): the trade moves to the target account.
    void OnReallocTrade(Call& call);
    void OnApprovalQuery(Call& call);
    // An approver's action on a waiting order (3145): answered, and the
    // order leaves the waiting list.
    void OnApprovalAction(Call& call);
    // A message to a user (3140): answered, and shown to the user's sessions
    // as a general message.
    void OnAdminMsg(Call& call);
    // A trade's confirmation mark (3142): the reply names the trade.
    void OnTradeConfMark(Call& call);
    // The AE order data (3146): the working orders of the user's accounts
    // as AE order pushes (3147), which replace the pushes still waiting.
    void OnAEInfoQuery(Call& call);
    // An AE order push acknowledged (3147 class 3: 3 account, 77 number).
    void OnAEOrderAck(Call& call);
    // The AE trades of a trade reload (3182): every trade of the user's
    // accounts as 3166, by time, each with the user's next AE sequence.
    void SendAETrades(const Session& session, std::vector<SimFrame>& out);
    // The order changes and fills since the last call, as AE order pushes
    // (kept until acknowledged) and AE trades (3166) to the sessions of
    // every dealer user who serves the account.
    void FlushAEPushes(int connection, std::vector<SimFrame>& out, Outbox& others);
    // Dealer users (administrators) the data file gives the account.
    std::vector<std::string> DealerUsersOf(const std::string& account) const;
    // The account query of the margin alert (3167): the account's info (3116).
    void OnAccQuery(Call& call);
    // A data load (3189): the reply, then its end (3190).
    void OnLoadData(Call& call);
    // One AE order (3193): the reply names it.
    void OnLoadAEOrder(Call& call);
    void OnDealOrderQuery(Call& call);

    // Services.
    void OnTextQuery(Call& call);
    // A quote request (3163) goes to every session as the market makers get it.
    void OnQuoteRequest(Call& call);
    void OnTargetPos(Call& call);
    void OnTargetPosCancel(Call& call);

    const SimAccount* DealerAccount(const Session& session, const std::string& account) const;
    // The trade-confirmation notice (3184) a dealer gets for an account he
    // opened: 585 and 617 set while a trade of the account is not reported
    // yet, 727 and 728 0.
    SimFrame TradeConfNotice(const std::string& account) const;
    // The notice to every dealer session that has the account open: after a
    // new trade of it and after a mark.
    void NoticeTradeConf(const std::string& account, int connection, std::vector<SimFrame>& out,
                         Outbox& others) const;
    // The broker's message to a dealer whose message without a reply it refused.
    static SimFrame RefusalMessage(const std::string& what, int32_t code, const std::string& text);
    // True, with the refusal's reply built by `reply` in `out`, while the
    // dealer's messages are refused.
    template <class Reply> bool RefusedAsDealer(Call& call, Reply&& reply)
    {
        if (dealerRefusal_.code == 0)
            return false;
        call.record.refusal = "dealer messages refused";
        call.out.push_back(reply(dealerRefusal_.code, dealerRefusal_.text));
        return true;
    }
    bool IsDealerSession(const Session& session) const;
    // Frames to every session `which` picks: the calling connection's go to
    // `out`, the others' to `others`.
    void ToSessions(const std::function<bool(const Session&)>& which, int connection,
                    const std::vector<SimFrame>& frames, std::vector<SimFrame>& out, Outbox& others) const;
    // Frames of an account to every session that has it open.
    void ToAccount(const std::string& account, int connection, const std::vector<SimFrame>& frames,
                   std::vector<SimFrame>& out, Outbox& others) const;
    static SimFrame Refusal(uint16_t id, int32_t code, const char* text);
    // SimBookListener: noted here, sent by FlushAEPushes.
    void OrderChanged(const std::string& account, uint8_t action, const SimOrder& order) override;
    void TradeDone(const std::string& account, const SimTrade& trade) override;
    SimFrame LoginAccepted(const SimUser& user, int32_t serverTime, bool goodProof) const;

    SimData data_;
    std::unique_ptr<SimMarket> ownMarket_;
    SimMarket* market_;
    std::map<std::string, uint64_t> matchedRevision_; // by product
    SimLoginGate loginGate_;
    SimDealerRefusal dealerRefusal_;
    SimAccountServer accounts_;
    SimOddLotBook oddLots_;
    std::vector<SimApproval> approvals_;
    // The orders that were dealt by hand: their leaving the hand is pushed too.
    std::set<std::pair<std::string, int32_t>> manualListed_;
    // One order change or fill waiting for FlushAEPushes.
    struct AEEvent {
        std::string account;
        uint8_t action; // 0: a fill
        SimOrder order;
        SimTrade trade;
    };
    std::vector<AEEvent> aeEvents_;
    // An AE order push waiting for the user's acknowledgement.
    struct AEPush {
        std::string account;
        int32_t orderNo;
        SimFrame frame;
    };
    std::map<std::string, std::vector<AEPush>> aePending_; // by user
    std::map<std::string, int32_t> aeTradeSequence_;       // by user
    bool dropAEAcks_ = false;
    std::map<int, Session> sessions_;
    std::vector<SimReceived> received_;
    uint64_t tokenCounter_ = 0;
    int32_t challengeCounter_ = 0;
    uint8_t marketState_ = 0;
};

} // namespace qm::sim
