#include "shell/ui/Fanout.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "platform/gui/Registry.h"
#include "session/Multiswitch.h"
#include "shell/Datachg.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QPointer>

#include <array>
#include <cstdio>
#include <exception>
#include <utility>

using namespace qm::wm;

bool FilterDeleted = false;
bool TradeConfNeeded = false;
bool TradeConfNeeded2 = false;

namespace {

std::array<QPointer<qm::gui::Form>, static_cast<size_t>(TSharedWindow::kCount)>& SharedWindows()
{
    static std::array<QPointer<qm::gui::Form>, static_cast<size_t>(TSharedWindow::kCount)> windows;
    return windows;
}

FanoutServices*& InstalledServices()
{
    static FanoutServices* services = nullptr;
    return services;
}

// Reaches a shared window when it exists and `condition` holds for it.
template <class Event, class Condition>
void DeliverToShared(TSharedWindow which, Event&& event, Condition condition)
{
    qm::gui::Form* window = SharedWindow(which);
    if (window && condition(*window))
        Deliver(*window, event);
}

template <class Event> void DeliverToShared(TSharedWindow which, Event&& event)
{
    DeliverToShared(which, event, [](qm::gui::Form&) { return true; });
}

bool IsVisible(qm::gui::Form& window)
{
    return window.Visible();
}

// The account value alert window takes part while its right is held and it is visible.
template <class Event> void DeliverToFinanInspector(Event&& event)
{
    DeliverToShared(TSharedWindow::FinanInspector, event, [](qm::gui::Form& window) {
        return HasRight(Right::AccountValueAlert) && window.Visible();
    });
}

// The three margin-call windows that are showing.
template <class Event> void DeliverToShowingMarginCallWindows(Event&& event)
{
    for (TSharedWindow which :
         {TSharedWindow::MarginCallList, TSharedWindow::LoanCallMVList, TSharedWindow::LoanCallMRList})
        DeliverToShared(which, event, IsVisible);
}

int CountOpen(std::string_view className)
{
    int open = 0;
    for (int index = 0, count = qm::gui::MdiChildCount(); index < count; ++index)
        if (qm::gui::Form* window = qm::gui::MdiChildAt(index);
            window && window->metaObject()->className() == className)
            ++open;
    return open;
}

// The walks that concern only a logged-in user.
template <class Event> void WalkWhenLoggedIn(Event&& event)
{
    if (IsUserLoggedIn())
        Walk(event);
}

int32_t HandedQuantity(int32_t quantity, bool keepQuantity)
{
    return Services().SnapQtyByMax() || keepQuantity ? quantity : 0;
}

} // namespace

void SetSharedWindow(TSharedWindow which, qm::gui::Form* window)
{
    SharedWindows()[static_cast<size_t>(which)] = window;
}

qm::gui::Form* SharedWindow(TSharedWindow which)
{
    return SharedWindows()[static_cast<size_t>(which)];
}

namespace qm::wm {

void SetFanoutServices(FanoutServices* services)
{
    InstalledServices() = services;
}

FanoutServices& Services()
{
    static FanoutServices none;
    return InstalledServices() ? *InstalledServices() : none;
}

} // namespace qm::wm

// --- Broadcasts -------------------------------------------------------------

void PollWindowsDataChg()
{
    Walk(PollDataChgEvent{}, {.skipClosing = true});
}

