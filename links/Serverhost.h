// Server addresses of the login: one `TServerHost` per host, one list per
// link kind, and the text form of a host ("name", "name:port") that the login
// dialog, the login profiles and the host-list JSON hand in.
#pragma once

#include <cstdint>
#include <vector>

struct TServerHost {
    // Host name or dotted address, NUL-terminated, at most 255 characters.
    // For the price-side, margin-check and trade-blotter links an empty host
    // stands for the trade server's host.
    char host[256];
    // TCP port. For those links 0 stands for the link's default port.
    uint16_t port;
};
static_assert(sizeof(TServerHost) == 258);

// Host lists keep their entries in insertion order; duplicates are allowed.
using TServerHostList = std::vector<TServerHost>;

// Builds an entry from a host text: the text up to the first colon (at most
// 255 characters; empty becomes "localhost") and the port after it. A text
// without a port, or with a port that is not a number in 1-65535, takes
// `defaultPort` (see LoginDefaultPort).
void ParseServerHost(const char* text, TServerHost& entry, uint16_t defaultPort);

// A zero-filled entry with the given host (cut to 255 characters) and port.
TServerHost MakeServerHost(const char* host, uint16_t port);
