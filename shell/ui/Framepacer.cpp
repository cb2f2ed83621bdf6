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

void RunFrame()
{
    std::vector<Waiting> frame;
    frame.swap(Pending());
    for (Waiting& waiting : frame)
        if (waiting.window)
            waiting.flush();
}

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

} // namespace

void RequestFrame(QObject* window, std::function<void()> flush)
{
    if (FramePending(window))
        return;
    Pending().push_back({window, std::move(flush)});
    if (!FrameTimer().isActive())
        FrameTimer().start();
}

bool FramePending(const QObject* window)
{
    const auto& pending = Pending();
    return std::any_of(pending.begin(), pending.end(),
                       [window](const Waiting& waiting) { return waiting.window == window; });
}

namespace testing {

void RunFrameNow()
{
    FrameTimer().stop();
    RunFrame();
}

} // namespace testing
} // namespace qm::wm
