// The loopback broker's price servers: one per price slot (price, long
// price, information), each on its own port of 127.0.0.1. A server takes the
// price login (checking the login key the trade server handed out), answers
// every request the terminal sends, pushes the product list and streams
// updates from a seeded random walk of the subscribed products. Fault
// switches make it send out-of-order sequences, the legacy depth form or text
// frames.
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
#include "sim/Simtrade.h"

class KvtSockSvr;

namespace qm::sim {

enum class SimPriceRole { Price, LongPrice, Information };

struct SimPriceOptions {
    SimPriceRole role = SimPriceRole::Price;
    uint16_t port = 0; // 0: a port the system chooses
    double updatesPerSecond = 50;
    uint32_t seed = 1;
    // The generation the login reply announces: 1.0 / 7.0 sends static
    // data for every product, whatever trade classes the terminal knows.
    double version = 1.0;
    double release = 7.0;
    bool outOfOrder = false;  // every fifth update repeats an older sequence
    bool legacyDepth = false; // the legacy five-level form instead of packed groups
    bool textFrames = false;  // text frames and bodies (legacy depth then)
    // Sees each price update as it is built to be sent: its product and the
    // sequence the terminal will store (benchmarks time the road from here).
    std::function<void(const std::string& code, int32_t sequence)> onPriceUpdate;
};

// The server's side apart from any socket.
class SimPriceLogic {
  public:
    SimPriceLogic(const SimData& data, const SimPriceOptions& options);

    void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
                   std::vector<SimFrame>& out);
    void OnClosed(int connection) { sessions_.erase(connection); }
    // Walks `count` subscriptions one step each, round robin, and appends
    // their pushes with the connection they go to.
    void Step(int count, std::vector<std::pair<int, SimFrame>>& out);
    bool HasSubscriptions() const;

    const std::vector<SimReceived>& Received() const { return received_; }
    std::string LoggedInUser(int connection) const;

  private:
    struct Session {
        std::string user;
        std::vector<std::string> subscribed; // in subscription order
    };

    void OnLogin(int connection, const TMsgData& body, SimReceived& record, std::vector<SimFrame>& out);
    void OnPriceRequest(Session& session, uint16_t id, const TMsgData& body, std::vector<SimFrame>& out);
    void OnListRequest(const TMsgData& body, std::vector<SimFrame>& out);
    void OnProductQuery(const TMsgData& body, std::vector<SimFrame>& out);
    SimFrame Push(uint16_t id, std::vector<uint8_t> body) const { return {id, 0, std::move(body)}; }
    SimFrame Image(const std::string& code);
    void Walk(SimQuote& quote, const SimProduct& product);
    std::vector<const SimProduct*> LongPriceProducts() const;
    const SimProduct* Find(const std::string& code) const;
    uint8_t Encoding() const;

    const SimData& data_;
    SimPriceOptions options_;
    std::map<int, Session> sessions_;
    std::map<std::string, SimQuote> quotes_;
    std::vector<SimReceived> received_;
    std::mt19937 random_;
    int32_t sequence_ = 0;
    uint64_t steps_ = 0;
    size_t cursor_ = 0;
};

class SimPriceServer : public SimFaultTarget {
  public:
    SimPriceServer(const SimData& data, const SimPriceOptions& options);
    ~SimPriceServer() override;
    SimPriceServer(const SimPriceServer&) = delete;
    SimPriceServer& operator=(const SimPriceServer&) = delete;

    // Listens on 127.0.0.1; empty on success, else why not.
    std::string Start();
    // Answers what arrived and sends the updates that fell due.
    void Poll();
    // The sockets to wait on and how long the next update may wait (ms; -1: none due).
    void AddPollFds(std::vector<struct pollfd>& fds) const;
    int NextDueMs() const;

    uint16_t Port() const;
    SimPriceLogic& Logic() { return logic_; }
    void DropConnections() override;
    void Stop() override;
    std::string Restart() override;

  private:
    SimPriceOptions options_;
    SimPriceLogic logic_;
    std::unique_ptr<KvtSockSvr> server_;
    int64_t startMs_ = 0;
    uint64_t sent_ = 0;
};

} // namespace qm::sim
