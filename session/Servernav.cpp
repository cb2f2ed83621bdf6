/*
 * Keeps the list of manual server groups and drives two state machines that find servers for the
 * price-side links. Both live in the global ServerNav: callbacks and start calls record flags or
 * set a state, and PollServerNavigation acts on them step by step. The automatic machine waits for
 * three link addresses, asks up to two navigation pages and then requests the addresses; the list
 * machine fetches the manual groups, with retries, and saves them. Shared templates read and write
 * the groups in two stores with different key layouts. ReconnectPriceLinks puts a chosen group to
 * use.
 */
#include "session/Servernav.h"

#include <cstdio>
#include <cstring>

#include "base/ini/Inifile.h"
#include "core/Commonio.h"
#include "core/Kvtsockcli.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"

TServerNavigation ServerNav;

namespace {

constexpr const char* kManualServerSection = "VQManualServer";
constexpr const char* kDefaultGroupName = "VQ";
// The position in this table is also the index into addressReceived and addressRequested, so the
// order ties the three together.
constexpr int16_t kNavCodes[3] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
// Key prefixes of the four kinds in both layouts.
constexpr const char* kKindPrefix[kNavHostKindCount] = {"TS", "QP", "LP", "IF"};
constexpr const char* kNameKey[3] = {"GroupNameEng", "GroupNameTCh", "GroupNameSCh"};

std::string Format(const char* format, int a)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a);
    return text;
}

// Key names of one group: the settings layout names them plainly in a
// sub-section of their own, the profile layout appends "#n" (and "#host").
struct TGroupKeys {
    // Example for kind 0, group 7, host 2: the plain layout gives "TSHostGroupHost2", the flat one
    // "TSHostGroupHost#7#2". The group number is needed there because all groups share one
    // section.
    bool flat;
    int32_t groupNo;

    std::string Suffix() const { return flat ? Format("#%d", groupNo) : std::string(); }
    std::string Name(const char* key) const { return key + Suffix(); }
    std::string Count(int kind) const { return std::string(kKindPrefix[kind]) + "Count" + Suffix(); }
    std::string Indexed(int kind, const char* key, int index) const
    {
        return std::string(kKindPrefix[kind]) + key + Suffix() + Format(flat ? "#%d" : "%d", index);
    }
    std::string Host(int kind, int index) const { return Indexed(kind, "HostGroupHost", index); }
    std::string Port(int kind, int index) const { return Indexed(kind, "HostGroupPort", index); }
};

// Reads the names and the four host kinds of a group from either store.
template <class Store>
void ReadGroupBody(const Store& ini, const std::string& section, const TGroupKeys& keys,
                   TServerHostGroup& group)
{
    for (int n = 0; n < 3; ++n) {
        const std::string name = ini.ReadString(section, keys.Name(kNameKey[n]), kDefaultGroupName);
        std::snprintf(group.name[n], sizeof(group.name[n]), "%.99s", name.c_str());
    }
    for (int kind = 0; kind < kNavHostKindCount; ++kind) {
        const int32_t stored = ini.ReadInteger(section, keys.Count(kind), 0);
        // The record holds 10 hosts per kind; a larger stored count keeps the first 10.
        const int32_t count = stored < 0 ? 0 : (stored > kNavGroupHostMax ? kNavGroupHostMax : stored);
        for (int32_t i = 0; i < count; ++i) {
            const std::string host = ini.ReadString(section, keys.Host(kind, i), "");
            const int32_t port = ini.ReadInteger(section, keys.Port(kind, i), 0);
            group.kinds[kind].hosts[i] = MakeServerHost(host.c_str(), static_cast<uint16_t>(port));
        }
        group.kinds[kind].count = count;
    }
}

// The settings store saves at commit; the profile file reports each write.
bool WriteText(TRegIniFile& ini, const std::string& section, const std::string& key, const char* value)
{
    ini.WriteString(section, key, value);
    return true;
}
bool WriteText(TIniFile& ini, const std::string& section, const std::string& key, const char* value)
{
    return ini.WriteString(section, key, value);
}
bool WriteNumber(TRegIniFile& ini, const std::string& section, const std::string& key, int32_t value)
{
    ini.WriteInteger(section, key, value);
    return true;
}
bool WriteNumber(TIniFile& ini, const std::string& section, const std::string& key, int32_t value)
{
    return ini.WriteInteger(section, key, value);
}

