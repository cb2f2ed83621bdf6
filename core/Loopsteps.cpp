/*
 * Keeps five step tables in one function-local static and lets installers fill them. Each Add
 * function goes through AddStep, which enters the step in its table and registers its removal with
 * the installation, so a table holds a step only while the program that added it is installed.
 * CheckLoopSteps belongs after the last installer, and the main loop then reads the tables through
 * Table.
 */
#include "core/Loopsteps.h"

#include <array>
#include <utility>

namespace qm::loop {

namespace {

std::array<TStepTable, 5>& Tables()
{
    // The order must match TLoopTable, whose values are the indexes used by Writable.
    static std::array<TStepTable, 5> tables{TStepTable("start-up list"), TStepTable("main poll step"),
                                            TStepTable("request step"), TStepTable("shut-down list"),
                                            TStepTable("keep-alive step")};
    return tables;
}

TStepTable& Writable(TLoopTable table)
{
    return Tables()[static_cast<size_t>(table)];
}

void AddStep(Installation& program, TLoopTable table, std::string name, TStepPlace place,
             std::function<void()> step)
{
    const TStepTable::Token token = Writable(table).Add(std::move(name), std::move(place), std::move(step));
    // Removal goes by the token that Add returned.
    program.OnUninstall([table, token] { Writable(table).Remove(token); });
}

} // namespace

void AddInitStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step)
{
    AddStep(program, TLoopTable::Init, std::move(name), std::move(place), std::move(step));
}

void AddPollStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step)
{
    AddStep(program, TLoopTable::Poll, std::move(name), std::move(place), std::move(step));
}

void AddRequestPollStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step)
{
    AddStep(program, TLoopTable::RequestPoll, std::move(name), std::move(place), std::move(step));
}

void AddFreeStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step)
{
    AddStep(program, TLoopTable::Free, std::move(name), std::move(place), std::move(step));
}

void AddKeepAliveStep(Installation& program, std::string name, TStepPlace place, std::function<void()> step)
{
    AddStep(program, TLoopTable::KeepAlive, std::move(name), std::move(place), std::move(step));
}

std::function<void()> OutermostOnly(Installation& program, std::function<void()> step)
{
    // The flag lives in the installation, so copies of the returned function share it; none of
    // them may be called once `program` is gone.
    bool& running = program.Make<bool>(false);
    return [&running, step = std::move(step)] {
        if (running)
            return;
        running = true;
        // The destructor clears the flag on a normal return and on an exception alike; a plain
        // assignment after step() would be missed by a throw and block the step for good.
        struct Done {
            bool& running;
            ~Done() { running = false; }
        } done{running};
        step();
    };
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
