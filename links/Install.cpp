#include "links/Install.h"

#include "core/Httport.h"
#include "core/Loopslots.h"
#include "links/Clicall.h"

void InstallLinks()
{
    SetInitStep(isCliCallInit, CliCallInit);
    SetPollStep(psCliPoll, [] {
        HttportPoll(); // tunnelled links move only while the tunnel is polled
        CliPoll();
    });
    SetFreeStep(fsCliCallFree, CliCallFree);
}
