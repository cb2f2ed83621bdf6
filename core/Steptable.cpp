/*
 * Keeps named steps and works out their running order from what each declares about the others.
 * Add and Remove keep a list of registrations per name and mark the order stale when a step comes
 * or goes; Ordered then derives it anew on its next call and otherwise returns the stored one.
 * Derive serves both Ordered and the stricter Check, and throws std::logic_error when the
 * declarations contradict each other. The order holds plain pointers to the table's steps, so one
 * from an earlier call must not be used after its step is removed.
 */
#include "core/Steptable.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace qm {

TStepTable::TStepTable(std::string title) : title_(std::move(title)) {}

std::string TStepTable::Quoted(std::string_view name) const
{
    return "\"" + std::string(name) + "\" of the " + title_;
}

TStepTable::Token TStepTable::Add(std::string name, TStepPlace place, std::function<void()> run)
{
    const Token token = ++lastToken_;
    for (const auto& step : steps_) {
        if (step->name != name)
            continue;
        // Thrown before anything is stored, so the earlier registration stays as it was.
        if (step->place != place)
            throw std::logic_error("Two steps are named " + Quoted(name));
        // The newest registration is the one that runs. It is copied here because the next line
        // moves it away; the order stays valid, since the place is the same.
        step->run = run;
        step->registered.emplace_back(token, std::move(run));
        return token;
    }
    auto entry = std::make_unique<TEntry>();
    entry->name = std::move(name);
    entry->place = std::move(place);
    entry->run = run;
    entry->registered.emplace_back(token, std::move(run));
    steps_.push_back(std::move(entry));
    dirty_ = true;
    return token;
}

// A step stays until its last registration is removed, and meanwhile the newest one left runs:
// after adds A and B under one name, removing B brings A back, while removing A leaves B running.
// An unknown token changes nothing.
void TStepTable::Remove(Token token)
{
    for (auto step = steps_.begin(); step != steps_.end(); ++step) {
        auto& registered = (*step)->registered;
        const auto found = std::find_if(registered.begin(), registered.end(),
                                        [token](const auto& entry) { return entry.first == token; });
        if (found == registered.end())
            continue;
        registered.erase(found);
        if (registered.empty()) {
            steps_.erase(step);
            dirty_ = true;
        } else {
            (*step)->run = registered.back().second;
        }
        return;
    }
}

const std::vector<const TStep*>& TStepTable::Ordered() const
{
    if (dirty_) {
        // If Derive throws, dirty_ stays set, so the next call derives again and does not return a
        // stale order.
        ordered_ = Derive(false);
        dirty_ = false;
    }
    return ordered_;
}

std::vector<std::string> TStepTable::Names() const
{
    std::vector<std::string> names;
    for (const TStep* step : Ordered())
        names.push_back(step->name);
    return names;
}

const TStep* TStepTable::Find(std::string_view name) const
{
    for (const auto& step : steps_)
        if (step->name == name)
            return step.get();
    return nullptr;
}

size_t TStepTable::Registrations(std::string_view name) const
{
    for (const auto& step : steps_)
        if (step->name == name)
            return step->registered.size();
    return 0;
}

void TStepTable::Check() const
{
    (void)Derive(true);
}

void TStepTable::Replace(std::string_view name, std::function<void()> run)
{
    for (const auto& step : steps_) {
        if (step->name == name) {
            step->run = run;
            // The newest registration is changed too, or removing an older one would bring the
            // replaced function back from it.
            step->registered.back().second = std::move(run);
            return;
        }
    }
    throw std::logic_error("No step is named " + Quoted(name));
}

void TStepTable::Clear()
{
    // lastToken_ is left alone, so a token from before the clearing does not match a step added
    // later.
    steps_.clear();
    ordered_.clear();
    dirty_ = true;
}

