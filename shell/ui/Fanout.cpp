/*
 * Turns changes in the session, the market data, the orders and the settings into typed events and
 * walks them over the open windows. Most functions build one event and hand it to Walk; some then
 * send a second event of the same type to the shared windows. Where the event carries no data, the
 * state behind it (the FilterDeleted flag, the client account list) is stored before the walk
 * starts. Questions travel the other way: the event is a named local, a window writes its answer
 * into it, and the function reads that answer once Walk has returned.
 */
#include "shell/ui/Fanout.h"

#include "core/Acmapping.h"
#include "core/Brokerlist.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "platform/gui/Registry.h"
#include "session/Multiswitch.h"
#include "session/ui/Logininfo.h"
#include "shell/Datachg.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <cstdio>
#include <exception>
#include <utility>

using namespace qm::wm;

bool FilterDeleted = false;
bool TradeConfNeeded = false;
bool TradeConfNeeded2 = false;

namespace {

// Counts by the exact class name in the meta-object, so a window of a derived class with its own
// meta-object does not count. A null child is skipped.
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

// The condition groups as (SnapQtyByMax or keepQuantity). With both false a quantity of 500 is
// handed over as 0; with either true it stays 500.
int32_t HandedQuantity(int32_t quantity, bool keepQuantity)
{
    return OrderRequest.SnapQtyByMax || keepQuantity ? quantity : 0;
}

} // namespace

namespace qm::wm {

} // namespace qm::wm

// --- Broadcasts -------------------------------------------------------------

void PollWindowsDataChg()
{
    Walk(PollDataChgEvent{}, {.skipClosing = true});
}

void BroadcastClearData()
{
    // The DDE server publishes from data that must already be cleared, so the caller clears first
    // and then calls this.
    DdePriceRefreshHost->RefreshAll();
    Walk(ClearDataEvent{});
    DeliverToSharedWindows(ClearDataEvent{});
}

void BroadcastAccountLoaded(bool whole)
{
    Walk(AccountLoadedEvent{whole});
    DeliverToSharedWindows(AccountLoadedEvent{whole});
}

void BroadcastPriceReady()
{
    Walk(PriceReadyEvent{});
    DeliverToSharedWindows(PriceReadyEvent{});
    // The option underlyings are recomputed only after the open and the shared windows have had
    // the event.
    RecomputeAllOptionUnderlyings();
}

void BroadcastLongPriceReady()
{
    Walk(LongPriceReadyEvent{});
}

void BroadcastInstrumentInfo()
{
    Walk(InstrumentInfoEvent{});
    DeliverToSharedWindows(InstrumentInfoEvent{});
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
}

void BroadcastDisplaySettings()
{
    Walk(DisplaySettingsEvent{});
    DeliverToSharedWindows(DisplaySettingsEvent{});
}

void BroadcastBrokerColors()
{
    Walk(BrokerColorsEvent{});
}

void BroadcastLanguage()
{
    if (frmMain)
        frmMain->UpdateLanguage();
    // The login's information box belongs to the login, outside the windows
    // the window manager keeps.
    RecaptionLoginInfo();
    Walk(LanguageEvent{});
    // A kept window changes with the others, hidden or not: it may be on
    // the screen now, and it shows again as it was left.
    for (qm::gui::Form* window : KeptWindows()) {
        // Each kept window gets a fresh event, so nothing one window writes into it can reach the
        // next.
        LanguageEvent event;
        Deliver(*window, event);
    }
    DeliverToSharedWindows(LanguageEvent{});
    // No broker name file for the language leaves the list empty: the
    // windows show broker numbers then.
    (void)LoadBrokerNames();
    SendLanguageToServer();
}

// The events carry only the address of the caller's record, so a window that needs the data after
// its handler returns has to copy it.
void BroadcastTradeClassLoaded(const TTradeClassData& tradeClass)
{
    Walk(TradeClassLoadedEvent{&tradeClass});
    DeliverToSharedWindows(TradeClassLoadedEvent{&tradeClass});
}

void BroadcastUserLogin()
{
    // The main window takes the user's rights before any other window hears of the login; the
    // login's right flags are taken last.
    if (frmMain)
        frmMain->ApplyUserRights();
    Walk(UserLoginEvent{});
    DeliverToSharedWindows(UserLoginEvent{});
    TakeLoginRightFlags();
}

// The link kind is part of the event's type, so a window registers for just the links it shows and
// needs no test in its handler. The other link notices work the same way.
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
    // Backwards: a futures price window closes as the walk reaches it.
    Walk(CtpLogoutEvent{}, {.order = WalkOrder::Backward});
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

// This path has no keepQuantity choice: the quantity passes only while SnapQtyByMax is set,
// otherwise the windows receive 0.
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

void PasteCategoryProduct(const char* product, int32_t mode)
{
    Walk(PasteCategoryProductEvent{ProductCode(product), mode});
}

void InsertProductIntoPriceLists(const char* product, const char* secondProduct)
{
    Walk(InsertProductEvent{ProductCode(product), ProductCode(secondProduct)});
}

void OnNewTicker(const TTickerData& ticker)
{
    // The tick is passed by address to the windows and by reference to both feeds, so it must stay
    // unchanged until this function returns.
    ChartProgramTickerFeed->OnTicker(ticker);
    Walk(TickerEvent{&ticker, IntToPrice(ticker.Price, ticker.DecInPrice, false)});
    // Called from the links' poll: the failure is queued, never a blocking box.
    try {
        TraderApiTickerFeed->OnTicker(ticker);
    } catch (const std::exception&) {
        QueuePopupMsg("Voz Link Exception: Send Trader API Ticker Exception!", "AddTickerExc");
    }
}

