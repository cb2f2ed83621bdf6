#include "orders/ui/Install.h"
#include "orders/ui/Neworderentryforhotkey.h"

#include "core/Commonio.h"
#include "core/Newestlistener.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Orderconfirm.h"
#include "orders/ui/Apprreqreason.h"
#include "orders/ui/Changecomboorderbox.h"
#include "orders/ui/Easyorderbox.h"
#include "orders/ui/Hotkeydialogs.h"
#include "orders/ui/Marketorderentry.h"
#include "orders/ui/Menuitems.h"
#include "orders/ui/Neworderentry.h"
#include "orders/ui/Oddlottradebox.h"
#include "orders/ui/Orderchange2.h"
#include "orders/ui/Orderchange3.h"
#include "orders/ui/Orderchart.h"
#include "orders/ui/Orderentry2.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Orderentry4.h"
#include "orders/ui/Orderentry5.h"
#include "orders/ui/Orderentrymm2.h"
#include "orders/ui/Orderhistbox.h"
#include "orders/ui/Proddevbox.h"
#include "orders/ui/Qtyfunctionkey.h"
#include "orders/ui/Quotereqbox.h"
#include "orders/ui/Targetposbox.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/Datachg.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Shareddlghost.h"

namespace {

// The odd-lot window's handlers on a newly attached trade link.
qm::Seam<qm::NewestListener<TTccLink&>> OddLotWindowAttach{"OddLotWindowAttach"};

// The preferences' price deviation table is the order windows' one.
class TProdDevTableOpener final : public TPreferPriceDeviationTable {
  public:
    void Open() override
    {
        if (frmProdDev)
            frmProdDev->ShowProdDevBox();
    }
};

// The odd-lot window hears the trade link's answers and lists from the
// link's creation on.
void ConnectOddLotWindow(TTccLink& link)
{
    TTccDataHooks& data = link.Data();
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

// The full change form's trade and preset steps and the order history, for
// the shared dialogs.
class TOrderFormsHost : public TOrderForms {
  public:
    void SetReleasePriceOnHide(bool on) override { frmOrderChange3->SetReleasePriceOnHide(on); }
    void ShowCurrentChangeOnly() override { frmOrderChange3->ShowCurrent(); }
    void ShowTradeForChange(const TAccOrder& trade, int64_t tradeNo) override
    {
        frmOrderChange3->ShowForTrade(trade, tradeNo);
    }
    // The delete of a trade asks the question of an order delete.
    bool ConfirmTradeDelete(const TAccOrder& trade) override
    {
        return ConfirmRequest(kReqDeleteOrder, ClientAcc.AccNo, trade);
    }
    void QueueTradeDelete(const TAccOrder& trade, int64_t tradeNo) override
    {
        if (QueueOrderReqNoText(kReqDeleteTrade, ClientAcc.AccNo, trade, tradeNo) != 0)
            WriteLog("Trade delete not queued: Trade#%lld", static_cast<long long>(tradeNo));
    }
    bool HasOrderHistory() override { return frmOrderHist != nullptr; }
    void ShowOrderHistory(int32_t orderNumber, bool showDetail, bool tradeDetails) override
    {
        if (tradeDetails)
            frmOrderHist->ShowForTrade(orderNumber);
        else
            frmOrderHist->ShowForOrder(orderNumber, showDetail);
    }
    void OpenQuoteRequest(const char* product) override { (void)::OpenQuoteRequest(product); }
};

// The order windows the shared dialogs open; each is made before this is
// installed and lives as long as the program.
class TOrderDialogWindows final : public TOrderDialogs {
  public:
    void ShowChangeForOrder(const TAccOrder& order) override { frmOrderChange3->ShowForOrder(order); }
    int32_t DeleteInChange(const TAccOrder& order) override { return frmOrderChange3->DeleteOrder(order); }
    void SetChangePresetText(bool on, const std::string& account) override
    {
        frmOrderChange3->SetPresetText(on, account);
    }
    void ShowShortChangeForOrder(const TAccOrder& order) override { frmOrderChange2->ShowForOrder(order); }
    int32_t DeleteInShortChange(const TAccOrder& order) override
    {
        return frmOrderChange2->DeleteOrder(order);
    }
    void ShowComboChangeForOrder(const TAccOrder& order) override
    {
        frmChangeComboOrder->ShowForComboOrder(order);
    }
    void ShowMarketOrder(int32_t mode, const char* product, char side, int32_t price, int32_t quantity,
                         int32_t flag, int32_t presetValue) override
    {
        frmMarketOrderEntry->ShowOrder(mode, product, side, price, quantity, static_cast<char>(flag),
                                       presetValue != 0);
    }
    void ShowTargetPosition(int32_t mode, const char* product, int32_t value, int32_t flag) override
    {
        frmTargetPositionEntry->Open(mode, product, value, static_cast<char>(flag));
    }
    void ShowOddLot(const char* product) override { frmOddLotTrade->ShowProduct(product); }
};

} // namespace

namespace {

// The user answers whether a large order goes out in parts, and whether a
// change or delete of one part goes to the rest, and gives the reason of an
// approval request.
class TOrderQueuePopups final : public TOrderQueueQuestions {
  public:
    bool AskYesNo(const char* text, const char* caption) override { return AskYesNoPopup(text, caption); }
    bool AskReason(char (&reason)[1000]) override
    {
        return frmApprReqReason && frmApprReqReason->AskReason(reason);
    }
};

} // namespace

void InstallOrderQueueQuestions(qm::Installation& program)
{
    program.Install<TOrderQueuePopups>(OrderQueueQuestions);
}

void InstallOrdersUi(qm::Installation& program)
{
    AddOrdersMenuItems(program);
    using namespace qm::wm;
    // The quick-mode ticket comes first in every fan-out to the shared windows.
    AddSharedWindow(program, kHotKeyOrderTicket,
                    {.place = {.precedes = {"MarketOrderEntry"}}, .staysOnTop = true});
    AddDataChgSharedStep(program, kHotKeyOrderTicket, {.precedes = {"MarketOrderEntry"}}, [] {
        if (qm::gui::Form* quick = SharedWindow(kHotKeyOrderTicket); quick && quick->Visible())
            DeliverToSharedWindow(kHotKeyOrderTicket, PollDataChgEvent{});
    });
    AddSharedWindow(program, "MarketOrderEntry", {.staysOnTop = true});
    AddSharedWindow(program, "TargetPositionEntry", {.place = {.follows = {"MarketOrderEntry"}}});
    // A market order dialog that is also an MDI child was polled in the walk
    // and is polled again here.
    AddDataChgSharedStep(program, "MarketOrderEntry", {},
                         [] { DeliverToSharedWindow("MarketOrderEntry", PollDataChgEvent{}); });
    AddDataChgSharedStep(program, "TargetPositionEntry", {.follows = {"MarketOrderEntry"}},
                         [] { DeliverToSharedWindow("TargetPositionEntry", PollDataChgEvent{}); });
    AccInfoPageOpener() = [](const std::string& account, std::function<void(const std::string&)> picked) {
        SetAccountPickHandler(std::move(picked));
        OpenAccInfoPage(LoginSession.userId, account.c_str());
    };
    ConnectNewest(program, LinkSetHooks.attachTradeLink, OddLotWindowAttach, ConnectOddLotWindow,
                  TLinkSetHooks::kRankTradeServices);
    AddDataChgSharedStep(program, "ClearSentOrders",
                         {.follows = {"ClearOptionList"}, .precedes = {"ClearAccountLists"}}, [] {
                             if (SentOrderList)
                                 SentOrderList->ClearAllFlags();
                         });
    TfrmClosePosMonitor::Register(program, program.Install<TClosePosMonitorLines>(ClosePosLines));
    frmProdDev = new TfrmProdDev;
    program.Install<TProdDevTableOpener>(PreferPriceDeviationTable);
    static const bool classesRegistered = [] {
        TfrmOrderEntry3::Register();
        TfrmOrderEntry4::Register();
        TfrmOrderEntry5::Register();
        TfrmEasyOrderBox::Register();
        TfrmNewOrderEntry::Register();
        TfrmNewOrderEntry1::Register();
        TfrmOrderEntry2::Register();
        TfrmOrderEntryMM2::Register();
        TfrmOrderChart::Register();
        RegisterSharedOrderForms();
        return true;
    }();
    (void)classesRegistered;
    frmApprReqReason = new TfrmApprReqReason;
    frmQuoteReq = new TfrmQuoteReq;
    frmQtyFunctionKey = new TfrmQtyFunctionKey;
    program.Install<THotKeyDialogs>(HotKeyDialogs);
    frmOrderChange3 = new TfrmOrderChange3;
    frmOrderHist = new TfrmOrderHist;
    frmOrderChange2 = new TfrmOrderChange2;
    frmChangeComboOrder = new TfrmChangeComboOrder;
    SetSharedWindow(kHotKeyOrderTicket, new TfrmNewOrderEntry1);
    frmMarketOrderEntry = new TfrmMarketOrderEntry;
    SetSharedWindow("MarketOrderEntry", frmMarketOrderEntry);
    frmTargetPositionEntry = new TfrmTargetPositionEntry;
    SetSharedWindow("TargetPositionEntry", frmTargetPositionEntry);
    frmOddLotTrade = new TfrmOddLotTrade;
    program.Install<TOrderDialogWindows>(OrderDialogs);
    program.Install<TOrderFormsHost>(OrderForms);
    InstallOrderQueueQuestions(program);
}
