// Switching to another of the user's trading systems from the "Switch
// System" window: its rows from the trade server's system list and the
// cloud system profiles, the start of a switch from a row, and the switch
// login that the main window's login tick runs once the user is logged out.
// The target's trade host comes from the login profile file or the cloud
// profile; the connect goes through the trade link's verified TLS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/seam/Seam.h"

// The switch the window leaves for the login.
struct TSwitchRequest {
    std::string systemId;    // 100 characters
    std::string displayName; // 100; kept after the switch
    std::string host;        // 255
    std::string userId;      // 16
};
extern TSwitchRequest SwitchRequest;

// How a started switch ends the session it leaves: the trade link's logout,
// installed by the session folder.
class TSwitchSystemLogout {
  public:
    virtual ~TSwitchSystemLogout() = default;
    virtual void Logout() {}
};
inline qm::Seam<TSwitchSystemLogout> SwitchSystemLogout{"SwitchSystemLogout"};

// The login profiles, installed by the login windows. None installed: no
// host, and the cloud profile's host is used.
class TSwitchProfileHosts {
  public:
    virtual ~TSwitchProfileHosts() = default;
    // The "Host" of the first login-profile section named `name` in any language.
    virtual std::string HostOfName(const std::string& /*name*/) { return {}; }
};
inline qm::Seam<TSwitchProfileHosts> SwitchProfileHosts{"SwitchProfileHosts"};

struct TSwitchSystemRow {
    std::string name;        // column 0
    std::string userId;      // column 1
    bool inUse = false;      // column 2: "In Use", else "Switch"
    std::string profileName; // the cloud profile's name, or "Load Profile"
    std::string rowName;     // profile name followed by the language name
};

// One row per system of the list, in list order, in the current language.
std::vector<TSwitchSystemRow> SwitchSystemRows();
// Whether the system profiles came from the cloud (the caption gets " #").
bool SwitchProfilesFromCloud();
// The double click on a row: starts the switch. False when nothing started
// (the row in use, no profile, or a missing system id or user id, which pop up).
bool StartSystemSwitch(const TSwitchSystemRow& row);
// The login tick at switch state 3: connects to the target system.
void SwitchSystemLogin();
// The trade link's host list becomes the one host, and the user id the given one.
void SetSwitchSystemHost(const char* host, const char* userId);