void InstallDataChgSharedWindows()
{
    AddDataChgSharedStep("HotKeyOrderTicket", {}, [] {
        DeliverToShared(TSharedWindow::HotKeyOrderTicket, PollDataChgEvent{}, IsVisible);
    });
    // A market order dialog that is also an MDI child was polled in the walk
    // and is polled again here.
    AddDataChgSharedStep("MarketOrderEntry", {.follows = {"HotKeyOrderTicket"}},
                         [] { DeliverToShared(TSharedWindow::MarketOrderEntry, PollDataChgEvent{}); });
    AddDataChgSharedStep("TargetPositionEntry", {.follows = {"MarketOrderEntry"}},
                         [] { DeliverToShared(TSharedWindow::TargetPositionEntry, PollDataChgEvent{}); });
    AddDataChgSharedStep("PriceAlertSetting", {.follows = {"TargetPositionEntry"}},
                         [] { DeliverToShared(TSharedWindow::PriceAlertSetting, PollDataChgEvent{}); });
    AddDataChgSharedStep("FXFutHint", {.follows = {"PriceAlertSetting"}}, [] {
        if (FxWindowsEnabled)
            DeliverToShared(TSharedWindow::FXFutHint, PollDataChgEvent{});
    });
    // Hidden margin-call windows are still polled while their right is held.
    AddDataChgSharedStep("MarginCallLists", {.follows = {"FXFutHint"}}, [] {
        const std::pair<TSharedWindow, Right> windows[] = {
            {TSharedWindow::MarginCallList, Right::MarginCallList},
            {TSharedWindow::LoanCallMVList, Right::LoanCallMvList},
            {TSharedWindow::LoanCallMRList, Right::LoanCallMrList}};
        for (const auto& [which, right] : windows)
            if (HasRight(right))
                DeliverToShared(which, PollDataChgEvent{});
    });
    AddDataChgSharedStep("FinanInspector", {.follows = {"MarginCallLists"}},
                         [] { DeliverToFinanInspector(PollDataChgEvent{}); });
}

void BroadcastClearData()
{
    Services().DdePrcSvrRefreshAll();
    Walk(ClearDataEvent{});
    DeliverToFinanInspector(ClearDataEvent{});
}

void BroadcastAccountLoaded(bool whole)
{
    Walk(AccountLoadedEvent{whole});
    DeliverToFinanInspector(AccountLoadedEvent{whole});
}

void BroadcastPriceReady()
{
    Walk(PriceReadyEvent{});
    if (FxWindowsEnabled)
        DeliverToShared(TSharedWindow::FXFutHint, PriceReadyEvent{});
    Services().RecomputeAllOptionUnderlyings();
}

void BroadcastLongPriceReady()
{
    Walk(LongPriceReadyEvent{});
}

void BroadcastInstrumentInfo()
{
    Walk(InstrumentInfoEvent{});
    DeliverToShared(TSharedWindow::OptPriceSel, InstrumentInfoEvent{}, IsVisible);
}

void BroadcastChartWebReady()
{
    Walk(ChartWebReadyEvent{});
}

void BroadcastCatalogLoaded()
{
    Walk(CatalogLoadedEvent{});
}

void BroadcastWebLinkChanged(int32_t category)
{
    Walk(WebLinkChangedEvent{category});
    if (category == 20 || category == 21)
        Services().NavigationPageReceived(category);
}

void BroadcastDisplaySettings()
{
    Walk(DisplaySettingsEvent{});
    DeliverToShowingMarginCallWindows(DisplaySettingsEvent{});
    DeliverToFinanInspector(DisplaySettingsEvent{});
}

void BroadcastBrokerColors()
{
    Walk(BrokerColorsEvent{});
}

void BroadcastLanguage()
{
    if (frmMain)
        frmMain->UpdateLanguage();
    Walk(LanguageEvent{});
    if (FxWindowsEnabled)
        DeliverToShared(TSharedWindow::FXFutHint, LanguageEvent{});
    DeliverToShowingMarginCallWindows(LanguageEvent{});
    DeliverToFinanInspector(LanguageEvent{});
    DeliverToShared(TSharedWindow::ToolKit, LanguageEvent{}, IsVisible);
    Services().LoadBrokerNames();
    SendLanguageToServer();
}

void BroadcastTradeClassLoaded(const TTradeClassData& tradeClass)
{
    Walk(TradeClassLoadedEvent{&tradeClass});
    DeliverToShared(TSharedWindow::PriceTree, TradeClassLoadedEvent{&tradeClass}, IsVisible);
    DeliverToShared(TSharedWindow::OptPriceSel, TradeClassLoadedEvent{&tradeClass}, IsVisible);
}

void BroadcastUserLogin()
{
    Services().ApplyMainUserRights();
    Walk(UserLoginEvent{});
    TakeLoginRightFlags();
}

void NotifyPriceLinkState(bool up)
{
    Walk(LinkStateEvent<LinkKind::Price>{up});
}

void NotifyLongPriceLinkState(bool up)
{
    Walk(LinkStateEvent<LinkKind::LongPrice>{up});
}

