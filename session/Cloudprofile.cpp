/*
 * Turns the cloud's JSON profile answers into login state, saved registry sections and the login
 * profile ini. New and init answers share one parser, which saves per-system links and, for a new
 * answer, publishes those of the system matching `LoginSystemId`. The system profile answer goes
 * through `AnalyzeProfile`, which fills `CloudState.sysConInfo` and then has `WriteServerHost`
 * carry those records into the login profile. `LoadOldProfile` restores page links saved by an
 * earlier system profile, while the default and fallback functions ask the trade server through
 * `CloudHooks`. Parsers and fallbacks meet in `CloudState`, so the fallbacks have to run after the
 * answer that raises their flags.
 */
#include "session/Cloudprofile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/ini/Inifile.h"
#include "base/registry/Regstore.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "session/Cloudstate.h"
#include "session/Jsonhelp.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Multiswitch.h"
#include "session/Pswcipher.h"

namespace {

using qm::CleanProfileValue;
using qm::JsonString;
using qm::JsonText;

// Writers and readers of a new or init profile both build the section name here, so
// `KeptPinningValue` finds what `AnalyzeProfileAnswer` stored under the same id.
std::string ProfileSection(const std::string& systemId)
{
    return "Profile\\" + qm::SafeSystemId(systemId);
}

// A tree apart from `Profile`, so erasing a system profile section in `AnalyzeProfile` leaves the
// saved service links alone.
std::string OldProfileSection(const std::string& systemId)
{
    return "OldProfile\\" + qm::SafeSystemId(systemId);
}

// An empty id never matches, even while `LoginSystemId` itself is still empty.
bool IsCurrentSystem(const std::string& systemId)
{
    return !systemId.empty() && systemId == LoginSystemId;
}

// Hooks are optional: calling an empty `std::function` would throw, so an unset one is skipped.
void Call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// An unset hook reads as "", which the callers treat the same as a trade server that names no
// link.
std::string HookText(const std::function<std::string()>& hook)
{
    return hook ? hook() : std::string();
}

// Publishes one link of the current system. The caller passes each handled id even when the answer
// lacks it, so an empty `url` has a meaning: it replaces the old link and, for 2025, 3001 and
// 3003, raises a missing flag that `RunProfileFallbacks` consumes. State is stored before a hook
// is called, so a receiver reading `CloudState` sees the new link.
void ApplyServiceLink(int id, const std::string& url, bool& publicDataMissing)
{
    switch (id) {
    case 2008:
        CloudState.link2008 = url;
        if (!url.empty())
            Call(CloudHooks.broadcastUserLogin);
        DebugPrint("Profile Ext 2008: %s", url.c_str());
        break;
    case 2025:
        CloudState.link2025 = url;
        if (!url.empty())
            Call(CloudHooks.broadcastTradeWebLink);
        CloudState.tradeWebMissing = url.empty();
        break;
    case 2028:
        CloudState.link2028 = url;
        break;
    case 2029:
        CloudState.link2029 = url;
        break;
    case 2030:
        CloudState.link2030 = url;
        Call(CloudHooks.refreshMainMenu);
        break;
    case 3001:
        CloudState.link3001 = url;
        // This flag belongs to the caller, not to `CloudState`; it has to be handed on to
        // `RunProfileFallbacks`.
        publicDataMissing = url.empty();
        CloudState.catalogueWanted = true;
        break;
    case 3003:
        CloudState.hasWebApiLink = !url.empty();
        CloudState.webApiMissing = url.empty();
        // `SetWebApiBase` would start its own fallback on an empty link; here that is left to
        // `RunProfileFallbacks` through `webApiMissing`.
        if (!url.empty())
            SetWebApiBase(url);
        break;
    case 3005:
        CloudState.link3005 = url;
        break;
    case 3006:
        CloudState.link3006 = url;
        break;
    default:
        break;
    }
}

// The service numbers of an init profile group's links, in slot order.
constexpr int kInitGroupLinkIds[14] = {2006, 2008, 2015, 2017, 2023, 2025, 2028,
                                       2029, 2030, 2037, 3001, 3003, 3005, 3006};

// Gives the position in `kInitGroupLinkIds`, for example 1 for 2008 and 13 for 3006, or -1 for an
// unlisted id. Callers that pass a fixed id use the result as an index unchecked, so those ids
// must stay in the table.
int LinkSlot(int id)
{
    const auto* found = std::find(std::begin(kInitGroupLinkIds), std::end(kInitGroupLinkIds), id);
    return found == std::end(kInitGroupLinkIds) ? -1
                                                : static_cast<int>(found - std::begin(kInitGroupLinkIds));
}

// The pinning value 2037 is kept sealed at rest; "" when it cannot be.
std::string SealedValue(const std::string& plain)
{
    char sealed[4096];
    return SealPassword(plain.c_str(), sealed, sizeof sealed) > 0 ? std::string(sealed) : std::string();
}

// Shared part of the init- and new-profile answers.
int AnalyzeProfileAnswer(std::string_view answer, bool isNew, bool& publicDataMissing)
{
    qm::JsonPtr root = qm::ParseJson(answer);
    if (!root || !cJSON_IsObject(root.get())) {
        WriteLog("NewProfile Query Error: %d : %s", -1, "not JSON");
        return -1;
    }
    // A missing code defaults to -1 and so counts as an error. Both error returns come before the
    // first change of state, so a rejected answer leaves the earlier profile in place.
    const int64_t code = qm::JsonInteger(root.get(), "result_code", -1);
    if (code != 0) {
        WriteLog("NewProfile Query Error: %d : %s", static_cast<int>(code),
                 CleanProfileValue(JsonString(root.get(), "result_msg")).c_str());
        return -1;
    }
    const std::string clientIp = CleanProfileValue(JsonString(root.get(), "client_ip")).substr(0, 100);
    CloudState.externalIp = clientIp;
    // The registry may fail to open; each write below is guarded, and `CloudState` is filled
    // regardless.
    TRegIniPtr registry = OpenRootIni();
    if (registry)
        registry->WriteString("Login", "ExternalLocalIP", clientIp);
    // Cleared before the loop so that an answer without the current system leaves no upgrade data
    // from an earlier one; an init answer likewise starts its group list anew.
    if (isNew)
        CloudState.upgradeVersion.clear(), CloudState.upgradeAction.clear(), CloudState.upgradeLink.clear();
    else
        CloudState.initGroups.clear();
    const cJSON* entry = nullptr;
    // `cJSON_ArrayForEach` makes no pass over a null array, so an answer without "data" still ends
    // as a success with no entries.
    cJSON_ArrayForEach(entry, cJSON_GetObjectItem(root.get(), "data"))
    {
        const std::string systemId = CleanProfileValue(JsonString(entry, "systemId"));
        if (systemId.empty())
            continue;
        DebugPrint("NewProfile System Name: %s", systemId.c_str());
        const bool current = IsCurrentSystem(systemId);
        const std::string section = ProfileSection(systemId);
        // Only a new answer erases first, so links it no longer lists do not survive, nor does the
        // mark of `MarkDefaultProfile`. An init answer writes over the section and keeps other
        // keys.
        if (registry && isNew)
            registry->EraseSection(section);
        const std::string version = CleanProfileValue(JsonString(entry, "quelmontVersion")).substr(0, 500);
        const std::string action = CleanProfileValue(JsonString(entry, "quelmontLinkAction")).substr(0, 500);
        const std::string link = CleanProfileValue(JsonString(entry, "quelmontLinkUrl")).substr(0, 500);
        if (registry) {
            registry->WriteString(section, "UpdateVersion", version);
            registry->WriteString(section, "UpdateAction", action);
            registry->WriteString(section, "UpdateLink", link);
        }
        if (isNew && current) {
            CloudState.upgradeVersion = version;
            CloudState.upgradeAction = action;
            CloudState.upgradeLink = link;
        }
        TInitProGroup group{};
        qm::CopyText(group.systemId, sizeof group.systemId, systemId);
        std::string links[14];
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, cJSON_GetObjectItem(entry, "serviceLinks"))
        {
            if (!cJSON_GetObjectItem(item, "id"))
                continue;
            const int id = static_cast<int>(qm::JsonInteger(item, "id", 0));
            const std::string url = CleanProfileValue(JsonString(item, "url")).substr(0, 500);
            const int slot = LinkSlot(id);
            // An id outside the table has no slot in memory but is still saved to the registry
            // below.
            if (slot >= 0)
                links[slot] = url;
            // `links` holds the plain text, while the registry and the init group receive
            // `stored`, which for 2037 is the sealed form. Writing `url` there instead would put
            // the plain pinning value on disk.
            const std::string stored = id == 2037 ? SealedValue(url) : url;
            if (registry)
                registry->WriteString(section, std::to_string(id), stored);
            if (!isNew) {
                if (slot >= 0)
                    qm::CopyText(group.links[slot], sizeof group.links[slot], stored);
                if (id == 3001)
                    DebugPrint("Init Profile Ext 2008[%s]: %s", systemId.c_str(), url.c_str());
            }
        }
        const cJSON* rules = cJSON_GetObjectItem(entry, "accountMappingRules");
        // Rules are read by their member names, which only an object has; anything else becomes
        // null and the loop makes no pass.
        const cJSON* ruleObject = cJSON_IsObject(rules) ? rules : nullptr;
        const cJSON* rule = nullptr;
        cJSON_ArrayForEach(rule, ruleObject)
        {
            if (registry && rule->string)
                registry->WriteString(section + "\\accountMappingRules", qm::SafeSystemId(rule->string),
                                      CleanProfileValue(cJSON_IsString(rule) ? rule->valuestring : ""));
        }
        if (isNew) {
            // Called for each system of the answer, not just the current one. It declines systems
            // that have no section in the login profile, and that result is ignored because it is
            // no error here.
            WriteLoginHome(systemId, links[LinkSlot(2015)], links[LinkSlot(2006)], links[LinkSlot(2023)],
                           links[LinkSlot(2017)]);
            if (current) {
                // Walks a fixed list rather than the received items, so that a link absent from
                // the answer reaches `ApplyServiceLink` as "" and can raise its missing flag.
                for (int id : {2008, 2025, 2028, 2029, 2030, 3001, 3003, 3005, 3006})
                    ApplyServiceLink(id, links[LinkSlot(id)], publicDataMissing);
            }
        } else {
            // Init groups are only collected here; `WriteInitProfileGroups` can later write them
            // to the registry again.
            CloudState.initGroups.push_back(group);
        }
    }
    if (registry)
        (void)CloseIni(std::move(registry)); // a failed save is in the program log
    return 0;
}

