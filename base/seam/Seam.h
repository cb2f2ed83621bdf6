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
    void* Current() const
    {
        void* consumer = current_.load(std::memory_order_acquire);
        if (!consumer)
            ReachedDefault();
        return consumer;
    }

  private:
    friend class SeamToken;
    friend class SeamsWired;
    void Remove(uint64_t id);
    void ReachedDefault() const;

    const char* name_;
    SeamNeed need_;
    std::atomic<void*> current_{nullptr};
    std::vector<std::pair<uint64_t, void*>> consumers_;
    mutable std::atomic<bool> defaultReported_{false};
};

template <typename Interface> class Seam : public SeamBase {
  public:
    explicit Seam(const char* name, SeamNeed need = SeamNeed::Program) : SeamBase(name, need) {}

    // The installed consumer, or the interface's defaults.
    Interface* operator->() const { return &Get(); }
    Interface& operator*() const { return Get(); }

    SeamToken Install(Interface& consumer) { return InstallConsumer(&consumer); }

  private:
    Interface& Get() const
    {
        void* consumer = Current();
        return consumer ? *static_cast<Interface*>(consumer) : defaults_;
    }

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
