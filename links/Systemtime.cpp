#include "links/Systemtime.h"

#include <cstdio>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"

void TServerClock::SetOffset(int64_t receiveTime, int32_t serverClock)
{
    if (receiveTime == 0 || serverClock == 0)
        return;
    offset_ = static_cast<int32_t>(receiveTime - serverClock);
    if (offset_ > kAllowedClockDifference || offset_ < -kAllowedClockDifference)
        warningRaised_ = true;
}

void TServerClock::Check()
{
    // The business-date handling of a login may restore the desktop; the
    // question waits until it has run.
    if (HasRight(Right::BusinessDate) && !ServerTimeHost->BusinessDateHandled())
        return;
    if (!warningRaised_)
        return;
    warningRaised_ = false;
    if (!HasRight(Right::SystemTimeAlert) || !WindowOptions.EnableAlertSystemTime)
        return;
    char text[256];
    std::snprintf(text, sizeof text, "%.100s%+d%.100s!", GetLangText(txt::PCsTimeDifferenceServer), offset_,
                  GetLangText(txt::Seconds));
    if (ServerTimeHost->Ask(text, GetLangText(txt::PCsTime), GetLangText(txt::AdjustYourPCsTime),
                            GetLangText(txt::ClockCheckIgnore)) != kIdYes)
        return;
    // A desktop program does not set the system clock (it needs privileges,
    // and the offset comes from the network): it says how to keep it right.
    ServerTimeHost->Inform(GetLangText(txt::ClockNotSetByTerminal), GetLangText(txt::PCsTime));
}
