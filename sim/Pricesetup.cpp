/*
 * Turns command-line price flags into a SimPriceSetup, then starts the price servers it describes
 * and tells the trade server where they listen. ParsePriceFlag is called once per flag and changes
 * the setup in place; StartPriceServers reads the finished setup, prepares the shared market and
 * appends the running servers to a vector. PriceServerText later finds each server by its position
 * in that vector, so it depends on the slot-by-slot order in which they were appended.
 */
#include "sim/Pricesetup.h"

#include <cstdlib>

#include "sim/Simnav.h"
#include "sim/Simtrade.h"

namespace qm::sim {

namespace {

// These three arrays and SimPriceSetup::ports are indexed by the same slot number, so a change of
// order in one has to be made in all of them.
constexpr SimPriceRole kRoles[3] = {SimPriceRole::Price, SimPriceRole::LongPrice, SimPriceRole::Information};
constexpr int kLinkCodes[3] = {83, 87, 88};
constexpr const char* kRoleNames[3] = {"price", "long_price", "information"};

// Accepts a decimal number up to max and leaves out untouched on failure. A number too large for
// strtoull comes back as its maximum, which is above every max used here, so it is refused too.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // strtoull stops at the first character it can't use: for "80x" end points at the x, and the
    // text is refused.
    if (*end != '\0' || value > max)
        return false;
    out = value;
    return true;
}

} // namespace

std::string ParsePriceFlag(const std::string& flag, const char* value, SimPriceSetup& setup)
{
    uint64_t number = 0;
    const char* portFlags[3] = {"--price-port", "--long-price-port", "--info-port"};
    for (int slot = 0; slot < 3; ++slot) {
        if (flag == portFlags[slot]) {
            if (!ParseUnsigned(value, 65535, number))
                return flag + " takes 0-65535";
            setup.ports[slot] = static_cast<uint16_t>(number);
            return {};
        }
    }
    if (flag == "--price-dead-host") {
        if (!ParseUnsigned(value, 1, number))
            return "--price-dead-host takes 0 or 1";
        setup.deadHostFirst = number == 1;
    } else if (flag == "--price-hosts") {
        // ParseUnsigned checks the upper bound alone, so 0 has to be refused here.
        if (!ParseUnsigned(value, 2, number) || number < 1)
            return "--price-hosts takes 1 or 2";
        setup.hostsPerSlot = static_cast<int>(number);
    } else if (flag == "--price-rate") {
        if (!ParseUnsigned(value, static_cast<uint64_t>(kMaxPriceRate), number))
            return "--price-rate takes 0-5000";
        setup.updatesPerSecond = static_cast<double>(number);
    } else if (flag == "--price-seed") {
        if (!ParseUnsigned(value, UINT32_MAX, number))
            return "--price-seed takes a 32-bit number";
        setup.seed = static_cast<uint32_t>(number);
    } else if (flag == "--price-refuse") {
        // A null value becomes "" first, because a std::string can't be built from null. A price
        // request's code is read with at most 16 characters, so a longer one here could not match.
        const std::string code = value ? value : "";
        if (code.empty() || code.size() > 16)
            return "--price-refuse takes a product code";
        setup.faults.refusedProduct = code;
    } else if (flag == "--price-fault") {
        // Each call switches one fault on and none off, so a repeated flag adds faults together.
        const std::string fault = value ? value : "";
        if (fault == "out-of-order")
            setup.faults.outOfOrder = true;
        else if (fault == "legacy-depth")
            setup.faults.legacyDepth = true;
        else if (fault == "text-frames")
            setup.faults.textFrames = true;
        else if (fault == "keyless")
            setup.faults.acceptKeyless = true;
        else
            return "--price-fault takes out-of-order, legacy-depth, text-frames or keyless";
    } else {
        return "not a price flag";
    }
    return {};
}

std::string StartPriceServers(const SimData& data, const SimPriceSetup& setup, SimTradeLogic& trade,
                              std::vector<std::unique_ptr<SimPriceServer>>& servers)
{
    SimMarket& market = trade.Market();
    // The market is prepared here because a server that is handed a market neither seeds it nor
    // sets its rate.
    market.Seed(setup.seed);
    market.SetRate(setup.updatesPerSecond);
    for (int slot = 0; slot < 3; ++slot) {
        std::vector<SimHost> hosts;
        if (setup.deadHostFirst)
            hosts.push_back({"127.0.0.1", SimDeadPort()});
        for (int host = 0; host < setup.hostsPerSlot; ++host) {
            // The faults are copied whole, then role and port are set for this server. The rate
            // and seed in these options have no effect, as the market is shared.
            SimPriceOptions options = setup.faults;
            options.role = kRoles[slot];
            // Two servers can't listen on one port, so the slot's second host takes one the system
            // chooses.
            options.port = host == 0 ? setup.ports[slot] : 0;
            auto server = std::make_unique<SimPriceServer>(data, options, &market);
            const std::string error = server->Start(setup.listener);
            // On failure the servers started so far stay in the vector, and earlier slots keep the
            // addresses already given to the trade server.
            if (!error.empty())
                return std::string(kRoleNames[slot]) + " server: " + error;
            // Read after Start, since a requested port of 0 becomes a real number only once the
            // server listens.
            hosts.push_back({"127.0.0.1", server->Port()});
            servers.push_back(std::move(server));
        }
        trade.SetAddresses(kLinkCodes[slot], hosts);
    }
    return {};
}

std::string PriceServerText(const std::vector<std::unique_ptr<SimPriceServer>>& servers)
{
    std::string text;
    // With two hosts per slot there are 6 servers, so perSlot is 2 and the second long price host
    // is at 1 * 2 + 1 = 3. A dead host is not in the vector and so is not listed.
    const size_t perSlot = servers.size() / 3;
    for (int slot = 0; slot < 3 && perSlot > 0; ++slot) {
        text += std::string(" ") + kRoleNames[slot] + "=";
        for (size_t host = 0; host < perSlot; ++host)
            text += (host ? ",127.0.0.1:" : "127.0.0.1:") +
                    std::to_string(servers[slot * perSlot + host]->Port());
    }
    return text;
}

} // namespace qm::sim
