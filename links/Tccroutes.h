// The trade link's message routes: which handler the link calls for each
// message it receives, by its class (0 a push or request of the server, 3 a
// reply) and id. Each area of the link keeps its handlers and the sorted
// table routing to them in its own unit; a folder above the links that
// handles a message itself adds its own table from its install function. A
// new message is one handler and one row in its area's table.
#pragma once

#include <span>

#include "base/seam/Installation.h"
#include "core/Routetable.h"

class TMsgData;
class TTccLink;
struct TAccOrder;

// A handler reads the body and answers through the link's public interface.
using TTccHandler = void (*)(TTccLink& link, const TMsgData& body);
using TTccRoute = qm::TRoute<TTccHandler>;

// Adds a folder's routes (see TRouteTable::Add: a message routed twice
// throws) until `program` goes. The routes must outlive it.
void AddTccRoutes(qm::Installation& program, std::span<const TTccRoute> routes);

// The link's own areas.
// Session replies (Tccsession.cpp): user login and logout, account access and
// release, the server address.
std::span<const TTccRoute> TccSessionRoutes();
// Account and order messages (Tccaccount.cpp): the account lists, margin and
// updates, the order list, the order reply.
std::span<const TTccRoute> TccAccountRoutes();
// Trade messages (Tcctrade.cpp): done trades, updates and reports, company
// trades, trades to confirm and their notices, currency rates, trade classes.
std::span<const TTccRoute> TccTradeRoutes();
// Service pushes (Tccservice.cpp): account control, market status, approvals,
// general messages, the business date, quote requests, web categories, the
// broker queue, data-load ends, notices, AE orders, odd lots, the challenge
// and device lists, the text query reply.
std::span<const TTccRoute> TccServiceRoutes();
// Administrative replies (Tccadmin.cpp) and the target position updates.
std::span<const TTccRoute> TccAdminRoutes();

// With right bit 97, an order without a reference takes the references of
// the account's order with the same number.
void KeepOrderReferences(TAccOrder& order);
// The trade-class list is complete (the 3173 end record arrived).
extern bool TradeClassesComplete;
