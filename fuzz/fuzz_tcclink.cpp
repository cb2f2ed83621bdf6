// The trade link's received messages: any message id and class the
// dispatcher routes, with any body, reaching the handlers and, through the
// program's own install functions, every module they hand the data to.
//
// Input: bytes 0-1 the message id (little-endian), byte 2 the class (bit 7
// picks the dealer instead of the client user), the rest the body. An id and
// class that the dispatcher does not route picks one of its routes instead,
// so that every input reaches a handler.
//
// Before each message the session is reset to the same state: the user
// logged in, the account accessed and loaded (a balance, a position, a
// working and a traded order), the trade lists empty. The link sends
// nothing: its requests and acknowledgements are swallowed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Logicfolders.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "fuzz/Fuzzkit.h"
#include "links/Clicall.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "shell/Mainloop.h"
#include "tests/support/Keptinstallation.h"

namespace {

// The link as the server sees it: logged in, every send taken.
class QuietTccLink : public TTccLink {
  protected:
    int32_t Transmit(uint16_t, uint8_t, const void*, int32_t) override { return 0; }
};

// The rights of the demo broker's client and dealer users.
constexpr uint32_t kClientRights[] = {0x98600000, 0x40, 0x04080100, 0x8, 0x4, 0x4, 0x00200000};
constexpr uint32_t kDealerRights[] = {0x18600004, 0, 0x04000000, 0, 0x10, 0x200000};
constexpr const char* kAccount = "DEMO1";

void CopyText(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, std::strlen(text)));
}

template <size_t N> void CopyText(char (&field)[N], const char* text)
{
    CopyText(field, N, text);
}

TAccOrder Order(int32_t orderNo, const char* product, char side, int32_t qty, int32_t price, uint8_t status)
{
    TAccOrder order{};
    order.OrderNo = orderNo;
    order.ExtOrderNo = 9000 + orderNo;
    CopyText(order.ProdCode, product);
    CopyText(order.Ref, "REF");
    order.BuySell = side;
    order.Qty = qty;
    order.Price = price;
    order.Status = status;
    return order;
}

// The program started as it starts for real (the composition root's
// installation without its windows), with the quiet link
// in place of the trade link it makes.
QuietTccLink& Started()
{
    qm::fuzz::FuzzHome("tcclink");
    InstallLogicFolders(qm::testsupport::KeptInstallation());
    MainLoopInit();
    // The link the start made stays, unused, with what was attached to it.
    static TTccLink* const started = TccLink;
    (void)started;
    auto* link = new QuietTccLink;
    TccLink = link;
    LinkSetHooks.attachTradeLink.Emit(*link);
    SetOrderLink(link);
    qm::fuzz::AddProduct("HSIZ6", 0);
    qm::fuzz::AddProduct("00005", 3);
    return *link;
}

// The user logged in and the account loaded, the same before every message.
void ResetSession(bool dealer)
{
    UserLoginStatus = UserStatus::LoggedIn;
    AccLoginStatus = AccStatus::Accessed;
    UserRights.Clear();
    if (dealer)
        UserRights.SetWords(kDealerRights, std::size(kDealerRights));
    else
        UserRights.SetWords(kClientRights, std::size(kClientRights));
    // A release or logout message frees the account's lists.
    if (!ClientAcc.AccInfoList && ClientAcc.CreateLists(50, 50, 200) != 0)
        std::abort();
    CopyText(ClientAcc.AccNo, kAccount);
    EmptyAccBalances();
    EmptyAccPositions();
    EmptyAccOrders();
    TAccInfo info{};
    CopyText(info.Name, "Demo Account One");
    CopyText(info.BaseCcy, "HKD");
    info.CreditGranted = 100000;
    UpdateAccInfo(kAccount, info);
    TAccBal balance{};
    CopyText(balance.Ccy, "HKD");
    balance.CashBf = 1000000;
    UpdateAccBal(kActionInsert, kAccount, balance);
    TAccPos position{};
    CopyText(position.ProdCode, "HSIZ6");
    position.DayLong = 2;
    position.DayLongAmt = 40100;
    UpdateAccPos(kActionInsert, kAccount, position);
    UpdateAccOrder(0, kActionInsert, kAccount, Order(1, "HSIZ6", 'S', 1, 20400, 3));
    UpdateAccOrder(0, kActionInsert, kAccount, Order(2, "HSIZ6", 'B', 2, 20050, kOrderStatusTraded));
    // Emptying a list clears all its room: only those that hold something.
    for (TBaseUpdatedList* list : {static_cast<TBaseUpdatedList*>(TradeLogList.get()),
                                   static_cast<TBaseUpdatedList*>(CompanyTradeList.get()),
                                   static_cast<TBaseUpdatedList*>(AeTradeList.get()),
                                   static_cast<TBaseUpdatedList*>(ConfTradeList.get()), CheckTradeList.get()})
        if (list != nullptr && list->Count() > 0)
            list->ClearList();
}

const std::vector<TTccLink::TRouteKey>& Routes()
{
    static const std::vector<TTccLink::TRouteKey> routes = TTccLink::Routes();
    return routes;
}

TTccLink::TRouteKey PickRoute(uint16_t id, uint8_t msgClass)
{
    for (const TTccLink::TRouteKey& route : Routes())
        if (route.id == id && route.msgClass == msgClass)
            return route;
    return Routes()[(id + msgClass) % Routes().size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietTccLink& link = Started();
    if (size < 3 || size - 3 > 65535)
        return 0;
    const TTccLink::TRouteKey route =
        PickRoute(static_cast<uint16_t>(data[0] | data[1] << 8), data[2] & 0x7F);
    ResetSession((data[2] & 0x80) != 0);
    // The body alone on the heap, so that a read past it is caught.
    const std::vector<uint8_t> body(data + 3, data + size);
    link.OnMessage(0, route.id, route.msgClass, body.data(), static_cast<uint16_t>(body.size()));
    // A message from outside never stops the program.
    if (IsFatalErrorSet())
        std::abort();
    return 0;
}
