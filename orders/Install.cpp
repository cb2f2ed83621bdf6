#include "orders/Install.h"

#include "core/Loopsteps.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Tcclink.h"
#include "orders/Charttrading.h"
#include "orders/Oddlot.h"
#include "orders/Orderbuild.h"
#include "orders/Orderchange.h"
#include "orders/Orderconfirm.h"
#include "orders/Proddevdata.h"
#include "orders/Targetpos.h"

namespace {

// Target-position requests and close-position commands go out on the trade
// link, and the close-position process's lines come back from it.
void ConnectTargetPos(TTccLink* link)
{
    if (link == nullptr) {
        SetTargetPosSenders({});
        return;
    }
    SetTargetPosSenders({.target =
                             [link](const TTargetPosReqData& r) {
                                 return link->SendTargetPos(r.ReqNo, r.AccNo, r.ProdCode, r.BuySell, r.Qty,
                                                            r.Price, static_cast<int8_t>(r.OrderType));
                             },
                         .closeCommand = [link](int8_t kind) { return link->SendTargetPosCancel(kind); }});
    link->Data().closePositionMessage = [](const char*, const char* line) { ClosePosLines->Add(line); };
}

// Odd-lot queries and trades go out on the trade link.
void ConnectOddLotSenders(TTccLink* link)
{
    if (link == nullptr) {
        qm::oddlot::SetSenders({});
        return;
    }
    qm::oddlot::SetSenders(
        {.query = [link](const char* product) { return link->SendTextQuery("", product, 'O'); },
         .trade =
             [](const TAccOrder& order) {
                 return SendTradeActionReq(kReqAddTrade, ClientAcc.AccNo, order, 0, "");
             }});
}

// The user is asked whether an order that needs approval is sent for it.
class TApprovalRequestQuestion final : public TOrderApprovalQuestion {
  public:
    bool Confirm(uint8_t requestType, const char* account, const TAccOrder& order, const char* note) override
    {
        return ConfirmApprovalRequest(requestType, account, order, note);
    }
};

} // namespace

void InstallOrders(qm::Installation& program)
{
    using namespace qm::loop;
    AddInitStep("ProdDevCreate", {.follows = {"LoadBrokerNames"}}, [] {
        ConnectOrderChangeEvents(TccLink);
        ConnectTargetPos(TccLink);
        ConnectOddLotSenders(TccLink);
        (void)ProdDevCreate();
    });
    AddFreeStep("ProdDevFree", {.follows = {"FreeServerNavigation"}}, [] {
        ProdDevFree();
        ConnectTargetPos(nullptr);
        ConnectOddLotSenders(nullptr);
        ConnectOrderChangeEvents(nullptr);
    });
    OptionHooks().prodDevLoad = ProdDevLoad;
    program.Install<TApprovalRequestQuestion>(OrderApprovalQuestion);
    RegisterOptionRows(ChartTradingRows());
}
