// qm::Seam: the one consumer that answers an upward call.
//
// Logic that must reach a module above it (a window, the main loop) declares
// an interface whose virtual functions have no-op defaults, and one seam for
// it. The module above installs its consumer from its folder's install
// function; Install returns a token whose destruction (or Release) removes
// the consumer again. While none is installed, the interface's defaults
// answer. A consumer installed over another hides it until its own token is
// gone (a test recording the calls over the program's consumer); the wiring
// test checks that the program itself installs exactly one.
//
// Every seam has a name and is listed by Seams(), so a test can check that
// the program installed each one. In a debug build, once the program has
// declared itself wired (SeamsWired), the first call that reaches the
// default of a seam the program must install is reported loudly on stderr,
// with the seam's name: a feature that was built but never connected shows
// itself the first time it is used.
//
// Installing and removing happen on the GUI thread; any thread may call.
// Each call is counted while it runs (a few atomic operations, no lock), and
// removing a consumer waits until the calls that may still hold it have
// returned, so its owner may free it right after. A call on the removing
// thread itself is not waited for (a consumer removed from inside its own
// call is its caller's to finish), and calls that begin after the removal
// do not hold it up. A call that waits for the GUI thread while the GUI
// thread removes its consumer would wait forever: calls from other threads
// must not block on the GUI thread.
// Many listeners of one event use qm::Signal (core/Signal.h) instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm {

// Whether the program must install a consumer. An optional seam's default
// is an answer the program may rely on (a test's dialog answers).
enum class SeamNeed : uint8_t { Program, Optional };

class SeamBase;

namespace detail {
// One call through a seam on this thread, linked to the calls it runs
// inside, so that a removal made from inside a call knows not to wait for it.
struct SeamCallFrame {
    const SeamBase* seam;
    uint64_t epoch;
    const SeamCallFrame* outer;
};
// The innermost call through a seam on this thread (each thread its own).
inline const SeamCallFrame*& InnermostSeamCall()
{
    constinit thread_local const SeamCallFrame* innermost = nullptr;
    return innermost;
}
} // namespace detail

// Removes the consumer it installed when destroyed or released; a token
// that installed nothing (default-constructed, moved from) does nothing.
class [[nodiscard]] SeamToken {
  public:
    SeamToken() = default;
    SeamToken(SeamToken&& other) noexcept;
    SeamToken& operator=(SeamToken&& other) noexcept;
    SeamToken(const SeamToken&) = delete;
    SeamToken& operator=(const SeamToken&) = delete;
    ~SeamToken() { Release(); }

    void Release();
    explicit operator bool() const { return seam_ != nullptr; }

  private:
    friend class SeamBase;
    SeamToken(SeamBase* seam, uint64_t id) : seam_(seam), id_(id) {}

    SeamBase* seam_ = nullptr;
    uint64_t id_ = 0;
};

class SeamBase {
  public:
    SeamBase(const SeamBase&) = delete;
    SeamBase& operator=(const SeamBase&) = delete;

    const char* Name() const { return name_; }
    SeamNeed Need() const { return need_; }
    bool Installed() const { return current_.load(std::memory_order_acquire) != nullptr; }
    // How many consumers are installed (the program's and any over it).
    size_t ConsumerCount() const { return consumers_.size(); }

  protected:
    SeamBase(const char* name, SeamNeed need);
    ~SeamBase();

    SeamToken InstallConsumer(void* consumer);
    const void* CurrentConsumer() const { return current_.load(); }

    // Counts a call in under the current epoch, then reads the consumer: a
    // removal that swapped the consumer out after the count sees it and
    // waits. The epoch is read again after counting, since a removal that
    // flipped it in between waits only for the other count.
    void* BeginCall(detail::SeamCallFrame& frame) const
    {
        uint64_t epoch = epoch_.load();
        for (;;) {
            callsInFlight_[epoch & 1].fetch_add(1);
            const uint64_t now = epoch_.load();
            if (now == epoch)
                break;
            LeaveCount(epoch);
            epoch = now;
        }
        frame = {this, epoch, detail::InnermostSeamCall()};
        detail::InnermostSeamCall() = &frame;
        void* consumer = current_.load();
        if (!consumer)
            ReachedDefault();
        return consumer;
    }

    void EndCall(const detail::SeamCallFrame& frame) const
    {
        detail::InnermostSeamCall() = frame.outer;
        LeaveCount(frame.epoch);
    }

  private:
    friend class SeamToken;
    friend class SeamsWired;
    void Remove(uint64_t id);
    // Waits until every call that may hold a consumer swapped out before
    // now has returned, the calls of this thread excepted.
    void AwaitCallsInFlight();
    // A removal waiting on this count flipped the epoch since the call began.
    void LeaveCount(uint64_t epoch) const
    {
        std::atomic<uint32_t>& count = callsInFlight_[epoch & 1];
        count.fetch_sub(1);
        if (epoch_.load() != epoch)
            count.notify_all();
    }
    void ReachedDefault() const;

    const char* name_;
    SeamNeed need_;
    std::atomic<void*> current_{nullptr};
    std::vector<std::pair<uint64_t, void*>> consumers_;
    mutable std::atomic<bool> defaultReported_{false};
    // Calls begin under the epoch's count; a removal moves the epoch on and
    // waits for the count it left to empty, while new calls use the other.
    std::atomic<uint64_t> epoch_{0};
    mutable std::atomic<uint32_t> callsInFlight_[2]{};
};

template <typename Interface> class Seam : public SeamBase {
  public:
    explicit Seam(const char* name, SeamNeed need = SeamNeed::Program) : SeamBase(name, need) {}

    // One call through the seam: reaches the installed consumer, or the
    // interface's defaults, and keeps it from being removed until the call
    // returns (the end of the full expression `seam->Function(...)`), or
    // until a held Call goes.
    class [[nodiscard]] Call {
      public:
        explicit Call(const Seam& seam) : seam_(seam)
        {
            void* consumer = seam.BeginCall(frame_);
            consumer_ = consumer ? static_cast<Interface*>(consumer) : &seam.defaults_;
        }
        ~Call() { seam_.EndCall(frame_); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        Interface* operator->() const { return consumer_; }

      private:
        const Seam& seam_;
        detail::SeamCallFrame frame_;
        Interface* consumer_;
    };

    Call operator->() const { return Call(*this); }
    // Holds the consumer for a run of calls: `const auto host = seam.Hold();`
    // then `host->...` while `host` lives.
    Call Hold() const { return Call(*this); }

    SeamToken Install(Interface& consumer) { return InstallConsumer(&consumer); }
    // Whether `consumer` is the one that answers now.
    bool Answers(const Interface& consumer) const { return CurrentConsumer() == &consumer; }

  private:
    mutable Interface defaults_{};
};

// Every seam of the program, in the order they were made.
std::vector<const SeamBase*> Seams();
const SeamBase* FindSeam(const std::string& name);
// The required seams that were called without a consumer since the program
// was wired, in the order it happened.
std::vector<std::string> SeamDefaultsReached();

// While one is alive the program counts as wired: a call that reaches the
// default of a required seam is reported (debug builds) and noted for
// SeamDefaultsReached.
class SeamsWired {
  public:
    SeamsWired();
    ~SeamsWired();
    SeamsWired(const SeamsWired&) = delete;
    SeamsWired& operator=(const SeamsWired&) = delete;
};

} // namespace qm
