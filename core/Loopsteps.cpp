#include "core/Loopsteps.h"

#include <array>
#include <utility>

namespace qm::loop {

namespace {

std::array<TStepTable, 5>& Tables()
{
    static std::array<TStepTable, 5> tables{TStepTable("start-up list"), TStepTable("main poll step"),
                                            TStepTable("request step"), TStepTable("shut-down list"),
                                            TStepTable("keep-alive step")};
    return tables;
}

TStepTable& Writable(TLoopTable table)
{
    return Tables()[static_cast<size_t>(table)];
}

} // namespace

void AddInitStep(std::string name, TStepPlace place, std::function<void()> step)
{
    Writable(TLoopTable::Init).Add(std::move(name), std::move(place), std::move(step));
}

void AddPollStep(std::string name, TStepPlace place, std::function<void()> step)
{
    Writable(TLoopTable::Poll).Add(std::move(name), std::move(place), std::move(step));
}

void AddRequestPollStep(std::string name, TStepPlace place, std::function<void()> step)
{
    Writable(TLoopTable::RequestPoll).Add(std::move(name), std::move(place), std::move(step));
}

void AddFreeStep(std::string name, TStepPlace place, std::function<void()> step)
{
    Writable(TLoopTable::Free).Add(std::move(name), std::move(place), std::move(step));
}

void AddKeepAliveStep(std::string name, TStepPlace place, std::function<void()> step)
{
    Writable(TLoopTable::KeepAlive).Add(std::move(name), std::move(place), std::move(step));
}

const TStepTable& Table(TLoopTable table)
{
    return Writable(table);
}

void CheckLoopSteps()
{
    for (const TStepTable& table : Tables())
        table.Check();
}

void testing::ClearLoopSteps()
{
    for (TStepTable& table : Tables())
        table.Clear();
}

void testing::ReplaceLoopStep(TLoopTable table, std::string_view name, std::function<void()> step)
{
    Writable(table).Replace(name, std::move(step));
}

} // namespace qm::loop
