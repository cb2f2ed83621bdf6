// The broker's servers under the names the fault commands use, and the
// control commands applied to them: a market's last price, drops, stops and
// starts, garbage, slow answers, refused logins and the web service's
// answers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/Simcommand.h"
#include "sim/Simfaults.h"

namespace qm::sim {

class SimCtpFront;
class SimPriceServer;
class SimTradeServer;
class SimWebServer;

class SimControls {
  public:
    // A server the faults may name (a name may stand for several servers,
    // e.g. the two hosts of a price slot).
    void AddServer(const std::string& name, SimFaultTarget& server) { servers_[name].push_back(&server); }
    // A trade server: named like any server, and the logins it refuses; the
    // first one added sets last prices (its market is the broker's).
    void AddTradeServer(const std::string& name, SimTradeServer& server);
    // The futures front the "ctp" commands act on.
    void AddCtpFront(SimCtpFront& front) { ctp_ = &front; }
    // The products the price servers describe and walk: a listed product
    // joins them, and the price servers send its static data.
    void AddPriceData(SimData& data) { priceData_ = &data; }
    void AddPriceServer(const std::string& name, SimPriceServer& server);
    // The web service the "web" commands switch; it runs on a thread of its
    // own and takes them at its next poll.
    void AddWebServer(SimWebServer& server) { web_ = &server; }
    // Empty when done, else why not.
    std::string Apply(const SimControl& control);

  private:
    std::map<std::string, std::vector<SimFaultTarget*>> servers_;
    std::vector<SimTradeServer*> trades_;
    SimCtpFront* ctp_ = nullptr;
    SimData* priceData_ = nullptr;
    std::vector<SimPriceServer*> prices_;
    SimWebServer* web_ = nullptr;
};

} // namespace qm::sim
