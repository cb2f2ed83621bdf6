/*
 * Fills one pollfd per socket and returns their revents, so result i belongs to sockets[i].
 */
#include "core/Steppoll.h"

namespace qm::loop {

std::vector<short> PollOnce(std::span<const int> sockets)
{
    std::vector<pollfd> polled;
    polled.reserve(sockets.size());
    for (int socket : sockets)
        polled.push_back({socket, POLLIN | POLLOUT | POLLPRI, 0});
    // The timeout of 0 makes poll return at once.
    if (polled.empty() || ::poll(polled.data(), polled.size(), 0) < 0)
        return {};
    std::vector<short> found;
    found.reserve(polled.size());
    for (const pollfd& fd : polled)
        found.push_back(fd.revents);
    return found;
}

} // namespace qm::loop