// Also resets the manual server choice: index -1 with `UseManualServer` false. These writes are
// not checked, so a failure here does not reach the result of `WriteProfileServerHost`.
void WriteProfileNames(TIniFile& ini, const std::string& section, const TSysConInfo& record)
{
    ini.WriteString(section, "Name", record.names[0]);
    ini.WriteString(section, "TChineseName", record.names[1]);
    ini.WriteString(section, "SChineseName", record.names[2]);
    ini.WriteBool(section, "UseManualServer", false);
    ini.WriteInteger(section, "ManualServerIndex", -1);
    ini.WriteString(section, "HostList", record.hostList);
    ini.WriteString(section, "HostNameList", record.hostNameList);
}

// The first name wins: once `saveProfileName` is set, later calls change nothing, whichever record
// matches.
void SaveProfileName(const std::string& section)
{
    TRegIniPtr registry = OpenRootIni();
    if (!registry || !LoginSettings.saveProfileName.empty())
        return;
    LoginSettings.saveProfileName = section;
    registry->WriteString("Login", "SaveProfileName", section);
    (void)CloseIni(std::move(registry));
}

// The current system's TProfileHost records of one profile entry.
void AddProfileHosts(const std::string& siteGroup, const std::string (&links)[6])
{
    // `links` comes in host and port pairs, in the order of `kLinkNames`: code 83 takes items 0
    // and 1, code 87 items 2 and 3, code 88 items 4 and 5. Reordering one array without the other
    // would give a code the wrong hosts.
    static constexpr int32_t kCodes[3] = {83, 87, 88};
    CloudState.profileHosts.clear();
    for (int i = 0; i < 3; ++i) {
        TProfileHost host{};
        host.code = kCodes[i];
        qm::CopyText(host.hosts, sizeof host.hosts, links[i * 2]);
        qm::CopyText(host.ports, sizeof host.ports, links[i * 2 + 1]);
        qm::CopyText(host.siteGroup, sizeof host.siteGroup, siteGroup);
        CloudState.profileHosts.push_back(host);
    }
}

