// Registers the Trader API window and starts the API at the main window's
// first show when Auto Start is on.
#pragma once

namespace qm {
class Installation;
}

void InstallApiUi(qm::Installation& program);
