// The loopback broker's fault controls, for tests and the demo: drop a
// server's connections, stop it and start it again on the same port, send
// bytes that are no message, slow its answers down, refuse logins for a
// while, and drops of random servers during a run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace qm::sim {

// A server the faults act on.
class SimFaultTarget {
  public:
    virtual ~SimFaultTarget() = default;
    // Closes every connection from the server's side; it keeps listening.
    virtual void DropConnections() = 0;
    // Closes every connection and the listener: connects are refused.
    virtual void Stop() = 0;
    // Listens again on the port it had; empty on success, else why not.
    virtual std::string Restart() = 0;
    // Bytes outside any frame to every connection: a malformed message.
    virtual void SendGarbage() = 0;
    // Holds every frame it sends back this long (0: sends at once).
    virtual void SetAnswerDelay(int64_t milliseconds) = 0;
};

// The bytes a garbage fault sends: no frame in either encoding (a binary
// head with a wrong first tag, a text marker without a number).
inline const std::vector<uint8_t>& SimGarbageBytes()
{
    static const std::vector<uint8_t> bytes{'@',  'x',  ';',  0xFF, 0xFF, 0xDE, 0xAD, 0xBE,
                                            0xEF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    return bytes;
}

// The frames a slowed server holds back: each goes once its delay has
// passed, all in the order they were sent.
class SimHeldFrames {
  public:
    void SetDelay(int64_t milliseconds) { delayMs_ = std::max<int64_t>(0, milliseconds); }
    // True while frames must queue behind the held ones.
    bool Holding() const { return delayMs_ > 0 || !held_.empty(); }
    void Hold(int sock, uint16_t id, uint8_t msgClass, std::vector<uint8_t> body, int64_t nowMs)
    {
        held_.push_back({nowMs + delayMs_, sock, id, msgClass, std::move(body)});
    }
    // Hands the frames that fell due to `send` (sock, id, class, body).
    template <class Send> void Release(int64_t nowMs, Send&& send)
    {
        while (!held_.empty() && held_.front().dueMs <= nowMs) {
            const Held frame = std::move(held_.front());
            held_.pop_front();
            send(frame.sock, frame.id, frame.msgClass, frame.body);
        }
    }
    // Milliseconds until the next frame falls due; -1 when none is held.
    int NextDueMs(int64_t nowMs) const
    {
        return held_.empty() ? -1 : static_cast<int>(std::max<int64_t>(1, held_.front().dueMs - nowMs));
    }

  private:
    struct Held {
        int64_t dueMs;
        int sock;
        uint16_t id;
        uint8_t msgClass;
        std::vector<uint8_t> body;
    };
    std::deque<Held> held_;
    int64_t delayMs_ = 0;
};

// One line of the broker's log about a server: "quelmont-sim: port P: what".
void SimLog(uint16_t port, const std::string& what);

// Logins are refused until a time on the program clock.
class SimLoginGate {
  public:
    void RefuseFor(int64_t milliseconds);
    bool Refusing() const;

  private:
    int64_t refuseUntilMs_ = 0;
};

// Drops the connections of a server picked at random, by a fixed seed so
// that a failing run can be repeated.
class SimRandomDrops {
  public:
    SimRandomDrops(std::vector<SimFaultTarget*> targets, uint32_t seed);
    // The index of the server dropped.
    size_t DropOne();

  private:
    std::vector<SimFaultTarget*> targets_;
    std::mt19937 random_;
};

} // namespace qm::sim
