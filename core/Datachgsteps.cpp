/*
 * Holds two step tables for the whole process and hands them out through free functions. Adding a
 * step goes through AddStep, which also ties its removal to the installation it came with; readers
 * get the tables by const reference. The testing functions change the same tables, so a test's
 * edits are seen by later readers.
 */
#include "core/Datachgsteps.h"

#include <utility>

namespace {

struct DataChgTables {
    qm::TStepTable modules{"data-change modules"};
    qm::TStepTable shared{"data-change shared windows and clears"};
};

DataChgTables& Tables()
{
    static DataChgTables tables;
    return tables;
}

// The tables live as long as the program, past any installation.
void AddStep(qm::Installation& program, qm::TStepTable& table, std::string name, qm::TStepPlace place,
             std::function<void()> step)
{
    const qm::TStepTable::Token token = table.Add(std::move(name), std::move(place), std::move(step));
    // Removal goes by token, not by name, so the undo refers to the entry this call added.
    program.OnUninstall([&table, token] { table.Remove(token); });
}

} // namespace

void AddDataChgModuleStep(qm::Installation& program, std::string name, qm::TStepPlace place,
                          std::function<void()> step)
{
    AddStep(program, Tables().modules, std::move(name), std::move(place), std::move(step));
}

void AddDataChgSharedStep(qm::Installation& program, std::string name, qm::TStepPlace place,
                          std::function<void()> step)
{
    AddStep(program, Tables().shared, std::move(name), std::move(place), std::move(step));
}

const qm::TStepTable& DataChgModuleSteps()
{
    return Tables().modules;
}

const qm::TStepTable& DataChgSharedSteps()
{
    return Tables().shared;
}

void CheckDataChgSteps()
{
    // A throw here leaves the shared table unchecked.
    Tables().modules.Check();
    Tables().shared.Check();
}

namespace qm::testing {

void ClearDataChgTables()
{
    Tables().modules.Clear();
    Tables().shared.Clear();
}

void ReplaceDataChgSharedStep(std::string_view name, std::function<void()> step)
{
    Tables().shared.Replace(name, std::move(step));
}

} // namespace qm::testing
