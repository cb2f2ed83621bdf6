#include "core/Install.h"

#include "core/Brokerlist.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Loopslots.h"
#include "core/Options.h"

void InstallCore()
{
    SetInitStep(isReadGeneralSettings, [] {
        ReadGeneralSettings();
        return 0;
    });
    SetInitStep(isInitLanguage, [] {
        InitLanguage();
        return 0;
    });
    SetInitStep(isInitGenMsg, InitGenMsg);
    SetInitStep(isInitBrokerLists, [] {
        InitBrokerLists();
        return 0;
    });
    SetInitStep(isLoadBrokerNames, [] {
        LoadBrokerNames();
        return 0;
    });
    SetFreeStep(fsFreeBrokerLists, FreeBrokerLists);
    SetFreeStep(fsFreeGenMsg, FreeGenMsg);
}
