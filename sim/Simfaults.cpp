/*
 * Writes the broker's log lines, times the refusal of logins and drops a random server's
 * connections.
 */
#include "sim/Simfaults.h"

#include <cstdio>
#include <utility>

#include "core/Clock.h"

namespace qm::sim {

void SimLog(uint16_t port, const std::string& what)
{
    std::fprintf(stderr, "quelmont-sim: port %u: %s\n", static_cast<unsigned>(port), what.c_str());
}

void SimLoginGate::RefuseFor(int64_t milliseconds)
{
    // A new call replaces the old end time, even with an earlier one; zero ends the refusal.
    refuseUntilMs_ = qm::NowMilliseconds() + milliseconds;
}

bool SimLoginGate::Refusing() const
{
    return qm::NowMilliseconds() < refuseUntilMs_;
}

SimRandomDrops::SimRandomDrops(std::vector<SimFaultTarget*> targets, uint32_t seed)
    : targets_(std::move(targets)), random_(seed)
{
}

size_t SimRandomDrops::DropOne()
{
    // Without this, size() - 1 would wrap around for an empty list.
    if (targets_.empty())
        return 0;
    const size_t index = std::uniform_int_distribution<size_t>(0, targets_.size() - 1)(random_);
    targets_[index]->DropConnections();
    return index;
}

} // namespace qm::sim
