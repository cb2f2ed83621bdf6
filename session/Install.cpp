#include "session/Install.h"

#include "core/Brokerlist.h"
#include "core/Loopslots.h"
#include "session/Clouddownload.h"
#include "session/Loginreq.h"

void InstallSession()
{
    InstallLoginReq();
    SetBrokerListDecoder(DecodeCacheText);
    SetFreeStep(fsClearStoredPassword, WipeStoredPassword);
}
