// The window manager's fan-outs and hand-overs: events that concern every
// open window of some classes reach each of them through the entry points
// their classes registered (Entrypoints.h, Fanoutevents.h). Windows never call
// each other, and data modules never call a window: they call these.
//
// Windows outside the MDI child list (the keep-one and shared windows) are
// reached after the walk through their own references, under the conditions
// their owners registered (Sharedwindows.h); the change of language reaches
// every keep-one window the openers made as well (Windowfactory.h). All of it
// runs on the GUI thread.
#pragma once

#include "base/seam/Seam.h"
#include "platform/gui/Form.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"

#include <cstdint>
#include <string>

namespace qm::wm {

// The DDE price server of the price windows: after the data was cleared it
// publishes every item again.
class TDdePriceRefreshHost {
  public:
    virtual ~TDdePriceRefreshHost() = default;
    virtual void RefreshAll() {}
};
inline qm::Seam<TDdePriceRefreshHost> DdePriceRefreshHost{"DdePriceRefreshHost"};

// A consumer of every live trade outside the windows: the outside chart
// program's feed sees it before any window, the Trader API's ticker port
// after them.
class TTickerFeedHost {
  public:
    virtual ~TTickerFeedHost() = default;
    virtual void OnTicker(const TTickerData&) {}
};
inline qm::Seam<TTickerFeedHost> ChartProgramTickerFeed{"ChartProgramTickerFeed"};
inline qm::Seam<TTickerFeedHost> TraderApiTickerFeed{"TraderApiTickerFeed"};

} // namespace qm::wm

// --- Broadcasts -------------------------------------------------------------
// The data-change poll's walk over the open windows (shell/Datachg.h); a
// window that is being destroyed is passed over.
void PollWindowsDataChg();
void BroadcastClearData();
void BroadcastAccountLoaded(bool whole);
void BroadcastPriceReady();
void BroadcastLongPriceReady();
// The last record of the trade-class list (the instruments) arrived.
void BroadcastInstrumentInfo();
void BroadcastChartWebReady();
void BroadcastCatalogLoaded();
void BroadcastWebLinkChanged(int32_t category);
void BroadcastDisplaySettings();
void BroadcastBrokerColors();
// The language changed: the main window first (captions and title), then
// every open window that shows texts, the shared windows, the broker names,
// and last the servers.
void BroadcastLanguage();
void BroadcastTradeClassLoaded(const TTradeClassData& tradeClass);
void BroadcastUserLogin();
void NotifyPriceLinkState(bool up);
void NotifyLongPriceLinkState(bool up);
void NotifyTickerLinkState(bool up);
void NotifyMarginLinkState(bool up);
void NotifyTradeBlotterLinkState(bool up);
// The futures price windows close, the futures main windows show their state.
void NotifyCtpLogout();
void NotifyCtpAccount();
// Tells the servers the user's language (when a user is logged in).
void SendLanguageToServer();

// --- Hand-overs ---------------------------------------------------------------
// The quantity reaches the tickets only when SnapQtyByMax or keepQuantity.
void FillOrderEntries(const char* product, int32_t price, int32_t quantity, char side, bool keepQuantity);
void FillOrderEntriesFromChart(const char* product, int32_t price);
void FillOrderEntriesFromCategory(const char* product, int32_t price, int32_t quantity, char side);
void ShowProductInOrderEntries(const char* product);
void ShowProductInLinkedWindows(const char* product);
void ShowProductInLinkedWindowsFromCategory(const char* product);
void PasteCategoryProduct(const char* product, int32_t mode);
void InsertProductIntoPriceLists(const char* product, const char* secondProduct);
// Chart feed first, then the windows, then the Trader API push, whose
// failure is shown in a box and goes no further.
void OnNewTicker(const TTickerData& ticker);
void ResetChartMarkers();
// An order change of the current account, for the charts' order lines.
void OnChartOrderUpdate(uint8_t change, const TAccOrder& order);
void ReloadAccountLists();
// A multi-account user's client accounts (";"-separated) become the list
// the account boxes offer, and every open window refreshes its list.
void SetClientAccountList(int32_t count, const char* accounts);
void RefreshOrderEntryControls();
void OnTradeReset();
// A position of the current account changed: the tickets' quick-close
// buttons follow it.
void BroadcastPositionChange();
// The main window's new size in single-window mode.
void PlaceSingleWindowViews();
void ApplyPreferencesToWindows();
void RefreshWebPanes();
// The cloud profile gave the broker portal link (empty when it has none).
void BroadcastBrokerPortalLink();
void ApplyLongPriceLevels();
// The filter-deleted flag: asked for and allowed by right byte 100 bit 2.
extern bool FilterDeleted;
void SetFilterDeleted(bool flag);
void ShowAccountInAccMgn(const char* account);
extern bool TradeConfNeeded;
extern bool TradeConfNeeded2;
void OnTradeConfNotice(bool flag);
void OnTradeConfNotice2(bool flag);
void AddOrderTradeLog(int32_t a, int32_t b, int8_t kind, const char* text, const TAccOrder& order,
                      const char* account);
void ClearOrderTradeLogs();
void RefreshConStatus();
void RefreshAccBoxTrades();
// The script-value forwards: the first open value window's table.
void ShowScriptValue(int32_t number, const char* label, const char* data);
// 0 when no user is logged in or no value window is open.
double GetScriptValue(int32_t number);
// -1 when no user is logged in; else 0 with the label (at most 100
// characters, empty when no value window is open) in `label`.
int32_t GetScriptLabel(int32_t number, std::string& label);
// True when a strategy manager refuses to close (it told the user why).
bool AnyStrategyRunning();
// checkOnly: true when a web price box is open; otherwise closes every web
// box and returns false.
bool CloseWebBoxes(bool checkOnly);
bool CanOpenWebChild(int32_t limit);
bool IsPriceAlertWindowOpen();
