/*
 * Wraps a pair in a fan-out event and walks it through the windows.
 */
#include "ctp/ui/Ctparbevents.h"

#include "shell/ui/Entrypoints.h"

void AddOrChangeSpreadPair(int32_t mode, const TCTPArbPrice& pair)
{
    // AnswerArbPairToWindows takes every mode but add as a change, so other values stop here.
    if (mode != kArbPairAdd && mode != kArbPairChange)
        return;
    ArbPairToWindowsEvent event{mode, pair};
    qm::wm::Walk(event);
}

void SelectSpreadPair(const TCTPArbPrice& pair)
{
    ArbPairBroadcastEvent event{pair};
    qm::wm::Walk(event);
}
