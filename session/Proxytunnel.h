// The proxy tunnel of the server links: configures and starts the tunnelling
// library from the login settings before a trade connection, gives each link
// its own mapping (the link then connects to 127.0.0.1 at the mapping's
// port), and tears mappings and the tunnel down when links close.
#pragma once

#include <cstdint>

#include "links/Linktable.h"

// One mapping handle per link; 0 while the link has none.
extern int32_t TunnelMappingHandles[kTunnelLinkCount];

// Whether the start call succeeded since the last stop.
bool TunnelStarted();
// Links go through the tunnel when the library is loaded and UseProxyTunnel is on.
bool ProxyTunnelInUse();

// Sets the options from the login settings, then starts the library; 0, or
// the result of the first call that failed (-1 without the library).
int32_t StartTunnel();
void StopTunnel();
// 0 with the handle kept, or the library's error.
int32_t CreateLinkMapping(int32_t* handle, const char* host, uint16_t port);
int32_t DestroyLinkMapping(int32_t handle);
// The 127.0.0.1 port a link connects to for its mapping; 0 when unknown.
uint16_t LinkMappingPort(int32_t handle);

// A link reported closed while the tunnel is in use: its mapping goes, and
// after the trade link the tunnel stops.
void TunnelLinkClosed(TTunnelLink link);
// At the end of the login module: stop a started tunnel, unload the library.
void FreeProxyTunnel();
