/*
 * Wraps a QTimer whose ticks run the OnTimer callback, if one is set, through RunGuarded.
 */
#include "platform/gui/Timer.h"

#include "platform/gui/Guard.h"

namespace qm::gui {

Timer::Timer(QObject* owner, int intervalMs) : QObject(owner)
{
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            RunGuarded(OnTimer);
    });
}

void Timer::SetInterval(int intervalMs)
{
    timer_.setInterval(intervalMs);
    if (timer_.isActive())
        timer_.start();
}

void Timer::SetEnabled(bool enabled)
{
    // Enabling a running timer must not reach start(), which would begin its period anew.
    if (enabled == timer_.isActive())
        return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

} // namespace qm::gui
