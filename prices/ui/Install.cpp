#include "prices/ui/Install.h"

#include "prices/ui/Pricedepth.h"

void InstallPricesUi()
{
    static const bool registered = [] {
        TfrmPriceDepth::Register();
        return true;
    }();
    (void)registered;
}