// Each write stands before "&& ok", so one failure does not skip the rest; the result is true only
// if all succeeded. Hosts beyond the count are not erased, as the count limits what is read back.
template <class Store>
bool WriteGroupBody(Store& ini, const std::string& section, const TGroupKeys& keys,
                    const TServerHostGroup& group)
{
    bool ok = true;
    for (int n = 0; n < 3; ++n)
        ok = WriteText(ini, section, keys.Name(kNameKey[n]), group.name[n]) && ok;
    for (int kind = 0; kind < kNavHostKindCount; ++kind) {
        const TServerHostKindSet& set = group.kinds[kind];
        ok = WriteNumber(ini, section, keys.Count(kind), set.count) && ok;
        for (int32_t i = 0; i < set.count && i < kNavGroupHostMax; ++i) {
            ok = WriteText(ini, section, keys.Host(kind, i), set.hosts[i].host) && ok;
            ok = WriteNumber(ini, section, keys.Port(kind, i), set.hosts[i].port) && ok;
        }
    }
    return ok;
}

// The memset relies on the record being plain data. It also leaves every host count at 0, which
// AddGroupHost needs as its starting point.
TServerHostGroup ZeroGroup(int32_t groupNo)
{
    TServerHostGroup group;
    std::memset(&group, 0, sizeof(group));
    group.groupNo = groupNo;
    return group;
}

// The index is a position in the list, not a group number; -1 or a position past the end gives
// null.
const TServerHostGroup* SelectedGroup()
{
    return ServerNav.groups.At(ServerNav.manualServerIndex);
}

TServerHostList* PriceSideList(int16_t code)
{
    if (!LoginHostLists)
        return nullptr;
    switch (code) {
    case kLinkCodePrice:
        return &LoginHostLists->price;
    case kLinkCodeLongPrice:
        return &LoginHostLists->longPrice;
    case kLinkCodeInformation:
        return &LoginHostLists->information;
    default:
        return nullptr;
    }
}

int NavIndexOfCode(int16_t code)
{
    for (int i = 0; i < 3; ++i)
        if (kNavCodes[i] == code)
            return i;
    return -1;
}

bool AllReceived()
{
    return ServerNav.addressReceived[0] && ServerNav.addressReceived[1] && ServerNav.addressReceived[2];
}

// Groups without trade hosts get the hosts the user logged in with.
void FillMissingTradeHosts()
{
    for (TServerHostGroup& group : ServerNav.groups) {
        TServerHostKindSet& trade = group.kinds[kNavTrade];
        if (trade.count > 0)
            continue;
        // The first host goes in even when empty, so a group filled here has at least one entry:
        // "a", "", "c" gives a and c, and three empty hosts give one entry.
        for (int i = 0; i < 3; ++i)
            if (i == 0 || !ServerNav.tradeHosts[i].empty())
                AddGroupHost(group, kNavTrade, ServerNav.tradeHosts[i].c_str(), 0);
    }
}

// Takes one step per poll. Requested and Parsing wait for the OnManualNavList calls to move the
// state on.
void PollManualList()
{
    switch (ServerNav.listState) {
    case NavListState::Wanted:
        if (AllReceived()) {
            ServerNavRequests->RequestManualNavList();
            ServerNav.listState = NavListState::Requested;
        }
        break;
    case NavListState::Failed:
        // listRetries goes back to 0 only in StartManualNavList, so one start makes at most
        // kNavListRetryLimit repeats after the first request.
        if (ServerNav.listRetries < kNavListRetryLimit) {
            ServerNav.retryTimer.Start(kNavListRetrySeconds);
            ++ServerNav.listRetries;
            ServerNav.listState = NavListState::RetryWait;
        } else {
            ServerNav.listState = NavListState::Done;
        }
        break;
    case NavListState::RetryWait:
        if (ServerNav.retryTimer.IsDue())
            ServerNav.listState = NavListState::Wanted;
        break;
    case NavListState::Parsed: {
        // Filled in before the save, so that the stored groups contain these hosts.
        FillMissingTradeHosts();
        ServerNavStatus->RefreshConnectionStatus();
        if (TRegIniPtr root = OpenRootIni()) {
            SaveServerGroups(*root, kManualServerSection);
            (void)CloseIni(std::move(root));
        }
        ServerNav.listState = NavListState::Done;
        ServerNavProfile->WriteManualServers();
        break;
    }
    default:
        break; // idle, requested, parsing, done
    }
}

