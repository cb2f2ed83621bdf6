/*
 * Moves a waiting login one state per call, so reaching connect takes two polls.
 */
#include "session/Cloudstandin.h"

#include "links/Loginstate.h"
#include "session/Loginreq.h"

void PollCloudStandIn()
{
    if (LoginRequest == kLoginRequestPending)
        LoginRequest = kLoginRequestCloudStarted;
    else if (LoginRequest == kLoginRequestCloudStarted)
        LoginRequest = kLoginRequestConnect;
}
