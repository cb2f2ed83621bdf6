// A table of named steps whose calling order is derived from what each step
// declares about its place: the steps it follows, the steps that must follow
// it, or that it runs first or last. The folders that own the steps add them
// from their install functions; no central list names them. The main loop's
// four tables (core/Loopsteps.h) and the data-change poll's parts are such
// tables.
//
// The program checks every table once all folders are installed (Check): a
// declaration that names a step no folder added, a circle of declarations,
// or two steps that no declaration puts in order stop the start. A test that
// installs only part of the program runs its tables without that check:
// declarations about steps that are not there are passed over, and steps
// left unordered keep the order they were added in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// Where a step runs among the others of its table.
struct TStepPlace {
    std::vector<std::string> follows{};  // steps that run before this one
    std::vector<std::string> precedes{}; // steps that run after this one
    bool first = false;                  // before every other step
    bool last = false;                   // after every other step

    bool operator==(const TStepPlace&) const = default;
};

struct TStep {
    std::string name; // as the log and the tests name it
    TStepPlace place;
    std::function<void()> run;
};

class TStepTable {
  public:
    // Names one registration of a step, for its removal.
    using Token = uint64_t;

    // `title` names the table in the error texts ("start-up list").
    explicit TStepTable(std::string title);

    // Adds a step. Adding a step of the same name and place again (an
    // install function run twice) runs the newest function in its place; a
    // second step of the same name with another place throws
    // std::logic_error.
    [[nodiscard]] Token Add(std::string name, TStepPlace place, std::function<void()> run);
    // Takes back one registration: the step runs the newest function still
    // registered, and goes when none is. A token of a cleared table is
    // passed over.
    void Remove(Token token);

    // The steps in calling order. Throws std::logic_error when the
    // declarations form a circle or two steps claim first (or last). The
    // pointers stay valid until the table is cleared or the step removed.
    const std::vector<const TStep*>& Ordered() const;
    std::vector<std::string> Names() const;
    // Null when no step has the name.
    const TStep* Find(std::string_view name) const;
    // How many registrations the step has (0 when it is not in the table).
    size_t Registrations(std::string_view name) const;

    // Throws std::logic_error, naming the step, when a declaration names a
    // step that is not in the table, or the declarations leave two steps
    // without an order between them; and as Ordered does.
    void Check() const;

    // Replaces the newest function of a step, keeping its place; throws
    // when no step has the name. For tests that watch one step.
    void Replace(std::string_view name, std::function<void()> run);
    void Clear();

  private:
    std::vector<const TStep*> Derive(bool strict) const;
    std::string Circle(const std::vector<std::vector<size_t>>& previous,
                       const std::vector<size_t>& waitingOn) const;
    std::string Quoted(std::string_view name) const;

    // A step with the functions registered for it, the newest last.
    struct TEntry : TStep {
        std::vector<std::pair<Token, std::function<void()>>> registered;
    };

    std::string title_;
    std::vector<std::unique_ptr<TEntry>> steps_; // in the order they were added
    Token lastToken_ = 0;
    mutable std::vector<const TStep*> ordered_;
    mutable bool dirty_ = true;
};

} // namespace qm
