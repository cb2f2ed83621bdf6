#include "prices/ui/Install.h"

#include "core/Loopsteps.h"
#include "prices/Ddeprcsvr.h"
#include "prices/Pricealertdata.h"
#include "prices/ui/Fxfuture.h"
#include "prices/ui/Longprice.h"
#include "prices/ui/Menuitems.h"
#include "prices/ui/Pricealert.h"
#include "prices/ui/Pricealertsetting.h"
#include "prices/ui/Pricedepth.h"
#include "prices/ui/Pricedetail.h"
#include "prices/ui/Pricequerydlg.h"
#include "prices/ui/Pricetreedlg.h"
#include "prices/ui/Tickerbox.h"
#include "prices/ui/Treepricebox.h"
#include "services/Shareddlgs.h"
#include "session/Switchguard.h"
#include "shell/Datachg.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Sharedwindows.h"

#include <functional>

namespace {

// The FX future hint panel and the product tree dialog are shared windows.
void AddPriceSharedWindows(qm::Installation& program)
{
    using namespace qm::wm;
    auto visible = [](qm::gui::Form& window) { return window.Visible(); };
    AddSharedWindow(program, "FXFutHint", {.place = {.follows = {"TargetPositionEntry"}}});
    ReachSharedWindow<PriceReadyEvent>(program, "FXFutHint", [](qm::gui::Form&) { return FxWindowsEnabled; });
    ReachSharedWindow<LanguageEvent>(program, "FXFutHint", [](qm::gui::Form&) { return FxWindowsEnabled; });
    AddDataChgSharedStep(program, "FXFutHint", {.follows = {"TargetPositionEntry"}}, [] {
        if (FxWindowsEnabled)
            DeliverToSharedWindow("FXFutHint", PollDataChgEvent{});
    });
    AddSharedWindow(program, "PriceTree", {.place = {.follows = {"ToolKit"}}});
    ReachSharedWindow<TradeClassLoadedEvent>(program, "PriceTree", visible);
}

// A hit plays the new-approval sound and shows itself in the open window.
class TAlertWindowHost : public TPriceAlertHost {
  public:
    void PlayHitSound() override { qm::wm::PlayPriceAlertSound(); }
    void ReloadAlertWindow() override
    {
        if (TfrmPriceAlert* window = PriceAlertWindow())
            window->ReloadGrids();
    }
};

// After a clear of the data the DDE price server publishes every item again.
class TDdePrcSvrRefresh : public qm::wm::TDdePriceRefreshHost {
  public:
    void RefreshAll() override { DdePrcSvrRefreshAll(); }
};

// A session may end (a switch to another system or trade server) while no
// spread order works, no strategy runs and no price alert runs.
bool SessionMayEnd()
{
    const TMainWindowHooks& main = MainWindowHooks();
    const auto busy = [](const std::function<bool()>& hook) { return hook && hook(); };
    return !busy(main.ctpSpreadOrdersWorking) && !busy(main.strategiesRunning) &&
           !busy(main.priceAlertsActive);
}

class TAlertsSessionEndGuard final : public TSessionEndGuard {
  public:
    bool SessionMayEnd() override { return ::SessionMayEnd(); }
};

// The alerts run only while their window exists; the main window's close,
// logout and the system switches ask them first.
void InstallPriceAlerts(qm::Installation& program)
{
    program.Install<TAlertWindowHost>(PriceAlertHost);
    InstallPriceAlertSetting(program);
    qm::loop::AddPollStep(program, "PriceAlert", {.follows = {"AccMgn"}, .precedes = {"ReplyMsg"}},
                          PriceAlertPoll);
    MainWindowHooks().priceAlertsActive = WarnActiveAlerts;
    program.Install<TAlertsSessionEndGuard>(SessionEndGuard);
}

} // namespace

void InstallPricesUi(qm::Installation& program)
{
    AddPricesMenuItems(program);
    AddPriceSharedWindows(program);
    static const bool registered = [] {
        TfrmPriceDepth::Register();
        TfrmPriceDetail::Register();
        TfrmLongPrice::Register();
        TfrmFXFut::Register();
        TfrmFXFutChild::Register();
        TfrmFXFutHint::Register();
        TfrmPriceQuery::Register();
        TfrmTreePriceBox::Register();
        TfrmTicker2::Register();
        TfrmPriceAlert::Register();
        InstallPriceTreeDialog();
        return true;
    }();
    (void)registered;
    TMainWindowHooks& main = MainWindowHooks();
    main.openDdePriceInfo = [] {
        if (DdePrcSvrEnabled())
            OpenDdePriceInfo();
    };
    program.Install<TDdePrcSvrRefresh>(qm::wm::DdePriceRefreshHost);
    program.Install<TPriceQueryReplies>(ProductQueryReplies);
    CreateFXFutHint();
    InstallPriceAlerts(program);
}