void ResetChartMarkers()
{
    Walk(ResetChartMarkersEvent{});
}

void OnChartOrderUpdate(uint8_t change, const TAccOrder& order)
{
    Walk(ChartOrderUpdateEvent{change, &order});
}

void ReloadAccountLists()
{
    Walk(ReloadAccountListEvent{});
    DeliverToSharedWindows(ReloadAccountListEvent{});
    // The account mapping file is optional: without it accounts map to
    // themselves.
    (void)LoadAcMapping();
}

void SetClientAccountList(int32_t count, const char* accounts)
{
    // The event carries no accounts, so the list has to be in place before the walk tells the
    // windows to refresh.
    MultiClientAcc.SetAccounts(count, accounts);
    Walk(ClientAccountListEvent{});
}

void RefreshOrderEntryControls()
{
    if (frmMain)
        frmMain->EnableAccountCommands();
    Walk(RefreshOrderEntryControlsEvent{});
    DeliverToSharedWindows(RefreshOrderEntryControlsEvent{});
}

void OnTradeReset()
{
    Walk(TradeResetEvent{});
    DeliverToSharedWindows(TradeResetEvent{});
}

void BroadcastPositionChange()
{
    Walk(PositionChangeEvent{});
}

void PlaceSingleWindowViews()
{
    Walk(SingleWindowResizeEvent{});
}

void ApplyPreferencesToWindows()
{
    Walk(ApplyPreferencesEvent{});
}

void RefreshWebPanes()
{
    Walk(RefreshWebPaneEvent{});
}

void BroadcastBrokerPortalLink()
{
    Walk(BrokerPortalLinkEvent{});
}

void ApplyLongPriceLevels()
{
    Walk(LongPriceLevelsEvent{});
}

void SetFilterDeleted(bool flag)
{
    // Asking for the filter without the Administrator right stores false. The walk follows in
    // either case, also when the flag keeps its value.
    FilterDeleted = flag && HasRight(Right::Administrator);
    Walk(FilterDeletedEvent{});
}

void ShowAccountInAccMgn(const char* account)
{
    // ProductCode serves here only to bound the text: an account is cut to 16 characters, and null
    // becomes an empty string.
    Walk(ShowAccountInAccMgnEvent{ProductCode(account).Text()});
}

void OnTradeConfNotice(bool flag)
{
    // The flag is stored before any window hears of the notice. Clearing it sends no event, so a
    // window that shows the notice is not told here that it has ended.
    TradeConfNeeded = flag;
    if (!flag)
        return;
    // The shared windows hear of it before the others.
    DeliverToSharedWindows(TradeConfNoticeEvent{});
    Walk(TradeConfNoticeEvent{});
}

void OnTradeConfNotice2(bool flag)
{
    // Only the flag changes; no window is notified, so whoever needs it has to read it.
    TradeConfNeeded2 = flag;
}

void AddOrderTradeLog(int32_t a, int32_t b, int8_t kind, const char* text, const TAccOrder& order,
                      const char* account)
{
    if (!IsUserLoggedIn())
        return;
    // The text is read up to 200 characters and needs no terminator within them, but it must not
    // be null. Text and account are copied into the event, while the order is only pointed to and
    // must outlive the walk.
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

void RefreshAccBoxTrades()
{
    WalkWhenLoggedIn(RefreshAccBoxTradesEvent{});
}

void ShowScriptValue(int32_t number, const char* label, const char* data)
{
    // A null label or data becomes an empty string, because a std::string must not be built from a
    // null pointer. The 0 fills the numeric field, which only Get uses.
    WalkWhenLoggedIn(
        ScriptValueEvent{ScriptValueEvent::Op::Show, number, label ? label : "", 0, data ? data : ""});
}

double GetScriptValue(int32_t number)
{
    if (!IsUserLoggedIn())
        return 0;
    // The value starts at 0, which is therefore the result when no window answers.
    ScriptValueEvent event{ScriptValueEvent::Op::Get, number, {}, 0};
    Walk(event);
    return event.data;
}

int32_t GetScriptLabel(int32_t number, std::string& label)
{
    // Without a login the caller's label is left untouched, so test the result before using it.
    if (!IsUserLoggedIn())
        return -1;
    ScriptValueEvent event{ScriptValueEvent::Op::GetLabel, number, {}, 0};
    Walk(event);
    // A label of 130 characters comes back as its first 100; a shorter one comes back whole.
    label = event.label.substr(0, 100);
    return 0;
}

bool AnyStrategyRunning()
{
    // The event starts with running false, so having no strategy manager open counts as nothing
    // running.
    StrategyCloseQueryEvent event;
    Walk(event);
    return event.running;
}

bool CloseWebBoxes(bool checkOnly)
{
    CloseWebBoxEvent event{checkOnly};
    // Boxes can close while the walk is under way, so it starts from the last window.
    Walk(event, {.order = WalkOrder::Backward});
    return event.found;
}

bool CanOpenWebChild(int32_t limit)
{
    // The limit itself is excluded: with a limit of 3, two open windows allow another and three do
    // not.
    return CountOpen("TfrmWebChild") < limit;
}

bool IsPriceAlertWindowOpen()
{
    return CountOpen("TfrmPriceAlert") > 0;
}
