// Asks the main loop for a step as soon as it can run one. Socket data and
// user input wake the loop by themselves; a module that queues work for the
// loop from anywhere else (a request put in the queue by a timer, a program
// order arriving over DDE) wakes it here, so the work does not wait for the
// loop's next timer check. The main window installs the waker; without one a
// wake does nothing. GUI thread only.
#pragma once

#include <functional>

namespace qm {

void WakeMainLoop();
// Returns the waker it replaced; an empty one turns wakes off.
std::function<void()> SetMainLoopWaker(std::function<void()> waker);

} // namespace qm
