// Waiting for the embedded browser in a window test. The wait runs the GUI
// thread's event loop, which wakes the moment the browser posts work to the
// thread. QTest::qWaitFor instead processes the events and then sleeps 10 ms,
// so each of the many hops a page load makes through the GUI thread waits
// for a sleep to end: a page takes a second or more, and on a busy machine,
// where every sleep overruns, several times that.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace qm::test {

// Runs the event loop, and `step` every 2 ms, until `done` holds or `ms`
// have passed. Whether `done` held.
inline bool WaitInEventLoop(const std::function<bool()>& done, int ms, const std::function<void()>& step = {})
{
    if (done())
        return true;
    QEventLoop loop;
    bool held = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (step)
            step();
        held = done();
        if (held)
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start(2);
    loop.exec();
    return held;
}

} // namespace qm::test
