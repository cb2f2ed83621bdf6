// The broker's futures front: a trade listener and a market-data listener on
// 127.0.0.1 speaking the futures API's frames (base/ctpapi/Ctpframe.h), over
// the [ctp] part of the data file. It runs on a thread of its own, so that a
// test can use it in-process beside the API objects; every control below may
// be called from any thread.
//
// Trade side: logins (refused with the user's error id, 3 for an unknown
// user, 48 for a wrong password), the investor, the statement and its
// confirmation, instruments, the account, position details, orders, trades,
// margin and commission rates (commission per product), order inserts
// (accepted 'a' then '3', refused through RspOrderInsert and
// ErrRtnOrderInsert) matched against the book, conditional inserts on the
// last price (ContingentCondition '5' to '8' with a stop price: kept
// untouched 'b' until the last price meets the stop, then touched 'c' and
// entered as a new order), and cancels (an action on a finished order is
// refused through ErrRtnOrderAction). A query with no
// rows answers one null record; a limit price that is not above 0 or off
// the tick, or a field of the wrong JSON kind (named in the text), is
// refused as a bad field; a request of a kind the front does not know gets
// RspError. Market-data side: logins, subscriptions and depth records along
// each instrument's price path at the data's rate.
//
// Sends never block the front's thread: each connection has a queue of its
// own, bounded, and a client that stops reading is dropped when its queue
// is full, so it costs the other connections nothing.
#pragma once

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/ctpapi/Ctpframe.h"
#include "sim/Simctpdata.h"

namespace qm::sim {

struct SimCtpOptions {
    uint16_t tradePort = 0; // 0: a port the system chooses
    uint16_t mdPort = 0;
    int priceRate = -1; // depth records a second per instrument; -1: the data's
    // How often a connection hears from the front at least: its heartbeat
    // goes after this long without another frame (named to the client on
    // connect); a client's heartbeats are taken and logged nowhere.
    int heartbeatMs = 10000;
};

// The largest double: a price the front has not got.
inline constexpr double kSimCtpNoPrice = 1.7976931348623157e308;

// A price one tick above (direction 1) or below (-1) `price`, on the
// tick's decimals as a front sends it.
double SimTickAway(double price, double tick, int direction);

class SimCtpFront {
  public:
    explicit SimCtpFront(SimCtpData data);
    ~SimCtpFront();
    SimCtpFront(const SimCtpFront&) = delete;
    SimCtpFront& operator=(const SimCtpFront&) = delete;

    // Listens on both ports and starts the thread. Empty on success, else why not.
    std::string Start(const SimCtpOptions& options);
    void Stop();
    uint16_t TradePort() const { return tradePort_; }
    uint16_t MdPort() const { return mdPort_; }

    // Faults and pushes.
    // Down: both listeners and every connection closed; up: listening again on the same ports.
    void SetFrontDown(bool down);
    void RefuseNextLogin(int errorId);
    void DropTrade();
    void DropMd();
    // Silent: requests are taken (and logged) but never answered.
    void SetSilent(bool silent);
    void RejectNextInsert(int errorId, const std::string& message);
    // The next `count` requests of every trade connection answer `code` (-2 or -3).
    void FlowControl(int code, int count);
    void SetConfirmed(bool confirmed);
    // The status of an exchange's instruments ('0'-'6') to every logged-in
    // trade connection; a login that restarts the public topic has each
    // exchange's latest status again.
    bool PushStatus(const std::string& exchange, char status);
    // A book of one level and a last price; resting orders that cross it fill.
    bool SetDepth(const std::string& instrument, double bid, int bidVolume, double ask, int askVolume,
                  double last);
    // Fills part or all of a working order at `price`; false when it is not working.
    bool Fill(const std::string& orderSysId, int volume, double price);
    // Cancels a working order; false when it is not working.
    bool Cancel(const std::string& orderSysId);
    // A limit order of `user` on a condition of the last price ('5'-'8'
    // against `stop`), as from another terminal of his: pushed to each of
    // his trade connections. Empty when entered, else why not.
    std::string EnterConditional(const std::string& user, const std::string& instrument, char direction,
                                 double price, int volume, char condition, double stop);