// Runs only while active. The states Requested1 and Requested2 are left through the
// OnPriceNavigation calls, not here.
void PollAutomatic()
{
    if (!ServerNav.active)
        return;
    switch (ServerNav.autoState) {
    case NavAutoState::Idle:
        if (AllReceived()) {
            // The first link is preferred. With neither known the state stays Idle, until a link
            // turns up or NavWebLinksComplete sends it to the fallback.
            if (ServerNav.linkKnown[0])
                ServerNav.autoState = NavAutoState::AskFirst;
            else if (ServerNav.linkKnown[1])
                ServerNav.autoState = NavAutoState::AskSecond;
        }
        break;
    case NavAutoState::AskFirst: {
        const bool started = ServerNavRequests->RequestPriceNavigation(false);
        ServerNav.autoState = started ? NavAutoState::Requested1 : NavAutoState::Fallback;
        break;
    }
    case NavAutoState::AskSecond: {
        // The link is tested again because a failed first request leads here without knowing
        // whether a second link exists.
        const bool started = ServerNav.linkKnown[1] && ServerNavRequests->RequestPriceNavigation(true);
        ServerNav.autoState = started ? NavAutoState::Requested2 : NavAutoState::Fallback;
        break;
    }
    case NavAutoState::Applied:
    case NavAutoState::Fallback: {
        bool all = true;
        // With or without an answer the same work is due: each address is requested once, as soon
        // as it has been received. The state is held over further polls until all three are
        // requested, since the fallback can begin before they have arrived.
        for (int i = 0; i < 3; ++i) {
            if (ServerNav.addressReceived[i] && !ServerNav.addressRequested[i]) {
                ServerNavRequests->RequestLinkAddress(kNavCodes[i]);
                ServerNav.addressRequested[i] = true;
            }
            all = all && ServerNav.addressRequested[i];
        }
        if (all)
            ServerNav.autoState = NavAutoState::Done;
        break;
    }
    case NavAutoState::Done:
        ServerNav.active = false;
        break;
    default:
        break; // a page request runs
    }
}

} // namespace

int NavKindOfCode(int32_t code)
{
    switch (code) {
    case 80:
        return kNavTrade;
    case kLinkCodePrice:
        return kNavPrice;
    case kLinkCodeLongPrice:
        return kNavLongPrice;
    case kLinkCodeInformation:
        return kNavInformation;
    default:
        return -1;
    }
}

// Refuses an unknown kind and a full set without changing the group. The count is both the number
// of hosts and the next free slot.
bool AddGroupHost(TServerHostGroup& group, int kind, const char* host, uint16_t port)
{
    if (kind < 0 || kind >= kNavHostKindCount)
        return false;
    TServerHostKindSet& set = group.kinds[kind];
    if (set.count < 0 || set.count >= kNavGroupHostMax)
        return false;
    set.hosts[set.count++] = MakeServerHost(host, port);
    return true;
}

// Group numbers are unique: the first group with a number wins and a later one is dropped. Groups
// stored without a GroupNo all read as 0, so only the first of them is kept.
bool TServerHostGroupList::Add(const TServerHostGroup& group)
{
    if (Count() >= kNavGroupMax || Find(group.groupNo))
        return false;
    groups_.push_back(group);
    return true;
}

TServerHostGroup* TServerHostGroupList::Find(int32_t groupNo)
{
    for (TServerHostGroup& group : groups_)
        if (group.groupNo == groupNo)
            return &group;
    return nullptr;
}

const TServerHostGroup* TServerHostGroupList::At(int32_t position) const
{
    if (position < 0 || position >= Count())
        return nullptr;
    return &groups_[static_cast<size_t>(position)];
}

void InitServerNavigation()
{
    ServerNav.groups.Clear();
    ResetServerNavigation();
    if (TRegIniPtr root = OpenRootIni())
        LoadServerGroups(*root, kManualServerSection);
}

void FreeServerNavigation()
{
    if (TRegIniPtr root = OpenRootIni()) {
        root->WriteBool(kManualServerSection, "ShowManualNavBox", ServerNav.showManualNavBox);
        (void)CloseIni(std::move(root));
    }
    ResetServerNavigation();
    ServerNav.groups.Clear();
}

