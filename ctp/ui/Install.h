// Registers the futures login box, its settlement window, the proxy and
// broker window, the account window and its close-position ticket, answers
// the session's login steps and status texts, opens the account window when
// a login completes, Tools > CTP > CTP Login and the desktop's reopening of
// the login box, and the spread windows: Spreader Info (also shown when
// spread orders block a close), Spreader Product, the pair edit box and
// Trade Time Setting.
#pragma once

namespace qm {
class Installation;
}

void InstallCtpUi(qm::Installation& program);
