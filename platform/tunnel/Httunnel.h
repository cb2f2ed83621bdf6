// The program's own HTTP CONNECT tunnel library. Each mapping listens on
// 127.0.0.1 at a port it chooses and carries every connection made there
// through the configured HTTP proxy (and, when one is set, through a tunnel
// server reached by a second CONNECT) to the mapping's remote host and port.
// It runs inside the program's poll and has no thread of its own; a
// connection whose tunnel cannot be built is reset, so the link that made it
// sees an error instead of waiting.
//
// Options (set-option ids of the binding): 0x20002 the proxy host and port;
// 0x20001 the proxy user name, password and user agent; 0x20000 the tunnel
// server as "host:port" (the first non-empty entry; none: CONNECT goes
// straight to the remote host); 0x20003 an integer that is kept but changes
// nothing. The mapping's flag and integer option are kept likewise.
#pragma once

#include <cstdint>
#include <string>

#include "core/Httport.h"

namespace qm::tunnel {

// Seconds a connection may take to get its tunnel built.
constexpr int64_t kSetupSeconds = 30;

// The library's calls, for `HttportProvide`.
const THttportExports* Exports();

// Why the last connection could not be tunnelled ("" when none failed yet).
std::string LastError();

} // namespace qm::tunnel
