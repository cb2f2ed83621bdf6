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
// link; without one nothing is sent.
class TTradeLinkTargetPos final : public TTargetPosSender {
  public:
    int32_t SendTarget(const TTargetPosReqData& r) override
    {
        return TccLink ? TccLink->SendTargetPos(r.ReqNo, r.AccNo, r.ProdCode, r.BuySell, r.Qty, r.Price,
                                                static_cast<int8_t>(r.OrderType))
                       : -1;
    }
    int32_t SendCloseCommand(int8_t kind) override
    {
        return TccLink ? TccLink->SendTargetPosCancel(kind) : -1;
    }
};

// The close-position process's lines come back on the trade link.
void ConnectClosePosLines(TTccLink* link)
{
    if (link)
        link->Data().closePositionMessage = [](const char*, const char* line) { ClosePosLines->Add(line); };
}

// Odd-lot queries go out on the trade link, trades on the order queue's link.
class TTradeLinkOddLots final : public qm::oddlot::Sender {
  public:
    int32_t Query(const char* product) override
    {
        return TccLink ? TccLink->SendTextQuery("", product, 'O') : -1;
    }
    int32_t Trade(const TAccOrder& order) override
    {
        return SendTradeActionReq(kReqAddTrade, ClientAcc.AccNo, order, 0, "");
    }
};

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
    TOrderChangeFeed& changeFeed = program.Make<TOrderChangeFeed>();
    AddInitStep(program, "ProdDevCreate", {.follows = {"LoadBrokerNames"}}, [&changeFeed] {
        changeFeed.Connect(TccLink);
        ConnectClosePosLines(TccLink);
        (void)ProdDevCreate();
    });
    AddFreeStep(program, "ProdDevFree", {.follows = {"FreeServerNavigation"}}, [&changeFeed] {
        ProdDevFree();
        changeFeed.Connect(nullptr);
    });
    OptionHooks().prodDevLoad = ProdDevLoad;
    program.Install<TApprovalRequestQuestion>(OrderApprovalQuestion);
    program.Install<TTradeLinkTargetPos>(TargetPosSender);
    program.Install<TTradeLinkOddLots>(qm::oddlot::LinkSender);
    RegisterOptionRows(program, ChartTradingRows());
}
