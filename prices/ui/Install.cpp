#include "prices/ui/Install.h"

#include "prices/ui/Pricedepth.h"
#include "prices/ui/Treepricebox.h"

void InstallPricesUi()
{
    static const bool registered = [] {
        TfrmPriceDepth::Register();
        TfrmTreePriceBox::Register();
        return true;
    }();
    (void)registered;
}
