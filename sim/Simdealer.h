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

template <class Logic> class SimDealerServer {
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
        events.OnError = [this](int sock, int32_t) { logic_.OnClosed(sock); };
    }
    SimDealerServer(const SimDealerServer&) = delete;
    SimDealerServer& operator=(const SimDealerServer&) = delete;

    // Listens on 127.0.0.1; empty on success, else why not.
    std::string Start(const SimServerOptions& options) { return StartSimListener(*server_, options); }

    void Poll()
    {
        server_->Poll();
        const int64_t now = qm::NowSeconds();
        if (now == lastTick_)
            return;
        lastTick_ = now;
        SimOutbox out;
        logic_.Tick(now, out);
        Deliver(out);
    }

    // Sends frames of the server's choosing (a failed send: the client is closing).
    void Deliver(const SimOutbox& out)
    {
        for (const auto& [sock, frame] : out)
            (void)server_->SendMsgTo(sock, frame.id, frame.msgClass, frame.body.data(),
                                     static_cast<int32_t>(frame.body.size()));
    }

    void AddPollFds(std::vector<struct pollfd>& fds) const { AddServerPollFds(*server_, fds); }
    // The connections' whole-second ticks; -1 while nobody is connected.
    int NextDueMs() const
    {
        return server_->ClientCount() == 0 ? -1 : static_cast<int>(1000 - qm::NowMilliseconds() % 1000);
    }
    uint16_t Port() const { return server_->ListenPort(); }
    Logic& GetLogic() { return logic_; }

  private:
    Logic logic_;
    std::unique_ptr<KvtSockSvr> server_;
    int64_t lastTick_ = 0;
};

} // namespace qm::sim
