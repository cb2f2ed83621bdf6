#include "strategy/Install.h"

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "links/Clicall.h"
#include "strategy/Scriptercommonddata.h"

void InstallStrategy(qm::Installation& program)
{
    using namespace qm::loop;
    AddInitStep("ScripterCommonDataInit", {.follows = {"ProdDevCreate"}, .precedes = {"HttpGlobalInit"}},
                ScripterCommonDataInit);
    AddFreeStep("ScripterCommonDataFree", {.follows = {"HttpGlobalCleanup"}}, ScripterCommonDataFree);
    AddDataChgSharedStep("ScripterCommonDataPoll", {.follows = {"DdePrcSvrPoll"}}, ScripterCommonDataPoll);
    static qm::SignalToken attachToken = 0;
    LinkSetHooks.attachTradeLink.Reconnect(attachToken, AttachStrategyEngine,
                                           TLinkSetHooks::kRankStrategyEngine);
}
