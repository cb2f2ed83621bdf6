#include "core/Install.h"

#include "core/Brokerlist.h"
#include "core/Commondata.h"
#include "core/Datachgsteps.h"
#include "core/Ddeservice.h"
#include "core/Langtext.h"
#include "core/Loopsteps.h"
#include "core/Options.h"

void InstallCore(qm::Installation& program)
{
    using namespace qm::loop;
    // The settings are read before any module starts.
    AddInitStep("ReadGeneralSettings", {.first = true}, ReadGeneralSettings);
    AddInitStep("InitLanguage", {}, InitLanguage);
    AddInitStep("InitGenMsg", {}, InitGenMsg);
    AddInitStep("InitBrokerLists", {}, InitBrokerLists);
    AddInitStep("LoadBrokerNames", {}, LoadBrokerNames);
    AddFreeStep("FreeBrokerLists", {}, FreeBrokerLists);
    AddFreeStep("FreeGenMsg", {}, FreeGenMsg);
    // Its topics' owners place themselves around it.
    AddInitStep("DdeServiceInit", {}, [] { (void)DdeServiceInit(); });
    AddDataChgSharedStep("DdeServicePoll", {}, DdeServicePoll);
    AddFreeStep("DdeServiceFree", {}, DdeServiceFree);
}
