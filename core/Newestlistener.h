// A signal's listener that only the newest installation answers.
//
// An install function may run again while the program's installation stands
// (a test installing a folder beside it). For most listeners both then hear
// the signal; some must answer once, as the newest installation's: the
// handlers a trade link attaches, which would otherwise attach twice. Such a
// listener is named by a seam of its own: each installation installs its
// listener there and connects a forwarder that calls only while its listener
// is the seam's current one, so the newest answers, and the one before it
// answers again once it goes.
#pragma once

#include <utility>

#include "base/seam/Installation.h"
#include "base/seam/Seam.h"
#include "core/Signal.h"

namespace qm {

template <typename... Args> class NewestListener {
  public:
    virtual ~NewestListener() = default;
    virtual void Hear(Args... /*args*/) {}
};

// Connects `listener` to `signal` at `rank` as the newest of `seam`'s
// listeners, for as long as `program` stands.
template <typename... Args, typename Listener>
void ConnectNewest(Installation& program, Signal<void(Args...)>& signal, Seam<NewestListener<Args...>>& seam,
                   Listener listener, int rank = 0)
{
    class Held final : public NewestListener<Args...> {
      public:
        explicit Held(Listener heard) : heard_(std::move(heard)) {}
        void Hear(Args... args) override { heard_(args...); }

      private:
        Listener heard_;
    };
    Held& held = program.Install<Held>(seam, std::move(listener));
    NewestListener<Args...>& mine = held;
    program.Connect(
        signal,
        [&seam, &mine](Args... args) {
            if (seam.Answers(mine))
                mine.Hear(args...);
        },
        rank);
}

} // namespace qm
