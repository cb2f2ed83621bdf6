// The loopback broker's fault controls, for tests and the demo: drop a
// server's connections, stop it and start it again on the same port, refuse
// logins for a while, and drops of random servers during a run.
#pragma once

#include <cstdint>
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
};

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
