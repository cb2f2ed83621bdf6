/*
 * Collects repaint requests in two lists, leads and flushes, and runs both from one shared
 * single-shot timer. The first request starts the timer; the frame then runs the leads before the
 * flushes, and starts the timer again only if something is still waiting.
 */
#include "shell/ui/Framepacer.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace qm::wm {
namespace {

struct Waiting {
    QPointer<QObject> window;
    std::function<void()> flush;
};

std::vector<Waiting>& Pending()
{
    static std::vector<Waiting> pending;
    return pending;
}

std::vector<Waiting>& PendingLeads()
{
    static std::vector<Waiting> leads;
    return leads;
}

bool HasWaiting(const std::vector<Waiting>& list, const QObject* window)
{
    return std::any_of(list.begin(), list.end(),
                       [window](const Waiting& waiting) { return waiting.window == window; });
}

void RunFrame();

QTimer& FrameTimer()
{
    static QTimer* timer = [] {
        auto* frameTimer = new QTimer;
        frameTimer->setSingleShot(true);
        frameTimer->setTimerType(Qt::PreciseTimer);
        frameTimer->setInterval(kFrameIntervalMs);
        QObject::connect(frameTimer, &QTimer::timeout, RunFrame);
        return frameTimer;
    }();
    return *timer;
}

void RunWaiting(std::vector<Waiting>& list)
{
    // The list is emptied before the callbacks run, so one that asks again is added to a fresh
    // list and cannot disturb this loop.
    std::vector<Waiting> due;
    due.swap(list);
    for (Waiting& waiting : due)
        if (waiting.window)
            waiting.flush();
}

void RunFrame()
{
    // Flushes the leads ask for join this frame; a lead that asks again waits
    // for the next one.
    RunWaiting(PendingLeads());
    RunWaiting(Pending());
    // A lead's request may have started the timer although its flush has just run, hence the stop
    // when both lists are empty.
    if (!Pending().empty() || !PendingLeads().empty())
        FrameTimer().start();
    else
        FrameTimer().stop();
}

} // namespace

void RequestFrame(QObject* window, std::function<void()> flush)
{
    if (FramePending(window))
        return;
    Pending().push_back({window, std::move(flush)});
    // Starting an active timer again would postpone the frame: requests at 0 and 10 ms both run at
    // about 16 ms, not 26.
    if (!FrameTimer().isActive())
        FrameTimer().start();
}

bool FramePending(const QObject* window)
{
    return HasWaiting(Pending(), window);
}

void RequestFrameLead(QObject* owner, std::function<void()> lead)
{
    if (HasWaiting(PendingLeads(), owner))
        return;
    PendingLeads().push_back({owner, std::move(lead)});
    if (!FrameTimer().isActive())
        FrameTimer().start();
}

namespace testing {

void RunFrameNow()
{
    FrameTimer().stop();
    RunFrame();
}

} // namespace testing
} // namespace qm::wm
