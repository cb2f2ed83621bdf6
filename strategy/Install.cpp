/*
 * Hooks the strategy engine into the program by registering its parts with the Installation it is
 * given. The order ticket gets an object that answers position questions through GetPosProfitInfo,
 * the main loop gets steps to set up, poll and free the common data, and new trade links get a
 * listener. The step names in follows and precedes fix where each step runs, so renaming a step
 * breaks that order.
 */
#include "strategy/Install.h"

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "core/Newestlistener.h"
#include "links/Clicall.h"
#include "orders/Ticketposition.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategypos.h"

namespace {

// The strategy engine's listeners on a newly attached trade link.
qm::Seam<qm::NewestListener<TTccLink&>> StrategyEngineAttach{"StrategyEngineAttach"};

// The order ticket's closing pages read the position figures from here.
class TStrategyTicketPosition : public TTicketPositionHost {
  public:
    void Figures(const char* code16, int32_t* netQty, double* avgPrice) override
    {
        // GetPosProfitInfo also fills both profit figures; this caller has no use for them.
        double grossPL = 0;
        double openPL = 0;
        GetPosProfitInfo(code16, &grossPL, &openPL, netQty, avgPrice);
    }
    void Profit(const char* code16, int32_t* netQty, double* avgPrice, double* openPL) override
    {
        double grossPL = 0;
        GetPosProfitInfo(code16, &grossPL, openPL, netQty, avgPrice);
    }
};

} // namespace

void InstallStrategy(qm::Installation& program)
{
    program.Install<TStrategyTicketPosition>(TicketPositionHost);
    using namespace qm::loop;
    // Set up before HttpGlobalInit and freed after HttpGlobalCleanup, so the common data outlasts
    // the HTTP part.
    AddInitStep(program, "ScripterCommonDataInit",
                {.follows = {"ProdDevCreate"}, .precedes = {"HttpGlobalInit"}}, ScripterCommonDataInit);
    AddFreeStep(program, "ScripterCommonDataFree", {.follows = {"HttpGlobalCleanup"}},
                ScripterCommonDataFree);
    AddDataChgSharedStep(program, "ScripterCommonDataPoll", {.follows = {"DdeServicePoll"}},
                         OutermostOnly(program, ScripterCommonDataPoll));
    ConnectNewest(program, LinkSetHooks.attachTradeLink, StrategyEngineAttach, AttachStrategyEngine,
                  TLinkSetHooks::kRankStrategyEngine);
}
