/*
 * Chooses the host lists for the price, long-price and information links. When a server reply
 * brings no address, ReadLoginProfileList puts the current work list aside as the saved one and
 * marks the kind as waiting for the cloud. LoinReq then loads the profile kept in the registry,
 * and ApplyCloudHostLists hands each marked kind either the profile's hosts or its saved list. The
 * lists travel through LoginHostLists->work, which must be filled before OnLinkAddresses is
 * called.
 */
#include "session/Cloudhosts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "session/Cloudstate.h"
#include "session/Jsonhelp.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"

namespace {

// The row's index serves as the kind throughout: it also selects the entry in cloudMarks, pending
// and the registry names of LoinReq, so the rows cannot be reordered alone.
struct TCloudKind {
    int16_t code;
    const char* logName;
    TServerHostList TLoginHostLists::*saved;
};
constexpr TCloudKind kKinds[3] = {
    {kLinkCodePrice, "Qpc", &TLoginHostLists::savedPrice},
    {kLinkCodeLongPrice, "Lpc", &TLoginHostLists::savedLongPrice},
    {kLinkCodeInformation, "Voz", &TLoginHostLists::savedInformation},
};

int KindOf(int32_t code)
{
    for (int i = 0; i < 3; ++i) {
        if (kKinds[i].code == code)
            return i;
    }
    return -1;
}

std::vector<std::string> Texts(const cJSON* array)
{
    std::vector<std::string> items;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array)
    {
        // Items that are not strings are printed as JSON, so a port given as the number 8080 reads
        // the same as "8080".
        items.push_back(cJSON_IsString(item) ? item->valuestring : qm::PrintJson(item));
    }
    return items;
}

void CopyField(char* target, size_t size, const std::string& text)
{
    std::snprintf(target, size, "%s", text.c_str());
}

// Applying an empty profile is deliberate: it sends each marked kind back to its saved server
// list.
void NoLocalProfile(const char* why)
{
    CloudState.profileHosts.clear();
    ApplyCloudHostLists();
    DebugPrint("LoinReq: No Local Old Profile%s", why);
}

} // namespace

void LoinReq()
{
    TRegIniPtr registry = OpenRootIni();
    if (!registry) {
        NoLocalProfile("(open ini error)");
        return;
    }
    const std::string section = "OldProfile\\" + qm::SafeSystemId(LoginSystemId);
    if (LoginSystemId[0] == '\0' || !registry->SectionExists(section)) {
        NoLocalProfile("");
        return;
    }
    const int64_t updated = registry->ReadInteger(section, "UpdateTime", 0);
    // A profile lasts 86400 seconds: one stamped 1000 is still used at 87400 and is out of date at
    // 87401. A missing stamp reads as 0 and is refused too.
    if (updated == 0 || updated + 86400 < qm::NowSeconds()) {
        CloudState.profileHosts.clear();
        // Puts the count past the 3 that ReadLoginProfileList tests for. The host lists are not
        // applied on this path, so marked kinds go on waiting.
        CloudState.profileReplyCount = 4;
        DebugPrint("LoinReq: No Local Old Profile(out time)");
        return;
    }
    const std::string siteGroup = registry->ReadString(section, "sitegroup", "");
    // In the order of kKinds, since one index reads both. The values are JSON arrays in text form,
    // parsed later by ApplyCloudHostLists; the site groups are shared by all three.
    static const char* const kNames[3][2] = {
        {"plink", "plink_port"}, {"longdepthlink", "longdepthlink_port"}, {"infolink", "infolink_port"}};
    CloudState.profileHosts.clear();
    for (int i = 0; i < 3; ++i) {
        TProfileHost host{};
        host.code = kKinds[i].code;
        CopyField(host.hosts, sizeof host.hosts, registry->ReadString(section, kNames[i][0], ""));
        CopyField(host.ports, sizeof host.ports, registry->ReadString(section, kNames[i][1], ""));
        CopyField(host.siteGroup, sizeof host.siteGroup, siteGroup);
        CloudState.profileHosts.push_back(host);
    }
    ApplyCloudHostLists();
    DebugPrint("LoinReq: Read Local Old Profile");
}

void ReadLoginProfileList(int16_t code, const char* host, uint16_t port, int32_t returnCode, const char* text)
{
    const int kind = KindOf(code);
    if (kind >= 0)
        ++CloudState.profileReplyCount;
    // True only when LoginHostLists exists, which the use of it below relies on.
    const bool noAddress = returnCode == 0 && LoginHostLists &&
                           (LoginHostLists->work.empty() || LoginHostLists->work.front().host[0] == '\0');
    if (!noAddress) {
        OnLinkAddresses(code, host, port, returnCode, text);
        return;
    }
    if (kind >= 0) {
        TServerHostList& work = LoginHostLists->work;
        // The target comes first: the work list is saved before it is cleared, as
        // ApplyCloudHostLists may need it again.
        CopyHostList(LoginHostLists->*kKinds[kind].saved, work, false);
        work.clear();
        CloudState.cloudMarks[kind] = true;
    } else {
        OnLinkAddresses(code, host, port, 0, text);
    }
    if (CloudState.profileReplyCount == 3) {
        // Reset before the call, because LoinReq may set the count to 4 and a later reset would
        // undo that.
        CloudState.profileReplyCount = 0;
        LoinReq();
    }
}

