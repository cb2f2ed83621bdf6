#include "prices/ui/Install.h"

#include "prices/ui/Pricedepth.h"
#include "prices/ui/Pricetreedlg.h"
#include "prices/ui/Treepricebox.h"

void InstallPricesUi()
{
    static const bool registered = [] {
        TfrmPriceDepth::Register();
        TfrmTreePriceBox::Register();
        InstallPriceTreeDialog();
        return true;
    }();
    (void)registered;
}
