// The loopback broker's price servers: one per price slot (price, long
// price, information), each on its own port of 127.0.0.1. A server takes the
// price login (checking the login key the trade server handed out), answers
// every request the terminal sends (and only requests: other classes are
// refused), pushes the product list and streams the market of the
// subscribed products as it moves: price updates (4102), books (4114) or a
// tick for each trade printed (4111). The servers of one broker share one
// market with its trade server, so all three say the same about a product at
// the same moment. Fault switches make it send out-of-order sequences, the
// legacy depth form or text frames.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/Priceenc.h"
#include "sim/Simdata.h"
#include "sim/Simfaults.h"
#include "sim/Simmarket.h"
#include "sim/Simserver.h"
#include "sim/Simtrade.h"

class KvtSockSvr;

namespace qm::sim {

enum class SimPriceRole { Price, LongPrice, Information };

inline constexpr const char* kSimRefusalText = "No permission";

struct SimPriceOptions {
    SimPriceRole role = SimPriceRole::Price;
    uint16_t port = 0; // 0: a port the system chooses
    // The walk of a market of the server's own (steps per second and seed);
    // a shared market walks at the rate its owner set.
    double updatesPerSecond = 50;
    uint32_t seed = 1;
    // The generation the login reply announces: 1.0 / 7.0 sends static
    // data for every product, whatever trade classes the terminal knows.
    double version = 1.0;
    double release = 7.0;
    bool outOfOrder = false;  // every fifth update carries a sequence older than the product's last
    bool legacyDepth = false; // the legacy five-level form instead of packed groups
    bool textFrames = false;  // text frames and bodies (legacy depth then)
    // A login without the login key (507) is accepted, as a broker does
    // that lets a plain price link log in without it; a wrong key is still
    // refused.
    bool acceptKeyless = false;
    // A known product whose subscription is refused with kSimRefusalText,
    // as a server refuses a product the user may not see.
    std::string refusedProduct;
    // Each update carries its time, which the terminal keeps as its sequence
    // and shows as the last update; counted stamps number the updates
    // instead, so that a benchmark tells apart those of one second.
    bool countedStamps = false;
    // Sees each price update as it is built to be sent: its product and the
    // sequence the terminal will store (benchmarks time the road from here).
    std::function<void(const std::string& code, int32_t sequence)> onPriceUpdate;
};

// The server's side apart from any socket.
class SimPriceLogic {
  public:
    SimPriceLogic(const SimData& data, const SimPriceOptions& options, SimMarket& market);

    void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
                   std::vector<SimFrame>& out);
    void OnClosed(int connection);
    // What moved in the market since it was last sent, with the connection
    // each push goes to.
    void Stream(std::vector<std::pair<int, SimFrame>>& out);
    bool HasSubscriptions() const;
    // The static data of a product the broker lists from now on, to every
    // logged-in connection of a price server (the other roles send none).
    void ListProduct(const std::string& code, std::vector<std::pair<int, SimFrame>>& out) const;
    // A general message of the broker to every logged-in connection of a
    // price server (the other roles send none, so a terminal gets it once).
    void Announce(int16_t type, const std::string& text, std::vector<std::pair<int, SimFrame>>& out) const;

    const std::vector<SimReceived>& Received() const { return received_; }
    std::string LoggedInUser(int connection) const;

  private:
    struct Subscription {
        std::string code;
        uint64_t revision = 0;  // of the market when last sent
        int64_t tradeCount = 0; // the market's trades when last sent (ticks)
    };
    struct Session {
        std::string user;
        std::vector<Subscription> subscribed; // in subscription order
    };

    void OnLogin(int connection, const TMsgData& body, SimReceived& record, std::vector<SimFrame>& out);
    void OnPriceRequest(Session& session, uint16_t id, const TMsgData& body, std::vector<SimFrame>& out);
    // The quotes a product quoted on request has left.
    int32_t QuotesLeft(const std::string& code) const;
    void OnListRequest(const TMsgData& body, std::vector<SimFrame>& out);
    void OnProductQuery(const TMsgData& body, std::vector<SimFrame>& out);
    SimFrame Push(uint16_t id, std::vector<uint8_t> body) const { return {id, 0, std::move(body)}; }
    // The product as this server's role shows it: an update, a book or the last tick.
    SimFrame Image(const std::string& code);
    // The ticks of the trades printed since `subscription` was last sent (at most five).
    void NewTicks(Subscription& subscription, int connection, std::vector<std::pair<int, SimFrame>>& out);
    SimFrame Tick(const std::string& code, const SimLevel& trade) const;
    std::vector<const SimProduct*> LongPriceProducts() const;
    const SimProduct* Find(const std::string& code) const;
    uint8_t Encoding() const;

    const SimData& data_;
    SimPriceOptions options_;
    SimMarket& market_;
    std::map<int, Session> sessions_;
    std::map<std::string, int32_t> lastSequence_; // the last sequence sent, by product
    // Snapshots taken of products quoted on request, by product: each one
    // lowers the quotes the product has left.
    std::map<std::string, int32_t> quotesTaken_;
    std::vector<SimReceived> received_;
    int32_t sequence_ = 0;
    uint64_t updates_ = 0;
};

class SimPriceServer : public SimFaultTarget {
  public:
    // Streams `market` when given (shared with the other servers), else a
    // market of its own walking at the options' rate and seed.
    SimPriceServer(const SimData& data, const SimPriceOptions& options, SimMarket* market = nullptr);
    ~SimPriceServer() override;
    SimPriceServer(const SimPriceServer&) = delete;
    SimPriceServer& operator=(const SimPriceServer&) = delete;

    // Listens on 127.0.0.1, plain; empty on success, else why not.
    std::string Start();
    // The same with TLS as the options ask (their port is not used).
    std::string Start(const SimServerOptions& tls);
    // Answers what arrived and sends the updates that fell due.
    void Poll();
    // The sockets to wait on and how long the next update may wait (ms; -1: none due).
    void AddPollFds(std::vector<struct pollfd>& fds) const;
    int NextDueMs() const;

    uint16_t Port() const;
    SimPriceLogic& Logic() { return logic_; }
    void ListProduct(const std::string& code);
    void Announce(int16_t type, const std::string& text);
    void DropConnections() override;
    void Stop() override;
    std::string Restart() override;
    void SendGarbage() override;
    void SetAnswerDelay(int64_t milliseconds) override { held_.SetDelay(milliseconds); }

  private:
    void Send(int sock, const SimFrame& frame);

    SimPriceOptions options_;
    std::unique_ptr<SimMarket> ownMarket_;
    SimMarket& market_;
    SimPriceLogic logic_;
    std::unique_ptr<KvtSockSvr> server_;
    SimHeldFrames held_;
};

} // namespace qm::sim
