// qm::Installation: what the program's install functions set up, undone
// when it goes.
//
// Each folder's install function installs its consumers on the seams below
// it and connects its listeners to their signals through the installation
// it is handed; the program (or a test) owns that installation. Destroying
// it removes everything in the reverse order, so a test that ran the
// program's install functions leaves nothing behind for the next one.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/seam/Seam.h"

namespace qm {

class Installation {
  public:
    Installation() = default;
    Installation(Installation&&) noexcept = default;
    Installation& operator=(Installation&& other) noexcept;
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
    ~Installation() { Clear(); }

    // Makes an object that lives as long as the installation (a consumer of
    // several seams, the state that consumers share).
    template <typename T, typename... Args> T& Make(Args&&... args)
    {
        auto owned = std::make_shared<T>(std::forward<Args>(args)...);
        T& object = *owned;
        Push(Step{std::move(owned), {}, {}});
        return object;
    }

    // Installs a consumer that lives elsewhere (a window, a store) and must
    // outlive the installation or be removed before it goes.
    template <typename Interface>
    void Install(Seam<Interface>& seam, std::type_identity_t<Interface>& consumer)
    {
        Push(Step{{}, seam.Install(consumer), {}});
    }

    // Makes a Consumer owned by the installation and installs it.
    template <typename Consumer, typename Interface, typename... Args>
    Consumer& Install(Seam<Interface>& seam, Args&&... args)
    {
        Consumer& consumer = Make<Consumer>(std::forward<Args>(args)...);
        Interface& installed = consumer;
        Push(Step{{}, seam.Install(installed), {}});
        return consumer;
    }

    // Connects a listener to a signal that lives as long as the program
    // (qm::Signal or anything with its Connect and Disconnect).
    template <typename Signal, typename Listener>
    void Connect(Signal& signal, Listener&& listener, int rank = 0)
    {
        const auto token = signal.Connect(std::forward<Listener>(listener), rank);
        OnUninstall([&signal, token] { signal.Disconnect(token); });
    }

    // Sets a hook that lives as long as the program (a member of a hooks
    // struct) until the installation goes, which gives it back the value it
    // had.
    template <typename Hook, typename Value> void Assign(Hook& hook, Value&& value)
    {
        Hook previous = std::exchange(hook, std::forward<Value>(value));
        OnUninstall([&hook, previous = std::move(previous)]() mutable { hook = std::move(previous); });
    }

    // Runs `undo` when the installation goes, after what came later.
    void OnUninstall(std::function<void()> undo) { Push(Step{{}, {}, std::move(undo)}); }

    // Every folder has installed: from now on a call that reaches the
    // default of a required seam is reported (see SeamsWired).
    void Complete();

    // Removes everything, newest first.
    void Clear();

  private:
    struct Step {
        std::shared_ptr<void> owned;
        SeamToken token;
        std::function<void()> undo;
    };
    void Push(Step step) { steps_.push_back(std::move(step)); }

    std::vector<Step> steps_;
    std::unique_ptr<SeamsWired> wired_;
};

} // namespace qm
