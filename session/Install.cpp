#include "session/Install.h"

#include "core/Loopslots.h"
#include "session/Loginreq.h"

void InstallSession()
{
    InstallLoginReq();
    SetFreeStep(fsClearStoredPassword, WipeStoredPassword);
}
