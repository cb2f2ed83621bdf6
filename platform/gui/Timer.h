// A form timer with the class library's two properties, Interval and Enabled.
//
// Handlers use Enabled as their re-entrancy guard: a handler that may run
// long or open a modal box disables its timer first and enables it again at
// the end. Other timers keep ticking inside modal boxes (nested event loop);
// a disabled one does not, so a handler is never re-entered.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace qm::gui {

class Timer : public QObject {
    Q_OBJECT

  public:
    explicit Timer(QObject* owner = nullptr, int intervalMs = 1000);

    int Interval() const { return timer_.interval(); }
    // Changing the interval of an enabled timer restarts its period.
    void SetInterval(int intervalMs);
    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);

    // Runs on the GUI thread; exceptions are shown, never passed to Qt.
    std::function<void()> OnTimer;

  private:
    QTimer timer_;
};

} // namespace qm::gui