    // A message of `kind` with an empty record to every logged-in trade
    // connection: a push the front never makes by itself, for the tests of
    // the callbacks that no request of the program leads to.
    void PushEmpty(const std::string& kind);

    // The requests taken (the latest 10,000), as "<message kind> <request id>", in order; a
    // market-data request starts with "md ", and a (un)subscription ends
    // with its instruments (" IF2601,IF2602").
    std::vector<std::string> Requests() const;
    int TradeConnections() const;
    int MdConnections() const;

  private:
    struct Connection;
    struct Book;
    struct Order;
    // A user's positions and money as the day's fills change them.
    struct Holdings {
        std::vector<CThostFtdcInvestorPositionDetailField> details;
        double closeProfit = 0;
        double commission = 0;
    };

    void Run();
    // Runs `action` on the front's thread between two waits (with the lock
    // held), so that no socket it closes is still being waited on; returns
    // once it ran.
    void OnFrontThread(const std::function<void()>& action);
    void Accept(int listener, bool md);
    // Takes what the socket holds into the connection's reader.
    void Read(Connection& c);
    // Answers up to a turn's share of the requests the reader holds.
    void Serve(Connection& c);
    void Drop(bool md);
    void SendHeartbeats();
    std::string Listen();
    void CloseListeners();
    // Queues a frame and sends what the socket takes; a connection whose
    // queue would pass its bound is dropped.
    void Send(Connection& c, const cJSON* message);
    void Flush(Connection& c);
    void Close(Connection& c);
    void AnswerUnknown(Connection& c, const std::string& type, int requestId);
    void Answer(Connection& c, const char* type, int requestId, cJSON* record, int errorId = 0,
                const std::string& errorText = "", bool isLast = true);
    template <class Record>
    void AnswerRows(Connection& c, const char* type, int requestId, const std::vector<Record>& rows);
    void PushToUser(const std::string& user, const cJSON* message);
    void OnTrade(Connection& c, const cJSON* message);
    void OnMd(Connection& c, const cJSON* message);
    void Login(Connection& c, const cJSON* message, int requestId);
    void Insert(Connection& c, const cJSON* message, int requestId);
    void Action(Connection& c, const cJSON* message, int requestId);
    // A new order from `input`, numbered and pushed: a conditional one
    // waits untouched, any other goes to the exchange and meets the book.
    void Enter(const std::string& user, int session, const CThostFtdcInputOrderField& input);
    // An untouched conditional order whose condition the last price meets
    // becomes touched and enters its order.
    void Touch(Order& order);
    // The instrument's orders after its book changed.
    void MeetBook(const std::string& instrument);
    void Match(Order& order);
    void Settle(const std::string& user, const CThostFtdcTradeField& trade);
    CThostFtdcTradingAccountField Account(const std::string& user) const;
    double LastPrice(const std::string& instrument, double otherwise) const;
    void FillLocked(Order& order, int volume, double price);
    void PushOrder(const Order& order);
    void WalkPrices();
    void PushDepth(const std::string& instrument);
    Order* FindOrder(const std::string& orderSysId);

    SimCtpData data_;
    mutable std::mutex mutex_;
    std::condition_variable actionsRan_;
    std::vector<const std::function<void()>*> actions_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int wake_[2] = {-1, -1};
    int tradeListener_ = -1;
    int mdListener_ = -1;
    uint16_t tradePort_ = 0;
    uint16_t mdPort_ = 0;
    int priceRate_ = 0;
    int heartbeatMs_ = 10000;
    bool down_ = false;
    bool silent_ = false;
    int refuseNextLogin_ = 0;
    int rejectNextInsert_ = 0;
    std::string rejectText_;
    int sessionSeq_ = 0;
    int brokerOrderSeq_ = 0;
    int orderSysSeq_ = 0;
    int tradeSeq_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::map<std::string, std::unique_ptr<Book>> books_;
    std::vector<std::unique_ptr<Order>> orders_;
    std::vector<CThostFtdcTradeField> trades_;
    std::set<std::string> confirmedUsers_;
    std::vector<CThostFtdcInstrumentStatusField> statuses_; // each exchange's latest, oldest first
    std::map<std::string, Holdings> holdings_;
    std::deque<std::string> requests_; // the latest ones
    int64_t nextWalkMs_ = 0;
};

} // namespace qm::sim