// The pending flag is raised on every call, for an empty link too. `LoadOldProfile` therefore
// calls this only when it has a saved link, whereas `AnalyzeProfile` always does for the current
// system.
void SetDisclaimerLink(const std::string& link)
{
    CloudState.disclaimerLink = link;
    CloudState.disclaimerPending = true;
}

} // namespace

// Resolves the configured path against the registry folder unless it starts with a slash.
// Backslashes are turned first, so that the later tests see one form: ".\Login\a.ini" becomes
// "./Login/a.ini", then "Login/a.ini", and is appended to the folder.
std::string LoginProfileFile()
{
    std::string path = LoginSettings.loginProfileIni;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() == '/')
        return path;
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return qm::RegistryFolder() + "/" + path;
}

// The buffer starts as an empty string, so a call that writes nothing yields "".
std::string CurrentTradeHost()
{
    char host[256] = "";
    GetCurrentTradeHost(host, sizeof host);
    return host;
}

// Takes the host from the chosen entry of the trade host list, adding the port only when it
// differs from the default: "tr1" on the default port stays "tr1", on another port 9000 it becomes
// "tr1:9000". Without a list, or with an index outside it, the result is "".
std::string ProfileTradeHost()
{
    const int32_t index = TradeHosts.hostIndex;
    if (!TradeHosts.list || index < 0 || index >= static_cast<int32_t>(TradeHosts.list->size()))
        return "";
    const TServerHost& entry = (*TradeHosts.list)[static_cast<size_t>(index)];
    std::string host = entry.host;
    if (entry.port != LoginDefaultPort())
        host += ":" + std::to_string(entry.port);
    return host;
}

