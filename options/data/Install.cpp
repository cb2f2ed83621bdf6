#include "options/data/Install.h"

#include "core/Acmapping.h"
#include "core/Commonio.h"
#include "core/Loopsteps.h"
#include "session/Cloudstate.h"
#include "session/Loginhooks.h"

void InstallOptionsData(qm::Installation&)
{
    using namespace qm::loop;
    // A missing or unreadable file leaves the list empty; the pay-out window
    // says so when it opens.
    AddInitStep("InitPayout", {.follows = {"LoadBrokerNames"}, .precedes = {"ProdDevCreate"}},
                [] { (void)InitPayout(); });
    AddFreeStep("FreePayout", {.follows = {"ProdDevFree"}, .precedes = {"DdePrcSvrClose"}}, FreePayout);
    // Without the profile's option menu link the lists come from the store.
    LoginMainHooks.setNonWebOptionFlag = [](bool nonWeb) {
        CloudState.optionWebMode = !nonWeb && CloudState.hasWebApiLink;
        DebugPrint("Option web mode: %s", CloudState.optionWebMode ? "Yes" : "No");
    };
}
