#include "ctp/ui/Ctparbevents.h"

#include "shell/ui/Entrypoints.h"

void SendArbPairToWindows(int32_t mode, const TCTPArbPrice& pair)
{
    if (mode != kArbPairAdd && mode != kArbPairChange)
        return;
    ArbPairToWindowsEvent event{mode, pair};
    qm::wm::Walk(event);
}

void BroadcastArbPair(const TCTPArbPrice& pair)
{
    ArbPairBroadcastEvent event{pair};
    qm::wm::Walk(event);
}
