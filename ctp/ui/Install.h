// Registers the futures login box, its settlement window and the proxy and
// broker window, answers the session's login steps and status texts, Tools >
// CTP > CTP Login and the desktop's reopening of the login box.
#pragma once

namespace qm {
class Installation;
}

void InstallCtpUi(qm::Installation& program);
