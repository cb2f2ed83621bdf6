#include "links/Install.h"

#include "core/Httport.h"
#include "core/Loopslots.h"
#include "links/Clicall.h"
#include "links/Longpricedata.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Updateacc.h"

void InstallLinks()
{
    SetInitStep(isCliCallInit, [] {
        const int result = CliCallInit();
        SetOrderLink(TccLink);
        return result;
    });
    SetInitStep(isInitMultiReq, InitMultiReq);
    SetInitStep(isInitUpdateAcc, InitUpdateAcc);
    SetPollStep(psCliPoll, [] {
        HttportPoll(); // tunnelled links move only while the tunnel is polled
        CliPoll();
    });
    SetReqPollStep(rsPollMRList, PollMRList);
    SetFreeStep(fsFreeUpdateAcc, FreeUpdateAcc);
    SetFreeStep(fsFreeMultiReq, FreeMultiReq);
    SetFreeStep(fsCliCallFree, [] {
        SetOrderLink(nullptr);
        CliCallFree();
    });
    SetInitStep(isInitPriceData, InitPriceData);
    SetInitStep(isInitLongPriceData, InitLongPriceData);
    SetPollStep(psPollPriceData, PollPriceData);
    SetPollStep(psPollLongPriceData, PollLongPriceData);
    SetFreeStep(fsFreeLongPriceData, FreeLongPriceData);
    SetFreeStep(fsFreePriceData, FreePriceData);
}