void ApplyCloudHostLists()
{
    if (!LoginHostLists)
        return;
    // Stays true until a list has been passed on for the kind, so one whose record is absent or
    // malformed gets its saved list in the closing loop.
    bool pending[3] = {true, true, true};
    TServerHostList& work = LoginHostLists->work;
    const size_t count = CloudState.profileHosts.size();
    if (count > 0) {
        DebugPrint("Cloud Host List: %d", static_cast<int>(count));
        WriteLog("Cloud Host List: %d", static_cast<int>(count));
    }
    for (const TProfileHost& record : CloudState.profileHosts) {
        const qm::JsonPtr hostsJson = qm::ParseJson(record.hosts);
        const qm::JsonPtr portsJson = qm::ParseJson(record.ports);
        const qm::JsonPtr groupsJson = qm::ParseJson(record.siteGroup);
        if (!hostsJson || !portsJson || !groupsJson)
            continue;
        const std::vector<std::string> hosts = Texts(hostsJson.get());
        const std::vector<std::string> ports = Texts(portsJson.get());
        const std::vector<std::string> groups = Texts(groupsJson.get());
        // Hosts, ports and groups are matched by position, so arrays of unequal length cannot be
        // paired and the record is skipped.
        if (hosts.size() != ports.size() || hosts.size() != groups.size())
            continue;
        const int kind = KindOf(record.code);
        if (kind < 0)
            continue;
        work.clear();
        if (hosts.empty()) {
            if (CloudState.cloudMarks[kind])
                OnLinkAddresses(record.code, "", 0, 0, "");
            DebugPrint("ProfileOk, Host cnt = 0, conn ts def");
            continue;
        }
        const bool simplified = CurrentLanguage() == 2;
        // Both sides of the name comparison are converted alike, or the same site would not match
        // in this language.
        const std::string server =
            simplified ? ToSimplifiedText(CloudState.serverName) : CloudState.serverName;
        const std::string& tradeHost = LoginSettings.traderHost[0];
        bool matched = false;
        for (size_t j = 0; j < hosts.size(); ++j) {
            const std::string name = simplified ? ToSimplifiedText(groups[j]) : groups[j];
            const bool match = name == server || hosts[j] == server || hosts[j] == tradeHost;
            if (!hosts[j].empty() && !ports[j].empty()) {
                // The index is the entry's place in the list it is kept in,
                // so entries skipped for an empty host cannot shift it.
                if (match) {
                    // Taken before the push_back: with hosts "", "a", "b" and a match on "b", j is
                    // 2 but the index is 1. If several entries match, the last one wins.
                    SetLinkHostIndex(record.code, static_cast<int32_t>(work.size()));
                    matched = true;
                }
                // A port outside 1 to 65535 becomes 0, so "70000" is not cut down to some other
                // valid number.
                const long port = std::strtol(ports[j].c_str(), nullptr, 10);
                work.push_back(MakeServerHost(hosts[j].substr(0, 255).c_str(),
                                              port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0));
            }
        }
        // When no entry belongs to the current server, the saved list takes the place of the
        // profile's and goes out through the same call below.
        if (!matched) {
            work.clear();
            for (const TCloudKind& each : kKinds)
                SetLinkHostIndex(each.code, 0);
            CopyHostList(work, LoginHostLists->*kKinds[kind].saved, false);
            DebugPrint("ProfileOk, conn ts list");
        }
        if (CloudState.cloudMarks[kind]) {
            pending[kind] = false;
            OnLinkAddresses(record.code, "", 0, 0, "ProServerLinkGroup");
        }
        DebugPrint("ProfileOk,  conn pro list");
    }
    for (int kind = 0; kind < 3; ++kind) {
        if (!CloudState.cloudMarks[kind] || !pending[kind])
            continue;
        DebugPrint("Cloud no Data, Conn TServer Host List %s", kKinds[kind].logName);
        WriteLog("Cloud no Data, Conn TServer Host List %s", kKinds[kind].logName);
        // The work list may still hold the hosts of the last record, so it is emptied before the
        // saved ones are copied in.
        work.clear();
        CopyHostList(work, LoginHostLists->*kKinds[kind].saved, false);
        OnLinkAddresses(kKinds[kind].code, "", 0, 0, "");
    }
}
