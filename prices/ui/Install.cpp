#include "prices/ui/Install.h"

#include "core/Loopsteps.h"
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
#include "shell/ui/Mainwin.h"

void InstallPricesUi()
{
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
        // A service that cannot listen is logged; the terminal runs on without it.
        qm::loop::AddInitStep("DdePrcSvrInit",
                              {.follows = {"InitApprovalData"}, .precedes = {"InitServerNavigation"}},
                              [] { (void)DdePrcSvrInit(); });
        AddDataChgSharedStep("DdePrcSvrPoll",
                             {.follows = {"FinanInspector"}, .precedes = {"ScripterCommonDataPoll"}},
                             DdePrcSvrPoll);
        qm::loop::AddFreeStep("DdePrcSvrClose", {.follows = {"ProdDevFree"}}, DdePrcSvrClose);
        qm::loop::AddFreeStep("DdePrcSvrFree",
                              {.follows = {"DdePrcSvrClose"}, .precedes = {"FreeApprovalData"}},
                              DdePrcSvrFree);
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
