#include "core/Install.h"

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
    SetFreeStep(fsFreeGenMsg, FreeGenMsg);
}
