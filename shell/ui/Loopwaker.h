// Sleeps the main loop on its sockets: a notifier on each socket the loop
// waits on wakes it as soon as data arrives (or room to write, where a
// connect or queued bytes wait for it). A notifier rests from its wake until
// the step that follows has read the socket.
//
// A market-data socket that woke a step rests until the next frame, and the
// frame first runs a step for what arrived meanwhile: a stream then wakes the
// loop about once a frame instead of once an update, and each update still
// reaches the screen in the frame that would have shown it.
#pragma once

#include "shell/Mainloop.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class QSocketNotifier;

namespace qm::wm {

class LoopWaker : public QObject {
  public:
    // `wake` asks for a step as soon as the event loop is free; `step` runs
    // one at once where it can (not while one already runs).
    LoopWaker(std::function<void()> wake, std::function<void()> step, QObject* parent = nullptr);
    ~LoopWaker() override;

    // After each step: the sockets the loop waits on until the next one.
    void Watch(const std::vector<TLoopSocket>& sockets);
    // Stops every notifier (the loop is closing).
    void Clear();

  private:
    struct Watched {
        QPointer<QSocketNotifier> read, write;
        bool streams = false;
        bool woke = false;    // its data woke the loop since the last step
        bool resting = false; // left off until the next frame
    };

    void Readable(int socket);
    void Writable(int socket);
    void FrameLead();
    void EndRest();

    std::function<void()> wake_;
    std::function<void()> step_;
    std::map<int, Watched> watched_;
};

} // namespace qm::wm
