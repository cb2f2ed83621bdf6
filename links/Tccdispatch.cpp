// The trade link's message dispatcher: every message the trade server pushes
// (class 0) or answers (class 3) is routed by its class and id to one
// handler (Tccroutes.h). Messages without a route are ignored.
#include <span>
#include <vector>

#include "core/Msgdata.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"

namespace {

qm::TRouteTable<TTccHandler>& TccRoutes()
{
    static qm::TRouteTable<TTccHandler> routes = [] {
        qm::TRouteTable<TTccHandler> table("trade link");
        for (std::span<const TTccRoute> area :
             {TccSessionRoutes(), TccAccountRoutes(), TccTradeRoutes(), TccServiceRoutes(), TccAdminRoutes()})
            table.Add(area);
        return table;
    }();
    return routes;
}

} // namespace

void AddTccRoutes(qm::Installation& program, std::span<const TTccRoute> routes)
{
    TccRoutes().Add(routes);
    program.OnUninstall([routes] { TccRoutes().Remove(routes); });
}

std::vector<TTccLink::TRouteKey> TTccLink::Routes()
{
    std::vector<TRouteKey> keys;
    for (const TTccRoute& route : TccRoutes().Routes())
        keys.push_back({route.id, route.msgClass});
    return keys;
}

void TTccLink::OnMessage(int /*sock*/, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length)
{
    const TMsgData message(static_cast<const void*>(body), length);
    if (TTccHandler handler = TccRoutes().Find(msgClass, id))
        handler(*this, message);
    // A run of web-link messages ends with the first message of another id.
    if (id == kMsgWebCategory) {
        webLinkPending_ = true;
        WebLinksComplete = false;
    } else if (webLinkPending_) {
        webLinkPending_ = false;
        WebLinksComplete = true;
        if (data_.webLinksChanged)
            data_.webLinksChanged();
    }
}
