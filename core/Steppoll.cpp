#include "core/Steppoll.h"

#include <algorithm>

namespace qm::loop {
namespace {

StepPollScope*& OpenScope()
{
    static StepPollScope* open = nullptr;
    return open;
}

} // namespace

StepPollScope::StepPollScope(std::span<const int> sockets) : outer_(OpenScope())
{
    for (int socket : sockets) {
        if (socket >= 0)
            found_.push_back({socket, POLLIN | POLLOUT | POLLPRI, 0});
    }
    // A failed poll leaves every socket to its own look.
    if (!found_.empty() && ::poll(found_.data(), found_.size(), 0) < 0)
        found_.clear();
    OpenScope() = this;
}

StepPollScope::~StepPollScope()
{
    OpenScope() = outer_;
}

std::optional<short> TakeStepPollEvents(int socket)
{
    StepPollScope* scope = OpenScope();
    if (scope == nullptr)
        return std::nullopt;
    auto it = std::find_if(scope->found_.begin(), scope->found_.end(),
                           [socket](const pollfd& fd) { return fd.fd == socket; });
    if (it == scope->found_.end())
        return std::nullopt;
    const short events = it->revents;
    scope->found_.erase(it);
    return events;
}

void ForgetStepPollEvents(int socket)
{
    (void)TakeStepPollEvents(socket);
}

} // namespace qm::loop
