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
