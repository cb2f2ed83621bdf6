// What the window benchmarks share: the program's one application,
// offscreen, the GUI thread's CPU clock, and a mark of the paints of a
// grid's views.
#pragma once

#include <time.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>

namespace qm::bench {

// Made at the first call, named `name` (a literal: it outlives the application).
inline QApplication& OffscreenApp(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

inline int64_t ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Installed on a grid's views: counts their paint events and marks them,
// so that the cell texts asked for while painting are told apart from
// those read to decide what to repaint.
class PaintMark : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || painting)
            return false; // the paint itself, sent again below
        ++paints;
        painting = true;
        QCoreApplication::sendEvent(watched, event);
        painting = false;
        return true;
    }
    static inline bool painting = false;
    int64_t paints = 0;
};

} // namespace qm::bench
