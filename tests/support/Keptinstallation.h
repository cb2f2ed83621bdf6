// The installation a fuzz target or a benchmark keeps for its whole run, as
// the program keeps its own. It is never destroyed: the signals its folders
// connect to live in function statics made after it, which the run's end
// destroys first, so undoing those connections then would reach freed
// signals.
#pragma once

#include "base/seam/Installation.h"

namespace qm::testsupport {

inline Installation& KeptInstallation()
{
    static Installation& program = *new Installation;
    return program;
}

} // namespace qm::testsupport
