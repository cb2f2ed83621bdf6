// The broker's navigation pages as the loopback broker serves them: the
// automatic page lists the price-side hosts to use, the manual page lists
// the server groups. Both answer a length line, then one '#'-separated line
// per host. And a port that nobody listens on, for a host that is down.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Simdata.h"

namespace qm::sim {

// The automatic page: "code#host:port" for each price (83), long-price (87)
// and information (88) host of `addresses`, in that order.
std::string SimNavigationAnswer(const std::map<int, std::vector<SimHost>>& addresses);

struct SimNavGroup {
    int32_t number = 0;
    std::string names[3];                      // English, Traditional Chinese, Simplified Chinese
    std::map<int, std::vector<SimHost>> hosts; // by link code (80, 83, 87, 88)
};
// The manual page: per group "n#0#names" and "n#code#host:port" lines.
std::string SimManualNavAnswer(const std::vector<SimNavGroup>& groups);

class SimTradeLogic;
struct SimWebOptions;
// The navigation pages of the web service from the trade server's price-side
// addresses: the automatic page lists them all, the manual page offers two
// groups, "Site A" with the addresses in their order and "Site B" with the
// last host of each kind.
void ServeNavigationPages(const SimTradeLogic& trade, SimWebOptions& web);

// A loopback port that was free a moment ago and has no listener.
uint16_t SimDeadPort();

} // namespace qm::sim
