// qm::Signal: an ordered list of callbacks for events that many listen to.
//
// Listeners are called by rank (lower first) and, within a rank, in the
// order they connected. Connect returns a token; Disconnect takes it. Tokens
// are unique in the whole program, so a token kept from a signal that was
// since replaced by a fresh one never disconnects another's listener. A
// listener may disconnect itself or any other while the signal is emitting:
// a listener disconnected during an emission is not called after that, and
// one connected during an emission is called from the next one on.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

// Identifies one connection; 0 is never handed out.
using SignalToken = uint64_t;

namespace detail {
inline std::atomic<SignalToken> lastSignalToken{0};
} // namespace detail

template <typename Signature> class Signal;

template <typename... Args> class Signal<void(Args...)> {
  public:
    using Listener = std::function<void(Args...)>;

    SignalToken Connect(Listener listener, int rank = 0)
    {
        auto entry =
            std::make_shared<Entry>(Entry{++detail::lastSignalToken, rank, std::move(listener), true});
        auto place = std::upper_bound(entries_.begin(), entries_.end(), rank,
                                      [](int key, const std::shared_ptr<Entry>& e) { return key < e->rank; });
        entries_.insert(place, entry);
        return entry->token;
    }

    // Connects the listener in place of the one `token` names (if still
    // connected) and stores the new token there: an owner that connects
    // again, such as an install function run twice, replaces its own
    // listener and leaves everyone else's.
    void Reconnect(SignalToken& token, Listener listener, int rank = 0)
    {
        Disconnect(token);
        token = Connect(std::move(listener), rank);
    }

    // An unknown or already disconnected token is ignored.
    void Disconnect(SignalToken token)
    {
        auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [token](const std::shared_ptr<Entry>& e) { return e->token == token; });
        if (found == entries_.end())
            return;
        (*found)->connected = false;
        entries_.erase(found);
    }

    void DisconnectAll()
    {
        for (const auto& entry : entries_)
            entry->connected = false;
        entries_.clear();
    }

    bool Empty() const { return entries_.empty(); }

    // Calls every listener connected when the emission starts and still
    // connected when its turn comes. The listeners run on copies of their
    // entries, so one may even destroy the signal.
    void Emit(Args... args) const
    {
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->connected)
                entry->listener(args...);
        }
    }

  private:
    struct Entry {
        SignalToken token;
        int rank;
        Listener listener;
        bool connected;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
};

// The connections a module made to signals that live inside objects made
// and freed while the program runs (the trade link's). Destroying it
// disconnects each listener whose signal's holder is still alive; one whose
// holder went first went with it.
class Connections {
  public:
    Connections() = default;
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;
    ~Connections()
    {
        for (auto held = held_.rbegin(); held != held_.rend(); ++held)
            if (const auto alive = held->holder.lock())
                held->disconnect();
    }

    // Connects `listener` to `signal`, which lives as long as `holder`.
    template <typename Signature, typename Listener>
    void Connect(std::weak_ptr<const void> holder, Signal<Signature>& signal, Listener&& listener,
                 int rank = 0)
    {
        std::erase_if(held_, [](const Held& held) { return held.holder.expired(); });
        const SignalToken token = signal.Connect(std::forward<Listener>(listener), rank);
        held_.push_back(Held{std::move(holder), [&signal, token] { signal.Disconnect(token); }});
    }

  private:
    struct Held {
        std::weak_ptr<const void> holder;
        std::function<void()> disconnect;
    };
    std::vector<Held> held_;
};

} // namespace qm
