/*
 * Keeps a single connection going from a thread of its own. Run takes the fronts in rotation and
 * hands each open socket to Serve, which polls that socket together with a wake pipe until the
 * connection is lost or the link stops. Callers of Send don't touch the socket: they leave encoded
 * frames in the outbox and write a byte to the pipe, which breaks the poll so that WriteWaiting
 * can send them. The outbox, the connected flag and the flow-control state are shared under the
 * mutex; stopping goes through an atomic flag and the same pipe.
 */
#include "base/ctpapi/Frontlink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "base/ctpapi/Ctpapi.h"
#include "base/ctpapi/Ctpframe.h"
#include "base/ctpapi/Ctpfront.h"

namespace qm::ctpapi {

namespace {

constexpr int kConnectTimeoutMs = 5000;
// The wait after a lost or failed connection before the next front.
constexpr int kReconnectDelayMs = 1000;
// Frames waiting to be written before requests answer -2.
constexpr size_t kMaxWaitingFrames = 1024;
// The heartbeat interval until the front names its own, and the bounds of one it names.
constexpr int kDefaultHeartbeatMs = 10000;
constexpr int kMinHeartbeatMs = 100;
constexpr int kMaxHeartbeatMs = 60000;
// Both are counted in heartbeat intervals: at the default 10000 ms the warning comes after 20 s of
// silence and the connection is given up after 40 s.
constexpr int kWarningIntervals = 2;
constexpr int kTimeoutIntervals = 4;

int64_t NowMs()
{
    // The steady clock keeps a change of the system time from looking like silence.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

FrontLink::FrontLink(Events& events) : events_(events)
{
    // Both ends must be non-blocking: the drain loops read until the pipe is empty, and Send calls
    // Wake with the mutex held.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("ctpapi: no pipe");
}

FrontLink::~FrontLink()
{
    // The thread polls and reads the pipe, so it has to end before the pipe is closed.
    Stop();
    close(wake_[0]);
    close(wake_[1]);
}

void FrontLink::AddFront(const std::string& text)
{
    std::lock_guard lock(mutex_);
    fronts_.push_back(text);
}

void FrontLink::Start()
{
    std::lock_guard lock(mutex_);
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread(&FrontLink::Run, this);
}

void FrontLink::Stop()
{
    // The flag is set before the wake, so the woken thread sees it. The join means Stop must not
    // be called from the link's own thread, and so not from an event.
    stop_ = true;
    Wake();
    if (thread_.joinable())
        thread_.join();
}

void FrontLink::WaitStopped()
{
    std::unique_lock lock(mutex_);
    stoppedChanged_.wait(lock, [this] { return !started_ || stopped_; });
}

int FrontLink::Send(const cJSON* message)
{
    std::string frame = EncodeFrame(message);
    std::lock_guard lock(mutex_);
    if (!connected_)
        return -1;
    // Each refused request uses up one of the count: after a count of 2, two calls return the code
    // and the third is queued.
    if (flowCount_ > 0) {
        --flowCount_;
        return flowCode_;
    }
    if (outbox_.size() >= kMaxWaitingFrames)
        return -2;
    outbox_.push_back(std::move(frame));
    Wake();
    return 0;
}

void FrontLink::Wake()
{
    // A write that fails on a full pipe loses nothing, as the bytes already there make the poll
    // return.
    [[maybe_unused]] const ssize_t written = write(wake_[1], "w", 1);
}

void FrontLink::Pause(int milliseconds)
{
    // The end is fixed once, so a leftover wake byte cuts short one poll but not the whole pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stop_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return;
        pollfd wake{wake_[0], POLLIN, 0};
        poll(&wake, 1, static_cast<int>(left));
        char drained[64];
        while (read(wake_[0], drained, sizeof drained) > 0) {
        }
    }
}

void FrontLink::Run()
{
    size_t next = 0;
    while (!stop_) {
        std::string text;
        {
            std::lock_guard lock(mutex_);
            // Three fronts are tried as 0, 1, 2, 0 and so on. The text is copied under the lock
            // because AddFront may grow the list meanwhile; with no fronts the loop just pauses
            // and looks again.
            if (!fronts_.empty())
                text = fronts_[next++ % fronts_.size()];
        }
        FrontAddress front;
        std::string error;
        const int sock = text.empty()               ? -1
                         : !ParseFront(text, front) ? (error = "not a front address", -1)
                                                    : ConnectFront(front, kConnectTimeoutMs, error);
        if (sock < 0) {
            if (!text.empty())
                Log("ctpapi: front " + MaskFront(text) + ": " + error);
            Pause(kReconnectDelayMs);
            continue;
        }
        const int reason = Serve(sock);
        close(sock);
        // Reason 0 means the link is stopping, which is not reported as a disconnect.
        if (reason != 0) {
            Log("ctpapi: front " + MaskFront(text) + " lost (" + std::to_string(reason) + ")");
            events_.OnDisconnected(reason);
            Pause(kReconnectDelayMs);
        }
    }
    std::lock_guard lock(mutex_);
    stopped_ = true;
    stoppedChanged_.notify_all();
}

int FrontLink::Serve(int sock)
{
    {
        // Set before OnConnected, so that the owner can already Send from that event. A hold left
        // by the previous front ends here.
        std::lock_guard lock(mutex_);
        connected_ = true;
        flowCount_ = 0;
    }
    // Clearing the flag and the outbox under one lock keeps frames meant for this connection from
    // reaching the next one.
    const auto disconnect = [this](int reason) {
        std::lock_guard lock(mutex_);
        connected_ = false;
        outbox_.clear();
        return stop_ ? 0 : reason;
    };
    if (!stop_)
        events_.OnConnected();
    FrameReader reader;
    int intervalMs = kDefaultHeartbeatMs;
    int64_t lastRead = NowMs();
    int64_t lastWritten = lastRead;
    bool warned = false;
    while (!stop_) {
        const int64_t now = NowMs();
        // The heartbeat goes straight into the outbox, past the flow control and the queue limit
        // that Send applies. Other written frames also move lastWritten, so it is queued only
        // after a quiet interval.
        if (now - lastWritten >= intervalMs) {
            std::lock_guard lock(mutex_);
            outbox_.push_back(EncodeFrame(NewMessage("Heartbeat").get()));
        }
        bool wrote = false;
        if (!WriteWaiting(sock, wrote))
            return disconnect(kReasonWriteFailed);
        if (wrote)
            lastWritten = now;
        const int64_t silent = now - lastRead;
        if (silent >= int64_t{kTimeoutIntervals} * intervalMs)
            return disconnect(kReasonHeartbeatTimeout);
        if (!warned && silent >= int64_t{kWarningIntervals} * intervalMs) {
            warned = true;
            events_.OnHeartbeatWarning(static_cast<int>(silent / 1000));
        }
        // Wakes for the next heartbeat due, warning or time-out at the latest.
        int64_t next = std::min(lastWritten + intervalMs, lastRead + int64_t{kTimeoutIntervals} * intervalMs);
        // Once the warning is given its due time has passed; keeping it here would make every poll
        // return at once.
        if (!warned)
            next = std::min(next, lastRead + int64_t{kWarningIntervals} * intervalMs);
        pollfd fds[2] = {{sock, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 2, static_cast<int>(std::clamp<int64_t>(next - now, 0, kMaxHeartbeatMs)));
        char drained[64];
        // Send queues its frame before it wakes, so a byte drained here has its frame ready for
        // the next pass.
        while (read(wake_[0], drained, sizeof drained) > 0) {
        }
        if (stop_ || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char bytes[16384];
        const ssize_t n = recv(sock, bytes, sizeof bytes, 0);
        if (n <= 0)
            return disconnect(kReasonReadFailed);
        // Any bytes count as a sign of life, not just heartbeats, and a later silence is warned of
        // anew.
        lastRead = NowMs();
        warned = false;
        reader.Append(bytes, static_cast<size_t>(n));
        for (;;) {
            Json message;
            std::string error;
            const FrameReader::Result result = reader.Next(message, error);
            if (result == FrameReader::Result::NeedMore)
                break;
            if (result == FrameReader::Result::Broken) {
                Log("ctpapi: " + error);
                return disconnect(kReasonBadFrame);
            }
            if (result == FrameReader::Result::Skipped) {
                Log("ctpapi: " + error);
                continue;
            }
            if (TakeLinkMessage(message.get(), intervalMs))
                continue;
            if (stop_)
                break;
            events_.OnMessage(message.get());
        }
    }
    return disconnect(0);
}

bool FrontLink::TakeLinkMessage(const cJSON* message, int& intervalMs)
{
    const std::string type = MessageType(message);
    if (type == "Heartbeat") {
        const cJSON* interval = cJSON_GetObjectItemCaseSensitive(message, "interval");
        // An interval of 50 becomes 100 and one of 90000 becomes 60000. It lives in Serve, so the
        // next connection starts from the default again.
        if (cJSON_IsNumber(interval))
            intervalMs = std::clamp(interval->valueint, kMinHeartbeatMs, kMaxHeartbeatMs);
        return true;
    }
    if (type != "FlowControl")
        return false;
    const cJSON* code = cJSON_GetObjectItemCaseSensitive(message, "code");
    const cJSON* count = cJSON_GetObjectItemCaseSensitive(message, "count");
    std::lock_guard lock(mutex_);
    // Codes other than -2 and -3 are turned into -3, and a message without a numeric count lifts
    // the hold.
    flowCode_ = cJSON_IsNumber(code) && (code->valueint == -2 || code->valueint == -3) ? code->valueint : -3;
    flowCount_ = cJSON_IsNumber(count) ? count->valueint : 0;
    return true;
}

bool FrontLink::WriteWaiting(int sock, bool& wrote)
{
    // Taking the whole queue at once frees the mutex before the socket writes, so a slow front
    // does not block Send.
    std::deque<std::string> frames;
    {
        std::lock_guard lock(mutex_);
        frames.swap(outbox_);
    }
    wrote = !frames.empty();
    for (const std::string& frame : frames) {
        size_t sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = send(sock, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
    }
    return true;
}

} // namespace qm::ctpapi
