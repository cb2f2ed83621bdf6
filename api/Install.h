// Puts the Trader API module into its main-loop slots and connects its order
// port to the login results, the trade link's order replies and updates and
// the done trades; called once by the program at start.
#pragma once

namespace qm {
class Installation;
}

void InstallApi(qm::Installation& program);
