/*
 * Builds the order windows and plugs them into the rest of the program. InstallOrdersUi first
 * names the shared windows and their data-change steps, then makes one TOrderWindows, and last
 * installs the small host classes through which the dialogs, the preferences and the order queue
 * reach those windows. Most hosts borrow TOrderWindows by reference, so it has to be made before
 * them and outlive them. The odd-lot callbacks and the queue's questions instead copy a QPointer,
 * which turns null when its window is deleted. InstallOrderQueueQuestions installs the queue's
 * questions alone, with no windows behind them.
 */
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
#include "shell/ui/Sharedwindows.h"

#include <QPointer>

#include <string>
#include <utility>
#include <vector>

namespace {

// The odd-lot window's handlers on a newly attached trade link.
qm::Seam<qm::NewestListener<TTccLink&>> OddLotWindowAttach{"OddLotWindowAttach"};

// The folder's dialogs and shared tickets, made by each installation of the
// folder and deleted with it; the shared dialogs, the order queue's
// questions and the link's odd-lot answers reach them through it. Each is a
// window of its own (no owner).
class TOrderWindows {
  public:
    // Members are built in the order they are declared, all before the body runs, so both tickets
    // exist when Share puts them under their names.
    TOrderWindows()
        : prodDev(new TfrmProdDev), apprReqReason(new TfrmApprReqReason), quoteReq(new TfrmQuoteReq),
          change(new TfrmOrderChange3), history(new TfrmOrderHist), shortChange(new TfrmOrderChange2),
          comboChange(new TfrmChangeComboOrder), marketOrder(new TfrmMarketOrderEntry),
          targetPosition(new TfrmTargetPositionEntry), oddLot(new TfrmOddLotTrade)
    {
        Share("MarketOrderEntry", marketOrder);
        Share("TargetPositionEntry", targetPosition);
    }
    // A name is given back only while it still shows this object's window. Say A is installed,
    // then B: if B goes first, A's ticket returns. If A goes first, the name shows B's ticket, the
    // comparison fails and B stays; when B goes later, its pointer to A's ticket is already null
    // and the name is left without a window.
    ~TOrderWindows()
    {
        // The ticket it replaced (another installation's) is the shared one again.
        for (const Shared& shared : shared_)
            if (qm::wm::SharedWindow(shared.name) == shared.window)
                qm::wm::SetSharedWindow(shared.name, shared.replaced);
        // Runs after the names were given back, so no name shows a ticket while it is being
        // deleted. A window that was destroyed earlier has a null QPointer here, and deleting null
        // does nothing.
        delete oddLot.data();
        delete targetPosition.data();
        delete marketOrder.data();
        delete comboChange.data();
        delete shortChange.data();
        delete history.data();
        delete change.data();
        delete quoteReq.data();
        delete apprReqReason.data();
        delete prodDev.data();
    }
    // A copy would give the same names back and delete the same windows a second time.
    TOrderWindows(const TOrderWindows&) = delete;
    TOrderWindows& operator=(const TOrderWindows&) = delete;

    // The const fixes which window each pointer stands for; it can still turn null by itself when
    // that window is destroyed.
    const QPointer<TfrmProdDev> prodDev;
    const QPointer<TfrmApprReqReason> apprReqReason;
    const QPointer<TfrmQuoteReq> quoteReq;
    const QPointer<TfrmOrderChange3> change;
    const QPointer<TfrmOrderHist> history;
    const QPointer<TfrmOrderChange2> shortChange;
    const QPointer<TfrmChangeComboOrder> comboChange;
    const QPointer<TfrmMarketOrderEntry> marketOrder;
    const QPointer<TfrmTargetPositionEntry> targetPosition;
    const QPointer<TfrmOddLotTrade> oddLot;

  private:
    struct Shared {
        const char* name;
        // Serves only to compare with the window now under the name and is not dereferenced by the
        // destructor.
        qm::gui::Form* window;
        // A QPointer because the earlier installation may delete its ticket before this one goes.
        QPointer<qm::gui::Form> replaced;
    };
    void Share(const char* name, qm::gui::Form* window)
    {
        // The current window has to be read before the next line overwrites it, or there would be
        // nothing to give back.
        shared_.push_back({name, window, qm::wm::SharedWindow(name)});
        qm::wm::SetSharedWindow(name, window);
    }
    std::vector<Shared> shared_;
};

// The preferences' price deviation table is the order windows' one.
class TProdDevTableOpener final : public TPreferPriceDeviationTable {
  public:
    explicit TProdDevTableOpener(TOrderWindows& windows) : windows_(windows) {}
    void Open() override
    {
        // Once the window is gone, opening the table does nothing.
        if (windows_.prodDev)
            windows_.prodDev->ShowProdDevBox();
    }

