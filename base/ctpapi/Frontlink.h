// The connection loop of one API object: connects to its fronts in turn,
// reads frames and hands each message to its owner, and writes the frames
// queued by Send, all on the one thread the object delivers its callbacks
// on. Send may be called from any thread, that one included; no lock is
// held while the owner's events run.
//
// Heartbeats: the front says how often it speaks ({"t":"Heartbeat",
// "interval":ms}, on connect) and sends a heartbeat whenever it was quiet
// that long; the link does the same towards the front. A front silent for
// two intervals is warned of (OnHeartbeatWarning), for four the
// connection is given up as lost (kReasonHeartbeatTimeout).
#pragma once

#include <cJSON.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm::ctpapi {

// Reasons given with a lost connection.
inline constexpr int kReasonReadFailed = 0x1001;
inline constexpr int kReasonWriteFailed = 0x1002;
inline constexpr int kReasonHeartbeatTimeout = 0x2001;
inline constexpr int kReasonBadFrame = 0x2003;

class FrontLink {
  public:
    class Events {
      public:
        virtual void OnConnected() = 0;
        virtual void OnDisconnected(int reason) = 0;
        virtual void OnMessage(const cJSON* message) = 0;
        // The front has been silent for `lapseSeconds` (whole seconds).
        virtual void OnHeartbeatWarning(int lapseSeconds) = 0;

      protected:
        ~Events() = default;
    };

    explicit FrontLink(Events& events);
    ~FrontLink();
    FrontLink(const FrontLink&) = delete;
    FrontLink& operator=(const FrontLink&) = delete;

    void AddFront(const std::string& text);
    // Starts the thread (once).
    void Start();
    // Ends the connection and the thread, and waits for it.
    void Stop();
    // Waits until the thread has ended (at once when it never started).
    void WaitStopped();
    // 0 queued, -1 not connected, -2 too many waiting, -3 held back by the
    // front's flow control.
    int Send(const cJSON* message);

  private:
    void Run();
    // Serves one connection until it is lost (its reason) or the link stops (0).
    int Serve(int sock);
    // Writes the queued frames; `wrote` says whether there were any.
    bool WriteWaiting(int sock, bool& wrote);
    // Takes a heartbeat or flow-control message; false for any other.
    bool TakeLinkMessage(const cJSON* message, int& intervalMs);
    // Sleeps up to `milliseconds`, less when the link stops.
    void Pause(int milliseconds);
    void Wake();

    Events& events_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int wake_[2] = {-1, -1};

    std::mutex mutex_;
    std::condition_variable stoppedChanged_;
    bool started_ = false;
    bool stopped_ = false;
    std::vector<std::string> fronts_;
    bool connected_ = false;
    std::deque<std::string> outbox_;
    int flowCode_ = 0;
    int flowCount_ = 0;
};

} // namespace qm::ctpapi
