#include "prices/Install.h"

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "prices/Ddeprcsvr.h"
#include "prices/Pricealertdata.h"

void InstallPrices(qm::Installation& program)
{
    using namespace qm::loop;
    // A service that cannot listen is logged; the terminal runs on without it.
    AddInitStep(program, "DdePrcSvrInit",
                {.follows = {"InitApprovalData", "DdeServiceInit"}, .precedes = {"InitServerNavigation"}},
                [] { (void)DdePrcSvrInit(); });
    AddDataChgSharedStep(program, "DdePrcSvrPoll", {.precedes = {"DdeServicePoll"}}, DdePrcSvrPoll);
    AddFreeStep(program, "DdePrcSvrClose", {.follows = {"ProdDevFree"}}, DdePrcSvrClose);
    AddFreeStep(program, "DdePrcSvrFree",
                {.follows = {"DdePrcSvrClose"}, .precedes = {"FreeApprovalData", "DdeServiceFree"}},
                DdePrcSvrFree);
    program.Install<TPriceAlertStore>(PriceAlertStore);
    // Lists that cannot be made leave the alerts off; the window then holds none.
    AddInitStep(program, "PriceAlertInit",
                {.follows = {"DdePrcSvrInit"}, .precedes = {"InitServerNavigation"}},
                [] { (void)PriceAlertInit(); });
    AddFreeStep(program, "PriceAlertFree", {.follows = {"DdePrcSvrClose"}, .precedes = {"DdePrcSvrFree"}},
                PriceAlertFree);
}
