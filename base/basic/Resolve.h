// Binds every name of a parsed program: variables to their slots (declared,
// or assigned to without Option Explicit), constants to their values, and
// calls to procedures, registered functions or built-ins with the number of
// arguments checked. Throws ScriptFault at the first name it cannot bind.
#pragma once

#include "base/basic/Interp.h"

namespace qm::basic {

void Resolve(Program& program, const std::vector<HostFunction>& hosts, const Limits& limits);

} // namespace qm::basic