// `publicDataMissing` is written only if the answer contains the current system; otherwise the
// caller's value stands, so it should be initialised before the call.
int AnalyzeNewProfile(std::string_view answer, bool& publicDataMissing)
{
    return AnalyzeProfileAnswer(answer, true, publicDataMissing);
}

// The init path never calls `ApplyServiceLink`, so the flag is just there to satisfy the shared
// signature.
int AnalyzeInitProfile(std::string_view answer)
{
    bool unused = false;
    return AnalyzeProfileAnswer(answer, false, unused);
}

// Builds one `TSysConInfo` per entry with an id and saves each entry's links to its own section;
// only the current system's entry is also published to `CloudState`. An answer that is not an
// array returns before anything is cleared. After that point the old hosts are gone, so a list
// without the current system leaves `profileHosts` empty.
int AnalyzeProfile(std::string_view answer)
{
    qm::JsonPtr root = qm::ParseJson(answer);
    if (!root || !cJSON_IsArray(root.get())) {
        WriteLog("System Profile Error: not a profile list");
        return -1;
    }
    CloudState.sysConInfo.clear();
    CloudState.profileHosts.clear();
    TRegIniPtr registry = OpenRootIni();
    const std::string tradeHost = CurrentTradeHost();
    std::string chartLink;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, root.get())
    {
        const std::string systemId = CleanProfileValue(JsonString(entry, "system_id"));
        if (systemId.empty())
            continue;
        const bool current = IsCurrentSystem(systemId);
        const std::string section = OldProfileSection(systemId);
        TSysConInfo record{};
        qm::CopyText(record.systemId, sizeof record.systemId, systemId);
        record.pid = static_cast<int32_t>(qm::JsonInteger(entry, "pid", 0));
        static const char* const kNames[3] = {"profile_name", "profile_name1", "profile_name2"};
        for (int i = 0; i < 3; ++i)
            qm::CopyText(record.names[i], sizeof record.names[i],
                         CleanProfileValue(JsonString(entry, kNames[i])));
        // Erased before the writes below, so nothing of an earlier answer is mixed with this one
        // when `LoadOldProfile` reads the section.
        if (registry)
            registry->EraseSection(section);
        const cJSON* hosts = cJSON_GetObjectItem(entry, "loginhost");
        int tradeIndex = -1;
        // Only the first three hosts fit the record's host array, but the search for the trade
        // host covers the whole list, and `hostList` keeps it as JSON text.
        for (int i = 0; i < cJSON_GetArraySize(hosts); ++i) {
            const cJSON* item = cJSON_GetArrayItem(hosts, i);
            const std::string host = CleanProfileValue(cJSON_IsString(item) ? item->valuestring : "");
            if (i < 3)
                qm::CopyText(record.hosts[i], sizeof record.hosts[i], host);
            // A substring match, so a list entry "tr1:9000" is recognised for the trade host
            // "tr1". The first match is kept.
            if (current && tradeIndex < 0 && !tradeHost.empty() && host.find(tradeHost) != std::string::npos)
                tradeIndex = i;
        }
        // Also true when no trade host is known, since the search is then skipped. The mark makes
        // `WriteProfileServerHost` add the host to the section's `EspHostList`.
        if (current && tradeIndex < 0)
            record.hostNotListed = 1;
        const std::string hostList = CleanProfileValue(qm::PrintJson(hosts));
        qm::CopyText(record.hostList, sizeof record.hostList, hostList);
        DebugPrint("Pro Server> 8081: %s", hostList.c_str());
        const std::string nameList =
            CleanProfileValue(qm::PrintJson(cJSON_GetObjectItem(entry, "loginhost_desc")));
        qm::CopyText(record.hostNameList, sizeof record.hostNameList, nameList);
        const std::string siteGroup = CleanProfileValue(JsonText(entry, "sitegroup"));
        static const char* const kLinkNames[6] = {
            "plink", "plink_port", "longdepthlink", "longdepthlink_port", "infolink", "infolink_port"};
        std::string links[6];
        for (int i = 0; i < 6; ++i)
            links[i] = CleanProfileValue(JsonText(entry, kLinkNames[i]));
        if (registry) {
            registry->WriteString(section, "loginhost", hostList);
            registry->WriteString(section, "loginhost_desc", nameList);
            registry->WriteString(section, "sitegroup", siteGroup);
            for (int i = 0; i < 6; ++i)
                registry->WriteString(section, kLinkNames[i], links[i]);
            // Local midnight rather than the moment of the answer, so answers of the same day
            // carry the same stamp and the saved copy ages in whole days.
            registry->WriteInteger(section, "UpdateTime", static_cast<int32_t>(qm::TodayLocalMidnight()));
        }
        if (current) {
            CloudState.hostNotListed = record.hostNotListed != 0;
            AddProfileHosts(siteGroup, links);
            DebugPrint("Profile Reply Ok!");
        }
        CloudState.sysConInfo.push_back(record);
        static const char* const kPageLinks[4] = {"chart_link", "prodinfo_link", "disclaimer_link",
                                                  "broker_portal_link"};
        std::string pages[4];
        for (int i = 0; i < 4; ++i) {
            pages[i] = CleanProfileValue(JsonString(entry, kPageLinks[i])).substr(0, 255);
            if (registry)
                registry->WriteString(section, kPageLinks[i], pages[i]);
        }
        if (current) {
            chartLink = pages[0];
            CloudState.prodInfoLink = pages[1];
            SetDisclaimerLink(pages[2]);
            CloudState.brokerPortalLink = pages[3];
            Call(CloudHooks.broadcastBrokerPortalLink);
        }
    }
    // Closed before `WriteServerHost`, which can reach `SaveProfileName` and open the registry
    // again.
    if (registry)
        (void)CloseIni(std::move(registry));
    // Reads `sysConInfo`, so it has to come after the loop has added each record.
    WriteServerHost();
    DebugPrint("Pro Chart Link: %s", chartLink.c_str());
    // A user with this right does not take the chart link from the system profile. For others the
    // profile's link comes first and the trade server's fills in; if both are empty the stored
    // link becomes empty and nothing is broadcast.
    if (!HasRight(Right::ProfileChartLink)) {
        const std::string fromTrade = HookText(CloudHooks.tradeChartLink);
        CloudState.chartLink = !chartLink.empty() ? chartLink : fromTrade;
        if (!CloudState.chartLink.empty())
            Call(CloudHooks.broadcastChartWebReady);
    }
    // Set whether or not a chart link was found, and before the hook, so the refresh already sees
    // the settled state.
    CloudState.profileLinksSettled = true;
    Call(CloudHooks.refreshMenuAndSystems);
    return 0;
}

