// Tests drive sockets from their own loop; this is that loop, bounded in
// real time so that a fault shows as a failed expectation, not a hang.
#pragma once

#include <functional>

namespace qm::testsupport {

// Runs `step` until `done` holds, for at most `seconds` of real time (the
// program clock of a test is fake and does not move by itself). Whether
// `done` held. The bound only ends a test that has failed, so it is
// generous: a busy machine running the sanitizer build takes seconds over a
// TLS handshake.
bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step, int seconds = 30);

} // namespace qm::testsupport
