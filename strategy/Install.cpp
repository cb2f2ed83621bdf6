#include "strategy/Install.h"

#include "core/Loopslots.h"
#include "links/Clicall.h"
#include "shell/Datachg.h"
#include "strategy/Scriptercommonddata.h"

void InstallStrategy()
{
    SetInitStep(isScripterCommonDataInit, ScripterCommonDataInit);
    SetFreeStep(fsScripterCommonDataFree, ScripterCommonDataFree);
    SetDataChgSharedStep(TDataChgSharedSlot::ScripterCommonDataPoll, ScripterCommonDataPoll);
    static qm::SignalToken attachToken = 0;
    LinkSetHooks.attachTradeLink.Reconnect(attachToken, AttachStrategyEngine,
                                           TLinkSetHooks::kRankStrategyEngine);
}
