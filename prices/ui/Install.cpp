#include "prices/ui/Install.h"

#include "prices/Ddeprcsvr.h"
#include "prices/ui/Fxfuture.h"
#include "prices/ui/Longprice.h"
#include "prices/ui/Pricedepth.h"
#include "prices/ui/Pricedetail.h"
#include "prices/ui/Pricequerydlg.h"
#include "prices/ui/Pricetreedlg.h"
#include "prices/ui/Tickerbox.h"
#include "prices/ui/Treepricebox.h"
#include "shell/Datachg.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Sharedwindows.h"

namespace {

// The FX future hint panel and the product tree dialog are shared windows.
void AddPriceSharedWindows()
{
    using namespace qm::wm;
    auto visible = [](qm::gui::Form& window) { return window.Visible(); };
    AddSharedWindow("FXFutHint", {.place = {.follows = {"TargetPositionEntry"}}});
    ReachSharedWindow<PriceReadyEvent>("FXFutHint", [](qm::gui::Form&) { return FxWindowsEnabled; });
    ReachSharedWindow<LanguageEvent>("FXFutHint", [](qm::gui::Form&) { return FxWindowsEnabled; });
    AddDataChgSharedStep("FXFutHint", {.follows = {"TargetPositionEntry"}}, [] {
        if (FxWindowsEnabled)
            DeliverToSharedWindow("FXFutHint", PollDataChgEvent{});
    });
    AddSharedWindow("PriceTree", {.place = {.follows = {"ToolKit"}}});
    ReachSharedWindow<TradeClassLoadedEvent>("PriceTree", visible);
}

} // namespace

void InstallPricesUi(qm::Installation& program)
{
    AddPriceSharedWindows();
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
        InstallPriceTreeDialog();
        return true;
    }();
    (void)registered;
    TMainWindowHooks& main = MainWindowHooks();
    main.openDdePriceInfo = [] {
        if (DdePrcSvrEnabled())
            OpenDdePriceInfo();
    };
    main.ddePrcSvrRefreshAll = DdePrcSvrRefreshAll;
    CreateFXFutHint();
}
