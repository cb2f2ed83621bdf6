/*
 * Turns readiness of the main loop's sockets into two callbacks: wake_ when a notifier fires,
 * step_ when a frame is due and a resting socket has data. Watch runs after a step and decides
 * from the new socket list which notifiers exist and which are on. Readable and Writable switch
 * their own notifier off before waking, so it stays quiet until a later Watch or EndRest. The woke
 * and resting flags in watched_ carry the state between these calls.
 */
#include "shell/ui/Loopwaker.h"

#include "shell/ui/Framepacer.h"

#include <QSocketNotifier>

#include <poll.h>

#include <algorithm>
#include <utility>

namespace qm::wm {
namespace {

void EnableNotifier(const QPointer<QSocketNotifier>& notifier, bool on)
{
    // A socket watched in one direction has a null pointer for the other.
    if (notifier)
        notifier->setEnabled(on);
}

// Whether any of the sockets has data now, without waiting.
bool AnySocketReadable(const std::vector<int>& sockets)
{
    std::vector<pollfd> fds;
    for (int socket : sockets)
        fds.push_back({socket, POLLIN, 0});
    // poll also reports a hang-up or an error unasked, so a closed socket counts as readable here;
    // a failed poll (-1) counts as no data.
    return !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
}

} // namespace

LoopWaker::LoopWaker(std::function<void()> wake, std::function<void()> step, QObject* parent)
    : QObject(parent), wake_(std::move(wake)), step_(std::move(step))
{
}

LoopWaker::~LoopWaker()
{
    Clear();
}

void LoopWaker::Watch(const std::vector<TLoopSocket>& sockets)
{
    for (auto it = watched_.begin(); it != watched_.end();) {
        const bool still = std::any_of(sockets.begin(), sockets.end(),
                                       [&](const TLoopSocket& s) { return s.socket == it->first; });
        if (still) {
            ++it;
            continue;
        }
        delete it->second.read.data();
        delete it->second.write.data();
        it = watched_.erase(it);
    }
    bool rest = false;
    for (const TLoopSocket& socket : sockets) {
        Watched& watched = watched_[socket.socket];
        watched.streams = socket.streams;
        if (socket.read && !watched.read) {
            watched.read = new QSocketNotifier(socket.socket, QSocketNotifier::Read, this);
            connect(watched.read, &QSocketNotifier::activated, this,
                    [this, fd = socket.socket] { Readable(fd); });
        }
        if (socket.write && !watched.write) {
            watched.write = new QSocketNotifier(socket.socket, QSocketNotifier::Write, this);
            connect(watched.write, &QSocketNotifier::activated, this,
                    [this, fd = socket.socket] { Writable(fd); });
        }
        // A stream that woke the loop rests once: the exchange clears woke, so a later Watch
        // without new data turns the notifier on again.
        watched.resting = socket.read && watched.streams && std::exchange(watched.woke, false);
        rest = rest || watched.resting;
        EnableNotifier(watched.read, socket.read && !watched.resting);
        EnableNotifier(watched.write, socket.write);
    }
    if (rest)
        RequestFrameLead(this, [this] { FrameLead(); });
}

void LoopWaker::Clear()
{
    for (auto& [socket, watched] : watched_) {
        delete watched.read.data();
        delete watched.write.data();
    }
    watched_.clear();
}

void LoopWaker::Readable(int socket)
{
    auto it = watched_.find(socket);
    if (it == watched_.end())
        return;
    // The data is still unread here, so a notifier left on would fire again before the step gets
    // to read it.
    EnableNotifier(it->second.read, false);
    it->second.woke = true;
    wake_();
}

void LoopWaker::Writable(int socket)
{
    auto it = watched_.find(socket);
    if (it == watched_.end())
        return;
    EnableNotifier(it->second.write, false);
    wake_();
}

// The frame is due: a step now takes what the resting sockets received, so
// that the frame shows it; a stream that went quiet wakes the loop again.
void LoopWaker::FrameLead()
{
    std::vector<int> resting;
    for (auto& [socket, watched] : watched_) {
        if (watched.resting)
            resting.push_back(socket);
    }
    if (resting.empty())
        return;
    if (!AnySocketReadable(resting)) {
        EndRest();
        return;
    }
    // Marking them as woken makes the Watch after this step put them to rest again and ask for
    // another frame.
    for (int socket : resting)
        watched_[socket].woke = true;
    // The step's own Watch keeps them resting; a step that cannot run now
    // leaves them to the next one.
    step_();
}

void LoopWaker::EndRest()
{
    for (auto& [socket, watched] : watched_) {
        if (std::exchange(watched.resting, false))
            EnableNotifier(watched.read, true);
    }
}

} // namespace qm::wm