// Appends a user to a list separated by semicolons that holds at most ten ids. A known id returns
// the list unchanged, without moving it to the end.
std::string AddToUserIdList(const std::string& list, const std::string& userId)
{
    if (list.empty())
        return userId;
    std::vector<std::string> ids;
    size_t at = 0;
    // The bound includes `list.size()`, so a list ending in a semicolon yields a last empty id,
    // which counts towards the ten.
    while (at <= list.size()) {
        const size_t end = std::min(list.find(';', at), list.size());
        ids.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    if (std::find(ids.begin(), ids.end(), userId) != ids.end())
        return list;
    // Keeps the newest nine to leave room for the new one: with ten ids one is dropped from the
    // front, with twelve three are.
    if (ids.size() >= 10)
        ids.erase(ids.begin(), ids.begin() + static_cast<long>(ids.size() - 9));
    std::string out;
    for (const std::string& id : ids)
        out += id + ";";
    return out + userId;
}

// Maintains a JSON-like array as text. An empty list with host a gives ["a" ], and adding b gives
// ["a" ,"b"]: the last character is taken off and put back behind the new entry, so a list that is
// not empty must end with its closing bracket.
std::string AddToEspHostList(const std::string& list, const std::string& host)
{
    const std::string entry = "\"" + host + "\"";
    if (list.empty())
        return "[" + entry + " ]";
    // The quotes are part of the search, so "tr1" is not mistaken for a part of "tr10".
    if (list.find(entry) != std::string::npos)
        return list;
    return list.substr(0, list.size() - 1) + "," + entry + list.back();
}

// Returns 0 when the trade host is already in either list or has been added, and -1 when the file
// or section does not exist or the write fails. `SetDefaultProfileHosts` relies on the -1 to
// decide that a section must be built.
int UpdateEspeciallyHostList(const std::string& section)
{
    TIniFile ini(LoginProfileFile());
    if (!ini.Exists() || !ini.SectionExists(section))
        return -1;
    const std::string host = ProfileTradeHost();
    if (ini.ReadString(section, "HostList", "").find("\"" + host + "\"") != std::string::npos)
        return 0;
    const std::string list = AddToEspHostList(ini.ReadString(section, "EspHostList", ""), host);
    if (!ini.WriteString(section, "EspHostList", CleanProfileValue(list))) {
        WriteLog("Cannot write especially host to login profile!");
        return -1;
    }
    return 0;
}

// Writes nothing and returns -1 during a demo login or a trade server switch. One failed record
// makes the result -1 but does not keep the others from being written.
int WriteServerHost()
{
    if ((CloudHooks.demoLogin && CloudHooks.demoLogin()) || MultiTserverSwitching.IsSwitching())
        return -1;
    DebugPrint("Write Server Host ,Cas : %d, Con : %d", 0, static_cast<int>(CloudState.sysConInfo.size()));
    int result = 0;
    for (const TSysConInfo& record : CloudState.sysConInfo) {
        if (WriteProfileServerHost(record.systemId, record) != 0)
            result = -1;
    }
    // With no records, only the system name of the remembered section is brought up to date.
    if (CloudState.sysConInfo.empty() && !LoginSettings.saveProfileName.empty()) {
        TIniFile ini(LoginProfileFile());
        (void)ini.WriteString(LoginSettings.saveProfileName, "LoginSysName", LoginSystemId);
    }
    return result;
}

// Updates one section of the login profile from a record. The current system's section gets the
// host and user of this login; another system's section gets a host only when it is first created.
int WriteProfileServerHost(const std::string& section, const TSysConInfo& record)
{
    TIniFile ini(LoginProfileFile());
    if (section.empty())
        return -1;
    const std::string tradeHost = CurrentTradeHost();
    bool ok = true;
    // Only the record's first host counts here; a trade host further down the list does not make
    // this the remembered section.
    if (tradeHost == record.hosts[0])
        SaveProfileName(section);
    // A record without an id counts as current, which `SetDefaultProfileHosts` uses when it passes
    // a blank record. An unknown `LoginSystemId` makes every record current.
    const bool current = record.systemId[0] == '\0' || LoginSystemId[0] == '\0' ||
                         std::strncmp(record.systemId, LoginSystemId, sizeof record.systemId) == 0;
    if (current) {
        const bool listed = std::string(record.hostList).find(tradeHost) != std::string::npos;
        // When the trade host is in the record's list, the first host is stored, not the one
        // matched: with hosts a and b and a login on b, `Host` becomes a. Otherwise the chosen
        // trade host itself is stored. Using `&=` lets each later write run even after one has
        // failed.
        ok &= ini.WriteString(
            section, "Host",
            (listed && record.hosts[0][0] ? record.hosts[0] : ProfileTradeHost()).substr(0, 200));
        ok &= ini.WriteString(section, "UserId", LoginSession.userId);
        ok &= ini.WriteString(section, "LoginSysName", LoginSystemId[0] ? LoginSystemId : tradeHost.c_str());
        ok &=
            ini.WriteString(section, "UserIdList",
                            AddToUserIdList(ini.ReadString(section, "UserIdList", ""), LoginSession.userId));
        if (record.hostNotListed) {
            DebugPrint("Set UpdateEspeciallyHostList!");
            UpdateEspeciallyHostList(section);
        }
    } else if (!ini.SectionExists(section)) {
        // An existing section of another system keeps its `Host`.
        ok &= ini.WriteString(section, "Host", record.hosts[0]);
    }
    // A blank record has no name, so the section's names, host lists and manual server choice stay
    // untouched.
    if (record.names[0][0])
        WriteProfileNames(ini, section, record);
    if (!ok) {
        QueuePopupMsg("Cannot write to login profile!", "Cloud Write Profile Server Host Error");
        return -1;
    }
    return 0;
}

// Fills in the login window links of a system that already has a section and never creates one.
// Links missing from the answer arrive as "" and replace the old values.
int WriteLoginHome(const std::string& systemId, const std::string& help, const std::string& demo,
                   const std::string& logo, const std::string& reset)
{
    if ((CloudHooks.demoLogin && CloudHooks.demoLogin()) || MultiTserverSwitching.IsSwitching())
        return -1;
    TIniFile ini(LoginProfileFile());
    if (!ini.SectionExists(systemId))
        return -1;
    ini.WriteString(systemId, "HomeHelp", help);
    ini.WriteString(systemId, "DemoLogin", demo);
    ini.WriteString(systemId, "LoginLogo", logo);
    ini.WriteString(systemId, "ResetPsw", reset);
    ini.WriteString(systemId, "LoginSysName", systemId);
    if (IsCurrentSystem(systemId)) {
        // The five links are stored under keys counted from one: `cloudLinks[0]` goes to CLOUD1
        // and `cloudLinks[4]` to CLOUD5.
        for (int i = 0; i < 5; ++i)
            ini.WriteString(systemId, "CLOUD" + std::to_string(i + 1),
                            CleanProfileValue(CloudState.cloudLinks[i]));
        ini.WriteString(systemId, "ServerName", CleanProfileValue(CloudState.serverName));
    }
    return 0;
}

// Writes the groups left by the last `AnalyzeInitProfile`. Values go out as held, so 2037 is
// already sealed and must not be sealed again. Empty slots are written too and replace what was
// saved.
void WriteInitProfileGroups()
{
    TRegIniPtr registry = OpenRootIni();
    if (!registry)
        return;
    for (const TInitProGroup& group : CloudState.initGroups) {
        // The length limits keep the reads bounded even if a fixed array has no terminator.
        const std::string section = ProfileSection(std::string(group.systemId, strnlen(group.systemId, 100)));
        for (int slot = 0; slot < 14; ++slot)
            registry->WriteString(section, std::to_string(kInitGroupLinkIds[slot]),
                                  std::string(group.links[slot], strnlen(group.links[slot], 500)));
    }
    (void)CloseIni(std::move(registry)); // a failed save is in the program log
}

// Returns the value still sealed, as it was stored, cut to 2000 characters; the caller has to open
// it. No id, registry or section gives "".
std::string KeptPinningValue(const std::string& systemId)
{
    if (systemId.empty())
        return {};
    TRegIniPtr registry = OpenRootIni();
    if (!registry)
        return {};
    const std::string section = ProfileSection(systemId);
    std::string kept = registry->SectionExists(section) ? registry->ReadString(section, "2037", "") : "";
    (void)CloseIni(std::move(registry)); // only read: nothing to save
    return kept.substr(0, 2000);
}

// Restores the page links that `AnalyzeProfile` saved for this system. Unlike a fresh answer, an
// empty saved value leaves the current link alone. `profileHosts` is cleared even when no section
// exists, and is not refilled here.
void LoadOldProfile(const std::string& systemId)
{
    CloudState.profileHosts.clear();
    TRegIniPtr registry = OpenRootIni();
    const std::string section = OldProfileSection(systemId);
    if (systemId.empty() || !registry || !registry->SectionExists(section)) {
        DebugPrint("No Local Old Profile");
        return;
    }
    const std::string chart = registry->ReadString(section, "chart_link", "");
    // Without the right and without a saved chart link, `profileLinksSettled` stays as it was, and
    // `SetDefaultChartLink` can still settle it.
    if (HasRight(Right::ProfileChartLink)) {
        CloudState.profileLinksSettled = true;
    } else if (!chart.empty()) {
        CloudState.chartLink = chart;
        CloudState.profileLinksSettled = true;
        Call(CloudHooks.broadcastChartWebReady);
    }
    if (const std::string link = registry->ReadString(section, "prodinfo_link", ""); !link.empty())
        CloudState.prodInfoLink = link;
    if (const std::string link = registry->ReadString(section, "disclaimer_link", ""); !link.empty())
        SetDisclaimerLink(link);
    if (const std::string link = registry->ReadString(section, "broker_portal_link", ""); !link.empty()) {
        CloudState.brokerPortalLink = link;
        Call(CloudHooks.broadcastBrokerPortalLink);
    }
}

// Gives the login a profile section when no system profile is to be had. The section is the
// remembered profile name, else the system id, else the trade host.
void SetDefaultProfileHosts()
{
    DebugPrint("Old Profile Error or Not Data. Set Def Info!");
    const std::string tradeHost = CurrentTradeHost();
    const std::string section = !LoginSettings.saveProfileName.empty() ? LoginSettings.saveProfileName
                                : LoginSystemId[0]                     ? std::string(LoginSystemId)
                                                                       : tradeHost;
    // Failure usually means there is no such section yet, so a record is made up from the trade
    // host and written as if the cloud had sent it.
    if (UpdateEspeciallyHostList(section) != 0) {
        CloudState.sysConInfo.clear();
        TSysConInfo record{};
        record.pid = 1;
        qm::CopyText(record.systemId, sizeof record.systemId, LoginSystemId[0] ? section : tradeHost);
        for (char* name : {record.names[0], record.names[1], record.names[2]})
            qm::CopyText(name, sizeof record.names[0], tradeHost);
        // Makes `WriteProfileServerHost` try the extra host list again, now after it has written
        // the section's first values.
        record.hostNotListed = 1;
        CloudState.sysConInfo.push_back(record);
        WriteProfileServerHost(record.systemId, record);
    } else {
        // The blank record counts as current but has no names or host list, so this refreshes host
        // and user while the section's names stay as they are.
        WriteProfileServerHost(section, TSysConInfo{});
        TIniFile ini(LoginProfileFile());
        (void)ini.WriteString(section, "LoginSysName", LoginSystemId);
    }
}

// Last source for the chart link: does nothing if one is already set or the user lacks the profile
// login right. Otherwise the links count as settled even when the trade server has none.
void SetDefaultChartLink()
{
    if (!CloudState.chartLink.empty() || !HasRight(Right::ProfileLogin))
        return;
    const std::string fromTrade = HookText(CloudHooks.tradeChartLink);
    if (!fromTrade.empty()) {
        CloudState.chartLink = fromTrade;
        Call(CloudHooks.broadcastChartWebReady);
    }
    CloudState.profileLinksSettled = true;
}

// Picks the base in order: the given link, the trade server's link, then a path by user role. With
// none of these the earlier base is kept.
void SetWebApiBase(const std::string& link)
{
    if (!link.empty()) {
        CloudState.webApiBase = link;
    } else if (const std::string fromTrade = HookText(CloudHooks.tradeWebApiLink); !fromTrade.empty()) {
        CloudState.webApiBase = fromTrade;
    } else {
        // The broker's administration service; the path follows the user's role.
        static constexpr std::pair<Right, const char*> kPaths[] = {
            {Right::Derivatives, "vqadminwebapi_f/index.php/"},
            {Right::OptionTrading, "vqadminwebapi_o/index.php/"},
            {Right::Securities, "vqadminwebapi_s/index.php/"}};
        // The first right held decides, so a user with both derivatives and securities rights gets
        // the derivatives path.
        for (const auto& [right, path] : kPaths) {
            if (HasRight(right)) {
                CloudState.webApiBase = std::string("https://admin.quelmont.example/") + path;
                break;
            }
        }
    }
}

// The mark sits in the same section as the service links, so the next new-profile answer for this
// system erases it.
void MarkDefaultProfile()
{
    if (TRegIniPtr registry = OpenRootIni()) {
        registry->WriteString(ProfileSection(LoginSystemId), "10000", "DefNewProfile");
        (void)CloseIni(std::move(registry));
    }
}

// Replaces links the cloud did not supply with those of the trade server. Each flag is lowered
// before its fallback runs, so a second call does nothing until a flag is raised again.
void RunProfileFallbacks(bool& publicDataMissing)
{
    if (CloudState.webApiMissing) {
        CloudState.webApiMissing = false;
        // An empty hook result is fine here, because `SetWebApiBase` then goes on to the path by
        // role.
        SetWebApiBase(HookText(CloudHooks.tradeWebApiLink));
        DebugPrint("Profile Error :Set Tcc Opt Link(4)");
    }
    if (CloudState.tradeWebMissing) {
        CloudState.tradeWebMissing = false;
        const std::string link = HookText(CloudHooks.tradeWebLink);
        if (!link.empty()) {
            DebugPrint("profile error, TccWebLINK:%s", link.c_str());
            CloudState.link2025 = link;
            Call(CloudHooks.broadcastTradeWebLink);
        } else {
            // The trade server has no link either, so the request is left standing in `CloudState`
            // instead of broadcasting an empty one.
            CloudState.tradeWebLinksWanted = true;
        }
    }
    if (publicDataMissing) {
        publicDataMissing = false;
        const std::string link = HookText(CloudHooks.tradeRestLink);
        if (!link.empty()) {
            CloudState.link3001 = link;
            CloudState.catalogueWanted = true;
        } else {
            QueuePopupMsg("Profile: url-publicData 3001 and Tcc CATEGORY_REST For Failure!", "Profile Error");
        }
    }
}
