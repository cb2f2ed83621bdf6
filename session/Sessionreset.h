// One reset of the session and of what lies below it, for tests: each test
// starts from the state of a program start instead of undoing by hand what
// the test before it changed.
#pragma once

namespace qm::testing {

// Options and their hooks, user rights, the login and link states, the
// session values and login settings, the hooks of the login and of the link
// set, the login dialog's sink, the current account and the log's user tag.
void ResetSession();

} // namespace qm::testing
