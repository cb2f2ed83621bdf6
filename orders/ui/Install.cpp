#include "orders/ui/Install.h"

#include "core/Loopslots.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Multireq.h"
#include "links/Updateacc.h"
#include "orders/Orderchange.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Apprreqreason.h"
#include "orders/ui/Orderchange3.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Orderhistbox.h"
#include "orders/ui/Orderlistbox.h"
#include "orders/ui/Proddevbox.h"
#include "orders/ui/Quotereqbox.h"
#include "shell/Datachg.h"
#include "shell/ui/Shareddlghost.h"

void InstallOrdersUi()
{
    // The change forms hear the trade link from the first step after the
    // links exist until the step before they go.
    SetInitStep(isProdDevCreate, [] {
        ConnectOrderChangeEvents(TccLink);
        return ProdDevCreate();
    });
    SetFreeStep(fsProdDevFree, [] {
        ProdDevFree();
        ConnectOrderChangeEvents(nullptr);
    });
    SetDataChgSharedStep(TDataChgSharedSlot::ClearSentOrders, [] {
        if (SentOrderList)
            SentOrderList->ClearAllFlags();
    });
    SetProdDevLoadHook(ProdDevLoad);
    frmProdDev = new TfrmProdDev;
    static const bool classesRegistered = [] {
        TfrmOrderEntry3::Register();
        TfrmOrderList::Register();
        return true;
    }();
    (void)classesRegistered;
    frmApprReqReason = new TfrmApprReqReason;
    frmQuoteReq = new TfrmQuoteReq;
    frmOrderChange3 = new TfrmOrderChange3;
    frmOrderHist = new TfrmOrderHist;
    SetOrderDialogs({
        .changeShowForOrder = [](const TAccOrder& order) { frmOrderChange3->ShowForOrder(order); },
        .changeDeleteOrder = [](const TAccOrder& order) { return frmOrderChange3->DeleteOrder(order); },
        .changeSetPresetText =
            [](bool on, const std::string& account) { frmOrderChange3->SetPresetText(on, account); },
        .historyShow = [](int32_t orderNumber, bool showOrderLog,
                          int32_t) { frmOrderHist->ShowForOrder(orderNumber, showOrderLog); },
    });
    MultiReqHooks().askReason = [](char(&reason)[1000]) {
        return frmApprReqReason && frmApprReqReason->AskReason(reason);
    };
}