  private:
    TOrderWindows& windows_;
};

// The odd-lot window hears the trade link's answers and lists from the
// link's creation on, while it stands.
void ConnectOddLotWindow(TTccLink& link, QPointer<TfrmOddLotTrade> window)
{
    // Each callback holds its own copy of the QPointer, so a link that outlives the window finds
    // null and drops the answer. The three cover one query: its reply code and text, the orders
    // one by one, and the end of the list.
    TTccDataHooks& data = link.Data();
    data.oddLotQueryReply = [window](int32_t code, const char* text) {
        if (window)
            window->OnQueryReply(code, text);
    };
    data.oddLotOrder = [window](int64_t orderNo, int32_t brokerNo, int32_t price, int32_t qty, char side,
                                uint8_t decimals) {
        // The trailing {} leaves the last field at its empty default, as the link passes no value
        // for it.
        if (window)
            window->AddOddLotOrder({orderNo, brokerNo, price, qty, side, decimals, {}});
    };
    data.oddLotListDone = [window] {
        if (window)
            window->OnListComplete();
    };
}

// The shared order tickets follow the data-change fan-out.
void RegisterSharedOrderForms()
{
    using namespace qm::wm;
    // These tie the event to a window class, not to one window, so the tickets of a later
    // installation are served without registering again. The two classes answer it with different
    // methods.
    Answer<PollDataChgEvent, TfrmMarketOrderEntry>(
        [](TfrmMarketOrderEntry& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PollDataChgEvent, TfrmTargetPositionEntry>(
        [](TfrmTargetPositionEntry& w, PollDataChgEvent&) { w.RefreshData(); });
}

// The full change form's trade and preset steps and the order history, for
// the shared dialogs.
class TOrderFormsHost : public TOrderForms {
  public:
    explicit TOrderFormsHost(TOrderWindows& windows) : windows_(windows) {}
    void SetReleasePriceOnHide(bool on) override { windows_.change->SetReleasePriceOnHide(on); }
    void ShowCurrentChangeOnly() override { windows_.change->ShowCurrent(); }
    void ShowTradeForChange(const TAccOrder& trade, int64_t tradeNo) override
    {
        windows_.change->ShowForTrade(trade, tradeNo);
    }
    // The delete of a trade asks the question of an order delete.
    bool ConfirmTradeDelete(const TAccOrder& trade) override
    {
        return ConfirmRequest(kReqDeleteOrder, ClientAcc.AccNo, trade);
    }
    void QueueTradeDelete(const TAccOrder& trade, int64_t tradeNo) override
    {
        // A result other than 0 means the delete was not queued. The caller gets no result back,
        // so the log line is the only trace of it.
        if (QueueOrderReqNoText(kReqDeleteTrade, ClientAcc.AccNo, trade, tradeNo) != 0)
            WriteLog("Trade delete not queued: Trade#%lld", static_cast<long long>(tradeNo));
    }
    bool HasOrderHistory() override { return !windows_.history.isNull(); }
    void ShowOrderHistory(int32_t orderNumber, bool showDetail, bool tradeDetails) override
    {
        // `tradeDetails` decides first: when it is set, the number goes to ShowForTrade and
        // `showDetail` is ignored.
        if (tradeDetails)
            windows_.history->ShowForTrade(orderNumber);
        else
            windows_.history->ShowForOrder(orderNumber, showDetail);
    }
    int OpenQuoteRequest(const char* product) override
    {
        // -1 when the dialog no longer exists, otherwise the dialog's own result.
        return windows_.quoteReq ? windows_.quoteReq->OpenQuoteRequest(product) : -1;
    }

  private:
    TOrderWindows& windows_;
};

// The order windows the shared dialogs open, made before this is installed
// and deleted after it goes.
class TOrderDialogWindows final : public TOrderDialogs {
  public:
    explicit TOrderDialogWindows(TOrderWindows& windows) : windows_(windows) {}
    void ShowChangeForOrder(const TAccOrder& order) override { windows_.change->ShowForOrder(order); }
    int32_t DeleteInChange(const TAccOrder& order) override { return windows_.change->DeleteOrder(order); }
    void SetChangePresetText(bool on, const std::string& account) override
    {
        windows_.change->SetPresetText(on, account);
    }
    void ShowShortChangeForOrder(const TAccOrder& order) override
    {
        windows_.shortChange->ShowForOrder(order);
    }
    int32_t DeleteInShortChange(const TAccOrder& order) override
    {
        return windows_.shortChange->DeleteOrder(order);
    }
    void ShowComboChangeForOrder(const TAccOrder& order) override
    {
        windows_.comboChange->ShowForComboOrder(order);
    }
    void ShowMarketOrder(int32_t mode, const char* product, char side, int32_t price, int32_t quantity,
                         int32_t flag, int32_t presetValue) override
    {
        // The interface carries plain integers, narrowed here: a flag of 89 arrives as the
        // character 'Y', and a presetValue of 2 or -1 counts as true just like 1.
        windows_.marketOrder->ShowOrder(mode, product, side, price, quantity, static_cast<char>(flag),
                                        presetValue != 0);
    }
    void ShowTargetPosition(int32_t mode, const char* product, int32_t value, int32_t flag) override
    {
        windows_.targetPosition->Open(mode, product, value, static_cast<char>(flag));
    }
    void ShowOddLot(const char* product) override { windows_.oddLot->ShowProduct(product); }

  private:
    TOrderWindows& windows_;
};

} // namespace

namespace {

// The user answers whether a large order goes out in parts, and whether a
// change or delete of one part goes to the rest, and gives the reason of an
// approval request in the folder's dialog (without one, no reason is given).
class TOrderQueuePopups final : public TOrderQueueQuestions {
  public:
    // Without an argument the pointer is null: yes/no questions still work, while AskReason
    // returns false and leaves `reason` untouched.
    explicit TOrderQueuePopups(QPointer<TfrmApprReqReason> reasons = {}) : reasons_(std::move(reasons)) {}
    bool AskYesNo(const char* text, const char* caption) override { return AskYesNoPopup(text, caption); }
    // The parameter is a reference to an array, so only a buffer of exactly 1000 characters
    // compiles.
    bool AskReason(char (&reason)[1000]) override { return reasons_ && reasons_->AskReason(reason); }

  private:
    QPointer<TfrmApprReqReason> reasons_;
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
    // Unlike the two tickets below, the quick-mode ticket gets the event only while it exists and
    // is visible. The if declares `quick` and tests it for null before asking Visible.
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
    // The handler is set before the page opens, so what the user picks there goes to this caller
    // and not to the one before.
    AccInfoPageOpener() = [](const std::string& account, std::function<void(const std::string&)> picked) {
        SetAccountPickHandler(std::move(picked));
        OpenAccInfoPage(LoginSession.userId, account.c_str());
    };
    // Fixed between two other clearing steps by name, so its place doesn't depend on the order of
    // installation. SentOrderList may be null, and then there is nothing to clear.
    AddDataChgSharedStep(program, "ClearSentOrders",
                         {.follows = {"ClearOptionList"}, .precedes = {"ClearAccountLists"}}, [] {
                             if (SentOrderList)
                                 SentOrderList->ClearAllFlags();
                         });
    // The inner Install runs first, as an argument, so the lines object is already in place when
    // the monitor registers with it.
    TfrmClosePosMonitor::Register(program, program.Install<TClosePosMonitorLines>(ClosePosLines));
    // The constructor puts its tickets under "MarketOrderEntry" and "TargetPositionEntry", the
    // names added above. The reference is what the hosts below keep.
    auto& windows = program.Make<TOrderWindows>();
    // The lambda copies the odd-lot pointer rather than holding `windows`, so attaching a link
    // after the windows are gone leads to callbacks that do nothing.
    ConnectNewest(
        program, LinkSetHooks.attachTradeLink, OddLotWindowAttach,
        [oddLot = windows.oddLot](TTccLink& link) { ConnectOddLotWindow(link, oddLot); },
        TLinkSetHooks::kRankTradeServices);
    program.Install<TProdDevTableOpener>(PreferPriceDeviationTable, windows);
    // None of these calls takes `program`, so they belong to the process and not to one
    // installation. The static's initializer runs on the first call alone; later installations
    // skip the block.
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
    frmQtyFunctionKey = new TfrmQtyFunctionKey;
    program.Install<THotKeyDialogs>(HotKeyDialogs);
    SetSharedWindow(kHotKeyOrderTicket, new TfrmNewOrderEntry1);
    program.Install<TOrderDialogWindows>(OrderDialogs, windows);
    program.Install<TOrderFormsHost>(OrderForms, windows);
    // Passes the reason dialog along, so here AskReason can open it, which the plain
    // InstallOrderQueueQuestions variant cannot.
    program.Install<TOrderQueuePopups>(OrderQueueQuestions, windows.apprReqReason);
}
