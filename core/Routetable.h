// Message routes: which handler a link calls for a message it receives, by
// the message's class and id. Each folder keeps the routes of its messages
// in a table of its own, in class and id order (checked at compile time with
// IsSortedRoutes), beside their handlers; the link's route table merges the
// tables it is given and looks a message up by binary search. A message that
// two tables route fails loudly when the second is added, so two folders can
// never both think they handle it.
#pragma once

#include <algorithm>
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
    // run twice) changes nothing; a message that already has another handler
    // throws std::logic_error.
    void Add(std::span<const Route> routes)
    {
        for (const Route& route : routes) {
            auto place = std::lower_bound(routes_.begin(), routes_.end(), route, RoutesBefore<Route>);
            if (place != routes_.end() && !RoutesBefore(route, *place)) {
                if (place->handler == route.handler)
                    continue;
                throw std::logic_error("Message " + std::to_string(route.id) + " of class " +
                                       std::to_string(route.msgClass) + " of the " + title_ +
                                       " has two routes");
            }
            routes_.insert(place, route);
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
    std::string title_;
    std::vector<Route> routes_; // in class and id order
};

} // namespace qm
