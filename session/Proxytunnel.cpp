/*
 * Drives the tunnelling library for the server links. StartTunnel must succeed before links get
 * mappings; a link then connects to its mapping's local port, and its close removes the mapping.
 * The started flag and the handle table are the state shared by these steps.
 */
#include "session/Proxytunnel.h"

#include "core/Httport.h"
#include "session/Loginsettings.h"

int32_t TunnelMappingHandles[kTunnelLinkCount] = {};

namespace {

bool tunnelStarted = false;

} // namespace

bool TunnelStarted()
{
    return tunnelStarted;
}

bool ProxyTunnelInUse()
{
    return HttportLoaded() && LoginSettings.useProxyTunnel;
}

int32_t StartTunnel()
{
    const TLoginSettings& s = LoginSettings;
    // Each step runs only while the result is still 0, so the first error is returned and the
    // library is never started half configured.
    int32_t result = HttportSetOptionInt(0);
    if (result == 0)
        result = HttportSetOptionTextInt(s.proxyHost.c_str(), s.proxyPort);
    if (result == 0)
        result =
            HttportSetOptionTexts(s.proxyUserName.c_str(), s.proxyPassword.c_str(), s.proxyUserAgent.c_str());
    if (result == 0)
        result = HttportSetProxy(s.tunnelHost.c_str(), s.tunnelPort);
    if (result == 0)
        result = HttportStart();
    if (result == 0)
        tunnelStarted = true;
    return result;
}

void StopTunnel()
{
    tunnelStarted = false;
    HttportStop();
}

int32_t CreateLinkMapping(int32_t* handle, const char* host, uint16_t port)
{
    int32_t id = 0;
    int32_t result = HttportCreateMapping(&id, port, host, port, LoginSettings.proxyBypassMode, 1);
    // On failure the caller's handle keeps its old value.
    if (result == 0)
        *handle = id;
    return result;
}

int32_t DestroyLinkMapping(int32_t handle)
{
    return HttportDestroyMapping(handle);
}

uint16_t LinkMappingPort(int32_t handle)
{
    int32_t port = HttportGetListeningPort(handle);
    return port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

void TunnelLinkClosed(TTunnelLink link)
{
    if (!ProxyTunnelInUse())
        return;
    int32_t& handle = TunnelMappingHandles[link];
    if (handle != 0)
        DestroyLinkMapping(handle);
    // Cleared whatever the destroy call returned, so a repeated close does not destroy the same
    // mapping twice.
    handle = 0;
    if (link == kTunnelTradeLink)
        StopTunnel();
}

void FreeProxyTunnel()
{
    if (!HttportLoaded())
        return;
    if (tunnelStarted)
        StopTunnel();
    HttportUnload();
}
