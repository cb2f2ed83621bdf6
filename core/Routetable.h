// Message routes: which handler a link calls for a message it receives, by
// the message's class and id. Each folder keeps the routes of its messages
// in a table of its own, in class and id order (checked at compile time with
// IsSortedRoutes), beside their handlers; the link's route table merges the
// tables it is given and looks a message up by binary search. A message that
// two tables route fails loudly when the second is added, so two folders can
// never both think they handle it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qm {

template <class Handler> struct TRoute {
    uint8_t msgClass;
    uint16_t id;
    Handler handler;
};

template <class Route> constexpr bool RoutesBefore(const Route& a, const Route& b)
{
    return a.msgClass != b.msgClass ? a.msgClass < b.msgClass : a.id < b.id;
}

// Strictly in class and id order: no message twice.
template <class Route> constexpr bool IsSortedRoutes(std::span<const Route> routes)
{
    for (size_t i = 1; i < routes.size(); ++i)
        if (!RoutesBefore(routes[i - 1], routes[i]))
            return false;
    return true;
}

template <class Handler> class TRouteTable {
  public:
    using Route = TRoute<Handler>;

    // `title` names the link in the error texts ("trade link").
    explicit TRouteTable(std::string title) : title_(std::move(title)) {}

    // Adds a folder's routes. The same route added again (an install function
    // run twice) is counted, not routed twice; a message that already has
    // another handler throws std::logic_error and adds none of the routes.
    void Add(std::span<const Route> routes)
    {
        for (const Route& route : routes) {
            const size_t at = Place(route);
            if (at < routes_.size() && !RoutesBefore(route, routes_[at]) &&
                routes_[at].handler != route.handler)
                throw std::logic_error("Message " + std::to_string(route.id) + " of class " +
                                       std::to_string(route.msgClass) + " of the " + title_ +
                                       " has two routes");
        }
        for (const Route& route : routes) {
            const size_t at = Place(route);
            if (at < routes_.size() && !RoutesBefore(route, routes_[at])) {
                ++adds_[at];
                continue;
            }
            routes_.insert(routes_.begin() + static_cast<std::ptrdiff_t>(at), route);
            adds_.insert(adds_.begin() + static_cast<std::ptrdiff_t>(at), 1);
        }
    }

    // Takes back routes given to Add: a route goes once each of its adds is
    // taken back. A route the table does not hold is passed over.
    void Remove(std::span<const Route> routes)
    {
        for (const Route& route : routes) {
            const size_t at = Place(route);
            if (at == routes_.size() || RoutesBefore(route, routes_[at]) ||
                routes_[at].handler != route.handler)
                continue;
            if (--adds_[at] == 0) {
                routes_.erase(routes_.begin() + static_cast<std::ptrdiff_t>(at));
                adds_.erase(adds_.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }

    // Null when nothing routes the message.
    Handler Find(uint8_t msgClass, uint16_t id) const
    {
        const Route key{msgClass, id, nullptr};
        auto place = std::lower_bound(routes_.begin(), routes_.end(), key, RoutesBefore<Route>);
        return place != routes_.end() && !RoutesBefore(key, *place) ? place->handler : nullptr;
    }

    // Every route, in class and id order.
    const std::vector<Route>& Routes() const { return routes_; }

  private:
    // Where the route's message is or would go.
    size_t Place(const Route& route) const
    {
        return static_cast<size_t>(
            std::lower_bound(routes_.begin(), routes_.end(), route, RoutesBefore<Route>) - routes_.begin());
    }

    std::string title_;
    std::vector<Route> routes_; // in class and id order
    std::vector<int> adds_;     // how often each route was added
};

} // namespace qm
