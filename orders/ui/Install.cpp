#include "orders/ui/Install.h"

#include "core/Commonio.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Multireq.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Orderchange.h"
#include "orders/Proddevdata.h"
#include "orders/Targetpos.h"
#include "orders/ui/Apprreqreason.h"
#include "orders/ui/Changecomboorderbox.h"
#include "orders/ui/Marketorderentry.h"
#include "orders/ui/Oddlottradebox.h"
#include "orders/ui/Orderchange2.h"
#include "orders/ui/Orderchange3.h"
#include "orders/ui/Orderchart.h"
#include "orders/ui/Orderentry2.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Orderentrymm2.h"
#include "orders/ui/Orderhistbox.h"
#include "orders/ui/Orderlistbox.h"
#include "orders/ui/Proddevbox.h"
#include "orders/ui/Qtyfunctionkey.h"
#include "orders/ui/Quotereqbox.h"
#include "orders/ui/Targetposbox.h"
#include "session/Loginreq.h"
#include "shell/Datachg.h"
#include "shell/Webopeners.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Shareddlghost.h"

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
    link->Data().closePositionMessage = [](const char*, const char* line) { AddClosePosLine(line); };
}

// Odd-lot queries and trades go out on the trade link, and its answers come
// back to the odd-lot window.
void ConnectOddLot(TTccLink* link)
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
    TTccDataHooks& data = link->Data();
    data.oddLotQueryReply = [](int32_t code, const char* text) {
        if (frmOddLotTrade)
            frmOddLotTrade->OnQueryReply(code, text);
    };
    data.oddLotOrder = [](int64_t orderNo, int32_t brokerNo, int32_t price, int32_t qty, char side,
                          uint8_t decimals) {
        if (frmOddLotTrade)
            frmOddLotTrade->AddOddLotOrder({orderNo, brokerNo, price, qty, side, decimals, {}});
    };
    data.oddLotListDone = [] {
        if (frmOddLotTrade)
            frmOddLotTrade->OnListComplete();
    };
}

// The shared order tickets follow the data-change fan-out.
void RegisterSharedOrderForms()
{
    using namespace qm::wm;
    Answer<PollDataChgEvent, TfrmMarketOrderEntry>(
        [](TfrmMarketOrderEntry& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PollDataChgEvent, TfrmTargetPositionEntry>(
        [](TfrmTargetPositionEntry& w, PollDataChgEvent&) { w.RefreshData(); });
}

} // namespace

void InstallOrderQueueQuestions()
{
    MultiReqHooks().askReason = [](char(&reason)[1000]) {
        return frmApprReqReason && frmApprReqReason->AskReason(reason);
    };
    // The user answers whether a large order goes out in parts, and whether
    // a change or delete of one part goes to the rest.
    MultiReqHooks().askYesNo = AskYesNoPopup;
}

void InstallOrdersUi()
{
    AccInfoPageOpener() = [](const std::string& account, std::function<void(const std::string&)> picked) {
        SetAccountPickHandler(std::move(picked));
        OpenAccInfoPage(LoginSession.userId, account.c_str());
    };
    // The change forms hear the trade link from the first step after the
    // links exist until the step before they go.
    qm::loop::AddInitStep("ProdDevCreate",
                          {.follows = {"LoadBrokerNames"}, .precedes = {"ScripterCommonDataInit"}}, [] {
                              ConnectOrderChangeEvents(TccLink);
                              ConnectTargetPos(TccLink);
                              ConnectOddLot(TccLink);
                              (void)ProdDevCreate();
                          });
    qm::loop::AddFreeStep("ProdDevFree", {.follows = {"FreeServerNavigation"}}, [] {
        ProdDevFree();
        ConnectTargetPos(nullptr);
        ConnectOddLot(nullptr);
        ConnectOrderChangeEvents(nullptr);
    });
    AddDataChgSharedStep("ClearSentOrders",
                         {.follows = {"ClearOptionList"}, .precedes = {"ClearAccountLists"}}, [] {
                             if (SentOrderList)
                                 SentOrderList->ClearAllFlags();
                         });
    OptionHooks().prodDevLoad = ProdDevLoad;
    frmProdDev = new TfrmProdDev;
    TfrmPrefer::DialogOpeners().priceDeviationTable = [] {
        if (frmProdDev)
            frmProdDev->ShowProdDevBox();
    };
    static const bool classesRegistered = [] {
        TfrmOrderEntry3::Register();
        TfrmOrderList::Register();
        TfrmOrderEntry2::Register();
        TfrmOrderEntryMM2::Register();
        TfrmOrderChart::Register();
        TfrmClosePosMonitor::Register();
        RegisterSharedOrderForms();
        return true;
    }();
    (void)classesRegistered;
    frmApprReqReason = new TfrmApprReqReason;
    frmQuoteReq = new TfrmQuoteReq;
    frmQtyFunctionKey = new TfrmQtyFunctionKey;
    frmOrderChange3 = new TfrmOrderChange3;
    frmOrderHist = new TfrmOrderHist;
    frmOrderChange2 = new TfrmOrderChange2;
    frmChangeComboOrder = new TfrmChangeComboOrder;
    frmMarketOrderEntry = new TfrmMarketOrderEntry;
    SetSharedWindow(TSharedWindow::MarketOrderEntry, frmMarketOrderEntry);
    frmTargetPositionEntry = new TfrmTargetPositionEntry;
    SetSharedWindow(TSharedWindow::TargetPositionEntry, frmTargetPositionEntry);
    frmOddLotTrade = new TfrmOddLotTrade;
    SetOrderDialogs({
        .changeShowForOrder = [](const TAccOrder& order) { frmOrderChange3->ShowForOrder(order); },
        .changeDeleteOrder = [](const TAccOrder& order) { return frmOrderChange3->DeleteOrder(order); },
        .changeSetPresetText =
            [](bool on, const std::string& account) { frmOrderChange3->SetPresetText(on, account); },
        .historyShow = [](int32_t orderNumber, bool showOrderLog,
                          int32_t) { frmOrderHist->ShowForOrder(orderNumber, showOrderLog); },
        .change2ShowForOrder = [](const TAccOrder& order) { frmOrderChange2->ShowForOrder(order); },
        .change2DeleteOrder = [](const TAccOrder& order) { return frmOrderChange2->DeleteOrder(order); },
        .comboChangeShowForOrder =
            [](const TAccOrder& order) { frmChangeComboOrder->ShowForComboOrder(order); },
        .marketOrderShow =
            [](int32_t mode, const char* product, char side, int32_t price, int32_t qty, int32_t flag,
               int32_t presetValue) {
                frmMarketOrderEntry->ShowOrder(mode, product, side, price, qty, static_cast<char>(flag),
                                               presetValue != 0);
            },
        .targetPositionShow =
            [](int32_t mode, const char* product, int32_t qty, int32_t side) {
                frmTargetPositionEntry->Open(mode, product, qty, static_cast<char>(side));
            },
        .oddLotShow = [](const char* product) { frmOddLotTrade->ShowProduct(product); },
    });
    InstallOrderQueueQuestions();
}
