/*
 * Keeps the hook in a function-local static, constructed empty at the first call.
 */
#include "accounts/ui/Aetradeconf.h"

AETradeConfOpener& AETradeConfHook()
{
    static AETradeConfOpener hook;
    return hook;
}
