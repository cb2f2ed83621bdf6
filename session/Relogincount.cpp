/*
 * Keeps one deadline in milliseconds and derives the seconds left, the expiry and the label from
 * it on each call.
 */
#include "session/Relogincount.h"

#include <cstdio>

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Textids.h"

void TReloginCountdown::Start(int32_t seconds)
{
    deadlineMs_ = qm::NowMilliseconds() + int64_t{seconds > 0 ? seconds : 0} * 1000;
}

int32_t TReloginCountdown::SecondsLeft() const
{
    const int64_t leftMs = deadlineMs_ - qm::NowMilliseconds();
    // Adding 999 rounds up: 1 ms left gives 1 and 1001 ms give 2, so 0 appears only once the
    // deadline is reached.
    return leftMs > 0 ? static_cast<int32_t>((leftMs + 999) / 1000) : 0;
}

bool TReloginCountdown::Expired() const
{
    return qm::NowMilliseconds() >= deadlineMs_;
}

std::string TReloginCountdown::Label() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%.100s: %d", GetLangText(txt::ReLoginCountdown), SecondsLeft());
    return text;
}
