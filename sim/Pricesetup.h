// The price servers as quelmont-sim starts them: its flags, the servers of
// each price slot, and their addresses handed out by the trade server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/Pricesim.h"

namespace qm::sim {

class SimTradeLogic;

struct SimPriceSetup {
    uint16_t ports[3] = {}; // price, long price, information; 0: ephemeral
    int hostsPerSlot = 1;
    // Each slot's address list starts with a host that is down.
    bool deadHostFirst = false;
    double updatesPerSecond = 200; // steps of the market's walk
    uint32_t seed = 1;             // of the market's walk
    SimPriceOptions faults;        // only the fault switches are read
    // TLS as the trade server has it (its certificate and key); plain by
    // default. The port is not used.
    SimServerOptions listener = PlainListener();

    static SimServerOptions PlainListener()
    {
        SimServerOptions plain;
        plain.tls = false;
        return plain;
    }
};

constexpr double kMaxPriceRate = 5000;

// One flag with its value: "" when taken, "not a price flag", or why not.
std::string ParsePriceFlag(const std::string& flag, const char* value, SimPriceSetup& setup);
// Starts the servers (price, long price, information; each slot's second
// host after its first) on the trade server's market, walking at the
// setup's rate from its seed, and has the trade server hand their
// addresses out.
std::string StartPriceServers(const SimData& data, const SimPriceSetup& setup, SimTradeLogic& trade,
                              std::vector<std::unique_ptr<SimPriceServer>>& servers);
// " price=127.0.0.1:P[,127.0.0.1:Q] long_price=... information=..."
std::string PriceServerText(const std::vector<std::unique_ptr<SimPriceServer>>& servers);

} // namespace qm::sim
