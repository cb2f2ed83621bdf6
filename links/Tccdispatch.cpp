// The trade link's message dispatcher: every message the trade server pushes
// (class 0) or answers (class 3) is routed by its id to one handler. Ids and
// classes without a route are ignored. A new message needs its handler in its
// area's unit (declared in Tcchandlers.h) and one line in a table here.
#include <algorithm>
#include <array>
#include <span>

#include "core/Msgdata.h"
#include "links/Tcchandlers.h"
#include "links/Tcclink.h"

namespace {

struct TTccDispatch {
    using Handler = TTccHandler;
    struct Route {
        uint16_t id;
        Handler handler;
    };

    // Pushes and requests of the server, in id order.
    static constexpr std::array<Route, 0> kPushes{};

    // Replies, in id order.
    static constexpr std::array kReplies{
        Route{kMsgUserLogin, TccUserLoginReply},         Route{kMsgUserLogout, TccLogoutReply},
        Route{kMsgAccAccess, TccAccAccessReply},         Route{kMsgAccRelease, TccAccReleaseReply},
        Route{kMsgServerAddress, TccServerAddressReply},
    };

    static Handler Find(std::span<const Route> routes, uint16_t id)
    {
        auto route = std::lower_bound(routes.begin(), routes.end(), id,
                                      [](const Route& r, uint16_t key) { return r.id < key; });
        return route != routes.end() && route->id == id ? route->handler : nullptr;
    }

    static Handler Select(uint8_t msgClass, uint16_t id)
    {
        if (msgClass == kMsgClassRequest)
            return Find(kPushes, id);
        if (msgClass == kMsgClassReply)
            return Find(kReplies, id);
        return nullptr;
    }
};

constexpr bool IsSorted(std::span<const TTccDispatch::Route> routes)
{
    for (size_t i = 1; i < routes.size(); ++i) {
        if (routes[i - 1].id >= routes[i].id)
            return false;
    }
    return true;
}
static_assert(IsSorted(TTccDispatch::kPushes) && IsSorted(TTccDispatch::kReplies),
              "routes are looked up by binary search");

} // namespace

void TTccLink::OnMessage(int /*sock*/, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length)
{
    if (TTccDispatch::Handler handler = TTccDispatch::Select(msgClass, id)) {
        const TMsgData message(static_cast<const void*>(body), length);
        handler(*this, message);
    }
}
