// The loopback trade server: SimTradeLogic behind a polled socket server on
// 127.0.0.1, framed binary messages, heartbeats, TLS with the certificate it
// is given. Orders fill as the market moves (checked at every poll); each
// refused message and each broken connection is logged once with the port.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/Simfaults.h"
#include "sim/Simtrade.h"

class KvtSockSvr;

namespace qm::sim {

// The listening socket and the connections of a socket server, for a wait in poll.
void AddServerPollFds(const KvtSockSvr& server, std::vector<struct pollfd>& fds);
// A connection's error (a broken frame, a reset) in the broker's log.
void LogSocketError(uint16_t port, int sock, int32_t code);
// Bytes outside any frame to every connection of a server.
void SendRawToClients(KvtSockSvr& server, const std::vector<uint8_t>& bytes);

struct SimServerOptions {
    uint16_t port = 0; // 0: a port the system chooses
    bool tls = true;
    std::string certFile; // PEM certificate chain
    std::string keyFile;  // PEM private key
};

// TLS on a server as the options ask (nothing with TLS off); empty on
// success, else why not.
std::string EnableSimTls(KvtSockSvr& server, const SimServerOptions& options);
// TLS as the options ask, then listening on 127.0.0.1. Empty on success,
// else why it could not.
std::string StartSimListener(KvtSockSvr& server, const SimServerOptions& options);

class SimTradeServer : public SimFaultTarget {
  public:
    // Trades on `market` when given (shared with other servers), else on a
    // market of its own.
    explicit SimTradeServer(SimData data, SimMarket* market = nullptr);
    ~SimTradeServer() override;
    SimTradeServer(const SimTradeServer&) = delete;
    SimTradeServer& operator=(const SimTradeServer&) = delete;

    // Listens on 127.0.0.1. Empty on success, else why it could not.
    std::string Start(const SimServerOptions& options);
    void Poll();
    // Sleeps in poll until the listener or a connection has something to
    // do, `wakeFd` (when not -1) becomes readable, or, while connections are
    // open, their timers may fall due (they count whole seconds). An idle
    // server without connections sleeps until a socket needs it.
    void WaitForWork(int wakeFd);
    // The sockets WaitForWork waits on, and how long it may sleep (ms; -1: until a socket needs it).
    void AddPollFds(std::vector<struct pollfd>& fds) const;
    int NextDueMs() const;

    uint16_t Port() const;
    bool TlsOn() const { return tls_; }
    int ClientCount() const;
    SimTradeLogic& Logic() { return logic_; }

    // Test controls: close every connection from the server's side, and
    // send a message of the server's choosing to every connection.
    void DropConnections() override;
    void Stop() override;
    std::string Restart() override;
    void SendGarbage() override { SendRawToAll(SimGarbageBytes()); }
    void SetAnswerDelay(int64_t milliseconds) override { held_.SetDelay(milliseconds); }
    void SendToAll(uint16_t id, uint8_t msgClass, const std::vector<uint8_t>& body);
    // Bytes outside any frame to every connection (a malformed message).
    void SendRawToAll(const std::vector<uint8_t>& bytes);
    // Moves a product's last price (and its best prices and trade quantity
    // when given): the market trades there, stops trigger and orders that
    // cross the book fill. False for an unknown product.
    bool SetLastPrice(const std::string& product, int32_t price, const SimTouch& touch = {});
    // Lists a new product and sends the trade classes again to every connection.
    void AddProduct(const SimProduct& product);
    // Fills part of a working order at its price; false when it is not open.
    bool FillPart(const std::string& account, int32_t orderNo, int32_t qty);
    // A new business date (yyyymmdd) to every connection.
    void PushBusinessDate(int32_t date);

  private:
    void OnMessage(int sock, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length);
    void Deliver(const SimTradeLogic::Outbox& out);
    // Sends now, or behind the frames held back while answers are slowed.
    void Send(int sock, const SimFrame& frame);

    SimTradeLogic logic_;
    std::unique_ptr<KvtSockSvr> server_;
    SimHeldFrames held_;
    bool tls_ = false;
    uint16_t port_ = 0; // the port it listens on, kept for a restart
    int64_t lastTick_ = 0;
};

} // namespace qm::sim
