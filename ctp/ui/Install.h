// Registers the futures login box, its settlement window, the proxy and
// broker window, the account window and its close-position ticket, answers
// the session's login steps and status texts, opens the account window when
// a login completes, Tools > CTP > CTP Login and the desktop's reopening of
// the login box.
#pragma once

namespace qm {
class Installation;
}

void InstallCtpUi(qm::Installation& program);
