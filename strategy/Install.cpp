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
    LinkSetHooks.attachTradeLink = [attachEarlier = LinkSetHooks.attachTradeLink](TTccLink& link) {
        if (attachEarlier)
            attachEarlier(link);
        AttachStrategyEngine(link);
    };
}