// Stops both machines and forgets what was received. The groups, the manual choice and the trade
// hosts stay.
void ResetServerNavigation()
{
    ServerNav.active = false;
    for (bool& known : ServerNav.linkKnown)
        known = false;
    for (int i = 0; i < 3; ++i) {
        ServerNav.addressReceived[i] = false;
        ServerNav.addressRequested[i] = false;
    }
    ServerNav.autoState = NavAutoState::Idle;
    ServerNav.listState = NavListState::Idle;
}

// Does nothing when a manual server is in use. While autoState is Done the next poll just clears
// active again, so another run needs ResetServerNavigation first.
void StartServerNavigation()
{
    if (!ServerNav.useManualServer)
        ServerNav.active = true;
}

void StartManualNavList()
{
    ServerNav.listState = NavListState::Wanted;
    ServerNav.listRetries = 0;
}

void NavAddressReceived(int16_t code)
{
    const int i = NavIndexOfCode(code);
    if (i >= 0)
        ServerNav.addressReceived[i] = true;
}

void NavWebLinkCategory(int32_t category)
{
    // Category 20 marks linkKnown[0] and 21 marks linkKnown[1].
    if (category == 20 || category == 21)
        ServerNav.linkKnown[category - 20] = true;
}

// Ends the wait in Idle when the complete link list holds neither category; it has to come after
// the NavWebLinkCategory calls for that list.
void NavWebLinksComplete(bool complete)
{
    if (complete && !ServerNav.linkKnown[0] && !ServerNav.linkKnown[1])
        ServerNav.autoState = NavAutoState::Fallback;
}

void PollServerNavigation()
{
    PollManualList();
    PollAutomatic();
}

void SetNavigationTradeHosts(const char* host1, const char* host2, const char* host3)
{
    const char* hosts[3] = {host1, host2, host3};
    // A null host becomes an empty text; others are cut to 255 characters.
    for (int i = 0; i < 3; ++i)
        ServerNav.tradeHosts[i] = std::string(hosts[i] ? hosts[i] : "").substr(0, 255);
}

void OnPriceNavigationAnswer()
{
    ServerNav.autoState = NavAutoState::Applied;
}

// A failed first request leads to the second link, a failed second one to the fallback. A report
// in any other state changes nothing.
void OnPriceNavigationFailed()
{
    if (ServerNav.autoState == NavAutoState::Requested1)
        ServerNav.autoState = NavAutoState::AskSecond;
    else if (ServerNav.autoState == NavAutoState::Requested2)
        ServerNav.autoState = NavAutoState::Fallback;
}

void OnManualNavListParsing()
{
    ServerNav.listState = NavListState::Parsing;
}

void OnManualNavListDone()
{
    ServerNav.listState = NavListState::Parsed;
}

void OnManualNavListFailed()
{
    ServerNav.listState = NavListState::Failed;
}

// Replaces the groups and the manual choice with the stored ones. Without groups the box is
// switched off, whatever its stored flag says.
void LoadServerGroups(const TRegIniFile& ini, const std::string& section)
{
    ServerNav.showManualNavBox = ini.ReadBool(section, "ShowManualNavBox", ServerNav.showManualNavBox);
    ServerNav.useManualServer = ini.ReadBool(section, "UseManualNavigation", false);
    ServerNav.manualServerIndex = ini.ReadInteger(section, "ManualServerIndex", -1);
    const int32_t count = ini.ReadInteger(section, "Count", 0);
    ServerNav.groups.Clear();
    if (count < 1)
        ServerNav.showManualNavBox = false;
    for (int32_t i = 0; i < count && i < kNavGroupMax; ++i) {
        // Group 0 of section "VQManualServer" is in "VQManualServer\Svr_Group0"; the number is the
        // position, not the group number.
        const std::string sub = section.substr(0, 900) + Format("\\Svr_Group%d", i);
        TServerHostGroup group = ZeroGroup(ini.ReadInteger(sub, "GroupNo", 0));
        ReadGroupBody(ini, sub, TGroupKeys{false, group.groupNo}, group);
        ServerNav.groups.Add(group);
    }
}

