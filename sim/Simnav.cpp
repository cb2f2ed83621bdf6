/*
 * Builds the text of the two navigation pages and finds a port with no listener. The page builders
 * gather their host lines through AppendHosts and add the length line last, since the count needs
 * the finished text. ServeNavigationPages stores both texts in the web options, so addresses
 * changed later show up only after another call.
 */
#include "sim/Simnav.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/Simtrade.h"
#include "sim/Simweb.h"

namespace qm::sim {

namespace {

constexpr int kNavCodes[] = {83, 87, 88};

// The count is the bytes after the length line, CR LF pairs included; with no lines the answer is
// "0" and a CR LF.
std::string WithLengthLine(const std::string& lines)
{
    return std::to_string(lines.size()) + "\r\n" + lines;
}

void AppendHosts(std::string& lines, const std::string& prefix, const std::vector<SimHost>& hosts)
{
    for (const SimHost& host : hosts)
        lines += prefix + host.host + ":" + std::to_string(host.port) + "\r\n";
}

} // namespace

std::string SimNavigationAnswer(const std::map<int, std::vector<SimHost>>& addresses)
{
    std::string lines;
    // Hosts under a code outside kNavCodes, such as 85, are left out.
    for (int code : kNavCodes)
        if (auto found = addresses.find(code); found != addresses.end())
            AppendHosts(lines, std::to_string(code) + "#", found->second);
    return WithLengthLine(lines);
}

std::string SimManualNavAnswer(const std::vector<SimNavGroup>& groups)
{
    std::string lines;
    for (const SimNavGroup& group : groups) {
        const std::string number = std::to_string(group.number);
        lines += number + "#0#" + group.names[0] + "#" + group.names[1] + "#" + group.names[2] + "\r\n";
        for (const auto& [code, hosts] : group.hosts)
            AppendHosts(lines, number + "#" + std::to_string(code) + "#", hosts);
    }
    return WithLengthLine(lines);
}

void ServeNavigationPages(const SimTradeLogic& trade, SimWebOptions& web)
{
    const auto& addresses = trade.Data().addresses;
    web.navigationAnswer = SimNavigationAnswer(addresses);
    SimNavGroup siteA{1, {"Site A", "A站", "A站"}, {}};
    SimNavGroup siteB{2, {"Site B", "B站", "B站"}, {}};
    for (int code : kNavCodes) {
        // The empty check protects back() below, which is undefined on an empty vector.
        if (auto found = addresses.find(code); found != addresses.end() && !found->second.empty()) {
            siteA.hosts[code] = found->second;
            siteB.hosts[code] = {found->second.back()};
        }
    }
    web.manualNavAnswer = SimManualNavAnswer({siteA, siteB});
}

uint16_t SimDeadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 1;
    // The zeroed port asks the kernel for a free one, and getsockname reads back its choice.
    // Without listen() a connection there is refused.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

} // namespace qm::sim
