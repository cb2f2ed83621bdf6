#include "options/data/Install.h"

#include "core/Acmapping.h"
#include "core/Loopsteps.h"

void InstallOptionsData(qm::Installation& program)
{
    using namespace qm::loop;
    // A missing or unreadable file leaves the list empty; the pay-out window
    // says so when it opens.
    AddInitStep(program, "InitPayout", {.follows = {"LoadBrokerNames"}, .precedes = {"ProdDevCreate"}},
                [] { (void)InitPayout(); });
    AddFreeStep(program, "FreePayout", {.follows = {"ProdDevFree"}, .precedes = {"DdePrcSvrClose"}},
                FreePayout);
}
