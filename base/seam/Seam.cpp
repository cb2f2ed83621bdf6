/*
 * Keeps the process-wide list of seams and carries out installation, removal and the reporting of
 * defaults that answered. A token names a seam and an id; releasing it takes that entry off the
 * seam's stack, makes the newest remaining consumer current, and then waits for calls that may
 * still hold the old one. The registry's mutex guards the seam list, the ids and the report list,
 * while the consumer stack is changed without it and so relies on one thread doing the changes.
 */
#include "base/seam/Seam.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace qm {

namespace {

// The list of seams lives as long as the last seam: it is made by the first
// seam's constructor, so it is destroyed after every seam.
struct SeamRegistry {
    std::mutex mutex;
    std::vector<const SeamBase*> seams;
    // Read without the lock by every call that reaches a default.
    std::atomic<int> wired{0};
    std::vector<std::string> defaultsReached;
    uint64_t lastId = 0;
};

SeamRegistry& Registry()
{
    static SeamRegistry registry;
    return registry;
}

} // namespace

// The id copied from the source is harmless there, since Release looks only at the seam pointer,
// which is now null.
SeamToken::SeamToken(SeamToken&& other) noexcept : seam_(std::exchange(other.seam_, nullptr)), id_(other.id_)
{
}

SeamToken& SeamToken::operator=(SeamToken&& other) noexcept
{
    // Without this test a self-move would release the consumer the token is meant to keep.
    if (this != &other) {
        Release();
        seam_ = std::exchange(other.seam_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

void SeamToken::Release()
{
    // The pointer is cleared before the removal starts, so a second Release does nothing, even one
    // made while Remove is waiting.
    if (SeamBase* seam = std::exchange(seam_, nullptr))
        seam->Remove(id_);
}

SeamBase::SeamBase(const char* name, SeamNeed need) : name_(name), need_(need)
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.seams.push_back(this);
}

SeamBase::~SeamBase()
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.seams, this);
}

SeamToken SeamBase::InstallConsumer(void* consumer)
{
    uint64_t id;
    {
        SeamRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        // Ids start at 1 and are unique across all seams, not just within one.
        id = ++registry.lastId;
    }
    consumers_.emplace_back(id, consumer);
    current_.store(consumer, std::memory_order_release);
    return SeamToken(this, id);
}

void SeamBase::Remove(uint64_t id)
{
    std::erase_if(consumers_, [id](const auto& entry) { return entry.first == id; });
    // The newest remaining entry answers: with first and second installed, removing first stores
    // second again, and removing second then stores null.
    current_.store(consumers_.empty() ? nullptr : consumers_.back().second);
    // Even a consumer hidden under a later one may be held by a call that
    // began before the later one came.
    AwaitCallsInFlight();
}

void SeamBase::AwaitCallsInFlight()
{
    // The old epoch picks the count to drain: leaving epoch 5 waits on count 1, while calls that
    // begin in epoch 6 use count 0.
    const uint64_t left = epoch_.fetch_add(1);
    std::atomic<uint32_t>& count = callsInFlight_[left & 1];
    uint32_t own = 0;
    for (const detail::SeamCallFrame* call = detail::InnermostSeamCall(); call; call = call->outer)
        if (call->seam == this && (call->epoch & 1) == (left & 1))
            ++own;
    // The wait may return while other calls still run, so the count is read again until only this
    // thread's own calls remain.
    for (uint32_t inFlight = count.load(); inFlight > own; inFlight = count.load())
        count.wait(inFlight);
}

void SeamBase::ReachedDefault() const
{
    if (need_ != SeamNeed::Program || defaultReported_.load(std::memory_order_relaxed))
        return;
    SeamRegistry& registry = Registry();
    if (registry.wired.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard lock(registry.mutex);
    // Both conditions are tested again under the lock, because the wiring may have ended
    // meanwhile, and the exchange lets just one of several racing threads report.
    if (registry.wired == 0 || defaultReported_.exchange(true))
        return;
    registry.defaultsReached.emplace_back(name_);
#ifndef NDEBUG
    fprintf(stderr,
            "\n*** quelmont: seam %s was called but nothing is installed on it: its default answered.\n"
            "*** The program must install a consumer for it from a folder's install function.\n\n",
            name_);
#endif
}

std::vector<const SeamBase*> Seams()
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.seams;
}

const SeamBase* FindSeam(const std::string& name)
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    const auto found = std::find_if(registry.seams.begin(), registry.seams.end(),
                                    [&name](const SeamBase* seam) { return name == seam->Name(); });
    return found == registry.seams.end() ? nullptr : *found;
}

std::vector<std::string> SeamDefaultsReached()
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.defaultsReached;
}

SeamsWired::SeamsWired()
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Wirings may nest: only the step from 0 to 1 clears the earlier reports.
    if (registry.wired++ == 0) {
        // A fresh wiring reports again what an earlier one reported.
        registry.defaultsReached.clear();
        for (const SeamBase* seam : registry.seams)
            seam->defaultReported_ = false;
    }
}

SeamsWired::~SeamsWired()
{
    SeamRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    --registry.wired;
}

} // namespace qm
