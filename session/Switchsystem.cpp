/*
 * Offers the systems a user can switch to and carries a switch across the logout between them.
 * StartSystemSwitch stores the target in SwitchRequest, marks the switch as requested and logs
 * out; SwitchSystemLogin later takes the target from there, finds its host and connects. A chosen
 * row is found again by user ID and composed name, so rows must be built the same way for display
 * and for the search.
 */
#include "session/Switchsystem.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Servernav.h"
#include "session/Switchguard.h"

// The IDs are cleared when the login starts; the display name stays and tells SwitchRowOf which
// row is in use.
TSwitchRequest SwitchRequest;

namespace {

int32_t SwitchLanguage()
{
    // Names exist for languages 0 to 2; any other value, such as 5, uses 0.
    const int32_t language = CurrentLanguage();
    return language >= 0 && language < 3 ? language : 0;
}

// The cloud profile's name of a system in the current language.
std::string SwitchProfileName(const char* systemId)
{
    // The fixed-size fields are compared and copied with a length limit, so they need no
    // terminating zero.
    for (const TSysConInfo& info : CloudState.sysConInfo)
        if (std::strncmp(info.systemId, systemId, sizeof(info.systemId)) == 0)
            return std::string(info.names[SwitchLanguage()],
                               strnlen(info.names[SwitchLanguage()], sizeof(info.names[0])));
    // "###" means the cloud sent profiles but none for this system; the other text means it sent
    // none, and StartSystemSwitch tests for it.
    return SwitchProfilesFromCloud() ? "###" : GetLangText(txt::LoadProfile);
}

TSwitchSystemRow SwitchRowOf(const TCasSystem& system)
{
    TSwitchSystemRow row;
    const std::string languageName = system.name[SwitchLanguage()];
    row.profileName = SwitchProfileName(system.systemId);
    row.rowName = row.profileName + languageName;
    row.name = (row.profileName == GetLangText(txt::LoadProfile) ? std::string("???") : row.profileName) +
               languageName;
    row.userId = system.userId;
    const std::string& kept = SwitchRequest.displayName;
    // System and user must match. Once a row was chosen by a switch, its name must match too,
    // which separates entries sharing both IDs.
    row.inUse = std::strcmp(system.systemId, LoginSystemId) == 0 &&
                std::strncmp(system.userId, LoginSession.userId, 16) == 0 &&
                (kept.empty() || kept == row.rowName);
    return row;
}

} // namespace

bool SwitchProfilesFromCloud()
{
    return !CloudState.sysConInfo.empty();
}

std::vector<TSwitchSystemRow> SwitchSystemRows()
{
    std::vector<TSwitchSystemRow> rows;
    for (const TCasSystem& system : CasSystems.systems)
        rows.push_back(SwitchRowOf(system));
    return rows;
}

bool StartSystemSwitch(const TSwitchSystemRow& row)
{
    if (row.inUse)
        return false;
    const std::string caption = GetLangText(txt::SwitchSystem);
    for (const TCasSystem& system : CasSystems.systems) {
        const TSwitchSystemRow entry = SwitchRowOf(system);
        // Without profiles no host can be found, so the whole switch stops here.
        if (entry.profileName == GetLangText(txt::LoadProfile)) {
            QueuePopupMsg(GetLangText(txt::NoSystemProfile), caption.c_str());
            return false;
        }
        if (entry.userId != row.userId || entry.rowName != row.rowName)
            continue;
        SwitchRequest.systemId = std::string(system.systemId).substr(0, 100);
        SwitchRequest.displayName = row.rowName.substr(0, 100);
        SwitchRequest.userId = row.userId.substr(0, 16);
        // Looked up by the display name, which must therefore be set first.
        SwitchRequest.host = SwitchProfileHosts->HostOfName(SwitchRequest.displayName).substr(0, 100);
        CloudState.serverName.clear();
    }
    if (SwitchRequest.systemId.empty() || SwitchRequest.userId.empty()) {
        WriteLog("Switch System: SysName or SysUserId = Null!");
        QueuePopupMsg("Switch System: SysName or SysUserId = Null!", caption.c_str());
        return false;
    }
    // Asked before the state changes, so a refusal leaves the session running.
    if (!SessionEndGuard->SessionMayEnd())
        return false;
    // Set before the logout, which thus runs with the switch already marked.
    SwitchSystemState = SwitchState::Requested;
    SwitchSystemLogout->Logout();
    DebugPrint("Switch System.");
    SwitchMenuRights->Reapply();
    return true;
}

void SetSwitchSystemHost(const char* host, const char* userId)
{
    if (!TradeHosts.list)
        return;
    TServerHost entry;
    ParseLoginHost(host, entry);
    // The list now holds one host, so both indexes must go to 0 to stay within it.
    TradeHosts.list->assign(1, entry);
    LoginSettings.traderHost[0] = std::string(host ? host : "").substr(0, 255);
    TradeHosts.hostIndex = TradeHosts.roundStart = 0;
    std::snprintf(LoginSession.userId, sizeof(LoginSession.userId), "%.16s", userId ? userId : "");
    SaveAutoRelogin();
}

void SwitchSystemLogin()
{
    if (SwitchRequest.systemId.empty() || SwitchRequest.userId.empty()) {
        WriteLog("Switch System Login: SysName or SysUserId = Null!");
        return;
    }
    if (CloudState.sysConInfo.empty()) {
        WriteLog("Switch System Login: Switch System Profile Null!");
        return;
    }
    const TSysConInfo* entry = nullptr;
    // Keeps the first matching entry.
    for (const TSysConInfo& info : CloudState.sysConInfo)
        if (!entry && SwitchRequest.systemId == std::string(info.systemId, strnlen(info.systemId, 16)))
            entry = &info;
    if (!entry) {
        WriteLog("Switch System Login: SystemInfo No SystemId:%s", SwitchRequest.systemId.c_str());
        return;
    }
    const std::string userId = SwitchRequest.userId;
    // The host found at the start of the switch goes first, then the profile's first host.
    const std::string host = !SwitchRequest.host.empty() ? SwitchRequest.host : std::string(entry->hosts[0]);
    // Copied above, then cleared, so a second call stops at the first test and one request gives
    // one login.
    SwitchRequest.userId.clear();
    SwitchRequest.systemId.clear();
    SwitchSystemState = SwitchState::LoggingIn;
    SetNavigationTradeHosts(host.c_str(), "", "");
    SetSwitchSystemHost(host.c_str(), userId.c_str());
    // Comes last, as host and user must be in place before connecting.
    Connect2();
}
