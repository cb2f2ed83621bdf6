// The socket side shared by the loopback broker's dealer servers (margin
// check and trade blotter): a polled socket server on 127.0.0.1 around a
// logic that answers messages, and once a second pushes what fell due.
// The logic provides:
//   void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
//                  std::vector<SimFrame>& out);
//   void OnClosed(int connection);
//   void Tick(int64_t now, SimOutbox& out);
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Kvtsocksvr.h"
#include "core/Rights.h"
#include "sim/Simdata.h"
#include "sim/Simfaults.h"
#include "sim/Simserver.h"
#include "sim/Simwire.h"

namespace qm::sim {

using SimOutbox = std::vector<std::pair<int, SimFrame>>;

// A right bit of a user in the data file (bit n: word n / 32, bit n % 32).
inline bool SimUserHasRight(const SimUser& user, Right right)
{
    const int bit = static_cast<int>(right);
    const size_t word = static_cast<size_t>(bit / 32);
    return word < user.rights.size() && (user.rights[word] >> (bit % 32) & 1) != 0;
}

template <class Logic> class SimDealerServer : public SimFaultTarget {
  public:
    static constexpr int kMaxClients = 16;

    template <class... Args>
    explicit SimDealerServer(Args&&... args)
        : logic_(std::forward<Args>(args)...), server_(std::make_unique<KvtSockSvr>(kMaxClients))
    {
        KvtSockCliEvents& events = server_->ClientEvents();
        events.OnMsgReceived = [this](int sock, uint16_t id, uint8_t msgClass, const uint8_t* body,
                                      uint16_t length) {
            std::vector<SimFrame> replies;
            logic_.OnMessage(sock, id, msgClass, body, length, replies);
            SimOutbox out;
            for (SimFrame& reply : replies)
                out.emplace_back(sock, std::move(reply));
            Deliver(out);
        };
        events.OnClosed = [this](int sock) { logic_.OnClosed(sock); };
        events.OnError = [this](int sock, int32_t code) {
            LogSocketError(Port(), sock, code);
            logic_.OnClosed(sock);
        };
    }
    SimDealerServer(const SimDealerServer&) = delete;
    SimDealerServer& operator=(const SimDealerServer&) = delete;

    // Listens on 127.0.0.1; empty on success, else why not.
    std::string Start(const SimServerOptions& options)
    {
        std::string error = StartSimListener(*server_, options);
        port_ = server_->ListenPort();
        return error;
    }

    void Poll()
    {
        server_->Poll();
        const int64_t now = qm::NowSeconds();
        if (now != lastTick_) {
            lastTick_ = now;
            SimOutbox out;
            logic_.Tick(now, out);
            Deliver(out);
        }
        held_.Release(qm::NowMilliseconds(), [this](int sock, uint16_t id, uint8_t msgClass,
                                                    const std::vector<uint8_t>& body) {
            (void)server_->SendMsgTo(sock, id, msgClass, body.data(), static_cast<int32_t>(body.size()));
        });
    }

    // Sends frames of the server's choosing, behind those held back while
    // answers are slowed (a failed send: the client is closing).
    void Deliver(const SimOutbox& out)
    {
        for (const auto& [sock, frame] : out) {
            if (held_.Holding())
                held_.Hold(sock, frame.id, frame.msgClass, frame.body, qm::NowMilliseconds());
            else
                (void)server_->SendMsgTo(sock, frame.id, frame.msgClass, frame.body.data(),
                                         static_cast<int32_t>(frame.body.size()));
        }
    }

    void AddPollFds(std::vector<struct pollfd>& fds) const { AddServerPollFds(*server_, fds); }
    // The connections' whole-second ticks and the held frames; -1 while
    // nobody is connected and nothing is held.
    int NextDueMs() const
    {
        const int64_t now = qm::NowMilliseconds();
        const int held = held_.NextDueMs(now);
        if (server_->ClientCount() == 0)
            return held;
        const int tick = static_cast<int>(1000 - now % 1000);
        return held >= 0 && held < tick ? held : tick;
    }

    void DropConnections() override
    {
        for (int i = 0; i < server_->ClientCount(); ++i)
            server_->DisconnectClientAt(i);
    }
    void Stop() override
    {
        DropConnections();
        (void)server_->CloseListener(); // -1 only when it was not listening
    }
    std::string Restart() override
    {
        if (server_->ListenOn("127.0.0.1", port_, 5,
                              kAcceptNoDelay | kAcceptKeepAlive | kAcceptNonBlocking) != 0)
            return "cannot listen on 127.0.0.1:" + std::to_string(port_);
        return {};
    }
    void SendGarbage() override { SendRawToClients(*server_, SimGarbageBytes()); }
    void SetAnswerDelay(int64_t milliseconds) override { held_.SetDelay(milliseconds); }
    uint16_t Port() const { return server_->ListenPort(); }
    Logic& GetLogic() { return logic_; }

  private:
    Logic logic_;
    std::unique_ptr<KvtSockSvr> server_;
    SimHeldFrames held_;
    uint16_t port_ = 0; // kept for a restart
    int64_t lastTick_ = 0;
};

} // namespace qm::sim