// The steps of one circle among those still waiting after the walk: going
// back from any of them through waiting steps must come round.
std::string TStepTable::Circle(const std::vector<std::vector<size_t>>& previous,
                               const std::vector<size_t>& waitingOn) const
{
    // Derive calls this only when its walk stopped short, so some step is waiting; each waiting
    // step has a waiting one before it, so the search in the loop finds one.
    size_t at =
        std::find_if(waitingOn.begin(), waitingOn.end(), [](size_t n) { return n > 0; }) - waitingOn.begin();
    std::vector<size_t> path;
    while (std::find(path.begin(), path.end(), at) == path.end()) {
        path.push_back(at);
        at = *std::find_if(previous[at].begin(), previous[at].end(),
                           [&](size_t p) { return waitingOn[p] > 0; });
    }
    std::string text = "\"" + steps_[at]->name + "\"";
    // Read backwards, the path is in running order; it ends at the step that came round and leaves
    // out those that only led to the circle. If a follows b and b follows a, the path is a, b and
    // the text reads "a" -> "b" -> "a".
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        text += " -> \"" + steps_[*step]->name + "\"";
        if (*step == at)
            break;
    }
    return text + " of the " + title_;
}

// Kahn's walk over the "runs before" edges, taking the ready step that was
// added first. Strict: every named step must exist and the walk must never
// have two ready steps, so that the declarations alone fix the order.
std::vector<const TStep*> TStepTable::Derive(bool strict) const
{
    const size_t count = steps_.size();
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < count; ++i)
            if (steps_[i]->name == name)
                return i;
        return count;
    };
    std::vector<std::vector<size_t>> next(count);
    std::vector<std::vector<size_t>> previous(count);
    std::vector<size_t> waitingOn(count, 0);
    auto runsBefore = [&](size_t before, size_t after) {
        next[before].push_back(after);
        previous[after].push_back(before);
        // Counts edges, not steps: if a precedes b and b also follows a, b waits on 2 but stands
        // twice in next[a], so the walk takes both off.
        ++waitingOn[after];
    };
    auto named = [&](const TStep& step, const std::string& other, const char* relation) {
        const size_t index = indexOf(other);
        if (index == count && strict)
            throw std::logic_error("Step " + Quoted(step.name) + " " + relation + " \"" + other +
                                   "\", which no folder adds");
        // When not strict, an unknown name comes back as count and the callers leave that edge
        // out.
        return index;
    };
    const TStep* first = nullptr;
    const TStep* last = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const TStep& step = *steps_[i];
        for (const std::string& other : step.place.follows)
            if (const size_t j = named(step, other, "follows"); j != count)
                runsBefore(j, i);
        for (const std::string& other : step.place.precedes)
            if (const size_t j = named(step, other, "precedes"); j != count)
                runsBefore(i, j);
        auto claim = [&](const TStep*& claimer, const char* which) {
            if (claimer)
                throw std::logic_error("The steps \"" + claimer->name + "\" and " + Quoted(step.name) +
                                       " both claim to run " + which);
            claimer = &step;
        };
        if (step.place.first) {
            claim(first, "first");
            for (size_t j = 0; j < count; ++j)
                if (j != i)
                    runsBefore(i, j);
        }
        // Every other step gets an edge to this one, so a step that declares it follows the last
        // one closes a circle, which is reported after the walk.
        if (step.place.last) {
            claim(last, "last");
            for (size_t j = 0; j < count; ++j)
                if (j != i)
                    runsBefore(j, i);
        }
    }

    // Sorted by index, which is the order of adding, so begin() is the ready step added earliest.
    std::set<size_t> ready;
    for (size_t i = 0; i < count; ++i)
        if (waitingOn[i] == 0)
            ready.insert(i);
    std::vector<const TStep*> order;
    while (!ready.empty()) {
        // With a and b free and c following both, two steps are ready at once: the plain walk
        // gives a, b, c, while the strict one throws because nothing sets a before b.
        if (strict && ready.size() > 1)
            throw std::logic_error("Nothing orders the steps \"" + steps_[*ready.begin()]->name + "\" and " +
                                   Quoted(steps_[*std::next(ready.begin())]->name) +
                                   ": one of them must name the other or a step between them");
        const size_t i = *ready.begin();
        ready.erase(ready.begin());
        order.push_back(steps_[i].get());
        for (size_t j : next[i])
            if (--waitingOn[j] == 0)
                ready.insert(j);
    }
    // Steps in a circle or behind one never come down to 0, so they are missing from the order.
    if (order.size() < count)
        throw std::logic_error("The declarations of " + Circle(previous, waitingOn) + " form a circle");
    return order;
}

} // namespace qm