void NotifyTickerLinkState(bool up)
{
    Walk(LinkStateEvent<LinkKind::Ticker>{up});
}

void NotifyMarginLinkState(bool up)
{
    Walk(LinkStateEvent<LinkKind::Margin>{up});
}

void NotifyTradeBlotterLinkState(bool up)
{
    Walk(LinkStateEvent<LinkKind::TradeBlotter>{up});
}

void NotifyCtpLogout()
{
    Walk(CtpLogoutEvent{});
}

void NotifyCtpAccount()
{
    Walk(CtpAccountEvent{});
}

void SendLanguageToServer()
{
    CliChangeLanguage(CurrentLanguage());
}

// --- Hand-overs ---------------------------------------------------------------

void FillOrderEntries(const char* product, int32_t price, int32_t quantity, char side, bool keepQuantity)
{
    Walk(FillOrderEntryEvent{ProductCode(product), price, HandedQuantity(quantity, keepQuantity), side});
}

void FillOrderEntriesFromChart(const char* product, int32_t price)
{
    Walk(FillFromChartEvent{ProductCode(product), price});
}

void FillOrderEntriesFromCategory(const char* product, int32_t price, int32_t quantity, char side)
{
    Walk(FillFromCategoryEvent{ProductCode(product), price, HandedQuantity(quantity, false), side});
}

void ShowProductInOrderEntries(const char* product)
{
    Walk(ShowProductInOrderEntryEvent{ProductCode(product)});
}

void ShowProductInLinkedWindows(const char* product)
{
    Walk(ShowProductEvent{ProductCode(product)});
}

void ShowProductInLinkedWindowsFromCategory(const char* product)
{
    Walk(ShowProductFromCategoryEvent{ProductCode(product)});
}

void PasteCategoryProduct(const char* product, bool flag)
{
    Walk(PasteCategoryProductEvent{ProductCode(product), flag});
}

void InsertProductIntoPriceLists(const char* product, const char* secondProduct)
{
    Walk(InsertProductEvent{ProductCode(product), ProductCode(secondProduct)});
}

void OnNewTicker(const TTickerData& ticker)
{
    Services().ChartApiOnTicker(ticker);
    Walk(TickerEvent{&ticker, Services().TickerPrice(ticker)});
    // Called from the links' poll: the failure is queued, never a blocking box.
    try {
        Services().TraderApiPushTicker(ticker);
    } catch (const std::exception&) {
        QueuePopupMsg("Voz Link Exception: Send Trader API Ticker Exception!", "AddTickerExc");
    }
}

void OnChartOrderUpdate(const TAccOrder& order, int32_t flag)
{
    Walk(ChartOrderUpdateEvent{&order, flag});
}

void ResetChartMarkers()
{
    Walk(ResetChartMarkersEvent{});
}

void ReloadAccountLists()
{
    Walk(ReloadAccountListEvent{});
    DeliverToFinanInspector(ReloadAccountListEvent{});
    Services().LoadAcMapping();
}

void SetClientAccountList(int32_t count, const char* accounts)
{
    MultiClientAcc.SetAccounts(count, accounts);
    Walk(ClientAccountListEvent{});
}

void RefreshOrderEntryControls()
{
    Services().EnableMainAccountCommands();
    Walk(RefreshOrderEntryControlsEvent{});
    DeliverToShared(TSharedWindow::ReqApiCliCtrl, RefreshOrderEntryControlsEvent{});
    DeliverToShared(TSharedWindow::ReqApiSvrCtrl, RefreshOrderEntryControlsEvent{});
}

void OnTradeReset()
{
    Walk(TradeResetEvent{});
    DeliverToShared(TSharedWindow::OrderHist, TradeResetEvent{}, IsVisible);
    DeliverToShared(TSharedWindow::AETradeConf, TradeResetEvent{}, IsVisible);
}

void ApplyPreferencesToWindows()
{
    Walk(ApplyPreferencesEvent{});
}

void RefreshWebPanes()
{
    Walk(RefreshWebPaneEvent{});
}

void ApplyLongPriceLevels()
{
    Walk(LongPriceLevelsEvent{});
}

