// A sample unit for the tests of the program's structure: a folder of its
// own that joins the program only through its install function, as every
// new unit does. What it runs records its name in one trace, so that a test
// sees where the program runs it.
#pragma once

#include <string>
#include <vector>

namespace qm::sample {

std::vector<std::string>& Trace();

void SampleInit();
void SamplePoll();
void SampleFree();
// Clears the unit's change flags after every window polled.
void SampleClearFlags();

} // namespace qm::sample