// With the box off this also empties the list in memory, so Count is written as 0 and
// SelectedGroup finds nothing while the list stays empty.
void SaveServerGroups(TRegIniFile& ini, const std::string& section)
{
    ini.WriteBool(section, "UseManualNavigation", ServerNav.useManualServer);
    ini.WriteInteger(section, "ManualServerIndex", ServerNav.manualServerIndex);
    ini.WriteBool(section, "ShowManualNavBox", ServerNav.showManualNavBox);
    if (!ServerNav.showManualNavBox)
        ServerNav.groups.Clear();
    ini.WriteInteger(section, "Count", ServerNav.groups.Count());
    int32_t i = 0;
    for (const TServerHostGroup& group : ServerNav.groups) {
        const std::string sub = section.substr(0, 900) + Format("\\Svr_Group%d", i++);
        ini.WriteInteger(sub, "GroupNo", group.groupNo);
        WriteGroupBody(ini, sub, TGroupKeys{false, group.groupNo}, group);
    }
}

// GroupNo#0 is looked up by position, the remaining keys by the number found there: if it holds 7,
// the first name is read from GroupNameEng#7.
void ReadProfileServerGroups(const TIniFile& ini, const std::string& section)
{
    ServerNav.showManualNavBox = ini.ReadBool(section, "ShowManualNavBox", ServerNav.showManualNavBox);
    const int32_t count = ini.ReadInteger(section, "Count", 0);
    if (count < 1) {
        // The groups loaded from the settings stay.
        ServerNav.showManualNavBox = false;
        return;
    }
    ServerNav.groups.Clear();
    for (int32_t i = 0; i < count && i < kNavGroupMax; ++i) {
        TServerHostGroup group = ZeroGroup(ini.ReadInteger(section, Format("GroupNo#%d", i), 0));
        ReadGroupBody(ini, section, TGroupKeys{true, group.groupNo}, group);
        ServerNav.groups.Add(group);
    }
}

bool WriteProfileServerGroups(TIniFile& ini, const std::string& section)
{
    bool ok = ini.WriteBool(section, "ShowManualNavBox", ServerNav.showManualNavBox);
    if (!ServerNav.showManualNavBox)
        ServerNav.groups.Clear();
    ok = ini.WriteInteger(section, "Count", ServerNav.groups.Count()) && ok;
    int32_t i = 0;
    for (const TServerHostGroup& group : ServerNav.groups) {
        ok = ini.WriteInteger(section, Format("GroupNo#%d", i++), group.groupNo) && ok;
        ok = WriteGroupBody(ini, section, TGroupKeys{true, group.groupNo}, group) && ok;
    }
    return ok;
}

// Copies the chosen group's hosts of one kind into the login host list. It returns 0 on success,
// also for a set without hosts, which leaves the list empty. A -1 for a missing group, list or
// kind leaves the list untouched; a -1 for an empty host name comes after the clear, with the
// hosts copied so far.
int32_t LoadNavigationGroupHosts(int16_t code)
{
    const TServerHostGroup* group = SelectedGroup();
    TServerHostList* list = PriceSideList(code);
    const int kind = NavKindOfCode(code);
    if (!group || !list || kind < 0)
        return -1;
    list->clear();
    const TServerHostKindSet& set = group->kinds[kind];
    for (int32_t i = 0; i < set.count && i < kNavGroupHostMax; ++i) {
        const TServerHost& host = set.hosts[i];
        if (host.host[0] == '\0')
            return -1;
        list->push_back(MakeServerHost(host.host, LoginSettings.defPort80 ? 80 : host.port));
    }
    return 0;
}

// The index is set first because LoadNavigationGroupHosts finds the group through it. A link whose
// hosts cannot be loaded is skipped and not disconnected.
void ReconnectPriceLinks(int32_t position)
{
    ServerNav.manualServerIndex = position;
    for (int16_t code : kNavCodes) {
        if (LoadNavigationGroupHosts(code) != 0)
            continue;
        const TLinkDescriptor* link = LinkOfCode(code);
        // The old index belongs to the replaced list, so it goes back to the first host before the
        // link is dropped and its address requested anew.
        OtherHosts[link->kind].hostIndex = 0;
        if (LinkSlots[link->kind])
            LinkSlots[link->kind]->Disconnect();
        RequestLinkAddress(code);
    }
}

const char* NavGroupName(const TServerHostGroup& group)
{
    const int32_t language = CurrentLanguage();
    // A language outside 0 to 2 falls back to the first name, which is read from GroupNameEng.
    return group.name[language >= 0 && language < 3 ? language : 0];
}