void SetFilterDeleted(bool flag)
{
    FilterDeleted = flag && HasRight(Right::Administrator);
    Walk(FilterDeletedEvent{});
}

void SelectAccMgnAccount(const char* account)
{
    Walk(SelectAccMgnAccountEvent{ProductCode(account).Text()});
}

void ShowAccountInAccMgn(const char* account)
{
    Walk(ShowAccountInAccMgnEvent{ProductCode(account).Text()});
}

void ShowMarginAlert(const std::string& time, const std::string& text)
{
    char line[204];
    std::snprintf(line, sizeof(line), "%.100s %.100s", time.c_str(), text.c_str());
    Walk(MarginAlertEvent{line});
}

void OnTradeConfNotice(bool flag)
{
    TradeConfNeeded = flag;
    if (!flag)
        return;
    DeliverToShared(TSharedWindow::AETradeConf, TradeConfNoticeEvent{});
    Walk(TradeConfNoticeEvent{});
}

void OnTradeConfNotice2(bool flag)
{
    TradeConfNeeded2 = flag;
}

void AddOrderTradeLog(int32_t a, int32_t b, int8_t kind, const char* text, const TAccOrder& order,
                      const char* account)
{
    if (!IsUserLoggedIn())
        return;
    Walk(OrderTradeLogEvent{a, b, kind, std::string(text, strnlen(text, 200)), &order,
                            ProductCode(account).Text()});
}

void ClearOrderTradeLogs()
{
    WalkWhenLoggedIn(ClearOrderTradeLogEvent{});
}

void RefreshConStatus()
{
    Walk(RefreshConStatusEvent{}, {.order = WalkOrder::Backward});
}

void ShowDeferredProductInAccBoxes(const char* product)
{
    Walk(ProductLoadedInAccBoxEvent{ProductCode(product)});
}

void ShowDeferredProductInAETrade(const char* product)
{
    Walk(ProductLoadedInAETradeEvent{ProductCode(product)});
}

void OnBlotterRecord(int32_t index, int32_t flag)
{
    WalkWhenLoggedIn(BlotterRecordEvent{index, flag});
}

void OnBlotterPacked()
{
    WalkWhenLoggedIn(BlotterPackedEvent{});
}

void OnBlotterReply()
{
    WalkWhenLoggedIn(BlotterReplyEvent{});
}

void OnBlotterReset()
{
    WalkWhenLoggedIn(BlotterResetEvent{});
}

void RefreshAccBoxTrades()
{
    WalkWhenLoggedIn(RefreshAccBoxTradesEvent{});
}

void ShowScriptValue(int32_t number, const char* label, const char* data)
{
    WalkWhenLoggedIn(
        ScriptValueEvent{ScriptValueEvent::Op::Show, number, label ? label : "", 0, data ? data : ""});
}

double GetScriptValue(int32_t number)
{
    if (!IsUserLoggedIn())
        return 0;
    ScriptValueEvent event{ScriptValueEvent::Op::Get, number, {}, 0};
    Walk(event);
    return event.data;
}

int32_t GetScriptLabel(int32_t number, std::string& label)
{
    if (!IsUserLoggedIn())
        return -1;
    ScriptValueEvent event{ScriptValueEvent::Op::GetLabel, number, {}, 0};
    Walk(event);
    label = event.label.substr(0, 100);
    return 0;
}

bool AnyStrategyRunning()
{
    StrategyCloseQueryEvent event;
    Walk(event);
    return event.running;
}

void AddOrChangeSpreadPair(int32_t kind, const void* pair)
{
    if (kind != 1 && kind != 2)
        return;
    SpreadPairEvent event{kind, pair};
    Walk(event);
}

void SelectSpreadPair(const void* pair)
{
    Walk(SelectSpreadPairEvent{pair});
}

bool CloseWebBoxes(bool checkOnly)
{
    CloseWebBoxEvent event{checkOnly};
    Walk(event, {.order = WalkOrder::Backward});
    return event.found;
}

bool CanOpenWebChild(int32_t limit)
{
    return CountOpen("TfrmWebChild") < limit;
}

bool IsPriceAlertWindowOpen()
{
    return CountOpen("TfrmPriceAlert") > 0;
}
