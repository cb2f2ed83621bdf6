// The order port of the Trader API: one local client program logs in with
// the terminal's user and password (or has a logged-out terminal log in),
// places, changes and deletes orders of the current account through the
// terminal's request queue, switches the account, and receives the replies
// of its orders. Nothing but login is served to a connection before it has
// logged in. The socket stays outside: the owner passes the connection
// events and received bytes in and hands a send function over.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/Apicore.h"
#include "api/Apiorder.h"
#include "links/Tccdata.h"

// Login steps of the order port.
enum class TApiLoginStep : int32_t {
    Idle = 0,
    UserLogin = 1,
    AccountLogin = 2,
    AccountLogout = 3,
    UserLogout = 4,
};

// Results of the order port's replies.
constexpr int32_t kApiOk = 0;
constexpr int32_t kApiFailed = -1;
constexpr int32_t kApiTooMany = -2;
constexpr int32_t kApiAlready = 1;

// Rights the order port reads.
constexpr int kRightAdmin = 2;
constexpr int kRightAeMode = 115;

struct TApiOrderPortState {
    bool autoLoadOrder = false;
    bool started = false;
    // The connection of the port (one at a time); -1 when none.
    int connectedClient = -1;
    // The connection that logged in and is served; -1 when none.
    int apiClient = -1;
    int pendingLoginClient = -1;
    TApiLoginStep loginStep = TApiLoginStep::Idle;
    // When the current step began (milliseconds of core/Clock).
    int64_t stepStartMs = 0;
    char apiUser[17] = {};
    std::string apiPassword; // cipher form
    char pendingAccount[17] = {};
    bool readyNoticeSent = false;
    bool showMessages = false;
    bool localOnly = true;
};

class TTraderAPISvr {
  public:
    using TSend = std::function<int32_t(int sock, const char* bytes, int32_t length)>;
    using TLog = std::function<void(const std::string& line)>;

    static constexpr int32_t kMaxRequestsInFlight = 10;
    // A login or logout of the terminal started for the client that brings
    // no result in this time is answered as failed.
    static constexpr int64_t kStepTimeoutMs = 60000;

    TTraderAPISvr(TTraderApiCore& core, TSend send, TLog log);

    TApiOrderPortState& State() { return state_; }
    const TApiOrderPortState& State() const { return state_; }
    // Called after each change the control window shows.
    void SetRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }

    // Connection events. A peer that is not on this machine while Local
    // Only is on is refused (false: the owner closes it).
    bool OnAccepted(int sock, uint32_t peerAddress);
    void OnClosed(int sock);
    // Bytes received from `sock`; the number consumed.
    int32_t OnReceived(int sock, const char* bytes, int32_t length);

    // Results of the terminal's own requests.
    void LoginReply(int32_t result);
    void LogoutReply(int32_t result);
    void AccountLoginReply(int32_t result);
    void AccountReleaseReply(int32_t result);
    // An order reply of the trade link. Done trades held for this order go
    // out before it.
    void OrderReply(uint8_t action, const char* account, const TAccOrder& order, int32_t result,
                    const char* text);
    // An order update of the trade link: the last state of each order of the
    // current account is kept for its done trades.
    void KeepOrder(const char* account, const TAccOrder& order);
    // A done trade of the current account. One whose order number has not
    // come back yet is held until the reply of its order.
    void DoneTrade(const TTradeLogData& trade);
    // Empties the kept orders and the held trades (at each start).
    void ClearOrderData();
    const std::vector<TApiDoneTrade>& HeldTrades() const { return heldTrades_; }
    // The held trades as "Show Pending" lists them.
    void LogHeldTrades();
    // An AE trade push of the trade link.
    void AeDoneTrade(const TTradeLogData& trade);
    // A state event of a link, by its code letter.
    void LinkStatus(char code);
    // The position requests due every 0.2 s.
    static constexpr int64_t kPositionStepMs = 200;
    // Time-outs of the login steps.
    void Poll();

    // Heartbeat push 0 with a text.
    void SendHeartbeat(const char* text);

    bool IsAeAdmin() const { return core_.HasRight(kRightAdmin) && core_.HasRight(kRightAeMode); }
    bool Serves() const { return state_.started && state_.apiClient >= 0; }

  private:
    int HandleLine(int sock, int32_t id, TTextAPIMsg& line);
    int OnUserLogin(int sock, TTextAPIMsg& line);
    void OnUserLogout();
    int OnOrderRequest(int sock, TTextAPIMsg& line);
    int OnAccountLogin(TTextAPIMsg& line);
    int OnAccountLogout(TTextAPIMsg& line);
    int HandleAccountRequest(int32_t id, TTextAPIMsg& line);
    void SendOrderList();
    void SendDoneTradeList(int32_t first, int32_t last);
    void SendAccountData(int32_t mask);
    int OnPositionRequest(TTextAPIMsg& line);
    void PositionStep();
    void SendPosition(const TAccPos& position);
    void SendAeTrades(int32_t index);
    void SendAeOrders(int32_t index);
    void SendAeHeader(int32_t id, int32_t result, const char* text);
    void SendLinkState(char code);
    void SendTo(TTextAPIMsg& msg, const char* errorText) { Send(state_.apiClient, msg, errorText); }

    void ReplyLogin(int32_t result);
    void ReplyLogout(int sock, int32_t result, const char* text);
    void ReplyAccount(int32_t result, const char* account, const char* text);
    void ReplyOrderRefused(int sock, int32_t result, const char* text, const TApiOrderRequest& request);
    void ReadyCheck();
    int32_t SendDoneTrade(const TApiDoneTrade& trade);
    void SendTradedReply(const TAccOrder& tradeOrder);
    void ReleaseHeldTrades(const char* account, const TAccOrder& reply);
    void EnterStep(TApiLoginStep step);
    void Send(int sock, TTextAPIMsg& msg, const char* errorText);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Refresh();

    TTraderApiCore& core_;
    TSend send_;
    TLog log_;
    std::function<void()> refresh_;
    TApiOrderPortState state_;
    std::map<int32_t, TAccOrder> orderHistory_;
    std::vector<TApiDoneTrade> heldTrades_;
    std::vector<TTradeLogData> aeTradeSnapshot_;
    std::vector<std::pair<std::string, TAccOrder>> aeOrderSnapshot_;
    std::vector<std::string> positionQueue_;
    int64_t lastPositionStepMs_ = 0;
    char buffer_[TTextAPIMsg::kWriteBufferSize] = {};
};

// The chunk as the log shows it: the password of a login line is masked.
std::string MaskedApiChunk(const char* bytes, int32_t length);
