// The step tables of the data-change poll (shell/Datachg.h runs the poll):
// part 1, the modules that push data out before the windows repaint, and
// part 3, after the walk over the windows, the shared windows reached
// through their own references, the module polls that follow them and the
// clearing of the change flags. Each folder adds its own steps from its
// install function, naming their places (core/Steptable.h); the tables sit
// in core so that a folder below the shell adds the steps of its own data.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/seam/Installation.h"
#include "core/Steptable.h"

// The step stays until `program` goes.
void AddDataChgModuleStep(qm::Installation& program, std::string name, qm::TStepPlace place,
                          std::function<void()> step);
void AddDataChgSharedStep(qm::Installation& program, std::string name, qm::TStepPlace place,
                          std::function<void()> step);

const qm::TStepTable& DataChgModuleSteps();
const qm::TStepTable& DataChgSharedSteps();
// Throws std::logic_error as TStepTable::Check does, for both tables.
void CheckDataChgSteps();

namespace qm::testing {
// Empties both tables.
void ClearDataChgTables();
// Swaps the function of an installed step of part 3 for the test's own.
void ReplaceDataChgSharedStep(std::string_view name, std::function<void()> step);
} // namespace qm::testing
